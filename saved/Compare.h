#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SavedRuns.h"
#include "Stats.h"
#include "Words.h"

// `tailbench compare BASE.json NEW.json`: is NEW faster than BASE?
namespace saved {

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

// The comparison as text: the sentence, then the runs and medians of each.
std::string ComparisonText(const ActionComparison& comparison, const report::Numbers& numbers);
// The comparison as a JSON line, in the words of a run's own comparison line
// with BASE as a and NEW as b, and the two files named.
std::string ComparisonJson(const ActionComparison& comparison, const SavedOutput& base,
                           const SavedOutput& next, const report::Numbers& numbers);

}  // namespace saved
