#include "SavedLine.h"

#include <charconv>
#include <cstdint>
#include <cstring>

// Telling a number JSON holds but no figure does from one that is not JSON
// at all: the parser says only that a number was wrong.
namespace saved {
namespace {

// JSON's grammar for a number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool WellFormed(std::string_view token, std::size_t& integerDigits, bool& whole) {
  std::size_t at = token.starts_with('-') ? 1 : 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < token.size() && token[at] >= '0' && token[at] <= '9') ++at;
    return at - start;
  };
  integerDigits = digits();
  if (integerDigits == 0 || (integerDigits > 1 && token[at - integerDigits] == '0')) return false;
  whole = at == token.size();
  if (at < token.size() && token[at] == '.' && (++at, digits() == 0)) return false;
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    ++at;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == token.size();
}

bool Oversized(std::string_view token) {
  std::size_t integerDigits = 0;
  bool whole = false;
  if (!WellFormed(token, integerDigits, whole)) return false;
  const char* first = token.data();
  const char* last = first + token.size();
  if (whole) {
    if (token.starts_with('-')) {
      std::int64_t value;
      return std::from_chars(first, last, value).ec == std::errc::result_out_of_range;
    }
    std::uint64_t value;
    return std::from_chars(first, last, value).ec == std::errc::result_out_of_range;
  }
  double value;
  if (std::from_chars(first, last, value).ec != std::errc::result_out_of_range) return false;
  // Out of range either way; only too large is refused, as the parser takes
  // a number too small for a double as 0. The sign of the decimal order tells.
  const std::size_t e = token.find_first_of("eE");
  long exponent = 0;
  if (e != token.npos) {
    const char* at = first + e + 1 + (token[e + 1] == '+');
    if (std::from_chars(at, last, exponent).ec == std::errc::result_out_of_range)
      exponent = token[e + 1] == '-' ? -1000000 : 1000000;
  }
  const std::size_t integerStart = token.starts_with('-') ? 1 : 0;
  long order = static_cast<long>(integerDigits) - 1;
  if (token[integerStart] == '0') {
    const std::size_t fraction = integerStart + 2;
    const std::size_t digit = token.find_first_not_of('0', fraction);
    // Zero itself is never out of range.
    if (digit == token.npos || token[digit] == 'e' || token[digit] == 'E') return false;
    order = -1 - static_cast<long>(digit - fraction);
  }
  return exponent + order > 0;
}

}  // namespace

std::string_view OversizedNumber(std::string_view text) {
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) continue;
    std::size_t end = i;
    while (end < text.size() && text[end] != '\0' && std::strchr("+-.eE0123456789", text[end]))
      ++end;
    const std::string_view token = text.substr(i, end - i);
    if (Oversized(token)) return token;
    i = end - 1;
  }
  return {};
}

}  // namespace saved
