#pragma once

#include <cstdint>
#include <string>

// What the tests know of the data file, written down once, independently of
// the writer's own constants.
namespace testing_support {

inline constexpr std::int64_t kMiB = std::int64_t{1} << 20;
inline constexpr std::int64_t k2GiB = std::int64_t{1} << 31;
// The file the window's first button writes.
inline constexpr std::int64_t kDataFileSize = 50 * kMiB;
// Every line of it, without its CR LF.
inline const std::string kDataLine = std::string(1021, '*') + "#";

}  // namespace testing_support
