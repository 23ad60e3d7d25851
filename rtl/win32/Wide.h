#pragma once

#include <string>
#include <string_view>

// Paths and texts stay UTF-8 inside the program and turn UTF-16 only where
// they meet a Win32 call.
namespace rtl {

// Text that is not UTF-8 raises EInOutError(ERROR_NO_UNICODE_TRANSLATION).
std::wstring Utf16(std::string_view utf8);
// A lone surrogate comes out as U+FFFD.
std::string Utf8(std::wstring_view utf16);

}  // namespace rtl
