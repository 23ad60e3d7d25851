#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SavedRuns.h"
#include "Stats.h"

// `tailbench compare BASE.json NEW.json`: is NEW faster than BASE?
namespace cli {

inline constexpr std::size_t kLeastRunsToCompare = 5;

// The read runs of one action of one kind (warm or cold) in one saved output:
// a number a run, so that a million runs take megabytes, not gigabytes.
struct RunGroup {
  std::string action;
  bool cold = false;
  std::vector<double> measuredUs;         // the ok measured runs, in their order
  std::vector<double> warmupUs;           // ok warm-up runs, kept only when asked for
  std::size_t failedRuns = 0;             // runs that did not end well, warm-up or not
  std::optional<std::int32_t> leastHeap;  // of the ok measured runs
};

// A saved output as compare and plot use it, read a run at a time: its read
// runs grouped by action and kind in the order they first appear (the
// writer's runs left out), the comparisons the measuring run printed, and the
// data file's size when every run gave the same one.
class SavedGroups : public SavedRunsVisitor {
 public:
  explicit SavedGroups(std::string path, bool keepWarmup = false)
      : path(std::move(path)), keepWarmup_(keepWarmup) {}
  void Run(const SavedRun& run) override;
  void Comparison(const SavedComparison& comparison) override;

  std::string path;  // as the user named it
  std::vector<RunGroup> groups;
  std::vector<SavedComparison> comparisons;
  std::optional<std::int64_t> fileSize;
  bool manyFileSizes = false;

 private:
  bool keepWarmup_;
};

// Reads the saved output at Path ("-": standard input); throws InputError.
SavedGroups ReadGroups(const std::string& path, bool keepWarmup = false);

// One read action of one kind in both outputs.
struct ActionComparison {
  std::string action;
  bool cold = false;
  std::size_t baseRuns = 0, newRuns = 0;          // ok runs, warm-up runs left out
  std::size_t baseZeroRuns = 0, newZeroRuns = 0;  // of them, those that took 0 µs
  double baseMedianUs = 0, newMedianUs = 0;
  std::optional<std::int64_t> heapDifference;  // NEW's least heap growth less BASE's
  stats::Comparison result;                    // NEW / BASE
};

// An action and kind that could not be compared, and why.
struct SkippedKind {
  enum class Reason { OnlyInBase, OnlyInNew, TooFewRuns };
  std::string action;
  bool cold = false;
  Reason reason = Reason::TooFewRuns;
  std::size_t baseRuns = 0, newRuns = 0;  // the runs with a time above 0
};

struct Comparisons {
  std::vector<ActionComparison> compared;
  std::vector<SkippedKind> skipped;
};

// Every read action and kind in either output, warm with warm and cold with
// cold, in BASE's order and then NEW's: compared when both have at least
// kLeastRunsToCompare ok runs that took more than 0 µs (a time of 0 has no
// logarithm, so such runs stay out of the ratio), else skipped. Sorts the
// groups' measured times.
Comparisons CompareGroups(SavedGroups& base, SavedGroups& next);

// The line saying why a kind was skipped ("stream cold: skipped, ..."),
// counts grouped with Separator.
std::string SkippedText(const SkippedKind& skipped, const std::string& separator);

// "NEW is faster", "NEW is slower" or "no difference at 95%".
std::string VerdictText(stats::Verdict verdict);
// The same as a comparison line's token: a is BASE, b is NEW.
const char* VerdictToken(stats::Verdict verdict);

// A ratio readable at any size: 0.642, 12,345, 1.23e+15.
std::string RatioText(double ratio, const std::string& separator);

// The command; Argv[1] is "compare". Returns the exit status.
int CompareMain(int argc, char** argv);

}  // namespace cli
