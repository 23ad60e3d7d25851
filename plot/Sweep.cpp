/*
 * Draws a sweep's picture: time per read against tail size on two logarithmic axes and, where the
 * input has ratios, a second panel of them over the same sizes. Arrange measures the texts first
 * and puts boxes, scales and height into a Frame, which the Draw functions then read together with
 * the input. SweepHeight and DrawSweep both call Arrange with the same font, so the height told
 * beforehand matches the drawing. Legend boxes are matched to series and ratios by index, so their
 * order must hold throughout. The painter's font, brush and clip carry over from one step to the
 * next.
 */
#include "Sweep.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "Axis.h"
#include "Figures.h"
#include "Layout.h"
#include "Palette.h"
#include "Plot.h"
#include "Text.h"
#include "Units.h"

namespace plot {
namespace {

// The proportions of a sweep's picture, beside the run picture's Layout.
struct SweepLayout {
  static constexpr double kCostHeight = 340;
  static constexpr double kRatioHeight = 150;
  static constexpr double kPanelGap = 18;
  // With the margin of 16 this puts a panel's left edge at 80 and leaves it 704 of the 800 pixels.
  static constexpr double kYLabelWidth = 64;  // tick labels and the axis title left of a panel
  static constexpr double kPointRadius = 3;
  // Half the length of the short strokes that end a quartile bar: it is added on both sides, so a
  // stroke is 6 pixels long.
  static constexpr double kSpreadCap = 3;
  static constexpr double kLinePen = 1.6;
  static constexpr int kBandAlpha = 45;
  static constexpr int kCrossoverAlpha = 35;
  // The steps between points, so a curve has up to 97 points, both ends included.
  static constexpr int kCurveSteps = 96;
  // A factor, not a share: sizes from 1 to 16 MiB give an axis from 0.8 to 20 MiB.
  static constexpr double kLogPad = 1.25;    // around the times and the sizes
  static constexpr double kRatioPad = 0.02;  // around the ratios, as a share of 1
  static constexpr double kLegendRowGap = 4;
  static constexpr double kLegendLine = 18;  // a ratio's or a crossover's mark in its legend
};

// One colour a series where one file is drawn; where several are, one a
// file, the same in both panels, and one mark a method.
const std::array<QColor, 10> kSeriesColors = {
    QColor(31, 119, 180),  QColor(255, 127, 14), QColor(44, 160, 44),   QColor(214, 39, 40),
    QColor(148, 103, 189), QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127),
    QColor(188, 189, 34),  QColor(23, 190, 207)};

// The band past a file's size, where tails longer than the file read it whole.
const QColor kWholeFileShade(0, 0, 0, 16);
const QColor kWholeFileEdge(110, 110, 110);
constexpr double kWholeFileLabelGap = 4;

// Indexes past the palette wrap round: 12 takes the colour of 2. ColorsNote tells the reader when
// files share a colour this way.
QColor ColorOf(std::size_t index) { return kSeriesColors[index % kSeriesColors.size()]; }

// Logarithmic from Low to High over the pixels From to To (To may be above From).
struct LogScale {
  // Low, high and the value must be above zero, and low and high must differ, or the logarithms
  // give no usable pixel. With low 1, high 100, from 0 and to 200, the value 10 lies at 100. A
  // value outside the range gives a pixel outside the panel, which callers clip, clamp or skip.
  double low, high, from, to;
  double At(double value) const {
    return from +
           (std::log(value) - std::log(low)) / (std::log(high) - std::log(low)) * (to - from);
  }
};

struct LinearScale {
  // Low and high must differ, as their difference is the divisor. RatioRange sees to that with its
  // padding.
  double low, high, from, to;
  double At(double value) const { return from + (value - low) / (high - low) * (to - from); }
};

// Two series of one action in one file differ by the cold suffix; the file is added where the
// input spans several, as the action alone would then be ambiguous.
QString SeriesLabel(const Series& series, bool manyFiles) {
  QString label = QString::fromStdString(series.action);
  if (series.cold)
    label += QStringLiteral(" (") + QString::fromUtf8(words::KindName(true)) + QStringLiteral(")");
  if (manyFiles) label += QStringLiteral(" · ") + QString::fromStdString(series.file);
  return label;
}

// B stands first because the ratio is B's time over A's: a value below 1 means B took less time.
QString RatioLabel(const RatioSeries& r, bool manyFiles) {
  QString label = QString::fromStdString(r.b) + QStringLiteral(" / ") + QString::fromStdString(r.a);
  if (manyFiles) label += QStringLiteral(" · ") + QString::fromStdString(r.file);
  return label;
}

// An empty input gives false, as the loop, and with it front(), is never reached. SeriesColor,
// RatioColor, the labels and ColorsNote all switch on this answer, so colours and legend agree on
// what a colour means.
bool ManyFiles(const PlotInput& input) {
  for (const Series& s : input.series)
    if (s.file != input.series.front().file) return true;
  return false;
}

// The files and the methods in the order they first appear.
std::vector<std::string> FilesOf(const PlotInput& input) {
  // The order of first appearance fixes a file's colour, so reordering the series recolours the
  // picture.
  std::vector<std::string> files;
  for (const Series& s : input.series)
    if (std::find(files.begin(), files.end(), s.file) == files.end()) files.push_back(s.file);
  return files;
}

// A name that is not in the list gives the list's size, one past the last index; callers take the
// result modulo a palette's size, so it still picks an entry.
std::size_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// A cold and a warm series of the same action count as one method here, so they get the same mark
// and differ in its filling.
std::vector<std::string> MethodsOf(const PlotInput& input) {
  std::vector<std::string> methods;
  for (const Series& s : input.series)
    if (std::find(methods.begin(), methods.end(), s.action) == methods.end())
      methods.push_back(s.action);
  return methods;
}

// With one file the colour follows the series' own index, so a cold series and its warm twin
// differ in colour too. With several, all series of a file share its colour and the mark tells the
// methods apart.
QColor SeriesColor(const PlotInput& input, std::size_t i) {
  if (!ManyFiles(input)) return ColorOf(i);
  return ColorOf(IndexOf(FilesOf(input), input.series[i].file));
}

// A ratio's colour: its file's where several are drawn, else one of its own.
QColor RatioColor(const PlotInput& input, std::size_t i) {
  // Counting on from the series keeps the colours apart until the palette runs out: with four
  // series the first ratio takes the colour at index 4.
  if (!ManyFiles(input)) return ColorOf(input.series.size() + i);
  return ColorOf(IndexOf(FilesOf(input), input.ratios[i].file));
}

// A method's mark: a circle, a square, a triangle, a diamond; a cold
// series's hollow.
enum class Mark { Circle, Square, Triangle, Diamond };
Mark MarkOf(const PlotInput& input, const Series& series) {
  constexpr std::array<Mark, 4> kMarks = {Mark::Circle, Mark::Square, Mark::Triangle,
                                          Mark::Diamond};
  // The fifth method gets the circle again, as there are four marks. LineOf derives the line's
  // style from the mark, so it repeats in step.
  return kMarks[IndexOf(MethodsOf(input), series.action) % kMarks.size()];
}

void DrawMark(QPainter& painter, Mark mark, QPointF at, const QColor& color, bool hollow) {
  const double r = SweepLayout::kPointRadius;
  painter.setPen(QPen(color, Layout::kBoxPen));
  // A hollow mark is filled with white rather than left open, so the curve and the quartile bar
  // drawn before it do not show through.
  painter.setBrush(hollow ? QBrush(Qt::white) : QBrush(color));
  switch (mark) {
    case Mark::Circle:
      painter.drawEllipse(at, r, r);
      break;
    case Mark::Square:
      painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
      break;
    case Mark::Triangle:
      // Y grows downwards, so subtracting from it puts this corner at the top.
      painter.drawPolygon(QPolygonF{QPointF(at.x(), at.y() - 1.2 * r),
                                    QPointF(at.x() + 1.1 * r, at.y() + 0.9 * r),
                                    QPointF(at.x() - 1.1 * r, at.y() + 0.9 * r)});
      break;
    case Mark::Diamond:
      painter.drawPolygon(QPolygonF{QPointF(at.x(), at.y() - 1.3 * r), QPointF(at.x() + r, at.y()),
                                    QPointF(at.x(), at.y() + 1.3 * r),
                                    QPointF(at.x() - r, at.y())});
      break;
  }
  // The brush would otherwise stay on the painter and fill the next shape drawn.
  painter.setBrush(Qt::NoBrush);
}

// A method's fitted line: dashed, dotted, dash-dotted, dash-dot-dotted, as its mark.
Qt::PenStyle LineOf(Mark mark) {
  switch (mark) {
    case Mark::Circle:
      return Qt::DashLine;
    case Mark::Square:
      return Qt::DotLine;
    case Mark::Triangle:
      return Qt::DashDotLine;
    // Diamond leaves the switch for the return below it, which also gives the function a value on
    // every path.
    case Mark::Diamond:
      break;
  }
  return Qt::DashDotDotLine;
}

// The note under a picture of more files than colours: which file shares
// which one's colour.
QString ColorsNote(const PlotInput& input) {
  const std::vector<std::string> files = FilesOf(input);
  if (!ManyFiles(input) || files.size() <= kSeriesColors.size()) return {};
  QStringList shared;
  // Starts at the first file that has to reuse a colour: with 12 files and 10 colours the note
  // pairs file 10 with file 0 and file 11 with file 1.
  for (std::size_t i = kSeriesColors.size(); i < files.size(); ++i)
    shared << QString::fromStdString(files[i]) + QStringLiteral(" in ") +
                  QString::fromStdString(files[i % kSeriesColors.size()]) + QStringLiteral("'s");
  return QStringLiteral(
             "colours repeat, %1 files with %2 colours: %3; the marks' legend names "
             "each series")
      .arg(Count(files.size()), Count(kSeriesColors.size()), shared.join(QStringLiteral(", ")));
}

// Pictures are the same bytes for the same input, whatever the locale.
QString SizeLabel(double bytes) { return QString::fromStdString(words::Size(bytes, {})); }

// Everything placed before anything is drawn.
struct Frame {
  // Its height stays 0, since the picture's height is known last; the code reads its left, top and
  // right edges and its width.
  QRectF inner;
  QStringList legend;  // one entry a series
  std::vector<QRectF> legendBoxes;
  // The ratio panel's own: one entry a ratio, then the crossover's, if any.
  QStringList ratioLegend;
  std::vector<QRectF> ratioLegendBoxes;
  // True when the last entry of ratioLegend is the crossover's and not a ratio's.
  // DrawTitleAndLegend relies on that place.
  bool crossoverEntry = false;
  QRectF cost, ratio;  // the panels' plotting areas
  QStringList caption;
  double captionTop = 0;
  double height = 0;
  // X serves both panels, which have the same left edge and width, so a size stands at the same
  // pixel in both. The values here are mere starting ones that Arrange replaces.
  LogScale x{1, 2, 0, 1}, time{1, 2, 0, 1};
  LinearScale ratioY{0, 2, 0, 1};
};

std::pair<double, double> SizeRange(const PlotInput& input) {
  double low = INFINITY, high = -INFINITY;
  for (const Series& s : input.series)
    for (const SizePoint& p : s.points)
      low = std::min(low, p.tailBytes), high = std::max(high, p.tailBytes);
  // Without a single point low is still above high; both then become 1 MiB, and the padding below
  // gives the axis its width. The negated test catches a NaN as well.
  if (!(low <= high)) low = high = 1 << 20;
  return {low / SweepLayout::kLogPad, high * SweepLayout::kLogPad};
}

// PerMibUs counts per MiB, hence the division: with 50 fixed and 200 per MiB, 524288 bytes give
// 150.
double ModelAt(const CostLine& line, double bytes) {
  return line.fixedUs + line.perMibUs * bytes / (1 << 20);
}

std::pair<double, double> TimeRange(const PlotInput& input) {
  double low = INFINITY, high = -INFINITY;
  const auto take = [&](double us) {
    // Zero and negative times have no place on a logarithmic axis, so they must not set its range;
    // a fitted line can yield them at its small end.
    if (us > 0) low = std::min(low, us), high = std::max(high, us);
  };
  for (const Series& s : input.series) {
    for (const SizePoint& p : s.points) take(p.q1Us), take(p.q3Us), take(p.medianUs);
    // The two ends of the fit are enough, because a straight line has its least and greatest
    // values there.
    if (s.model)
      take(ModelAt(*s.model, s.model->leastBytes)), take(ModelAt(*s.model, s.model->mostBytes));
  }
  if (!(low <= high)) low = 1, high = 10;
  // The axis spans at least a decade, so that small differences are not blown up. Times from 100
  // to 300 become 100 to 1000, then 80 to 1250 with the padding.
  if (high / low < 10) high = low * 10;
  return {low / SweepLayout::kLogPad, high * SweepLayout::kLogPad};
}

std::pair<double, double> RatioRange(const PlotInput& input) {
  // Starting from 1 keeps the line of equal times, which DrawRatios draws at 1, inside the panel
  // even when every ratio lies on one side of it.
  double low = 1, high = 1;
  for (const RatioSeries& r : input.ratios)
    for (const RatioPoint& p : r.points) {
      low = std::min({low, p.ratio, p.low.value_or(p.ratio)});
      high = std::max({high, p.ratio, p.high.value_or(p.ratio)});
    }
  // The least padding keeps the range from being empty: ratios all equal to 1 give 0.98 to 1.02.
  // Ratios from 0.8 to 1.3 give 0.76 to 1.34.
  const double pad = std::max((high - low) * 0.08, SweepLayout::kRatioPad);
  // The padding may not carry the axis below zero, as a ratio of times does not go there.
  return {std::max(0.0, low - pad), high + pad};
}

// Entries flowing in rows from Left to Right, the first at Top, each a mark
// of Mark pixels and its words; returns the bottom of the last row.
double FlowLegend(const QStringList& entries, double mark, double left, double right, double top,
                  const QFontMetricsF& metrics, std::vector<QRectF>& boxes) {
  double x = left, y = top;
  for (const QString& entry : entries) {
    const double width = mark + Layout::kLegendMarkGap + metrics.horizontalAdvance(entry);
    // An entry that already starts a row stays there even if it is too wide; moving it down would
    // only leave an empty row above it.
    if (x > left && x + width > right) {
      x = left;
      y += metrics.lineSpacing() + SweepLayout::kLegendRowGap;
    }
    // One box an entry, in the entries' order: the drawing finds the text and the series or ratio
    // by the box's index.
    boxes.emplace_back(x, y, width, metrics.lineSpacing());
    x += width + Layout::kLegendEntryGap;
  }
  return y + metrics.lineSpacing();
}

// Tells which kinds of crossover the input holds, with the same test of both interval ends as
// DrawCrossovers, so the words fit the lines. Empty means that no ratio has a crossover and no
// entry is needed.
QString CrossoverEntry(const PlotInput& input) {
  bool firm = false, loose = false;
  for (const RatioSeries& r : input.ratios) {
    if (!r.crossover) continue;
    (r.crossover->lowBytes && r.crossover->highBytes ? firm : loose) = true;
  }
  if (firm && loose)
    return QStringLiteral(
        "where the fitted lines cross: dashed, its band the 95% interval; dotted, with none");
  if (firm)
    return QStringLiteral("where the fitted lines cross (dashed), its band the 95% interval");
  if (loose) return QStringLiteral("where the fitted lines cross (dotted: no 95% interval)");
  return {};
}

// Works from the top down, as each part starts where the one above it ends: legend, cost panel,
// ratio legend, ratio panel, caption. The metrics must be those of the font the painter later
// uses, or texts overrun their boxes.
Frame Arrange(const PlotInput& input, const QFontMetricsF& metrics) {
  Frame f;
  f.inner = QRectF(Layout::kMargin, Layout::kMargin, kWidth - 2 * Layout::kMargin, 0);
  const bool many = ManyFiles(input);
  for (const Series& s : input.series) f.legend << SeriesLabel(s, many);
  // The legend flows in rows under the title.
  const double legendBottom =
      FlowLegend(f.legend, SweepLayout::kLegendLine, f.inner.left(), f.inner.right(),
                 f.inner.top() + Layout::kTitlePixels + Layout::kTitleGap, metrics, f.legendBoxes) +
      Layout::kTitleGap;
  const double left = f.inner.left() + SweepLayout::kYLabelWidth;
  f.cost = QRectF(left, legendBottom, f.inner.right() - left, SweepLayout::kCostHeight);
  // Room under a panel for the tick marks, one line of tick labels and one line for the axis
  // title, as DrawSizeAxis fills it.
  const double axisBand = Layout::kTickLength + 2 * metrics.lineSpacing() + Layout::kAxisTitleGap;
  double bottom = f.cost.bottom() + axisBand;
  if (!input.ratios.empty()) {
    // The ratios' own legend above their panel, where one title cannot name them all.
    if (many || input.ratios.size() > 1)
      for (const RatioSeries& r : input.ratios) f.ratioLegend << RatioLabel(r, many);
    // Added after the ratios' labels, since crossoverEntry marks the last entry. A single ratio in
    // a single file has no label, so this may be the sole entry.
    if (const QString entry = CrossoverEntry(input); !entry.isEmpty()) {
      f.ratioLegend << entry;
      f.crossoverEntry = true;
    }
    double top = bottom + SweepLayout::kPanelGap;
    if (!f.ratioLegend.isEmpty())
      top = FlowLegend(f.ratioLegend, SweepLayout::kLegendLine, left, f.inner.right(), top, metrics,
                       f.ratioLegendBoxes) +
            SweepLayout::kLegendRowGap * 2;
    f.ratio = QRectF(left, top, f.cost.width(), SweepLayout::kRatioHeight);
    bottom = f.ratio.bottom() + axisBand;
  }
  QStringList lines;
  for (const std::string& line : input.caption) lines << QString::fromStdString(line);
  if (const QString note = ColorsNote(input); !note.isEmpty()) lines << note;
  // Wrapping comes before the height is reckoned, because the height counts the wrapped lines.
  for (const QString& line : lines) f.caption << Wrap(line, metrics, f.inner.width());
  f.captionTop = bottom + Layout::kCaptionGap;
  // Rounded up so that a fractional line height does not cut off the bottom of the picture.
  f.height =
      std::ceil(f.captionTop + metrics.lineSpacing() * static_cast<double>(f.caption.size()) +
                Layout::kMargin);
  const auto [sizeLow, sizeHigh] = SizeRange(input);
  f.x = {sizeLow, sizeHigh, f.cost.left(), f.cost.right()};
  const auto [timeLow, timeHigh] = TimeRange(input);
  // From is the bottom and to the top, as y grows downwards; larger times thus lie higher. The
  // ratio's scale below is turned the same way.
  f.time = {timeLow, timeHigh, f.cost.bottom(), f.cost.top()};
  const auto [ratioLow, ratioHigh] = RatioRange(input);
  f.ratioY = {ratioLow, ratioHigh, f.ratio.bottom(), f.ratio.top()};
  return f;
}

// Sizes at powers of two, every Stride-th, as many as fit side by side.
std::vector<double> SizeTicks(const Frame& f, const QFontMetricsF& metrics) {
  // Rounding inwards keeps the ticks within the padded range: an axis from 0.8 to 20 MiB has
  // powers 20 to 24, that is 1 to 16 MiB.
  const int first = static_cast<int>(std::ceil(std::log2(f.x.low)));
  const int last = static_cast<int>(std::floor(std::log2(f.x.high)));
  // Takes the first stride whose labels leave the gap between them. Powers are kept where they are
  // multiples of the stride, so powers 17 to 24 with stride 3 leave 18, 21 and 24. A growing
  // stride ends with one tick or none, which stops the loop.
  for (int stride = 1;; ++stride) {
    std::vector<double> ticks;
    for (int power = first; power <= last; ++power)
      if (power % stride == 0) ticks.push_back(std::ldexp(1.0, power));
    double previousRight = -INFINITY;
    bool fits = true;
    for (const double t : ticks) {
      const double width = metrics.horizontalAdvance(SizeLabel(t));
      const double left = f.x.At(t) - width / 2;
      fits = fits && left - previousRight >= Layout::kTickLabelGap;
      previousRight = left + width;
    }
    if (fits || ticks.size() <= 1) return ticks;
  }
}

// Both panels call this with the same x scale and font, so SizeTicks gives them the same ticks and
// the grid lines stand one above the other.
void DrawSizeAxis(QPainter& painter, const Frame& f, const QRectF& panel, const QString& title) {
  const QFontMetricsF metrics(painter.font());
  for (const double t : SizeTicks(f, metrics)) {
    const double x = f.x.At(t);
    painter.setPen(kGrid);
    painter.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
    painter.setPen(kInk);
    painter.drawLine(QPointF(x, panel.bottom()), QPointF(x, panel.bottom() + Layout::kTickLength));
    const QString label = SizeLabel(t);
    const double width = metrics.horizontalAdvance(label);
    painter.drawText(QPointF(LabelLeft(x, width, f.inner.left(), f.inner.right()),
                             panel.bottom() + Layout::kTickLength + metrics.ascent()),
                     label);
  }
  painter.setPen(kInk);
  // Needs a painter without a brush: a filled rectangle would cover the data already drawn in the
  // panel.
  painter.drawRect(panel);
  const double width = metrics.horizontalAdvance(title);
  painter.drawText(QPointF(panel.center().x() - width / 2,
                           panel.bottom() + Layout::kTickLength + metrics.lineSpacing() +
                               Layout::kAxisTitleGap + metrics.ascent()),
                   title);
}

// Ticks of a vertical axis, given from the top down: each a line below the
// last one drawn at the least.
void DrawYTicks(QPainter& painter, const QRectF& panel,
                const std::vector<std::pair<double, QString>>& ticks,
                const std::function<double(double)>& at) {
  const QFontMetricsF metrics(painter.font());
  double lastY = -INFINITY;
  for (const auto& [value, label] : ticks) {
    const double y = at(value);
    // Skips ticks outside the panel, with half a pixel of leeway for rounding, and labels that
    // would touch the last one drawn. The ticks must come largest first: in the other order the
    // difference would be negative after the first tick and the rest would be dropped.
    if (y < panel.top() - 0.5 || y > panel.bottom() + 0.5 || y - lastY < metrics.lineSpacing())
      continue;
    lastY = y;
    painter.setPen(kGrid);
    painter.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
    painter.setPen(kInk);
    painter.drawLine(QPointF(panel.left() - Layout::kTickLength, y), QPointF(panel.left(), y));
    const double width = metrics.horizontalAdvance(label);
    painter.drawText(
        QPointF(panel.left() - Layout::kTickLength - 2 - width, y + metrics.ascent() / 2 - 1),
        label);
  }
}

// A vertical axis title, turned to read upwards, left of the tick labels.
void DrawYTitle(QPainter& painter, const Frame& f, const QRectF& panel, const QString& title) {
  const QFontMetricsF metrics(painter.font());
  painter.save();
  // After the turn the letters' tops point left, so a baseline one ascent in from the inner edge
  // sets them against that edge. Moving comes before turning, so the shift is still in the
  // picture's own directions.
  painter.translate(f.inner.left() + metrics.ascent(), panel.center().y());
  painter.rotate(-90);
  painter.setPen(kInk);
  painter.drawText(QPointF(-metrics.horizontalAdvance(title) / 2, 0), title);
  painter.restore();
}

// Decades, or with their 2 and 5 where fewer than three decades show; the
// largest first.
std::vector<std::pair<double, QString>> TimeTicks(const LogScale& s) {
  std::vector<std::pair<double, QString>> decades, all;
  // Runs from the decade at or above the top to the one at or below the bottom, so that a 5 or 2
  // of the lowest decade is not missed; the range test drops what lies outside.
  for (int power = static_cast<int>(std::ceil(std::log10(s.high)));
       power >= static_cast<int>(std::floor(std::log10(s.low))); --power)
    for (const int mantissa : {5, 2, 1}) {
      const double us = mantissa * std::pow(10.0, power);
      if (us < s.low || us > s.high) continue;
      // Decimals follow the decade: 0.05 has power -2 and two decimals, 20 has none.
      all.emplace_back(us, Number(us, std::max(0, -power)));
      if (mantissa == 1) decades.push_back(all.back());
    }
  // An axis from 80 to 1250 holds two decades, 1000 and 100, so it shows 1000, 500, 200 and 100.
  return decades.size() >= 3 ? decades : all;
}

std::vector<std::pair<double, QString>> RatioTicks(const LinearScale& s) {
  // Aims at about five steps, then rounds up to 1, 2 or 5 times a power of ten. From 0.76 to 1.34
  // the rough step is 0.116 and the step 0.2, which gives ticks at 1.2, 1.0 and 0.8. RatioRange
  // leaves a spread above zero, so the logarithm is defined.
  const double rough = (s.high - s.low) / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= rough) {
      step = m * power;
      break;
    }
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step))));
  std::vector<std::pair<double, QString>> ticks;
  // The small allowance keeps a last tick that lies on the upper end, where repeated adding may
  // have overshot it by a rounding error.
  for (double v = std::ceil(s.low / step) * step; v <= s.high + step * 1e-9; v += step)
    ticks.emplace_back(v, Number(v, decimals));
  std::reverse(ticks.begin(), ticks.end());  // from the top, as DrawYTicks spaces them
  return ticks;
}

