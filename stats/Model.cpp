#include "Model.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Order.h"

namespace stats {
namespace {

// The sum over runs of equal values of k (k - 1) (2k + 5), k each run's length.
double TieTerm(std::span<const double> values) {
  const std::vector<double> sorted = detail::Sorted(values);
  double term = 0;
  for (std::size_t first = 0; first < sorted.size();) {
    std::size_t last = first + 1;
    while (last < sorted.size() && sorted[last] == sorted[first]) ++last;
    const auto k = static_cast<double>(last - first);
    // A value that stands alone adds 0; three equal ones add 3 * 2 * 11 = 66.
    term += k * (k - 1) * (2 * k + 5);
    first = last;
  }
  return term;
}

void CheckPoints(std::span<const double> x, std::span<const double> y) {
  if (x.size() != y.size()) throw std::invalid_argument("as many x as y are needed");
  const auto finite = [](double v) { return std::isfinite(v); };
  if (!std::all_of(x.begin(), x.end(), finite) || !std::all_of(y.begin(), y.end(), finite))
    throw std::invalid_argument("points must be finite");
}

// Sen's bounds: the slopes at ranks (N -+ z sigma) / 2, rounded half to even
// as NumPy rounds, where sigma^2 is the variance of Kendall's statistic.
std::optional<Interval> SlopeInterval(std::span<const double> x, std::span<const double> y,
                                      const std::vector<double>& slopes, double confidence) {
  const auto n = static_cast<double>(x.size());
  const double variance = (n * (n - 1) * (2 * n + 5) - TieTerm(x) - TieTerm(y)) / 18;
  // When all y are equal their tie term uses up the whole variance, so a flat set of points gets
  // no interval.
  if (x.size() < kLeastPointsForInterval || !(variance > 0)) return std::nullopt;
  const double z = boost::math::quantile(boost::math::normal(), (1 + confidence) / 2);
  const auto count = static_cast<double>(slopes.size());
  const double spread = z * std::sqrt(variance);
  // Five points without ties give 10 slopes, a variance of 16.67 and, at 95%, a spread of about
  // 8.0: the indexes become 9 and 0, the largest and smallest slope. The clamps keep wider spreads
  // inside the list.
  const double upper = std::min(std::nearbyint((count + spread) / 2), count - 1);
  const double lower = std::max(std::nearbyint((count - spread) / 2) - 1, 0.0);
  return Interval{slopes[static_cast<std::size_t>(lower)], slopes[static_cast<std::size_t>(upper)]};
}

// The slopes inside Interval, its ends included, at which the order of the
// points' y - slope x changes: between two of them the median of y - slope x
// is a straight function of the slope.
std::vector<double> Breaks(const std::vector<double>& slopes, const Interval& interval) {
  std::vector<double> breaks{interval.low, interval.high};
  for (const double s : slopes)
    if (s > interval.low && s < interval.high) breaks.push_back(s);
  return breaks;
}

std::vector<double> SlopesOf(std::span<const double> x, std::span<const double> y) {
  std::vector<double> slopes;
  slopes.reserve(x.size() * (x.size() - (x.empty() ? 0 : 1)) / 2);
  for (std::size_t i = 0; i < x.size(); ++i)
    for (std::size_t j = 0; j < x.size(); ++j)
      if (x[i] > x[j]) slopes.push_back((y[i] - y[j]) / (x[i] - x[j]));
  std::sort(slopes.begin(), slopes.end());
  return slopes;
}

// The least and the most of F over the slopes Breaks gives: F, a straight
// or a monotone function of the slope between two of them, has its least
// and its most at those.
template <typename F>
Interval Extremes(const std::vector<double>& breaks, F f) {
  Interval range{f(breaks.front()), f(breaks.front())};
  for (const double s : breaks) {
    const double v = f(s);
    range.low = std::min(range.low, v);
    range.high = std::max(range.high, v);
  }
  return range;
}

}  // namespace

double LineFit::InterceptOf(double s) const {
  std::vector<double> residuals(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) residuals[i] = y[i] - s * x[i];
  return Median(residuals);
}

LineFit TheilSen(std::span<const double> x, std::span<const double> y, double confidence) {
  detail::CheckConfidence(confidence);
  CheckPoints(x, y);
  const std::vector<double> slopes = SlopesOf(x, y);
  if (slopes.empty()) throw std::invalid_argument("two different x are needed");
  LineFit fit;
  fit.n = x.size();
  fit.x.assign(x.begin(), x.end());
  fit.y.assign(y.begin(), y.end());
  fit.slope = Percentile(slopes, 50);
  fit.intercept = fit.InterceptOf(fit.slope);
  fit.slopeInterval = SlopeInterval(x, y, slopes, confidence);
  if (fit.slopeInterval) {
    fit.interceptInterval =
        Extremes(Breaks(slopes, *fit.slopeInterval), [&](double s) { return fit.InterceptOf(s); });
  }
  return fit;
}

Crossing ZeroCrossing(const LineFit& fit) {
  Crossing crossing;
  if (fit.slope == 0) return crossing;
  crossing.at = -fit.intercept / fit.slope;
  const std::optional<Interval>& s = fit.slopeInterval;
  if (!s || !((s->low > 0 && s->high > 0) || (s->low < 0 && s->high < 0))) return crossing;
  // Between two breaks the crossing, m - c / slope, is monotone in the slope.
  crossing.interval = Extremes(Breaks(SlopesOf(fit.x, fit.y), *s),
                               [&](double slope) { return -fit.InterceptOf(slope) / slope; });
  return crossing;
}

}  // namespace stats
