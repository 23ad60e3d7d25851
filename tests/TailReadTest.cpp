#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "StringList.h"
#include "Support.h"
#include "SysFault.h"
#include "TailRead.h"
#include "TextUtil.h"

using namespace testing_support;
using ::testing::MatchesRegex;

namespace {

constexpr std::int64_t kMiB = 1 << 20;
constexpr std::int64_t k2GiB = std::int64_t{1} << 31;

using Method = void (*)(const std::string&, probe::Probe&, const tailread::ListSink&);

// One run of a read method: what its labels show and the lines it loaded
// (none when it failed before its probe finished).
struct Outcome {
  std::string time;
  std::string heap;
  bool loaded = false;
  std::vector<std::string> lines;
};

Outcome RunMethod(Method method, const std::string& path) {
  RecordingCaption time("time"), heap("heap");
  probe::Probe probe(time, heap, ",");
  Outcome outcome;
  method(path, probe, [&](const rtl::TStringList& list) {
    outcome.loaded = true;
    for (std::size_t i = 0; i < list.Count(); ++i) outcome.lines.push_back(list[i]);
  });
  outcome.time = time.text;
  outcome.heap = heap.text;
  return outcome;
}

std::string DataLine() { return std::string(1021, '*') + "#"; }

class BothMethods : public ::testing::TestWithParam<Method> {
 protected:
  TempDir dir;
  const std::string path = dir.Path("data.txt");
};

const char* MethodName(const ::testing::TestParamInfo<Method>& info) {
  return info.param == tailread::StreamTailRead ? "Stream" : "Record";
}

INSTANTIATE_TEST_SUITE_P(Methods, BothMethods,
                         ::testing::Values(tailread::StreamTailRead, tailread::RecordTailRead),
                         MethodName);

}  // namespace

TEST_P(BothMethods, TheDataFilesLastMebibyteIs1024WholeLines) {
  textutil::MakeTextFile(path, 50);
  const Outcome outcome = RunMethod(GetParam(), path);
  EXPECT_THAT(outcome.time, MatchesRegex("[0-9,]+ msec"));
  EXPECT_THAT(outcome.heap, MatchesRegex("1,0[0-9][0-9] kbyte|2,[01][0-9][0-9] kbyte"));
  EXPECT_EQ(outcome.lines, std::vector<std::string>(1024, DataLine()));
}

TEST_P(BothMethods, AFileShorterThanAMebibyteIsReadWhole) {
  WriteAll(path, "first\r\nsecond\r\nno break at the end");
  const Outcome outcome = RunMethod(GetParam(), path);
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"first", "second", "no break at the end"}));
}

TEST_P(BothMethods, OnlyTheLastMebibyteIsRead) {
  const std::string tail = std::string(kMiB - 4, 'h') + "\r\nab";
  WriteAll(path, "front\r\n" + tail);
  const Outcome outcome = RunMethod(GetParam(), path);
  // Compared whole, a mismatch would print a mebibyte.
  EXPECT_TRUE(outcome.lines == (std::vector<std::string>{std::string(kMiB - 4, 'h'), "ab"}));
}

TEST_P(BothMethods, AMissingFileFailsQuietly) {
  const Outcome outcome = RunMethod(GetParam(), path);
  EXPECT_EQ(outcome.time, "---");
  EXPECT_EQ(outcome.heap, "heap");
  EXPECT_FALSE(outcome.loaded);
}

TEST(StreamTailRead, AnEmptyFileGivesFiguresAndAnEmptyList) {
  TempDir dir;
  WriteAll(dir.Path("empty.txt"), "");
  const Outcome outcome = RunMethod(tailread::StreamTailRead, dir.Path("empty.txt"));
  EXPECT_TRUE(outcome.loaded);
  EXPECT_TRUE(outcome.lines.empty());
  EXPECT_THAT(outcome.time, MatchesRegex("[0-9]+ msec"));
  EXPECT_THAT(outcome.heap, MatchesRegex("[0-9]+ kbyte"));
}

TEST(RecordTailRead, AnEmptyFileLeavesDashes) {
  TempDir dir;
  WriteAll(dir.Path("empty.txt"), "");
  const Outcome outcome = RunMethod(tailread::RecordTailRead, dir.Path("empty.txt"));
  EXPECT_FALSE(outcome.loaded);
  EXPECT_EQ(outcome.time, "---");
  EXPECT_EQ(outcome.heap, "heap");
}

TEST(StreamTailRead, AStartOffsetBeyond32BitsFailsTheRangeCheck) {
  TempDir dir;
  const std::string path = dir.Path("big.txt");
  MakeSparse(path, k2GiB + kMiB - 1);  // starts at 2^31 - 1: still fits
  Outcome outcome = RunMethod(tailread::StreamTailRead, path);
  EXPECT_TRUE(outcome.loaded);
  EXPECT_TRUE(outcome.lines.empty());  // a hole reads as NULs: no text
  MakeSparse(path, k2GiB + kMiB);
  outcome = RunMethod(tailread::StreamTailRead, path);
  EXPECT_FALSE(outcome.loaded);
  EXPECT_EQ(outcome.time, "---");
  EXPECT_EQ(outcome.heap, "heap");
}

TEST(RecordTailRead, SizesFrom2GiBOnRaiseTheRangeError) {
  TempDir dir;
  const std::string path = dir.Path("big.txt");
  MakeSparse(path, k2GiB - 1);
  EXPECT_TRUE(RunMethod(tailread::RecordTailRead, path).loaded);
  for (std::int64_t size : {k2GiB, k2GiB + kMiB, 2 * k2GiB + kMiB}) {
    MakeSparse(path, size);
    RecordingCaption time("time"), heap("heap");
    probe::Probe probe(time, heap, ",");
    EXPECT_THROW(tailread::RecordTailRead(path, probe), rtl::ERangeError) << size;
    EXPECT_EQ(time.text, "---");
    EXPECT_EQ(heap.text, "heap");
  }
}

TEST(ReadOnlyDataFile, TheStreamReadsItAndTheRecordFileCannotOpenIt) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  textutil::MakeTextFile(path, 2);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(RunUnprivileged([&] {
              const Outcome outcome = RunMethod(tailread::StreamTailRead, path);
              return outcome.lines.size() == 1024 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(RunUnprivileged([&] {
              const Outcome outcome = RunMethod(tailread::RecordTailRead, path);
              return !outcome.loaded && outcome.time == "---" && outcome.heap == "heap" ? 0 : 1;
            }),
            0);
}

TEST(RecordTailRead, AFileThatShrankAfterTheSearchEndsWhereItsDataEnds) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  textutil::MakeTextFile(path, 2);
  // Between the directory search and the open, the file loses all but ten
  // lines of its last mebibyte.
  rtl::sys::Inject({rtl::sys::Call::Open, 1, 0, -1,
                    [&] { ASSERT_EQ(::truncate(path.c_str(), kMiB + 10 * 1024), 0); }});
  const Outcome outcome = RunMethod(tailread::RecordTailRead, path);
  rtl::sys::ClearFault();
  EXPECT_EQ(outcome.lines, std::vector<std::string>(10, DataLine()));
  EXPECT_THAT(outcome.time, MatchesRegex("[0-9]+ msec"));
}
