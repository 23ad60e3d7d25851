#include "Tally.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace cli {
namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The severe fence, three interquartile ranges above the upper quartile, from
// the 1.5-range fences the statistics give: they lie four ranges apart.
double SevereHighFence(const stats::Outliers& outliers) {
  const double range = (outliers.highFence - outliers.lowFence) / 4;
  return outliers.highFence + 1.5 * range;
}

// Fewer runs than this say nothing of what is steady.
constexpr std::size_t kLeastForFirstApart = 5;
// Beyond the fences alone, a steady spread as narrow as a few microseconds
// would set apart a first run only a little slower than the rest.
constexpr double kFirstApartFactor = 2;

}  // namespace

Tally::Tally(Action action, std::size_t expected) : action_(action) { times_.reserve(expected); }

void Tally::Add(const Run& run) {
  coldRuns_ += run.cold;
  if (!run.ok || !run.elapsedUs) {
    times_.push_back(kMissing);
    return;
  }
  const auto time = static_cast<double>(*run.elapsedUs);
  times_.push_back(time);
  ++okRuns_;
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
  std::array<double, std::tuple_size_v<decltype(recent_)>> sorted = recent_;
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count));
  return stats::Percentile(std::span(sorted.data(), count), 50);
}

TallySummary Summarize(const Tally& tally, int warmupRuns) {
  TallySummary summary;
  summary.action = tally.action();
  summary.runs = tally.Runs();
  summary.okRuns = tally.OkRuns();
  summary.coldRuns = tally.ColdRuns();
  summary.warmupRuns = warmupRuns;
  summary.minHeap = tally.MinHeap();
  summary.maxHeap = tally.MaxHeap();
  // Most often every run completed and the times are used where they lie.
  std::vector<double> copy;
  std::span<const double> sample = tally.Times();
  if (tally.OkRuns() != tally.Runs()) {
    copy = tally.OkTimes();
    sample = copy;
  }
  const bool firstCompleted = !tally.Times().empty() && !std::isnan(tally.Times().front());
  if (firstCompleted && sample.size() >= kLeastForFirstApart) {
    const std::span<const double> rest = sample.subspan(1);
    if (sample.front() > SevereHighFence(stats::TukeyOutliers(rest)) &&
        sample.front() > kFirstApartFactor * stats::Describe(rest).median) {
      summary.firstApartUs = sample.front();
      sample = rest;
    }
  }
  summary.spread = stats::Describe(sample);
  summary.outliers = stats::TukeyOutliers(sample);
  return summary;
}

bool ManyOutliers(const TallySummary& summary) {
  return summary.spread.n > 0 && static_cast<double>(summary.outliers.Total()) >
                                     kManyOutliers * static_cast<double>(summary.spread.n);
}

std::optional<TallyComparison> Compare(const Tally& a, const Tally& b, bool paired) {
  TallyComparison comparison;
  comparison.a = a.action();
  comparison.b = b.action();
  comparison.paired = paired;
  comparison.cold = a.ColdRuns() > 0 && a.ColdRuns() == a.Runs() && b.ColdRuns() == b.Runs();
  if (a.MinHeap() && b.MinHeap())
    comparison.heapDifference = std::int64_t{*b.MinHeap()} - std::int64_t{*a.MinHeap()};
  try {
    if (!paired) {
      comparison.result = stats::CompareUnpaired(a.OkTimes(), b.OkTimes(), comparison.confidence);
      return comparison;
    }
    // Only the rounds both completed pair up; an interruption may have
    // ended the last round half way.
    const std::size_t rounds = std::min(a.Runs(), b.Runs());
    std::span<const double> first = a.Times().first(rounds), second = b.Times().first(rounds);
    std::vector<double> keptA, keptB;
    const auto missing = [](double t) { return std::isnan(t); };
    if (std::any_of(first.begin(), first.end(), missing) ||
        std::any_of(second.begin(), second.end(), missing)) {
      for (std::size_t i = 0; i < rounds; ++i) {
        if (missing(first[i]) || missing(second[i])) continue;
        keptA.push_back(first[i]);
        keptB.push_back(second[i]);
      }
      first = keptA;
      second = keptB;
    }
    comparison.result = stats::ComparePaired(first, second, comparison.confidence);
    return comparison;
  } catch (const std::invalid_argument&) {
    return std::nullopt;  // too few runs, or a time of zero
  }
}

}  // namespace cli
