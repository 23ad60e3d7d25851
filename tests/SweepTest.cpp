#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CliOutput.h"
#include "Program.h"
#include "Support.h"

using namespace testing_support;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

namespace {

const std::vector<std::string> kSweep = {"4K", "8K", "16K", "32K", "64K"};
const std::set<int> kTails = {4096, 8192, 16384, 32768, 65536};

// A sweep over a small file of short lines, made by the run itself.
class Sweep : public ::testing::Test {
 protected:
  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(),
                {"--data-file", dataFile, "make", "stream", "record", "--file-size", "200000",
                 "--line-length", "80", "--tail-size", "4K..64K:2", "--repeat", "8"});
    return RunProgram(std::move(args));
  }
  std::vector<QJsonObject> Json() {
    const ProgramResult result = Run({"--format", "json"});
    EXPECT_EQ(result.status, 0) << result.err;
    return JsonObjectsAfterContext(result.out);
  }
  TempDir dir;
  const std::string dataFile = dir.Path("data.txt");
};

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
    if (o.contains("ok") && o["action"] != "make") {
      runTails.insert(o["tail_size"].toInt());
      EXPECT_EQ(o["bytes_read"].toInt(), o["tail_size"].toInt());
    }
  }
  for (const int tail : kTails) EXPECT_EQ(runTails.count(tail), 16u) << tail;
  const auto summaries = Having(objects, "summary");
  const auto comparisons = Having(objects, "comparison");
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
  EXPECT_THAT(x["text"].toString().toStdString(),
              ContainsRegex("record and stream (cross at|do not cross between 4 KiB and 64 KiB)"));
}

TEST_F(Sweep, TextShowsATableTheModelsAndWhereTheMethodsPart) {
  const ProgramResult result = Run({"--summary-only"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("tail 4 KiB\n"));
  EXPECT_THAT(result.out, HasSubstr("tail 64 KiB\n"));
  EXPECT_THAT(result.out,
              ContainsRegex("\n +tail +stream +record +record/stream \\(95% CI\\) +verdict\n"));
  EXPECT_THAT(result.out, ContainsRegex("\n +4 KiB +[0-9.,]+ µs +[0-9.,]+ µs +[0-9.,]+ \\("));
  EXPECT_THAT(result.out,
              ContainsRegex("\nstream costs -?[0-9.,]+ µs \\+ -?[0-9.,]+ µs per MiB "
                            "\\(95% CI .*; Theil–Sen over 5 sizes, 4 KiB to 64 KiB\\)"));
  EXPECT_THAT(result.out, ContainsRegex("\nrecord costs "));
  EXPECT_THAT(result.out, ContainsRegex("\nrecord and stream (cross at|do not cross)"));
  EXPECT_THAT(result.out, ContainsRegex("\nrecord/stream: the verdict (is the same|changes)"));
}

// One read action has no pair to compare: its own medians and throughput
// make the table.
TEST_F(Sweep, OneMethodShowsItsOwnTable) {
  const ProgramResult result = RunProgram({"--data-file", dataFile, "make", "stream", "--file-size",
                                           "200000", "--line-length", "80", "--tail-size", "4K,64K",
                                           "--repeat", "3", "--summary-only"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, ContainsRegex("\n +tail +stream +throughput\n"));
  EXPECT_THAT(result.out, ContainsRegex("\n +4 KiB +[0-9.,]+ µs +[0-9,]+ MiB/s\n"));
  EXPECT_THAT(result.out, ContainsRegex("\n64 KiB +[0-9.,]+ µs +[0-9,]+ MiB/s\n"));
}

TEST_F(Sweep, CsvRowsOfEveryKindInOneTable) {
  const ProgramResult result = Run({"--format", "csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  const QJsonArray rows = CsvRowsAsPythonReadsThem(result.out, dir.path(), true);
  std::multiset<std::string> kinds;
  for (const auto& row : rows) kinds.insert(row.toObject()["kind"].toString().toStdString());
  EXPECT_EQ(kinds.count("context"), 1u);
  EXPECT_EQ(kinds.count("run"), 81u);
  EXPECT_EQ(kinds.count("summary"), 10u);
  EXPECT_EQ(kinds.count("comparison"), 5u);
  EXPECT_EQ(kinds.count("model"), 2u);
  EXPECT_EQ(kinds.count("crossover"), 1u);
}

// Saved sweeps compare size with size, and a single size only with itself,
// saying what it skipped; plot draws the cost against the size.
TEST_F(Sweep, CompareAndPlotReadItBack) {
  const ProgramResult sweep = Run({"--format", "json"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const std::string saved = dir.Path("sweep.json");
  WriteAll(saved, sweep.out);
  const ProgramResult single = RunProgram({"--data-file", dataFile, "stream", "--tail-size", "8K",
                                           "--repeat", "6", "--format", "json"});
  ASSERT_EQ(single.status, 0) << single.err;
  const std::string one = dir.Path("one.json");
  WriteAll(one, single.out);

  const ProgramResult same = RunProgram({"compare", saved, saved});
  EXPECT_EQ(same.status, 0) << same.err;
  for (const std::string size : {"4 KiB", "8 KiB", "64 KiB"}) {
    EXPECT_THAT(same.out, HasSubstr("stream warm, tail " + size + ": NEW took"));
    EXPECT_THAT(same.out, HasSubstr("record warm, tail " + size + ": NEW took"));
  }
  const ProgramResult mixed = RunProgram({"compare", saved, one});
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_THAT(mixed.out, HasSubstr("stream warm, tail 8 KiB: NEW took"));
  // NEW has stream runs, of another tail: said so, not that it has none.
  EXPECT_THAT(mixed.err, HasSubstr("stream warm, tail 4 KiB: skipped, the tails differ: BASE has "
                                   "warm stream runs of a 4 KiB tail, NEW only of tails of 8 KiB"));
  EXPECT_THAT(mixed.err, HasSubstr("record warm, tail 4 KiB: skipped, only BASE has warm record "
                                   "runs of a 4 KiB tail"));
  EXPECT_THAT(mixed.out, ::testing::Not(HasSubstr("tail 4 KiB: NEW")));

  const std::string picture = dir.Path("sweep.svg");
  const ProgramResult plot = RunProgram({"plot", saved, one, "-o", picture});
  ASSERT_EQ(plot.status, 0) << plot.err;
  const std::string svg = ReadAll(picture);
  EXPECT_THAT(svg, HasSubstr("Time per read against tail size"));
  EXPECT_THAT(svg, HasSubstr("stream costs"));
}