// Each in its ratio's colour: dashed with its interval's band, or dotted
// and bandless where it has no interval and so is no firm crossing.
void DrawCrossovers(QPainter& painter, const PlotInput& input, const Frame& f,
                    const QRectF& panel) {
  for (std::size_t i = 0; i < input.ratios.size(); ++i) {
    const RatioSeries& r = input.ratios[i];
    if (!r.crossover) continue;
    const Crossover& c = *r.crossover;
    const QColor color = RatioColor(input, i);
    const bool firm = c.lowBytes && c.highBytes;
    if (firm) {
      // No clip is set while crossovers are drawn, so the band's ends are clamped here. An
      // interval wholly outside the panel shrinks to no width.
      const double left = std::clamp(f.x.At(*c.lowBytes), panel.left(), panel.right());
      const double right = std::clamp(f.x.At(*c.highBytes), panel.left(), panel.right());
      QColor band = color;
      band.setAlpha(SweepLayout::kCrossoverAlpha);
      painter.fillRect(QRectF(left, panel.top(), right - left, panel.height()), band);
    }
    const double x = f.x.At(c.atBytes);
    // A crossing outside the panel gets no line, though its band, drawn above, may still reach in.
    if (x < panel.left() || x > panel.right()) continue;
    painter.setPen(QPen(color, 1.2, firm ? Qt::DashLine : Qt::DotLine));
    painter.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
  }
}

