/*
 * Attaches tooltips to a form's controls through a single system tooltip window owned by the form.
 * Add registers a control with its first text, and Set later replaces that text, finding the tool
 * by the same pair of handles; a control never added has no tool to update.
 */
#include "Tooltips.h"

#include <commctrl.h>

#include <string>

#include "OSError.h"
#include "Wide.h"

namespace {

// The size of the structure every version of the common controls takes.
TTTOOLINFOW ToolOf(HWND form, HWND control, wchar_t* text) {
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // The tool is a whole window, and the tooltip subclasses it to see the mouse, so no message loop
  // code has to forward events.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = form;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text;
  return tool;
}

}  // namespace

Tooltips::Tooltips(HWND form) : form_(form) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form,
                            nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!tips_) rtl::RaiseLastOSError("Cannot create the tooltips");
}

Tooltips::~Tooltips() {
  // An owned window goes with its owner, so the handle may already be dead here.
  if (::IsWindow(tips_)) ::DestroyWindow(tips_);
}

void Tooltips::Add(HWND control, std::string_view text) {
  std::wstring wide = rtl::Utf16(text);
  TTTOOLINFOW tool = ToolOf(form_, control, wide.data());
  if (!::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)))
    rtl::RaiseLastOSError("Cannot give a control its tooltip");
}

void Tooltips::Set(HWND control, std::string_view text) {
  std::wstring wide = rtl::Utf16(text);
  TTTOOLINFOW tool = ToolOf(form_, control, wide.data());
  ::SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}
