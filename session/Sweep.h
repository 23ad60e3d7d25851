#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Actions.h"
#include "Model.h"
#include "Tally.h"

// A sweep over tail sizes: each size's runs summed up and compared, then how
// each method's cost grows with the tail and where the methods part.
namespace session {

// The fits are of microseconds against mebibytes: a fixed cost and a cost
// per mebibyte.
inline constexpr double kBytesPerMebibyte = 1 << 20;

// One read action's cost model over the sizes it completed runs at.
struct MethodModel {
  Action action = Action::Stream;
  stats::LineFit fit;                // microseconds against mebibytes, over the per-size medians
  std::int64_t least = 0, most = 0;  // the sizes fitted
};

// Where the per-size verdict of two actions changes: from one size to the
// next larger one.
struct Parting {
  std::int64_t below = 0, at = 0;
  std::optional<stats::Verdict> before, after;  // none: too few runs for a verdict
};

// One size of a pair's table.
struct PairRow {
  std::int64_t tailSize = 0;
  std::optional<double> medianA, medianB;  // nanoseconds
  std::optional<TallyComparison> comparison;
};

// Two read actions across the sweep: B's cost less A's, fitted like a cost
// (over the sizes where both have a median), crosses 0 where the methods
// part.
struct PairSweep {
  Action a = Action::Stream, b = Action::Record;
  std::vector<PairRow> rows;  // by size, smallest first
  std::optional<stats::LineFit> difference;
  stats::Crossing crossing;  // in mebibytes
  std::int64_t least = 0, most = 0;
  std::vector<Parting> partings;

  // The crossing, when it lies inside the sizes swept.
  bool CrossesInside() const;
  // Which is faster at Bytes by the fitted difference; none where it is 0.
  std::optional<stats::Verdict> FasterAt(double bytes) const;
};

// One size of a method's own table, for a sweep of one read action.
struct MethodRow {
  std::int64_t tailSize = 0;
  std::optional<double> median;           // nanoseconds
  std::optional<std::int64_t> bytesRead;  // by every completed run, when the same
};

struct SweepResult {
  std::vector<MethodModel> models;
  std::vector<PairSweep> pairs;
  // By read action, each size smallest first: what a sweep of one action
  // shows in place of a pair's table.
  std::vector<std::pair<Action, std::vector<MethodRow>>> methods;
};

// What one size of a sweep came to.
struct SizeOutcome {
  std::int64_t tailSize = 0;
  std::vector<TallySummary> summaries;
  std::vector<TallyComparison> comparisons;
};

// The models and the pairs of the sizes swept, in any order. A method or a
// pair needs medians at three sizes at the least for a fit.
SweepResult SumUpSweep(std::vector<SizeOutcome> sizes);

inline constexpr std::size_t kLeastSizesForModel = 3;

}  // namespace session
