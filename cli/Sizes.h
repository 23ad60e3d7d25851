#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Sizes as the command line takes them: bytes, or a whole number with K, M
// or G, binary multiples as the window's "1MB" means a mebibyte. A list or
// a range of tail sizes is a sweep.
namespace cli {

// The most sizes one sweep may take.
inline constexpr std::size_t kMaxSweepSizes = 64;
// A range's sizes grow by a whole factor: four unless told.
inline constexpr std::int64_t kRangeFactor = 4;
inline constexpr std::int64_t kMaxRangeFactor = 1024;

// Bytes, from Least to Most; nothing for text that is not a size or one
// outside those bounds.
std::optional<std::int64_t> SizeNamed(std::string_view text, std::int64_t least, std::int64_t most);

// Bytes as the help and errors give a size: "64M", "1,000 bytes" is "1000".
std::string SizeWritten(std::int64_t bytes);

// The tails a --tail-size value names, smallest first, or why it names none
// (a sentence for the usage error).
std::variant<std::vector<std::int64_t>, std::string> TailSizesNamed(std::string_view text);

}  // namespace cli