// Past each file's size, where a tail read the whole file: a grey band
// with a line at the file's size, named in the cost panel where it fits:
// at the foot, as the longest tails' times lie high.
void DrawWholeFiles(QPainter& painter, const PlotInput& input, const Frame& f, const QRectF& panel,
                    bool named) {
  const QFontMetricsF metrics(painter.font());
  for (const WholeFileRead& whole : input.wholeFiles) {
    // A file smaller than the axis's low end shades the panel from its left edge; one at or past
    // the right edge leaves nothing to shade.
    const double x = std::max(f.x.At(whole.bytes), panel.left());
    if (x >= panel.right()) continue;
    painter.fillRect(QRectF(x, panel.top(), panel.right() - x, panel.height()), kWholeFileShade);
    painter.setPen(QPen(kWholeFileEdge, 1));
    painter.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
    if (!named) continue;
    // The longer wording is tried first, and the first that fits with a gap on both sides is
    // drawn. Where neither fits the band stays unnamed.
    for (const QString& label :
         {QStringLiteral("read the whole file"), QStringLiteral("whole file")}) {
      const double width = metrics.horizontalAdvance(label);
      if (width + 2 * kWholeFileLabelGap > panel.right() - x) continue;
      painter.setPen(kWholeFileEdge);
      painter.drawText(QPointF(panel.right() - kWholeFileLabelGap - width,
                               panel.bottom() - kWholeFileLabelGap - metrics.descent()),
                       label);
      break;
    }
  }
}

