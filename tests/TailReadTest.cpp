#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataFile.h"
#include "Support.h"
#include "SysFault.h"
#include "TailRead.h"
#include "TextUtil.h"

using namespace testing_support;
using rtl::sys::Call;
using ::testing::MatchesRegex;

namespace {

// What each method costs: the heap it holds at the finish on the data file,
// and how often it asks the system for each thing, in the order of Call.
struct MethodCase {
  const char* name;
  tailread::ReadMethod method;
  int heapKiB;  // the lines; the record method's buffer besides
  std::array<int, 7> calls;
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

class BothMethods : public ::testing::TestWithParam<MethodCase> {
 protected:
  TempDir dir;
  const std::string path = dir.Path("data.txt");
};

// Besides the facts the work needs, each method asks the size once more
// after its figures are taken, to tell a file that changed under it; the
// record method holds the file against writers on a descriptor of its own
// from before it looks at the size.
//                         Open Stat Fstat Lseek Read Write Close
constexpr std::array<int, 7> kStreamCalls{1, 0, 2, 1, 1, 0, 1};
constexpr std::array<int, 7> kRecordCalls{2, 1, 1, 1, 1, 0, 2};

INSTANTIATE_TEST_SUITE_P(
    Methods, BothMethods,
    ::testing::Values(MethodCase{"Stream", tailread::StreamTailRead, 1064, kStreamCalls},
                      MethodCase{"Record", tailread::RecordTailRead, 2088, kRecordCalls}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(BothMethods, TheDataFilesLastMebibyteIs1024WholeLines) {
  textutil::MakeTextFile(path, 50);
  const ReadOutcome outcome = RunMethod(GetParam().method, path);
  EXPECT_THAT(outcome.time, MatchesRegex("[0-9,]+ msec"));
  // The sanitizer's allocator counts no slack: its figures are a little lower.
  EXPECT_NEAR(KiB(outcome.heap), GetParam().heapKiB, 16) << outcome.heap;
  EXPECT_EQ(outcome.lines, std::vector<std::string>(1024, kDataLine));
}

TEST_P(BothMethods, AskTheSystemForEachFactOnce) {
  textutil::MakeTextFile(path, 2);
  const CallCounter calls;
  EXPECT_EQ(RunMethod(GetParam().method, path).lines.size(), 1024u);
  std::array<int, 7> made{};
  for (std::size_t call = 0; call < made.size(); ++call) made[call] = calls(Call(call));
  EXPECT_EQ(made, GetParam().calls);
}

TEST_P(BothMethods, AFileShorterThanAMebibyteIsReadWhole) {
  WriteAll(path, "first\r\nsecond\r\nno break at the end");
  const ReadOutcome outcome = RunMethod(GetParam().method, path);
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"first", "second", "no break at the end"}));
}

TEST_P(BothMethods, OnlyTheLastMebibyteIsRead) {
  const std::string tail = std::string(kMiB - 4, 'h') + "\r\nab";
  WriteAll(path, "front\r\n" + tail);
  const ReadOutcome outcome = RunMethod(GetParam().method, path);
  // Compared whole, a mismatch would print a mebibyte.
  EXPECT_TRUE(outcome.lines == (std::vector<std::string>{std::string(kMiB - 4, 'h'), "ab"}));
}

TEST_P(BothMethods, AMissingFileFailsQuietly) {
  const ReadOutcome outcome = RunMethod(GetParam().method, path);
  EXPECT_EQ(outcome.time, "---");
  EXPECT_EQ(outcome.heap, "heap");
  EXPECT_FALSE(outcome.loaded);
}

namespace {

// Where the methods part ways: each method on each kind of file, and what
// it leaves, in the words of Summary.
struct FileCase {
  const char* name;
  tailread::ReadMethod method;
  std::function<void(const std::string&)> make;
  std::string expected;
  bool unprivileged = false;  // run where file permissions hold
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

std::string Summary(const ReadOutcome& outcome) {
  std::string summary = outcome.rangeError ? "range error" : outcome.loaded ? "loaded" : "dropped";
  if (outcome.time.ends_with(" msec") && outcome.heap.ends_with(" kbyte")) {
    summary += ", figures";
  } else {
    summary += ", time " + outcome.time + ", heap " + outcome.heap;
  }
  if (outcome.loaded) {
    summary += ", " + std::to_string(outcome.lines.size()) + " lines";
    if (std::ranges::count(outcome.lines, kDataLine) != std::ssize(outcome.lines))
      summary += ", not all data lines";
  }
  return summary;
}

std::function<void(const std::string&)> Sparse(std::int64_t size) {
  return [size](const std::string& path) { MakeSparse(path, size); };
}

void Empty(const std::string& path) { WriteAll(path, ""); }

void ReadOnly(const std::string& path) {
  textutil::MakeTextFile(path, 2);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
}

constexpr auto Stream = tailread::StreamTailRead;
constexpr auto Record = tailread::RecordTailRead;
const std::string kDashes = "dropped, time ---, heap heap";

const FileCase kFileCases[] = {
    {"StreamEmpty", Stream, Empty, "loaded, figures, 0 lines"},
    {"RecordEmpty", Record, Empty, kDashes},
    // The stream seeks to a 32-bit start offset; a hole reads as NULs: no text.
    {"StreamStartAt2GiBLess1", Stream, Sparse(k2GiB + kMiB - 1), "loaded, figures, 0 lines"},
    {"StreamStartAt2GiB", Stream, Sparse(k2GiB + kMiB), kDashes},
    // The record method takes the directory search's 32-bit size.
    {"Record2GiBLess1", Record, Sparse(k2GiB - 1), "loaded, figures, 0 lines"},
    {"Record2GiB", Record, Sparse(k2GiB), "range error, time ---, heap heap"},
    {"Record2GiBPlus1MiB", Record, Sparse(k2GiB + kMiB), "range error, time ---, heap heap"},
    {"Record4GiBPlus1MiB", Record, Sparse(2 * k2GiB + kMiB), "range error, time ---, heap heap"},
    // The record file opens for reading and writing.
    {"StreamReadOnly", Stream, ReadOnly, "loaded, figures, 1024 lines", true},
    {"RecordReadOnly", Record, ReadOnly, kDashes, true},
};

class DataFileKinds : public ::testing::TestWithParam<FileCase> {};

INSTANTIATE_TEST_SUITE_P(Files, DataFileKinds, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

TEST_P(DataFileKinds, EachMethodLeavesWhatItShould) {
  const FileCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  c.make(path);
  if (c.unprivileged) {
    EXPECT_EQ(
        RunUnprivileged([&] { return Summary(RunMethod(c.method, path)) == c.expected ? 0 : 1; }),
        0)
        << "expected " << c.expected;
  } else {
    EXPECT_EQ(Summary(RunMethod(c.method, path)), c.expected);
  }
}

TEST(RecordTailRead, AFileThatShrankAfterTheSearchEndsWhereItsDataEnds) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  textutil::MakeTextFile(path, 2);
  // Between the directory search and the open (the second: the first holds
  // the file against writers), the file loses all but ten lines of its last
  // mebibyte.
  rtl::sys::Inject(
      {Call::Open, 2, 0, -1, [&] { ASSERT_EQ(::truncate(path.c_str(), kMiB + 10 * 1024), 0); }});
  const ReadOutcome outcome = RunMethod(tailread::RecordTailRead, path);
  rtl::sys::ClearFault();
  EXPECT_EQ(outcome.lines, std::vector<std::string>(10, kDataLine));
  EXPECT_THAT(outcome.time, MatchesRegex("[0-9]+ msec"));
}

namespace {

struct BadFile {
  const char* name;
  std::function<void(const std::string&)> make;
  std::vector<std::string> lines;  // what both methods load
};

void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

std::string Repeat(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

class BadDataFile : public ::testing::TestWithParam<BadFile> {};

INSTANTIATE_TEST_SUITE_P(
    Contents, BadDataFile,
    ::testing::Values(
        BadFile{"CrOnly", [](const std::string& p) { WriteAll(p, Repeat(kDataLine + "\r", 1000)); },
                std::vector<std::string>(1000, kDataLine)},
        BadFile{"LfOnly", [](const std::string& p) { WriteAll(p, Repeat(kDataLine + "\n", 1000)); },
                std::vector<std::string>(1000, kDataLine)},
        BadFile{"NulInTheLastMebibyte",
                [](const std::string& p) {
                  std::string text = Repeat(kDataLine + "\r\n", 2048);
                  text[text.size() - 10 * 1024] = '\0';
                  WriteAll(p, text);
                },
                std::vector<std::string>(1014, kDataLine)},
        BadFile{"NoFinalLineBreak",
                [](const std::string& p) { WriteAll(p, Repeat("a\r\n", 5) + "end"); },
                std::vector<std::string>{"a", "a", "a", "a", "a", "end"}}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(BadDataFile, BothMethodsSplitItTheSameWay) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  GetParam().make(path);
  for (tailread::ReadMethod method : {tailread::StreamTailRead, tailread::RecordTailRead}) {
    const ReadOutcome outcome = RunMethod(method, path);
    EXPECT_TRUE(outcome.lines == GetParam().lines);
    EXPECT_TRUE(outcome.time.ends_with(" msec"));
  }
}

// The window only shows "---"; the command line names the cause, so each
// method hands back the very failure it swallowed.
TEST(TailRead, HandsBackTheFailureItSwallowed) {
  TempDir dir;
  const std::string missing = dir.Path("missing.txt"), empty = dir.Path("empty.txt"),
                    big = dir.Path("big.txt"), data = dir.Path("data.txt");
  WriteAll(empty, "");
  MakeSparse(big, k2GiB + kMiB);
  WriteAll(data, "a\r\nb\r\n");
  const std::tuple<tailread::ReadMethod, std::string, std::string> cases[] = {
      {tailread::StreamTailRead, missing, "Cannot open file \"" + missing + "\". File not found"},
      {tailread::RecordTailRead, missing, "File not found"},
      {tailread::StreamTailRead, big, "Range check error"},
      {tailread::RecordTailRead, empty, "File is empty"},
      {tailread::StreamTailRead, data, ""},
      {tailread::RecordTailRead, data, ""},
  };
  for (const auto& [method, path, failure] : cases) {
    const ReadOutcome outcome = RunMethod(method, path);
    EXPECT_EQ(outcome.failure, failure) << path;
    EXPECT_EQ(outcome.loaded, failure.empty()) << path;
  }
}

namespace {

// A check a method cannot make counts against the run: the hold against
// writers and the size once the figures are taken, when their calls fail.
struct UncheckedCase {
  const char* name;
  tailread::ReadMethod method;
  rtl::sys::Fault fault;
  std::string failure;
  std::string time;  // "---" when the run failed before its figures
};

void PrintTo(const UncheckedCase& c, std::ostream* os) { *os << c.name; }

class UncheckedRead : public ::testing::TestWithParam<UncheckedCase> {};

INSTANTIATE_TEST_SUITE_P(Checks, UncheckedRead,
                         ::testing::Values(UncheckedCase{"StreamEndSize",
                                                         tailread::StreamTailRead,
                                                         {Call::Fstat, 2, EIO},
                                                         "I/O error 5",
                                                         "msec"},
                                           UncheckedCase{"RecordEndSize",
                                                         tailread::RecordTailRead,
                                                         {Call::Fstat, 1, EIO},
                                                         "I/O error 5",
                                                         "msec"},
                                           UncheckedCase{"RecordHoldOpen",
                                                         tailread::RecordTailRead,
                                                         {Call::Open, 1, EACCES},
                                                         "File access denied",
                                                         "---"},
                                           UncheckedCase{"RecordHoldNoLocks",
                                                         tailread::RecordTailRead,
                                                         {Call::Flock, 1, ENOLCK},
                                                         "I/O error 37",
                                                         "---"},
                                           UncheckedCase{"RecordHoldWriter",
                                                         tailread::RecordTailRead,
                                                         {Call::Flock, 1, EWOULDBLOCK},
                                                         "File in use by another process",
                                                         "---"}),
                         [](const ::testing::TestParamInfo<UncheckedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// A tail shorter than the file, one that starts inside a line, one as long
// as the file and one longer: the lines each method loads of a file of 100
// lines of 80 bytes.
struct TailCase {
  std::int64_t tail;
  std::size_t lines;
  std::string first;  // the first line loaded
};

class TailSizes : public ::testing::TestWithParam<tailread::ReadMethod> {};

INSTANTIATE_TEST_SUITE_P(Methods, TailSizes, ::testing::Values(Stream, Record),
                         [](const ::testing::TestParamInfo<tailread::ReadMethod>& info) {
                           return std::string(info.param == Stream ? "Stream" : "Record");
                         });

}  // namespace

TEST_P(UncheckedRead, FailsTheRunWithItsCause) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  textutil::MakeTextFile(path, 2);
  rtl::sys::Inject(GetParam().fault);
  const ReadOutcome outcome = RunMethod(GetParam().method, path);
  rtl::sys::ClearFault();
  EXPECT_EQ(outcome.failure, GetParam().failure);
  EXPECT_TRUE(outcome.time.ends_with(GetParam().time)) << outcome.time;
}

TEST_P(TailSizes, EachReadsTheTailItIsToldAndAShortFileWhole) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  textutil::MakeSizedTextFile(path, 8000, 80);
  const std::string line = std::string(77, '*') + "#";
  const TailCase cases[] = {
      {800, 10, line},   {850, 11, std::string(47, '*') + "#"}, {2, 1, ""},
      {1, 1, ""},        {7999, 100, line.substr(1)},           {8000, 100, line},
      {8001, 100, line}, {std::int64_t{1} << 30, 100, line},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE("tail " + std::to_string(c.tail));
    const ReadOutcome outcome = RunMethod(GetParam(), path, c.tail);
    ASSERT_TRUE(outcome.loaded) << outcome.failure;
    ASSERT_EQ(outcome.lines.size(), c.lines);
    EXPECT_EQ(outcome.lines.front(), c.first);
    EXPECT_EQ(outcome.lines.back(), c.lines > 1 ? line : c.first);
  }
}
