#include "Order.h"

#include <algorithm>
#include <bit>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace stats::detail {
namespace {

// An integer key that sorts like the double it came from, so that a binary
// search over keys visits every double between two bounds.
std::int64_t OrderKey(double value) {
  const auto bits = std::bit_cast<std::int64_t>(value);
  return bits >= 0 ? bits : std::numeric_limits<std::int64_t>::min() - bits;
}

double FromOrderKey(std::int64_t key) {
  return std::bit_cast<double>(key >= 0 ? key : std::numeric_limits<std::int64_t>::min() - key);
}

// How many differences y[j] - x[i] are <= t. The difference is rounded as the
// selection's result is, and rounding is monotone, so one walk over both
// sorted samples counts them.
std::size_t CountAtMost(std::span<const double> x, std::span<const double> y, double t) {
  std::size_t count = 0;
  std::size_t j = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    while (j < y.size() && y[j] - x[i] <= t) ++j;
    count += j;
  }
  return count;
}

// How many of the C(n + m, n) orders of two samples give each value u of
// Mann-Whitney's statistic. The largest time either adds m to u (when it is
// the first sample's) or nothing, so f(n, m, u) = f(n - 1, m, u - m) +
// f(n, m - 1, u). Every count is at most C(n + m, n), exact in 64 bits while
// n + m <= 64.
std::vector<std::uint64_t> RankSumCounts(std::size_t n, std::size_t m) {
  std::vector<std::vector<std::uint64_t>> byFirst(n + 1, std::vector<std::uint64_t>{1});
  for (std::size_t j = 1; j <= m; ++j) {
    for (std::size_t i = 1; i <= n; ++i) {
      std::vector<std::uint64_t>& counts = byFirst[i];
      counts.resize(i * j + 1, 0);
      const std::vector<std::uint64_t>& fewer = byFirst[i - 1];
      for (std::size_t u = 0; u < fewer.size(); ++u) counts[u + j] += fewer[u];
    }
  }
  return byFirst[n];
}

std::size_t ExactMannWhitneyBoundRank(std::size_t n, std::size_t m, double tail) {
  const std::vector<std::uint64_t> counts = RankSumCounts(n, m);
  std::uint64_t total = 0;
  for (const std::uint64_t count : counts) total += count;
  // The largest k with P(U <= k - 1) <= tail.
  std::size_t k = 0;
  for (std::uint64_t atMost = 0; k < counts.size(); ++k) {
    atMost += counts[k];
    if (static_cast<double>(atMost) / static_cast<double>(total) > tail) break;
  }
  return k;
}

}  // namespace

std::vector<double> Sorted(std::span<const double> sample) {
  std::vector<double> sorted(sample.begin(), sample.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

void CheckConfidence(double confidence) {
  if (!(confidence > 0 && confidence < 1))
    throw std::invalid_argument("a confidence lies between 0 and 1");
}

std::size_t BinomialBoundRank(std::size_t n, double confidence) {
  const boost::math::binomial_distribution<double> binomial(static_cast<double>(n), 0.5);
  const double tail = (1 - confidence) / 2;
  // The largest k with P(X <= k - 1) <= tail; the cdf grows with k.
  std::size_t low = 0, high = n / 2;
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    if (boost::math::cdf(binomial, static_cast<double>(mid - 1)) <= tail)
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

std::size_t LeastPairs(double confidence) {
  std::size_t n = 2;
  while (BinomialBoundRank(n, confidence) == 0) ++n;
  return n;
}

std::size_t MannWhitneyBoundRank(std::size_t n, std::size_t m, double confidence) {
  const double tail = (1 - confidence) / 2;
  if (n + m <= kExactRuns) return ExactMannWhitneyBoundRank(n, m, tail);
  const double nm = static_cast<double>(n) * static_cast<double>(m);
  const double z = boost::math::quantile(boost::math::normal(), 1 - tail);
  const double rank =
      std::floor(nm / 2 - z * std::sqrt(nm * (static_cast<double>(n + m) + 1) / 12));
  return rank < 1 ? 0 : static_cast<std::size_t>(rank);
}

std::size_t LeastSamples(std::size_t n, std::size_t m, double confidence) {
  const std::size_t larger = std::max(n, m);
  std::size_t size = 2;
  while (MannWhitneyBoundRank(size, std::max(size, larger), confidence) == 0) ++size;
  return size;
}

double PairwiseDifference(std::span<const double> x, std::span<const double> y, std::size_t k) {
  std::int64_t low = OrderKey(y.front() - x.back());
  std::int64_t high = OrderKey(y.back() - x.front());
  // The smallest t with at least k differences <= t is itself a difference.
  while (low < high) {
    // Unsigned, since the keys of two far-apart doubles span more than int64.
    const auto span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    const auto mid = static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + span / 2);
    if (CountAtMost(x, y, FromOrderKey(mid)) >= k)
      high = mid;
    else
      low = mid + 1;
  }
  return FromOrderKey(low);
}

double TwoSidedNormalP(double z) {
  return 2 * boost::math::cdf(boost::math::complement(boost::math::normal(), std::fabs(z)));
}

Verdict VerdictOf(const Interval& interval) {
  if (interval.high < 1) return Verdict::BFaster;
  if (interval.low > 1) return Verdict::AFaster;
  return Verdict::NoDifference;
}

}  // namespace stats::detail
