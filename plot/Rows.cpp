/*
 * Paints one row's marks: a box plot of the measured runs and, below it, a band of dots where x is
 * a run's time and the height within the band carries no meaning. DotsPerRow sets the cap from the
 * number of rows, DotsShown divides it between measured and warm-up runs, and SampleIndex picks
 * which of the sorted times become dots. The caption's note counts with DotsShown as well, so its
 * numbers match the dots painted.
 */
#include "Rows.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "Axis.h"
#include "Layout.h"
#include "Palette.h"
#include "Stats.h"

namespace plot {
namespace {

// The same place for the same dot every time: the golden ratio's sequence.
double Jitter(std::size_t index) {
  // Keeps the fractional part: indexes 0 to 3 give 0, 0.618, 0.236 and 0.854, so dots next to each
  // other in time land well apart in height.
  const double value = static_cast<double>(index) * 0.6180339887498949;
  return value - std::floor(value);
}

// The index of the J-th of Shown dots among Count sorted runs: evenly spread,
// the fastest and the slowest always among them.
std::size_t SampleIndex(std::size_t j, std::size_t shown, std::size_t count) {
  if (shown == count) return j;
  // A single dot takes the middle run; the formula below would divide by zero.
  if (shown == 1) return count / 2;
  // Three dots for 11 runs take the indexes 0, 5 and 10.
  return static_cast<std::size_t>(std::llround(
      static_cast<double>(j) * static_cast<double>(count - 1) / static_cast<double>(shown - 1)));
}

void DrawBox(QPainter& painter, const Axis& axis, std::span<const double> sorted, bool cold,
             double top) {
  const stats::Quartiles box = stats::QuartilesOfSorted(sorted);
  const double q1 = box.q1, median = box.median, q3 = box.q3;
  // The whiskers end at the outermost runs still within the fences, not at the fences themselves.
  // Sorted must not be empty, which DrawMarks checks before the call.
  const double lowWhisker = *std::lower_bound(sorted.begin(), sorted.end(), box.lowFence);
  const double highWhisker = *(std::upper_bound(sorted.begin(), sorted.end(), box.highFence) - 1);
  const QColor color = cold ? kCold : kWarm;
  const double height = Layout::kBoxHeight, middle = top + height / 2;
  const double endHalf = height * Layout::kWhiskerEnds / 2;
  painter.setPen(QPen(color, Layout::kBoxPen));
  if (axis.X(q1) - axis.X(lowWhisker) >= Layout::kShortestWhisker)
    painter.drawLine(QPointF(axis.X(lowWhisker), middle), QPointF(axis.X(q1), middle));
  if (axis.X(highWhisker) - axis.X(q3) >= Layout::kShortestWhisker)
    painter.drawLine(QPointF(axis.X(q3), middle), QPointF(axis.X(highWhisker), middle));
  for (const double end : {lowWhisker, highWhisker})
    painter.drawLine(QPointF(axis.X(end), middle - endHalf),
                     QPointF(axis.X(end), middle + endHalf));
  QColor fill = color;
  fill.setAlpha(Layout::kBoxFillAlpha);
  painter.setBrush(fill);
  painter.drawRect(QRectF(QPointF(axis.X(q1), top), QPointF(axis.X(q3), top + height)));
  painter.setPen(QPen(color, Layout::kMedianPen));
  painter.drawLine(QPointF(axis.X(median), top), QPointF(axis.X(median), top + height));
}

// Shown of the sorted runs as dots across the band from Top, Height tall.
void DrawDots(QPainter& painter, const Axis& axis, std::span<const double> sorted,
              std::size_t shown, double top, double height, const QColor& color, bool hollow) {
  for (std::size_t j = 0; j < shown; ++j)
    Dot(painter, axis.X(sorted[SampleIndex(j, shown, sorted.size())]), top + Jitter(j) * height,
        color, hollow);
}

std::vector<double> Sorted(const std::vector<double>& times) {
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

std::size_t DotsPerRow(std::size_t rows) {
  // Up to 20 rows get 1000 dots each, 40 rows get 500, and from 400 rows on it stays at 50, even
  // though the picture's total then passes 20000.
  return std::clamp(Layout::kDotsPerPicture / std::max<std::size_t>(rows, 1),
                    Layout::kMinDotsPerRow, Layout::kDotsPerRow);
}

DotCounts DotsShown(const Group& group, std::size_t cap) {
  const std::size_t measured = group.measuredUs.size(), warmup = group.warmupUs.size();
  if (measured + warmup <= cap) return {measured, warmup};
  // Warm-up runs may take half the cap, or what the measured runs leave free if that is more. With
  // a cap of 1000, 5000 measured and 800 warm-up runs show 500 and 500, while 300 and 2000 show
  // 300 and 700. The inner min keeps the unsigned subtraction from wrapping.
  const std::size_t warmupShown =
      std::min(warmup, std::max(cap / 2, cap - std::min(cap, measured)));
  return {std::min(measured, cap - warmupShown), warmupShown};
}

void Dot(QPainter& painter, double x, double y, const QColor& color, bool hollow) {
  painter.setPen(QPen(color, 1));
  painter.setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(color));
  painter.drawEllipse(QPointF(x, y), Layout::kDotRadius, Layout::kDotRadius);
}

void DrawMarks(QPainter& painter, const Axis& axis, const Group& group, const QRectF& row,
               std::size_t cap) {
  const DotCounts shown = DotsShown(group, cap);
  const double top = row.top() + Layout::kRowPadding;
  const double dotsTop = top + Layout::kBoxHeight + Layout::kBoxToDots;
  // In a row of the least height, 56, this leaves 24 pixels for the dots.
  const double dotsHeight = row.bottom() - Layout::kRowPadding - dotsTop;
  // The one copy of the times the picture makes: sorted, for the quartiles
  // and for the sample alike.
  if (!group.measuredUs.empty()) {
    const std::vector<double> sorted = Sorted(group.measuredUs);
    DrawBox(painter, axis, sorted, group.cold, top);
    QColor color = group.cold ? kCold : kWarm;
    color.setAlpha(Layout::kDotAlpha);
    DrawDots(painter, axis, sorted, shown.measured, dotsTop, dotsHeight, color, false);
  }
  if (!group.warmupUs.empty()) {
    const std::vector<double> sorted = Sorted(group.warmupUs);
    DrawDots(painter, axis, sorted, shown.warmup, dotsTop, dotsHeight, kWarmup, true);
  }
}

}  // namespace plot
