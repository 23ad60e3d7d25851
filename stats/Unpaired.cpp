#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Order.h"
#include "Stats.h"

namespace stats {
namespace {

// Mann-Whitney's U test in its normal approximation: tied values share their
// mean rank and the variance is corrected for them, no continuity correction.
double RankSumP(std::span<const double> a, std::span<const double> b) {
  const double n = static_cast<double>(a.size()), m = static_cast<double>(b.size());
  double rankSumA = 0, ties = 0;
  std::size_t i = 0, j = 0;
  // Both sorted: walk them together, one group of equal values at a time.
  while (i < a.size() || j < b.size()) {
    const double value = j == b.size() || (i < a.size() && a[i] < b[j]) ? a[i] : b[j];
    const std::size_t firstRank = i + j + 1;
    std::size_t inA = 0;
    while (i < a.size() && a[i] == value) ++i, ++inA;
    while (j < b.size() && b[j] == value) ++j;
    const double t = static_cast<double>(i + j + 1 - firstRank);
    rankSumA += static_cast<double>(inA) * (static_cast<double>(firstRank) + (t - 1) / 2);
    ties += t * t * t - t;
  }
  const double u = rankSumA - n * (n + 1) / 2;
  const double total = n + m;
  const double variance = n * m / 12 * ((total + 1) - ties / (total * (total - 1)));
  if (variance <= 0) return 1;
  return detail::TwoSidedNormalP((u - n * m / 2) / std::sqrt(variance));
}

void CheckPositive(std::span<const double> sample) {
  // Checked before sorting: a NaN would break the sort's ordering.
  for (const double value : sample)
    if (!(value > 0)) throw std::invalid_argument("a comparison needs positive times");
}

}  // namespace

Comparison CompareUnpaired(std::span<const double> a, std::span<const double> b,
                           double confidence) {
  CheckPositive(a);
  CheckPositive(b);
  std::vector<double> sortedA = detail::Sorted(a), sortedB = detail::Sorted(b);
  return CompareUnpairedSorted(sortedA, sortedB, confidence);
}

Comparison CompareUnpairedSorted(std::span<double> a, std::span<double> b, double confidence) {
  if (a.size() < 2 || b.size() < 2)
    throw std::invalid_argument("an unpaired comparison needs at least 2 times in each sample");
  detail::CheckConfidence(confidence);
  CheckPositive(a);
  CheckPositive(b);
  Comparison comparison;
  comparison.n = std::min(a.size(), b.size());
  // Ranks before logarithms: two times that differ may share a logarithm.
  comparison.pValue = RankSumP(a, b);
  for (const std::span<double> sample : {a, b})
    for (double& value : sample) value = std::log(value);
  const std::size_t pairs = a.size() * b.size();
  double shift = detail::PairwiseDifference(a, b, (pairs + 1) / 2);
  if (pairs % 2 == 0) {
    // The next difference up is the same one when it is tied, else the next above it.
    const bool tied = detail::CountAtMost(a, b, shift) > pairs / 2;
    shift = (shift + (tied ? shift : detail::NextAbove(a, b, shift))) / 2;
  }
  comparison.ratio = std::exp(shift);
  comparison.needed = detail::LeastSamples(a.size(), b.size(), confidence);
  const std::size_t k = detail::MannWhitneyBoundRank(a.size(), b.size(), confidence);
  if (k == 0) return comparison;
  comparison.interval = Interval{std::exp(detail::PairwiseDifference(a, b, k)),
                                 std::exp(detail::PairwiseDifference(a, b, pairs + 1 - k))};
  comparison.verdict = detail::VerdictOf(*comparison.interval);
  return comparison;
}

}  // namespace stats
