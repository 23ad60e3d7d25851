/*
 * Tests the Windows file classes on real files in temporary folders: the buffered text writer, the
 * record file, the stream and the read lock, alone and opened against each other. System calls
 * pass through the rtl::sys seam, where a test can count them or make a chosen one fail or fall
 * short. The two small guard classes arm that seam and clear it when they go out of scope. Both
 * use the same seam state, so a test holds just one of them at a time.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "FileStream.h"
#include "ReadLock.h"
#include "RecordFile.h"
#include "SysFault.h"
#include "TempFolder.h"
#include "TextFile.h"

namespace {

using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::WriteAll;

// Arms a fault that never comes, so the seam counts the calls made while it lives.
class CallCounter {
 public:
  CallCounter() { rtl::sys::Inject({rtl::sys::Call::Create, 1 << 30, 0}); }
  ~CallCounter() { rtl::sys::ClearFault(); }
  int operator()(rtl::sys::Call call) const { return rtl::sys::CallsSince(call); }
};

// Keeps faults armed for one scope. A fault names the call, which one of its kind to hit counting
// from 1, the error code and, for a short transfer, the bytes let through. The destructor clears
// them even when an exception or a failed assertion leaves the test early, so that none reaches
// the next test.
class FaultGuard {
 public:
  explicit FaultGuard(std::vector<rtl::sys::Fault> faults) { rtl::sys::Inject(std::move(faults)); }
  ~FaultGuard() { rtl::sys::ClearFault(); }
};

struct BufferCase {
  const char* name;
  std::vector<std::size_t> writes;  // sizes, in order
  int callsBeforeClose;
  int callsInClose;
};

class TextFileBuffer : public testing::TestWithParam<BufferCase> {};

// The 128-byte buffer: what fits waits, what does not goes at once with what
// was buffered, in one WriteFile.
TEST_P(TextFileBuffer, WritesTheBytesInTheExpectedCalls) {
  TempFolder folder;
  const std::string path = folder.Path("text.txt");
  rtl::TextFile file(path);
  file.Rewrite();
  std::string expected;
  const CallCounter calls;
  for (std::size_t i = 0; i < GetParam().writes.size(); ++i) {
    // Each write gets its own letter, so pieces lost or swapped show in the content and not just
    // in the length.
    const std::string text(GetParam().writes[i], static_cast<char>('a' + i % 26));
    file.Write(text);
    expected += text;
  }
  EXPECT_EQ(calls(rtl::sys::Call::Write), GetParam().callsBeforeClose);
  file.Close();
  // The count runs on from the same start, hence the sum of both expected figures.
  EXPECT_EQ(calls(rtl::sys::Call::Write), GetParam().callsBeforeClose + GetParam().callsInClose);
  EXPECT_EQ(ReadAll(path), expected);
}

// Traced for LineAndEnding: 1022 bytes exceed the buffer and go at once, 2 wait, the next 1022
// take those 2 along in the second call, and the last 2 wait for Close. Exactly 128 bytes still
// wait; one more sends all 129 together. With 100 buffered and 5000 to come the two are not
// joined, so two calls are made.
INSTANTIATE_TEST_SUITE_P(Sizes, TextFileBuffer,
                         testing::Values(BufferCase{"Nothing", {}, 0, 0},
                                         BufferCase{"OneByte", {1}, 0, 1},
                                         BufferCase{"FullBuffer", {128}, 0, 1},
                                         BufferCase{"FullBufferInPieces", {100, 28}, 0, 1},
                                         BufferCase{"OneOver", {128, 1}, 1, 0},
                                         BufferCase{"Overflow", {100, 29}, 1, 0},
                                         BufferCase{"LineAndEnding", {1022, 2, 1022, 2}, 2, 1},
                                         BufferCase{"BeyondTheJoinLimit", {100, 5000}, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, RewriteTruncatesAnOldFile) {
  TempFolder folder;
  const std::string path = folder.Path("text.txt");
  // Longer than the new text, so that anything left of the old content would show.
  WriteAll(path, std::string(1000, 'x'));
  rtl::TextFile file(path);
  file.Rewrite();
  file.Write("new");
  file.Close();
  EXPECT_EQ(ReadAll(path), "new");
}

TEST(TextFile, ShortWritesAreCarriedOn) {
  TempFolder folder;
  const std::string path = folder.Path("text.txt");
  rtl::TextFile file(path);
  file.Rewrite();
  // The first write takes 7 bytes and the second 1, both without an error, so the remaining 292 of
  // the 300 have to follow from the right offset.
  const FaultGuard faults({{rtl::sys::Call::Write, 1, 0, 7}, {rtl::sys::Call::Write, 2, 0, 1}});
  const std::string text(300, 'q');
  file.Write(text);
  file.Close();
  EXPECT_EQ(ReadAll(path), text);
}

struct FailureCase {
  const char* name;
  rtl::sys::Call call;
  unsigned long error;
  const char* message;
};

class TextFileFailure : public testing::TestWithParam<FailureCase> {};

// Each failing call raises EInOutError with the Windows code and its words.
TEST_P(TextFileFailure, RaisesTheSystemsCode) {
  TempFolder folder;
  rtl::TextFile file(folder.Path("text.txt"));
  // Declared after file and so destroyed before it: the file's own cleanup runs with the fault
  // already cleared, and the folder goes last.
  const FaultGuard fault({{GetParam().call, 1, GetParam().error}});
  try {
    file.Rewrite();
    // More than the 128-byte buffer holds, so a write fault strikes here and not in Close.
    file.Write(std::string(200, 'x'));
    file.Close();
    FAIL() << "no error";
  } catch (const rtl::EInOutError& e) {
    // Codes 5, 32 and 112 have words of their own; 6 shows the fallback, which prints the number.
    EXPECT_EQ(e.ErrorCode(), static_cast<int>(GetParam().error));
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, TextFileFailure,
    testing::Values(FailureCase{"OpenDenied", rtl::sys::Call::Create, 5, "File access denied"},
                    FailureCase{"OpenInUse", rtl::sys::Call::Create, 32,
                                "File in use by another process"},
                    FailureCase{"WriteDiskFull", rtl::sys::Call::Write, 112, "Disk full"},
                    FailureCase{"CloseFails", rtl::sys::Call::Close, 6, "I/O error 6"}),
    [](const auto& info) { return std::string(info.param.name); });

// The sharing modes are Windows' own: each case opens a file one way and then
// another way while the first is still open.
struct SharingCase {
  const char* name;
  const char* first;
  const char* second;
  // Whether the second open must fail with a sharing violation while the first is still held.
  bool refused;
};

// Opens the file at path one way; the returned object keeps it open.
std::shared_ptr<void> OpenAs(const std::string& way, const std::string& path) {
  // The shared_ptr<void> keeps the deleter of the type it was made with, so dropping it destroys
  // the right object.
  if (way == "writer") {
    auto file = std::make_shared<rtl::TextFile>(path);
    file->Rewrite();
    file->Write("written");  // stays in the buffer: the file on disk stays empty
    return file;
  }
  if (way == "record") {
    auto file = std::make_shared<rtl::RecordFile>(path);
    file->Reset(1);
    return file;
  }
  if (way == "hold") return std::make_shared<rtl::ReadLock>(path);
  // Every other word opens a stream, so a new way needs its own branch above.
  return std::make_shared<rtl::TFileStream>(path);
}

class Sharing : public testing::TestWithParam<SharingCase> {};

TEST_P(Sharing, SecondOpenIsRefusedOnlyWhereTheModesClash) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  WriteAll(path, "before");
  const auto first = OpenAs(GetParam().first, path);
  // Read after the first open, because a writer has already emptied the file by then: the content
  // is "" after a writer and "before" after the others.
  const std::string contentWhileOpen = ReadAll(path);
  if (!GetParam().refused) {
    // The second object is dropped at once; only the opening matters.
    EXPECT_NO_THROW(OpenAs(GetParam().second, path));
    return;
  }
  // The stream reports a failed open as EFOpenError, the text and record files as EInOutError, so
  // both are accepted with the same code.
  try {
    OpenAs(GetParam().second, path);
    FAIL() << "not refused";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ERROR_SHARING_VIOLATION);
  } catch (const rtl::EFOpenError& e) {
    EXPECT_EQ(e.ErrorCode(), ERROR_SHARING_VIOLATION);
  }
  // Matters most when the second is a writer: its Rewrite truncates, and must not do so when the
  // open is refused.
  EXPECT_EQ(ReadAll(path), contentWhileOpen) << "a refused open changed the file";
}

// The order of opening counts as well as the pair, so pairs appear both ways round. A writer
// followed by a hold is left to the ReadLock test, since a hold that cannot be taken does not
// throw.
INSTANTIATE_TEST_SUITE_P(Modes, Sharing,
                         testing::Values(SharingCase{"WriterThenWriter", "writer", "writer", true},
                                         SharingCase{"WriterThenRecord", "writer", "record", true},
                                         SharingCase{"WriterThenStream", "writer", "stream", false},
                                         SharingCase{"RecordThenWriter", "record", "writer", true},
                                         SharingCase{"RecordThenRecord", "record", "record", false},
                                         SharingCase{"RecordThenStream", "record", "stream", false},
                                         SharingCase{"StreamThenWriter", "stream", "writer", false},
                                         SharingCase{"StreamThenRecord", "stream", "record", false},
                                         SharingCase{"HoldThenWriter", "hold", "writer", true},
                                         SharingCase{"HoldThenRecord", "hold", "record", false},
                                         SharingCase{"HoldThenStream", "hold", "stream", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a writer keeps the hold from being taken; a file the hold cannot open
// for another reason (read-only, missing) is simply not held.
TEST(ReadLock, FindsAWriterAndNothingElse) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  WriteAll(path, "before");
  // Each opener is released at the end of its round, so the lock meets one at a time.
  for (const char* first : {"stream", "record", "hold"}) {
    const auto held = OpenAs(first, path);
    EXPECT_FALSE(rtl::ReadLock(path).WriterHolds()) << "after a " << first;
  }
  {
    // The inner scope closes the writer before the checks below, which expect none.
    const auto writer = OpenAs("writer", path);
    EXPECT_TRUE(rtl::ReadLock(path).WriterHolds());
  }
  EXPECT_FALSE(rtl::ReadLock(folder.Path("missing.txt")).WriterHolds());
  testing_support::MakeReadOnly(path);
  EXPECT_FALSE(rtl::ReadLock(path).WriterHolds());
}

TEST(ReadOnlyFile, RefusedByTheRecordFileButReadByTheStream) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  WriteAll(path, "0123456789");
  testing_support::MakeReadOnly(path);
  // Constructing the record file does not open it; Reset does, asking for write access too, and so
  // meets the read-only attribute.
  rtl::RecordFile record(path);
  try {
    record.Reset(1);
    FAIL() << "opened read-write";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ERROR_ACCESS_DENIED);
    EXPECT_STREQ(e.what(), "File access denied");
  }
  rtl::TFileStream stream(path);
  EXPECT_EQ(stream.Seek(4), 4);
  char buffer[16] = {};
  // Asking for 16 bytes from offset 4 of a 10-byte file gives the 6 that are left, not an error.
  // The zeroed buffer ends the string for the comparison after it.
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 6u);
  EXPECT_STREQ(buffer, "456789");
  EXPECT_EQ(stream.Position(), 10);
}

TEST(FileStream, NamesTheFileAndTheCauseWhenItCannotOpen) {
  TempFolder folder;
  const std::string missing = folder.Path("missing.txt");
  // The folder "none" is not created, so Windows reports a missing path instead of a missing file.
  const std::string noFolder = folder.Path("none\\missing.txt");
  const std::vector<std::pair<std::string, int>> cases = {{missing, ERROR_FILE_NOT_FOUND},
                                                          {noFolder, ERROR_PATH_NOT_FOUND}};
  for (const auto& [path, code] : cases) {
    try {
      rtl::TFileStream stream(path);
      // Unlike FAIL, this does not return, so the second case still runs.
      ADD_FAILURE() << "opened " << path;
    } catch (const rtl::EFOpenError& e) {
      EXPECT_EQ(e.ErrorCode(), code);
      // The cause is taken from SysErrorText, so the test does not depend on the system's wording.
      EXPECT_EQ(std::string(e.what()),
                "Cannot open file \"" + path + "\". " + rtl::SysErrorText(code));
    }
  }
}

TEST(RecordFile, ReadsWholeRecordsFromTheSoughtOne) {
  TempFolder folder;
  const std::string path = folder.Path("data.bin");
  WriteAll(path, "aabbccd");
  rtl::RecordFile file(path);
  file.Reset(2);
  // Seek counts records, not bytes: record 1 of size 2 starts at byte 2, the first "b".
  file.Seek(1);
  char buffer[8] = {};
  EXPECT_EQ(file.BlockRead(buffer, 4), 2u);  // "bbcc" whole, "d" is half a record
  // The trailing half record is not counted but its byte still lands in the buffer. Five of the
  // eight bytes are filled, so a zero ends the string.
  EXPECT_STREQ(buffer, "bbccd");
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  // A record size of zero is refused with its own exception type, not as an I/O error.
  EXPECT_THROW(file.Reset(0), rtl::ERangeError);
}

TEST(FileHandle, ReadCarriesOnAfterShortReads) {
  TempFolder folder;
  const std::string path = folder.Path("data.bin");
  const std::string content(5000, 'r');
  WriteAll(path, content);
  rtl::TFileStream stream(path);
  // The first read gives 3 bytes and the second 100, leaving 4897 to fetch. A short read must not
  // be taken for the end of the file.
  const FaultGuard faults({{rtl::sys::Call::Read, 1, 0, 3}, {rtl::sys::Call::Read, 2, 0, 100}});
  std::string buffer(6000, '\0');
  // Asks for 1000 bytes more than there are, so the loop also has to stop at the real end and
  // return 5000.
  EXPECT_EQ(stream.Read(buffer.data(), buffer.size()), content.size());
  EXPECT_EQ(buffer.substr(0, content.size()), content);
}

}  // namespace