// The order is the stacking: file bands and crossovers lie beneath, then series by series the
// fitted curve, the quartile bars and the medians' marks, and last the axes.
void DrawCost(QPainter& painter, const PlotInput& input, const Frame& f) {
  DrawWholeFiles(painter, input, f, f.cost, true);
  DrawCrossovers(painter, input, f, f.cost);
  // Set after the bands, which keep inside the panel by themselves, and lifted before the axes,
  // whose labels lie outside it.
  painter.setClipRect(f.cost);
  for (std::size_t i = 0; i < input.series.size(); ++i) {
    const Series& s = input.series[i];
    const QColor color = SeriesColor(input, i);
    if (s.model) {
      QPainterPath curve;
      bool started = false;
      for (int k = 0; k <= SweepLayout::kCurveSteps; ++k) {
        // Sizes grow by a constant factor, which spaces the points evenly on the logarithmic axis:
        // from 1 to 16 MiB the middle step, 48, is 4 MiB. A straight cost line bends on these
        // axes, hence a path of many points. The least size must be above zero.
        const double bytes =
            s.model->leastBytes * std::pow(s.model->mostBytes / s.model->leastBytes,
                                           static_cast<double>(k) / SweepLayout::kCurveSteps);
        const double us = ModelAt(*s.model, bytes);
        // A cost of zero or less has no logarithm. The path begins at the first point that can be
        // drawn, which is what started keeps track of.
        if (!(us > 0)) continue;
        const QPointF point(f.x.At(bytes), f.time.At(us));
        if (started)
          curve.lineTo(point);
        else
          curve.moveTo(point);
        started = true;
      }
      painter.setPen(QPen(color, SweepLayout::kLinePen, LineOf(MarkOf(input, s))));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(curve);
    }
    for (const SizePoint& p : s.points) {
      const double x = f.x.At(p.tailBytes);
      painter.setPen(QPen(color, Layout::kBoxPen));
      // Equal quartiles, as from a single run, get no bar, and a first quartile of zero could not
      // be placed on the logarithmic axis.
      if (p.q1Us > 0 && p.q3Us > p.q1Us) {
        const double top = f.time.At(p.q3Us), bottom = f.time.At(p.q1Us);
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        painter.drawLine(QPointF(x - SweepLayout::kSpreadCap, top),
                         QPointF(x + SweepLayout::kSpreadCap, top));
        painter.drawLine(QPointF(x - SweepLayout::kSpreadCap, bottom),
                         QPointF(x + SweepLayout::kSpreadCap, bottom));
      }
      if (p.medianUs > 0)
        DrawMark(painter, MarkOf(input, s), QPointF(x, f.time.At(p.medianUs)), color, s.cold);
    }
  }
  painter.setClipping(false);
  // DrawSizeAxis frames the panel with drawRect, which would paint over the data if a brush were
  // left set.
  painter.setBrush(Qt::NoBrush);
  DrawYTicks(painter, f.cost, TimeTicks(f.time), [&](double v) { return f.time.At(v); });
  DrawYTitle(painter, f, f.cost, QStringLiteral("µs per read (log)"));
  DrawSizeAxis(painter, f, f.cost, QStringLiteral("tail size (logarithmic scale)"));
}

