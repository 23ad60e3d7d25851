#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Order.h"
#include "Stats.h"

namespace stats {
namespace {

// One round that differs: how far apart its times are, as the larger over
// the smaller, and which way.
struct Round {
  double larger = 1, smaller = 1;
  bool bSlower = false;
};

bool WholeBelow63Bits(double time) { return time == std::floor(time) && time < 0x1p63; }

// Whether round l's times are closer together than round r's: |log(b / a)|
// compared so that equal and reciprocal ratios tie exactly, which logarithms
// rounded in the last bit would not. Whole times compare as fractions,
// cross-multiplied in 128 bits; other times by the quotient, which is the
// same double for a round and its reciprocal.
bool Closer(const Round& l, const Round& r, bool whole) {
  if (!whole) return l.larger / l.smaller < r.larger / r.smaller;
  using Wide = unsigned __int128;
  const auto product = [](double x, double y) {
    return static_cast<Wide>(static_cast<std::uint64_t>(x)) *
           static_cast<Wide>(static_cast<std::uint64_t>(y));
  };
  return product(l.larger, r.smaller) < product(r.larger, l.smaller);
}

// Wilcoxon's signed-rank test in its normal approximation: equal times
// dropped, tied magnitudes given their mean rank and the variance corrected
// for them, no continuity correction.
double SignedRankP(std::span<const double> a, std::span<const double> b) {
  std::vector<Round> rounds;
  bool whole = true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    rounds.push_back({std::max(a[i], b[i]), std::min(a[i], b[i]), b[i] > a[i]});
    whole = whole && WholeBelow63Bits(a[i]) && WholeBelow63Bits(b[i]);
  }
  const std::size_t n = rounds.size();
  if (n == 0) return 1;
  const auto less = [whole](const Round& l, const Round& r) { return Closer(l, r, whole); };
  std::sort(rounds.begin(), rounds.end(), less);
  double positiveRanks = 0, ties = 0;
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first;
    while (last + 1 < n && !less(rounds[first], rounds[last + 1])) ++last;
    const double rank = (static_cast<double>(first + last) + 2) / 2;
    const double t = static_cast<double>(last - first + 1);
    ties += t * t * t - t;
    for (std::size_t i = first; i <= last; ++i)
      if (rounds[i].bSlower) positiveRanks += rank;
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
  detail::CheckConfidence(confidence);
  std::vector<double> ratios(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] > 0) || !(b[i] > 0))
      throw std::invalid_argument("a comparison needs positive times");
    ratios[i] = b[i] / a[i];
  }
  std::sort(ratios.begin(), ratios.end());
  Comparison comparison;
  comparison.n = ratios.size();
  comparison.ratio = Percentile(ratios, 50);
  comparison.needed = detail::LeastPairs(confidence);
  comparison.pValue = SignedRankP(a, b);
  const std::size_t k = detail::BinomialBoundRank(ratios.size(), confidence);
  if (k == 0) return comparison;
  comparison.interval = Interval{ratios[k - 1], ratios[ratios.size() - k]};
  comparison.verdict = detail::VerdictOf(*comparison.interval);
  return comparison;
}

}  // namespace stats
