/*
 * Turns measured numbers into display text. The plain formatters scale a value and leave grouping
 * and unit to a FormatFloat pattern. Significant picks the number of decimals from the magnitude
 * and passes a whole count of decimal units to Decimal, which groups the part before the point.
 * Size builds on these after choosing a binary unit, and ExactSize keeps Size's words only if they
 * lead back to the same byte count. AtSignificantDigits repeats Significant's rounding as a
 * number, so the two must change together.
 */
#include "Figures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "SysUtils.h"

namespace words {

std::string Milliseconds(double milliseconds, std::string_view separator) {
  return rtl::FormatFloat("#,##0 msec", milliseconds, separator);
}

std::string Kibibytes(double bytes, std::string_view separator) {
  return rtl::FormatFloat("#,##0 kbyte", bytes / 1024.0, separator);
}

std::string Microseconds(double nanoseconds, std::string_view separator) {
  return rtl::FormatFloat("#,##0 µs", nanoseconds / 1000, separator);
}

std::string Bytes(double bytes, std::string_view separator) {
  return rtl::FormatFloat("#,##0 bytes", bytes, separator);
}

std::string Grouped(double value, std::string_view separator) {
  return rtl::FormatFloat("#,##0", value, separator);
}

std::string Decimal(long long units, int decimals, Separators separators) {
  const bool negative = units < 0;
  std::string digits = std::to_string(negative ? -units : units);
  // Pads with zeros so that a digit always stands before the point: 5 units at 2 decimals become
  // "005", then "0.05".
  if (digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  const std::size_t point = digits.size() - static_cast<std::size_t>(decimals);
  // The sign is put on separately because a whole part of 0 could not carry it, as in "-0.05".
  return (negative ? "-" : "") + Grouped(std::stod(digits.substr(0, point)), separators.group) +
         (decimals > 0 ? std::string(separators.decimal) + digits.substr(point) : "");
}

namespace {

// Value as Significant shows it: three significant digits below 100, whole
// from there.
double AtSignificantDigits(double value) {
  const double magnitude = std::abs(value);
  // From 99.95 up, one decimal would round to 100.0, so the value is taken whole. Zero goes the
  // same way because it has no finite logarithm.
  if (magnitude >= 99.95 || magnitude == 0) return std::round(value);
  const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(magnitude))), 0, 12);
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace

std::string Significant(double value, Separators separators) {
  if (!std::isfinite(value)) return "?";
  const double magnitude = std::abs(value);
  if (magnitude >= 99.95 || magnitude == 0)
    return (value < 0 && std::round(magnitude) > 0 ? "-" : "") +
           Grouped(std::round(magnitude), separators.group);
  const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(magnitude))), 0, 12);
  const double scale = std::pow(10.0, decimals);
  // For 78.6 the logarithm's floor is 1, which gives 1 decimal, a scale of 10 and 786 units.
  return Decimal(std::llround(value * scale), decimals, separators);
}

std::string SignificantMicroseconds(double microseconds, Separators separators) {
  return Significant(microseconds, separators) + " µs";
}

std::string Size(double bytes, Separators separators) {
  constexpr std::array<std::string_view, 4> kUnits = {"bytes", "KiB", "MiB", "GiB"};
  std::size_t unit = 0;
  double value = bytes;
  // Stops at the last unit, so 2 TiB reads "2,048 GiB".
  while (unit + 1 < kUnits.size() && std::abs(value) >= 1024) {
    value /= 1024;
    ++unit;
  }
  // A figure whole at the digits shown is written whole: 8 GiB less a page is "8 GiB".
  const double shown = AtSignificantDigits(value);
  const std::string figure = shown == std::floor(shown) ? Grouped(shown, separators.group)
                                                        : Significant(value, separators);
  return figure + " " + std::string(kUnits[unit]);
}

std::string ExactSize(std::int64_t bytes, Separators separators) {
  const std::string words = Size(static_cast<double>(bytes), separators);
  // The figure the words show, read back in bytes: a size they round is
  // written in whole kibibytes, or bytes, so that no two sizes read alike.
  double unit = 1;
  // Must take the same steps as the loop in Size, at most three, or the figure would be read back
  // in another unit.
  for (std::int64_t magnitude = bytes < 0 ? -bytes : bytes; magnitude >= 1024 && unit < 1 << 30;
       magnitude /= 1024)
    unit *= 1024;
  const double shown = AtSignificantDigits(std::abs(static_cast<double>(bytes)) / unit);
  // At most one whole byte count lies within half a byte of a figure: "1.01 KiB" is 1,034.24
  // bytes, so 1,034 keeps these words and 1,033 is written in bytes.
  if (std::abs(shown * unit - std::abs(static_cast<double>(bytes))) < 0.5) return words;
  if (bytes % 1024 == 0)
    return Grouped(static_cast<double>(bytes / 1024), separators.group) + " KiB";
  return Bytes(static_cast<double>(bytes), separators.group);
}

}  // namespace words