void DrawRatios(QPainter& painter, const PlotInput& input, const Frame& f) {
  if (input.ratios.empty()) return;
  DrawWholeFiles(painter, input, f, f.ratio, false);
  DrawCrossovers(painter, input, f, f.ratio);
  painter.setClipRect(f.ratio);
  painter.setPen(QPen(kInk, 1));
  // The line of equal times, where B takes as long as A. It is drawn first so that the ratios lie
  // over it.
  painter.drawLine(QPointF(f.ratio.left(), f.ratioY.At(1)),
                   QPointF(f.ratio.right(), f.ratioY.At(1)));
  for (std::size_t i = 0; i < input.ratios.size(); ++i) {
    const RatioSeries& r = input.ratios[i];
    const QColor color = RatioColor(input, i);
    // The band's outline runs along the lower ends from left to right and back along the upper
    // ends: three points give low 1, 2, 3, then high 3, 2, 1. Prepending to upper makes the way
    // back. The points must be sorted by size, or the outline crosses itself.
    QPolygonF band, upper, line;
    for (const RatioPoint& p : r.points) {
      line << QPointF(f.x.At(p.tailBytes), f.ratioY.At(p.ratio));
      // A point without a full interval stays in the line but not in the band, which then spans
      // straight from its neighbour on one side to the other.
      if (p.low && p.high) {
        band << QPointF(f.x.At(p.tailBytes), f.ratioY.At(*p.low));
        upper.prepend(QPointF(f.x.At(p.tailBytes), f.ratioY.At(*p.high)));
      }
    }
    QColor fill = color;
    fill.setAlpha(SweepLayout::kBandAlpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(band + upper);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, SweepLayout::kLinePen));
    painter.drawPolyline(line);
    painter.setBrush(color);
    for (const QPointF& point : line) painter.drawEllipse(point, 2.0, 2.0);
    painter.setBrush(Qt::NoBrush);
  }
  painter.setClipping(false);
  DrawYTicks(painter, f.ratio, RatioTicks(f.ratioY), [&](double v) { return f.ratioY.At(v); });
  QString title = QStringLiteral("ratio");
  // A lone ratio is named on the axis, without its file; where several are drawn the axis says
  // just "ratio" and the legend above the panel names them.
  if (input.ratios.size() == 1) title = RatioLabel(input.ratios.front(), false);
  DrawYTitle(painter, f, f.ratio, title);
  DrawSizeAxis(painter, f, f.ratio,
               QStringLiteral("tail size; the band is the ratio's 95% interval at each size"));
}

