/*
 * Converts text between UTF-8 and UTF-16, asking Windows for the length first and then filling a
 * buffer of that length. Utf16 converts in one call and refuses bad input, while Utf8 cuts its
 * input into pieces so that the output of one call fits an int.
 */
#include "Wide.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "Exceptions.h"
#include "WideSeam.h"

namespace rtl {
namespace {

// WideCharToMultiByte counts in int and writes at most three bytes a unit.
constexpr std::size_t kPiece = INT_MAX / 3;

bool HighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

void AppendUtf8(std::string& narrow, std::wstring_view piece) {
  const int units = static_cast<int>(piece.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, piece.data(), units, nullptr, 0, nullptr, nullptr);
  if (length == 0) throw EInOutError(static_cast<int>(::GetLastError()));
  const std::size_t at = narrow.size();
  narrow.resize(at + static_cast<std::size_t>(length));
  ::WideCharToMultiByte(CP_UTF8, 0, piece.data(), units, narrow.data() + at, length, nullptr,
                        nullptr);
}

}  // namespace

std::wstring Utf16(std::string_view utf8) {
  // Windows refuses a length of 0 as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  if (utf8.size() > INT_MAX) throw EInOutError(ERROR_NO_UNICODE_TRANSLATION);
  const int bytes = static_cast<int>(utf8.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, nullptr, 0);
  // MB_ERR_INVALID_CHARS turns a malformed sequence into a result of 0 instead of a replacement
  // character.
  if (length == 0) throw EInOutError(static_cast<int>(::GetLastError()));
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, wide.data(), length);
  return wide;
}

// A piece never ends between the two halves of a surrogate pair, which
// would come out as two U+FFFD.
std::string Utf8InPieces(std::wstring_view utf16, std::size_t piece) {
  std::string narrow;
  while (!utf16.empty()) {
    std::size_t units = std::min(piece, utf16.size());
    // With a piece of 2 and the units A, high, low, the first cut would end on the high half, so
    // it takes A alone and the pair goes next. A piece of 1 would shrink to 0 here, hence the
    // minimum of 2. A high half at the very end has no partner to wait for and stays.
    if (units < utf16.size() && HighSurrogate(utf16[units - 1])) --units;
    AppendUtf8(narrow, utf16.substr(0, units));
    utf16.remove_prefix(units);
  }
  return narrow;
}

std::string Utf8(std::wstring_view utf16) { return Utf8InPieces(utf16, kPiece); }

}  // namespace rtl
