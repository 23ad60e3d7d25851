#include "ErrorReport.h"

#include <algorithm>
#include <functional>

#include "SysUtils.h"
#include "Title.h"
#include "Wide.h"

std::wstring ApplicationTitle() {
  std::wstring path = rtl::Utf16(rtl::ParamStr0());
  path.erase(0, path.find_last_of(L"\\/:") + 1);  // npos + 1 == 0
  const std::u16string title =
      words::ApplicationTitle(std::u16string(path.begin(), path.end()), [](std::u16string text) {
        ::CharLowerBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
        return text;
      });
  return std::wstring(title.begin(), title.end());
}

namespace {

// The box still shows when the title or the text cannot be made, each
// apart: a title that cannot be made leaves the text as it is. A text that
// cannot be made is told by what stopped it, and when even that cannot be
// made, it can only have been memory.
void ShowReport(HWND owner, const std::function<std::string()>& message) noexcept {
  std::wstring title = L"Error";
  try {
    title = ApplicationTitle();
  } catch (...) {
  }
  std::wstring text = L"Out of memory.";
  try {
    text = rtl::Utf16(message());
  } catch (...) {
    try {
      text = rtl::Utf16(rtl::CaughtFailure().Message());
    } catch (...) {
    }
  }
  ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK);
}

}  // namespace

void ShowFailure(HWND owner, const rtl::Failure& failure) {
  ShowReport(owner, [&] { return failure.Message(); });
}

void ShowCaught(HWND owner) noexcept {
  // The lambda runs before ShowReport catches anything, so CaughtFailure still sees the caller's
  // exception.
  ShowReport(owner, [] { return rtl::CaughtFailure().Message(); });
}
