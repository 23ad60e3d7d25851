/*
 * Runs the data file writer and both tail readers against real files, with a fresh temporary
 * folder for each test. ReadTail is the common path for the readers: it gives a method a probe
 * over two in-memory captions and a callback that inspects the lines, then gathers labels, counts
 * and failure in one Outcome. The parameterised tests put the same expectations to both methods,
 * while the plain ones cover the writer and open modes that collide. The injected write fault
 * lives outside the test's own objects, so it has to be cleared there.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "Exceptions.h"
#include "Probe.h"
#include "RecordFile.h"
#include "StringList.h"
#include "SysFault.h"
#include "TailRead.h"
#include "TempFolder.h"
#include "TextFile.h"
#include "TextUtil.h"

// The plain C++ rooms the window calls, on Windows: the writer and both read
// methods over the Win32 back-end.
namespace {

using testing_support::ReadAll;
using testing_support::TempFolder;

constexpr std::int64_t kMiB = 1 << 20;
// A data file line without its CR LF: 1,021 + 1 = 1,022 bytes, so that 1,024 of them with line
// ends fill one mebibyte.
const std::string kLine = std::string(1021, '*') + "#";

class Caption final : public probe::Caption {
 public:
  explicit Caption(std::string initial) : text(std::move(initial)) {}
  void SetText(std::string_view t) override { text = t; }
  std::string Text() const override { return text; }
  std::string text;
};

struct Outcome {
  std::string time = "time", heap = "heap";
  std::size_t lines = 0;
  // Stays true for an empty list, so it proves something only together with the line count.
  bool allLinesAlike = true;
  tailread::Outcome failure;
  std::int32_t heapGrowth = 0;
};

Outcome ReadTail(tailread::ReadMethod method, const std::string& path) {
  Outcome outcome;
  Caption time(outcome.time), heap(outcome.heap);
  probe::Probe probe(time, heap, ",");
  outcome.failure = method(
      path, probe,
      [&](const rtl::TStringList& list) {
        outcome.lines = list.Count();
        // Once one line differs the flag stays false, whatever the later lines hold.
        for (const std::string& line : list) outcome.allLinesAlike &= line == kLine;
      },
      tailread::kTailSize);
  outcome.time = time.text;
  outcome.heap = heap.text;
  // Without a result the growth stays 0, which the lower bound on heapGrowth rejects.
  if (probe.Result()) outcome.heapGrowth = probe.Result()->heapGrowth;
  return outcome;
}

TEST(MakeTextFile, WritesIdenticalLinesOfCrLf) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  textutil::MakeTextFile(path, 2);
  const std::string content = ReadAll(path);
  ASSERT_EQ(content.size(), static_cast<std::size_t>(2 * kMiB));
  std::string expected;
  for (int i = 0; i < 2 * 1024; ++i) expected += kLine + "\r\n";
  EXPECT_EQ(content, expected);
  // One whole line a WriteFile: the second failing leaves the first alone.
  rtl::sys::Inject({rtl::sys::Call::Write, 2, ERROR_DISK_FULL});
  EXPECT_THROW(textutil::MakeTextFile(path, 2), rtl::EInOutError);
  // EXPECT_THROW lets the test go on when it fails, so the fault is cleared in that case too.
  rtl::sys::ClearFault();
  // 1,024 bytes are left, not the 2 MiB of the first call: the second call emptied the file before
  // writing.
  EXPECT_EQ(ReadAll(path), kLine + "\r\n");
}

class ReadMethods : public testing::TestWithParam<tailread::ReadMethod> {};

TEST_P(ReadMethods, LoadTheLastMebibyteAsLinesAndShowTheFigures) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  // Three mebibytes hold 3,072 lines, so a method that read the whole file would miss the expected
  // 1,024.
  textutil::MakeTextFile(path, 3);
  const Outcome outcome = ReadTail(GetParam(), path);
  ASSERT_FALSE(outcome.failure);
  EXPECT_EQ(outcome.lines, 1024u);
  EXPECT_TRUE(outcome.allLinesAlike);
  EXPECT_TRUE(outcome.time.ends_with(" msec")) << outcome.time;
  EXPECT_TRUE(outcome.heap.ends_with(" kbyte")) << outcome.heap;
  // 1,024 live lines of 1,022 bytes each: the heap counter sees them.
  EXPECT_GE(outcome.heapGrowth, 1024 * 1022);
}

TEST_P(ReadMethods, ReadAWholeSmallFile) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  testing_support::WriteAll(path, "one\r\ntwo\r\n");
  const Outcome outcome = ReadTail(GetParam(), path);
  ASSERT_FALSE(outcome.failure);
  // The CR LF that ends the file must not add a third, empty line.
  EXPECT_EQ(outcome.lines, 2u);
}

INSTANTIATE_TEST_SUITE_P(Both, ReadMethods,
                         testing::Values(&tailread::StreamTailRead, &tailread::RecordTailRead),
                         [](const auto& info) {
                           return info.param == &tailread::StreamTailRead ? "Stream" : "Record";
                         });

// While the writer holds the file, the stream may read it and the record
// file may not: its failure is swallowed and the time label keeps "---".
TEST(ReadMethods, MeetTheWritersSharingAsTheirOpenModesSay) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  rtl::TextFile writer(path);
  writer.Rewrite();
  writer.Write(std::string(400, 'y'));  // past the buffer: on disk already
  const Outcome stream = ReadTail(tailread::StreamTailRead, path);
  EXPECT_FALSE(stream.failure);
  // The 400 bytes have no line end, yet they count as a line.
  EXPECT_EQ(stream.lines, 1u);
  const Outcome record = ReadTail(tailread::RecordTailRead, path);
  EXPECT_EQ(record.time, "---");
  ASSERT_TRUE(record.failure);
  EXPECT_EQ(record.failure->reason, rtl::Reason::FileInUse);
  EXPECT_FALSE(record.failure->reported);
}

TEST(MakeTextFile, LeavesAFileARecordFileHoldsAsItWas) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  testing_support::WriteAll(path, "kept");
  rtl::RecordFile record(path);
  record.Reset(1);
  EXPECT_THROW(textutil::MakeTextFile(path, 1), rtl::EFileInUse);
  record.Close();
  // The refused open must come before any truncation, or these four bytes would be gone.
  EXPECT_EQ(ReadAll(path), "kept");
}

}  // namespace
