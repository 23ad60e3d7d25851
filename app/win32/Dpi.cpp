/*
 * Finds the DPI functions in user32.dll by name and uses older calls where they are missing.
 * OfWindow falls back to System, System to the screen's device context, and that to kDesign.
 * Function statics keep the looked-up pointers, so each name is searched for once.
 */
#include "Dpi.h"

namespace dpi {
namespace {

using DpiForWindow = UINT(WINAPI*)(HWND);
using DpiForSystem = UINT(WINAPI*)();
using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

template <class Function>
Function User32(const char* name) {
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  return user32
             ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)))
             : nullptr;
}

// What a screen device context says: the system's DPI on every version.
UINT ScreenDpi() {
  const HDC screen = ::GetDC(nullptr);
  if (!screen) return kDesign;
  const int pixels = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return pixels > 0 ? static_cast<UINT>(pixels) : kDesign;
}

}  // namespace

UINT System() {
  static const auto forSystem = User32<DpiForSystem>("GetDpiForSystem");
  return forSystem ? forSystem() : ScreenDpi();
}

UINT OfWindow(HWND window) {
  static const auto forWindow = User32<DpiForWindow>("GetDpiForWindow");
  const UINT dpi = forWindow ? forWindow(window) : 0;
  // GetDpiForWindow gives 0 for an invalid window.
  return dpi ? dpi : System();
}

SIZE FrameFor(SIZE client, DWORD style, UINT dpi) {
  static const auto adjust = User32<AdjustForDpi>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, client.cx, client.cy};
  if (!adjust || !adjust(&frame, style, FALSE, 0, dpi))
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
  // Left and top may be negative: a frame from (-8, -31) to (308, 208) gives 316 by 239.
  return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace dpi