void DrawTitleAndLegend(QPainter& painter, const PlotInput& input, const Frame& f) {
  painter.setPen(kInk);
  painter.setFont(Font(Layout::kTitlePixels, true));
  painter.drawText(QPointF(f.inner.left(), f.inner.top() + Layout::kTitlePixels),
                   QStringLiteral("Time per read against tail size"));
  // Back to the small font before anything is measured: the boxes were laid out with it in
  // Arrange, and the bold title font would not fit them.
  painter.setFont(Font(Layout::kFontPixels));
  const QFontMetricsF metrics(painter.font());
  for (std::size_t i = 0; i < f.legendBoxes.size(); ++i) {
    const QRectF& box = f.legendBoxes[i];
    // Arrange adds one entry a series in the input's order, so the box's index is the series'
    // index as well.
    const Series& s = input.series[i];
    const QColor color = SeriesColor(input, i);
    const Mark mark = MarkOf(input, s);
    const double y = box.center().y();
    // The fitted line's pen, where the series has one, and the medians' mark on it.
    if (s.model) {
      painter.setPen(QPen(color, SweepLayout::kLinePen, LineOf(mark)));
      painter.drawLine(QPointF(box.left(), y), QPointF(box.left() + SweepLayout::kLegendLine, y));
    }
    DrawMark(painter, mark, QPointF(box.left() + SweepLayout::kLegendLine / 2, y), color, s.cold);
    painter.setPen(kInk);
    painter.drawText(QPointF(box.left() + SweepLayout::kLegendLine + Layout::kLegendMarkGap,
                             box.top() + metrics.ascent()),
                     f.legend[static_cast<qsizetype>(i)]);
  }
  // The ratios' legend: a line of each ratio's colour, then the crossover's mark.
  for (std::size_t i = 0; i < f.ratioLegendBoxes.size(); ++i) {
    const QRectF& box = f.ratioLegendBoxes[i];
    const double y = box.center().y(), right = box.left() + SweepLayout::kLegendLine;
    // Ratio entries come first, so for them the index is also the ratio's own, as RatioColor needs
    // it below.
    const bool crossover = f.crossoverEntry && i + 1 == f.ratioLegendBoxes.size();
    if (crossover) {
      // Upright, as a crossover stands in the panels, and in ink, since the entry speaks for the
      // crossings of all ratios whatever their colours.
      painter.setPen(QPen(kInk, 1.2, Qt::DashLine));
      painter.drawLine(QPointF(box.left() + SweepLayout::kLegendLine / 2, box.top() + 1),
                       QPointF(box.left() + SweepLayout::kLegendLine / 2, box.bottom() - 1));
    } else {
      painter.setPen(QPen(RatioColor(input, i), SweepLayout::kLinePen));
      painter.drawLine(QPointF(box.left(), y), QPointF(right, y));
    }
    painter.setPen(kInk);
    painter.drawText(QPointF(right + Layout::kLegendMarkGap, box.top() + metrics.ascent()),
                     f.ratioLegend[static_cast<qsizetype>(i)]);
  }
}

