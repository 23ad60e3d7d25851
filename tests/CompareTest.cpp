#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <string>
#include <vector>

#include "Compare.h"
#include "Program.h"
#include "Support.h"
#include "TextUtil.h"

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

struct RunLine {
  std::string action = "stream";
  double us = 100;
  bool cold = false;
  bool warmup = false;
  bool ok = true;
  long heap = 1089536;
};

std::string Line(const RunLine& r) {
  QJsonObject object{{"action", QString::fromStdString(r.action)},
                     {"run", 1},
                     {"runs", 1},
                     {"ok", r.ok},
                     {"time_text", "0 msec"},
                     {"elapsed_us", r.ok ? QJsonValue(r.us) : QJsonValue(QJsonValue::Null)},
                     {"heap_growth_bytes", static_cast<qint64>(r.heap)},
                     {"cold", r.cold},
                     {"data_file", "/data/tailbench.txt"},
                     {"file_size", 52428800},
                     {"error", QJsonValue(QJsonValue::Null)}};
  if (r.warmup) object.insert("warmup", true);
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// Runs of one action and kind, each time scaled by Factor.
std::string Runs(const std::string& action, const std::vector<double>& times, double factor = 1,
                 bool cold = false, long heap = 1089536) {
  std::string text;
  for (const double t : times) text += Line({action, t * factor, cold, false, true, heap});
  return text;
}

const std::vector<double> kTimes{150, 152, 155, 149, 160, 151, 158, 153, 170, 148};
const std::string kSummary =
    R"({"action":"stream","summary":true,"runs":10,"ok_runs":10,"min_us":148})"
    "\n";

class CompareFiles : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = dir.Path(name);
    WriteAll(path, content);
    return path;
  }
  ProgramResult Compare(const std::string& base, const std::string& next,
                        std::vector<std::string> options = {}) {
    std::vector<std::string> args{"compare"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(base);
    args.push_back(next);
    return RunProgram(args);
  }
  TempDir dir;
};

saved::SavedOutput Saved(const std::string& path, std::vector<saved::SavedRun> runs) {
  return {path, std::move(runs), {}};
}

saved::SavedRun SavedRun(std::string action, double us, bool cold = false, bool warmup = false,
                         bool ok = true) {
  saved::SavedRun run;
  run.action = std::move(action);
  run.ok = ok;
  if (ok) run.elapsedUs = us;
  run.cold = cold;
  run.warmup = warmup;
  run.heapGrowth = cold ? 2048 : 1024;
  return run;
}

}  // namespace

TEST(CompareOutputs, ComparesOnlyMeasuredOkRunsOfTheSameKind) {
  std::vector<saved::SavedRun> base, next;
  for (const double t : kTimes) {
    base.push_back(SavedRun("stream", t));
    base.push_back(SavedRun("stream", t * 10, true));
    next.push_back(SavedRun("stream", t * 2));
    next.push_back(SavedRun("stream", t * 10, true));
  }
  // None of these may move the figures: a warm-up, a failed run, the writer,
  // an action only one side has.
  next.push_back(SavedRun("stream", 1e6, false, true));
  next.push_back(SavedRun("stream", 0, false, false, false));
  base.push_back(SavedRun("make", 5e5));
  next.push_back(SavedRun("make", 1));
  base.push_back(SavedRun("record", 100));
  const auto comparisons = saved::CompareOutputs(Saved("a", base), Saved("b", next));
  ASSERT_EQ(comparisons.size(), 2u);
  const saved::ActionComparison& warm = comparisons[0];
  EXPECT_EQ(warm.action, "stream");
  EXPECT_FALSE(warm.cold);
  EXPECT_EQ(warm.baseRuns, kTimes.size());
  EXPECT_EQ(warm.newRuns, kTimes.size());
  EXPECT_DOUBLE_EQ(warm.result.ratio, 2);
  EXPECT_EQ(warm.result.verdict, stats::Verdict::AFaster);
  EXPECT_EQ(*warm.newHeap - *warm.baseHeap, 0);
  const saved::ActionComparison& cold = comparisons[1];
  EXPECT_TRUE(cold.cold);
  EXPECT_DOUBLE_EQ(cold.result.ratio, 1);
  EXPECT_EQ(cold.result.verdict, stats::Verdict::NoDifference);
}

