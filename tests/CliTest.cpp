/*
 * Runs the command-line program with many kinds of arguments and data files and checks its exit
 * status, its output and its error text. Each test first puts a file, or something else, at the
 * data file's path, then runs the program and takes the output apart as text lines, JSON objects
 * or CSV rows. Two tests talk to the program while it runs, to interrupt it or to close its
 * output. The statuses expected are 0 for success, 1 for a failed action, 2 for wrong usage, 130
 * after Ctrl-C and 141 when the reader has gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Actions.h"
#include "CliOutput.h"
#include "DataFile.h"
#include "Program.h"
#include "Support.h"
#include "TextUtil.h"

using namespace testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace {

// A folder with a small data file in it: its last mebibyte is the big one's.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { textutil::MakeTextFile(dataFile, 2); }
  // The path goes in front of the test's own arguments. The context test relies on that order,
  // because the program repeats its arguments as they were given.
  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-file", dataFile});
    return RunProgram(std::move(args));
  }
  // Declared before dataFile, whose initializer needs it, and so also destroyed after it.
  TempDir dir;
  const std::string dataFile = dir.Path("data.txt");
};

}  // namespace

TEST(CommandLineHelp, HelpAndVersionNeedNoDisplay) {
  const ProgramResult help = RunProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  // Builds the list of actions as the help must show it, in the form "[a|b|c", from the program's
  // own table. An action added to the table is then expected in the help without a change here.
  std::string actions;
  for (const session::ActionInfo& action : session::Actions())
    actions += (actions.empty() ? "[" : "|") + std::string(action.name);
  EXPECT_THAT(help.out, HasSubstr(actions + "]..."));
  for (const char* option : {"--data-file", "--repeat", "--cold", "--format", "--version"})
    EXPECT_THAT(help.out, HasSubstr(option));
  EXPECT_EQ(help.err, "");
  // The short option must give the very same text as the long one.
  EXPECT_EQ(RunProgram({"-h"}).out, help.out);

  const ProgramResult version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tailbench 1.0.0\n");
  EXPECT_EQ(RunProgram({"-v"}).out, version.out);
}

TEST(CommandLineHelp, UsageErrorsSayWhatIsWrongAndTouchNothing) {
  TempDir dir;
  const std::string file = dir.Path("data.txt");
  // Numbers must be plain digits: a sign, a leading space or an exponent is refused. The repeat
  // limit lies between 1000000, which the interrupt test below uses, and 1000001. Options need an
  // action to apply to, and action names are case-sensitive. Naming an action twice is wrong once
  // --repeat or --duration is given, though without them it is allowed.
  const std::vector<std::string> cases[] = {
      {"make", "--bogus"},
      {"make", "fly"},
      {"make", "Stream"},
      {"make", "--repeat", "0"},
      {"make", "--repeat", "-3"},
      {"make", "--repeat", "x"},
      {"make", "--repeat", "1e9"},
      {"make", "--repeat", "1000001"},
      {"make", "--repeat", " 5"},
      {"make", "--repeat", "+2"},
      {"make", "--format", "xml"},
      {"make", "--repeat"},
      {"make", "--data-file", ""},
      {"--repeat", "5"},
      {"--cold"},
      {"--format", "json"},
      {"make", "--warmup", "-1"},
      {"make", "--warmup", "10001"},
      {"make", "--duration", "0"},
      {"make", "--duration", "x"},
      {"make", "--duration", "1", "--repeat", "2"},
      {"make", "--order", "shuffled"},
      {"--summary-only"},
      {"stream", "stream", "--repeat", "2"},
      {"stream", "record", "stream", "--repeat", "3"},
      {"record", "make", "record", "--duration", "1"},
  };
  // Copied, not referenced, because the data file is inserted into the arguments.
  for (std::vector<std::string> args : cases) {
    const std::string shown = ::testing::PrintToString(args);
    if (args.back() != "--data-file" && args.front() != "--data-file") {
      // Goes in front so that a case can still end in an option that lacks its value.
      args.insert(args.begin(), {"--data-file", file});
    }
    const ProgramResult result = RunProgram(args);
    EXPECT_EQ(result.status, 2) << shown;
    EXPECT_EQ(result.out, "") << shown;
    const std::vector<std::string> lines = OutputLines(result.err);
    // Stops here on any other count, since both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u) << shown << result.err;
    EXPECT_THAT(lines[0], MatchesRegex("tailbench: .+")) << shown;
    EXPECT_EQ(lines[1], "Try 'tailbench --help' for more information.") << shown;
    // Many cases begin with make, which would leave a file here if the program started work before
    // it had checked all its arguments.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << shown;
  }
}

TEST_F(CommandLine, EachActionRunsAloneOrInTurn) {
  // Stream's heap grows by about one mebibyte and record's by about two, so their first digits are
  // fixed; make's growth may even be negative. The order of the cases matters: the two reads use
  // the small file from SetUp(), and the makes after them replace it with the full-sized one
  // checked below.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"stream"}, "stream +run 1/1 +[0-9,]+ msec +1,0[0-9][0-9] kbyte +[0-9,]+ µs"},
      {{"record"}, "record +run 1/1 +[0-9,]+ msec +2,[01][0-9][0-9] kbyte +[0-9,]+ µs"},
      {{"make"}, "make +run 1/1 +[0-9,]+ msec +-?[0-9,]+ kbyte +[0-9,]+ µs"},
      // A make has no summary: summaries only keep its run.
      {{"make", "--summary-only"}, "make +run 1/1 +[0-9,]+ msec +-?[0-9,]+ kbyte +[0-9,]+ µs"},
  };
  for (const auto& [args, line] : cases) {
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Exactly one line: a single run gets no summary.
    EXPECT_THAT(LinesAfterContext(result.out), ::testing::ElementsAre(MatchesRegex(line)));
  }
  EXPECT_EQ(std::filesystem::file_size(dataFile), kDataFileSize);

  // Without --repeat the actions run just as they are listed: make is not moved to the front, and
  // record may come twice.
  const ProgramResult inTurn = Run({"record", "make", "stream", "record"});
  EXPECT_EQ(inTurn.status, 0);
  const std::vector<std::string> lines = LinesAfterContext(inTurn.out);
  ASSERT_EQ(lines.size(), 4u) << inTurn.out;
  EXPECT_THAT(lines, ::testing::ElementsAre(
                         ::testing::StartsWith("record"), ::testing::StartsWith("make"),
                         ::testing::StartsWith("stream"), ::testing::StartsWith("record")));
}

TEST_F(CommandLine, RepeatedRunsAreSummedUpInText) {
  const ProgramResult result = Run({"stream", "--repeat", "12"});
  EXPECT_EQ(result.status, 0);
  const std::vector<std::string> lines = LinesAfterContext(result.out);
  // Twelve runs and their summary.
  ASSERT_GE(lines.size(), 13u);
  // The run number is padded to the width of the total, so " 1/12" takes as much room as "12/12".
  EXPECT_THAT(lines[0], MatchesRegex("stream  run  1/12 .*"));
  EXPECT_THAT(lines[11], MatchesRegex("stream  run 12/12 .*"));
  // The part about the first run is optional because timing decides whether that run is set apart.
  EXPECT_THAT(lines[12], MatchesRegex("stream  12 runs  (first [0-9,]+ µs, then  )?min [0-9,.]+  "
                                      "median [0-9,.]+  p90 [0-9,.]+  p99 [0-9,.]+  "
                                      "max [0-9,.]+  mean [0-9,.]+ ± [0-9,.]+ µs  .*heap .+"));
  // The columns line up: every figure ends where the one above it ends,
  // whatever the action and however often it runs.
  const std::vector<std::string> withMake =
      LinesAfterContext(Run({"make", "stream", "--repeat", "12"}).out);
  // One make, twelve stream runs and a summary. The loop below takes the first 13 and so leaves
  // out the summary, which has no such columns.
  ASSERT_GE(withMake.size(), 14u);
  for (const std::string& line : std::vector(withMake.begin(), withMake.begin() + 13)) {
    // find() counts bytes, not characters. That works as a column here because nothing ahead of
    // these words in a run line lies outside ASCII. The reference line comes from the earlier
    // output without make, so the columns must agree between the two outputs as well.
    EXPECT_EQ(line.find("msec"), lines[0].find("msec")) << line;
    EXPECT_EQ(line.find("kbyte"), lines[0].find("kbyte")) << line;
    EXPECT_EQ(line.find(" µs"), lines[0].find(" µs")) << line;
  }
}

// The path is taken byte for byte, UTF-8 or not.
TEST(CommandLinePaths, ADataFileNameThatIsNoUtf8IsKeptAsItIs) {
  TempDir dir;
  // The bytes FF and FE occur nowhere in valid UTF-8, so a name that passed through a Unicode
  // string and back would come out changed.
  const std::string file = dir.Path("n\xff\xfe.txt");
  const ProgramResult result = RunProgram({"--data-file", file, "make", "stream"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(std::filesystem::file_size(file), kDataFileSize);
  // A single entry shows that make and stream used the same name and that no second, altered one
  // was created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(CommandLine, JsonGivesEveryRunAndASummaryPerRepeatedReadAction) {
  const ProgramResult result =
      Run({"make", "stream", "record", "--repeat", "3", "--format", "json"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<QJsonObject> objects = JsonObjectsAfterContext(result.out);
  // One make, three rounds of two runs, two summaries and a comparison.
  ASSERT_EQ(objects.size(), 10u) << result.out;
  // Make first, then rounds whose order turns, then a summary each.
  const char* actions[] = {"make",   "stream", "record", "record", "stream",
                           "stream", "record", "stream", "record"};
  // The last two names belong to the summaries, which keep the order of the command line whichever
  // action ran first in the last round.
  for (std::size_t i = 0; i < std::size(actions); ++i)
    EXPECT_EQ(objects[i]["action"].toString(), actions[i]) << i;
  EXPECT_TRUE(objects[9]["comparison"].toBool());

  const QJsonObject& make = objects[0];
  // --repeat does not apply to make, which runs once.
  EXPECT_EQ(make["runs"].toInt(), 1);
  EXPECT_EQ(make["file_size"].toDouble(), static_cast<double>(kDataFileSize));
  // Record leads in round 2, so stream's second run is object 4, after record's at 3.
  const QJsonObject& stream = objects[4];
  EXPECT_EQ(stream["run"].toInt(), 2);
  EXPECT_EQ(stream["round"].toInt(), 2);
  EXPECT_FALSE(stream["warmup"].toBool());
  EXPECT_EQ(stream["file_size"].toDouble(), static_cast<double>(kDataFileSize));
  EXPECT_EQ(stream["runs"].toInt(), 3);
  EXPECT_TRUE(stream["ok"].toBool());
  EXPECT_FALSE(stream["cold"].toBool());
  EXPECT_THAT(stream["time_text"].toString().toStdString(), MatchesRegex("[0-9,]+ msec"));
  EXPECT_THAT(stream["heap_text"].toString().toStdString(), MatchesRegex("1,0[0-9][0-9] kbyte"));
  EXPECT_TRUE(stream["elapsed_us"].isDouble());
  // In KiB: the growth must lie between 1048 and 1080, the mebibyte read being 1024 of it.
  EXPECT_NEAR(stream["heap_growth_bytes"].toDouble() / 1024, 1064, 16);
  EXPECT_EQ(stream["data_file"].toString().toStdString(), dataFile);
  EXPECT_TRUE(stream["error"].isNull());

  for (const QJsonObject& summary : {objects[7], objects[8]}) {
    EXPECT_TRUE(summary["summary"].toBool());
    EXPECT_EQ(summary["runs"].toInt(), 3);
    EXPECT_EQ(summary["ok_runs"].toInt(), 3);
    EXPECT_LE(summary["min_us"].toDouble(), summary["median_us"].toDouble());
    EXPECT_LE(summary["median_us"].toDouble(), summary["max_us"].toDouble());
    EXPECT_LE(summary["min_us"].toDouble(), summary["mean_us"].toDouble());
    EXPECT_LE(summary["mean_us"].toDouble(), summary["max_us"].toDouble());
  }
  // The record method holds its mebibyte buffer besides the same lines.
  EXPECT_NEAR(objects[3]["heap_growth_bytes"].toDouble() - stream["heap_growth_bytes"].toDouble(),
              1 << 20, 8192);
}

// Each output begins with what the runs were made on, the same facts in
// each format; a fact that cannot be had is null and fails nothing.
TEST_F(CommandLine, EveryOutputBeginsWithWhatItRanOn) {
  // Zeroed, with its last byte kept out of the call, so the name ends in a null even if it had to
  // be cut.
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  // Skips the ten characters of "tailbench " to leave the bare version.
  const std::string version = OutputLines(RunProgram({"--version"}).out).at(0).substr(10);

  const ProgramResult json = Run({"--format", "json", "stream", "--tail-size", "4K"});
  ASSERT_EQ(json.status, 0) << json.err;
  const QJsonObject context = JsonObjects(json.out).at(0);
  // Sorted and joined, the keys are compared as a complete set: one added, lost or renamed fails
  // the test, whatever order they were printed in.
  QStringList keys = context.keys();
  keys.sort();
  EXPECT_EQ(keys.join(' ').toStdString(),
            "architecture context cpu_model cpus data_file format_version fs_device fs_type host "
            "kernel memory_bytes options page_size program_version started system");
  EXPECT_EQ(context["program_version"].toString().toStdString(), version);
  // The time ends in Z, so it is UTC. Seconds may begin with a 6 to admit a leap second.
  EXPECT_THAT(context["started"].toString().toStdString(),
              MatchesRegex("20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z"));
  EXPECT_EQ(context["host"].toString().toStdString(), host);
  EXPECT_EQ(context["system"].toString(), "Linux");
  EXPECT_EQ(context["cpus"].toInteger(), ::sysconf(_SC_NPROCESSORS_ONLN));
  EXPECT_EQ(context["page_size"].toInteger(), ::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(context["data_file"].toString().toStdString(), dataFile);
  // The options are the arguments word for word and in their order, the path from Run() first.
  EXPECT_EQ(context["options"].toString().toStdString(),
            "--data-file " + dataFile + " --format json stream --tail-size 4K");
  EXPECT_EQ(context["format_version"].toInt(), 2);

  const ProgramResult text = Run({"stream"});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = OutputLines(text.out);
  // The context lines and a single run, without a summary.
  ASSERT_EQ(lines.size(), kContextLines + 1) << text.out;
  // The start time differs from that of the JSON output, so it is copied from the line itself: 8
  // skips "started ", and a time written as YYYY-MM-DDThh:mm:ssZ is 20 characters long. Everything
  // else in the line must match the facts found above.
  EXPECT_EQ(lines[0], "tailbench " + version + ", started " +
                          lines[0].substr(lines[0].find("started ") + 8, 20) + " on host " + host +
                          " (Linux " + context["kernel"].toString().toStdString() + ", " +
                          context["architecture"].toString().toStdString() + ")");
  EXPECT_THAT(lines[1], MatchesRegex("CPU [0-9,]+ × .+, memory .+, pages of [0-9]+ KiB; data "
                                     "file .+ on .+ \\(.+\\); options: --data-file .+ stream"));

  TempDir elsewhere;
  // The folder "gone" does not exist, so there is no file system to describe: those two facts
  // become null while the host is still given.
  const std::string nowhere = elsewhere.Path("gone/data.txt");
  const ProgramResult failed = RunProgram({"--data-file", nowhere, "stream", "--format", "json"});
  EXPECT_EQ(failed.status, 1);
  const std::vector<QJsonObject> objects = JsonObjects(failed.out);
  // The context and one failed row for stream.
  ASSERT_EQ(objects.size(), 2u) << failed.out;
  EXPECT_TRUE(objects[0]["fs_type"].isNull());
  EXPECT_TRUE(objects[0]["fs_device"].isNull());
  EXPECT_EQ(objects[0]["host"].toString().toStdString(), host);
  EXPECT_EQ(objects[1]["reason"].toString(), "no_data_file");
}

// A path with a comma and a quote must come back whole from a real CSV reader.
TEST(CommandLineCsv, APathWithACommaAndAQuoteRoundTrips) {
  TempDir dir;
  const std::string file = dir.Path("a,\"b\" c.txt");
  const ProgramResult result =
      RunProgram({"--data-file", file, "make", "stream", "--format", "csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  // With false as the last argument the rows come back as plain arrays, the header among them:
  // header, context, make and stream.
  const QJsonArray rows = CsvRowsAsPythonReadsThem(result.out, dir.Path(""), false);
  ASSERT_EQ(rows.size(), 4);
  const QJsonArray header = rows[0].toArray();
  // Finds a column by its name, so the test does not depend on where the column stands. An ASSERT
  // cannot be used in a lambda that returns a value, so an unknown name is recorded as a failure
  // and the first column is returned.
  const auto column = [&](const char* name) {
    for (qsizetype i = 0; i < header.size(); ++i)
      if (header[i].toString() == QLatin1String(name)) return i;
    ADD_FAILURE() << "no column " << name;
    return qsizetype{0};
  };
  EXPECT_EQ(header[0].toString(), "kind");
  EXPECT_EQ(rows[1].toArray()[0].toString(), "context");
  EXPECT_EQ(rows[1].toArray()[column("data_file")].toString().toStdString(), file);
  for (int row : {2, 3}) {
    const QJsonArray fields = rows[row].toArray();
    // A comma that was not quoted would split the path and make the row longer than the header.
    ASSERT_EQ(fields.size(), header.size());
    EXPECT_EQ(fields[0].toString(), "run");
    EXPECT_EQ(fields[column("data_file")].toString().toStdString(), file);
    EXPECT_EQ(fields[column("ok")].toString(), "true");
  }
  EXPECT_THAT(rows[3].toArray()[column("heap_text")].toString().toStdString(),
              MatchesRegex("1,0[0-9][0-9] kbyte"));
}

// Warm or cold, a read that fails every time shows dashes, and its summary
// counts no completed run and calls none cold.
TEST(CommandLineFailures, AFailedReadShowsDashesAndSaysWhyOncePerAction) {
  TempDir dir;
  const std::string file = dir.Path("big.txt");
  // The file has a size but next to no blocks on disk. Its 2,148,532,224 bytes are more than a
  // signed 32-bit number can hold, and every read of it is expected to fail with a range check
  // error.
  MakeSparse(file, (std::int64_t{2} << 30) + (1 << 20));
  const std::vector<std::vector<std::string>> kinds = {{}, {"--cold"}};
  for (const std::vector<std::string>& kind : kinds) {
    SCOPED_TRACE(kind.empty() ? "warm" : "cold");
    std::vector<std::string> args = {"--data-file", file, "stream", "record", "--repeat", "2"};
    args.insert(args.end(), kind.begin(), kind.end());
    std::vector<std::string> json = args;
    json.insert(json.end(), {"--format", "json"});
    const ProgramResult result = RunProgram(json);
    EXPECT_EQ(result.status, 1);
    // Each action fails twice, yet its cause is printed once.
    EXPECT_EQ(result.err, "tailbench: stream: " + file +
                              ": Range check error.\ntailbench: record: " + file +
                              ": Range check error.\n");
    const std::vector<QJsonObject> objects = JsonObjectsAfterContext(result.out);
    // Four runs and two summaries; with no completed run there is no comparison.
    ASSERT_EQ(objects.size(), 6u);
    for (const QJsonObject& run : {objects[0], objects[1], objects[2], objects[3]}) {
      EXPECT_FALSE(run["ok"].toBool());
      // The time shows dashes where the heap text and the figures are null, so a reader of the
      // JSON should go by "ok" or the nulls.
      EXPECT_EQ(run["time_text"].toString(), "---");
      EXPECT_TRUE(run["heap_text"].isNull());
      EXPECT_TRUE(run["elapsed_us"].isNull());
      EXPECT_EQ(run["error"].toString(), "Range check error.");
    }
    for (const QJsonObject& summary : {objects[4], objects[5]}) {
      EXPECT_EQ(summary["ok_runs"].toInt(), 0);
      EXPECT_TRUE(summary["min_us"].isNull());
      // Compared with a JSON false, because toBool() would also give false for null or a missing
      // key.
      EXPECT_EQ(summary["cold"], QJsonValue(false));
    }
    const ProgramResult text = RunProgram(args);
    EXPECT_EQ(text.status, 1);
    const std::vector<std::string> lines = OutputLines(text.out);
    EXPECT_THAT(lines, ::testing::Contains("stream  2 runs, 0 completed"));
    EXPECT_THAT(lines, ::testing::Contains("record  2 runs, 0 completed"));
  }
}

// clean removes the data file named, says so, and meets nothing there as its
// wish met; what it cannot remove stays, with the cause.
TEST(CommandLineClean, RemovesTheDataFileOrSaysWhyNot) {
  // Each case puts something at the path and says what clean must print, how it must exit, and
  // whether the path is still taken afterwards.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    int status;
    std::string out, err;  // with PATH for the data file's path
    bool staysThere;
  };
  const Case cases[] = {
      {"a data file", [](const std::string& p) { textutil::MakeTextFile(p, 1); }, 0,
       "Removed the data file PATH\n", "", false},
      {"nothing", [](const std::string&) {}, 0, "No data file at PATH: nothing to remove.\n", "",
       false},
      {"a link",
       [](const std::string& p) {
         // The target lies beside the link, so the check at the end of the loop can tell whether
         // clean removed the link alone.
         textutil::MakeTextFile(p + ".target", 1);
         std::filesystem::create_symlink(p + ".target", p);
       },
       0, "Removed the data file PATH\n", "", false},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, 1, "",
       "tailbench: not removing PATH: it is a folder, not a data file\n", true},
      {"a folder with a file in it",
       [](const std::string& p) {
         std::filesystem::create_directory(p);
         textutil::MakeTextFile(p + "/inside.txt", 1);
       },
       1, "", "tailbench: not removing PATH: it is a folder, not a data file\n", true},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so nothing is left over from the one before.
    TempDir dir;
    const std::string file = dir.Path("data.txt");
    c.make(file);
    const ProgramResult result = RunProgram({"clean", "--data-file", file});
    // Replaces one PATH, which is enough because none of these texts names the path twice. A text
    // without it, such as an empty one, comes back unchanged.
    const auto withPath = [&](std::string text) {
      if (const std::size_t at = text.find("PATH"); at != std::string::npos)
        text.replace(at, 4, file);
      return text;
    };
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.out, withPath(c.out)) << c.name;
    EXPECT_EQ(result.err, withPath(c.err)) << c.name;
    // symlink_status() does not follow links, so a link left behind counts as there even if its
    // target is gone.
    EXPECT_EQ(std::filesystem::symlink_status(file).type() != std::filesystem::file_type::not_found,
              c.staysThere)
        << c.name;
    if (std::string(c.name) == "a link")
      EXPECT_TRUE(std::filesystem::exists(file + ".target")) << "a link's target stays";
  }
}

TEST(CommandLineFailures, AMissingDataFileGivesAFailedRowForEachReadAction) {
  TempDir dir;
  const ProgramResult result = RunProgram({"--data-file", dir.Path("none.txt"), "stream", "record",
                                           "--repeat", "3", "--format", "json"});
  EXPECT_EQ(result.status, 1);
  const std::vector<QJsonObject> rows = JsonObjectsAfterContext(result.out);
  // One row per action, not one per repeat, and no summaries: with no file to read, the three runs
  // are not attempted one by one.
  ASSERT_EQ(rows.size(), 2u) << result.out;
  for (const QJsonObject& row : rows) {
    EXPECT_FALSE(row["ok"].toBool());
    // The row still gives the number of runs asked for.
    EXPECT_EQ(row["runs"].toInt(), 3);
    EXPECT_EQ(row["time_text"].toString(), "---");
    EXPECT_EQ(row["error"].toString(), "No data file.");
  }
}

TEST(CommandLineFailures, DataFilesThatAreNoFilesFailWithTheirCause) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    std::vector<std::string> actions;
    std::string err;  // with PATH for the data file's path
  };
  // An action that fails does not stop those after it, so each gives its own error line, in order.
  // A folder or a link to nothing counts as no data file when read. A fifo does reach the system
  // calls: 6 and 29 are Linux's ENXIO, for opening one to write without waiting when nobody reads,
  // and ESPIPE, for seeking in one.
  const Case cases[] = {
      {"missing",
       [](const std::string&) {},
       {"stream", "record"},
       "tailbench: stream: no data file at PATH\ntailbench: record: no data file at PATH\n"},
      {"folder",
       [](const std::string& p) { std::filesystem::create_directory(p); },
       {"make", "stream"},
       "tailbench: make: PATH: File access denied.\ntailbench: stream: no data file at PATH\n"},
      {"fifo",
       [](const std::string& p) { ::mkfifo(p.c_str(), 0644); },
       {"make", "stream", "record"},
       "tailbench: make: PATH: I/O error 6 (No such device or address).\n"
       "tailbench: stream: PATH: I/O error 29 (Illegal seek).\n"
       "tailbench: record: PATH: File is empty.\n"},
      {"dangling link",
       [](const std::string& p) { std::filesystem::create_symlink(p + ".nowhere", p); },
       {"stream"},
       "tailbench: stream: no data file at PATH\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string file = dir.Path("data.txt");
    c.make(file);
    std::vector<std::string> args = {"--data-file", file};
    args.insert(args.end(), c.actions.begin(), c.actions.end());
    const ProgramResult result = RunProgram(args);
    EXPECT_EQ(result.status, 1) << c.name;
    std::string err = c.err;
    // Replaces every PATH, as there is one in the line of each action.
    for (std::size_t at; (at = err.find("PATH")) != std::string::npos;) err.replace(at, 4, file);
    EXPECT_EQ(result.err, err) << c.name;
  }
}

TEST_F(CommandLine, ColdRunsAreColdOrSaySoOnce) {
  const ProgramResult result =
      Run({"stream", "record", "--cold", "--repeat", "2", "--format", "json"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<QJsonObject> objects = JsonObjectsAfterContext(result.out);
  // Leaves the four runs and two summaries, whose places are used below.
  std::erase_if(objects, [](const QJsonObject& o) { return o.contains("comparison"); });
  ASSERT_EQ(objects.size(), 6u);
  // Whether pages can be dropped depends on the file system that holds the temporary folder, so
  // both outcomes are accepted. They must agree, though: either there is no warning and every run
  // is cold, or there is a warning and none is.
  const bool warned = !result.err.empty();
  if (warned) {
    EXPECT_THAT(result.err, MatchesRegex("tailbench: the data file's pages stay in the page cache "
                                         "\\(.*\\); these runs are not cold\n"));
  }
  for (const QJsonObject& run : {objects[0], objects[1], objects[2], objects[3]}) {
    EXPECT_TRUE(run["ok"].toBool());
    EXPECT_EQ(run["cold"].toBool(), !warned);
  }
}

TEST_F(CommandLine, ColdRunsOnAFileSystemThatKeepsPagesAreNotCalledCold) {
  // /dev/shm is a tmpfs: its pages are the file and cannot be dropped.
  char folder[] = "/dev/shm/tailbench-test-XXXXXX";
  // mkdtemp() writes the folder's real name over the X's, which is why the name is a writable
  // array.
  ASSERT_NE(::mkdtemp(folder), nullptr);
  // Serves as a scope guard: the pointer owns no memory, and its deleter removes the folder even
  // when an assertion leaves the test early. It comes after the check above, so it gets the name
  // of a folder that was really created.
  const std::unique_ptr<char, void (*)(char*)> removed(
      folder, [](char* path) { std::filesystem::remove_all(path); });
  const std::string file = std::string(folder) + "/data.txt";
  textutil::MakeTextFile(file, 1);
  const ProgramResult result =
      RunProgram({"--data-file", file, "stream", "--cold", "--repeat", "3", "--format", "json"});
  EXPECT_EQ(result.status, 0);
  // One line for three runs: the warning is not repeated.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_THAT(result.err, HasSubstr("these runs are not cold"));
  for (const QJsonObject& run : JsonObjectsAfterContext(result.out)) {
    if (!run.contains("summary") && !run.contains("comparison")) {
      EXPECT_FALSE(run["cold"].toBool());
    }
  }
}

TEST_F(CommandLine, CtrlCSumsUpTheRunsSoFarAndExitsWith130) {
  ProgramSetup setup;
  // So many repeats that the runs are still going on when the signal comes.
  setup.args = {"--data-file", dataFile, "stream", "--repeat", "1000000", "--format", "json"};
  Program program(setup);
  // The program has to be at work before it is signalled; a signal sent too early could arrive
  // before it is ready to handle it. ReadLine() uses these lines up, so they are missing from the
  // output collected later.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(program.ReadLine()) << i;
  program.Signal(SIGINT);
  const ProgramResult result = program.Finish(60s);
  // By convention 128 plus the signal's number, and SIGINT is 2.
  EXPECT_EQ(result.status, 130) << result.err;
  EXPECT_EQ(result.err, "tailbench: interrupted\n");
  // Not JsonObjectsAfterContext(), because the context line has been read already.
  const std::vector<QJsonObject> objects = JsonObjects(result.out);
  ASSERT_FALSE(objects.empty());
  const QJsonObject& summary = objects.back();
  EXPECT_TRUE(summary["summary"].toBool());
  // The lines read were the context and two runs.
  EXPECT_EQ(summary["runs"].toInt(), static_cast<int>(objects.size()) - 1 + 2);
}

TEST_F(CommandLine, AReaderThatLeavesEndsTheRunsQuietly) {
  ProgramSetup setup;
  setup.args = {"--data-file", dataFile, "stream", "--repeat", "1000000"};
  Program program(setup);
  // Waits until output has begun, so that closing it meets a program in the midst of writing.
  ASSERT_TRUE(program.ReadLine());
  program.CloseOutput();
  const ProgramResult result = program.Finish(60s);
  // Again 128 plus the signal's number, here 13 for SIGPIPE, the usual status of a program whose
  // reader has left.
  EXPECT_EQ(result.status, 141);
  // Unlike an interrupt, this end gives no message.
  EXPECT_EQ(result.err, "");
}
