#pragma once

#include <cstdint>
#include <string>

namespace textutil {

// Every line of the data file: 1,021 '*', one '#', CR LF.
inline constexpr int kLineBodySize = 1022;
inline constexpr int kLineSize = 1024;
inline constexpr int kLinesPerMB = 1024;

// The sizes a made file may take: a line holds at least its '#' and CR LF.
inline constexpr std::int64_t kMinLineLength = 3;
inline constexpr std::int64_t kMaxLineLength = std::int64_t{16} << 20;
inline constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 40;
// The file the window writes: 50 mebibytes of 1,024-byte lines.
inline constexpr std::int64_t kDefaultFileSize = std::int64_t{50} << 20;

// Writes fileName anew as sizeMB mebibytes of identical 1,024-byte lines
// (nothing for sizeMB <= 0). Raises EInOutError on any failure; what reached
// the file before it stays there.
void MakeTextFile(const std::string& fileName, std::int32_t sizeMB);

// Writes fileName anew as fileSize bytes of lines of lineLength bytes, each
// lineLength - 3 '*', one '#', CR LF. A size that is not a whole number of
// lines ends with a shorter last line: the last bytes of a whole one, so
// that it still ends in "#\r\n" when it has room for them. Needs
// kMinLineLength <= lineLength <= kMaxLineLength and 0 <= fileSize; raises
// like MakeTextFile.
void MakeSizedTextFile(const std::string& fileName, std::int64_t fileSize, std::int64_t lineLength);

}  // namespace textutil
