#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// Utf8, converting at most Piece units a call (Piece >= 2), so that tests
// can cut a short text as a text beyond the system call's int count is cut.
std::string Utf8InPieces(std::wstring_view utf16, std::size_t piece);

}  // namespace rtl
