#include "Tally.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace session {
namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The first run counts only when it completed: a failed first run leaves
// the next one to stand for the steady state.
bool FirstRunApart(const Tally& tally) {
  const std::span<const double> times = tally.Times();
  if (times.empty() || std::isnan(times.front())) return false;
  if (tally.OkRuns() == tally.Runs()) return FirstApart(times);
  // The first run completed, so it stays at the front of the copy and is the one FirstApart weighs
  // against the rest.
  const std::vector<double> completed = tally.OkTimes();
  return FirstApart(completed);
}

// The statistics compare at least two times on each side, all above zero: a
// time of zero is a run too short for the clock.
bool Comparable(std::span<const double> a, std::span<const double> b) {
  const auto enough = [](std::span<const double> times) {
    return times.size() >= 2 &&
           std::all_of(times.begin(), times.end(), [](double t) { return t > 0; });
  };
  return enough(a) && enough(b);
}

// What B against A says beside its statistics, paired or not.
TallyComparison Framed(const Tally& a, const Tally& b, bool paired) {
  TallyComparison comparison;
  comparison.a = a.action();
  comparison.b = b.action();
  comparison.tailSize = a.tailSize();
  comparison.paired = paired;
  comparison.cold = a.ColdRuns() > 0 && a.ColdRuns() == a.Runs() && b.ColdRuns() == b.Runs();
  if (a.MinHeap() && b.MinHeap())
    comparison.heapDifference = std::int64_t{*b.MinHeap()} - std::int64_t{*a.MinHeap()};
  return comparison;
}

bool Missing(double time) { return std::isnan(time); }

// The rounds both sides completed, as two samples in round order.
std::pair<std::vector<double>, std::vector<double>> CompletedPairs(std::span<const double> first,
                                                                   std::span<const double> second) {
  std::pair<std::vector<double>, std::vector<double>> kept;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (Missing(first[i]) || Missing(second[i])) continue;
    kept.first.push_back(first[i]);
    kept.second.push_back(second[i]);
  }
  return kept;
}

// The rounds both completed, paired up, without the first when it was set
// apart on either side; an interruption may have ended the last round half
// way.
std::optional<TallyComparison> ComparePaired(const Tally& a, const Tally& b,
                                             TallyComparison comparison) {
  const std::size_t skip = comparison.firstApart ? 1 : 0;
  const std::size_t rounds = std::min(a.Runs(), b.Runs());
  if (rounds <= skip) return std::nullopt;
  std::span<const double> first = a.Times().subspan(skip, rounds - skip),
                          second = b.Times().subspan(skip, rounds - skip);
  std::pair<std::vector<double>, std::vector<double>> kept;
  if (std::any_of(first.begin(), first.end(), Missing) ||
      std::any_of(second.begin(), second.end(), Missing)) {
    kept = CompletedPairs(first, second);
    first = kept.first;
    second = kept.second;
  }
  if (!Comparable(first, second)) return std::nullopt;
  comparison.runsA = comparison.runsB = first.size();
  comparison.result = stats::ComparePaired(first, second, comparison.confidence);
  return comparison;
}

// One side of an unpaired comparison: its tally and whether its first run
// is set apart.
struct Side {
  const Tally& tally;
  bool firstApart;
};

// The completed runs of each side as two samples, each without a first run
// set apart.
std::optional<TallyComparison> CompareUnpaired(Side a, Side b, TallyComparison comparison) {
  const std::vector<double> timesA = a.tally.OkTimes(), timesB = b.tally.OkTimes();
  const auto sampleA = std::span(timesA).subspan(a.firstApart ? 1 : 0);
  const auto sampleB = std::span(timesB).subspan(b.firstApart ? 1 : 0);
  if (!Comparable(sampleA, sampleB)) return std::nullopt;
  comparison.runsA = sampleA.size();
  comparison.runsB = sampleB.size();
  comparison.result = stats::CompareUnpaired(sampleA, sampleB, comparison.confidence);
  return comparison;
}

}  // namespace

