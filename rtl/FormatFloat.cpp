#include <cmath>
#include <string>

#include "Exceptions.h"
#include "SysUtils.h"

// Kept apart from the rest of SysUtils, which asks the system: the same
// source serves every platform.
namespace rtl {

std::string FormatFloat(std::string_view picture, double value, std::string_view separator) {
  const std::size_t numberEnd = picture.find_first_not_of("#0,");
  const std::string_view number = picture.substr(0, numberEnd);
  const std::string_view literal =
      numberEnd == std::string_view::npos ? std::string_view{} : picture.substr(numberEnd);

  const double rounded = std::round(value);                 // halves away from zero
  if (!(std::fabs(rounded) < 0x1p63)) throw ERangeError();  // NaN and infinities too
  const bool negative = rounded < 0;
  std::string digits = std::to_string(static_cast<long long>(std::fabs(rounded)));
  std::size_t minDigits = 0;
  for (char c : number) minDigits += c == '0';
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');

  std::string result;
  if (negative) result += '-';
  const bool grouped = number.find(',') != std::string_view::npos;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (grouped && i > 0 && (digits.size() - i) % 3 == 0) result += separator;
    result += digits[i];
  }
  result += literal;
  return result;
}

}  // namespace rtl
