/*
 * Checks how two or more saved benchmark outputs are compared, at two levels. The CompareGroups
 * tests build SavedRun values in memory, feed them to SavedGroups objects and look at the
 * Comparisons that come back and at the sentences made from them. The CompareFiles tests write
 * JSON lines into a temporary folder, start the program's compare command on them and check its
 * exit status, standard output and standard error. Both levels lean on kTimes, ten times scaled by
 * a chosen factor, so that the expected ratio is known beforehand. In the command's tests status 0
 * means something was compared, 1 that the --fail-if-slower gate refused, and 2 that the input or
 * arguments were bad or nothing could be compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CliOutput.h"
#include "Compare.h"
#include "Program.h"
#include "Support.h"
#include "TextUtil.h"

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The fields of one saved run that tests vary. Callers fill it by position, as in {action, t *
// factor, cold, true, heap}, so the order of the fields must stay. The defaults agree with each
// other: a 1 MiB tail of a 50 MiB file reads min(1 MiB, 50 MiB) = 1048576 bytes, and a heap growth
// of 1089536 bytes is the 1,064 kbyte that Line prints.
struct RunLine {
  std::string action = "stream";
  double us = 100;
  bool cold = false;
  bool ok = true;
  long heap = 1089536;
  std::string dataFile = "/data/tailbench.txt";
  qint64 tail = 1048576, fileSize = 52428800, bytesRead = 1048576;
};

// Builds the JSON object of one run and prints it in compact form, which has no line breaks, so
// that a run is exactly one line and the line numbers in error messages can be predicted. A failed
// run gets null as its elapsed_us. The time_text and heap_text stay the same whatever the run's
// figures are, so results that follow us and heap must come from the numeric fields.
std::string Line(const RunLine& r) {
  // The heap is cast because a plain long fits several QJsonValue constructors equally well where
  // qint64 is long long, and the call would be ambiguous.
  QJsonObject object{{"format_version", 2},
                     {"action", QString::fromStdString(r.action)},
                     {"run", 1},
                     {"runs", 1},
                     {"warmup", false},
                     {"ok", r.ok},
                     {"time_text", "0 msec"},
                     {"heap_text", "1,064 kbyte"},
                     {"elapsed_us", r.ok ? QJsonValue(r.us) : QJsonValue(QJsonValue::Null)},
                     {"heap_growth_bytes", static_cast<qint64>(r.heap)},
                     {"cold", r.cold},
                     {"data_file", QString::fromStdString(r.dataFile)},
                     {"file_size", r.fileSize},
                     {"tail_size", r.tail},
                     {"bytes_read", r.bytesRead},
                     {"error", QJsonValue(QJsonValue::Null)}};
  return QJsonDocument(testing_support::WithEveryRunField(object))
             .toJson(QJsonDocument::Compact)
             .toStdString() +
         "\n";
}

// Sorted these are 148, 149, 150, 151, 152, 153, 155, 158, 160, 170, so the median is (152 + 153)
// / 2 = 152.5. The medians expected below follow from it: 153 µs at three digits, 76.3 µs at
// factor 0.5. Ten runs also clear the minimum of 5 that a comparison asks of each side, and
// changing a value here shifts many expected texts.
const std::vector<double> kTimes{150, 152, 155, 149, 160, 151, 158, 153, 170, 148};

// Runs of one action and kind, each time scaled by Factor.
std::string Runs(const std::string& action, const std::vector<double>& times, double factor = 1,
                 bool cold = false, long heap = 1089536) {
  // The tail and sizes keep RunLine's defaults, so these runs are of a 1 MiB tail; TailRuns is for
  // other tails.
  std::string text;
  for (const double t : times) text += Line({action, t * factor, cold, true, heap});
  return text;
}

// Runs of a Tail of a data file of FileSize, each reading what a tail read
// does: the tail, or the whole file where that is shorter.
std::string TailRuns(qint64 tail, qint64 fileSize, double factor = 1) {
  std::string text;
  for (const double t : kTimes) {
    RunLine line;
    line.us = t * factor;
    line.tail = tail;
    line.fileSize = fileSize;
    // A 16 MiB tail of an 8 MiB file reads 8 MiB; the same tail of a 32 MiB file reads 16 MiB. The
    // two share a tail size and still are not alike, which the skipping tests rely on.
    line.bytesRead = std::min(tail, fileSize);
    text += Line(line);
  }
  return text;
}

// A summary line names an action and its counts but is no run: between runs it must leave the
// counts alone, and a file of nothing else is refused as an output of --summary-only.
const std::string kSummary =
    R"({"action":"stream","summary":true,"runs":10,"ok_runs":10,"min_us":148})"
    "\n";

// The three flags come in the order cold, warm-up, ok, all of them plain bools, so a swapped pair
// compiles without a word.
saved::SavedRun SavedRunOf(const char* action, double us, bool cold = false, bool warmup = false,
                           bool ok = true, std::int32_t heap = 1024) {
  saved::SavedRun run;
  run.action = action;
  run.ok = ok;
  // A failed run has no time at all: elapsedUs stays unset and the us argument is ignored, which
  // is why callers pass 0 for it.
  if (ok) run.elapsedUs = us;
  run.cold = cold;
  run.warmup = warmup;
  run.heapGrowth = heap;
  return run;
}

// A saved output of Times for each of Actions (warm), fed as the reader would.
saved::SavedGroups Groups(const std::string& path, const std::vector<saved::SavedRun>& runs) {
  saved::SavedGroups groups(path);
  // Only runs are fed here, with no Context before them and no EndSession after. Tests about
  // sessions make those calls themselves.
  for (const saved::SavedRun& run : runs) groups.Run(run);
  return groups;
}

// The in-memory counterpart of Runs: one measured ok run for each time, in the given order, with
// the heap growth left at SavedRunOf's 1024 bytes.
std::vector<saved::SavedRun> Times(const char* action, const std::vector<double>& times,
                                   double factor = 1, bool cold = false) {
  std::vector<saved::SavedRun> runs;
  for (const double t : times) runs.push_back(SavedRunOf(action, t * factor, cold));
  return runs;
}

// Runs of a tail other than the default.
std::vector<saved::SavedRun> OfTail(std::vector<saved::SavedRun> runs, std::int64_t tail) {
  // Runs that do not pass through here leave tailSize as SavedRun has it, and the comparison
  // speaks of them as runs of a 1 MiB tail.
  for (saved::SavedRun& run : runs) run.tailSize = tail;
  return runs;
}

// Runs of a data file of Bytes; or, with BytesRead, runs that say what they read.
std::vector<saved::SavedRun> OfFile(std::vector<saved::SavedRun> runs, std::int64_t bytes) {
  // With a file size but no bytesRead, the amount read has to be worked out from the tail and the
  // file: a 16 MiB tail of an 8 MiB file counts as 8 MiB.
  for (saved::SavedRun& run : runs) run.fileSize = bytes;
  return runs;
}
// States the amount read outright. The skip message then gives just that amount, without the "(of
// a file of ...)" that a known file size adds.
std::vector<saved::SavedRun> Reading(std::vector<saved::SavedRun> runs, std::int64_t bytesRead) {
  for (saved::SavedRun& run : runs) run.bytesRead = bytesRead;
  return runs;
}

// Joins two lists of runs, a's first. The order matters to callers: kinds are reported in the
// order in which they first appear, and the first run of a session may be set apart from the rest.
std::vector<saved::SavedRun> operator+(std::vector<saved::SavedRun> a,
                                       const std::vector<saved::SavedRun>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Gives each test a temporary folder of its own, as GoogleTest makes a new fixture object for
// every test, so names such as base.json can be used again without one test seeing another's
// files.
class CompareFiles : public ::testing::Test {
 protected:
  // Replaces what an earlier call wrote under the same name, so loops over cases can keep one file
  // name. The returned full path is what goes on the command line, while the output names a file
  // by its last part unless a label is given.
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = dir.Path(name);
    WriteAll(path, content);
    return path;
  }
  // Runs the command on one BASE and one NEW, options before the files. A wrapper is a command
  // placed in front of the program, used to change its standard input or its user. Tests with
  // several NEWs fill a ProgramSetup themselves.
  ProgramResult Compare(const std::string& base, const std::string& next,
                        std::vector<std::string> options = {},
                        std::vector<std::string> wrapper = {}) {
    ProgramSetup setup;
    setup.args = {"compare"};
    setup.args.insert(setup.args.end(), options.begin(), options.end());
    setup.args.push_back(base);
    setup.args.push_back(next);
    setup.wrapper = std::move(wrapper);
    return RunProgram(setup);
  }
  // Each line as Python's json module reads it, back as one array.
  QJsonArray AsPythonReadsIt(const std::string& lines) {
    // Each line is parsed on its own, so an object spread over two lines, or two objects on one,
    // makes Python fail and the status check report it. The paths stand in single quotes for the
    // shell and so must not contain one.
    const std::string in = Write("python-in.json", lines), out = dir.Path("python-out.json");
    const std::string read =
        "/usr/bin/python3 -c 'import json, sys; json.dump([json.loads(l) for l in "
        "open(sys.argv[1], encoding=\"utf-8\")], open(sys.argv[2], \"w\"))' '" +
        in + "' '" + out + "'";
    EXPECT_EQ(std::system(read.c_str()), 0);
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(out))).array();
  }
  TempDir dir;
};

}  // namespace

TEST(CompareGroups, ComparesOnlyMeasuredOkRunsOfTheSameKind) {
  // None of these may move the figures: a warm-up, a failed run, the writer.
  saved::SavedGroups base = Groups(
      "a",
      Times("stream", kTimes) + Times("stream", kTimes, 10, true) +
          std::vector{SavedRunOf("make", 5e5), SavedRunOf("stream", 1, false, false, true, 512)});
  // NEW's three extra runs would each show if they counted: a warm-up of a whole second, a failed
  // run without a time and a single run of make. None of them may change the 10 runs counted
  // below.
  saved::SavedGroups next = Groups(
      "b", Times("stream", kTimes, 2) + Times("stream", kTimes, 10, true) +
               std::vector{SavedRunOf("stream", 1e6, false, true),
                           SavedRunOf("stream", 0, false, false, false), SavedRunOf("make", 1)});
  const saved::Comparisons result = saved::CompareGroups(base, next);
  EXPECT_TRUE(result.skipped.empty());
  // Exactly two kinds remain, stream warm and stream cold. The make runs, one on each side, appear
  // neither here nor among the skipped, since make is the writer and not a read action.
  ASSERT_EQ(result.compared.size(), 2u);
  const saved::ActionComparison& warm = result.compared[0];
  EXPECT_EQ(warm.action, "stream");
  EXPECT_FALSE(warm.cold);
  // The extra ok run of 1 µs counts, so BASE has 11 runs. It is there for its heap growth of 512
  // bytes and barely touches the median.
  EXPECT_EQ(warm.baseRuns, kTimes.size() + 1);
  EXPECT_EQ(warm.newRuns, kTimes.size());
  // The verdict is optional, so it has to be present before the next lines dereference it.
  ASSERT_TRUE(warm.result.verdict);
  EXPECT_EQ(report::VerdictSentence(*warm.result.verdict, "BASE", "NEW", 0.95), "BASE is faster");
  EXPECT_EQ(report::VerdictToken(*warm.result.verdict), "a_faster");
  // The least heap growth on each side, as a measuring run's comparison has it.
  EXPECT_EQ(warm.heapDifference, 1024 - 512);
  const saved::ActionComparison& cold = result.compared[1];
  EXPECT_TRUE(cold.cold);
  // Both sides have the same cold times, ten times the warm ones. Had warm and cold been pooled,
  // neither this ratio of 1 nor the warm verdict would come out.
  EXPECT_DOUBLE_EQ(cold.result.ratio, 1);
  EXPECT_EQ(cold.result.verdict, stats::Verdict::NoDifference);
}

TEST(CompareGroups, ComparesWhatItCanAndSaysWhatItSkipped) {
  using Reason = saved::SkippedKind::Reason;
  // Five runs, one of which failed: only 4 are ok, one short of the 5 needed. Counting the failed
  // one would let the comparison through.
  const auto four = Times("stream", {100, 101, 102, 103}) +
                    std::vector{SavedRunOf("stream", 0, false, false, false)};
  // Ten ok runs, but only four with a time above 0 µs. A ratio cannot be formed from a zero time,
  // so the message says 4 and not 10.
  const auto zeros = Times("stream", {100, 101, 102, 103, 0, 0, 0, 0, 0, 0});
  constexpr std::int64_t kMib = 1 << 20;
  // Runs of a 16 MiB tail with nothing said about the file or the bytes read; the cases add one or
  // the other with OfFile or Reading. The factor of 3.13 makes a difference that would stand out
  // if unlike reads were compared.
  const auto tail16 = [&](double factor = 1) {
    return OfTail(Times("stream", kTimes, factor), 16 * kMib);
  };
  // Skipped kinds are expected in order of first appearance, BASE's before those found only in
  // NEW, while the tails listed inside a message go by size: 65536, 4096 and 262144 are listed as
  // 4 KiB, 64 KiB and 256 KiB. The tail is named in a kind only where the two outputs hold more
  // than one tail. The article follows the spoken number: an 8, an 11, but a 110.
  const struct {
    const char* name;
    std::vector<saved::SavedRun> base, next;
    std::vector<std::string> compared;
    std::vector<std::string> skipped;
  } cases[] = {
      {"warm against cold",
       Times("stream", kTimes),
       Times("stream", kTimes, 1, true),
       {},
       {"stream warm: skipped, only BASE has warm stream runs",
        "stream cold: skipped, only NEW has cold stream runs"}},
      {"too few ok runs",
       Times("stream", kTimes),
       four,
       {},
       {"stream warm: skipped, BASE has 10 ok runs and NEW 4 (not counting any of 0 µs); a "
        "comparison needs at least 5 on each side"}},
      {"runs of 0 µs do not count",
       Times("stream", kTimes),
       zeros,
       {},
       {"stream warm: skipped, BASE has 10 ok runs and NEW 4 (not counting any of 0 µs); a "
        "comparison needs at least 5 on each side"}},
      {"one of two",
       Times("stream", kTimes) + Times("record", kTimes),
       Times("stream", kTimes) + Times("record", {1, 2, 3}),
       {"stream"},
       {"record warm: skipped, BASE has 10 ok runs and NEW 3 (not counting any of 0 µs); a "
        "comparison needs at least 5 on each side"}},
      {"only in NEW",
       Times("stream", kTimes),
       Times("record", kTimes) + Times("stream", kTimes),
       {"stream"},
       {"record warm: skipped, only NEW has warm record runs"}},
      // Each side has stream runs, of another tail: the message says the tails differ.
      {"the tails differ",
       Times("stream", kTimes),
       OfTail(Times("stream", kTimes), 65536) + OfTail(Times("stream", kTimes), 4096) +
           OfTail(Times("stream", kTimes), 262144),
       {},
       {"stream warm, tail 1 MiB: skipped, the tails differ: BASE has warm stream runs of a 1 "
        "MiB tail, NEW only of tails of 4 KiB, 64 KiB and 256 KiB",
        "stream warm, tail 64 KiB: skipped, the tails differ: NEW has warm stream runs of a 64 "
        "KiB tail, BASE only of a tail of 1 MiB",
        "stream warm, tail 4 KiB: skipped, the tails differ: NEW has warm stream runs of a 4 KiB "
        "tail, BASE only of a tail of 1 MiB",
        "stream warm, tail 256 KiB: skipped, the tails differ: NEW has warm stream runs of a 256 "
        "KiB tail, BASE only of a tail of 1 MiB"}},
      {"two tails against one",
       OfTail(Times("stream", kTimes), 65536) + OfTail(Times("stream", kTimes), 4096),
       Times("stream", kTimes),
       {},
       {"stream warm, tail 64 KiB: skipped, the tails differ: BASE has warm stream runs of a 64 "
        "KiB tail, NEW only of a tail of 1 MiB",
        "stream warm, tail 4 KiB: skipped, the tails differ: BASE has warm stream runs of a 4 KiB "
        "tail, NEW only of a tail of 1 MiB",
        "stream warm, tail 1 MiB: skipped, the tails differ: NEW has warm stream runs of a 1 MiB "
        "tail, BASE only of tails of 4 KiB and 64 KiB"}},
      // The same tail is like with like only where both read as much of it.
      {"a tail read whole from a shorter file against a larger file's",
       OfFile(tail16(), 8 * kMib) + Times("record", kTimes),
       OfFile(tail16(3.13), 32 * kMib) + Times("record", kTimes),
       {"record"},
       {"stream warm, tail 16 MiB: skipped, the amounts read differ: BASE's runs read 8 MiB (of "
        "a file of 8 MiB), NEW's 16 MiB (of a file of 32 MiB); only runs that read the same "
        "amount compare"}},
      {"what the runs say they read",
       Reading(tail16(), 8 * kMib),
       Reading(tail16(), 16 * kMib),
       {},
       {"stream warm, tail 16 MiB: skipped, the amounts read differ: BASE's runs read 8 MiB, "
        "NEW's 16 MiB; only runs that read the same amount compare"}},
      {"the median read counts, not a short one",
       Reading(tail16(), 16 * kMib) + Reading(OfTail(Times("stream", {150}), 16 * kMib), 1024),
       Reading(tail16(), 16 * kMib),
       {"stream"},
       {}},
      {"a few bytes of a line's end apart",
       Reading(tail16(), 16 * kMib - 80),
       Reading(tail16(), 16 * kMib),
       {"stream"},
       {}},
      {"files of other sizes, each longer than the tail",
       OfFile(tail16(), 32 * kMib),
       OfFile(tail16(), 50 * kMib),
       {"stream"},
       {}},
      {"a side that does not say what it read compares as before",
       OfFile(tail16(), 8 * kMib),
       tail16(),
       {"stream"},
       {}},
      {"a sweep's 1 MiB against another's",
       Times("stream", kTimes) + OfTail(Times("record", kTimes), 4096),
       Times("stream", kTimes, 2),
       {"stream"},
       {"record warm, tail 4 KiB: skipped, only BASE has warm record runs of a 4 KiB tail"}},
      {"the article as the size is said",
       Times("stream", kTimes) + OfTail(Times("record", kTimes), 8192) +
           OfTail(Times("record", kTimes), 11264) + OfTail(Times("record", kTimes), 112640),
       Times("stream", kTimes),
       {"stream"},
       {"record warm, tail 8 KiB: skipped, only BASE has warm record runs of an 8 KiB tail",
        "record warm, tail 11 KiB: skipped, only BASE has warm record runs of an 11 KiB tail",
        "record warm, tail 110 KiB: skipped, only BASE has warm record runs of a 110 KiB tail"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    saved::SavedGroups base = Groups("a", c.base), next = Groups("b", c.next);
    const saved::Comparisons result = saved::CompareGroups(base, next);
    std::vector<std::string> compared, skipped;
    for (const auto& done : result.compared) compared.push_back(done.action);
    for (const auto& skip : result.skipped)
      skipped.push_back(saved::SkippedText(skip, report::Numbers{}));
    // Both lists are compared whole and in order, so a kind that is wrongly skipped, compared
    // twice or merely moved fails the case.
    EXPECT_EQ(compared, c.compared);
    EXPECT_EQ(skipped, c.skipped);
  }
  saved::SavedGroups base = Groups("a", Times("stream", kTimes)), next = Groups("b", four);
  // The loop looks at the text only; this looks at the reason code behind it. Using at(0) makes an
  // empty list fail the test with an exception instead of reading past the end.
  EXPECT_EQ(saved::CompareGroups(base, next).skipped.at(0).reason, Reason::TooFewRuns);
}

// The 1 MiB rows of sweeps are named by their tail beside the others'.
TEST(CompareGroups, NamesTheDefaultTailWhereOthersAreRead) {
  // The first ten runs carry no tail of their own and count as 1 MiB; the others are of 4 KiB.
  // Both outputs hold both, so nothing is skipped.
  const auto sweep = Times("stream", kTimes) + OfTail(Times("stream", kTimes), 4096);
  saved::SavedGroups base = Groups("a", sweep), next = Groups("b", sweep);
  const saved::Comparisons result = saved::CompareGroups(base, next);
  ASSERT_EQ(result.compared.size(), 2u);
  EXPECT_THAT(saved::ComparisonText(result.compared[0], {}),
              StartsWith("stream warm, tail 1 MiB: NEW took 1.000×"));
  EXPECT_THAT(saved::ComparisonText(result.compared[1], {}),
              StartsWith("stream warm, tail 4 KiB: NEW took 1.000×"));
  // With the default tail alone on both sides the kind is plainly "stream warm", which keeps
  // ordinary outputs free of a tail that tells nothing apart.
  saved::SavedGroups one = Groups("a", Times("stream", kTimes));
  saved::SavedGroups other = Groups("b", Times("stream", kTimes));
  EXPECT_THAT(saved::ComparisonText(saved::CompareGroups(one, other).compared.at(0), {}),
              StartsWith("stream warm: NEW took 1.000×"));
}

// A run's summary sets its first run apart when it stands far beyond the
// rest; compare's figures are the summary's: the same run stays out.
TEST(CompareGroups, LeavesOutTheFirstRunsTheSummariesSetApart) {
  // Eleven steady times whose median is 78.5. With the slow first run of 840 added there are
  // twelve, and the median becomes (78.5 + 78.6) / 2 = 78.55, so the median check below tells
  // whether that run was really left out.
  const std::vector<double> rest{78.5, 78.6, 78.4, 78.7, 78.5, 78.6, 78.5, 78.9, 78.6, 78.5, 78.3};
  const auto slowFirst = Times("stream", std::vector<double>{840}) + Times("stream", rest);
  // The cases fix what counts as a first run. A warm-up before it does not take its place, so the
  // 840 is still set apart; a failed run does take it, and the 840 then stays among the 12
  // counted. A first run of 100 against about 78.5 is not far enough out to be set apart.
  const struct {
    const char* name;
    std::vector<saved::SavedRun> runs;
    bool twoSessions;
    std::size_t counted, apart;
    const char* runsText;
  } cases[] = {
      {"a slow first run", slowFirst, false, 11, 1, "11 runs after the first, set apart"},
      {"after a warm-up", std::vector{SavedRunOf("stream", 2000, false, true)} + slowFirst, false,
       11, 1, "11 runs after the first, set apart"},
      {"a first run that failed leaves the next as it is",
       std::vector{SavedRunOf("stream", 0, false, false, false)} + slowFirst, false, 12, 0,
       "12 runs"},
      {"a first run hardly slower",
       Times("stream", std::vector<double>{100}) + Times("stream", rest), false, 12, 0, "12 runs"},
      {"two sessions, each its own first", slowFirst, true, 22, 2,
       "22 runs after the first of each of 2 sessions, set apart"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    saved::SavedGroups base("a");
    for (int session = 0; session < (c.twoSessions ? 2 : 1); ++session) {
      // Each Context call begins a new session, and with it a new first run. In the case of two
      // sessions that gives 2 runs set apart and 2 × 11 = 22 counted.
      base.Context({});
      for (const saved::SavedRun& run : c.runs) base.Run(run);
    }
    // Closes the last session, which no further Context call would end.
    base.EndSession();
    saved::SavedGroups next = Groups("b", Times("stream", rest));
    const saved::Comparisons result = saved::CompareGroups(base, next);
    ASSERT_EQ(result.compared.size(), 1u);
    const saved::ActionComparison& compared = result.compared[0];
    EXPECT_EQ(compared.baseRuns, c.counted);
    EXPECT_EQ(compared.baseApartRuns, c.apart);
    EXPECT_THAT(saved::ComparisonText(compared, {}),
                HasSubstr("BASE " + std::string(c.runsText) + ", median "));
    // Where nothing is set apart the 840 or the 100 remains in and the median is not 78.5, so it
    // is checked only for the other cases.
    if (c.apart > 0) EXPECT_DOUBLE_EQ(compared.baseMedianUs, 78.5);
  }
}

// Medians keep their digits however short the runs: never "median 0 µs".
TEST(CompareGroups, MediansShowThreeSignificantDigits) {
  // Scaling the median of 152.5 by 0.0026 and 0.0017 gives about 0.3965 and 0.25925 µs. Rounded to
  // whole microseconds both would read 0, and to one decimal they would lose the digits that tell
  // them apart.
  saved::SavedGroups base = Groups("a", Times("stream", kTimes, 0.0026));
  saved::SavedGroups next = Groups("b", Times("stream", kTimes, 0.0017));
  const saved::Comparisons result = saved::CompareGroups(base, next);
  ASSERT_EQ(result.compared.size(), 1u);
  EXPECT_THAT(saved::ComparisonText(result.compared[0], {}),
              HasSubstr("BASE 10 runs, median 0.396 µs; NEW 10 runs, median 0.259 µs"));
  // The row holds a pointer into result.compared, so result must outlive the table's making.
  const std::vector<saved::NamedComparison> rows{{"n", &result.compared[0]}};
  EXPECT_THAT(saved::ComparisonTable("a", rows, {}), HasSubstr("10, 0.396 µs"));
}

TEST(CompareGroups, RunsOf0MicrosecondsStayOutOfTheRatioOnly) {
  saved::SavedGroups base = Groups("a", Times("stream", kTimes));
  // Three zero times are added to ten doubled ones. They stay out of the ratio, which is exactly
  // 2, yet they count as runs: 13 in all. The median is the 7th of 0, 0, 0, 296, 298, 300, 302,
  // ..., which is 302, or 2 × 151.
  saved::SavedGroups next = Groups("b", Times("stream", kTimes, 2) + Times("stream", {0, 0, 0}));
  const saved::Comparisons result = saved::CompareGroups(base, next);
  ASSERT_EQ(result.compared.size(), 1u);
  const saved::ActionComparison& c = result.compared[0];
  EXPECT_DOUBLE_EQ(c.result.ratio, 2);
  EXPECT_EQ(c.newRuns, 13u);
  EXPECT_EQ(c.newZeroRuns, 3u);
  EXPECT_EQ(c.baseZeroRuns, 0u);
  EXPECT_EQ(c.newMedianUs, 2 * 151);
}

TEST(CompareText, RatiosAreReadableAtAnySize) {
  // The cases sit on both sides of each change of style. Ordinary ratios have three decimals, up
  // to 1,000.000; 12345.6 is rounded to a whole number with separators; 1e15 goes to an exponent.
  // Small ones keep three significant digits, as 0.022 gives 0.0220, until 0.0001 is written
  // 1e-04.
  const struct {
    double ratio;
    const char* text;
  } cases[] = {{0.642, "0.642"},    {1, "1.000"},        {999.9994, "999.999"},
               {1000, "1,000.000"}, {12345.6, "12,346"}, {1e12, "1,000,000,000,000"},
               {1e15, "1e+15"},     {0.001, "0.00100"},  {0.0001, "1e-04"},
               {0.022, "0.0220"}};
  for (const auto& c : cases)
    EXPECT_EQ(report::Ratio(c.ratio, report::Numbers{}), c.text) << c.ratio;
}

TEST_F(CompareFiles, SaysWhichIsFasterInEveryFormat) {
  // The two files hold the actions in opposite order, and BASE's also has summary lines between
  // the runs. The output has to follow BASE's order, with stream first.
  const std::string base =
      Write("base.json", Runs("stream", kTimes) + kSummary + Runs("record", kTimes) + kSummary);
  // A factor of 1.001 is far inside the spread of kTimes, so record must come out as no
  // difference. The stream runs report a heap growth of 0, which makes the difference 0 - 1089536.
  const std::string next =
      Write("new.json", Runs("record", kTimes, 1.001) + Runs("stream", kTimes, 0.5, false, 0));
  const ProgramResult text = Compare(base, next);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.err, "");
  std::vector<std::string> lines = testing_support::OutputLines(text.out);
  // One line of names, then two lines for each of the two comparisons.
  ASSERT_EQ(lines.size(), 5u);
  // The names first, as the table of several NEWs has BASE's.
  EXPECT_EQ(lines[0], "BASE: base.json, NEW: new.json");
  // From here on lines[0] is the stream verdict, which the JSON and CSV checks further down
  // compare with their own text field.
  lines.erase(lines.begin());
  EXPECT_THAT(lines[0], StartsWith("stream warm: NEW took 0.500× as long as BASE (95% CI "));
  EXPECT_THAT(lines[0], HasSubstr("): NEW is faster"));
  // Medians at three significant digits, as the figures elsewhere.
  EXPECT_EQ(lines[1],
            "  BASE 10 runs, median 153 µs; NEW 10 runs, median 76.3 µs; heap -1,089,536 bytes");
  EXPECT_THAT(lines[2], HasSubstr(": no difference at 95% (CI "));

  const ProgramResult json = Compare(base, next, {"--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const QJsonArray objects = AsPythonReadsIt(json.out);
  ASSERT_EQ(objects.size(), 2);
  const QJsonObject stream = objects[0].toObject();
  // The whole set of keys is checked, so adding, dropping or renaming one fails here. The sorted
  // list is kept for the CSV part below.
  QStringList keys = stream.keys();
  keys.sort();
  EXPECT_EQ(keys.join(' ').toStdString(),
            "a action b base base_label base_median_us base_runs ci_high ci_low cold comparison "
            "confidence context_differs format_version heap_difference_bytes method n n_needed new "
            "new_label new_median_us new_runs p_value ratio reason tail_size text verdict");
  EXPECT_EQ(stream["format_version"].toInt(), 2);
  EXPECT_TRUE(stream["comparison"].toBool());
  EXPECT_EQ(stream["action"].toString(), "stream");
  EXPECT_EQ(stream["base"].toString().toStdString(), base);
  EXPECT_EQ(stream["new"].toString().toStdString(), next);
  EXPECT_EQ(stream["method"].toString(), "medians");
  EXPECT_EQ(stream["n"].toInt(), 10);
  EXPECT_DOUBLE_EQ(stream["ratio"].toDouble(), 0.5);
  EXPECT_LT(stream["ci_high"].toDouble(), 1);
  EXPECT_DOUBLE_EQ(stream["confidence"].toDouble(), 0.95);
  EXPECT_LT(stream["p_value"].toDouble(), 0.01);
  EXPECT_EQ(stream["verdict"].toString(), "b_faster");
  EXPECT_EQ(stream["heap_difference_bytes"].toInteger(), -1089536);
  // The default of true stands in if the key is absent or not a bool, so a missing "cold" fails
  // instead of passing for false.
  EXPECT_EQ(stream["cold"].toBool(true), false);
  EXPECT_EQ(stream["text"].toString().toStdString(), lines[0]);
  EXPECT_EQ(stream["base_label"].toString(), "base.json");
  EXPECT_EQ(stream["new_label"].toString(), "new.json");
  // Outputs that do not say what they ran on cannot tell what differs.
  EXPECT_TRUE(stream["context_differs"].isNull());
  EXPECT_EQ(objects[1].toObject()["verdict"].toString(), "no_difference");

  // CSV: a table of compare's own, a row a comparison under JSON's keys.
  const ProgramResult csv = Compare(base, next, {"--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const QJsonArray rows = CsvRowsAsPythonReadsThem(csv.out, dir.Path(""), true);
  ASSERT_EQ(rows.size(), 2);
  QStringList columns = rows[0].toObject().keys();
  // CSV calls the column "kind" where JSON has the key "comparison"; apart from this the two must
  // agree. The renaming comes before the sort, as the new name belongs in another place in the
  // order.
  columns.replaceInStrings(QRegularExpression("^kind$"), "comparison");
  columns.sort();
  EXPECT_EQ(columns, keys);
  const QJsonObject row = rows[0].toObject();
  EXPECT_EQ(row["kind"].toString(), "comparison");
  EXPECT_EQ(row["base"].toString().toStdString(), base);
  // Python's reader gives every CSV cell as a string, so the number has to be parsed from text.
  EXPECT_DOUBLE_EQ(row["ratio"].toString().toDouble(), 0.5);
  EXPECT_EQ(row["text"].toString().toStdString(), lines[0]);
  EXPECT_EQ(rows[1].toObject()["verdict"].toString(), "no_difference");
}

TEST_F(CompareFiles, SaysWhatDiffersBetweenWhereTheyRan) {
  // BASE's context keeps the values SavedContextLine has by default, and each case overrides a few
  // of them for NEW. The left-hand sides expected below, such as host ci-7 and file system ext4
  // (/dev/sda1), are those defaults.
  const std::string base = Write("base.json", SavedContextLine() + Runs("stream", kTimes));
  // A start time or data file that differs is no difference of machine. The text groups related
  // keys, so a new kernel shows as a change of system, while JSON lists just the keys that
  // changed. Memory is judged as shown: 4096 bytes less than 8 GiB still reads 8 GiB and is no
  // difference, but 25270333440 bytes reads 23.5 GiB. Null in JSON, for an output without a
  // context, is kept apart from {}, which says that nothing differs.
  const struct {
    const char* name;
    std::string context;  // NEW's
    const char* line;     // the text's line after the names; empty: none
    const char* json;     // JSON's context_differs; none: null
  } cases[] = {
      {"the same machine, another start and data file",
       SavedContextLine({{"started", "2026-12-19T00:00:00Z"}, {"data_file", "/other/t.txt"}}), "",
       "{}"},
      {"another host", SavedContextLine({{"host", "ci-9"}}),
       "NEW differs from BASE: host ci-7 → ci-9", R"({"host":{"base":"ci-7","new":"ci-9"}})"},
      {"another kernel and file system",
       SavedContextLine({{"kernel", "6.5.0"}, {"fs_type", "tmpfs"}, {"fs_device", "tmpfs"}}),
       "NEW differs from BASE: system Linux 6.1.0-18-amd64 → Linux 6.5.0; file system ext4 "
       "(/dev/sda1) → tmpfs (tmpfs)",
       R"({"kernel":{"base":"6.1.0-18-amd64","new":"6.5.0"},)"
       R"("fs_type":{"base":"ext4","new":"tmpfs"},"fs_device":{"base":"/dev/sda1","new":"tmpfs"}})"},
      {"a fact one side could not have",
       SavedContextLine({{"cpu_model", QJsonValue::Null}, {"cpus", 8}}),
       "NEW differs from BASE: CPU 2 × AMD EPYC → 8 × unknown",
       R"({"cpu_model":{"base":"AMD EPYC","new":null},"cpus":{"base":2,"new":8}})"},
      {"another system and version",
       SavedContextLine(
           {{"system", "Windows"}, {"kernel", "10.0.19045"}, {"program_version", "1.1.0"}}),
       "NEW differs from BASE: version 1.0.0 → 1.1.0; system Linux 6.1.0-18-amd64 → Windows "
       "10.0.19045",
       R"({"program_version":{"base":"1.0.0","new":"1.1.0"},"system":{"base":"Linux","new":)"
       R"("Windows"},"kernel":{"base":"6.1.0-18-amd64","new":"10.0.19045"}})"},
      // Memory and pages in the header's words: what does not show there is no difference.
      {"memory and pages of another size",
       SavedContextLine({{"memory_bytes", qint64{17179869184}}, {"page_size", 65536}}),
       "NEW differs from BASE: memory 8 GiB → 16 GiB; page size 4 KiB → 64 KiB",
       R"({"memory_bytes":{"base":8589934592,"new":17179869184},)"
       R"("page_size":{"base":4096,"new":65536}})"},
      {"memory a few KiB apart, as under Wine on the same machine",
       SavedContextLine({{"memory_bytes", qint64{8589934592 - 4096}}}), "", "{}"},
      {"23.5 GiB either way", SavedContextLine({{"memory_bytes", qint64{25270333440}}}),
       "NEW differs from BASE: memory 8 GiB → 23.5 GiB",
       R"({"memory_bytes":{"base":8589934592,"new":25270333440}})"},
      {"a host that would move the cursor", SavedContextLine({{"host", "evil\x1b[2J"}}),
       "NEW differs from BASE: host ci-7 → evil\\x1b[2J",
       R"({"host":{"base":"ci-7","new":"evil\u001b[2J"}})"},
      {"an older output", "", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string next = Write("new.json", c.context + Runs("stream", kTimes, 2));
    const ProgramResult text = Compare(base, next);
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = OutputLines(text.out);
    // Names, verdict and medians make three lines; the line of differences, where there is one,
    // comes second and pushes the verdict to index 2.
    ASSERT_EQ(lines.size(), *c.line ? 4u : 3u) << text.out;
    EXPECT_EQ(lines[0], "BASE: base.json, NEW: new.json");
    if (*c.line) EXPECT_EQ(lines[1], c.line);
    EXPECT_THAT(lines[*c.line ? 2 : 1], StartsWith("stream warm: NEW took 2.000×"));

    const ProgramResult json = Compare(base, next, {"--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonValue differs = JsonObjects(json.out).at(0)["context_differs"];
    if (!c.json) {
      EXPECT_TRUE(differs.isNull());
    } else {
      // Each key's value on each side, as its context line gave it.
      const QJsonDocument expected = QJsonDocument::fromJson(c.json);
      // A slip in the expected text above would parse to an empty document, and toObject would
      // then give {} and could match by accident.
      ASSERT_TRUE(expected.isObject()) << c.json;
      EXPECT_EQ(differs.toObject(), expected.object()) << json.out;
    }
  }

  // Labels name the sides in the text as in the table of several.
  const std::string next =
      Write("new.json", SavedContextLine({{"fs_type", "tmpfs"}}) + Runs("stream", kTimes, 2));
  const ProgramResult labelled = Compare(base, next, {"--label", "disk", "--label", "shm"});
  ASSERT_EQ(labelled.status, 0) << labelled.err;
  EXPECT_THAT(OutputLines(labelled.out), ElementsAre("BASE: disk, NEW: shm",
                                                     "NEW differs from BASE: file system ext4 "
                                                     "(/dev/sda1) → tmpfs (/dev/sda1)",
                                                     StartsWith("stream warm: NEW took 2.000×"),
                                                     StartsWith("  BASE 10 runs")));
  const ProgramResult csv = Compare(base, next, {"--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const QJsonArray rows = CsvRowsAsPythonReadsThem(csv.out, dir.Path(""), true);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].toObject()["context_differs"].toString(), "fs_type: ext4 → tmpfs");
}

// A file of several sessions (appended with >>) is one output: its first
// context stands for it, and compare says so and what the others say otherwise.
TEST_F(CompareFiles, SaysWhenAFileHoldsSeveralSessions) {
  // BASE has the same context as the first session in two.json, so what the note reports is a
  // difference within NEW's file and not between the two outputs.
  const std::string base = Write("base.json", SavedContextLine() + Runs("stream", kTimes));
  const struct {
    const char* name;
    std::string second;  // the second session's context
    const char* note;
  } cases[] = {
      {"the same machine", SavedContextLine({{"started", "2026-12-18T11:00:00Z"}}),
       "tailbench compare: two.json holds 2 sessions' contexts; the first stands for it, and the "
       "others say the same\n"},
      {"another file system", SavedContextLine({{"fs_type", "tmpfs"}, {"fs_device", "tmpfs"}}),
       "tailbench compare: two.json holds 2 sessions' contexts; the first stands for it; the "
       "2nd differs: file system ext4 (/dev/sda1) → tmpfs (tmpfs)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string two = Write("two.json", SavedContextLine() + Runs("stream", kTimes, 2) +
                                                  c.second + Runs("stream", kTimes, 2));
    const ProgramResult result = Compare(base, two);
    // Several sessions are no error. The note goes to standard error and leaves the comparison on
    // standard output as it would be otherwise, with the runs of both sessions pooled: 10 + 10 =
    // 20.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, c.note);
    EXPECT_THAT(result.out, HasSubstr("NEW 20 runs"));
  }
}

// Every NEW is compared with BASE: one table in text, a line each in JSON,
// and the gate holds for all of them.
TEST_F(CompareFiles, ComparesEveryNewWithBase) {
  const std::string base = Write("base.json", SavedContextLine() + Runs("stream", kTimes));
  const std::string fast = Write("fast.json", SavedContextLine() + Runs("stream", kTimes, 0.5));
  const std::string same = Write("same.json", SavedContextLine() + Runs("stream", kTimes));
  const std::string slow =
      Write("slow.json", SavedContextLine({{"host", "ci-9"}}) + Runs("stream", kTimes, 2));
  // The Compare helper takes a single NEW, so the arguments are put together here.
  ProgramSetup setup;
  setup.args = {"compare", base, fast, same, slow};
  const ProgramResult text = RunProgram(setup);
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = OutputLines(text.out);
  // One line for the NEW whose host differs, one for BASE, the header, and a row for each of the
  // three NEWs. The same differences line for a single NEW starts with "NEW"; with several it has
  // to say which one.
  ASSERT_EQ(lines.size(), 6u) << text.out;
  EXPECT_EQ(lines[0], "slow.json differs from BASE: host ci-7 → ci-9");
  EXPECT_EQ(lines[1], "BASE: base.json");
  EXPECT_THAT(lines[2], MatchesRegex("kind +NEW +BASE runs, median +NEW runs, median +NEW/BASE "
                                     "+95% CI +p +heap +verdict"));
  EXPECT_THAT(lines[3], MatchesRegex("stream warm +fast.json +10, 153 µs +10, 76.3 µs +0.500 +"
                                     "0.[0-9]+–0.[0-9]+ +[0-9.e-]+ +\\+0 bytes +NEW is faster"));
  EXPECT_THAT(lines[4], MatchesRegex("stream warm +same.json .* +1.000 .* +no difference at 95%"));
  EXPECT_THAT(lines[5], MatchesRegex("stream warm +slow.json .* +2.000 .* +BASE is faster"));
  // The columns line up.
  EXPECT_EQ(lines[3].find("0.500"), lines[5].find("2.000"));
  EXPECT_EQ(lines[4].find("1.000"), lines[5].find("2.000"));
  EXPECT_EQ(lines[3].find("NEW is"), lines[5].find("BASE is"));

  // Labels go to the files in order wherever they stand among the arguments: "before" to BASE,
  // "quick" to fast and "as is" to same. The fourth file gets none and keeps its file name.
  setup.args = {"compare", "--format", "json", "--label", "before",  "--label", "quick",
                base,      fast,       same,   slow,      "--label", "as is"};
  const ProgramResult json = RunProgram(setup);
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<QJsonObject> objects = JsonObjects(json.out);
  ASSERT_EQ(objects.size(), 3u);
  const char* names[][3] = {
      {"quick", "b_faster", ""}, {"as is", "no_difference", ""}, {"slow.json", "a_faster", "host"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(objects[i]["base_label"].toString(), "before");
    EXPECT_EQ(objects[i]["new_label"].toString(), names[i][0]);
    EXPECT_EQ(objects[i]["verdict"].toString(), names[i][1]);
    EXPECT_EQ(objects[i]["context_differs"].toObject().keys().join(' ').toStdString(), names[i][2]);
  }

  // One slow NEW among several is enough to make the status 1, and the message names it. Without
  // it the same gate passes.
  setup.args = {"compare", "--fail-if-slower", "5", base, fast, slow};
  const ProgramResult gated = RunProgram(setup);
  EXPECT_EQ(gated.status, 1);
  EXPECT_THAT(gated.err, StartsWith("tailbench compare: slow.json: stream warm: NEW is slower "
                                    "than BASE by more than 5% at 95%"));
  setup.args = {"compare", "--fail-if-slower", "5", base, fast, same};
  EXPECT_EQ(RunProgram(setup).status, 0);
}

TEST_F(CompareFiles, ComparesWhatItCanAndFailsOnlyWhenNothingCan) {
  const std::string both = Write("both.json", Runs("stream", kTimes) + Runs("record", kTimes));
  // Three record runs are too few, yet stream can be compared: the status stays 0, the table shows
  // stream alone and standard error tells why record is absent.
  const std::string fewRecords =
      Write("few.json", Runs("stream", kTimes) + Runs("record", {100, 101, 102}));
  const ProgramResult some = Compare(both, fewRecords);
  EXPECT_EQ(some.status, 0);
  EXPECT_THAT(some.out, StartsWith("BASE: both.json, NEW: few.json\nstream warm: NEW took 1.000×"));
  EXPECT_THAT(some.out, Not(HasSubstr("record")));
  EXPECT_EQ(some.err,
            "tailbench compare: record warm: skipped, BASE has 10 ok runs and NEW 3 (not counting "
            "any of 0 µs); a comparison needs at least 5 on each side\n");

  // Cold runs are another kind than warm ones, so nothing is shared. Standard output stays empty,
  // and standard error lists each skipped kind before the line that sums them up.
  const std::string cold = Write("cold.json", Runs("stream", kTimes, 1, true));
  const ProgramResult none = Compare(both, cold);
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_THAT(testing_support::OutputLines(none.err),
              ElementsAre("tailbench compare: stream warm: skipped, only BASE has warm stream runs",
                          "tailbench compare: record warm: skipped, only BASE has warm record runs",
                          "tailbench compare: stream cold: skipped, only NEW has cold stream runs",
                          "tailbench compare: nothing to compare: both.json and cold.json have "
                          "no read action of one kind with enough runs in both"));

  // Each NEW is compared with what it shares with BASE; one that shares
  // nothing is said by its label, and fails the command only when none can.
  const std::string fast = Write("fast.json", Runs("stream", kTimes, 0.5) + Runs("record", kTimes));
  ProgramSetup setup;
  setup.args = {"compare", both,   fast,      cold,   "--label",          "base",
                "--label", "new1", "--label", "new2", "--fail-if-slower", "10"};
  const ProgramResult several = RunProgram(setup);
  // The gate is met because new1 is not slower, and new2, which could not be compared at all, does
  // not turn the status into a failure. With several NEWs the messages carry the label, as
  // "skipped" alone would not tell which file is meant.
  EXPECT_EQ(several.status, 0) << several.err;
  EXPECT_THAT(testing_support::OutputLines(several.out),
              ElementsAre("BASE: base", MatchesRegex("kind +NEW .*"),
                          MatchesRegex("stream warm +new1 .* +NEW is faster"),
                          MatchesRegex("record warm +new1 .* +no difference at 95%")));
  EXPECT_THAT(testing_support::OutputLines(several.err),
              ElementsAre("tailbench compare: new2: stream warm: skipped, only BASE has warm "
                          "stream runs",
                          "tailbench compare: new2: record warm: skipped, only BASE has warm "
                          "record runs",
                          "tailbench compare: new2: stream cold: skipped, only NEW has cold "
                          "stream runs",
                          "tailbench compare: nothing to compare: base and new2 have no read "
                          "action of one kind with enough runs in both"));
  // Here the NEW that cannot be compared comes before the good one, so the command must go on past
  // it. Both objects are from fast.json, one for stream and one for record.
  setup.args = {"compare", "--format", "json", both, cold, fast};
  const ProgramResult json = RunProgram(setup);
  EXPECT_EQ(json.status, 0) << json.err;
  ASSERT_EQ(JsonObjects(json.out).size(), 2u);
  EXPECT_EQ(JsonObjects(json.out)[0]["new_label"].toString(), "fast.json");
  const std::string cold2 = Write("cold2.json", Runs("record", kTimes, 1, true));
  setup.args = {"compare", both, cold, cold2};
  const ProgramResult neither = RunProgram(setup);
  // With no NEW left to compare the status is 2, and each file's reasons are followed by its own
  // closing line.
  EXPECT_EQ(neither.status, 2);
  EXPECT_EQ(neither.out, "");
  EXPECT_THAT(testing_support::OutputLines(neither.err),
              ElementsAre(HasSubstr("cold.json: stream warm: skipped"),
                          HasSubstr("cold.json: record warm: skipped"),
                          HasSubstr("cold.json: stream cold: skipped"),
                          HasSubstr("nothing to compare: both.json and cold.json"),
                          HasSubstr("cold2.json: stream warm: skipped"),
                          HasSubstr("cold2.json: record warm: skipped"),
                          HasSubstr("cold2.json: record cold: skipped"),
                          HasSubstr("nothing to compare: both.json and cold2.json")));

  // A 16 MiB tail read whole from an 8 MiB file is no like of one read from
  // a 32 MiB file: skipped, and the gate does not count it.
  const std::string small =
      Write("small.json", TailRuns(16 << 20, 8 << 20) + Runs("record", kTimes));
  const std::string large =
      Write("large.json", TailRuns(16 << 20, 32 << 20, 3.13) + Runs("record", kTimes));
  // NEW's stream runs are 3.13 times slower, far over the 10% allowed, so a status of 0 shows that
  // the gate leaves skipped kinds alone. The record runs are named by their 1 MiB tail because the
  // 16 MiB tail of stream is in the same files.
  const ProgramResult reads = Compare(small, large, {"--fail-if-slower", "10"});
  EXPECT_EQ(reads.status, 0) << reads.err;
  EXPECT_THAT(reads.out, Not(HasSubstr("stream")));
  EXPECT_THAT(reads.out, HasSubstr("record warm, tail 1 MiB: NEW took 1.000×"));
  EXPECT_EQ(reads.err,
            "tailbench compare: stream warm, tail 16 MiB: skipped, the amounts read differ: BASE's "
            "runs read 8 MiB (of a file of 8 MiB), NEW's 16 MiB (of a file of 32 MiB); only runs "
            "that read the same amount compare\n");
  const std::string smallOnly = Write("small-only.json", TailRuns(16 << 20, 8 << 20));
  const std::string largeOnly = Write("large-only.json", TailRuns(16 << 20, 32 << 20, 3.13));
  const ProgramResult only = Compare(smallOnly, largeOnly, {"--fail-if-slower", "10"});
  // Without the record runs nothing is left, and the gate option does not hide it: the status is 2
  // and not 0, so a check that compared nothing cannot pass for a good one. The closing line adds
  // that the amount read was the obstacle.
  EXPECT_EQ(only.status, 2);
  EXPECT_THAT(only.err, HasSubstr("nothing to compare: small-only.json and large-only.json have no "
                                  "read action of one kind with enough runs in both that read the "
                                  "same amount\n"));

  const std::string zeros = Write("zeros.json", Runs("stream", kTimes) + Runs("stream", {0, 0}));
  // Two zero times beside ten real ones leave enough runs for a ratio, so this succeeds with a
  // notice. The file has no record runs either, and so the text is searched for among other
  // messages.
  const ProgramResult zero = Compare(both, zeros);
  EXPECT_EQ(zero.status, 0);
  EXPECT_THAT(zero.err, HasSubstr("tailbench compare: stream warm: 0 BASE and 2 NEW runs took 0 "
                                  "µs, too short for the clock; they count in the medians but not "
                                  "in the ratio\n"));
}

TEST_F(CompareFiles, BadInputIsNamedByFileAndLine) {
  const std::string good = Write("good.json", Runs("stream", kTimes));
  const std::string run = Line({});
  const struct {
    const char* name;
    std::string content;
    std::string message;  // after "<file>"
  } cases[] = {
      {"empty", "", ": empty, not a saved output"},
      {"not JSON", "stream  run 1/1  0 msec  1,064 kbyte  150 µs\n", ":1: not JSON ("},
      {"cut short", run + run + run.substr(0, run.size() / 2), ":3: the last line is cut short"},
      {"a time no run had", run + Line({"stream", 1.6e308}),
       ":2: \"elapsed_us\" is the number 1.6e+308, out of range"},
      {"summaries only", kSummary, ": summaries and no runs, an output of --summary-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = Write("bad.json", c.content);
    // The bad file is tried on either side, since the message must name the file at fault and not
    // its place on the command line.
    for (const bool badFirst : {true, false}) {
      const ProgramResult result = badFirst ? Compare(bad, good) : Compare(good, bad);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_THAT(result.err, StartsWith("tailbench compare: " + bad + c.message));
      // One newline means one message: the first fault ends the reading, with nothing further said
      // about the good file.
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    }
  }
  // Its own output is no input: the message says so.
  const ProgramResult own = Compare(good, good, {"--format", "json"});
  const std::string compared = Write("compared.json", own.out);
  EXPECT_THAT(Compare(good, compared).err,
              HasSubstr(compared + ":1: a line of tailbench compare's output"));
}

TEST_F(CompareFiles, ReadsPipesFifosStandardInputAndAnyName) {
  const std::string base = Write("base.json", Runs("stream", kTimes));
  const std::string next = Write("new.json", Runs("stream", kTimes, 2));
  // The bytes e9 and ff do not form UTF-8 here, so the name passes only if it is kept as raw bytes
  // from the command line to the opening of the file.
  const std::string oddName = Write("n\xe9w-\xff.json", Runs("stream", kTimes, 2));
  // The -k option keeps new.json, which the other cases read, beside the new.json.gz used by the
  // process substitution.
  ASSERT_EQ(std::system(("gzip -k '" + next + "'").c_str()), 0);
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The wrapper stands before the program's own command line, so in the shell's script $0 is the
  // program and $@ its arguments. The FIFO's writer runs in the background because opening a FIFO
  // waits for the other end. Process substitution needs bash, and there $1 is "compare" and $2 is
  // BASE.
  const struct {
    const char* name;
    std::string second;
    std::vector<std::string> wrapper;
  } cases[] = {
      {"standard input from a file", "-", {"/bin/sh", "-c", "exec \"$0\" \"$@\" < '" + next + "'"}},
      {"standard input from a pipe", "-", {"/bin/sh", "-c", "cat '" + next + "' | \"$0\" \"$@\""}},
      {"a FIFO",
       fifo,
       {"/bin/sh", "-c", "cat '" + next + "' > '" + fifo + "' & exec \"$0\" \"$@\""}},
      {"process substitution",
       "",
       {"/bin/bash", "-c", "exec \"$0\" \"$1\" \"$2\" <(zcat '" + next + ".gz')"}},
      {"a name that is not UTF-8", oddName, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramSetup setup;
    setup.args = {"compare", base};
    // For process substitution the second file is left out here; the script adds the path that
    // bash makes up for it.
    if (!c.second.empty()) setup.args.push_back(c.second);
    setup.wrapper = c.wrapper;
    const ProgramResult result = RunProgram(setup);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("\nstream warm: NEW took 2.000× as long as BASE"));
  }
  const ProgramResult twice = Compare("-", "-");
  EXPECT_EQ(twice.status, 2);
  EXPECT_THAT(twice.err, HasSubstr("standard input (-) can be read only once"));
}

TEST_F(CompareFiles, FilesThatCannotBeReadAreNamed) {
  const std::string good = Write("good.json", Runs("stream", kTimes));
  const std::string locked = Write("locked.json", Runs("stream", kTimes));
  // The file is open to its owner alone, while the folder lets everyone through. The user nobody
  // has to reach BASE in the same folder, so that the refusal concerns locked.json and nothing
  // before it. Switching to that user takes a test run with the privilege to do so.
  ASSERT_EQ(::chmod(locked.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // A page of whole lines with nothing mapped after it: reading this
  // process's memory through /proc gives the lines, then an I/O error.
  const long page = ::sysconf(_SC_PAGESIZE);
  auto* pages = static_cast<char*>(
      ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  // The second page was mapped only to be given back, which makes sure that the address right
  // after the first one is unmapped and that a read going on past the lines fails there.
  ASSERT_EQ(::munmap(pages + page, page), 0);
  std::string lines;
  // Stops while there is still room for at least one line but for less than two, so that the last
  // line below can be stretched to fill the rest.
  while (page - static_cast<long>(lines.size()) >= 2 * static_cast<long>(Line({}).size()))
    lines += Line({});
  RunLine last;
  // The room left less the length of a plain line is what is missing, and it cannot be negative
  // thanks to the loop above. Each x adds one byte to the JSON, as it needs no escape, so the
  // lines end exactly at the page's end and the error falls between lines.
  last.dataFile += std::string(page - lines.size() - Line(last).size(), 'x');
  lines += Line(last);
  ASSERT_EQ(static_cast<long>(lines.size()), page);
  std::memcpy(pages, lines.data(), page);
  // Python opens the memory of the process whose number is its first argument, moves to the
  // address in its second, makes that standard input and then becomes the program named from the
  // third on. The process is this test, where the page lives.
  const std::string atPage =
      "import os, sys; fd = os.open('/proc/%s/mem' % sys.argv[1], os.O_RDONLY); "
      "os.lseek(fd, int(sys.argv[2]), 0); os.dup2(fd, 0); os.execv(sys.argv[3], sys.argv[3:])";
  // /proc/self/mem read from its start means address 0 of the reading program, which is not
  // mapped, so the error comes before the first line. In the last case the number of whole lines
  // read before the error is part of the message.
  const struct {
    const char* name;
    std::string path;
    std::string message;
    std::vector<std::string> wrapper;
  } cases[] = {
      {"missing",
       dir.Path("none.json"),
       dir.Path("none.json") + ": cannot open it: I/O error 2 (No such file or directory)",
       {}},
      {"folder", dir.path(), dir.path() + ": a folder, not a saved output", {}},
      {"unreadable",
       locked,
       locked + ": cannot open it: I/O error 13 (Permission denied)",
       {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"}},
      {"an I/O error at once",
       "/proc/self/mem",
       "/proc/self/mem: I/O error 5 (Input/output error) at its start",
       {}},
      {"an I/O error after some lines",
       "-",
       "standard input: I/O error 5 (Input/output error) after line " +
           std::to_string(std::count(lines.begin(), lines.end(), '\n')),
       {"/usr/bin/python3", "-c", atPage, std::to_string(::getpid()),
        std::to_string(reinterpret_cast<std::uintptr_t>(pages))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult result = Compare(good, c.path, {}, c.wrapper);
    EXPECT_EQ(result.status, 2);
    // The whole of standard error is compared, so each failure must give one line and no more. The
    // page is unmapped after the loop because the last case reads it from another process.
    EXPECT_EQ(result.err, "tailbench compare: " + c.message + "\n");
  }
  ::munmap(pages, page);
}

TEST_F(CompareFiles, FailIfSlowerGatesOnTheIntervalsLowEnd) {
  const std::string base = Write("base.json", Runs("stream", kTimes) + Runs("record", kTimes));
  // NEW is refused when the low end of the ratio's interval lies above 1 + percent / 100. At a
  // ratio of 2 the limits of 1, 1.5 and 1.505 are passed and 2.5 is not. The record runs are the
  // same on both sides and must not be mentioned.
  const struct {
    const char* name;
    double factor;  // NEW's times against BASE's
    const char* percent;
    int status;
  } cases[] = {
      {"same runs", 1, "0", 0},
      {"faster", 0.5, "0", 0},
      {"twice as slow, any slowdown refused", 2, "0", 1},
      {"twice as slow, 50% allowed", 2, "50", 1},
      {"twice as slow, 150% allowed", 2, "150", 0},
      {"twice as slow, fractional percent", 2, "50.5", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string next = Write(std::string("new-") + c.percent + ".json",
                                   Runs("stream", kTimes, c.factor) + Runs("record", kTimes));
    const ProgramResult result = Compare(base, next, {"--fail-if-slower", c.percent});
    EXPECT_EQ(result.status, c.status) << result.err;
    // The comparison is printed in full even when the gate refuses: a line of names and two lines
    // each for stream and record.
    EXPECT_EQ(testing_support::OutputLines(result.out).size(), 5u);
    if (c.status == 1) {
      EXPECT_THAT(result.err, StartsWith(std::string("tailbench compare: stream warm: NEW is "
                                                     "slower than BASE by more than ") +
                                         c.percent + "% at 95% (95% CI "));
      EXPECT_THAT(result.err, Not(HasSubstr("record")));
    } else {
      EXPECT_EQ(result.err, "");
    }
  }
  // Only plain decimal numbers within the range are taken. 1e3 would be in range as a value and is
  // still refused for how it is written, as is the empty string; these give status 2, so a
  // mistyped limit cannot be mistaken for a slowdown, which is 1.
  for (const char* bad : {"-1", "x", "", "1e3", "inf", "2000000"}) {
    SCOPED_TRACE(bad);
    const ProgramResult result = Compare(base, base, {"--fail-if-slower", bad});
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr("--fail-if-slower takes a percentage from 0 to 1000000"));
  }
}

TEST_F(CompareFiles, UsageErrorsPointAtTheHelp) {
  const std::string good = Write("good.json", Runs("stream", kTimes));
  // In order: a BASE without a NEW, three labels for two files, an unknown format and an unknown
  // option.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"compare", good},
           {"compare", "--label", "a", "--label", "b", "--label", "c", good, good},
           {"compare", "--format", "xml", good, good},
           {"compare", "--bogus", good, good}}) {
    const ProgramResult result = RunProgram(args);
    EXPECT_EQ(result.status, 2) << args[1];
    EXPECT_THAT(result.err, HasSubstr("Try 'tailbench compare --help'"));
  }
  const ProgramResult help = RunProgram({"compare", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage: tailbench compare [options] BASE.json NEW.json...\n"));
}

TEST_F(CompareFiles, ReadsWhatTheMeasuringRunsWrite) {
  const std::string data = dir.Path("data.txt");
  textutil::MakeTextFile(data, 2);
  // Ties the reader to the writer: the lines come from the program itself and not from Line, so a
  // format changed on one side alone fails here. Eight repeats leave room above the 5 runs needed.
  const ProgramResult runs = RunProgram(
      {"--data-file", data, "make", "stream", "record", "--repeat", "8", "--format", "json"});
  ASSERT_EQ(runs.status, 0) << runs.err;
  const std::string saved = Write("runs.json", runs.out);
  // An output against itself has a ratio of exactly 1 however much the measured times vary, so the
  // expected text does not depend on the machine.
  const ProgramResult result = Compare(saved, saved);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("stream warm: NEW took 1.000× as long as BASE"));
  EXPECT_THAT(result.out, HasSubstr("record warm: NEW took 1.000× as long as BASE"));

  // An empty data file makes runs of next to no time, some of 0 µs: read, never refused.
  const std::string empty = Write("empty.txt", "");
  const ProgramResult quick =
      RunProgram({"--data-file", empty, "stream", "--repeat", "20", "--format", "json"});
  ASSERT_EQ(quick.status, 0) << quick.err;
  const std::string quickRuns = Write("quick.json", quick.out);
  const ProgramResult read = Compare(quickRuns, quickRuns);
  // The status is left unchecked, since too many runs of 0 µs may leave nothing to compare. What
  // must not appear is the file's name followed by a colon, the way a refused file is reported.
  EXPECT_THAT(read.err, Not(HasSubstr("quick.json:")));
}

// Text from a saved file or a path reaches the terminal with its control
// characters escaped: it can neither set the title, clear the screen nor
// start a line of its own.
TEST_F(CompareFiles, TextFromFilesReachesTheTerminalEscaped) {
  const std::string base = Write("base.json", Runs("stream", kTimes));
  // Holds a sequence that sets the window title, one that clears the screen, and a line break that
  // would let "fake line" pass for a message of its own.
  const std::string title = "\x1b]0;owned\x07\x1b[2J\r\nfake line";
  const std::string shownTitle = "\\x1b]0;owned\\x07\\x1b[2J\\x0d\\x0afake line";
  const std::string oddName = Write("a\x1b[31m\r.json", "{\"action\":");
  // Every case ends in an error that quotes the text. In the second one c2 9b is the UTF-8 form of
  // a single control character that opens a terminal sequence just as escape and [ do. The 2 after
  // it is written \x32 because a plain 2 would be taken as one more digit of \x9b.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {"an action", {"compare", base, Write("title.json", Runs(title, kTimes))}, shownTitle},
      {"C1 and DEL",
       {"compare", base, Write("c1.json", Runs("\xc2\x9b\x32J\x7f", kTimes))},
       "\\xc2\\x9b2J\\x7f"},
      {"a file's name", {"compare", base, oddName}, dir.Path("a\\x1b[31m\\x0d.json") + ":1: "},
      {"a plotted file's name", {"plot", oddName, "-o", dir.Path("p.svg")}, "a\\x1b[31m\\x0d.json"},
      {"a data file's name",
       {"--data-file", dir.Path("x\x1b[2J"), "stream"},
       "no data file at " + dir.Path("x\\x1b[2J") + "\n"},
  };
  for (const auto& c : cases) {
    ProgramSetup setup;
    setup.args = c.args;
    const ProgramResult result = RunProgram(setup);
    EXPECT_NE(result.status, 0) << c.name;
    EXPECT_THAT(result.err, HasSubstr(c.shown)) << c.name;
    // Cuts the closing newline alone, so the message has to be a single line: a line break let
    // through from the text would be counted below like any other control character.
    const std::string lines = result.err.substr(0, result.err.size() - 1);
    // The cast matters where char is signed: bytes of 0x80 and above, as in a UTF-8 character,
    // would be negative there and count as below 0x20.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
              0)
        << c.name << ": " << result.err;
  }
}
