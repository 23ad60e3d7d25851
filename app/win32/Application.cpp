/*
 * Creates a zero-sized top-level window that stands for the form and passes focus and close
 * requests on to it. The constructor makes the window, then stores the object's pointer in it for
 * Procedure to look up, and ShowFor supplies the form. Before that, and once the form is
 * destroyed, messages get default handling.
 */
#include "Application.h"

#include "ErrorReport.h"
#include "OSError.h"
#include "WindowClass.h"

namespace {

constexpr wchar_t kClassName[] = L"TApplication";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;

}  // namespace

TApplication::TApplication() {
  RegisterWindowClass({kClassName, &TApplication::Procedure, true, false,
                       "Cannot register the application's class"});
  window_ =
      ::CreateWindowExW(0, kClassName, ApplicationTitle().c_str(), kStyle,
                        ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                        0, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!window_) rtl::RaiseLastOSError("Cannot create the application's window");
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The pointer is cleared first, so messages sent during destruction no longer reach this object.
TApplication::~TApplication() {
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  ::DestroyWindow(window_);
}

void TApplication::ShowFor(HWND form) {
  mainForm_ = form;
  ::ShowWindow(window_, SW_SHOWNOACTIVATE);
}

LRESULT CALLBACK TApplication::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* application =
      reinterpret_cast<const TApplication*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  const HWND form = application ? application->mainForm_ : nullptr;
  if (form && ::IsWindow(form)) {
    switch (message) {
      // Chosen on the taskbar: the form takes the activation and the keyboard.
      case WM_SETFOCUS:
        // A disabled form, as one is while a modal box it owns is open, is not activated.
        if (::IsWindowEnabled(form) && ::IsWindowVisible(form)) ::SetActiveWindow(form);
        return 0;
      case WM_CLOSE:
        ::PostMessageW(form, WM_CLOSE, 0, 0);
        // Skipping DefWindowProcW keeps this window alive, as the default would destroy it.
        return 0;
    }
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}
