/*
 * Draws made-up plots to SVG bytes, reads the bytes back and judges the picture by its geometry
 * and wording instead of a stored image. Files and Sweeps build the input, plot::SvgBytes draws
 * it, and ReadPicture turns the SVG into a height, a count of circles and the texts with their
 * boxes, in document order. The checks lean on that order: ticks must rise, and row labels must
 * match the input's groups one by one. Boxes are measured anew through Qt, so drawing and reading
 * must see the same fonts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Layout.h"
#include "Plot.h"

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// A text of the SVG and the box its glyphs take, measured with the font the
// SVG names, as the picture measured it.
struct TextBox {
  QString text;
  QRectF box;
};

// Taken off each side of a box, in the SVG's units. Without it, two lines that only touch could
// intersect by a rounding error and fail the overlap check.
constexpr double kRounding = 0.01;

struct Picture {
  double height = 0;
  int circles = 0;
  std::vector<TextBox> texts;
};

// The transform of an SVG group: "matrix(a,b,c,d,e,f)".
QTransform TransformOf(QStringView text) {
  // The part between the brackets is split at its commas: "matrix(1,0,0,1,10,20)" gives six
  // numbers and means a move by 10 across and 20 down.
  const qsizetype open = text.indexOf(u'('), close = text.indexOf(u')');
  const QList<QStringView> m = text.mid(open + 1, close - open - 1).split(u',');
  // A transform of any other count of numbers is read as the identity.
  if (m.size() != 6) return {};
  return QTransform(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble(),
                    m[4].toDouble(), m[5].toDouble());
}

// Walks the SVG once, keeping the transform in force on a stack, so each text's box ends up in
// page coordinates. Texts keep the order in which the SVG holds them.
Picture ReadPicture(const QByteArray& svg) {
  Picture picture;
  QXmlStreamReader xml(svg);
  // The groups' transforms, outermost first: a turned axis title is a text
  // in a turned group.
  std::vector<QTransform> transforms{QTransform()};
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    // Only groups push a transform, so only the end of a group may pop one; popping at other
    // elements would empty the stack.
    if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g"))
      transforms.pop_back();
    if (token != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == QLatin1String("svg"))
      picture.height = attributes.value("viewBox").split(u' ').at(3).toDouble();
    if (xml.name() == QLatin1String("g")) {
      // Qt applies the left factor first: the group's own transform, then that of the groups
      // around it. A group without a transform pushes a copy of its parent's, so that its end
      // still has something to pop.
      transforms.push_back(attributes.hasAttribute("transform")
                               ? TransformOf(attributes.value("transform")) * transforms.back()
                               : transforms.back());
    }
    if (xml.name() == QLatin1String("circle")) ++picture.circles;
    if (xml.name() != QLatin1String("text")) continue;
    QFont font(attributes.value("font-family").toString());
    font.setPixelSize(attributes.value("font-size").toInt());
    // The weight is read as a number: 700 is bold, 400 is not.
    font.setBold(attributes.value("font-weight").toInt() >= QFont::DemiBold);
    const QFontMetricsF metrics(font);
    // y is the baseline of the text, so the box starts an ascent above it and ends a descent
    // below.
    const double x = attributes.value("x").toDouble(), y = attributes.value("y").toDouble();
    // This reads past the closing tag, so the attributes have to be used before it. A nested
    // element inside the text would be an XML error, which the check after the loop reports.
    const QString text = xml.readElementText();
    // Lines of text touch at their full height; the SVG's coordinates keep
    // six digits, so boxes are taken a hair smaller than the glyphs' room.
    const QRectF box = QRectF(x, y - metrics.ascent(), metrics.horizontalAdvance(text),
                              metrics.ascent() + metrics.descent())
                           .adjusted(kRounding, kRounding, -kRounding, -kRounding);
    // mapRect gives the upright rectangle around the turned box, which is exact for a quarter
    // turn.
    picture.texts.push_back({text, transforms.back().mapRect(box)});
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return picture;
}

// LayoutCaseName uses these values as indexes into its array of names, so both must keep the same
// order.
enum class Spread { Typical, Equal, FarOutlier, SubMicrosecond, Nanoseconds };

// Times of a row: 50 runs, shaped by Spread; Seed moves them a little.
std::vector<double> Times(Spread spread, int seed) {
  std::vector<double> times;
  for (int i = 0; i < 50; ++i) {
    // 37 shares no factor with 50, so the 50 runs get each of 0, 0.02 to 0.98 once, whatever the
    // seed; the seed settles which run gets which. Run 1 gets 37 / 50 = 0.74 with seed 0 and 48 /
    // 50 = 0.96 with seed 1.
    const double wobble = static_cast<double>((i * 37 + seed * 11) % 50) / 50;  // 0 to 0.98
    switch (spread) {
      case Spread::Typical:
        // Squaring crowds the runs towards 140 and leaves a thin tail up to about 198: a wobble of
        // 0.5 gives 155.
        times.push_back(140 + 60 * wobble * wobble);
        break;
      case Spread::Equal:
        times.push_back(150);
        break;
      case Spread::FarOutlier:
        // One run of the row with seed 0, the first file's stream row, lies at a million; the
        // others stay within 0.2 of 150.
        times.push_back(i == 0 && seed == 0 ? 1'000'000 : 149.9 + 0.2 * wobble);
        break;
      case Spread::SubMicrosecond:
        times.push_back(0.12 + 0.06 * wobble);
        break;
      case Spread::Nanoseconds:
        // The whole row spans about 0.003 around 150, so tick labels need several decimals to
        // differ.
        times.push_back(150.001 + 0.003 * wobble);
        break;
    }
  }
  return times;
}

// Files of two rows each, long names that differ only near the end, and a
// caption of a line a file and a comparison too long for one line.
plot::PlotInput Files(int files, Spread spread) {
  plot::PlotInput input;
  for (int f = 0; f < files; ++f) {
    // Even files lie in "before" and odd ones in "after", so the part that tells all files apart
    // is the machine's number near the end.
    const std::string file = "/home/someone/benchmarks/" + std::string(f % 2 ? "after" : "before") +
                             "/machine-" + std::to_string(f) + "/runs.json";
    input.groups.push_back({"stream", file, false, Times(spread, f), {}, 0});
    // The record row is cold, has two warm-up runs and 3, 6 or 9 failed ones: file 0 has 3, file 1
    // has 6, file 2 has 9, file 3 has 3 again.
    input.groups.push_back({"record",
                            file,
                            true,
                            Times(spread, f + 1),
                            {151, 152},
                            static_cast<std::size_t>(f % 3 + 1) * 3});
    input.caption.push_back(file + ": stream 50 warm, record 50 cold; data file 52,428,800 bytes");
  }
  // Serves as text to wrap and stays the same for one file, where machine-1 has no row.
  input.caption.push_back(
      "after/machine-1/runs.json against before/machine-0/runs.json, stream "
      "warm: 1.026× (95% CI 1.017–1.035): NEW is slower");
  return input;
}

bool IsNumber(const QString& text) {
  // Takes "150.002" and "1,000", but not "1000", as thousands need their commas, nor a number with
  // a unit or words beside it. This is how ticks are told from other texts.
  static const QRegularExpression number(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})*(\\.[0-9]+)?$"));
  return number.match(text).hasMatch();
}

// The text is taken by value because remove changes it in place: "1,000" becomes 1000.
double Value(QString text) { return text.remove(u',').toDouble(); }

// 1, 2 or 5 times a power of ten.
bool IsNiceStep(double step) {
  // The tiny addition keeps a logarithm that lands just under a whole number from being floored
  // one too low, which would turn a mantissa of 1 into 10. A step of 0.002 gives 2 and passes; 25
  // gives 2.5 and fails, as does a step that is not positive.
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  return std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
         std::abs(mantissa - 5) < 1e-6;
}

class PlotLayout : public ::testing::TestWithParam<std::tuple<int, Spread>> {};

std::string LayoutCaseName(const ::testing::TestParamInfo<std::tuple<int, Spread>>& info) {
  // Test names must be unique and plain letters or digits; five files of the first spread become
  // "5FilesTypical".
  static const char* const spreads[] = {"Typical", "Equal", "FarOutlier", "SubMicrosecond",
                                        "Nanoseconds"};
  return std::to_string(std::get<0>(info.param)) + "Files" +
         spreads[static_cast<int>(std::get<1>(info.param))];
}

}  // namespace

TEST_P(PlotLayout, NoTwoTextsOverlapAndTicksAreDistinctSteps) {
  const auto [files, spread] = GetParam();
  const plot::PlotInput input = Files(files, spread);
  const Picture picture = ReadPicture(plot::SvgBytes(input));
  EXPECT_EQ(picture.height, plot::Height(input));

  const QRectF page(0, 0, plot::kWidth, picture.height);
  for (std::size_t i = 0; i < picture.texts.size(); ++i) {
    const TextBox& a = picture.texts[i];
    EXPECT_TRUE(page.contains(a.box)) << a.text.toStdString();
    for (std::size_t j = i + 1; j < picture.texts.size(); ++j)
      EXPECT_FALSE(a.box.intersects(picture.texts[j].box))
          << '"' << a.text.toStdString() << "\" and \"" << picture.texts[j].text.toStdString()
          << '"';
  }

  // Ticks are taken as the texts that are nothing but a number, so a bare number drawn elsewhere
  // would count as one.
  std::vector<double> ticks;
  bool log = false;
  for (const TextBox& text : picture.texts) {
    if (IsNumber(text.text)) ticks.push_back(Value(text.text));
    log = log || text.text.contains(QLatin1String("logarithmic"));
  }
  ASSERT_GE(ticks.size(), 2u);
  // Two ticks rounded to the same label, such as 150.001 and 150.002 both shown as "150", would
  // make the set smaller than the list.
  EXPECT_EQ(std::set<double>(ticks.begin(), ticks.end()).size(), ticks.size());
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    SCOPED_TRACE(ticks[i]);
    EXPECT_LT(ticks[i - 1], ticks[i]);
    // On a logarithmic axis each tick's value is 1, 2 or 5 times a power of ten; on a linear one
    // the distance between neighbours is, and stays equal along the axis.
    if (log) {
      EXPECT_TRUE(IsNiceStep(ticks[i]));
    } else {
      EXPECT_TRUE(IsNiceStep(ticks[i] - ticks[i - 1]));
      if (i > 1) {
        EXPECT_NEAR(ticks[i] - ticks[i - 1], ticks[i - 1] - ticks[i - 2], 1e-9);
      }
    }
  }
}

TEST_P(PlotLayout, NamesAreCutAtTheStartAndTheCaptionWrapsWhole) {
  const auto [files, spread] = GetParam();
  const plot::PlotInput input = Files(files, spread);
  const Picture picture = ReadPicture(plot::SvgBytes(input));
  std::vector<QString> labels, texts;
  for (const TextBox& text : picture.texts) {
    texts.push_back(text.text);
    if (text.text.startsWith(QStringLiteral("stream · ")) ||
        text.text.startsWith(QStringLiteral("record · ")))
      labels.push_back(text.text);
  }
  // Stops the test here on a mismatch, since the loop below uses a label's index to find its
  // group.
  ASSERT_EQ(labels.size(), input.groups.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(labels[i].toStdString());
    const std::string& file = input.groups[i].file;
    // The end of the path, such as "/machine-0/runs.json", has to survive, while its start may
    // give way to "…/".
    const QString tail = QString::fromStdString(file.substr(file.find("/machine-")));
    EXPECT_TRUE(labels[i].endsWith(tail));
    EXPECT_TRUE(labels[i].contains(QStringLiteral(" · /home/")) ||
                labels[i].contains(QStringLiteral(" · …/")));
  }
  EXPECT_THAT(texts, Contains(QStringLiteral("cold, 50 runs + 2 warm-up, 3 failed")));
  // Every word of the caption is drawn, in order, on the lines it wrapped to.
  QString caption;
  // Lines are joined with spaces, but wrapping swallows some of them, so spaces are removed from
  // both sides before they are compared.
  for (const std::string& line : input.caption) caption += QString::fromStdString(line) + u' ';
  const auto axisTitle = std::find_if(
      picture.texts.begin(), picture.texts.end(),
      [](const TextBox& t) { return t.text.startsWith(QLatin1String("elapsed time per run")); });
  ASSERT_NE(axisTitle, picture.texts.end());
  // What lies below the axis title is gathered. Other text may come before the caption there,
  // hence the check of the end alone.
  QString drawn;
  for (const TextBox& text : picture.texts)
    if (text.box.top() >= axisTitle->box.bottom()) drawn += text.text;
  drawn.remove(u' ');
  EXPECT_TRUE(drawn.endsWith(caption.remove(u' '))) << drawn.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    FilesAndSpreads, PlotLayout,
    ::testing::Combine(::testing::Values(1, 5, 10, 20),
                       ::testing::Values(Spread::Typical, Spread::Equal, Spread::FarOutlier,
                                         Spread::SubMicrosecond, Spread::Nanoseconds)),
    LayoutCaseName);

namespace {

// Sweeps of Files files, each of two methods over five sizes with their
// fitted lines, the ratio at each size and a crossover, firm for every
// other file and without an interval for the rest; the first file's
// largest tail longer than its file.
plot::PlotInput Sweeps(int files) {
  plot::PlotInput input;
  for (int f = 0; f < files; ++f) {
    const std::string file = "machine-" + std::to_string(f) + "/sweep.json";
    for (const char* action : {"stream", "record"}) {
      // The line costs 5 + f µs plus 100 µs per MiB and holds from 4 KiB to 1 MiB.
      plot::Series series{action, file, false, {}, plot::CostLine{5.0 + f, 100, 4096, 1 << 20}};
      // Multiplying by 4 gives 4, 16, 64, 256 and 1024 KiB. The points lie on the line: for file
      // 0, 4 KiB takes about 5.39 µs and 1 MiB takes 105 µs.
      for (double bytes = 4096; bytes <= 1 << 20; bytes *= 4) {
        const double us = 5 + f + 100 * bytes / (1 << 20);
        series.points.push_back({bytes, us * 0.97, us, us * 1.04});
      }
      input.series.push_back(std::move(series));
    }
    plot::RatioSeries ratios{"stream", "record", file, {}, std::nullopt};
    for (double bytes = 4096; bytes <= 1 << 20; bytes *= 4)
      ratios.points.push_back({bytes, 1.1 - 0.02 * f, 1.0, 1.2});
    // File 0 crosses at 65536 bytes with an interval of 32768 to 131072; file 1 crosses at 131072
    // with none.
    ratios.crossover = f % 2 ? plot::Crossover{65536.0 * (f + 1), std::nullopt, std::nullopt}
                             : plot::Crossover{65536.0 * (f + 1), 32768.0, 131072.0 * (f + 1)};
    input.ratios.push_back(std::move(ratios));
    input.caption.push_back(file +
                            ": stream costs 5 µs + 100 µs per MiB, fitted over 4 KiB to 1 MiB");
    if (f == 0) input.wholeFiles.push_back({file, 262144, {1 << 20}});
  }
  return input;
}

}  // namespace

// One to eleven sweeps: no text on another, the ratios named in a legend
// of their own and the crossovers' marks explained, the band of tails
// longer than the file named, and a note where colours must repeat.
TEST(PlotLayoutSweep, RatiosHaveTheirOwnLegendAndNoTextsOverlap) {
  for (const int files : {1, 3, 6, 11}) {
    SCOPED_TRACE(files);
    const plot::PlotInput input = Sweeps(files);
    const Picture picture = ReadPicture(plot::SvgBytes(input));
    EXPECT_EQ(picture.height, plot::Height(input));
    const QRectF page(0, 0, plot::kWidth, picture.height);
    std::vector<QString> texts;
    for (std::size_t i = 0; i < picture.texts.size(); ++i) {
      const TextBox& a = picture.texts[i];
      texts.push_back(a.text);
      EXPECT_TRUE(page.contains(a.box)) << a.text.toStdString();
      for (std::size_t j = i + 1; j < picture.texts.size(); ++j)
        EXPECT_FALSE(a.box.intersects(picture.texts[j].box))
            << '"' << a.text.toStdString() << "\" and \"" << picture.texts[j].text.toStdString()
            << '"';
    }
    // A single file gets no such entry; with more files there must be exactly one for each.
    const int ratioEntries =
        static_cast<int>(std::count_if(texts.begin(), texts.end(), [](const QString& t) {
          return t.startsWith(QStringLiteral("record / stream · "));
        }));
    EXPECT_EQ(ratioEntries, files > 1 ? files : 0);
    // File 1 is the first without an interval, so dotted lines need explaining only from two files
    // on.
    const QString crossings = files > 1
                                  ? QStringLiteral(
                                        "where the fitted lines cross: dashed, its band the 95% "
                                        "interval; dotted, with none")
                                  : QStringLiteral(
                                        "where the fitted lines cross (dashed), its band the 95% "
                                        "interval");
    EXPECT_THAT(texts, Contains(crossings));
    EXPECT_THAT(texts, Contains(QStringLiteral("read the whole file")));
    const bool noted = std::any_of(texts.begin(), texts.end(), [](const QString& t) {
      return t.startsWith(QStringLiteral("colours repeat"));
    });
    EXPECT_EQ(noted, files > 10);
  }
}

TEST(PlotLayoutHeight, MoreRowsMakeATallerPictureNotThinnerRows) {
  // Starts at 0 so that the first height must be positive.
  int previous = 0;
  for (const int files : {1, 5, 10, 20}) {
    const int height = plot::Height(Files(files, Spread::Typical));
    EXPECT_GT(height, previous);
    previous = height;
  }
  EXPECT_GE(plot::Height(Files(20, Spread::Typical)),
            40 * plot::Layout::kMinRowHeight + 20 * 12 /* a caption line a file */);
}

