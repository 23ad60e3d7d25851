#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CliOutput.h"
#include "Escape.h"
#include "Failure.h"
#include "HeldCaption.h"
#include "Program.h"
#include "Runs.h"
#include "Support.h"
#include "TextUtil.h"

using namespace testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

class Endings : public ::testing::Test {
 protected:
  void SetUp() override { textutil::MakeTextFile(dataFile, 2); }
  TempDir dir;
  const std::string dataFile = dir.Path("data.txt");
};

}  // namespace

// Each signal that ends the runs sums up what was made, says one line and
// exits as the shell expects of it.
TEST_F(Endings, StopSignalsSumUpTheRunsSoFar) {
  const std::pair<int, std::string> cases[] = {
      {SIGINT, "interrupted"}, {SIGTERM, "terminated"}, {SIGHUP, "hung up"}};
  for (const auto& [signal, words] : cases) {
    ProgramSetup setup;
    setup.args = {"--data-file", dataFile,  "stream",   "record",
                  "--repeat",    "1000000", "--format", "json"};
    Program program(setup);
    // The context, then two whole rounds.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(program.ReadLine()) << i;
    program.Signal(signal);
    const ProgramResult result = program.Finish(60s);
    EXPECT_EQ(result.status, 128 + signal) << words;
    EXPECT_EQ(result.err, "tailbench: " + words + "\n");
    const std::vector<QJsonObject> objects = JsonObjects(result.out);
    ASSERT_GE(objects.size(), 3u);
    EXPECT_TRUE(objects.back()["comparison"].toBool()) << words;
    EXPECT_TRUE(objects[objects.size() - 2]["summary"].toBool()) << words;
  }
}

// A signal the parent set to be ignored stays so; another still ends the runs.
TEST_F(Endings, AnIgnoredInterruptStaysIgnored) {
  ProgramSetup setup;
  setup.wrapper = {"/bin/sh", "-c", "trap '' INT; exec \"$@\"", "sh"};
  setup.args = {"--data-file", dataFile, "stream", "--repeat", "1000000", "--format", "json"};
  Program program(setup);
  ASSERT_TRUE(program.ReadLine());
  program.Signal(SIGINT);
  EXPECT_FALSE(program.EndsWithin(500ms));
  program.Signal(SIGTERM);
  const ProgramResult result = program.Finish(60s);
  EXPECT_EQ(result.status, 128 + SIGTERM);
  EXPECT_TRUE(JsonObjects(result.out).back()["summary"].toBool());
}

TEST_F(Endings, AFileSizeLimitFailsTheWriteWithItsCause) {
  ProgramSetup setup;
  setup.wrapper = {"prlimit", "--fsize=1048576"};
  setup.args = {"--data-file", dataFile, "make"};
  const ProgramResult result = RunProgram(setup);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "tailbench: make: " + dataFile + ": I/O error 27 (File too large).\n");
}

TEST_F(Endings, AClosedOutputIsAnError) {
  const std::vector<std::string> cases[] = {
      {"--data-file", dataFile, "stream"}, {"--help"}, {"--version"}};
  for (const auto& args : cases) {
    ProgramSetup setup;
    setup.args = args;
    setup.closed = {1};
    const ProgramResult result = RunProgram(setup);
    EXPECT_EQ(result.status, 1) << args.back();
    EXPECT_THAT(result.err, HasSubstr("tailbench: cannot write the output: Bad file descriptor.\n"))
        << args.back();
  }
  EXPECT_EQ(std::filesystem::file_size(dataFile), 2u << 20);  // not written to
}

TEST(EndingsPaths, ErrorLinesNameThePathAndItsFolder) {
  TempDir dir;
  const std::string missing = dir.Path("none/data.txt");
  const ProgramResult make = RunProgram({"--data-file", missing, "make"});
  EXPECT_EQ(make.status, 1);
  EXPECT_EQ(make.err, "tailbench: make: " + missing + ": File not found (no folder " +
                          dir.Path("none") + ").\n");

  // An existing file reached by a path longer than the system takes.
  const std::string part(200, 'd');
  std::string file = dir.path();
  for (int i = 0; i < 22; ++i) file += "/" + part;
  file += "/data.txt";
  const std::string deep = "/bin/bash -c 'cd " + dir.path() +
                           R"( && for i in $(seq 22); do mkdir -p "$0" && cd "$0" || exit 1; )"
                           R"(done; : > data.txt' )" +
                           part;
  ASSERT_EQ(std::system(deep.c_str()), 0);
  const ProgramResult read = RunProgram({"--data-file", file, "stream", "--format", "json"});
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.err, "tailbench: stream: " + file + ": Invalid filename.\n");
  EXPECT_EQ(JsonObjectsAfterContext(read.out).at(0)["error"].toString(), "Invalid filename.");
  // Deeper than the file system library reaches: rm goes a folder at a time.
  EXPECT_EQ(std::system(("rm -rf " + dir.Path(part)).c_str()), 0);
}

