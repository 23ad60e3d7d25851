/*
 * Tests sweeps, which measure the read methods at several tail sizes, fit a cost model to each
 * method and say where the two methods cross. The first half runs the program on a small file and
 * checks the counts, the fields and the layout of its JSON, CSV and text, then feeds saved output
 * back to compare and plot. Since those timings are real, the patterns leave the figures open. The
 * second half builds size outcomes with chosen medians and verdicts and passes them through
 * session::SumUpSweep and the report functions, so that exact figures and sentences can be
 * expected. The last test checks the estimate of the time left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Cells.h"
#include "CliOutput.h"
#include "Program.h"
#include "Progress.h"
#include "Support.h"
#include "Sweep.h"
#include "Text.h"

using namespace testing_support;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::vector<std::string> kSweep = {"4K", "8K", "16K", "32K", "64K"};
// What 4K..64K:2 expands to: from 4 KiB, doubled up to and including 64 KiB.
const std::set<int> kTails = {4096, 8192, 16384, 32768, 65536};

// A sweep over a small file of short lines, made by the run itself.
class Sweep : public ::testing::Test {
 protected:
  // Puts the common arguments before the test's own. The file is made once, then each of the five
  // tails is read 8 times by both methods: 80 reads and one make. The largest tail, 65,536 bytes,
  // is shorter than the 200,000-byte file, so every tail can be read in full.
  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(),
                {"--data-file", dataFile, "make", "stream", "record", "--file-size", "200000",
                 "--line-length", "80", "--tail-size", "4K..64K:2", "--repeat", "8"});
    return RunProgram(std::move(args));
  }
  std::vector<QJsonObject> Json() {
    const ProgramResult result = Run({"--format", "json"});
    // An EXPECT, because ASSERT can only be used in functions that return void.
    EXPECT_EQ(result.status, 0) << result.err;
    return JsonObjectsAfterContext(result.out);
  }
  TempDir dir;
  const std::string dataFile = dir.Path("data.txt");
};

// Picks the lines of one kind by their flag. A line without the flag yields an undefined value,
// whose toBool is false, so the other kinds drop out.
std::vector<QJsonObject> Having(const std::vector<QJsonObject>& objects, const char* flag) {
  std::vector<QJsonObject> having;
  std::copy_if(objects.begin(), objects.end(), std::back_inserter(having),
               [&](const QJsonObject& o) { return o[flag].toBool(); });
  return having;
}

}  // namespace

// Every line of a sweep says its tail; each size has its own summaries and
// comparison; a model a method and the crossover close it.
TEST_F(Sweep, EveryLineCarriesItsTailAndTheModelsCloseIt) {
  const std::vector<QJsonObject> objects = Json();
  ASSERT_FALSE(objects.empty());
  const QJsonObject& make = objects.front();
  EXPECT_EQ(make["action"].toString(), "make");
  EXPECT_EQ(make["file_size"].toInt(), 200000);
  EXPECT_EQ(make["line_length"].toInt(), 80);
  EXPECT_EQ(ReadAll(dataFile).size(), 200000u);
  std::multiset<int> runTails;
  for (const QJsonObject& o : objects) {
    // A make has an "ok" too but reads no tail, so it is left out by its action.
    if (o.contains("ok") && o["action"] != "make") {
      runTails.insert(o["tail_size"].toInt());
      EXPECT_EQ(o["bytes_read"].toInt(), o["tail_size"].toInt());
    }
  }
  // 8 repeats of 2 methods.
  for (const int tail : kTails) EXPECT_EQ(runTails.count(tail), 16u) << tail;
  const auto summaries = Having(objects, "summary");
  const auto comparisons = Having(objects, "comparison");
  // Five sizes give a summary for each method, hence 10, but one comparison for each pair, hence
  // 5.
  ASSERT_EQ(summaries.size(), 10u);
  ASSERT_EQ(comparisons.size(), 5u);
  for (const QJsonObject& c : comparisons) EXPECT_TRUE(kTails.count(c["tail_size"].toInt()));
  const auto models = Having(objects, "model");
  ASSERT_EQ(models.size(), 2u);
  for (const QJsonObject& m : models) {
    EXPECT_EQ(m["sizes"].toInt(), 5);
    EXPECT_EQ(m["least_tail_size"].toInt(), 4096);
    EXPECT_EQ(m["most_tail_size"].toInt(), 65536);
    EXPECT_TRUE(m["per_mib_us"].isDouble());
    // Whatever the timings, the estimate has to lie within its own interval.
    EXPECT_LE(m["per_mib_ci_low"].toDouble(), m["per_mib_us"].toDouble());
    EXPECT_GE(m["per_mib_ci_high"].toDouble(), m["per_mib_us"].toDouble());
    EXPECT_LE(m["fixed_ci_low"].toDouble(), m["fixed_us"].toDouble());
  }
  const auto crossovers = Having(objects, "crossover");
  ASSERT_EQ(crossovers.size(), 1u);
  const QJsonObject& x = crossovers.front();
  EXPECT_EQ(x["a"].toString(), "stream");
  EXPECT_EQ(x["b"].toString(), "record");
  EXPECT_TRUE(x["crosses"].isBool());
  // Real timings may lead to any of the three findings, so each wording is accepted; the range of
  // sizes is fixed.
  EXPECT_THAT(x["text"].toString().toStdString(),
              ContainsRegex("record and stream (cross at|(do not|are not shown to) cross between "
                            "4 KiB and 64 KiB)"));
}

TEST_F(Sweep, TextShowsATableTheModelsAndWhereTheMethodsPart) {
  const ProgramResult result = Run({"--summary-only"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("tail 4 KiB\n"));
  EXPECT_THAT(result.out, HasSubstr("tail 64 KiB\n"));
  EXPECT_THAT(result.out,
              ContainsRegex("\n +tail +stream +record +record/stream \\(95% CI\\) +verdict\n"));
  // The label is padded on the left to line up with the longer "64 KiB", so blanks come before it.
  EXPECT_THAT(result.out, ContainsRegex("\n +4 KiB +[0-9.,]+ µs +[0-9.,]+ µs +[0-9.,]+ \\("));
  EXPECT_THAT(result.out,
              ContainsRegex("\nstream costs -?[0-9.,]+ µs \\+ -?[0-9.,]+ µs per MiB "
                            "\\(95% CI .*; Theil–Sen over 5 sizes, 4 KiB to 64 KiB\\)"));
  EXPECT_THAT(result.out, ContainsRegex("\nrecord costs "));
  EXPECT_THAT(result.out,
              ContainsRegex("\nrecord and stream (cross at|(do not|are not shown to) cross)"));
  EXPECT_THAT(result.out, ContainsRegex("\nrecord/stream: the verdict (is the same|changes)"));
}

// One read action has no pair to compare: its own medians and throughput
// make the table.
// With too few sizes for a model, every format says so, as a pair's
// crossover does, and compare and plot read the line back.
TEST_F(Sweep, OneMethodShowsItsOwnTable) {
  // Each call makes the file again and measures anew, so the figures differ between formats; only
  // the layout and the sentence about the model can be compared.
  const auto run = [&](const char* format) {
    ProgramResult result = RunProgram({"--data-file", dataFile, "make", "stream", "--file-size",
                                       "200000", "--line-length", "80", "--tail-size", "4K,64K",
                                       "--repeat", "6", "--warmup", "1", "--format", format});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  };
  const std::string text = run("text");
  EXPECT_THAT(text, ContainsRegex("\n +tail +stream +throughput\n"));
  EXPECT_THAT(text, ContainsRegex("\n +4 KiB +[0-9.,]+ µs +[0-9,]+ MiB/s\n"));
  // The widest label sets the width of the column, so this one starts right after the line break.
  EXPECT_THAT(text, ContainsRegex("\n64 KiB +[0-9.,]+ µs +[0-9,]+ MiB/s\n"));
  const std::string why = "stream: too few sizes for a model: 3 or more needed";
  EXPECT_THAT(text, HasSubstr("\n" + why + "\n"));

  const std::string json = run("json");
  const std::vector<QJsonObject> models = Having(JsonObjectsAfterContext(json), "model");
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models.front()["action"].toString(), "stream");
  EXPECT_EQ(models.front()["text"].toString().toStdString(), why);
  // The key has to be there with a null value: for a missing key Qt gives an undefined value, and
  // isNull is false for that.
  for (const char* key : {"fixed_us", "per_mib_us", "sizes", "least_tail_size"})
    EXPECT_TRUE(models.front()[key].isNull()) << key;

  const QJsonArray rows = CsvRowsAsPythonReadsThem(run("csv"), dir.path(), true);
  std::vector<QJsonObject> csvModels;
  for (const auto& row : rows)
    if (row.toObject()["kind"].toString() == "model") csvModels.push_back(row.toObject());
  ASSERT_EQ(csvModels.size(), 1u);
  EXPECT_EQ(csvModels.front()["text"].toString().toStdString(), why);

  // The saved output holds a model line with null figures; both commands have to accept it and end
  // with status 0.
  const std::string saved = dir.Path("one-method.json");
  WriteAll(saved, json);
  const ProgramResult compared = RunProgram({"compare", saved, saved});
  EXPECT_EQ(compared.status, 0) << compared.err;
  const ProgramResult plot = RunProgram({"plot", saved, "-o", dir.Path("one-method.svg")});
  EXPECT_EQ(plot.status, 0) << plot.err;
}

TEST_F(Sweep, CsvRowsOfEveryKindInOneTable) {
  const ProgramResult result = Run({"--format", "csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  const QJsonArray rows = CsvRowsAsPythonReadsThem(result.out, dir.path(), true);
  std::multiset<std::string> kinds;
  for (const auto& row : rows) kinds.insert(row.toObject()["kind"].toString().toStdString());
  EXPECT_EQ(kinds.count("context"), 1u);
  // The make counts as a run: 1 + 2 methods × 5 sizes × 8 repeats = 81.
  EXPECT_EQ(kinds.count("run"), 81u);
  EXPECT_EQ(kinds.count("summary"), 10u);
  EXPECT_EQ(kinds.count("comparison"), 5u);
  EXPECT_EQ(kinds.count("model"), 2u);
  EXPECT_EQ(kinds.count("crossover"), 1u);
}

// Tails longer than the 200,000-byte file read it whole: the runs say so,
// the fits take them once, as the file's size, and every format tells.
TEST_F(Sweep, TailsLongerThanTheFileAreToldAndFittedAsRead) {
  const auto run = [&](const char* tails, const char* format) {
    const ProgramResult result =
        RunProgram({"--data-file", dataFile, "make", "stream", "record", "--file-size", "200000",
                    "--line-length", "80", "--tail-size", tails, "--repeat", "6", "--format",
                    format, "--summary-only"});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  };
  // 4K..1M:4 gives 4, 16, 64 and 256 KiB and 1 MiB. The last two exceed 200,000 bytes and read the
  // same bytes, so the five tails leave four distinct sizes for the fit.
  const std::vector<QJsonObject> objects = JsonObjectsAfterContext(run("4K..1M:4", "json"));
  const auto models = Having(objects, "model");
  ASSERT_EQ(models.size(), 2u);
  for (const QJsonObject& m : models) {
    EXPECT_EQ(m["sizes"].toInt(), 4);
    EXPECT_EQ(m["most_tail_size"].toInt(), 200000);
    EXPECT_EQ(m["whole_file_bytes"].toInt(), 200000);
    // The smallest tail that is longer than the file, 256 KiB.
    EXPECT_EQ(m["whole_file_tail_size"].toInt(), 262144);
  }
  const auto crossovers = Having(objects, "crossover");
  ASSERT_EQ(crossovers.size(), 1u);
  EXPECT_EQ(crossovers.front()["most_tail_size"].toInt(), 200000);
  EXPECT_EQ(crossovers.front()["whole_file_bytes"].toInt(), 200000);
  const std::string text = run("4K..1M:4", "text");
  EXPECT_THAT(text, ContainsRegex("\n256 KiB\\* +[0-9.,]+ µs"));
  EXPECT_THAT(text, ContainsRegex("\n  1 MiB\\* +[0-9.,]+ µs"));
  // 200,000 / 1,024 is 195.3, hence 195 KiB as the size in the fits.
  EXPECT_THAT(text, HasSubstr("\n* 256 KiB and 1 MiB are longer than the file: each read it whole, "
                              "200,000 bytes, and the fits take them once, as 195 KiB\n"));
  EXPECT_THAT(text, HasSubstr("Theil–Sen over 4 sizes, 4 KiB to 195 KiB)"));

  // Two sizes make no model: the crossover's sizes are not known, not 0.
  const auto two = Having(JsonObjectsAfterContext(run("4K,8K", "json")), "crossover");
  ASSERT_EQ(two.size(), 1u);
  // As with the models above, each key must be present and null.
  for (const char* key : {"sizes", "least_tail_size", "most_tail_size", "fixed_us", "below"})
    EXPECT_TRUE(two.front()[key].isNull()) << key;
  // Both tails are shorter than the file, so there is no whole-file size to tell.
  EXPECT_TRUE(two.front()["whole_file_bytes"].isNull());
}

// Saved sweeps compare size with size, and a single size only with itself,
// saying what it skipped; plot draws the cost against the size.
TEST_F(Sweep, CompareAndPlotReadItBack) {
  const ProgramResult sweep = Run({"--format", "json"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const std::string saved = dir.Path("sweep.json");
  WriteAll(saved, sweep.out);
  // No make here: this reads the file that the sweep left, with the stream method and one tail
  // only.
  const ProgramResult single = RunProgram({"--data-file", dataFile, "stream", "--tail-size", "8K",
                                           "--repeat", "6", "--format", "json"});
  ASSERT_EQ(single.status, 0) << single.err;
  const std::string one = dir.Path("one.json");
  WriteAll(one, single.out);

  // Compared with itself, a sweep pairs up at each size for both methods; three of the five sizes
  // are looked at.
  const ProgramResult same = RunProgram({"compare", saved, saved});
  EXPECT_EQ(same.status, 0) << same.err;
  for (const std::string size : {"4 KiB", "8 KiB", "64 KiB"}) {
    EXPECT_THAT(same.out, HasSubstr("stream warm, tail " + size + ": NEW took"));
    EXPECT_THAT(same.out, HasSubstr("record warm, tail " + size + ": NEW took"));
  }
  // Only stream at 8 KiB is in both files. That pair goes to standard output, while the skipped
  // ones are told on standard error without changing the status.
  const ProgramResult mixed = RunProgram({"compare", saved, one});
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_THAT(mixed.out, HasSubstr("stream warm, tail 8 KiB: NEW took"));
  // NEW has stream runs, of another tail: said so, not that it has none.
  EXPECT_THAT(mixed.err,
              HasSubstr("stream warm, tail 4 KiB: skipped, the tails differ: BASE has "
                        "warm stream runs of a 4 KiB tail, NEW only of a tail of 8 KiB"));
  // NEW has no record runs of any tail, so the reason differs from the one given for stream.
  EXPECT_THAT(mixed.err, HasSubstr("record warm, tail 4 KiB: skipped, only BASE has warm record "
                                   "runs of a 4 KiB tail"));
  EXPECT_THAT(mixed.out, ::testing::Not(HasSubstr("tail 4 KiB: NEW")));

  const std::string picture = dir.Path("sweep.svg");
  // Draws a sweep and a single size into one picture; its words are stored as text in the SVG, so
  // they can be searched for.
  const ProgramResult plot = RunProgram({"plot", saved, one, "-o", picture});
  ASSERT_EQ(plot.status, 0) << plot.err;
  const std::string svg = ReadAll(picture);
  EXPECT_THAT(svg, HasSubstr("Time per read against tail size"));
  EXPECT_THAT(svg, HasSubstr("stream costs"));
}

namespace {

constexpr std::int64_t kMiB = 1 << 20;
using stats::Verdict;

// One size of a sweep of stream (A) and record (B): their medians in
// microseconds, the bytes their runs read and the paired verdict.
session::SizeOutcome Outcome(std::int64_t tail, std::int64_t bytesRead, double streamUs,
                             double recordUs, std::optional<Verdict> verdict) {
  // Builds the outcome of one size as if 40 good runs of each method had been made. The verdict is
  // taken as given and not worked out from the medians, so a test can set the verdicts against
  // what the fit says.
  session::SizeOutcome size{tail, {}, {}};
  // Stream comes first, as the A of the pair, and record second, as the B.
  for (const auto& [action, us] : {std::pair{session::Action::Stream, streamUs},
                                   std::pair{session::Action::Record, recordUs}}) {
    session::TallySummary summary;
    summary.action = action;
    summary.tailSize = tail;
    summary.runs = summary.okRuns = 40;
    summary.spread.n = 40;
    // Medians are held in nanoseconds: 810 µs becomes 810,000.
    summary.spread.median = us * 1000;
    summary.bytesRead = bytesRead;
    size.summaries.push_back(summary);
  }
  session::TallyComparison c;
  c.tailSize = tail;
  c.result.n = 40;
  // B over A: above 1, record takes longer.
  c.result.ratio = recordUs / streamUs;
  // A narrow interval of 1% to either side of the ratio.
  c.result.interval = stats::Interval{c.result.ratio * 0.99, c.result.ratio * 1.01};
  c.result.verdict = verdict;
  size.comparisons.push_back(c);
  return size;
}

// Tails from 4 KiB, each Factor times the last, up to Last; the difference
// record - stream in microseconds at each size read, and the verdict there.
struct SweepCase {
  const char* name;
  // Together they set how many sizes a case has: factor 2 up to 256 KiB gives 7, factor 4 up to 4
  // MiB gives 6, and factor 16 up to 1 MiB gives 3.
  std::int64_t factor, last;
  // Takes the size in MiB and its index. Cases that list their differences look them up by index,
  // so such a list needs an entry for every size that factor and last produce.
  std::function<double(double mib, std::size_t i)> difference;
  std::function<std::optional<Verdict>(double mib)> verdict;
  session::Parted parted;
  // Who is faster below and above the crossing; both name the same method when one is faster
  // throughout, and a side is empty when the verdicts do not bear it out.
  std::optional<Verdict> below, above;
  // Fragments the sentence must contain and fragments it must not; figures that are awkward to
  // foretell are left out between them.
  std::vector<std::string> said, unsaid;
  // The fitted difference is 0 at a positive size, which the JSON line gives.
  bool zeroIsASize = true;
};

// Turns a case into outcomes and sums them up. The tail is passed as the bytes read as well, so
// here no tail is longer than its file.
session::SweepResult Swept(const SweepCase& c) {
  std::vector<session::SizeOutcome> sizes;
  std::size_t i = 0;
  for (std::int64_t tail = 4096; tail <= c.last; tail *= c.factor, ++i) {
    const double mib = static_cast<double>(tail) / kMiB;
    // Stream lies exactly on a line, 5 µs + 100 µs per MiB, so any scatter in the fitted
    // difference comes from the case's own function.
    const double stream = 5 + 100 * mib;
    sizes.push_back(Outcome(tail, tail, stream, stream + c.difference(mib, i), c.verdict(mib)));
  }
  return session::SumUpSweep(sizes);
}

}  // namespace

// Where the methods part is said only as far as the data show it: a
// difference whose slope may be 0 names no side, and a side is named only
// where the paired per-size verdicts bear the fit out, never against them.
TEST(SweepParting, TheCrossoverClaimsNoMoreThanTheVerdicts) {
  // The same verdict at every size, whatever the medians say.
  const auto stream = [](double) { return std::optional(Verdict::AFaster); };
  const auto none = [](double) { return std::optional(Verdict::NoDifference); };
  // The fitted difference, -3 + 0.8 MiB, is 0 at 3.75 MiB.
  const auto crossing = [](double mib, std::size_t) { return -3 + 0.8 * mib; };
  // Agrees with the sign of the crossing above: below 3.75 MiB record − stream is negative, so
  // record, the B, is faster. Of the sizes in those cases, 2 MiB is the last below and 4 MiB the
  // first above.
  const auto sides = [](double mib) {
    return std::optional(mib < 3.75 ? Verdict::BFaster : Verdict::AFaster);
  };
  const std::vector<SweepCase> cases = {
      {"parallel lines apart by a fixed cost: every size says stream",
       2,
       256 * 1024,
       [](double, std::size_t i) {
         // Seven values between 0.76 and 0.8 without a trend: too flat to place a crossing, yet
         // all well above 0.
         return std::vector{0.78, 0.79, 0.77, 0.78, 0.8, 0.76, 0.78}[i];
       },
       stream,
       session::Parted::Apart,
       Verdict::AFaster,
       Verdict::AFaster,
       {"record and stream do not cross between 4 KiB and 256 KiB: their fitted difference, "
        "record − stream, stays above 0 there within its 95% CIs, ",
        "; stream is faster throughout"},
       {"not shown", "record is faster"},
       false},
      {"parallel lines, record the faster: the difference stays below 0",
       2,
       256 * 1024,
       [](double, std::size_t i) {
         // The same scatter mirrored below 0, so the sign alone turns the answer from stream to
         // record.
         return -std::vector{0.78, 0.79, 0.77, 0.78, 0.8, 0.76, 0.78}[i];
       },
       [](double) { return std::optional(Verdict::BFaster); },
       session::Parted::Apart,
       Verdict::BFaster,
       Verdict::BFaster,
       {"record − stream, stays below 0 there", "; record is faster throughout"},
       {"stream is faster"},
       false},
      {"apart by the fit, but one size says record",
       2,
       256 * 1024,
       [](double, std::size_t i) {
         // The differences of the first case with verdicts that disagree: 0.1 MiB lies between 64
         // KiB (0.0625) and 128 KiB (0.125), so the five smaller sizes say stream and the two
         // larger ones record. The fit still finds the methods apart, but no side may be named.
         return std::vector{0.78, 0.79, 0.77, 0.78, 0.8, 0.76, 0.78}[i];
       },
       [](double mib) { return std::optional(mib > 0.1 ? Verdict::BFaster : Verdict::AFaster); },
       session::Parted::Apart,
       std::nullopt,
       std::nullopt,
       {"do not cross between 4 KiB and 256 KiB",
        "; the per-size verdicts do not show which is "
        "faster"},
       {"throughout"},
       false},
      {"the difference's slope may be 0 and it may touch 0; one size has no difference",
       4,
       4 * kMiB,
       [](double, std::size_t i) { return std::vector{1.0, 0.8, 0.9, 1.1, 0.2, -1.5}[i]; },
       [](double mib) { return std::optional(mib < 4 ? Verdict::AFaster : Verdict::NoDifference); },
       session::Parted::NotShown,
       std::nullopt,
       std::nullopt,
       {"record and stream are not shown to cross between 4 KiB and 4 MiB: their fitted "
        "difference, record − stream, may be flat: its slope's 95% CI, "},
       {"record is faster", "stream is faster"}},
      {"three sizes: no interval for the difference, yet every size says stream",
       16,
       1 * kMiB,
       [](double mib, std::size_t) { return 1 - mib; },
       stream,
       session::Parted::Agreed,
       Verdict::AFaster,
       Verdict::AFaster,
       {"record and stream do not cross between 4 KiB and 1 MiB: every size's verdict is the "
        "same; stream is faster throughout"},
       {"record is faster"}},
      {"three sizes: no interval for the difference, and no verdict names one",
       16,
       1 * kMiB,
       [](double mib, std::size_t) { return 1 - mib; },
       none,
       session::Parted::NotShown,
       std::nullopt,
       std::nullopt,
       {"are not shown to cross between 4 KiB and 1 MiB: too few sizes for a 95% interval of "
        "their fitted difference: 5 or more needed"},
       {"faster"}},
      {"the lines cross and the verdicts on both sides agree",
       2,
       64 * kMiB,
       crossing,
       sides,
       session::Parted::Inside,
       Verdict::BFaster,
       Verdict::AFaster,
       {"record and stream cross at 3.75 MiB (95% CI 3.75 MiB–3.75 MiB), where their fitted "
        "difference, record − stream, is 0: below it record is faster, above it stream is "
        "faster"},
       {}},
      {"a verdict below the crossing says the other",
       2,
       64 * kMiB,
       crossing,
       [&](double mib) { return mib < 0.005 ? std::optional(Verdict::AFaster) : sides(mib); },
       session::Parted::Inside,
       std::nullopt,
       Verdict::AFaster,
       {"below it the per-size verdicts do not show which is, above it stream is faster"},
       {"below it record is faster"}},
      {"no size has a verdict on one side",
       2,
       64 * kMiB,
       crossing,
       [&](double mib) { return mib < 3.75 ? std::optional(Verdict::NoDifference) : sides(mib); },
       session::Parted::Inside,
       std::nullopt,
       Verdict::AFaster,
       {},
       {"below it record"}},
      {"apart throughout, borne out",
       4,
       64 * kMiB,
       [](double mib, std::size_t) { return 2 + 0.01 * mib; },
       stream,
       session::Parted::Outside,
       Verdict::AFaster,
       Verdict::AFaster,
       {"record and stream do not cross between 4 KiB and 64 MiB: their fitted difference, "
        "record − stream, is 0 at ",
        "; stream is faster throughout"},
       {},
       false},
      {"apart throughout by the fit, yet no verdict says so",
       4,
       64 * kMiB,
       [](double mib, std::size_t) { return 2 + 0.01 * mib; },
       none,
       session::Parted::Outside,
       std::nullopt,
       std::nullopt,
       {"; the per-size verdicts do not show which is faster"},
       {"throughout"},
       false},
  };
  for (const SweepCase& c : cases) {
    // Adds the name of the case to each failure message, since all cases share this loop.
    SCOPED_TRACE(c.name);
    const session::SweepResult sweep = Swept(c);
    // Two methods make one pair; front() below relies on it.
    ASSERT_EQ(sweep.pairs.size(), 1u);
    const session::PairSweep& pair = sweep.pairs.front();
    EXPECT_EQ(pair.parted, c.parted);
    EXPECT_EQ(pair.below, c.below);
    EXPECT_EQ(pair.above, c.above);
    // The same text is handed on to the cells, as the output does with its sentence.
    const std::string text = report::CrossoverSentence(pair, report::Numbers{});
    for (const std::string& said : c.said) EXPECT_THAT(text, HasSubstr(said));
    for (const std::string& unsaid : c.unsaid) EXPECT_THAT(text, Not(HasSubstr(unsaid)));
    // A zero at no positive size is no crossover's bytes: null, not a negative figure.
    for (const report::Cell& cell : report::CrossoverCells(pair, std::nullopt, text)) {
      // The other columns are of no concern here; this one holds the size at which the fitted
      // difference is 0.
      if (cell.column != report::kCrossoverBytes) continue;
      // An empty variant stands for null, and it is expected exactly where the case has no zero at
      // a positive size.
      EXPECT_EQ(std::holds_alternative<std::monostate>(cell.value), !c.zeroIsASize);
      if (const double* bytes = std::get_if<double>(&cell.value)) EXPECT_GT(*bytes, 0);
    }
  }
}

// Tails longer than the file each read it whole: the fits take what was
// read, once, and the table and a note say so.
TEST(SweepParting, TailsLongerThanTheFileCountOnceAsTheFile) {
  // Seven tails, 1 to 64 MiB, on a file of 8 MiB: they read 1, 2, 4, 8, 8, 8 and 8 MiB.
  std::vector<session::SizeOutcome> sizes;
  for (std::int64_t tail = kMiB; tail <= 64 * kMiB; tail *= 2) {
    const std::int64_t read = std::min(tail, 8 * kMiB);
    const double mib = static_cast<double>(read) / kMiB;
    // Costs follow the bytes read and not the tail: from 8 MiB on stream stays at 10 + 100 × 8 =
    // 810 µs. Record costs 2 µs more at each size, so both models have a slope of 100.
    sizes.push_back(Outcome(tail, read, 10 + 100 * mib, 12 + 100 * mib, Verdict::AFaster));
  }
  const session::SweepResult sweep = session::SumUpSweep(sizes);
  ASSERT_EQ(sweep.models.size(), 2u);
  for (const session::MethodModel& model : sweep.models) {
    // Only the four distinct sizes count. Taken by tail, the flat costs from 16 MiB on would pull
    // the slope below 100.
    EXPECT_EQ(model.fit.n, 4u);
    EXPECT_EQ(model.least, kMiB);
    EXPECT_EQ(model.most, 8 * kMiB);
    EXPECT_DOUBLE_EQ(model.fit.slope, 100);
  }
  ASSERT_TRUE(sweep.wholeFile);
  EXPECT_EQ(sweep.wholeFile->bytes, 8 * kMiB);
  // The 8 MiB tail is as long as the file but not longer, so it is neither listed here nor starred
  // in the table.
  EXPECT_EQ(sweep.wholeFile->tails, (std::vector<std::int64_t>{16 * kMiB, 32 * kMiB, 64 * kMiB}));
  EXPECT_EQ(sweep.pairs.front().most, 8 * kMiB);
  const std::string text = report::SweepText(sweep, report::Numbers{});
  EXPECT_THAT(text, HasSubstr("\n 8 MiB    810 µs"));
  // The star takes the place of one blank, so the figures stay in line with the row above.
  EXPECT_THAT(text, HasSubstr("\n16 MiB*   810 µs"));
  EXPECT_THAT(text,
              HasSubstr("\n* 16 MiB, 32 MiB and 64 MiB are longer than the file: each read it "
                        "whole, 8,388,608 bytes, and the fits take them once, as 8 MiB\n"));
  EXPECT_THAT(text, HasSubstr("Theil–Sen over 4 sizes, 1 MiB to 8 MiB)"));
  EXPECT_THAT(text, HasSubstr("record/stream: the verdict is the same at every size"));

  // Verdicts that change among the sizes that read the whole file are
  // chance, not size: no parting is named there, and one before them is.
  const auto verdicts = [&](std::vector<std::optional<Verdict>> each) {
    // Replaces all seven verdicts in the shared sizes and keeps their medians, so each call starts
    // afresh whatever the one before it set; the list needs one entry for each size.
    for (std::size_t i = 0; i < sizes.size(); ++i)
      sizes[i].comparisons.front().result.verdict = each[i];
    return session::SumUpSweep(sizes);
  };
  const auto none = Verdict::NoDifference;
  // Stream is faster from 1 to 8 MiB. The verdict changes at 16, 32 and 64 MiB only, and those
  // tails read the same 8 MiB, so no parting is found.
  const session::SweepResult chance =
      verdicts({Verdict::AFaster, Verdict::AFaster, Verdict::AFaster, Verdict::AFaster, none,
                Verdict::BFaster, none});
  EXPECT_THAT(chance.pairs.front().partings, testing::IsEmpty());
  EXPECT_THAT(report::SweepText(chance, report::Numbers{}),
              HasSubstr("record/stream: the verdict changes only between tails that read the "
                        "same bytes\n"));
  // Here the verdict also changes between 1 and 2 MiB, two sizes that read different bytes. That
  // is the one parting; the changes from 16 MiB on still count for nothing.
  const session::SweepResult parted = verdicts(
      {none, Verdict::AFaster, Verdict::AFaster, Verdict::AFaster, none, Verdict::AFaster, none});
  ASSERT_EQ(parted.pairs.front().partings.size(), 1u);
  EXPECT_EQ(parted.pairs.front().partings.front().below, kMiB);
  EXPECT_EQ(parted.pairs.front().partings.front().at, 2 * kMiB);
}

// Tails that round alike are written exactly, and a cost that falls with
// the tail reads as a difference, not "+ -".
TEST(SweepParting, TailsThatRoundAlikeAndFallingCostsReadTrue) {
  std::vector<session::SizeOutcome> sizes;
  // One KiB to either side of 1 MiB: rounded to whole MiB, all three would read "1 MiB".
  for (const std::int64_t tail : {1023 << 10, 1 << 20, 1025 << 10}) {
    const double mib = static_cast<double>(tail) / kMiB;
    // Steep but still positive at all three sizes: about 107.6, 89 and 70.4 µs. The fixed cost,
    // 19,128 µs, is only the line drawn back to a tail of 0.
    const double stream = 19128 - 19039 * mib;
    sizes.push_back(Outcome(tail, tail, stream, stream + 1, Verdict::AFaster));
  }
  const std::string text = report::SweepText(session::SumUpSweep(sizes), report::Numbers{});
  // The falling slope is written with a minus sign between the two figures, in place of a plus and
  // a negative number.
  EXPECT_THAT(text, HasSubstr("stream costs 19,128 µs − 19,039 µs per MiB"));
  EXPECT_THAT(text, Not(HasSubstr("+ -")));
  EXPECT_THAT(text, HasSubstr("\n1,023 KiB "));
  EXPECT_THAT(text, HasSubstr("\n    1 MiB "));
  EXPECT_THAT(text, HasSubstr("\n1,025 KiB "));
  EXPECT_THAT(text, HasSubstr("Theil–Sen over 3 sizes, 1,023 KiB to 1,025 KiB)"));
}

// A sweep's time left counts each size at its own pace: runs of larger
// tails cost more, so the runs left are not all worth the runs done.
TEST(SweepProgress, TimeLeftFollowsTheSizes) {
  // Runs that cost 5 µs and 100 µs a MiB, 1,000 a size, 4 KiB to 4 MiB.
  std::vector<double> bytes;
  // Six sizes, each four times the last: 4, 16, 64 and 256 KiB, 1 and 4 MiB.
  for (double b = 4096; b <= 4 * kMiB; b *= 4) bytes.push_back(b);
  // Seconds for one run; the fixed 5 µs outweighs the rest at 4 KiB (5.39 µs in all) and hardly
  // shows at 4 MiB (405 µs).
  const auto cost = [](double b) { return 5e-6 + 100e-6 * b / kMiB; };
  // What a size has cost so far: its bytes, the runs done and the seconds they took together.
  const auto spent = [&](std::size_t k, std::size_t runs) {
    return session::SizeCost{bytes[k], runs, cost(bytes[k]) * static_cast<double>(runs)};
  };
  // The exact answer: the rest of the 1,000 runs at size k, then 1,000 at each larger size. For 64
  // KiB halfway that is 500 × 11.25 µs + 1,000 × (30 + 105 + 405) µs, about 0.546 s. Taking the
  // 3,500 runs left at the average of the 2,500 done would promise only 0.025 s.
  const auto truth = [&](std::size_t k, std::size_t runs) {
    double left = cost(bytes[k]) * static_cast<double>(1000 - runs);
    for (std::size_t m = k + 1; m < bytes.size(); ++m) left += 1000 * cost(bytes[m]);
    return left;
  };
  const struct {
    const char* name;
    // The sizes begun, in the order of the sweep; those missing at the end have not been started.
    std::vector<session::SizeCost> begun;
    // Seconds expected. With only the first size measured there is no line to draw, and cost in
    // proportion to bytes gives about 7.35 s where the truth is 0.56 s.
    double left;
  } cases[] = {
      // Two sizes measured draw the line the rest lie on.
      {"at 64 KiB, halfway", {spent(0, 1000), spent(1, 1000), spent(2, 500)}, truth(2, 500)},
      {"at the last size, halfway",
       {spent(0, 1000), spent(1, 1000), spent(2, 1000), spent(3, 1000), spent(4, 1000),
        spent(5, 500)},
       truth(5, 500)},
      // A size begun with no run yet goes at the line's pace too.
      {"256 KiB begun",
       {spent(0, 1000), spent(1, 1000), spent(2, 1000), {bytes[3], 0, 0}},
       truth(3, 0)},
      // One size alone: a cost a byte, more than the truth, never less.
      {"after the first size",
       {spent(0, 1000)},
       1000 * cost(bytes[0]) / bytes[0] * (bytes[1] + bytes[2] + bytes[3] + bytes[4] + bytes[5])},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The costs lie exactly on a line, so the estimate has to meet the expected figure to within
    // rounding.
    EXPECT_NEAR(session::SecondsLeft(bytes, c.begun, 1000), c.left, 1e-9);
  }
  // One tail: the runs left at the pace of those done.
  EXPECT_NEAR(session::SecondsLeft({kMiB}, {{kMiB, 250, 2.5}}, 1000), 7.5, 1e-12);
}
