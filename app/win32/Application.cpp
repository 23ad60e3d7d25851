/*
 * Registers a window class, creates a zero-sized popup and routes its messages. The window's user
 * data holds the object's pointer, set once creation has succeeded and cleared before destruction,
 * so messages at either end get default handling. ShowFor names the form that focus and close
 * requests are passed to.
 */
#include "Application.h"

#include "Desktop.h"
#include "ErrorReport.h"
#include "OSError.h"

namespace {

constexpr wchar_t kClassName[] = L"TApplication";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;

void RegisterApplicationClass(WNDPROC procedure) {
  // An exception from the initializer leaves the static unset, so a later construction tries
  // again.
  static const ATOM registered = [procedure] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = ProgramIcon(::GetSystemMetrics(SM_CXICON));
    wc.hIconSm = ProgramIcon(::GetSystemMetrics(SM_CXSMICON));
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    const ATOM atom = ::RegisterClassExW(&wc);
    if (!atom) rtl::RaiseLastOSError("Cannot register the application's class");
    return atom;
  }();
  (void)registered;
}

}  // namespace

TApplication::TApplication() {
  RegisterApplicationClass(&TApplication::Procedure);
  window_ =
      ::CreateWindowExW(0, kClassName, ApplicationTitle().c_str(), kStyle,
                        ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                        0, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!window_) rtl::RaiseLastOSError("Cannot create the application's window");
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TApplication::~TApplication() {
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  ::DestroyWindow(window_);
}

void TApplication::ShowFor(HWND form) {
  // Stored before the window is shown, so that a message from its taskbar button already finds the
  // form.
  mainForm_ = form;
  ::ShowWindow(window_, SW_SHOWNOACTIVATE);
}

LRESULT CALLBACK TApplication::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* application =
      reinterpret_cast<const TApplication*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  const HWND form = application ? application->mainForm_ : nullptr;
  // mainForm_ is not cleared when the form goes, so the handle is checked before use.
  if (form && ::IsWindow(form)) {
    switch (message) {
      // Chosen on the taskbar: the form takes the activation and the keyboard.
      case WM_SETFOCUS:
        // A form disabled by a modal box must not be activated over it.
        if (::IsWindowEnabled(form) && ::IsWindowVisible(form)) ::SetActiveWindow(form);
        return 0;
      case WM_CLOSE:
        ::PostMessageW(form, WM_CLOSE, 0, 0);
        // Skipping DefWindowProcW keeps this window alive: the form decides whether to close.
        return 0;
    }
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}
