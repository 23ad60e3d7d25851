#include "ErrorReport.h"

#include <algorithm>

#include "Failure.h"
#include "SysUtils.h"
#include "Wide.h"

std::wstring ApplicationTitle() {
  std::wstring name = rtl::Utf16(rtl::ParamStr0());
  name.erase(0, name.find_last_of(L"\\/:") + 1);  // npos + 1 == 0
  name.erase(std::min(name.find(L'.'), name.size()));
  if (name.size() > 1) ::CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
  return name;
}

void ShowException(HWND owner, const std::exception_ptr& failure) {
  std::wstring title = L"Error", text = L"Out of memory.";
  try {
    title = ApplicationTitle();
    text = rtl::Utf16(session::MessageOf(failure));
  } catch (...) {
    // The box still shows, with what could be made.
  }
  ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK);
}