TEST(PlotScale, AMillionRunsMakeASmallSvgThatSaysItsDotsAreASample) {
  plot::PlotInput input;
  input.groups.push_back({"stream", "runs.json", false, {}, {}, 0});
  // The reference must be done with before the second group is added: that push_back can move the
  // groups and leave it dangling.
  std::vector<double>& times = input.groups[0].measuredUs;
  times.reserve(1'000'000);
  // 7919 shares no factor with a million, so each time from 100 to 199.9999 comes up once, in
  // scattered order. The LL matters: the product reaches about 7.9 billion, too much for a 32-bit
  // int.
  for (int i = 0; i < 1'000'000; ++i)
    times.push_back(100 + static_cast<double>(i * 7919LL % 1'000'000) / 1e4);
  input.groups.push_back({"record", "runs.json", false, {150, 160, 170}, {}, 0});
  const QByteArray svg = plot::SvgBytes(input);
  EXPECT_LT(svg.size(), 2 * 1024 * 1024);
  const Picture picture = ReadPicture(svg);
  // The legend's three, the sample of the big row and all of the small one.
  EXPECT_EQ(picture.circles, 3 + 1000 + 3);
  std::vector<std::string> texts;
  for (const TextBox& text : picture.texts) texts.push_back(text.text.toStdString());
  EXPECT_THAT(texts, Contains("warm, 1,000,000 runs"));
  EXPECT_THAT(texts, Contains(HasSubstr("dots: 1,003 of 1,000,003 runs")));
  // Drawing again has to pick the same sample of dots, so the choice may not vary from call to
  // call.
  EXPECT_EQ(plot::SvgBytes(input), svg);
}
