/*
 * Draws the chart of elapsed times, one row for each group, with title, legend, axis and caption.
 * A sweep goes to its own functions; otherwise Arrange works out a Frame from the input and the
 * font's metrics, and the drawing functions place their parts by it. Height and Draw call Arrange
 * with the same font, so a device made with Height's result fits what Draw paints. The functions
 * after DrawTitle measure with the font the painter holds, so it must be the one Arrange measured
 * with.
 */
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Axis.h"
#include "Figures.h"
#include "Layout.h"
#include "Palette.h"
#include "Plot.h"
#include "Rows.h"
#include "Sweep.h"
#include "Text.h"
#include "Units.h"

namespace plot {
namespace {

// Where every part goes, worked out before anything is drawn, so that the
// height is known before the paint device is made.
struct Frame {
  // Has no height until the end of Arrange, which sets its bottom.
  QRectF inner;           // inside the margins
  double labelWidth = 0;  // the row labels' column
  double rowHeight = 0;
  QRectF rows;  // the rows' marks, right of the labels, down to the axis
  // The top of the first caption line, not its baseline; DrawCaption adds the ascent.
  double captionTop = 0;
  QStringList caption;  // wrapped to the inner width
  // Used for both the caption's note and the marks, so that the numbers in the note agree with the
  // dots drawn.
  std::size_t dotsPerRow = 0;
  double height = 0;
};

// Kept apart from the file name so that DrawRowLabels can shorten the file and leave the action
// whole.
QString LabelHead(const Group& group) { return QString::fromStdString(group.action) + " · "; }

QString RowLabel(const Group& group) {
  return LabelHead(group) + QString::fromStdString(group.file);
}

QString RowDetail(const Group& group) {
  const std::size_t runs = group.measuredUs.size();
  QString text = QStringLiteral("%1, %2 %3")
                     .arg(QString::fromUtf8(words::KindName(group.cold)))
                     .arg(Count(runs))
                     .arg(runs == 1 ? QStringLiteral("run") : QStringLiteral("runs"));
  if (!group.warmupUs.empty())
    text += QStringLiteral(" + %1 warm-up").arg(Count(group.warmupUs.size()));
  // Tests whether a tail is set, not its size, so a tail of 0 bytes is still named.
  if (group.tailBytes)
    text += QStringLiteral(", tail ") + QString::fromStdString(words::Size(*group.tailBytes, {}));
  if (group.failedRuns) text += QStringLiteral(", %1 failed").arg(Count(group.failedRuns));
  return text;
}

// "dots: 2,000 of 1,000,000 runs", when some row shows only a sample.
QString DotsNote(const PlotInput& input, std::size_t cap) {
  // Warm-ups count on both sides. When nothing is left out the two sums are equal, and the empty
  // string keeps the note out of the caption.
  std::size_t runs = 0, shown = 0;
  for (const Group& group : input.groups) {
    runs += group.measuredUs.size() + group.warmupUs.size();
    shown += DotsShown(group, cap).Total();
  }
  if (shown == runs) return {};
  return QStringLiteral(
             "dots: %1 of %2 runs (an even sample across the sorted times, at most %3 a row)")
      .arg(Count(shown), Count(runs), Count(cap));
}

double AxisBand(const QFontMetricsF& metrics) {
  // One line for the tick labels and one for the axis title. DrawAxis places its text by the same
  // sizes, so a change there has to be made here as well, or the caption runs into the title.
  return Layout::kTickLength + 2 * metrics.lineSpacing() + Layout::kAxisTitleGap;
}

Frame Arrange(const PlotInput& input, const QFontMetricsF& metrics) {
  Frame frame;
  frame.inner = QRectF(Layout::kMargin, Layout::kMargin, kWidth - 2 * Layout::kMargin, 0);
  // The column fits the widest of both label lines over all groups, up to a share of the width;
  // DrawRowLabels shortens what is then too long.
  for (const Group& group : input.groups)
    frame.labelWidth = std::max({frame.labelWidth, metrics.horizontalAdvance(RowLabel(group)),
                                 metrics.horizontalAdvance(RowDetail(group))});
  frame.labelWidth = std::min(frame.labelWidth, frame.inner.width() * Layout::kMaxLabelShare);

  // Without groups one empty row remains, which avoids dividing by zero and leaves the axis some
  // room.
  const std::size_t rows = std::max<std::size_t>(input.groups.size(), 1);
  // Rows share a fixed height within limits: with many rows the minimum wins and the picture grows
  // taller instead of squeezing them.
  frame.rowHeight = std::clamp(Layout::kRowsHeight / static_cast<double>(rows),
                               Layout::kMinRowHeight, Layout::kMaxRowHeight);
  const double rowsTop = frame.inner.top() + Layout::kTitlePixels + Layout::kTitleGap;
  const double rowsLeft = frame.inner.left() + frame.labelWidth + Layout::kLabelToPlot;
  frame.rows = QRectF(rowsLeft, rowsTop, frame.inner.right() - rowsLeft,
                      frame.rowHeight * static_cast<double>(rows));

  frame.dotsPerRow = DotsPerRow(input.groups.size());
  QStringList lines;
  for (const std::string& line : input.caption) lines << QString::fromStdString(line);
  // Added before wrapping, so that the note's lines count towards the height.
  if (const QString note = DotsNote(input, frame.dotsPerRow); !note.isEmpty()) lines << note;
  for (const QString& line : lines) frame.caption << Wrap(line, metrics, frame.inner.width());

  frame.captionTop = frame.rows.bottom() + AxisBand(metrics) + Layout::kCaptionGap;
  // Rounded up so that the conversion to int in Height cuts nothing off: 412.3 becomes 413.
  frame.height = std::ceil(frame.captionTop +
                           metrics.lineSpacing() * static_cast<double>(frame.caption.size()) +
                           Layout::kMargin);
  // Possible only now, since the height depends on how many lines the caption wrapped to.
  frame.inner.setBottom(frame.height - Layout::kMargin);
  return frame;
}

void DrawTitle(QPainter& painter, const Frame& frame) {
  painter.setPen(kInk);
  painter.setFont(Font(Layout::kTitlePixels, true));
  painter.drawText(QPointF(frame.inner.left(), frame.inner.top() + Layout::kTitlePixels),
                   QStringLiteral("Elapsed time of each run"));

  painter.setFont(Font(Layout::kFontPixels));
  // Made after the switch to the small font; the title's metrics would space the legend wrongly.
  const QFontMetricsF metrics(painter.font());
  // The legend is laid out from the right edge leftwards, so the entries stand in reverse: read
  // from the left they are warm, cold, warm-up.
  double x = frame.inner.right();
  const double y = frame.inner.top() + Layout::kTitlePixels / 2 + 2;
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
    // Moves to the centre of the dot, which Dot takes as its position; the step after it clears
    // the other half and the gap to the next entry.
    x -= Layout::kLegendMarkGap + Layout::kDotRadius;
    Dot(painter, x, y, entry.color, entry.hollow);
    x -= Layout::kDotRadius + Layout::kLegendEntryGap;
  }
}

Axis AxisFor(const PlotInput& input, const Frame& frame) {
  // Starts inverted, so the first time found replaces both ends, and low > high afterwards means
  // that there were no times at all.
  double low = INFINITY, high = -INFINITY;
  for (const Group& group : input.groups)
    for (const auto* times : {&group.measuredUs, &group.warmupUs})
      if (!times->empty()) {
        const auto [least, most] = std::minmax_element(times->begin(), times->end());
        low = std::min(low, *least);
        high = std::max(high, *most);
      }
  // Gives Axis finite ends when there is nothing to show.
  if (low > high) low = high = 1;
  return Axis(low, high, frame.rows.left(), frame.rows.right());
}

void DrawAxis(QPainter& painter, const Axis& axis, const Frame& frame) {
  const QFontMetricsF metrics(painter.font());
  const double axisY = frame.rows.bottom();
  // The limits are those of the whole inner width, so a label at the first tick may reach left
  // under the row labels. The same limits go to LabelLeft below, because Ticks chose the ticks for
  // labels placed that way.
  for (const Tick& tick : axis.Ticks(metrics, frame.inner.left(), frame.inner.right())) {
    const double x = axis.X(tick.us);
    painter.setPen(kGrid);
    painter.drawLine(QPointF(x, frame.rows.top()), QPointF(x, axisY));
    painter.setPen(kInk);
    painter.drawLine(QPointF(x, axisY), QPointF(x, axisY + Layout::kTickLength));
    const double width = metrics.horizontalAdvance(tick.text);
    painter.drawText(QPointF(LabelLeft(x, width, frame.inner.left(), frame.inner.right()),
                             axisY + Layout::kTickLength + metrics.ascent()),
                     tick.text);
  }
  // Drawn after the loop so that the axis lies over the ends of the grid lines.
  painter.setPen(kInk);
  painter.drawLine(QPointF(frame.rows.left(), axisY), QPointF(frame.rows.right(), axisY));
  const QString title = axis.Log() ? QStringLiteral("elapsed time per run (µs, logarithmic scale)")
                                   : QStringLiteral("elapsed time per run (µs)");
  const double width = metrics.horizontalAdvance(title);
  painter.drawText(
      QPointF(LabelLeft(frame.rows.center().x(), width, frame.inner.left(), frame.inner.right()),
              axisY + Layout::kTickLength + metrics.lineSpacing() + Layout::kAxisTitleGap +
                  metrics.ascent()),
      title);
}

void DrawRowLabels(QPainter& painter, const Group& group, const Frame& frame, double top) {
  const QFontMetricsF metrics(painter.font());
  const double width = frame.labelWidth;
  const QString head = LabelHead(group);
  // The file gets what the action leaves: in a column of 200 pixels with a head of 60, it has 140.
  QString label = head + ShortenAtStart(QString::fromStdString(group.file), metrics,
                                        width - metrics.horizontalAdvance(head));
  // Catches the case where the head alone is wider than the column and shortening the file cannot
  // help.
  label = metrics.elidedText(label, Qt::ElideRight, width);
  // drawText takes the baseline, so the ascent is added to the top of the line.
  const double baseline = top + Layout::kRowPadding + metrics.ascent();
  painter.setPen(kInk);
  painter.drawText(QPointF(frame.inner.left(), baseline), label);
  painter.drawText(QPointF(frame.inner.left(), baseline + metrics.lineSpacing()),
                   metrics.elidedText(RowDetail(group), Qt::ElideRight, width));
}

void DrawRows(QPainter& painter, const PlotInput& input, const Axis& axis, const Frame& frame) {
  for (std::size_t i = 0; i < input.groups.size(); ++i) {
    // With rows 40 high starting at 50, row 2 starts at 130. Labels and marks get the same top,
    // which keeps them level.
    const double top = frame.rows.top() + frame.rowHeight * static_cast<double>(i);
    DrawRowLabels(painter, input.groups[i], frame, top);
    DrawMarks(painter, axis, input.groups[i],
              QRectF(frame.rows.left(), top, frame.rows.width(), frame.rowHeight),
              frame.dotsPerRow);
  }
}

void DrawCaption(QPainter& painter, const Frame& frame) {
  const QFontMetricsF metrics(painter.font());
  painter.setPen(kInk);
  // The lines were wrapped in Arrange and are drawn as they are; wrapping again here could need
  // more height than was reserved.
  for (qsizetype i = 0; i < frame.caption.size(); ++i)
    painter.drawText(QPointF(frame.inner.left(),
                             frame.captionTop + metrics.lineSpacing() * static_cast<double>(i) +
                                 metrics.ascent()),
                     frame.caption[i]);
}

}  // namespace

int Height(const PlotInput& input) {
  if (input.Sweep()) return static_cast<int>(SweepHeight(input));
  return static_cast<int>(Arrange(input, QFontMetricsF(Font(Layout::kFontPixels))).height);
}

void Draw(const PlotInput& input, QPainter& painter) {
  if (input.Sweep()) return DrawSweep(input, painter);
  const Frame frame = Arrange(input, QFontMetricsF(Font(Layout::kFontPixels)));
  // Covers the whole picture, margins included, so it has to come before the other drawing.
  painter.fillRect(QRectF(0, 0, kWidth, frame.height), Qt::white);
  DrawTitle(painter, frame);
  painter.setFont(Font(Layout::kFontPixels));
  const Axis axis = AxisFor(input, frame);
  // The axis goes before the rows so that the marks lie over its grid lines.
  DrawAxis(painter, axis, frame);
  DrawRows(painter, input, axis, frame);
  DrawCaption(painter, frame);
}

}  // namespace plot