TEST(CompareOutputs, RefusesWhatCannotBeCompared) {
  std::vector<saved::SavedRun> warm, cold, four, record;
  for (const double t : kTimes) {
    warm.push_back(SavedRun("stream", t));
    cold.push_back(SavedRun("stream", t, true));
    record.push_back(SavedRun("record", t));
  }
  for (int i = 0; i < 4; ++i) four.push_back(SavedRun("stream", 100 + i));
  // A fifth run that failed does not count.
  four.push_back(SavedRun("stream", 0, false, false, false));
  struct Case {
    const char* name;
    std::vector<saved::SavedRun> base, next;
    const char* message;
  } cases[] = {
      {"warm against cold", warm, cold, "stream: a has only warm runs and b only cold ones"},
      {"too few ok runs", warm, four,
       "b: stream (warm) has 4 ok runs; a comparison needs at least 5"},
      {"nothing in common", warm, record, "a and b have no read action in common"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      saved::CompareOutputs(Saved("a", c.base), Saved("b", c.next));
      ADD_FAILURE() << "compared";
    } catch (const saved::InputError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
}

TEST_F(CompareFiles, SaysWhichIsFasterInTextAndInJson) {
  const std::string base =
      Write("base.json", Runs("stream", kTimes) + kSummary + Runs("record", kTimes) + kSummary);
  const std::string next =
      Write("new.json", Runs("record", kTimes, 1.001) + Runs("stream", kTimes, 0.5, false, 0));
  const ProgramResult text = Compare(base, next);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_THAT(text.out, HasSubstr("stream warm: NEW took 0.500× as long as BASE"));
  EXPECT_THAT(text.out, HasSubstr("): NEW is faster\n"));
  EXPECT_THAT(text.out, HasSubstr("heap -1,089,536 bytes"));
  EXPECT_THAT(text.out, HasSubstr(": no difference at 95% (CI "));

  const ProgramResult json = Compare(base, next, {"--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  std::vector<QJsonObject> objects;
  for (const QByteArray& line : QByteArray::fromStdString(json.out).split('\n')) {
    if (line.isEmpty()) continue;
    QJsonParseError error;
    objects.push_back(QJsonDocument::fromJson(line, &error).object());
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
  }
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["action"].toString(), "stream");
  EXPECT_TRUE(objects[0]["comparison"].toBool());
  EXPECT_DOUBLE_EQ(objects[0]["ratio"].toDouble(), 0.5);
  EXPECT_LT(objects[0]["ci_high"].toDouble(), 1);
  // The words of a run's own comparison line: BASE is a, NEW is b.
  EXPECT_EQ(objects[0]["verdict"].toString(), "b_faster");
  EXPECT_EQ(objects[0]["method"].toString(), "unpaired");
  EXPECT_EQ(objects[0]["n"].toInt(), 10);
  EXPECT_DOUBLE_EQ(objects[0]["confidence"].toDouble(), 0.95);
  EXPECT_THAT(objects[0]["text"].toString().toStdString(), HasSubstr("NEW is faster"));
  EXPECT_EQ(objects[0]["heap_difference_bytes"].toInteger(), -1089536);
  EXPECT_EQ(objects[0]["base_runs"].toInt(), 10);
  EXPECT_EQ(objects[1]["verdict"].toString(), "no_difference");
  EXPECT_LT(objects[0]["p_value"].toDouble(), 0.01);
}

TEST_F(CompareFiles, BadInputIsNamedByFileAndLine) {
  const std::string good = Write("good.json", Runs("stream", kTimes));
  const std::string run = Line({});
  const std::string cut = run.substr(0, run.size() / 2);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string line = run;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  struct Case {
    const char* name;
    std::string content;
    std::string message;  // after "<file>"
  } cases[] = {
      {"empty", "", ": an empty file, not a saved output"},
      {"text output", "stream  run 1/1  0 msec  1,064 kbyte  150 µs\n", ":1: not JSON ("},
      {"csv output", "action,run,runs\r\n", ":1: not JSON ("},
      {"cut short", run + run + cut, ":3: the last line is cut short"},
      {"an array", run + "[1,2]\n", ":2: not a JSON object"},
      {"time as text", run + replaced("\"elapsed_us\":100", "\"elapsed_us\":\"100\""),
       ":2: \"elapsed_us\" is a string, not a positive number of microseconds"},
      {"negative time", replaced("\"elapsed_us\":100", "\"elapsed_us\":-3"),
       ":1: \"elapsed_us\" is the number -3, not a positive number"},
      {"cold missing", run + run + replaced("\"cold\":false,", ""), ":3: no \"cold\" field"},
      {"ok as a number", replaced("\"ok\":true", "\"ok\":1"),
       ":1: \"ok\" is the number 1, not true or false"},
      {"fractional size", replaced("\"file_size\":52428800", "\"file_size\":1.5"),
       ":1: \"file_size\" is the number 1.5, not a whole number"},
      {"ok without a time", replaced("\"elapsed_us\":100", "\"elapsed_us\":null"),
       ":1: a run that ended well has no \"elapsed_us\""},
      {"only summaries", kSummary, ": no runs in it; not an output of tailbench"},
      {"other JSON", "{\"name\":\"x\"}\n", ": no runs in it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = Write("bad.json", c.content);
    for (const bool badFirst : {true, false}) {
      const ProgramResult result = badFirst ? Compare(bad, good) : Compare(good, bad);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_THAT(result.err, StartsWith("tailbench compare: " + bad + c.message));
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    }
  }
}

TEST_F(CompareFiles, FilesThatCannotBeReadAreNamed) {
  const std::string good = Write("good.json", Runs("stream", kTimes));
  const std::string locked = Write("locked.json", Runs("stream", kTimes));
  ASSERT_EQ(::chmod(locked.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string path;
    std::string message;
    std::vector<std::string> wrapper;
  } cases[] = {
      {"missing", dir.Path("none.json"), ": cannot read it: ", {}},
      {"folder", dir.path(), ": a folder, not a saved output", {}},
      {"unreadable",
       locked,
       ": cannot read it: Permission denied",
       {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramSetup setup;
    setup.args = {"compare", good, c.path};
    setup.wrapper = c.wrapper;
    const ProgramResult result = RunProgram(setup);
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr("tailbench compare: " + c.path + c.message));
  }
}

TEST_F(CompareFiles, UsageErrorsPointAtTheHelp) {
  const std::string good = Write("good.json", Runs("stream", kTimes));
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"compare", good},
                                             {"compare", good, good, good},
                                             {"compare", "--format", "csv", good, good},
                                             {"compare", "--bogus", good, good}}) {
    const ProgramResult result = RunProgram(args);
    EXPECT_EQ(result.status, 2) << args[1];
    EXPECT_THAT(result.err, HasSubstr("Try 'tailbench compare --help'"));
  }
  const ProgramResult help = RunProgram({"compare", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage: tailbench compare [options] BASE.json NEW.json"));
}

TEST_F(CompareFiles, ReadsWhatTheMeasuringRunsWrite) {
  const std::string data = dir.Path("data.txt");
  textutil::MakeTextFile(data, 2);
  const ProgramResult runs = RunProgram(
      {"--data-file", data, "make", "stream", "record", "--repeat", "5", "--format", "json"});
  ASSERT_EQ(runs.status, 0) << runs.err;
  const std::string saved = Write("runs.json", runs.out);
  const ProgramResult result = Compare(saved, saved);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("stream warm: NEW took 1.000× as long as BASE"));
  EXPECT_THAT(result.out, HasSubstr("record warm: NEW took 1.000× as long as BASE"));
}
