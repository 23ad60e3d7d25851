#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "Stats.h"

// How a cost grows with the work: a straight line fitted robustly through
// points, and where two such lines part.
namespace stats {

// y = intercept + slope x, by Theil and Sen's estimator: the slope is the
// median of the slopes between every two points with different x, and the
// intercept the median of y - slope x over the points (SciPy's theilslopes
// with method 'joint'; its default, the line through the point of the
// medians, lets the middle points alone set the intercept when x grows
// geometrically, and that can lie far below every small point).
struct LineFit {
  std::size_t n = 0;
  double slope = 0, intercept = 0;
  // The slope's interval is Sen's (1968), from Kendall's tau in its normal
  // approximation with ties in x and in y corrected for (SciPy's). The
  // intercept's holds the intercept of every slope inside it (from the
  // median of y - high x to the median of y - low x, when no x is below 0).
  // None below kLeastPointsForInterval points:
  // the widest interval fewer give holds the slope less often than the
  // confidence says.
  std::optional<Interval> slopeInterval, interceptInterval;

  double At(double x) const { return intercept + slope * x; }

  // The points fitted, for the intercept of another slope.
  std::vector<double> x, y;
  // The median of y - Slope x over the points.
  double InterceptOf(double slope) const;
};

inline constexpr std::size_t kLeastPointsForInterval = 5;

// Needs x.size() == y.size(), two different x at the least, finite values
// and 0 < confidence < 1; throws std::invalid_argument otherwise.
LineFit TheilSen(std::span<const double> x, std::span<const double> y,
                 double confidence = kConfidence);

// Where a fitted line crosses 0, and the interval of that place: where the
// lines of the slopes inside the slope's interval, each with its own
// intercept, cross it. No place for a flat line; no interval when the
// slope's interval holds 0 (the line may never cross) or when the fit has
// none.
struct Crossing {
  std::optional<double> at;
  std::optional<Interval> interval;
};
Crossing ZeroCrossing(const LineFit& fit);

}  // namespace stats
