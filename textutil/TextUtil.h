#pragma once

#include <cstdint>
#include <string>

namespace textutil {

// Every line of the data file: 1,021 '*', one '#', CR LF.
inline constexpr int kLineBodySize = 1022;
inline constexpr int kLineSize = 1024;
inline constexpr int kLinesPerMB = 1024;

// Writes fileName anew as sizeMB mebibytes of identical 1,024-byte lines
// (nothing for sizeMB <= 0). Raises EInOutError on any failure; what reached
// the file before it stays there.
void MakeTextFile(const std::string& fileName, std::int32_t sizeMB);

}  // namespace textutil
