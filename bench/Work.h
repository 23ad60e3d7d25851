#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The units of work the benchmarks time: the program's writer and read
// methods, and the plain system calls each is compared with.
namespace bench {

using Clock = std::chrono::steady_clock;

// One timed run: how long it took and the heap growth it showed, as the
// probe writes it ("1,064 kbyte").
struct Sample {
  Clock::duration elapsed{};
  std::string heapText;
};

// The ways the last mebibyte of the data file is read into lines.
enum class Reader { Stream, Record, Floor };

inline constexpr Reader kReaders[] = {Reader::Stream, Reader::Record, Reader::Floor};

std::string_view NameOf(Reader reader);
std::optional<Reader> ReaderNamed(std::string_view name);

// One run of Reader over the data file at Path. For the two methods the time
// is what runs between the probe's start and finish; for the floor it is one
// pread of the tail and its split into lines, the file being open already.
// Raises std::runtime_error when a method fails.
Sample ReadTail(Reader reader, const std::string& path);

// The bytes the lines Reader loads truly hold: the sum of their lengths.
std::size_t LineBytes(Reader reader, const std::string& path);

// What the writers find at their path when they start.
enum class Target { ExistingFile, NewFile };

// One run of the program's writer making a SizeMB-mebibyte file at Path.
// For a new file, whatever is at Path is removed first, outside the time.
Clock::duration TimeMakeTextFile(const std::string& path, std::int32_t sizeMB, Target target);

// The same bytes the writer makes, written a mebibyte at a time with write()
// to a file opened O_WRONLY | O_CREAT | O_TRUNC.
Clock::duration TimeWriteFloor(const std::string& path, std::int32_t sizeMB, Target target);

// The same bytes written one 1,024-byte line a call: what any writer pays
// that hands the system one line at a time.
Clock::duration TimeWritePerLine(const std::string& path, std::int32_t sizeMB, Target target);

}  // namespace bench
