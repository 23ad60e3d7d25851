#pragma once

#include <string_view>

namespace rtl {

// Raises Exception for the Win32 call that just failed, with the system's
// words and code from GetLastError after Doing ("Cannot create a label:
// Invalid window handle (error 1400)"); a call that set no code says so.
[[noreturn]] void RaiseLastOSError(std::string_view doing);

}  // namespace rtl
