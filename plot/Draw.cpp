#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Plot.h"
#include "Stats.h"

namespace plot {
namespace {

constexpr double kMargin = 16;
constexpr double kFontPixels = 12;
constexpr double kTitlePixels = 15;
constexpr double kDotRadius = 2.2;
constexpr double kTickLength = 4;
// Wider than this, from the fastest run to the slowest, and the axis is logarithmic.
constexpr double kLogSpread = 8;

const QColor kWarm(31, 119, 180);
const QColor kCold(214, 39, 40);
const QColor kWarmup(127, 127, 127);
const QColor kInk(40, 40, 40);
const QColor kGrid(225, 225, 225);

QFont Font(double pixels, bool bold = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(static_cast<int>(pixels));
  font.setBold(bold);
  return font;
}

// Maps microseconds to x, linearly or logarithmically.
class Axis {
 public:
  Axis(double low, double high, double left, double right) : left_(left), right_(right) {
    log_ = low > 0 && high / low > kLogSpread;
    if (log_) {
      low_ = std::log10(low / 1.15);
      high_ = std::log10(high * 1.15);
    } else {
      const double pad = std::max((high - low) * 0.08, std::max(high, 1.0) * 0.01);
      low_ = std::max(0.0, low - pad);
      high_ = high + pad;
    }
  }
  bool Log() const { return log_; }
  double X(double us) const {
    const double v = log_ ? std::log10(us) : us;
    return left_ + (v - low_) / (high_ - low_) * (right_ - left_);
  }
  std::vector<double> Ticks() const {
    std::vector<double> ticks;
    if (log_) {
      for (int power = static_cast<int>(std::floor(low_)); power <= std::ceil(high_); ++power)
        for (const double step : {1.0, 2.0, 5.0}) {
          const double tick = step * std::pow(10.0, power);
          if (std::log10(tick) >= low_ && std::log10(tick) <= high_) ticks.push_back(tick);
        }
      return ticks;
    }
    const double rough = (high_ - low_) / 6;
    const double unit = std::pow(10.0, std::floor(std::log10(rough)));
    const double step = rough / unit < 2 ? unit : rough / unit < 5 ? 2 * unit : 5 * unit;
    for (double tick = std::ceil(low_ / step) * step; tick <= high_; tick += step)
      ticks.push_back(tick);
    return ticks;
  }

 private:
  double left_, right_;
  double low_ = 0, high_ = 1;
  bool log_ = false;
};

QString Number(double value) {
  return QLocale(QLocale::English).toString(value, 'f', value < 10 ? 1 : 0);
}

QString GroupLabel(const Group& group) {
  return QString::fromStdString(group.action) + QStringLiteral(" · ") +
         QString::fromStdString(group.file);
}

QString GroupDetail(const Group& group) {
  QString text = QStringLiteral("%1, %2 runs")
                     .arg(group.cold ? QStringLiteral("cold") : QStringLiteral("warm"))
                     .arg(group.measuredUs.size());
  if (!group.warmupUs.empty()) text += QStringLiteral(" + %1 warm-up").arg(group.warmupUs.size());
  return text;
}

// The same place for the same run every time: the golden ratio's sequence.
double Jitter(std::size_t index) {
  const double value = static_cast<double>(index) * 0.6180339887498949;
  return value - std::floor(value);
}

void Dot(QPainter& painter, double x, double y, const QColor& color, bool hollow) {
  painter.setPen(QPen(color, 1));
  painter.setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(color));
  painter.drawEllipse(QPointF(x, y), kDotRadius, kDotRadius);
}

void DrawBox(QPainter& painter, const Axis& axis, const Group& group, double top, double height) {
  if (group.measuredUs.empty()) return;
  std::vector<double> sorted = group.measuredUs;
  std::sort(sorted.begin(), sorted.end());
  const double q1 = stats::Percentile(sorted, 25), median = stats::Percentile(sorted, 50),
               q3 = stats::Percentile(sorted, 75);
  const double fence = 1.5 * (q3 - q1);
  const double lowWhisker = *std::lower_bound(sorted.begin(), sorted.end(), q1 - fence);
  const double highWhisker = *(std::upper_bound(sorted.begin(), sorted.end(), q3 + fence) - 1);
  const QColor color = group.cold ? kCold : kWarm;
  const double middle = top + height / 2;
  painter.setPen(QPen(color, 1.2));
  // A whisker of no length is left out: SVG would draw it as a stray square.
  if (axis.X(q1) - axis.X(lowWhisker) >= 0.5)
    painter.drawLine(QPointF(axis.X(lowWhisker), middle), QPointF(axis.X(q1), middle));
  if (axis.X(highWhisker) - axis.X(q3) >= 0.5)
    painter.drawLine(QPointF(axis.X(q3), middle), QPointF(axis.X(highWhisker), middle));
  for (const double end : {lowWhisker, highWhisker})
    painter.drawLine(QPointF(axis.X(end), top + height * 0.25),
                     QPointF(axis.X(end), top + height * 0.75));
  QColor fill = color;
  fill.setAlpha(50);
  painter.setBrush(fill);
  painter.drawRect(QRectF(QPointF(axis.X(q1), top), QPointF(axis.X(q3), top + height)));
  painter.setPen(QPen(color, 2.4));
  painter.drawLine(QPointF(axis.X(median), top), QPointF(axis.X(median), top + height));
}

void DrawDots(QPainter& painter, const Axis& axis, const Group& group, double top, double height) {
  QColor color = group.cold ? kCold : kWarm;
  color.setAlpha(150);
  for (std::size_t i = 0; i < group.measuredUs.size(); ++i)
    Dot(painter, axis.X(group.measuredUs[i]), top + Jitter(i) * height, color, false);
  for (std::size_t i = 0; i < group.warmupUs.size(); ++i)
    Dot(painter, axis.X(group.warmupUs[i]), top + Jitter(i) * height, kWarmup, true);
}

void DrawLegend(QPainter& painter, const QRectF& area) {
  painter.setFont(Font(kFontPixels));
  const QFontMetricsF metrics(painter.font());
  double x = area.right();
  const double y = area.top() + kTitlePixels / 2 + 2;
  const struct {
    QString text;
    QColor color;
    bool hollow;
  } entries[] = {{QStringLiteral("warm-up run"), kWarmup, true},
                 {QStringLiteral("cold run"), kCold, false},
                 {QStringLiteral("warm run"), kWarm, false}};
  for (const auto& entry : entries) {
    x -= metrics.horizontalAdvance(entry.text);
    painter.setPen(kInk);
    painter.drawText(QPointF(x, y + metrics.ascent() / 2 - 1), entry.text);
    x -= 4 + kDotRadius;
    Dot(painter, x, y, entry.color, entry.hollow);
    x -= kDotRadius + 14;
  }
}

}  // namespace