// Both machine-readable outputs stay valid UTF-8 for a path that is none,
// and show its stray bytes the same way.
TEST(EndingsPaths, APathThatIsNoUtf8IsShownInValidUtf8) {
  TempDir dir;
  const std::string file = dir.Path("n\xff\xfe.txt");
  const std::string shown = dir.Path("n\\xff\\xfe.txt");
  for (const char* format : {"json", "csv"}) {
    const ProgramResult result = RunProgram({"--data-file", file, "make", "--format", format});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string out = dir.Path(std::string("out.") + format);
    WriteAll(out, result.out);
    const std::string check =
        "/usr/bin/python3 -c 'import sys; t = open(sys.argv[1], encoding=\"utf-8\").read(); "
        "sys.exit(0 if sys.argv[2] in t.replace(\"\\\\\\\\\", \"\\\\\") else 1)' " +
        out + " '" + shown + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << format << result.out;
  }
}

TEST(EndingsEscape, BytesThatAreNoUtf8AreShownAsEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.txt", "plain.txt"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xff", "\\xff"},
      {"a\xc3", "a\\xc3"},                           // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(report::ShownText(bytes), shown) << shown;
  std::string json;
  report::AppendJsonString(json, "a\"\\\n\xff");
  EXPECT_EQ(json, R"("a\"\\\u000a\\xff")");
}

TEST(EndingsEscape, ControlCharactersAreShownAsEscapesOnATerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain caf\xc3\xa9 \xf0\x9f\x98\x80", "plain caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
      {std::string("nul\0", 4), "nul\\x00"},
      {"del\x7f", "del\\x7f"},
      {"\xc2\x9b\x32J", "\\xc2\\x9b2J"},  // C1's CSI, as UTF-8
      {"\xc2\xa0", "\xc2\xa0"},           // no control: a no-break space
      {"\x9b\xff", "\\x9b\\xff"},         // no UTF-8
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(report::TerminalText(bytes), shown) << shown;
}

// A run that raised after its figures were taken keeps them, and is no success.
TEST(EndingsRuns, ARunWithAnErrorIsNotOk) {
  probe::HeldCaption time, heap;
  probe::Probe probe(time, heap, ",");
  probe.Start();
  probe.Notes().fileSize = 123;
  probe.Finish();
  const session::Run run = session::FromProbe(session::Action::Record, probe, "0 msec",
                                              "2,048 kbyte", rtl::IoFailure(5), "x");
  ASSERT_FALSE(run.Ok());
  EXPECT_EQ(run.failure->reason, session::Reason::Io);
  EXPECT_EQ(run.failure->error, 5);
  EXPECT_EQ(run.failure->Message(), "I/O error 5.");
  EXPECT_TRUE(run.elapsedNs);
  EXPECT_EQ(run.fileSize, 123);
}

// On a terminal, runs that last over a second show one progress line on
// stderr, redrawn in place at most ten times a second and erased at the end;
// the results on stdout hold none of it.
TEST_F(Endings, ATerminalShowsProgressAndErasesIt) {
  const std::string out = dir.Path("out.txt"), transcript = dir.Path("terminal.txt");
  const std::string command = "script -qec '" + ProgramPath() + " --data-file " + dataFile +
                              " stream record --duration 1.6 > " + out + "' " + transcript +
                              " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = ReadAll(transcript);
  // Between script's own first and last lines: what the program drew there.
  const std::size_t begin = text.find('\n') + 1, end = text.rfind("\nScript done");
  ASSERT_NE(end, std::string::npos) << text;
  const std::string drawn = text.substr(begin, end - begin);
  const std::string erase = "\r\033[K";
  ASSERT_TRUE(drawn.starts_with(erase)) << drawn;
  EXPECT_TRUE(drawn.ends_with(erase)) << "the line is erased at the end: " << drawn;
  EXPECT_EQ(drawn.find('\n'), std::string::npos) << "one line, redrawn in place";
  EXPECT_THAT(drawn, HasSubstr(" runs  1 s spent, "));
  EXPECT_THAT(drawn, HasSubstr("median  stream "));
  std::size_t draws = 0;
  for (std::size_t at = drawn.find(erase); at != std::string::npos; at = drawn.find(erase, at + 1))
    ++draws;
  EXPECT_LE(draws, 10u) << "0.6 s of drawing, ten times a second at most, and the erasing";
  EXPECT_EQ(ReadAll(out).find('\033'), std::string::npos);
}
