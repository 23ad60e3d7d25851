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

}  // namespace words
