/*
 * Scales each figure to the unit shown and leaves grouping and rounding to rtl::FormatFloat.
 */
#include "Figures.h"

#include "SysUtils.h"

namespace words {

std::string Milliseconds(double milliseconds, std::string_view separator) {
  return rtl::FormatFloat("#,##0 msec", milliseconds, separator);
}

// The division keeps fractions, so 1,536 bytes reach the format as 1.5 and are not cut to 1
// beforehand.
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

}  // namespace words