void Draw(const PlotInput& input, QPainter& painter, const QRectF& area) {
  painter.fillRect(area, Qt::white);
  const QRectF inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  painter.setPen(kInk);
  painter.setFont(Font(kTitlePixels, true));
  painter.drawText(QPointF(inner.left(), inner.top() + kTitlePixels),
                   QStringLiteral("Elapsed time of each run"));
  DrawLegend(painter, inner);

  painter.setFont(Font(kFontPixels));
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.lineSpacing();
  double labelWidth = 0;
  for (const Group& group : input.groups)
    labelWidth = std::max({labelWidth, metrics.horizontalAdvance(GroupLabel(group)),
                           metrics.horizontalAdvance(GroupDetail(group))});
  labelWidth = std::min(labelWidth, inner.width() * 0.4);

  const double captionTop = inner.bottom() - line * static_cast<double>(input.caption.size());
  const double axisY = captionTop - 2.6 * line - 8;
  const QRectF plotArea(inner.left() + labelWidth + 12, inner.top() + kTitlePixels + 14,
                        inner.width() - labelWidth - 12, axisY - (inner.top() + kTitlePixels + 14));

  double low = 0, high = 0;
  bool any = false;
  for (const Group& group : input.groups)
    for (const auto* times : {&group.measuredUs, &group.warmupUs})
      for (const double t : *times) {
        low = any ? std::min(low, t) : t;
        high = any ? std::max(high, t) : t;
        any = true;
      }
  const Axis axis(any ? low : 1, any ? high : 10, plotArea.left(), plotArea.right());

  // Grid, ticks and their labels.
  for (const double tick : axis.Ticks()) {
    const double x = axis.X(tick);
    painter.setPen(kGrid);
    painter.drawLine(QPointF(x, plotArea.top()), QPointF(x, axisY));
    painter.setPen(kInk);
    painter.drawLine(QPointF(x, axisY), QPointF(x, axisY + kTickLength));
    const QString text = Number(tick);
    const double width = metrics.horizontalAdvance(text);
    painter.drawText(QPointF(std::min(x - width / 2, inner.right() - width),
                             axisY + kTickLength + metrics.ascent() + 1),
                     text);
  }
  painter.setPen(kInk);
  painter.drawLine(QPointF(plotArea.left(), axisY), QPointF(plotArea.right(), axisY));
  const QString axisTitle = axis.Log()
                                ? QStringLiteral("elapsed time per run (µs, logarithmic scale)")
                                : QStringLiteral("elapsed time per run (µs)");
  painter.drawText(QPointF(plotArea.center().x() - metrics.horizontalAdvance(axisTitle) / 2,
                           axisY + kTickLength + line + metrics.ascent() + 2),
                   axisTitle);

  const double rowHeight =
      plotArea.height() / static_cast<double>(std::max<std::size_t>(input.groups.size(), 1));
  for (std::size_t i = 0; i < input.groups.size(); ++i) {
    const Group& group = input.groups[i];
    const double top = plotArea.top() + rowHeight * static_cast<double>(i);
    const double boxHeight = std::min(rowHeight * 0.38, 26.0);
    painter.setPen(kInk);
    const double labelY = top + rowHeight * 0.1 + metrics.ascent();
    painter.drawText(QPointF(inner.left(), labelY),
                     metrics.elidedText(GroupLabel(group), Qt::ElideMiddle, labelWidth));
    painter.drawText(QPointF(inner.left(), labelY + line), GroupDetail(group));
    DrawBox(painter, axis, group, top + rowHeight * 0.1, boxHeight);
    DrawDots(painter, axis, group, top + rowHeight * 0.14 + boxHeight,
             rowHeight * 0.76 - boxHeight);
  }

  painter.setPen(kInk);
  for (std::size_t i = 0; i < input.caption.size(); ++i) {
    const QString text =
        metrics.elidedText(QString::fromStdString(input.caption[i]), Qt::ElideRight, inner.width());
    painter.drawText(
        QPointF(inner.left(), captionTop + line * static_cast<double>(i) + metrics.ascent()), text);
  }
}

}  // namespace plot
