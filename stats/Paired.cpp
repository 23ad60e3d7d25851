#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Order.h"
#include "Stats.h"

namespace stats {
namespace {

// Wilcoxon's signed-rank test in its normal approximation: zero differences
// dropped, tied magnitudes given their mean rank and the variance corrected
// for them, no continuity correction.
double SignedRankP(std::span<const double> differences) {
  std::vector<double> nonzero;
  for (const double d : differences)
    if (d != 0) nonzero.push_back(d);
  const std::size_t n = nonzero.size();
  if (n == 0) return 1;
  std::vector<double> magnitudes(n);
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) {
    magnitudes[i] = std::fabs(nonzero[i]);
    order[i] = i;
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t l, std::size_t r) { return magnitudes[l] < magnitudes[r]; });
  double positiveRanks = 0, ties = 0;
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first;
    while (last + 1 < n && magnitudes[order[last + 1]] == magnitudes[order[first]]) ++last;
    const double rank = (static_cast<double>(first + last) + 2) / 2;
    const double t = static_cast<double>(last - first + 1);
    ties += t * t * t - t;
    for (std::size_t i = first; i <= last; ++i)
      if (nonzero[order[i]] > 0) positiveRanks += rank;
    first = last + 1;
  }
  const double dn = static_cast<double>(n);
  const double mean = dn * (dn + 1) / 4;
  const double variance = dn * (dn + 1) * (2 * dn + 1) / 24 - ties / 48;
  if (variance <= 0) return 1;
  return detail::TwoSidedNormalP((positiveRanks - mean) / std::sqrt(variance));
}

}  // namespace

Comparison ComparePaired(std::span<const double> a, std::span<const double> b, double confidence) {
  if (a.size() != b.size() || a.size() < 2)
    throw std::invalid_argument("a paired comparison needs two samples of equal size, at least 2");
  std::vector<double> ratios(a.size());
  std::vector<double> logRatios(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] > 0) || !(b[i] > 0))
      throw std::invalid_argument("a comparison needs positive times");
    ratios[i] = b[i] / a[i];
    logRatios[i] = std::log(ratios[i]);
  }
  std::sort(ratios.begin(), ratios.end());
  Comparison comparison;
  comparison.n = ratios.size();
  comparison.ratio = Percentile(ratios, 50);
  const std::size_t k = detail::BinomialBoundRank(ratios.size(), confidence);
  // Too few rounds for any interval to reach the confidence: the widest one
  // the rounds give, and no verdict drawn from it.
  const std::size_t low = k == 0 ? 1 : k;
  comparison.ciLow = ratios[low - 1];
  comparison.ciHigh = ratios[ratios.size() - low];
  comparison.pValue = SignedRankP(logRatios);
  comparison.verdict = detail::VerdictOf(comparison.ciLow, comparison.ciHigh, k != 0);
  return comparison;
}

}  // namespace stats
