#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFont>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Layout.h"
#include "Plot.h"
#include "PlotCommand.h"
#include "Program.h"
#include "Support.h"

using namespace testing_support;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

std::string RunLine(const std::string& action, double us, bool cold, bool warmup) {
  QJsonObject object{{"action", QString::fromStdString(action)},
                     {"ok", true},
                     {"elapsed_us", us},
                     {"heap_growth_bytes", 1024},
                     {"cold", cold},
                     {"warmup", warmup},
                     {"data_file", "/data/tailbench.txt"},
                     {"file_size", 52428800}};
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// Runs: stream 7 warm + 2 warm-up, record 5 cold, with a wide spread.
std::string SavedRuns() {
  std::string text = RunLine("stream", 9000, false, true) + RunLine("stream", 800, false, true);
  for (const double t : {150, 160, 155, 170, 152, 158, 400})
    text += RunLine("stream", t, false, false);
  for (const double t : {1200, 1100, 1300, 1250, 5000}) text += RunLine("record", t, true, false);
  return text;
}

// What the SVG holds: how many of each element, and every text.
struct SvgParts {
  std::map<std::string, int> elements;
  std::vector<std::string> texts;
  std::map<std::string, int> circlesByColour;
};

SvgParts Parse(const std::string& svg) {
  SvgParts parts;
  QXmlStreamReader xml(QByteArray::fromStdString(svg));
  std::vector<std::string> fills{""};
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const std::string name = xml.name().toString().toStdString();
      ++parts.elements[name];
      const QString fill = xml.attributes().value("fill").toString();
      fills.push_back(fill.isEmpty() ? fills.back() : fill.toStdString());
      if (name == "circle") {
        ++parts.circlesByColour[fills.back() == "none" ? "hollow" : fills.back()];
      }
      if (name == "text")
        parts.texts.push_back(xml.readElementText().toStdString()), fills.pop_back();
    } else if (xml.isEndElement()) {
      fills.pop_back();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return parts;
}

class PlotFiles : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = dir.Path(name);
    WriteAll(path, content);
    return path;
  }
  TempDir dir;
};

}  // namespace

TEST_F(PlotFiles, OneBoxPerActionAndKindAndOneDotPerRun) {
  const std::string runs = Write("runs.json", SavedRuns());
  const std::string out = dir.Path("runs.svg");
  const ProgramResult result = RunProgram({"plot", runs, "-o", out});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  SvgParts parts = Parse(ReadAll(out));
  // The background and one box for each of stream warm and record cold.
  EXPECT_EQ(parts.elements.at("rect"), 1 + 2);
  // 14 runs and the legend's three marks.
  EXPECT_EQ(parts.elements.at("circle"), 14 + 3);
  EXPECT_EQ(parts.circlesByColour["#1f77b4"], 7 + 1);
  EXPECT_EQ(parts.circlesByColour["#d62728"], 5 + 1);
  EXPECT_EQ(parts.circlesByColour["hollow"], 2 + 1);
  EXPECT_THAT(parts.texts, Contains("elapsed time per run (µs, logarithmic scale)"));
  EXPECT_THAT(parts.texts, Contains("stream · runs.json"));
  EXPECT_THAT(parts.texts, Contains("warm, 7 runs + 2 warm-up"));
  EXPECT_THAT(parts.texts, Contains("record · runs.json"));
  EXPECT_THAT(parts.texts, Contains("cold, 5 runs"));
  EXPECT_THAT(parts.texts, Contains("1,000"));
  EXPECT_THAT(parts.texts,
              Contains("runs.json: stream 7 warm, record 5 cold; data file 52,428,800 bytes"));
}

TEST_F(PlotFiles, TheCaptionSaysASavedVerdictInWords) {
  const struct {
    const char* token;
    QJsonValue cold;  // undefined: an output from before comparisons said
    const char* kind;
    const char* words;
  } cases[] = {{"a_faster", QJsonValue::Undefined, "", "stream is faster"},
               {"b_faster", true, ", cold", "record is faster"},
               {"no_difference", false, ", warm", "no difference at 95%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    QJsonObject comparison{{"comparison", true}, {"a", "stream"},   {"b", "record"},
                           {"ratio", 1.25},      {"ci_low", 1.125}, {"ci_high", 1.5},
                           {"verdict", c.token}};
    if (!c.cold.isUndefined()) comparison.insert("cold", c.cold);
    const std::string runs =
        Write("runs.json",
              SavedRuns() + QJsonDocument(comparison).toJson(QJsonDocument::Compact).toStdString() +
                  "\n");
    const std::string out = dir.Path("runs.svg");
    ASSERT_EQ(RunProgram({"plot", runs, "-o", out}).status, 0);
    EXPECT_THAT(
        Parse(ReadAll(out)).texts,
        Contains(std::string("runs.json") + c.kind +
                 ": record took 1.250× as long as stream (95% CI 1.125–1.500): " + c.words));
  }
}

