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

// One read action of one kind (warm or cold) in both outputs.
struct ActionComparison {
  std::string action;
  bool cold = false;
  std::size_t baseRuns = 0, newRuns = 0;  // ok runs, warm-up runs left out
  double baseMedianUs = 0, newMedianUs = 0;
  std::optional<std::int64_t> baseHeap, newHeap;  // medians of the heap growth
  stats::Comparison result;                       // NEW / BASE
};

// Every read action present in both, warm with warm and cold with cold, in
// BASE's order. Throws InputError when there is nothing the two can be
// compared on: no action in common, only warm runs against only cold ones,
// fewer than kLeastRunsToCompare ok runs.
std::vector<ActionComparison> CompareOutputs(const SavedOutput& base, const SavedOutput& next);

// "NEW is faster", "NEW is slower" or "no difference at 95%"; without a
// verdict, that there were too few runs for one.
std::string VerdictText(std::optional<stats::Verdict> verdict);

// The command; Argv[1] is "compare". Returns the exit status.
int CompareMain(int argc, char** argv);

}  // namespace cli
