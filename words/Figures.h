#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How every figure the program shows is written, with its unit: the window's
// labels, the command line's lines and the reports all take them from here.
// Separator groups the digits by thousands.
namespace words {

// Whole milliseconds, as the time label shows them: "1,234 msec".
std::string Milliseconds(double milliseconds, std::string_view separator);
// Bytes as whole kibibytes, as the heap label shows them: "1,024 kbyte".
std::string Kibibytes(double bytes, std::string_view separator);
// Nanoseconds as whole microseconds: "1,329 µs".
std::string Microseconds(double nanoseconds, std::string_view separator);
// A byte count: "1,024 bytes".
std::string Bytes(double bytes, std::string_view separator);
// A whole number with its digits grouped: "1,000,000".
std::string Grouped(double value, std::string_view separator);

// How text writes a number's parts: the digits' group separator and the
// decimal point, the same for every figure of a line.
struct Separators {
  std::string_view group = ",", decimal = ".";
};
// Units as a decimal with Decimals digits after the point: 1003, 3 -> "1.003".
std::string Decimal(long long units, int decimals, Separators separators);
// A figure at three significant digits, or whole when it has more: "5.12",
// "128", "1,536".
std::string Significant(double value, Separators separators);
// Microseconds at three significant digits: "0.412 µs", "78.6 µs", "1,329 µs".
std::string SignificantMicroseconds(double microseconds, Separators separators);
// Bytes in the largest binary unit they reach: "4 KiB", "64 MiB", "3.21 MiB",
// "100 bytes".
std::string Size(double bytes, Separators separators);
// A size as Size writes it when those words are exact, else in whole
// kibibytes, or bytes, so that two sizes never read alike: "1 MiB",
// "1,025 KiB", "1,048,577 bytes".
std::string ExactSize(std::int64_t bytes, Separators separators);

}  // namespace words