TEST_F(PlotFiles, TheSameInputGivesTheSameBytes) {
  const std::string runs = Write("runs.json", SavedRuns());
  for (const char* extension : {".svg", ".png"}) {
    SCOPED_TRACE(extension);
    const std::string first = dir.Path(std::string("first") + extension);
    const std::string second = dir.Path(std::string("second") + extension);
    ASSERT_EQ(RunProgram({"plot", runs, "-o", first}).status, 0);
    ASSERT_EQ(RunProgram({"plot", runs, "-o", second}).status, 0);
    EXPECT_EQ(ReadAll(first), ReadAll(second));
    EXPECT_GT(ReadAll(first).size(), 1000u);
  }
  EXPECT_EQ(ReadAll(dir.Path("first.png")).substr(1, 3), "PNG");
}

TEST(PlotInput, TwoOutputsAreComparedInTheCaption) {
  std::vector<cli::SavedOutput> outputs(2);
  outputs[0].path = "/a/base.json";
  outputs[1].path = "new.json";
  for (int i = 0; i < 10; ++i)
    for (int side = 0; side < 2; ++side) {
      cli::SavedRun run;
      run.action = "stream";
      run.ok = true;
      run.elapsedUs = (100 + i) * (side ? 2 : 1);
      outputs[side].runs.push_back(run);
    }
  const plot::PlotInput input = cli::PlotInputOf(outputs);
  ASSERT_EQ(input.groups.size(), 2u);
  EXPECT_EQ(input.groups[0].file, "base.json");
  EXPECT_THAT(input.caption, Contains(HasSubstr("new.json against base.json, stream warm: "
                                                "2.000× (95% CI")));
  EXPECT_THAT(input.caption, Contains(HasSubstr("NEW is slower")));
}

TEST_F(PlotFiles, BadInputAndUnwritablePicturesLeaveNoFile) {
  const std::string runs = Write("runs.json", SavedRuns());
  const std::string bad = Write("bad.json", SavedRuns() + "{\"action\":");
  const std::string locked = dir.Path("locked");
  std::filesystem::create_directory(locked);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::vector<std::string> asNobody{"setpriv", "--reuid=nobody", "--regid=nogroup",
                                          "--clear-groups", "--"};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
    int lines;  // a usage error adds a hint at --help
    std::vector<std::string> wrapper;
  } cases[] = {
      {"cut short",
       {"plot", runs, bad, "-o", dir.Path("p.svg")},
       2,
       bad + ":15: the last line",
       1,
       {}},
      {"folder", {"plot", dir.path(), "-o", dir.Path("p.svg")}, 2, ": a folder", 1, {}},
      {"no output", {"plot", runs}, 2, "needs the picture to write, -o FILE", 2, {}},
      {"no input", {"plot", "-o", dir.Path("p.svg")}, 2, "needs at least one saved output", 2, {}},
      {"other extension",
       {"plot", runs, "-o", dir.Path("p.pdf")},
       2,
       "must end in .svg or .png",
       2,
       {}},
      {"folder not writable",
       {"plot", runs, "-o", locked + "/p.svg"},
       1,
       "tailbench plot: cannot write " + locked + "/p.svg: ",
       1,
       asNobody},
      {"no such folder",
       {"plot", runs, "-o", dir.Path("none/p.png")},
       1,
       "cannot write " + dir.Path("none/p.png"),
       1,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramSetup setup;
    setup.args = c.args;
    setup.wrapper = c.wrapper;
    const ProgramResult result = RunProgram(setup);
    EXPECT_EQ(result.status, c.status);
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.lines);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("p.svg")));
    EXPECT_TRUE(std::filesystem::is_empty(locked));
  }
}

