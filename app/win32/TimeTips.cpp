/*
 * Keeps one system tooltip control for a form, with each label registered in it as a tool. The
 * form's and label's handles together identify a tool, so Add must come before Set, which finds
 * the tool by that pair and replaces its text.
 */
#include "TimeTips.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "Wide.h"

namespace {

// The size of the structure every version of the common controls takes.
TTTOOLINFOW ToolOf(HWND form, HWND label, wchar_t* text) {
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // TTF_IDISHWND makes uId a window handle; TTF_SUBCLASS lets the control watch the label's mouse
  // messages itself, so the form need not relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = form;
  tool.uId = reinterpret_cast<UINT_PTR>(label);
  tool.lpszText = text;
  return tool;
}

}  // namespace

TimeTips::TimeTips(HWND form) : form_(form) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form,
                            nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!tips_) throw std::runtime_error("Cannot create the tooltips");
}

TimeTips::~TimeTips() {
  // The form owns this popup, so destroying the form first has already destroyed it.
  if (::IsWindow(tips_)) ::DestroyWindow(tips_);
}

void TimeTips::Add(HWND label) {
  wchar_t empty[] = L"";
  TTTOOLINFOW tool = ToolOf(form_, label, empty);
  if (!::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)))
    throw std::runtime_error("Cannot give a label its tooltip");
}

void TimeTips::Set(HWND label, std::string_view text) {
  std::wstring wide = rtl::Utf16(text);
  TTTOOLINFOW tool = ToolOf(form_, label, wide.data());
  ::SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}
