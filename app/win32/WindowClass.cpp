/*
 * Looks a window class up by name in this module and registers it from the caller's description
 * only when the lookup fails.
 */
#include "WindowClass.h"

#include "Desktop.h"
#include "OSError.h"

void RegisterWindowClass(const WindowClass& windowClass) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (::GetClassInfoExW(instance, windowClass.name, &wc)) return;
  // Clears anything the failed lookup left, cbSize included, so that is set again.
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = windowClass.procedure;
  wc.hInstance = instance;
  if (windowClass.icon) {
    wc.hIcon = ProgramIcon(::GetSystemMetrics(SM_CXICON));
    wc.hIconSm = ProgramIcon(::GetSystemMetrics(SM_CXSMICON));
  }
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // Windows takes a system colour as its index plus one, which keeps index 0 apart from a null
  // brush.
  if (windowClass.buttonFaceBrush) wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = windowClass.name;
  if (!::RegisterClassExW(&wc)) rtl::RaiseLastOSError(windowClass.doing);
}