namespace {

// A text of the SVG and the box its glyphs take, measured with the font the
// SVG names, as the picture measured it.
struct TextBox {
  QString text;
  QRectF box;
};

constexpr double kRounding = 0.01;

struct Picture {
  double height = 0;
  std::vector<TextBox> texts;
};

Picture ReadPicture(const QByteArray& svg) {
  Picture picture;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == QLatin1String("svg"))
      picture.height = attributes.value("viewBox").split(u' ').at(3).toDouble();
    if (xml.name() == QLatin1String("g") && attributes.hasAttribute("transform")) {
      EXPECT_EQ(attributes.value("transform"), QLatin1String("matrix(1,0,0,1,0,0)"));
    }
    if (xml.name() != QLatin1String("text")) continue;
    QFont font(attributes.value("font-family").toString());
    font.setPixelSize(attributes.value("font-size").toInt());
    font.setBold(attributes.value("font-weight").toInt() >= QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double x = attributes.value("x").toDouble(), y = attributes.value("y").toDouble();
    const QString text = xml.readElementText();
    // Lines of text touch at their full height; the SVG's coordinates keep
    // six digits, so boxes are taken a hair smaller than the glyphs' room.
    picture.texts.push_back({text, QRectF(x, y - metrics.ascent(), metrics.horizontalAdvance(text),
                                          metrics.ascent() + metrics.descent())
                                       .adjusted(kRounding, kRounding, -kRounding, -kRounding)});
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return picture;
}

enum class Spread { Typical, Equal, FarOutlier, SubMicrosecond, Nanoseconds };

// Times of a row: 50 runs, shaped by Spread; Seed moves them a little.
std::vector<double> Times(Spread spread, int seed) {
  std::vector<double> times;
  for (int i = 0; i < 50; ++i) {
    const double wobble = static_cast<double>((i * 37 + seed * 11) % 50) / 50;  // 0 to 0.98
    switch (spread) {
      case Spread::Typical:
        times.push_back(140 + 60 * wobble * wobble);
        break;
      case Spread::Equal:
        times.push_back(150);
        break;
      case Spread::FarOutlier:
        times.push_back(i == 0 && seed == 0 ? 1'000'000 : 149.9 + 0.2 * wobble);
        break;
      case Spread::SubMicrosecond:
        times.push_back(0.12 + 0.06 * wobble);
        break;
      case Spread::Nanoseconds:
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
    const std::string file = "/home/someone/benchmarks/" + std::string(f % 2 ? "after" : "before") +
                             "/machine-" + std::to_string(f) + "/runs.json";
    input.groups.push_back({"stream", file, false, Times(spread, f), {}, 0});
    input.groups.push_back({"record",
                            file,
                            true,
                            Times(spread, f + 1),
                            {151, 152},
                            static_cast<std::size_t>(f % 3 + 1) * 3});
    input.caption.push_back(file + ": stream 50 warm, record 50 cold; data file 52,428,800 bytes");
  }
  input.caption.push_back(
      "after/machine-1/runs.json against before/machine-0/runs.json, stream "
      "warm: 1.026× (95% CI 1.017–1.035): NEW is slower");
  return input;
}

bool IsNumber(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})*(\\.[0-9]+)?$"));
  return number.match(text).hasMatch();
}

double Value(QString text) { return text.remove(u',').toDouble(); }

// 1, 2 or 5 times a power of ten.
bool IsNiceStep(double step) {
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  return std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
         std::abs(mantissa - 5) < 1e-6;
}

class PlotLayout : public ::testing::TestWithParam<std::tuple<int, Spread>> {};

std::string LayoutCaseName(const ::testing::TestParamInfo<std::tuple<int, Spread>>& info) {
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

  std::vector<double> ticks;
  bool log = false;
  for (const TextBox& text : picture.texts) {
    if (IsNumber(text.text)) ticks.push_back(Value(text.text));
    log = log || text.text.contains(QLatin1String("logarithmic"));
  }
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_EQ(std::set<double>(ticks.begin(), ticks.end()).size(), ticks.size());
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    SCOPED_TRACE(ticks[i]);
    EXPECT_LT(ticks[i - 1], ticks[i]);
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
  ASSERT_EQ(labels.size(), input.groups.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(labels[i].toStdString());
    const std::string& file = input.groups[i].file;
    const QString tail = QString::fromStdString(file.substr(file.find("/machine-")));
    EXPECT_TRUE(labels[i].endsWith(tail));
    EXPECT_TRUE(labels[i].contains(QStringLiteral(" · /home/")) ||
                labels[i].contains(QStringLiteral(" · …/")));
  }
  EXPECT_THAT(texts, Contains(QStringLiteral("cold, 50 runs + 2 warm-up, 3 failed")));
  // Every word of the caption is drawn, in order, on the lines it wrapped to.
  QString caption;
  for (const std::string& line : input.caption) caption += QString::fromStdString(line) + u' ';
  const auto axisTitle = std::find_if(
      picture.texts.begin(), picture.texts.end(),
      [](const TextBox& t) { return t.text.startsWith(QLatin1String("elapsed time per run")); });
  ASSERT_NE(axisTitle, picture.texts.end());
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

TEST(PlotLayoutHeight, MoreRowsMakeATallerPictureNotThinnerRows) {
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
  std::vector<double>& times = input.groups[0].measuredUs;
  times.reserve(1'000'000);
  for (int i = 0; i < 1'000'000; ++i)
    times.push_back(100 + static_cast<double>(i * 7919LL % 1'000'000) / 1e4);
  input.groups.push_back({"record", "runs.json", false, {150, 160, 170}, {}, 0});
  const QByteArray svg = plot::SvgBytes(input);
  EXPECT_LT(svg.size(), 2 * 1024 * 1024);
  SvgParts parts = Parse(svg.toStdString());
  // The legend's three, the sample of the big row and all of the small one.
  EXPECT_EQ(parts.elements.at("circle"), 3 + 1000 + 3);
  EXPECT_THAT(parts.texts, Contains("warm, 1,000,000 runs"));
  EXPECT_THAT(parts.texts, Contains(HasSubstr("dots: 1,003 of 1,000,003 runs")));
  EXPECT_EQ(plot::SvgBytes(input), svg);
}