Tally::Tally(Action action, std::size_t expected, std::int64_t tailSize)
    : action_(action), tailSize_(tailSize) {
  times_.reserve(expected);
}

void Tally::Add(const Run& run) {
  coldRuns_ += run.cold;
  if (!run.Ok() || !run.elapsedNs) {
    times_.push_back(kMissing);
    return;
  }
  const auto time = static_cast<double>(*run.elapsedNs);
  times_.push_back(time);
  ++okRuns_;
  if (run.bytesRead) {
    if (bytesRead_ && *bytesRead_ != *run.bytesRead) sameBytes_ = false;
    bytesRead_ = run.bytesRead;
  } else {
    sameBytes_ = false;
  }
  recent_[recentCount_++ % recent_.size()] = time;
  if (run.heapGrowth) {
    minHeap_ = std::min(minHeap_.value_or(*run.heapGrowth), *run.heapGrowth);
    maxHeap_ = std::max(maxHeap_.value_or(*run.heapGrowth), *run.heapGrowth);
  }
}

std::vector<double> Tally::OkTimes() const {
  std::vector<double> ok;
  ok.reserve(okRuns_);
  std::copy_if(times_.begin(), times_.end(), std::back_inserter(ok),
               [](double t) { return !std::isnan(t); });
  return ok;
}

std::optional<double> Tally::RecentMedian() const {
  const std::size_t count = std::min(recentCount_, recent_.size());
  if (count == 0) return std::nullopt;
  // Sorted as a copy, because the slot order says which time is overwritten next.
  std::array<double, std::tuple_size_v<decltype(recent_)>> sorted = recent_;
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count));
  return stats::Percentile(std::span(sorted.data(), count), 50);
}

TallySummary Summarize(const Tally& tally, int warmupRuns) {
  TallySummary summary;
  summary.action = tally.action();
  summary.tailSize = tally.tailSize();
  summary.runs = tally.Runs();
  summary.okRuns = tally.OkRuns();
  summary.coldRuns = tally.ColdRuns();
  summary.warmupRuns = warmupRuns;
  summary.minHeap = tally.MinHeap();
  summary.maxHeap = tally.MaxHeap();
  summary.bytesRead = tally.BytesRead();
  // Most often every run completed and the times are used where they lie.
  std::vector<double> copy;
  std::span<const double> sample = tally.Times();
  if (tally.OkRuns() != tally.Runs()) {
    copy = tally.OkTimes();
    sample = copy;
  }
  if (FirstRunApart(tally)) {
    summary.firstApartNs = sample.front();
    sample = sample.subspan(1);
  }
  summary.spread = stats::Describe(sample);
  summary.outliers = stats::TukeyOutliers(sample);
  return summary;
}

bool FirstApart(std::span<const double> times) {
  if (times.size() < kLeastForFirstApart) return false;
  const std::span<const double> rest = times.subspan(1);
  // Both tests are needed: if the rest all took 100, the fence is 100 too and a first run of 110
  // passes it, but not twice the median, 200.
  return times.front() > stats::TukeyOutliers(rest).severeHighFence &&
         times.front() > kFirstApartFactor * stats::Median(rest);
}

bool ManyOutliers(const TallySummary& summary) {
  return summary.spread.n > 0 && static_cast<double>(summary.outliers.Total()) >
                                     kManyOutliers * static_cast<double>(summary.spread.n);
}

std::optional<TallyComparison> Compare(const Tally& a, const Tally& b, bool paired) {
  // A first run the summaries set apart is left out here too.
  const bool apartA = FirstRunApart(a), apartB = FirstRunApart(b);
  TallyComparison comparison = Framed(a, b, paired);
  comparison.firstApart = apartA || apartB;
  if (paired) return ComparePaired(a, b, std::move(comparison));
  return CompareUnpaired({a, apartA}, {b, apartB}, std::move(comparison));
}

}  // namespace session