void DrawCaption(QPainter& painter, const Frame& f) {
  const QFontMetricsF metrics(painter.font());
  painter.setPen(kInk);
  // The lines step by the same line spacing that Arrange counted into the height, so the last one
  // ends a margin above the picture's edge.
  for (qsizetype i = 0; i < f.caption.size(); ++i)
    painter.drawText(
        QPointF(f.inner.left(),
                f.captionTop + metrics.lineSpacing() * static_cast<double>(i) + metrics.ascent()),
        f.caption[i]);
}

}  // namespace

// Lays out the whole sweep without a painter, because the size of the image must be known before
// one can be made. Measuring text needs the GUI application to exist already.
double SweepHeight(const PlotInput& input) {
  return Arrange(input, QFontMetricsF(Font(Layout::kFontPixels))).height;
}

// Lays the picture out anew instead of taking a Frame, so it can be called without SweepHeight.
// White is painted first, since it covers the full picture.
void DrawSweep(const PlotInput& input, QPainter& painter) {
  const Frame f = Arrange(input, QFontMetricsF(Font(Layout::kFontPixels)));
  painter.fillRect(QRectF(0, 0, kWidth, f.height), Qt::white);
  DrawTitleAndLegend(painter, input, f);
  // The panels and the caption measure with the painter's current font, so it must be the one
  // Arrange was given.
  painter.setFont(Font(Layout::kFontPixels));
  DrawCost(painter, input, f);
  DrawRatios(painter, input, f);
  DrawCaption(painter, f);
}

}  // namespace plot
