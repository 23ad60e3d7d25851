#include <algorithm>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Order.h"
#include "Stats.h"

namespace stats {
namespace {

// What one sample says of its median, on the log scale: the median, and how
// far below and above it the median may lie, as standard errors.
struct MedianSpread {
  double logMedian = 0;
  double below = 0, above = 0;
  double degrees = 0;  // of freedom: n - 1
};

// Times that tie were rounded to a grain; the smallest gap between distinct
// times is taken for it. None when no two times tie: then the times are not
// on a grid, and their own gaps say nothing of one.
double HalfGrain(std::span<const double> sorted) {
  bool tied = false;
  double gap = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const double step = sorted[i] - sorted[i - 1];
    if (step == 0)
      tied = true;
    else
      gap = std::min(gap, step);
  }
  return tied && std::isfinite(gap) ? gap / 2 : 0;
}

// Price and Bonett's standard error of a median: the distribution-free
// interval of order statistics c and n + 1 - c, with c the nearest whole
// number to (n + 1) / 2 - sqrt(n) (at least 1), divided by twice the normal
// quantile of its exact coverage. Kept apart below and above the median, so
// that a skewed sample or a median on the edge of a grain of rounded times
// widens the side it should; each bound is moved out by half a grain.
MedianSpread SpreadOfMedian(std::span<const double> sorted) {
  const std::size_t n = sorted.size();
  const double root = std::sqrt(static_cast<double>(n));
  const auto c =
      static_cast<std::size_t>(std::max(1.0, std::round((static_cast<double>(n) + 1) / 2 - root)));
  const boost::math::binomial_distribution<double> binomial(static_cast<double>(n), 0.5);
  const double missed = 2 * boost::math::cdf(binomial, static_cast<double>(c - 1));
  const double z = boost::math::quantile(boost::math::normal(), 1 - missed / 2);
  const double grain = HalfGrain(sorted);
  const double low = sorted[c - 1], high = sorted[n - c];
  MedianSpread spread;
  spread.logMedian = std::log(Percentile(sorted, 50));
  spread.below = (spread.logMedian - std::log(low - std::min(grain, low / 2))) / z;
  spread.above = (std::log(high + grain) - spread.logMedian) / z;
  spread.degrees = static_cast<double>(n - 1);
  return spread;
}

// A side of the interval: the two samples' errors that move the ratio that
// way, combined, with Welch and Satterthwaite's degrees of freedom, so that a
// small sample with most of the spread is judged by Student's t, not as if
// its error were known. Infinite degrees where neither has an error.
struct Side {
  double error = 0, degrees = std::numeric_limits<double>::infinity();
};
Side SideOf(const MedianSpread& b, double bError, const MedianSpread& a, double aError) {
  const double variance = bError * bError + aError * aError;
  Side side{std::sqrt(variance)};
  const double spread = std::pow(bError, 4) / b.degrees + std::pow(aError, 4) / a.degrees;
  if (spread > 0) side.degrees = variance * variance / spread;
  return side;
}

// How many errors from the estimate the side's bound lies.
double Quantile(const Side& side, double tail) {
  if (!std::isfinite(side.degrees)) return boost::math::quantile(boost::math::normal(), 1 - tail);
  return boost::math::quantile(boost::math::students_t(side.degrees), 1 - tail);
}

// The two-sided p-value of a ratio of 1, from the side that faces it: below
// the confidence's tail exactly when the interval leaves 1 out.
double TwoSidedP(double distance, const Side& side) {
  if (distance == 0) return 1;
  if (side.error == 0) return 0;
  const double t = std::fabs(distance) / side.error;
  if (!std::isfinite(side.degrees)) return detail::TwoSidedNormalP(t);
  return 2 * boost::math::cdf(boost::math::complement(boost::math::students_t(side.degrees), t));
}

void CheckSample(std::span<const double> sorted) {
  if (sorted.size() < 2)
    throw std::invalid_argument("a comparison of medians needs at least 2 times in each sample");
  for (const double value : sorted)
    if (!(value > 0 && std::isfinite(value)))
      throw std::invalid_argument("a comparison needs positive times");
  if (!std::is_sorted(sorted.begin(), sorted.end()))
    throw std::invalid_argument("the samples must be sorted");
}

}  // namespace

Comparison CompareMedians(std::span<const double> a, std::span<const double> b, double confidence) {
  const std::vector<double> sortedA = detail::Sorted(a), sortedB = detail::Sorted(b);
  return CompareMediansSorted(sortedA, sortedB, confidence);
}

Comparison CompareMediansSorted(std::span<const double> a, std::span<const double> b,
                                double confidence) {
  CheckSample(a);
  CheckSample(b);
  detail::CheckConfidence(confidence);
  const MedianSpread sa = SpreadOfMedian(a), sb = SpreadOfMedian(b);
  const double distance = sb.logMedian - sa.logMedian;
  const double tail = (1 - confidence) / 2;
  // The ratio is lower when B's median lies below its estimate and A's above.
  const Side down = SideOf(sb, sb.below, sa, sa.above);
  const Side up = SideOf(sb, sb.above, sa, sa.below);
  Comparison comparison;
  comparison.n = std::min(a.size(), b.size());
  comparison.ratio = std::exp(distance);
  comparison.needed = kLeastMedianRuns;
  comparison.pValue = TwoSidedP(distance, distance > 0 ? down : up);
  if (comparison.n < kLeastMedianRuns) return comparison;
  comparison.interval = Interval{std::exp(distance - Quantile(down, tail) * down.error),
                                 std::exp(distance + Quantile(up, tail) * up.error)};
  comparison.verdict = detail::VerdictOf(*comparison.interval);
  return comparison;
}

}  // namespace stats
