#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Reading back what `--format json` wrote: one JSON object a line, read once
// from front to back, so that a pipe, a FIFO or standard input serves as well
// as a file, and a run at a time, so that memory does not grow with the lines.
// Plain C++: no Qt.
namespace rtl {
class InputFile;
}

namespace saved {

// Why input cannot be used.
enum class InputFault {
  CannotOpen,  // with the system's error number
  Folder,
  ReadFailed,   // an I/O error while reading; with the system's error number
  Empty,        // not a byte in it
  EmptyLine,    // a line with nothing (or only blanks) on it
  LineTooLong,  // longer than kLongestLine
  NotJson,
  CutShort,          // the last line, with no line break, is not whole JSON
  NumberOutOfRange,  // a number JSON holds but no 64-bit figure does
  NotObject,
  MissingField,
  WrongType,
  OutOfRange,     // a figure no run could have
  CompareOutput,  // a line of `tailbench compare --format json`
  NewerFormat,    // a format_version this reader does not know
  SummaryOnly,    // summaries and no run: --summary-only
  NoRuns,
  NothingToCompare,  // readable, but nothing the inputs can be compared or drawn on
};

// Input that cannot be used; the message names the file and, where there is
// one, the line.
class InputError : public std::runtime_error {
 public:
  InputError(InputFault fault, const std::string& message, int errorNumber = 0)
      : std::runtime_error(message), fault_(fault), errorNumber_(errorNumber) {}
  InputFault fault() const noexcept { return fault_; }
  int errorNumber() const noexcept { return errorNumber_; }

 private:
  InputFault fault_;
  int errorNumber_;
};

// A line longer than this is no line tailbench wrote (a path escaped byte
// by byte is at most 16 KiB); refusing it keeps /dev/zero from filling memory.
inline constexpr std::size_t kLongestLine = 1 << 20;

// One run as read, its texts valid only during the visit.
struct SavedRun {
  std::string_view action;
  bool ok = false;
  std::optional<double> elapsedUs;         // from 0
  std::optional<std::int32_t> heapGrowth;  // bytes
  bool cold = false;
  bool warmup = false;
  std::optional<std::int64_t> round;
  std::string_view dataFile;
  std::optional<std::int64_t> fileSize;
  std::optional<std::int64_t> tailSize;   // outputs from before the knob have none: 1 MiB
  std::optional<std::int64_t> bytesRead;  // what the read got; none where the line does not say
  std::size_t line = 0;
};

// A comparison the measuring run itself printed.
struct SavedComparison {
  std::string a, b, verdict;  // a_faster, b_faster or no_difference; empty: too few rounds
  std::optional<bool> cold;   // outputs made before comparisons said so have none
  double ratio = 1;
  std::optional<double> ciLow, ciHigh;  // none: too few rounds for an interval
  std::optional<std::int64_t> tailSize;
};

// Tails longer than the file, which read it whole: the file's bytes and
// the least such tail. Lines from before a sweep said so have none.
struct SavedWholeFile {
  std::int64_t bytes = 0, leastTail = 0;
};

// A sweep's cost model of one method: microseconds against mebibytes.
struct SavedModel {
  std::string action;
  double fixedUs = 0, perMibUs = 0;
  std::int64_t leastTail = 0, mostTail = 0;  // the bytes read at the least and most size fitted
  std::optional<SavedWholeFile> wholeFile;
};

// Where a sweep found two methods' fitted lines cross.
struct SavedCrossover {
  std::string a, b;
  bool crosses = false;                 // inside the sizes swept
  std::optional<double> at, low, high;  // bytes
  // The run's own sentence; none where the line's text is null.
  std::optional<std::string> text;
  // The verdict tokens of the side named below the crossing and above it;
  // none for a side the per-size verdicts do not bear out.
  std::optional<std::string> below, above;
  std::optional<SavedWholeFile> wholeFile;
};

// What a measuring run said it was made on; outputs from before it said so
// have none. A fact the run could not have is absent.
struct SavedContext {
  std::optional<std::string> version, started, host, system, kernel, architecture, cpuModel;
  std::optional<std::int64_t> cpus, memoryBytes, pageSize;
  std::optional<std::string> dataFile, fileSystem, device, options;
};

// What the reader hands on, a line at a time.
class SavedRunsVisitor {
 public:
  virtual void Run(const SavedRun& run) = 0;
  virtual void Context(const SavedContext&) {}
  virtual void Comparison(const SavedComparison&) {}
  virtual void Model(const SavedModel&) {}
  virtual void Crossover(const SavedCrossover&) {}

 protected:
  ~SavedRunsVisitor() = default;
};

// Takes a saved output's bytes as they come, in pieces of any size, and
// hands each whole line's run or comparison to the visitor; throws
// InputError at the first line that is not one.
class SavedRunsReader {
 public:
  // Name: as messages call the input ("standard input" for "-").
  SavedRunsReader(std::string name, SavedRunsVisitor& visitor);
  ~SavedRunsReader();
  SavedRunsReader(const SavedRunsReader&) = delete;
  SavedRunsReader& operator=(const SavedRunsReader&) = delete;

  void Feed(std::string_view bytes);
  // Reads File to its end; an I/O error is thrown as ReadFailed.
  void FeedFrom(rtl::InputFile& file);
  // After the last byte: the last line, and whether the whole was an output
  // of runs at all (not empty, not only summaries).
  void Finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// What messages call Path: "standard input" for "-", else the path's bytes.
std::string InputName(const std::string& path);

// Reads the saved output at Path ("-": standard input) into Visitor.
void ReadSavedRuns(const std::string& path, SavedRunsVisitor& visitor);

}  // namespace saved
