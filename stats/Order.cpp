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

// The k-th smallest difference by halving the keys between Low and High:
// every double between them is visited if need be, so ties end it too.
double BisectKeys(std::span<const double> x, std::span<const double> y, std::size_t k,
                  double lowValue, double highValue) {
  std::int64_t low = OrderKey(lowValue);
  std::int64_t high = OrderKey(highValue);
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

// The k-th smallest of the differences above Low and at most High.
double Between(std::span<const double> x, std::span<const double> y, double low, double high,
               std::size_t k) {
  std::vector<double> between;
  std::size_t from = 0, to = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    while (from < y.size() && y[from] - x[i] <= low) ++from;
    while (to < y.size() && y[to] - x[i] <= high) ++to;
    for (std::size_t j = from; j < to; ++j) between.push_back(y[j] - x[i]);
  }
  std::nth_element(between.begin(), between.begin() + static_cast<std::ptrdiff_t>(k - 1),
                   between.end());
  return between[k - 1];
}

}  // namespace

// The difference is rounded as the selection's result is, and rounding is
// monotone, so one walk over both sorted samples counts them.
std::size_t CountAtMost(std::span<const double> x, std::span<const double> y, double t) {
  std::size_t count = 0;
  std::size_t j = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    while (j < y.size() && y[j] - x[i] <= t) ++j;
    count += j;
  }
  return count;
}

namespace {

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

double NextAbove(std::span<const double> x, std::span<const double> y, double low) {
  double next = std::numeric_limits<double>::infinity();
  std::size_t j = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    while (j < y.size() && y[j] - x[i] <= low) ++j;
    if (j < y.size()) next = std::min(next, y[j] - x[i]);
  }
  return next;
}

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

namespace {

// Where the k-th difference would be if the differences between Low and
// High were spread evenly: on a smooth spread, far nearer than halfway.
double Interpolated(double low, double high, std::size_t lowCount, std::size_t highCount,
                    std::size_t k) {
  const double share =
      static_cast<double>(k - lowCount) / static_cast<double>(highCount - lowCount);
  return low + (high - low) * share;
}

}  // namespace

double PairwiseDifference(std::span<const double> x, std::span<const double> y, std::size_t k) {
  // Narrowing the range of values, as long as many differences lie in it,
  // takes a count of the pairs per step rather than one per bit; the few
  // left are then picked out and selected among. Steps aim where the k-th
  // would be were the differences spread evenly, every other one halves,
  // so that an uneven spread costs at most twice the halvings. A halving that leaves
  // as many as before means they cluster, maybe on one tied value: a step
  // to the next difference up passes them at once.
  double low = std::nextafter(y.front() - x.back(), -std::numeric_limits<double>::infinity());
  double high = y.back() - x.front();
  std::size_t lowCount = 0, highCount = x.size() * y.size();
  const std::size_t few = std::max<std::size_t>((x.size() + y.size()) / 8, 1);
  for (int steps = 0; highCount - lowCount > few; ++steps) {
    if (steps == 200) return BisectKeys(x, y, k, low, high);
    const double mid =
        steps % 2 ? low / 2 + high / 2 : Interpolated(low, high, lowCount, highCount, k);
    const std::size_t count = mid > low && mid < high ? CountAtMost(x, y, mid) : lowCount;
    if (count > lowCount && count < highCount) {
      (count >= k ? high : low) = mid;
      (count >= k ? highCount : lowCount) = count;
      continue;
    }
    const double next = NextAbove(x, y, low);
    const std::size_t atNext = CountAtMost(x, y, next);
    if (atNext >= k) return next;
    low = next;
    lowCount = atNext;
  }
  return Between(x, y, low, high, k - lowCount);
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
