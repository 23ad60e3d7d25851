#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Reading back what `--format json` wrote: one JSON object a line.
namespace saved {

// Input that cannot be read as saved runs; the message names the file and,
// where there is one, the line.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SavedRun {
  std::string action;
  bool ok = false;
  std::optional<double> elapsedUs;
  std::optional<std::int64_t> heapGrowth;
  bool cold = false;
  bool warmup = false;
  std::optional<std::int64_t> round;
  std::string dataFile;
  std::optional<std::int64_t> fileSize;
  int line = 0;
};

// A comparison the measuring run itself printed.
struct SavedComparison {
  std::string a, b, verdict;  // no verdict: too few rounds for one
  std::optional<bool> cold;   // outputs made before comparisons said so have none
  double ratio = 1;
  std::optional<double> ciLow, ciHigh;
};

struct SavedOutput {
  std::string path;  // as the user named it
  std::vector<SavedRun> runs;
  std::vector<SavedComparison> comparisons;
};

// Reads one saved output; throws InputError for a file that cannot be read or
// is not one: not JSON, a truncated last line, a field missing or of the
// wrong type, an empty file, a folder, no run at all. Summary lines are
// checked to be objects and otherwise left alone.
SavedOutput ReadSavedOutput(const std::string& path);

}  // namespace saved
