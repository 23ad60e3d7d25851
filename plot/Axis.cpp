/*
 * Maps times in microseconds to horizontal positions and picks the ticks to label. The constructor
 * chooses a linear or logarithmic scale and pads its ends, and X and the tick makers then work in
 * that scale's units. Ticks tries ever sparser candidates, measuring each one's labels at the
 * positions X gives, until they no longer crowd each other.
 */
#include "Axis.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <utility>

#include "Layout.h"
#include "Text.h"

namespace plot {
namespace {

bool Fit(const std::vector<Tick>& ticks, const Axis& axis, const QFontMetricsF& metrics,
         double minX, double maxX) {
  // Ticks must come in ascending order, as each label is checked only against the one before; the
  // first always passes.
  double previousRight = -INFINITY;
  for (const Tick& tick : ticks) {
    const double width = metrics.horizontalAdvance(tick.text);
    const double left = LabelLeft(axis.X(tick.us), width, minX, maxX);
    if (left - previousRight < Layout::kTickLabelGap) return false;
    previousRight = left + width;
  }
  return true;
}

// The next step of the 1-2-5 sequence.
void NextStep(int& mantissa, int& exponent) {
  if (mantissa == 5) {
    mantissa = 1;
    ++exponent;
  } else {
    mantissa = mantissa == 1 ? 2 : 5;
  }
}

// The shortest text that tells ticks Exponent's power of ten apart.
int Decimals(int exponent) { return std::max(0, -exponent); }

}  // namespace

// Centred on x, but pushed inward at the edges: x 5 and width 20 in a range from 0 to 100 give 0,
// not -5. A label wider than the range starts at minX and overruns on the right.
double LabelLeft(double x, double width, double minX, double maxX) {
  return std::max(minX, std::min(x - width / 2, maxX - width));
}

Axis::Axis(double lowUs, double highUs, double left, double right) : left_(left), right_(right) {
  log_ = lowUs > 0 && highUs / lowUs > Layout::kLogSpread;
  // low_ and high_ hold powers of ten here, and plain microseconds on a linear axis.
  if (log_) {
    low_ = std::log10(lowUs / Layout::kLogPad);
    high_ = std::log10(highUs * Layout::kLogPad);
    return;
  }
  // Equal ends make the first term zero; the other two keep high_ above low_, whose difference X
  // divides by.
  const double pad = std::max({(highUs - lowUs) * Layout::kLinearPad,
                               std::abs(highUs) * Layout::kFlatPad, Layout::kLeastPadUs});
  low_ = std::max(0.0, lowUs - pad);
  high_ = highUs + pad;
}

double Axis::X(double us) const {
  const double value = log_ ? std::log10(us) : us;
  return left_ + (value - low_) / (high_ - low_) * (right_ - left_);
}

std::vector<Tick> Axis::Ticks(const QFontMetricsF& metrics, double minX, double maxX) const {
  std::vector<Tick> ticks, previous;
  // Denser candidates first; the first whose labels fit wins. One label always fits.
  const auto done = [&](std::vector<Tick> candidate) {
    // The replaced candidate is kept in case the next one turns out empty.
    previous = std::exchange(ticks, std::move(candidate));
    return ticks.size() <= 1 || Fit(ticks, *this, metrics, minX, maxX);
  };
  if (log_) {
    bool fits = done(LogTicks(1, true));
    for (int stride = 1; !fits; ++stride) fits = done(LogTicks(stride, false));
  } else {
    // The first step is the smallest 1-2-5 step not below this: 30 gives 10, 20, then 50.
    const double rough = (high_ - low_) / Layout::kMostTicks;
    int exponent = static_cast<int>(std::floor(std::log10(rough)));
    int mantissa = 1;
    while (mantissa * std::pow(10.0, exponent) < rough) NextStep(mantissa, exponent);
    while (!done(LinearTicks(mantissa, exponent))) NextStep(mantissa, exponent);
  }
  // A step so long that no tick falls inside: the one before, down to its first.
  if (ticks.empty() && !previous.empty()) ticks.assign(previous.begin(), previous.begin() + 1);
  return ticks;
}

std::vector<Tick> Axis::LinearTicks(int mantissa, int exponent) const {
  const double step = mantissa * std::pow(10.0, exponent);
  std::vector<Tick> ticks;
  // Whole multiples of the step avoid adding up rounding errors, and the small tolerance keeps a
  // tick that lies right on an end.
  for (auto k = static_cast<long long>(std::ceil(low_ / step - 1e-9));
       k * step <= high_ + step * 1e-9; ++k) {
    const double us = static_cast<double>(k * mantissa) * std::pow(10.0, exponent);
    ticks.push_back({us, Number(us, Decimals(exponent))});
  }
  return ticks;
}

std::vector<Tick> Axis::LogTicks(int decadeStride, bool twoAndFive) const {
  std::vector<Tick> ticks;
  // Starts a decade early, as its 2 or 5 may be inside: from 0.7 to 2.1 the ticks are 10, 20, 50
  // and 100.
  const int first = static_cast<int>(std::floor(low_));
  for (int power = first; power <= static_cast<int>(std::ceil(high_)); ++power) {
    if (power % decadeStride != 0) continue;
    for (const int mantissa : {1, 2, 5}) {
      if (mantissa != 1 && !twoAndFive) continue;
      const double us = mantissa * std::pow(10.0, power);
      if (std::log10(us) >= low_ && std::log10(us) <= high_)
        ticks.push_back({us, Number(us, Decimals(power))});
    }
  }
  return ticks;
}

}  // namespace plot
