/*
 * Runs the command-line program on a small data file and checks how repeated runs are ordered,
 * summed up and compared. The fixture makes the file before each test and puts its path ahead of
 * the test's own arguments; from there a test reads the output as text lines, as CSV rows or as
 * JSON objects without the context. Most checks recompute the expected figure from the printed
 * runs, since timings differ from one execution to the next. The comparison is recomputed by a
 * Python script that needs NumPy and SciPy.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliOutput.h"
#include "Program.h"
#include "Support.h"
#include "TextUtil.h"

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace {

// Goes by the presence of the keys, not their values. A context object has neither key and would
// pass as a run, so the list must come from Json(), which drops it.
bool IsRun(const QJsonObject& o) { return !o.contains("summary") && !o.contains("comparison"); }

// A small data file: its last mebibyte is the big one's.
class Rounds : public ::testing::Test {
 protected:
  void SetUp() override { textutil::MakeTextFile(dataFile, 2); }
  // Takes the arguments by value because it changes them before handing them on.
  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-file", dataFile});
    return RunProgram(std::move(args));
  }
  // A failed status is reported but does not stop the test: the objects come back all the same, so
  // a caller that indexes them must assert the size first.
  std::vector<QJsonObject> Json(std::vector<std::string> args) {
    args.insert(args.end(), {"--format", "json"});
    const ProgramResult result = Run(std::move(args));
    EXPECT_EQ(result.status, 0) << result.err;
    return JsonObjectsAfterContext(result.out);
  }
  // Must stay declared above dataFile: members are initialized in the order of declaration, and
  // dataFile's initializer calls dir.Path().
  TempDir dir;
  const std::string dataFile = dir.Path("data.txt");
};

// Writes the runs as one short string so that a whole order can be compared at once. A warm-up of
// record gives "wr ", stream in round 2 gives "s2 ", and make, which has no round, gives "m ".
// Summaries and comparisons are skipped.
std::string Sequence(const std::vector<QJsonObject>& objects) {
  std::string sequence;
  for (const QJsonObject& o : objects) {
    if (!IsRun(o)) continue;
    sequence += o["warmup"].toBool() ? "w" : "";
    sequence += o["action"].toString().left(1).toStdString();
    // toInt() gives 0 for a null or missing round as well, so such a run gets no number.
    sequence += o["round"].toInt() > 0 ? std::to_string(o["round"].toInt()) : "";
    sequence += ' ';
  }
  return sequence;
}

}  // namespace

// The run order itself: who goes first turns, make comes first, warm-ups
// lead and carry no round, grouped keeps blocks.
TEST_F(Rounds, TheOrderTurnsFromRoundToRound) {
  // Two actions swap places each round: round 1 is s r, round 2 is r s, round 3 is s r again. The
  // warm-up round comes before this turning starts, so "wr ws" is followed by "r1 s1" in the order
  // given. Every expected string ends in a space because Sequence() adds one after each run.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"stream", "record", "--repeat", "4"}, "s1 r1 r2 s2 s3 r3 r4 s4 "},
      {{"stream", "make", "record", "--repeat", "2"}, "m s1 r1 r2 s2 "},
      {{"record", "stream", "--repeat", "2", "--warmup", "1"}, "wr ws r1 s1 s2 r2 "},
      {{"stream", "record", "--repeat", "2", "--order", "grouped"}, "s1 s2 r1 r2 "},
      {{"stream", "--repeat", "3", "--warmup", "2"}, "ws ws s1 s2 s3 "},
  };
  for (const auto& [args, sequence] : cases) {
    EXPECT_EQ(Sequence(Json(args)), sequence) << ::testing::PrintToString(args);
  }
}

TEST_F(Rounds, WarmUpRunsCountInNoFigure) {
  const std::vector<QJsonObject> objects = Json({"stream", "--repeat", "3", "--warmup", "2"});
  // Two warm-ups, three counted runs and one summary make six; a single action has nothing to be
  // compared with.
  ASSERT_EQ(objects.size(), 6u);
  for (int i : {0, 1}) {
    EXPECT_TRUE(objects[i]["warmup"].toBool());
    // On a warm-up, "runs" is the number of warm-ups, not the 3 asked for by --repeat.
    EXPECT_EQ(objects[i]["runs"].toInt(), 2);
    EXPECT_EQ(objects[i]["round"].toInt(), 0);
  }
  const QJsonObject& summary = objects[5];
  EXPECT_EQ(summary["runs"].toInt(), 3);
  EXPECT_EQ(summary["ok_runs"].toInt(), 3);
  EXPECT_EQ(summary["warmup_runs"].toInt(), 2);
  // The least time is taken from objects 2 to 4 alone, starting from a value far above any real
  // time. If the summary counted a warm-up that happened to be the fastest, its minimum would
  // differ.
  double least = 1e18;
  for (int i : {2, 3, 4}) least = std::min(least, objects[i]["elapsed_us"].toDouble());
  EXPECT_EQ(summary["min_us"].toDouble(), least);
}

TEST_F(Rounds, SummariesCarryTheSpread) {
  const std::vector<QJsonObject> objects = Json({"stream", "--repeat", "20"});
  // With one action the summary is the last object, as no comparison follows it.
  const QJsonObject& s = objects.back();
  ASSERT_TRUE(s["summary"].toBool());
  // isDouble() holds for any JSON number and fails for null or a missing key, so a figure left out
  // is caught here and not read as 0 below.
  for (const char* key : {"min_us", "median_us", "p90_us", "p99_us", "max_us", "mean_us",
                          "stddev_us", "outliers_mild", "outliers_severe"})
    EXPECT_TRUE(s[key].isDouble()) << key;
  EXPECT_LE(s["min_us"].toDouble(), s["median_us"].toDouble());
  EXPECT_LE(s["median_us"].toDouble(), s["p90_us"].toDouble());
  EXPECT_LE(s["p90_us"].toDouble(), s["p99_us"].toDouble());
  EXPECT_LE(s["p99_us"].toDouble(), s["max_us"].toDouble());
  // The median run's rate: the mebibyte every run read over the median time.
  const double rate = 1e6 / s["median_us"].toDouble();
  // The tolerance is relative: a median of 500 µs gives 2000 MiB/s, give or take 0.02.
  EXPECT_NEAR(s["mib_per_s"].toDouble(), rate, 1e-5 * rate);
  // A first run shown apart is the first run's own time, over twice the
  // median of the rest (a later run may still take longer).
  if (!s["first_run_us"].isNull()) {
    // No warm-up was asked for, so object 0 is the first counted run.
    EXPECT_EQ(s["first_run_us"].toDouble(), objects[0]["elapsed_us"].toDouble());
    EXPECT_GT(s["first_run_us"].toDouble(), 2 * s["median_us"].toDouble());
  }
}

// The verdict's figures, recomputed by SciPy from the very runs printed.
TEST_F(Rounds, TheComparisonAgreesWithSciPyOnTheRunsItPrinted) {
  // Uses Run() and not Json() because the script reads the raw lines, context included, and
  // filters them itself.
  const ProgramResult result = Run({"stream", "record", "--repeat", "30", "--format", "json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string runs = dir.Path("runs.json"), check = dir.Path("check.py");
  WriteAll(runs, result.out);
  // The script pairs the runs by round and takes record's time over stream's. The interval runs
  // from the k-th smallest ratio to the k-th largest, k being the largest rank whose binomial tail
  // stays within 2.5%: for 30 rounds k is 10, so the 10th and 21st ratios. An interval wholly
  // below 1 means record, the "b" side, is faster. Figures must agree to within 1e-9, relative for
  // values above 1.
  WriteAll(check, R"(
import json, sys
from fractions import Fraction
import numpy as np
from scipy import stats
rows = [json.loads(l) for l in open(sys.argv[1])]
comparison = [r for r in rows if r.get("comparison")][0]
runs = [r for r in rows if not {"summary", "comparison", "context"} & r.keys()]
by_round = {}
for r in runs:
    by_round.setdefault(r["round"], {})[r["action"]] = r["elapsed_us"]
# A first run the summaries set apart is left out of the comparison too.
if any(r.get("first_run_us") is not None for r in rows if r.get("summary")):
    del by_round[1]
ratios = np.array([t["record"] / t["stream"] for t in by_round.values()])
n = len(ratios)
k = max([j for j in range(0, n // 2 + 1) if j == 0 or stats.binom.cdf(j - 1, n, 0.5) <= 0.025])
s = np.sort(ratios)
# Equal and reciprocal ratios tie exactly: rank the exact fractions of the
# times as printed, signed by which took longer.
exact = [(Fraction(repr(t["stream"])), Fraction(repr(t["record"]))) for t in by_round.values()]
magnitudes = [max(x, y) / min(x, y) for x, y in exact]
order = {m: i + 1 for i, m in enumerate(sorted(set(magnitudes)))}
signed = [0 if x == y else order[m] * (1 if y > x else -1) for (x, y), m in zip(exact, magnitudes)]
p = stats.wilcoxon(signed, zero_method="wilcox", correction=False, method="approx").pvalue
expect = {"n": n, "ratio": np.median(ratios), "ci_low": s[k - 1], "ci_high": s[n - k], "p_value": p}
bad = [f"{key}: {comparison[key]} != {value}" for key, value in expect.items()
       if abs(comparison[key] - value) > 1e-9 * max(1, abs(value))]
verdict = "b_faster" if s[n - k] < 1 else "a_faster" if s[k - 1] > 1 else "no_difference"
if comparison["verdict"] != verdict: bad.append("verdict " + comparison["verdict"])
if comparison["a"] != "stream" or comparison["b"] != "record": bad.append("a/b")
print("; ".join(bad))
sys.exit(1 if bad else 0)
)");
  // The script prints what disagrees and exits with 1. A script that cannot start or lacks a
  // module gives a non-zero status too, so the test fails instead of passing unchecked.
  const std::string command = "/usr/bin/python3 " + check + " " + runs;
  EXPECT_EQ(std::system(command.c_str()), 0) << result.out;
}

TEST_F(Rounds, TheTextComparisonStatesTheVerdict) {
  const ProgramResult result = Run({"stream", "record", "--repeat", "10", "--summary-only"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = LinesAfterContext(result.out);
  ASSERT_GE(lines.size(), 3u) << result.out;
  // MatchesRegex has to match the whole line, hence the trailing ".*".
  EXPECT_THAT(lines[0], MatchesRegex("stream  10 runs  .* µs  [0-9,]+ MiB/s  .*"));
  EXPECT_THAT(lines[1], MatchesRegex("record  10 runs  .*"));
  // Timing decides whether there is a verdict and whether a first run is set apart, so the pattern
  // takes each outcome. The heap figure is firm: record holds a mebibyte more, 1,024 kbyte, which
  // fits "1,0" and two digits.
  EXPECT_THAT(lines[2],
              MatchesRegex("record took [0-9.]+× as long as stream"
                           "(: no difference at 95% \\(CI [0-9.]+–[0-9.]+, p [0-9.e-]+, (9 rounds "
                           "after the first, set apart|10 rounds)\\)|"
                           // A first run set apart takes its round with it, verdict or none.
                           " \\(95% CI [0-9.]+–[0-9.]+, p [0-9.e-]+, (9 rounds after the first, "
                           "set apart|10 rounds)\\): "
                           "(stream|record) is faster); record's heap grew 1,0[0-9]{2} kbyte more "
                           "than stream's"));
}

// Below the rounds (or runs each) a 95% interval needs, the comparison has
// neither interval nor verdict and says how many are needed; from there on
// it has both. A first run set apart leaves one fewer, hence the margins.
TEST_F(Rounds, TooFewRoundsForAnIntervalSayHowManyAreNeeded) {
  // A paired interval needs 0.5 to the power n to be at most 0.025: five rounds give 0.031, six
  // give 0.016. Seven rounds still leave six when the first is set apart. A needed of 0 leaves the
  // number unchecked, since it depends on whether a first run was dropped.
  const struct {
    std::vector<std::string> args;
    int needed;
    const char* words;  // empty where there is a verdict
  } cases[] = {
      {{"--repeat", "5"}, 6, "too few rounds for a 95% interval: 6 or more needed ("},
      {{"--repeat", "7"}, 6, ""},
      // A sample that lost its first run needs its partner to grow instead.
      {{"--repeat", "3", "--order", "grouped"}, 0, "too few runs for a 95% interval: "},
      {{"--repeat", "5", "--order", "grouped"}, 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"stream", "record"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    const std::vector<QJsonObject> objects = Json(args);
    const auto found = std::find_if(objects.begin(), objects.end(),
                                    [](const QJsonObject& o) { return o["comparison"].toBool(); });
    // Has to be an ASSERT, as the iterator is dereferenced next.
    ASSERT_NE(found, objects.end());
    const QJsonObject& comparison = *found;
    const bool tooFew = *c.words != '\0';
    for (const char* key : {"ci_low", "ci_high", "verdict"})
      EXPECT_EQ(comparison[key].isNull(), tooFew) << key;
    // toString() turns null into an empty string, so this line alone cannot tell a null reason
    // from an empty one; the next line does.
    EXPECT_EQ(comparison["reason"].toString(), tooFew ? "too_few_runs" : "");
    EXPECT_EQ(comparison["reason"].isNull(), !tooFew);
    if (c.needed > 0) EXPECT_EQ(comparison["n_needed"].toInt(), c.needed);
    if (tooFew) EXPECT_THAT(comparison["text"].toString().toStdString(), HasSubstr(c.words));
  }
}

TEST_F(Rounds, CsvIsOneTableWithItsSummariesAndComparison) {
  const ProgramResult result = Run({"stream", "record", "--repeat", "3", "--format", "csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  // With true as the last argument each row comes back as an object keyed by column name.
  const QJsonArray rows = CsvRowsAsPythonReadsThem(result.out, dir.Path(""), true);
  std::string kinds;
  // One letter per row: context, six runs, two summaries, comparison. Context and comparison share
  // the letter c and are told apart by their place.
  for (const auto& row : rows) kinds += row.toObject()["kind"].toString().left(1).toStdString();
  EXPECT_EQ(kinds, "crrrrrrssc");
  // Row 0 is the context and rows 1 to 6 are the runs, so 7 is stream's summary and 9 the
  // comparison.
  const QJsonObject summary = rows[7].toObject(), comparison = rows[9].toObject();
  EXPECT_EQ(summary["action"].toString(), "stream");
  EXPECT_EQ(summary["ok_runs"].toString(), "3");
  EXPECT_FALSE(summary["median_us"].toString().isEmpty());
  // In a comparison row the action column holds the first of the two actions, and b the second.
  EXPECT_EQ(comparison["action"].toString(), "stream");
  EXPECT_EQ(comparison["b"].toString(), "record");
  // Three rounds are too few for a 95% interval: its cells stay empty.
  EXPECT_EQ(comparison["verdict"].toString(), "");
  EXPECT_EQ(comparison["ci_low"].toString(), "");
  EXPECT_EQ(comparison["reason"].toString(), "too_few_runs");
  EXPECT_EQ(comparison["n_needed"].toString(), "6");
  EXPECT_EQ(comparison["method"].toString(), "paired");
  EXPECT_EQ(comparison["cold"].toString(), "false");
}

TEST_F(Rounds, SummaryOnlyPrintsNoRunInAnyFormat) {
  for (const char* format : {"text", "json", "csv"}) {
    const ProgramResult result =
        Run({"stream", "record", "--repeat", "3", "--summary-only", "--format", format});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = OutputLines(result.out);
    // Text's two context lines, JSON's context line, CSV's header and context row.
    const std::size_t header = std::string(format) == "json" ? 1 : 2;
    // After the header come at least two summaries and the comparison.
    ASSERT_GE(lines.size(), header + 3) << format;
    // Each of these three searches finds the runs of one format: the text's counter, JSON's key,
    // and a CSV line that begins with the kind.
    EXPECT_THAT(result.out, ::testing::Not(HasSubstr("run 1/3"))) << format;
    EXPECT_THAT(result.out, ::testing::Not(HasSubstr("\"round\""))) << format;
    EXPECT_THAT(result.out, ::testing::Not(HasSubstr("\nrun,"))) << format;
  }
}

TEST_F(Rounds, DurationRunsWholeRoundsUntilTheTimeIsSpent) {
  const std::vector<QJsonObject> objects = Json({"stream", "record", "--duration", "0.3"});
  ASSERT_GE(objects.size(), 3u);
  // How many runs the time allows is not known when a run is printed, so its "runs" is null; the
  // summaries do give the count.
  EXPECT_TRUE(objects[0]["runs"].isNull());
  const auto runs = static_cast<std::size_t>(std::count_if(objects.begin(), objects.end(), IsRun));
  std::vector<QJsonObject> summaries;
  for (const QJsonObject& o : objects)
    if (o["summary"].toBool()) summaries.push_back(o);
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_GE(summaries[0]["runs"].toInt(), 1);
  // Equal counts show that no round was cut short. With 40 rounds each summary says 40 and 80 runs
  // were printed.
  EXPECT_EQ(summaries[0]["runs"].toInt(), summaries[1]["runs"].toInt());
  EXPECT_EQ(runs, static_cast<std::size_t>(summaries[0]["runs"].toInt()) * 2);
}
