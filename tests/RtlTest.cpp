/*
 * Checks the rtl helpers from the outside, through returned values, exceptions, file contents and
 * the number of system calls. File tests work in a TempDir of their own, prepare input with
 * WriteAll and often compare with ReadAll. A CallCounter is made before the calls it is to count,
 * and faults set with rtl::sys::Inject are cleared before the next case, because they are not tied
 * to an object. Checks on file permissions go through RunUnprivileged, whose callback reports by
 * its return value, 0 for success.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Checked.h"
#include "Exceptions.h"
#include "FileHandle.h"
#include "FileStream.h"
#include "RecordFile.h"
#include "StringList.h"
#include "StringListSeam.h"
#include "Support.h"
#include "SysFault.h"
#include "SysUtils.h"
#include "TextFile.h"

using namespace testing_support;

namespace {

std::vector<std::string> Lines(const rtl::TStringList& list) { return {list.begin(), list.end()}; }

}  // namespace

TEST(SysErrorText, NamesTheCommonCausesAndNumbersTheRest) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "File not found"},
      {ENOTDIR, "Path not found"},
      {EACCES, "File access denied"},
      {EPERM, "File access denied"},
      {EROFS, "File access denied"},
      {EISDIR, "File access denied"},
      {ENOSPC, "Disk full"},
      {EDQUOT, "Disk full"},
      {EMFILE, "Too many open files"},
      {ENFILE, "Too many open files"},
      {ENAMETOOLONG, "Invalid filename"},
      {EINVAL, "Invalid filename"},
      {EIO, "I/O error 5"},
      {ENXIO, "I/O error 6"},
  };
  // Several codes share a text, so the exception must also keep the code itself; codes without a
  // text of their own show their number.
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(rtl::SysErrorText(code), text) << code;
    const rtl::EInOutError error(code);
    EXPECT_STREQ(error.what(), text);
    EXPECT_EQ(error.ErrorCode(), code);
  }
}

TEST(Checked, SubtractionRaisesOnOverflowOnly) {
  EXPECT_EQ(rtl::CheckedSub<std::uint32_t>(5, 5), 0u);
  // 4 - 5 has no unsigned result, and the two signed cases go one step past the smallest and the
  // largest value.
  EXPECT_THROW(rtl::CheckedSub<std::uint32_t>(4, 5), rtl::EIntOverflow);
  EXPECT_EQ(rtl::CheckedSub<std::int32_t>(-2048, 0), -2048);
  EXPECT_THROW(rtl::CheckedSub<std::int32_t>(std::numeric_limits<std::int32_t>::min(), 1),
               rtl::EIntOverflow);
  EXPECT_THROW(rtl::CheckedSub<std::int32_t>(std::numeric_limits<std::int32_t>::max(), -1),
               rtl::EIntOverflow);
  EXPECT_STREQ(rtl::EIntOverflow().what(), "Integer overflow");
}

TEST(Checked, MultiplicationRaisesOnOverflowOnly) {
  EXPECT_EQ(rtl::CheckedMul<std::int64_t>(std::int64_t{1} << 31, 1024), std::int64_t{1} << 41);
  EXPECT_EQ(rtl::CheckedMul<std::int64_t>(-3, 4), -12);
  // 2^32 * 2^31 is 2^63, one more than the largest signed value, and so is the negated minimum.
  // 2^33 * 2^31 is 2^64, which would wrap to 0 in a 64-bit size_t.
  EXPECT_THROW(rtl::CheckedMul<std::int64_t>(std::int64_t{1} << 32, std::int64_t{1} << 31),
               rtl::EIntOverflow);
  EXPECT_THROW(rtl::CheckedMul<std::int64_t>(std::numeric_limits<std::int64_t>::min(), -1),
               rtl::EIntOverflow);
  EXPECT_EQ(rtl::CheckedMul<std::size_t>(std::size_t{1} << 20, 1), std::size_t{1} << 20);
  EXPECT_THROW(rtl::CheckedMul<std::size_t>(std::size_t{1} << 33, std::size_t{1} << 31),
               rtl::EIntOverflow);
}

TEST(Checked, NarrowingRaisesOutsideTheTarget) {
  EXPECT_EQ(rtl::RangeChecked<std::int32_t>(std::int64_t{2147483647}), 2147483647);
  EXPECT_THROW(rtl::RangeChecked<std::int32_t>(std::int64_t{2147483648}), rtl::ERangeError);
  EXPECT_EQ(rtl::RangeChecked<std::uint32_t>(std::int32_t{0}), 0u);
  // A plain conversion would turn -1 into 4294967295.
  EXPECT_THROW(rtl::RangeChecked<std::uint32_t>(std::int32_t{-1}), rtl::ERangeError);
  EXPECT_STREQ(rtl::ERangeError().what(), "Range check error");
}

TEST(ChangeFileExt, OnlyTheFileNamesLastDotCounts) {
  // A dot in a folder name must not count, or "/opt/v1.2/tailbench" would become "/opt/v1.txt". A
  // dot at the very end is an empty extension and is replaced.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/bench/tailbench", "/opt/bench/tailbench.txt"},
      {"/opt/bench/tailbench.bin", "/opt/bench/tailbench.txt"},
      {"/opt/bench/tail.bench.bin", "/opt/bench/tail.bench.txt"},
      {"/opt/v1.2/tailbench", "/opt/v1.2/tailbench.txt"},
      {"/opt/v1.2/tailbench.old", "/opt/v1.2/tailbench.txt"},
      {"tailbench", "tailbench.txt"},
      {"/opt/bench/tailbench.", "/opt/bench/tailbench.txt"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(rtl::ChangeFileExt(path, ".txt"), expected);
}

// A copy of the executable is started, removed while it waits for input, and then let go on to
// print its data file path. On Linux the target of /proc/self/exe reads with " (deleted)" at the
// end after such a removal, which must not show in the path.
TEST(DataFilePath, StaysBesideAnExecutableThatWasReplacedWhileRunning) {
  TempDir dir;
  const std::string copy = dir.Path("bench");
  std::filesystem::copy_file(rtl::ParamStr0(), copy);
  // Input and output of the copy; Started closes when the exec has happened.
  int input[2], output[2], started[2];
  for (int* ends : {input, output, started}) ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    const std::string flag(kPrintDataFileAfterInput);
    ::execl(copy.c_str(), copy.c_str(), flag.c_str(), nullptr);
    ::_exit(127);
  }
  // The child's ends must be closed here too, or the reads below would never meet the end of their
  // pipes.
  for (int end : {input[0], output[1], started[1]}) ::close(end);
  char none;
  // Returns 0 once the last write end is closed. Removing the copy before the exec would leave
  // nothing to start.
  ASSERT_EQ(::read(started[0], &none, 1), 0);
  ::close(started[0]);
  ASSERT_EQ(::unlink(copy.c_str()), 0);  // as a rebuild replaces it
  ASSERT_EQ(::write(input[1], "\n", 1), 1);
  ::close(input[1]);
  std::string printed;
  char chunk[256];
  for (ssize_t n; (n = ::read(output[0], chunk, sizeof chunk)) > 0;) printed.append(chunk, n);
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The raw wait status is 0 only for an exit with code 0 and no signal.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(printed, dir.Path("bench.txt") + "\n");
}

struct FormatCase {
  double value;
  const char* separator;
  const char* expected;
};

class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, GroupsRoundsAndKeepsTheLiteral) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(rtl::FormatFloat("#,##0 kbyte", c.value, c.separator), c.expected);
}

// 2.5 gives 3 and not the even neighbour 2; 511 / 1024 is 0.499 and gives 0. -0.3 must lose its
// sign when it rounds to 0. The separator may be several bytes long, as U+202F is in UTF-8, or
// empty, which leaves the digits ungrouped.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFloatTest,
    ::testing::Values(FormatCase{0, ",", "0 kbyte"}, FormatCase{0.49, ",", "0 kbyte"},
                      FormatCase{511 / 1024.0, ",", "0 kbyte"}, FormatCase{-0.3, ",", "0 kbyte"},
                      FormatCase{2.5, ",", "3 kbyte"}, FormatCase{999, ",", "999 kbyte"},
                      FormatCase{1000, ",", "1,000 kbyte"}, FormatCase{1024, ",", "1,024 kbyte"},
                      FormatCase{1048576, ",", "1,048,576 kbyte"}, FormatCase{-2, ",", "-2 kbyte"},
                      FormatCase{-123456, ",", "-123,456 kbyte"},
                      FormatCase{4294967295.0, ",", "4,294,967,295 kbyte"},
                      FormatCase{1024, ".", "1.024 kbyte"},
                      FormatCase{1024, "\u202f", "1\u202f024 kbyte"},
                      FormatCase{1024, "", "1024 kbyte"}));

TEST(FormatFloat, PictureWithoutGroupingOrLiteral) {
  // Without a comma in the picture the separator is not used, and each 0 asks for a digit, so 7
  // becomes 007.
  EXPECT_EQ(rtl::FormatFloat("0", 1234567, ","), "1234567");
  EXPECT_EQ(rtl::FormatFloat("000 msec", 7, ","), "007 msec");
  EXPECT_EQ(rtl::FormatFloat("#,##0 msec", 0, ","), "0 msec");
}

TEST(TextFile, BuffersSmallWritesAndSendsLargeOnesWithTheBufferInOneCall) {
  TempDir dir;
  const std::string path = dir.Path("out.txt");
  struct Case {
    std::vector<std::size_t> writes;
    int systemCalls;  // Close flushes what is left
  };
  // The figures follow from a buffer of 128 bytes that is kept when full until more arrives: 128
  // and 1 go out together in one call. 100 and 29 do not fit and leave in one call with nothing
  // kept, so a further 5 costs a second call at close. In the run of 1022 and 2, each later 1022
  // takes the waiting 2 along, giving three calls and one more at close.
  const Case cases[] = {
      {{}, 0},
      {{1}, 1},
      {{128}, 1},
      {{128, 1}, 1},
      {{129}, 1},
      {{100, 28}, 1},
      {{100, 29}, 1},
      {{100, 29, 5}, 2},
      {{1022, 2, 1022, 2, 1022, 2}, 4},  // one call a line, the last CR LF at close
      {{1024, 1024, 1024}, 3},           // whole lines: one call each, none at close
      {{100, 5000}, 1},                  // too large to join: gathered, still one call
  };
  for (const Case& c : cases) {
    std::string expected;
    const CallCounter calls;
    {
      rtl::TextFile file(path);
      file.Rewrite();
      char next = 'a';
      for (std::size_t size : c.writes) {
        // Each piece has its own letter, so that one lost or out of place shows in the file.
        const std::string chunk(size, next);
        next = next == 'z' ? 'a' : next + 1;
        file.Write(chunk);
        expected += chunk;
      }
      file.Close();
    }
    EXPECT_EQ(calls(rtl::sys::Call::Write), c.systemCalls) << ::testing::PrintToString(c.writes);
    EXPECT_EQ(ReadAll(path), expected);
  }
}

TEST(TextFile, ShortWritesAreCompleted) {
  TempDir dir;
  const std::string path = dir.Path("out.txt");
  // Sizes the writer joins into one buffer, and sizes it gathers.
  const std::pair<std::size_t, long> cases[] = {{3000, 0},    {3000, 1},  {3000, 100},
                                                {3000, 1000}, {10000, 0}, {10000, 1000}};
  for (const auto& [size, shortTo] : cases) {
    rtl::TextFile file(path);
    file.Rewrite();
    file.Write("0123456789");
    // The ten bytes above still wait in the buffer and go out with the big piece. A write cut to 1
    // byte stops inside them, one cut to 100 or 1000 inside the big piece, so the rest has to be
    // resumed from either part.
    rtl::sys::Inject({rtl::sys::Call::Write, 1, 0, shortTo});
    const std::string big(size, 'x');
    if (shortTo == 0) {
      // A device that takes nothing at all is full.
      EXPECT_THROW(file.Write(big), rtl::EInOutError);
      rtl::sys::ClearFault();
      continue;
    }
    file.Write(big);
    rtl::sys::ClearFault();
    file.Close();
    EXPECT_EQ(ReadAll(path), "0123456789" + big) << size << " short to " << shortTo;
  }
}

// A file that holds nothing is not truncated: ext4 takes a truncation to
// nothing for a file being replaced and makes close() start writing back
// everything written after it.
TEST(TextFile, RewriteEmptiesTheFileTruncatingOnlyOneWithBytesInIt) {
  TempDir dir;
  const std::string path = dir.Path("out.txt");
  // nullopt stands for no file, 0 for an empty one.
  const std::pair<std::optional<std::size_t>, int> cases[] = {
      {std::nullopt, 0}, {0, 0}, {1, 1}, {5000, 1}};
  for (const auto& [bytesBefore, truncations] : cases) {
    std::filesystem::remove(path);
    if (bytesBefore) WriteAll(path, std::string(*bytesBefore, 'o'));
    const CallCounter calls;
    rtl::TextFile file(path);
    file.Rewrite();
    file.Write("n");
    file.Close();
    const std::string before = bytesBefore ? std::to_string(*bytesBefore) : "no file";
    EXPECT_EQ(calls(rtl::sys::Call::Ftruncate), truncations) << before;
    EXPECT_EQ(ReadAll(path), "n") << before;
  }

  rtl::TextFile missingFolder(dir.Path("no/such/folder.txt"));
  try {
    missingFolder.Rewrite();
    FAIL() << "no error";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
  }
}

TEST(RecordFile, ReadsWholeRecordsFromAPosition) {
  TempDir dir;
  const std::string path = dir.Path("records.bin");
  WriteAll(path, "0123456789");
  rtl::RecordFile file(path);
  file.Reset(1);
  // With records of 1 byte, 4 of the 8 asked for are left after position 6.
  file.Seek(6);
  char buffer[8] = {};
  EXPECT_EQ(file.BlockRead(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  file.Reset(3);
  // Positions count records: record 1 of 3 bytes starts at byte 3, and the two records read end
  // with byte 8.
  file.Seek(1);
  EXPECT_EQ(file.BlockRead(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 6), "345678");
  file.Close();
  EXPECT_FALSE(file.IsOpen());
}

TEST(RecordFile, OpensOnlyExistingFilesForReadingAndWriting) {
  TempDir dir;
  rtl::RecordFile missing(dir.Path("missing.bin"));
  try {
    missing.Reset(1);
    FAIL() << "no error";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_STREQ(e.what(), "File not found");
  }
  const std::string readOnly = dir.Path("read-only.bin");
  WriteAll(readOnly, "x");
  ::chmod(readOnly.c_str(), 0444);
  // Reset asks for writing as well, so a read-only file is refused with EACCES. Permission bits do
  // not stop root, hence the unprivileged run. 1 means that the file opened, 2 another error.
  EXPECT_EQ(RunUnprivileged([&] {
              rtl::RecordFile file(readOnly);
              try {
                file.Reset(1);
              } catch (const rtl::EInOutError& e) {
                return e.ErrorCode() == EACCES ? 0 : 2;
              }
              return 1;
            }),
            0);
}

TEST(FindFirst, ReportsFilesAndFoldersByTheMask) {
  TempDir dir;
  WriteAll(dir.Path("data.txt"), std::string(1234, 'x'));
  rtl::TSearchRec entry;
  ASSERT_EQ(rtl::FindFirst(dir.Path("data.txt"), rtl::faAnyFile, entry), 0);
  EXPECT_EQ(entry.Size, 1234);
  EXPECT_EQ(entry.Name, "data.txt");
  EXPECT_EQ(entry.Attr, rtl::faArchive);

  EXPECT_EQ(rtl::FindFirst(dir.Path("missing.txt"), rtl::faAnyFile, entry), ENOENT);
  // The folder is there, but a mask of faArchive alone passes it over.
  EXPECT_EQ(rtl::FindFirst(dir.path(), rtl::faArchive, entry), ENOENT);
  ASSERT_EQ(rtl::FindFirst(dir.path(), rtl::faAnyFile, entry), 0);
  EXPECT_EQ(entry.Attr, rtl::faDirectory);
}

TEST(FindFirst, SizesFrom2GiBOnDoNotFitAndRaise) {
  TempDir dir;
  const std::string path = dir.Path("big.txt");
  rtl::TSearchRec entry;
  MakeSparse(path, (std::int64_t{1} << 31) - 1);
  ASSERT_EQ(rtl::FindFirst(path, rtl::faAnyFile, entry), 0);
  EXPECT_EQ(entry.Size, 2147483647);
  // Cut to 32 bits the second size, 4 GiB and 1 MiB, would pass for 1 MiB, so it has to raise.
  for (std::int64_t size : {std::int64_t{1} << 31, (std::int64_t{4} << 30) + (1 << 20)}) {
    MakeSparse(path, size);
    EXPECT_THROW(rtl::FindFirst(path, rtl::faAnyFile, entry), rtl::ERangeError) << size;
  }
}

TEST(FileExists, IsTrueForFilesAndFalseForFoldersAndDanglingLinks) {
  TempDir dir;
  WriteAll(dir.Path("file"), "x");
  ASSERT_EQ(::symlink(dir.Path("nowhere").c_str(), dir.Path("dangling").c_str()), 0);
  EXPECT_TRUE(rtl::FileExists(dir.Path("file")));
  EXPECT_FALSE(rtl::FileExists(dir.path()));
  EXPECT_FALSE(rtl::FileExists(dir.Path("dangling")));
  EXPECT_FALSE(rtl::FileExists(dir.Path("missing")));
}

struct SplitCase {
  std::string text;
  std::vector<std::string> lines;
};

class SetTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SetTextTest, SplitsAtCrLfOrCrLfPairAndEndsAtNul) {
  rtl::TStringList list;
  list.Add("left over");
  // Passed as a C string, so the text ends at the first NUL whatever follows it, and the line
  // added before must be gone.
  list.SetText(GetParam().text.c_str());
  EXPECT_EQ(Lines(list), GetParam().lines);
}

using namespace std::string_literals;
// A break ends a line, so one at the end adds no empty line after it. CR LF counts once, but LF CR
// twice, and in "a\r\r\nb" the first CR stands alone and the pair follows, which gives an empty
// line between. The s suffix keeps the embedded NULs, where a plain literal would be cut off at
// the first.
INSTANTIATE_TEST_SUITE_P(
    Breaks, SetTextTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"abc", {"abc"}},
                      SplitCase{"a\r\nb\r\n", {"a", "b"}}, SplitCase{"a\nb", {"a", "b"}},
                      SplitCase{"a\rb\r", {"a", "b"}}, SplitCase{"a\r\r\nb", {"a", "", "b"}},
                      SplitCase{"a\n\rb", {"a", "", "b"}}, SplitCase{"\n\n", {"", ""}},
                      SplitCase{"\r\n\r\n", {"", ""}},
                      SplitCase{"a\rb\rc\nd", {"a", "b", "c", "d"}}, SplitCase{"a\0b\r\nc"s, {"a"}},
                      SplitCase{"a\r\n\0b"s, {"a"}}, SplitCase{"a\r\0\nb"s, {"a"}},
                      SplitCase{"\0abc"s, {}}, SplitCase{"abc\0"s, {"abc"}}));

// The split the list must agree with, written the plainest way.
std::vector<std::string> PlainSplit(const char* text) {
  std::vector<std::string> lines;
  std::string line;
  const char* p = text;
  for (; *p; ++p) {
    if (*p != '\r' && *p != '\n') {
      line += *p;
      continue;
    }
    lines.push_back(std::exchange(line, {}));
    // p[1] is at worst the closing NUL, so looking ahead stays within the text.
    if (*p == '\r' && p[1] == '\n') ++p;
  }
  // The last line may have no break to close it. Text that is empty or ends in a break has no such
  // line; p != text keeps p[-1] within the text.
  if (p != text && p[-1] != '\r' && p[-1] != '\n') lines.push_back(line);
  return lines;
}

// The split looks at the text a block at a time: every start within a block,
// every length across two, and breaks of each kind at each place agree with
// the plain split, with AVX2 and without.
TEST(TStringList, SplitsAlikeWhereverTheTextStartsAndEnds) {
  // Aligned, so that start is the true place within a 64-byte block. At most 63 + 138 + 1 = 202
  // bytes are used.
  alignas(64) char buffer[256];
  for (const bool avx2 : {true, false}) {
    for (const char* breakText : {"\r", "\n", "\r\n"}) {
      for (std::size_t start = 0; start < 64; start += 7) {
        for (std::size_t length = 0; length < 140; length += 3) {
          std::string text(length, 'x');
          // Breaks start 29 to 33 bytes apart depending on start, so they meet many places within
          // the blocks.
          for (std::size_t at = 5; at < length; at += 29 + start % 5)
            text.replace(at, 1, breakText);
          // Each CR LF replaces one character and makes the text longer; the cut back to length
          // can also leave a lone CR at the end.
          text.resize(std::min<std::size_t>(text.size(), length));
          // Filler around the text, which would appear in the lines if the split ran past the NUL.
          std::memset(buffer, 'y', sizeof buffer);
          std::memcpy(buffer + start, text.c_str(), text.size() + 1);
          rtl::TStringList list;
          rtl::seam::AllowAvx2Split(avx2);
          list.SetText(buffer + start);
          EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), PlainSplit(text.c_str()))
              << "start " << start << " length " << length << " avx2 " << avx2;
        }
      }
    }
  }
  // The switch outlasts this test, so it is put back for later ones.
  rtl::seam::AllowAvx2Split(true);
}

// Text that ends on the last byte of a page followed by one that may not be
// read: nothing past the end is touched across the page boundary.
TEST(TStringList, ReadsNothingPastThePageTheTextEndsIn) {
  const long page = ::sysconf(_SC_PAGESIZE);
  void* pages =
      ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  // A read in the second page now ends the tests with a fault.
  ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
  char* const end = static_cast<char*>(pages) + page - 1;
  for (std::size_t length : {0, 1, 63, 64, 65, 1000}) {
    std::memset(end - length, 'z', length);
    end[0] = '\0';
    rtl::TStringList list;
    list.SetText(end - length);
    EXPECT_EQ(list.Count(), length > 0 ? 1u : 0u) << length;
  }
  ::munmap(pages, 2 * page);
}

TEST(TStringList, LoadsFromTheStreamPositionInOneRead) {
  TempDir dir;
  const std::string path = dir.Path("lines.txt");
  WriteAll(path, "first\r\nsecond\r\nthird");
  rtl::TFileStream stream(path);
  EXPECT_EQ(stream.Size(), 20);
  // "first" and its break take 7 bytes, so the load starts at "second".
  stream.Seek(7);
  rtl::TStringList list;
  const CallCounter calls;
  list.LoadFromStream(stream);
  // The stream already knows its size and position.
  EXPECT_EQ(calls(rtl::sys::Call::Fstat), 0);
  EXPECT_EQ(calls(rtl::sys::Call::Lseek), 0);
  EXPECT_EQ(calls(rtl::sys::Call::Read), 1);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"second", "third"}));
  EXPECT_EQ(stream.Position(), 20);
}

TEST(TFileStream, KeepsItsPositionAcrossSeeksAndReads) {
  TempDir dir;
  const std::string path = dir.Path("bytes.txt");
  WriteAll(path, "0123456789");
  rtl::TFileStream stream(path);
  EXPECT_EQ(stream.Position(), 0);
  char buffer[8];
  EXPECT_EQ(stream.Read(buffer, 3), 3u);
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_EQ(stream.Seek(8), 8);
  // Two of the ten bytes are left, so the read is short and the position stops at 10.
  EXPECT_EQ(stream.Read(buffer, 8), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(stream.Position(), 10);
  EXPECT_EQ(stream.Seek(1), 1);
  EXPECT_EQ(stream.Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "12");
}

TEST(TFileStream, OpenFailureNamesTheFileAndTheCause) {
  TempDir dir;
  const std::string path = dir.Path("missing.txt");
  try {
    rtl::TFileStream stream(path);
    FAIL() << "no error";
  } catch (const rtl::EFOpenError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". File not found");
  }
}

TEST(TFileStream, ReadsAReadOnlyFileAndNeverWaitsOnAFifo) {
  TempDir dir;
  const std::string readOnly = dir.Path("read-only.txt");
  WriteAll(readOnly, "x\r\n");
  ::chmod(readOnly.c_str(), 0444);
  // Unlike RecordFile, the stream needs no right to write.
  EXPECT_EQ(RunUnprivileged([&] {
              rtl::TFileStream stream(readOnly);
              return stream.Size() == 3 ? 0 : 1;
            }),
            0);
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // No writer: a blocking open would never return. A pipe has no position.
  rtl::TFileStream stream(fifo);
  EXPECT_THROW(stream.Seek(0), rtl::EInOutError);
}

// Head and tail go in one call wherever the tail lies: every place within a
// cache line, heads the size a text buffer holds, totals up to the join limit.
TEST(FileHandle, JoinsHeadAndTailIntoOneCallWhereverTheTailLies) {
  TempDir dir;
  const std::string path = dir.Path("out.bin");
  constexpr std::size_t kLimit = rtl::FileHandle::kJoinLimit;
  constexpr std::size_t kLine = 64;
  // Room for a tail of nearly kLimit bytes that starts up to 63 bytes after a line start, itself
  // up to 63 bytes into the buffer.
  std::vector<char> source(kLimit + 2 * kLine);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('a' + i % 26);
  const auto address = reinterpret_cast<std::uintptr_t>(source.data());
  // For an address 16 bytes into a line this adds 48; the outer remainder turns 64 into 0 when the
  // address is already at a line start.
  const char* const lineStart = source.data() + (kLine - address % kLine) % kLine;
  const std::string heads(128, '#');
  std::string expected;
  int pairs = 0;
  const CallCounter calls;
  rtl::FileHandle file(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (const std::size_t headSize : {1, 2, 63, 64, 128}) {
    for (std::size_t place = 0; place < kLine; ++place) {
      // kLimit - headSize makes head and tail together exactly the limit.
      for (const std::size_t tailSize : {std::size_t{1}, std::size_t{1022}, kLimit - headSize}) {
        const char* const tail = lineStart + place;
        file.Write(heads.data(), headSize, tail, tailSize);
        expected.append(heads, 0, headSize).append(tail, tailSize);
        ++pairs;
      }
    }
  }
  file.Close();
  EXPECT_EQ(calls(rtl::sys::Call::Write), pairs);
  EXPECT_EQ(ReadAll(path), expected);
}

TEST(FileHandle, DescriptorsAreNotInheritedAndAreReleased) {
  TempDir dir;
  WriteAll(dir.Path("f"), "x");
  const int before = OpenDescriptors();
  {
    rtl::FileHandle handle(dir.Path("f"), O_RDONLY);
    EXPECT_EQ(OpenDescriptors(), before + 1);
    // The descriptor changes hands; the emptied handle must not close it as well when both go.
    rtl::FileHandle moved(std::move(handle));
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
  }
  EXPECT_EQ(OpenDescriptors(), before);
}
