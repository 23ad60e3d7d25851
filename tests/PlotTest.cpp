/*
 * Checks the way from saved benchmark output to a picture at two levels. The PlotFiles tests write
 * saved output into a temporary folder, run the real program on it, and look at its status, its
 * messages and the parsed SVG. The PlotInput tests feed saved::SavedGroups by hand and look at the
 * rows, caption lines and ratio series that saved::PlotInputOf makes of them, or call the naming
 * functions directly. Several tests also prove that a refused plot leaves no picture and keeps its
 * input whole.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CliOutput.h"
#include "Plot.h"
#include "PlotCommand.h"
#include "Program.h"
#include "Support.h"
#include "SysFault.h"

using namespace testing_support;
using rtl::sys::Call;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Gives one successful read run as a line of compact JSON. The newline is part of the format:
// tests join these lines into files, and an error message counts them.
std::string RunLine(const std::string& action, double us, bool cold, bool warmup) {
  QJsonObject object{{"action", QString::fromStdString(action)},
                     {"run", 1},
                     {"runs", 1},
                     {"ok", true},
                     {"time_text", "0 msec"},
                     {"heap_text", "1 kbyte"},
                     {"error", QJsonValue(QJsonValue::Null)},
                     {"elapsed_us", us},
                     {"heap_growth_bytes", 1024},
                     {"cold", cold},
                     {"warmup", warmup},
                     {"data_file", "/data/tailbench.txt"},
                     {"file_size", 52428800}};
  return QJsonDocument(testing_support::WithEveryRunField(object))
             .toJson(QJsonDocument::Compact)
             .toStdString() +
         "\n";
}

// Runs: stream 7 warm + 2 warm-up, record 5 cold, with a wide spread.
std::string SavedRuns() {
  // The two warm-up runs, at 9000 and 800, come first. Together with the strays at 400 and 5000
  // they stretch the times from 150 to 9000, which the first test expects on a logarithmic axis.
  // The text has 2 + 7 + 5 = 14 lines.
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
  // Keyed by the fill in force at the circle, its own or one inherited from a group; a fill of
  // "none" is counted as "hollow".
  std::map<std::string, int> circlesByColour;
};

SvgParts Parse(const std::string& svg) {
  SvgParts parts;
  QXmlStreamReader xml(QByteArray::fromStdString(svg));
  // A stack of the fill in force, one entry for each open element over an empty base, so that a
  // circle without a fill takes that of the nearest element around it that names one.
  std::vector<std::string> fills{""};
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const std::string name = xml.name().toString().toStdString();
      ++parts.elements[name];
      const QString fill = xml.attributes().value("fill").toString();
      // Every start pushes, even without a fill of its own, so that every end can pop.
      fills.push_back(fill.isEmpty() ? fills.back() : fill.toStdString());
      if (name == "circle") {
        ++parts.circlesByColour[fills.back() == "none" ? "hollow" : fills.back()];
      }
      // readElementText consumes the closing tag, so the loop does not see this element's end and
      // its entry must be popped here. Otherwise a text's fill would leak to the elements after
      // it.
      if (name == "text")
        parts.texts.push_back(xml.readElementText().toStdString()), fills.pop_back();
    } else if (xml.isEndElement()) {
      fills.pop_back();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return parts;
}

// Each test gets a fresh fixture and so a folder of its own, which lets the tests reuse names such
// as runs.json. Write returns the full path, ready to pass to the program.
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
  // Stops on failure, with the program's own message, since there may be no picture to parse.
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  SvgParts parts = Parse(ReadAll(out));
  // The background and one box for each of stream warm and record cold.
  EXPECT_EQ(parts.elements.at("rect"), 1 + 2);
  // 14 runs and the legend's three marks.
  EXPECT_EQ(parts.elements.at("circle"), 14 + 3);
  // Filled blue dots are warm runs, red ones cold runs and hollow ones warm-up runs, each with one
  // mark in the legend: 8 + 6 + 3 makes the 17 circles above.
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
    // The verdict as saved. The words are expected to follow it and not the ratio: all cases share
    // a ratio of 1.25, yet "b_faster" says record is faster.
    const char* token;
    QJsonValue cold;  // undefined: an output from before comparisons said
    // What stands between the file's name and the colon, empty when the output does not say
    // whether the runs were cold.
    const char* kind;
    const char* words;
  } cases[] = {{"a_faster", QJsonValue::Undefined, "", "stream is faster"},
               {"b_faster", true, ", cold", "record is faster"},
               {"no_difference", false, ", warm", "no difference at 95%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    // The ratio is b over a, so 1.25 reads as record taking 1.250× as long as stream. These
    // numbers are exact in binary, so printing three decimals rounds nothing.
    QJsonObject comparison{{"comparison", true}, {"a", "stream"},   {"b", "record"},
                           {"ratio", 1.25},      {"ci_low", 1.125}, {"ci_high", 1.5},
                           {"verdict", c.token}};
    // An undefined value leaves the key out altogether, which is not the same as saving it as null
    // or false.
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

// A run of too few rounds saved its comparison with no interval and no verdict.
TEST_F(PlotFiles, TheCaptionSaysASavedComparisonHadTooFewRounds) {
  // The ratio is still there while both ends of the interval and the verdict are null. The caption
  // has to keep the ratio and give the reason in place of a verdict.
  const QJsonObject comparison{{"comparison", true},
                               {"a", "stream"},
                               {"b", "record"},
                               {"ratio", 1.25},
                               {"ci_low", QJsonValue::Null},
                               {"ci_high", QJsonValue::Null},
                               {"verdict", QJsonValue::Null},
                               {"cold", false}};
  const std::string runs = Write(
      "runs.json",
      SavedRuns() + QJsonDocument(comparison).toJson(QJsonDocument::Compact).toStdString() + "\n");
  const std::string out = dir.Path("runs.svg");
  ASSERT_EQ(RunProgram({"plot", runs, "-o", out}).status, 0);
  EXPECT_THAT(Parse(ReadAll(out)).texts,
              Contains("runs.json, warm: record took 1.250× as long as stream: too few runs for "
                       "a 95% interval"));
}

TEST_F(PlotFiles, TheSameInputGivesTheSameBytes) {
  const std::string runs = Write("runs.json", SavedRuns());
  // Both formats are covered, as anything that varies between runs, such as a time stamp or a
  // random sample, would change the bytes of either.
  for (const char* extension : {".svg", ".png"}) {
    SCOPED_TRACE(extension);
    const std::string first = dir.Path(std::string("first") + extension);
    const std::string second = dir.Path(std::string("second") + extension);
    ASSERT_EQ(RunProgram({"plot", runs, "-o", first}).status, 0);
    ASSERT_EQ(RunProgram({"plot", runs, "-o", second}).status, 0);
    EXPECT_EQ(ReadAll(first), ReadAll(second));
    // Two empty files would be equal too, so the picture must also have some size.
    EXPECT_GT(ReadAll(first).size(), 1000u);
  }
  // A PNG file starts with one byte outside ASCII followed by the letters PNG, hence the offset of
  // 1.
  EXPECT_EQ(ReadAll(dir.Path("first.png")).substr(1, 3), "PNG");
}

TEST(PlotInput, TwoOutputsAreComparedInTheCaption) {
  std::vector<saved::SavedGroups> outputs{saved::SavedGroups("/a/base.json", true),
                                          saved::SavedGroups("new.json", true)};
  for (int i = 0; i < 10; ++i)
    for (int side = 0; side < 2; ++side) {
      saved::SavedRun run;
      run.action = "stream";
      run.ok = true;
      // The base takes 100 to 109 µs and the new output exactly twice that, 200 to 218, so the
      // ratio has to come out as 2.000.
      run.elapsedUs = (100 + i) * (side ? 2 : 1);
      outputs[side].Run(run);
    }
  // Only the action is set, so this run has not ended well and has no time. Adding it twice must
  // raise the failed count to 2 and leave the ten measured times alone.
  saved::SavedRun failed;
  failed.action = "stream";
  outputs[1].Run(failed);
  outputs[1].Run(failed);
  const plot::PlotInput input = saved::PlotInputOf(outputs);
  ASSERT_EQ(input.groups.size(), 2u);
  // The folder is dropped, because the file names alone already tell the two outputs apart.
  EXPECT_EQ(input.groups[0].file, "base.json");
  EXPECT_EQ(input.groups[0].failedRuns, 0u);
  EXPECT_EQ(input.groups[1].failedRuns, 2u);
  EXPECT_EQ(input.groups[1].measuredUs.size(), 10u);
  EXPECT_THAT(input.caption, Contains(HasSubstr("new.json against base.json, stream warm: NEW took "
                                                "2.000× as long as BASE (95% CI")));
  EXPECT_THAT(input.caption, Contains(HasSubstr("): BASE is faster")));
  // The comparison works on the times' logarithms in place: the boxes still
  // get the times.
  EXPECT_DOUBLE_EQ(
      *std::min_element(input.groups[0].measuredUs.begin(), input.groups[0].measuredUs.end()), 100);
  EXPECT_NEAR(
      *std::max_element(input.groups[1].measuredUs.begin(), input.groups[1].measuredUs.end()), 218,
      1e-9);
  // Standard input and standard output are two streams, never one file.
  EXPECT_EQ(saved::InputAtOutput({"-"}, "-").kind, saved::OutputCheck::Kind::Apart);
}

// Two outputs made on different machines say so under their comparison;
// the same machine, or an output that does not say, adds nothing.
TEST(PlotInput, TheCaptionSaysWhatDiffersWhereTheyRan) {
  const struct {
    const char* name;
    std::optional<std::string> baseHost, newHost;
    const char* line;  // empty: none
  } cases[] = {
      {"another host", "ci-7", "ci-9", "new.json differs from base.json: host ci-7 → ci-9"},
      {"the same host", "ci-7", "ci-7", ""},
      {"an older output", "ci-7", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<saved::SavedGroups> outputs{saved::SavedGroups("base.json", true),
                                            saved::SavedGroups("new.json", true)};
    for (int side = 0; side < 2; ++side) {
      const std::optional<std::string>& host = side ? c.newHost : c.baseHost;
      // Without a host no context is added at all, which stands for an output that does not say
      // where it ran.
      if (host) {
        saved::SavedContext context;
        context.host = *host;
        context.system = "Linux";
        outputs[side].Context(context);
      }
      for (int i = 0; i < 10; ++i) {
        saved::SavedRun run;
        run.action = "stream";
        run.ok = true;
        // Both sides get the same times, so the host is the only thing that can differ.
        run.elapsedUs = 100 + i;
        outputs[side].Run(run);
      }
    }
    const plot::PlotInput input = saved::PlotInputOf(outputs);
    // Looks for the word with spaces around it, so that any line about a difference is caught,
    // whatever it says.
    const auto differs =
        std::find_if(input.caption.begin(), input.caption.end(),
                     [](const std::string& l) { return l.find(" differs ") != std::string::npos; });
    // Tests the first character: an empty string means that no such line may appear.
    if (*c.line) {
      ASSERT_NE(differs, input.caption.end());
      EXPECT_EQ(*differs, c.line);
    } else {
      // The message is built only if the check fails, and then the iterator points at a real line,
      // so reading through it is valid.
      EXPECT_EQ(differs, input.caption.end()) << *differs;
    }
  }
}

namespace {

// A saved output of ten warm runs of each action at each tail, Factor times
// slower, said to have run on Host on a file system of FsType.
saved::SavedGroups Output(const std::string& path, const std::vector<std::int64_t>& tails,
                          double factor = 1, const std::string& host = "ci-7",
                          const std::string& fsType = "ext4",
                          std::optional<std::int64_t> fileSize = std::nullopt) {
  // Both actions get the same times, so within one output neither is faster. The context goes in
  // before the runs and the session is ended after the last of them.
  saved::SavedGroups output(path, true);
  saved::SavedContext context;
  context.host = host;
  context.fileSystem = fsType;
  output.Context(context);
  for (const std::int64_t tail : tails)
    for (const char* action : {"stream", "record"})
      for (int i = 0; i < 10; ++i) {
        saved::SavedRun run;
        run.action = action;
        run.ok = true;
        // Stored with each run, as the tail is what separates the sizes of a sweep.
        run.tailSize = tail;
        run.fileSize = fileSize;
        // The time grows by 1 µs per KiB of tail: with a factor of 1, a 4 KiB tail takes 104 to
        // 113 µs and a 1 MiB tail 1124 to 1133.
        run.elapsedUs = (100 + i + static_cast<double>(tail) / 1024) * factor;
        output.Run(run);
      }
  output.EndSession();
  return output;
}

// Picks the lines about differences out of the caption in their order, so that a test can demand
// an exact list and notice a line too many.
std::vector<std::string> DiffersLines(const plot::PlotInput& input) {
  std::vector<std::string> lines;
  for (const std::string& line : input.caption)
    if (line.find(" differs from ") != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace

// Every file after the first is set against the first, as compare sets
// each NEW against BASE, whether the files are runs or sweeps.
TEST(PlotInput, WhatDiffersIsSaidOfEveryFileAgainstTheFirst) {
  for (const bool sweep : {false, true}) {
    SCOPED_TRACE(sweep ? "sweeps" : "runs");
    // Three tails make the output a sweep, while a single one makes it plain runs.
    const std::vector<std::int64_t> tails =
        sweep ? std::vector<std::int64_t>{4096, 65536, 1048576} : std::vector<std::int64_t>{4096};
    // b.json is twice as slow but ran in the same place, so it gets no line. c.json differs in
    // host and file system, and its line must name a.json, not its neighbour b.json.
    std::vector<saved::SavedGroups> outputs{Output("a.json", tails), Output("b.json", tails, 2),
                                            Output("c.json", tails, 1, "ci-9", "tmpfs")};
    EXPECT_THAT(DiffersLines(saved::PlotInputOf(outputs)),
                ::testing::ElementsAre("c.json differs from a.json: host ci-7 → ci-9; file "
                                       "system ext4 (unknown) → tmpfs (unknown)"));
    // With only the file system changed, the line must leave the host out.
    std::vector<saved::SavedGroups> two{Output("ext4.json", tails),
                                        Output("tmpfs.json", tails, 1, "ci-7", "tmpfs")};
    EXPECT_THAT(DiffersLines(saved::PlotInputOf(two)),
                ::testing::ElementsAre("tmpfs.json differs from ext4.json: file system ext4 "
                                       "(unknown) → tmpfs (unknown)"));
  }
}

// Runs of different tails: each row says its tail, and the caption says
// why nothing was compared.
TEST(PlotInput, RowsOfDifferentTailsSayTheirTail) {
  std::vector<saved::SavedGroups> apart{Output("one4.json", {4096}), Output("one64.json", {65536})};
  const plot::PlotInput input = saved::PlotInputOf(apart);
  // Two files with two actions each give four rows in the order of the files, so row 0 belongs to
  // the 4 KiB output and row 3 to the 64 KiB one.
  ASSERT_EQ(input.groups.size(), 4u);
  EXPECT_EQ(input.groups[0].tailBytes, 4096);
  EXPECT_EQ(input.groups[3].tailBytes, 65536);
  EXPECT_THAT(input.caption,
              Contains("no comparison: the tail sizes differ: one4.json read tails of 4 KiB, "
                       "one64.json of 64 KiB; only runs of the same tail compare"));
  EXPECT_THAT(input.caption, Contains(HasSubstr("one4.json: stream 10 warm of a 4 KiB tail")));
  const QByteArray svg = plot::SvgBytes(input);
  // Searches the raw bytes, which works because the label is written to the SVG as one unbroken
  // text.
  EXPECT_TRUE(svg.contains("warm, 10 runs, tail 64 KiB"));

  // With the same tail everywhere the rows leave it out, and the comparison that was refused above
  // is made.
  std::vector<saved::SavedGroups> same{Output("a.json", {4096}), Output("b.json", {4096}, 2)};
  const plot::PlotInput alike = saved::PlotInputOf(same);
  EXPECT_FALSE(alike.groups[0].tailBytes);
  EXPECT_THAT(alike.caption, Contains(HasSubstr("b.json against a.json, stream warm: NEW took")));
}

// A sweep's crossover line in words and in the picture, as the line says it.
TEST(PlotInput, ASweepsCrossoverIsDrawnAsItsLineSaysIt) {
  // Both models cover 4 KiB to 1 MiB. The cases set them beside crossovers that say something
  // else, to show that the crossover decides what is said and drawn.
  saved::SavedModel stream{"stream", 5, 100, 4096, 1048576};
  saved::SavedModel record{"record", 7, 101, 4096, 1048576};
  const struct {
    const char* name;
    std::vector<saved::SavedModel> models;
    saved::SavedCrossover crossover;
    const char* line;
    // Drawn means that the picture gets a crossover at all; firm means that the crossover also has
    // an interval. A crossing can be drawn without being firm, but not the other way round.
    bool drawn, firm;
  } cases[] = {
      {"too few sizes for a model",
       {},
       {"stream", "record", false, std::nullopt, std::nullopt, std::nullopt},
       "s.json: record and stream: too few sizes for a model (2 sizes swept, 3 or more needed)",
       false,
       false},
      // The run's own sentence, whatever the two models would say.
      {"not shown to cross, in the run's words",
       {stream, record},
       {"stream", "record", false, std::nullopt, std::nullopt, std::nullopt,
        "record and stream are not shown to cross between 4 KiB and 1 MiB: their fitted "
        "difference, record − stream, may be flat"},
       "s.json: record and stream are not shown to cross between 4 KiB and 1 MiB: their fitted "
       "difference, record − stream, may be flat",
       false,
       false},
      {"a crossing in the run's words",
       {stream, {"record", 7, 90, 4096, 1048576}},
       {"stream", "record", true, 190000, 100000, 400000,
        "record and stream cross at 0.181 MiB (95% CI 0.0954 MiB–0.381 MiB)"},
       "s.json: record and stream cross at 0.181 MiB (95% CI 0.0954 MiB–0.381 MiB)",
       true,
       true},
      // Lines without the sentence: the sides the run named, never the models' own.
      {"apart throughout, without the sentence",
       {stream, record},
       {"stream", "record", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        "a_faster", "a_faster"},
       "s.json: record and stream are not shown to cross inside the sizes swept: stream is "
       "faster throughout",
       false,
       false},
      {"no side named, without the sentence",
       {stream, record},
       {"stream", "record", false, -7e6, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        "a_faster"},
       "s.json: record and stream are not shown to cross inside the sizes swept",
       false,
       false},
      {"a crossing with its interval",
       {stream, {"record", 7, 90, 4096, 1048576}},
       {"stream", "record", true, 190000, 100000, 400000},
       "s.json: record and stream cross at 186 KiB (95% CI 97.7 KiB–391 KiB)",
       true,
       true},
      {"a crossing whose slope may be 0",
       {stream, {"record", 7, 90, 4096, 1048576}},
       {"stream", "record", true, 190000, std::nullopt, std::nullopt},
       "s.json: record and stream cross at 186 KiB, drawn dotted: no 95% interval, the "
       "difference's slope may be 0",
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases without models get two sizes, which is what "2 sizes swept" in their line counts; the
    // others get three. In the lines worded here, 190000 bytes reads as 186 KiB, since 190000 /
    // 1024 is about 185.5.
    const std::vector<std::int64_t> tails = c.models.empty()
                                                ? std::vector<std::int64_t>{4096, 65536}
                                                : std::vector<std::int64_t>{4096, 65536, 1048576};
    std::vector<saved::SavedGroups> outputs{Output("s.json", tails)};
    // Models go in before the crossover that refers to them by action.
    for (const saved::SavedModel& m : c.models) outputs[0].Model(m);
    outputs[0].Crossover(c.crossover);
    // A comparison at one size joins the crossover of the same pair of actions; the two must end
    // up in a single ratio series, not in one each.
    saved::SavedComparison size;
    size.a = "stream";
    size.b = "record";
    size.ratio = 1.1;
    size.tailSize = 4096;
    outputs[0].Comparison(size);
    const plot::PlotInput input = saved::PlotInputOf(outputs);
    EXPECT_THAT(input.caption, Contains(c.line));
    ASSERT_EQ(input.ratios.size(), 1u);
    EXPECT_EQ(input.ratios[0].crossover.has_value(), c.drawn);
    // The interval is looked at only when a crossover should be there, as reading through an empty
    // optional is undefined.
    if (c.drawn) EXPECT_EQ(input.ratios[0].crossover->lowBytes.has_value(), c.firm);
  }
}

// Tails longer than the file read it whole: drawn at their tails in a band
// past the file's size, which the caption names, from the sweep's own lines
// or else from its runs.
TEST(PlotInput, TailsLongerThanTheFileAreDrawnAsWholeFileReads) {
  constexpr std::int64_t kMiB = 1 << 20;
  // Each tail is four times the one before, so a file of 8 MiB lies between the second and the
  // third.
  const std::vector<std::int64_t> tails{kMiB, 4 * kMiB, 16 * kMiB, 64 * kMiB};
  const struct {
    const char* name;
    std::optional<std::int64_t> fileSize;             // every run's
    std::optional<saved::SavedWholeFile> linesWhole;  // the crossover line's
    // The size at which the band starts, or nothing if no tail is longer than the file.
    std::optional<double> bytes;
    // The tails that belong in the band. A tail equal to the file's size is not longer: with a
    // file of 64 MiB the 64 MiB tail stays out and no band is drawn.
    std::vector<double> longer;
    // Null in the cases without a band, where it is not read.
    const char* line;
  } cases[] = {
      {"from the runs",
       8 * kMiB,
       std::nullopt,
       8.0 * kMiB,
       {16.0 * kMiB, 64.0 * kMiB},
       "s.json: 16 MiB and 64 MiB are longer than the file: each read it whole, 8,388,608 bytes, "
       "and are drawn at their tails in the grey band past the file's size"},
      {"from the sweep's lines",
       std::nullopt,
       saved::SavedWholeFile{32 * kMiB, 64 * kMiB},
       32.0 * kMiB,
       {64.0 * kMiB},
       "s.json: 64 MiB is longer than the file: it read it whole, 33,554,432 bytes, and is drawn "
       "at its tail in the grey band past the file's size; the fits take it once, as 32 MiB"},
      {"every tail in the file", 64 * kMiB, std::nullopt, std::nullopt, {}, nullptr},
      {"a file of no known size", std::nullopt, std::nullopt, std::nullopt, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file's size goes into every run; when it is absent, the whole-file entry set on the
    // crossover below is the only source left.
    std::vector<saved::SavedGroups> outputs{Output("s.json", tails, 1, "ci-7", "ext4", c.fileSize)};
    saved::SavedCrossover crossover{"stream",
                                    "record",
                                    false,
                                    std::nullopt,
                                    std::nullopt,
                                    std::nullopt,
                                    "record and stream are not shown to cross"};
    // Set apart from the initializer above, which stops at the sentence. In the case that has it,
    // it gives a file of 32 MiB and the 64 MiB tail that was longer.
    crossover.wholeFile = c.linesWhole;
    outputs[0].Crossover(crossover);
    const plot::PlotInput input = saved::PlotInputOf(outputs);
    // The size check must stop the test, as the lines below index the first entry.
    ASSERT_EQ(input.wholeFiles.size(), c.bytes ? 1u : 0u);
    if (c.bytes) {
      EXPECT_EQ(input.wholeFiles[0].file, "s.json");
      EXPECT_EQ(input.wholeFiles[0].bytes, *c.bytes);
      EXPECT_EQ(input.wholeFiles[0].tails, c.longer);
      EXPECT_THAT(input.caption, Contains(c.line));
    }
    // Without a band the caption must not mention one in any wording, so only the common phrase is
    // searched for.
    if (!c.bytes) EXPECT_THAT(input.caption, Not(Contains(HasSubstr("longer than the file"))));
  }
}

TEST(PlotInput, FilesAreToldApartByTheShortestEndsOfTheirPaths) {
  const struct {
    // Names grow from the right only as far as needed, and each path on its own: "/x/a/r.json" and
    // "/y/a/r.json" share their last two parts and so take three, while "/y/b.json" beside them
    // needs just one.
    std::vector<std::string> paths;
    // Equal paths stay equal, as no longer ending could part them. Doubled slashes shrink to one,
    // "-" becomes words, and a byte that is not valid text is written as an escape such as \xff.
    std::vector<std::string> names;
  } cases[] = {
      {{"runs.json"}, {"runs.json"}},
      {{"/home/me/runs.json"}, {"runs.json"}},
      {{"before/runs.json", "after/runs.json"}, {"before/runs.json", "after/runs.json"}},
      {{"/x/a/r.json", "/y/a/r.json", "/y/b.json"}, {"x/a/r.json", "y/a/r.json", "b.json"}},
      {{"r.json", "sub/r.json"}, {"r.json", "sub/r.json"}},
      {{"./r.json", "sub//r.json"}, {"./r.json", "sub/r.json"}},
      {{"r.json", "r.json"}, {"r.json", "r.json"}},
      {{"-", "a.json"}, {"standard input", "a.json"}},
      {{"d\xff/r.json", "e/r.json"}, {"d\\xff/r.json", "e/r.json"}},
  };
  for (const auto& c : cases) EXPECT_EQ(saved::DistinctNames(c.paths), c.names) << c.paths[0];
}

TEST(PlotInput, RunSetsAreNamedByLabelOrByTheHostWherePathsTellNothing) {
  const std::optional<std::string> none;
  const struct {
    std::vector<std::string> paths;
    // One entry for each path, empty where the output does not name its host.
    std::vector<std::optional<std::string>> hosts;
    // May be shorter than the paths; the inputs left over are named as if no labels had been
    // given.
    std::vector<std::string> labels;
    // A pipe's path ends in a bare number, so the host replaces it. If two pipes share a host, the
    // number comes back in brackets, as in "ci-7 (63)", and without a host the number stands
    // alone.
    std::vector<std::string> names;
  } cases[] = {
      {{"/dev/fd/63", "/dev/fd/62"}, {"ci-7", "ci-9"}, {}, {"ci-7", "ci-9"}},
      {{"/proc/self/fd/11", "-"}, {"ci-7", "ci-9"}, {}, {"ci-7", "ci-9"}},
      {{"/dev/fd/63", "/dev/fd/62"}, {"ci-7", "ci-7"}, {}, {"ci-7 (63)", "ci-7 (62)"}},
      {{"/dev/fd/63", "/dev/fd/62"}, {none, "ci-9"}, {}, {"63", "ci-9"}},
      // A path of the user's tells more than the host.
      {{"before/runs.json", "after/runs.json"},
       {"ci-7", "ci-9"},
       {},
       {"before/runs.json", "after/runs.json"}},
      // Labels name the first inputs, in order.
      {{"/dev/fd/63", "/dev/fd/62", "c.json"},
       {"ci-7", "ci-9", none},
       {"old"},
       {"old", "ci-9", "c.json"}},
      {{"a.json", "b.json"}, {none, none}, {"x", "y"}, {"x", "y"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(saved::SetNames(c.paths, c.hosts, c.labels), c.names) << c.paths[0];
}

TEST_F(PlotFiles, RowsTakeTheirLabelsOrTheHostOfAPipe) {
  // This output keeps the context line's own host, which the first case expects to see as ci-7;
  // the other sets its host to ci-9.
  const std::string a = Write("a.json", SavedContextLine() + SavedRuns());
  const std::string b = Write("b.json", SavedContextLine({{"host", "ci-9"}}) + SavedRuns());
  const std::string out = dir.Path("p.svg");
  const struct {
    std::vector<std::string> labels;
    const char* first;
    const char* second;
  } cases[] = {{{}, "stream · ci-7", "stream · ci-9"},
               {{"--label", "before"}, "stream · before", "stream · ci-9"},
               {{"--label", "before", "--label", "after"}, "stream · before", "stream · after"}};
  for (const auto& c : cases) {
    ProgramSetup setup;
    // Bash replaces each <(…) with a path such as /dev/fd/63, which is how the program comes to
    // see pipes instead of file names. The program becomes $0 and its arguments "$@", so the
    // inputs and -o follow the labels on the command line.
    setup.wrapper = {"/bin/bash", "-c",
                     "exec \"$0\" \"$@\" <(cat '" + a + "') <(cat '" + b + "') -o '" + out + "'"};
    setup.args = {"plot"};
    // Labels follow the subcommand; the two inputs and the output are added by the shell.
    setup.args.insert(setup.args.end(), c.labels.begin(), c.labels.end());
    const ProgramResult result = RunProgram(setup);
    ASSERT_EQ(result.status, 0) << result.err;
    const SvgParts parts = Parse(ReadAll(out));
    EXPECT_THAT(parts.texts, Contains(c.first));
    EXPECT_THAT(parts.texts, Contains(c.second));
  }
}

TEST_F(PlotFiles, RefusesAnInputThatHasNothingToDrawOrIsTheOutput) {
  const std::string runs = Write("runs.json", SavedRuns());
  // Three read runs that all failed: the file is valid and not empty, yet holds no time to draw.
  std::string failed;
  for (int i = 0; i < 3; ++i)
    failed +=
        R"({"action":"stream","run":1,"runs":1,"ok":false,"time_text":"---","heap_text":null,)"
        R"("elapsed_us":null,"heap_growth_bytes":null,"cold":false,"data_file":"/none",)"
        R"("file_size":null,"error":"No data file."})"
        "\n";
  const std::string nothing = Write("failed.json", failed);
  // The good input does not save the plot. One input with nothing to draw refuses the whole
  // picture, and the message names that input.
  const ProgramResult empty = RunProgram({"plot", runs, nothing, "-o", dir.Path("p.svg")});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err,
            "tailbench plot: " + nothing + ": nothing to draw, no read run that ended well\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("p.svg")));

  // A hard link is the same file under a name that shares nothing with the input's, so comparing
  // paths would not notice it; the files themselves have to be compared.
  const std::string linked = dir.Path("runs.svg");
  std::filesystem::create_hard_link(runs, linked);
  // The second spelling leads to the same link through "/./".
  for (const std::string& output : {linked, runs.substr(0, runs.rfind('/')) + "/./runs.svg"}) {
    const ProgramResult same = RunProgram({"plot", runs, "-o", output});
    EXPECT_EQ(same.status, 2);
    EXPECT_EQ(same.err, "tailbench plot: -o " + output + " is the input " + runs +
                            "; the picture would overwrite it\n");
    // The refusal has to come before the output is opened for writing, which would already have
    // emptied the input.
    EXPECT_EQ(ReadAll(runs), SavedRuns());
  }
}

// The check that the picture does not overwrite an input fails closed: a
// path that cannot be looked at refuses the picture rather than counting as
// another file.
TEST_F(PlotFiles, AnIdentityCheckThatCannotBeMadeRefusesThePicture) {
  using Kind = saved::OutputCheck::Kind;
  const std::string runs = Write("runs.json", SavedRuns());
  const std::string other = dir.Path("p.svg");
  const std::string missing = dir.Path("missing.json");
  const struct {
    const char* name;
    std::vector<std::string> inputs;
    std::string output;
    // The call to break, which of its uses fails, counted from 1, and the error it reports.
    // Failing the first Stat hits the output and failing the second hits the input, so the output
    // is looked at first; "-" goes through Fstat instead.
    std::optional<rtl::sys::Fault> fault;
    Kind kind;
    // The path that could not be looked at, or the input found to be the output; empty when they
    // are apart.
    std::string path;
    int error;
  } cases[] = {
      {"output unknown",
       {runs},
       runs,
       rtl::sys::Fault{Call::Stat, 1, EIO},
       Kind::Unknown,
       runs,
       EIO},
      {"input unknown",
       {runs},
       other,
       rtl::sys::Fault{Call::Stat, 2, EOVERFLOW},
       Kind::Unknown,
       runs,
       EOVERFLOW},
      {"standard output unknown",
       {runs},
       "-",
       rtl::sys::Fault{Call::Fstat, 1, EBADF},
       Kind::Unknown,
       "-",
       EBADF},
      {"no output yet", {runs}, other, std::nullopt, Kind::Apart, "", 0},
      // An input that is not there fails when it is read, before anything is drawn.
      {"no input", {missing}, runs, std::nullopt, Kind::Apart, "", 0},
      {"the same file", {other, runs}, runs, std::nullopt, Kind::SameFile, runs, 0},
  };
  for (const auto& c : cases) {
    if (c.fault) rtl::sys::Inject(*c.fault);
    const saved::OutputCheck check = saved::InputAtOutput(c.inputs, c.output);
    // Cleared before the checks, so that a fault that did not fire cannot strike the next case.
    rtl::sys::ClearFault();
    EXPECT_EQ(check.kind, c.kind) << c.name;
    EXPECT_EQ(check.path, c.path) << c.name;
    EXPECT_EQ(check.error, c.error) << c.name;
    // The output flag tells which side could not be looked at. It stays false when the files are
    // the same, although the path then equals the output as well.
    EXPECT_EQ(check.output, c.kind == Kind::Unknown && c.path == c.output) << c.name;
  }

  // The real program, its look at the output (the input under another name)
  // failing: the input stays whole.
  const std::string linked = dir.Path("runs.svg");
  std::filesystem::create_hard_link(runs, linked);
  ProgramSetup setup;
  setup.args = {"plot", runs, "-o", linked};
  // Strace makes each look at this one path fail with EIO and leaves the other files alone. Both
  // system calls are named because which of them a stat becomes depends on the C library. The
  // trace goes to /dev/null and -qq silences strace's own notes, as the program's messages are
  // compared word for word below.
  setup.wrapper = {"strace",
                   "-f",
                   "-qq",
                   "-o",
                   "/dev/null",
                   "-P",
                   linked,
                   "-e",
                   "trace=newfstatat,statx",
                   "-e",
                   "inject=newfstatat,statx:error=EIO",
                   "--"};
  // The sanitizer build's leak check cannot run under a tracer.
  setup.env = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  const ProgramResult refused = RunProgram(setup);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "tailbench plot: cannot tell whether -o " + linked +
                             " is one of the inputs: " + linked +
                             ": Input/output error; nothing was drawn\n");
  // The output is a link to the input, so anything written to it would show here.
  EXPECT_EQ(ReadAll(runs), SavedRuns());
}

TEST_F(PlotFiles, BadInputAndUnwritablePicturesLeaveNoFile) {
  const std::string runs = Write("runs.json", SavedRuns());
  const std::string bad = Write("bad.json", SavedRuns() + "{\"action\":");
  const std::string locked = dir.Path("locked");
  std::filesystem::create_directory(locked);
  // Read and enter, but no writing, for everyone. Root would get past this, so the case that uses
  // the folder runs the program as nobody.
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  // The temporary folder is opened to other users, since nobody has to pass through it to reach
  // both the input and the locked folder.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // Changing the user this way needs root, so the test expects to be started with such rights.
  const std::vector<std::string> asNobody{"setpriv", "--reuid=nobody", "--regid=nogroup",
                                          "--clear-groups", "--"};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
    int lines;  // a usage error adds a hint at --help
    // Put in front of the program's command line; empty to run it directly.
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
    // Counting the line breaks catches extra noise that the search for a substring would let
    // through.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.lines);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("p.svg")));
    // Checks for any file at all, so a temporary one left behind under another name would be
    // noticed too.
    EXPECT_TRUE(std::filesystem::is_empty(locked));
  }
}
