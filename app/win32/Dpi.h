#pragma once

#include <windows.h>

// The form is designed for 96 pixels per inch and scaled by the DPI of the
// monitor it is on over 96. What Windows added after Vista for this is
// looked up at run time, so that the programs still start where it is
// missing; there the system's DPI, read once, stands in.
namespace dpi {

inline constexpr UINT kDesign = 96;

// Value (designed at 96 DPI) at Dpi, rounded as MulDiv rounds: halves away
// from zero.
inline int Scaled(int value, UINT dpi) noexcept {
  return ::MulDiv(value, static_cast<int>(dpi), static_cast<int>(kDesign));
}

// The DPI of the primary monitor, which places a window before it is shown.
UINT System();
// The DPI of the monitor Window is on (Windows 10 1607 and later), or the
// system's.
UINT OfWindow(HWND window);
// The outer size of a window of Style whose client area is Client, at Dpi:
// its frame and caption are those of that DPI where the system can say so.
SIZE FrameFor(SIZE client, DWORD style, UINT dpi);

}  // namespace dpi
