/*
 * Summarises one sample by order statistics, with mean and deviation alongside. The functions that
 * take a sample in any order sort a copy first, then read it through Percentile, which the
 * quartiles and fences rest on too. Those that take a sorted span do not check its order. An empty
 * sample returns early, with zeros or a default result.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "Order.h"
#include "Stats.h"

namespace stats {
namespace {

// Tukey's fences, in interquartile ranges beyond the quartiles.
constexpr double kFence = 1.5;
constexpr double kSevereFence = 3;

}  // namespace

double Percentile(std::span<const double> sorted, double p) {
  if (sorted.empty()) return 0;
  // The fractional 0-based position of the percentile: for 4 values and p = 90, h = 3 * 90 / 100 =
  // 2.7, so the result lies 0.7 of the way from sorted[2] to sorted[3].
  const double h = static_cast<double>(sorted.size() - 1) * std::clamp(p, 0.0, 100.0) / 100;
  const auto below = static_cast<std::size_t>(std::floor(h));
  // At p = 100, or with a single value, there is no neighbour above to interpolate towards;
  // reading below + 1 would run past the end.
  if (below + 1 >= sorted.size()) return sorted.back();
  const double fraction = h - static_cast<double>(below);
  return sorted[below] + fraction * (sorted[below + 1] - sorted[below]);
}

Spread Describe(std::span<const double> sample) {
  Spread spread;
  spread.n = sample.size();
  if (sample.empty()) return spread;
  const std::vector<double> sorted = detail::Sorted(sample);
  const double n = static_cast<double>(sorted.size());
  spread.min = sorted.front();
  spread.max = sorted.back();
  spread.mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / n;
  // One value would divide by n - 1 = 0, so stddev keeps its default.
  if (sorted.size() > 1) {
    double squares = 0;
    for (const double value : sorted) squares += (value - spread.mean) * (value - spread.mean);
    spread.stddev = std::sqrt(squares / (n - 1));
  }
  spread.median = Percentile(sorted, 50);
  spread.p90 = Percentile(sorted, 90);
  spread.p99 = Percentile(sorted, 99);
  return spread;
}

double Median(std::span<const double> sample) {
  if (sample.empty()) return 0;
  return Percentile(detail::Sorted(sample), 50);
}

Quartiles QuartilesOfSorted(std::span<const double> sorted) {
  Quartiles quartiles;
  if (sorted.empty()) return quartiles;
  quartiles.q1 = Percentile(sorted, 25);
  quartiles.median = Percentile(sorted, 50);
  quartiles.q3 = Percentile(sorted, 75);
  const double range = quartiles.q3 - quartiles.q1;
  quartiles.lowFence = quartiles.q1 - kFence * range;
  quartiles.highFence = quartiles.q3 + kFence * range;
  return quartiles;
}

Outliers TukeyOutliers(std::span<const double> sample) {
  Outliers outliers;
  if (sample.empty()) return outliers;
  const std::vector<double> sorted = detail::Sorted(sample);
  const Quartiles quartiles = QuartilesOfSorted(sorted);
  const double q1 = quartiles.q1, q3 = quartiles.q3;
  const double range = q3 - q1;
  outliers.lowFence = quartiles.lowFence;
  outliers.highFence = quartiles.highFence;
  outliers.severeLowFence = q1 - kSevereFence * range;
  outliers.severeHighFence = q3 + kSevereFence * range;
  for (const double value : sorted) {
    // Severe goes first, since such a value lies beyond the inner fences too and must count once.
    // With quartiles 10 and 14 the fences are 4 and 20, then -2 and 26: 21 is mild, 27 severe, and
    // 20 itself neither.
    if (value < outliers.severeLowFence || value > outliers.severeHighFence)
      ++outliers.severe;
    else if (value < outliers.lowFence || value > outliers.highFence)
      ++outliers.mild;
  }
  return outliers;
}

}  // namespace stats
