#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Runs.h"
#include "Stats.h"

namespace session {

// One read action's measured runs, kept as little as the statistics need:
// one number a run, its time in nanoseconds, in round order. A failed run
// keeps its place as NaN.
class Tally {
 public:
  // Expected: the runs planned, reserved at once; 0 when not known.
  // TailSize: the tail its reads seek.
  Tally(Action action, std::size_t expected, std::int64_t tailSize = tailread::kTailSize);

  void Add(const Run& run);

  Action action() const { return action_; }
  std::int64_t tailSize() const { return tailSize_; }
  std::size_t Runs() const { return times_.size(); }
  std::size_t OkRuns() const { return okRuns_; }
  std::size_t ColdRuns() const { return coldRuns_; }
  // By round, failed runs as NaN.
  std::span<const double> Times() const { return times_; }
  // The completed runs' times, in order.
  std::vector<double> OkTimes() const;
  std::optional<std::int32_t> MinHeap() const { return minHeap_; }
  std::optional<std::int32_t> MaxHeap() const { return maxHeap_; }
  // The median of the last few hundred completed runs, for a progress line.
  std::optional<double> RecentMedian() const;

 private:
  Action action_;
  std::int64_t tailSize_;
  std::vector<double> times_;
  std::size_t okRuns_ = 0, coldRuns_ = 0;
  std::optional<std::int32_t> minHeap_, maxHeap_;
  std::array<double, 255> recent_{};
  std::size_t recentCount_ = 0;
};

// What a summary shows of one read action.
struct TallySummary {
  Action action = Action::Stream;
  std::int64_t tailSize = tailread::kTailSize;
  std::size_t runs = 0, okRuns = 0, coldRuns = 0;
  int warmupRuns = 0;
  // A first run far beyond the others is left out of the figures and shown
  // apart (FirstApart).
  std::optional<double> firstApartNs;
  stats::Spread spread;  // n == 0 when no run completed
  stats::Outliers outliers;
  std::optional<std::int32_t> minHeap, maxHeap;
};

TallySummary Summarize(const Tally& tally, int warmupRuns);

// Whether the first of Times (in nanoseconds, in the order run) stands so
// far beyond the rest that it paid for something they did not: with at least
// kLeastForFirstApart completed runs, a severe outlier by Tukey's fences of
// the rest and over kFirstApartFactor times their median. Summaries and
// comparisons alike leave such a run out.
inline constexpr std::size_t kLeastForFirstApart = 5;
inline constexpr double kFirstApartFactor = 2;
bool FirstApart(std::span<const double> times);

// When outliers are more than this share of a summary's runs, a warning says so.
inline constexpr double kManyOutliers = 0.05;
bool ManyOutliers(const TallySummary& summary);

// B against A: paired when they ran in the same rounds, else as two samples.
struct TallyComparison {
  Action a = Action::Stream, b = Action::Record;
  std::int64_t tailSize = tailread::kTailSize;
  bool paired = true;
  bool cold = false;  // every run of both was a checked cold read
  double confidence = stats::kConfidence;
  std::size_t runsA = 0, runsB = 0;  // the runs compared of each
  stats::Comparison result;
  std::optional<std::int64_t> heapDifference;  // B's least heap growth less A's
};

// Nothing when there are too few completed runs (pairs) to compare.
std::optional<TallyComparison> Compare(const Tally& a, const Tally& b, bool paired);

}  // namespace session
