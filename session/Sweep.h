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

// One read action's cost model over the sizes it completed runs at, fitted
// against the bytes each size read: tails longer than the file read it
// whole, and all of those count once, as the file's size.
struct MethodModel {
  Action action = Action::Stream;
  stats::LineFit fit;                // microseconds against mebibytes, over the per-size medians
  std::int64_t least = 0, most = 0;  // the bytes read at the least and the most size fitted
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
  // What the runs of A or B read, as the summary of either says it: the two
  // read one file at one tail, so they differ only when the file changed,
  // and a changed file fails its runs.
  std::optional<std::int64_t> bytesRead;
};

// What the fitted difference of two methods shows of where they part.
enum class Parted {
  NoModel,   // too few sizes for a fit
  NotShown,  // its slope may be 0 (or has no interval), or the zero may lie inside or out
  Inside,    // its slope is not 0 and it is 0 inside the sizes swept
  Outside,   // its slope is not 0 and even the interval of its zero lies outside them
  Apart,     // with its intervals it keeps one side of 0 over the sizes, though not Outside
  Agreed,    // not shown by the fit, but every size's verdict names the same method
};

// Two read actions across the sweep: B's cost less A's, fitted like a cost
// (over the sizes where both have a median, against the bytes read), is 0
// where the methods part. Which is faster on a side of that place is said
// only where the paired per-size verdicts there bear the fit out: one of
// them at the least says so, and none says the other.
struct PairSweep {
  Action a = Action::Stream, b = Action::Record;
  std::vector<PairRow> rows;  // by size, smallest first
  std::optional<stats::LineFit> difference;
  stats::Crossing crossing;          // in mebibytes
  std::int64_t least = 0, most = 0;  // the bytes read at the least and most size fitted
  // Neighbouring sizes whose verdicts differ, but for sizes that read the
  // same bytes (tails longer than the file).
  std::vector<Parting> partings;
  Parted parted = Parted::NoModel;
  // The faster below the crossing's interval and above it (for Outside,
  // Apart and Agreed, both are the one faster throughout); none where the
  // fit and the per-size verdicts do not show one.
  std::optional<stats::Verdict> below, above;

  bool CrossesInside() const { return parted == Parted::Inside; }
};

// One size of a method's own table, for a sweep of one read action.
struct MethodRow {
  std::int64_t tailSize = 0;
  std::optional<double> median;           // nanoseconds
  std::optional<std::int64_t> bytesRead;  // by every completed run, when the same
};

// Tails longer than the file, which each read it whole.
struct WholeFile {
  std::int64_t bytes = 0;  // the file's, as every run of those tails read it
  std::vector<std::int64_t> tails;
};

struct SweepResult {
  std::vector<MethodModel> models;
  std::vector<PairSweep> pairs;
  // By read action, each size smallest first: what a sweep of one action
  // shows in place of a pair's table.
  std::vector<std::pair<Action, std::vector<MethodRow>>> methods;
  // In a sweep of one action, which has no pair to say so, the action with
  // too few sizes for a model.
  std::optional<Action> unmodelled;
  std::optional<WholeFile> wholeFile;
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
