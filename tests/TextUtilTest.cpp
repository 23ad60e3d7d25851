#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "DataFile.h"
#include "Exceptions.h"
#include "Support.h"
#include "SysFault.h"
#include "TextUtil.h"

using namespace testing_support;

namespace {

std::string Line() { return kDataLine + "\r\n"; }

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += Line();
  return text;
}

// The error MakeTextFile raised, or 0 when it raised none.
int ErrorOf(const std::string& path, int sizeMB) {
  try {
    textutil::MakeTextFile(path, sizeMB);
  } catch (const rtl::EInOutError& e) {
    return e.ErrorCode();
  }
  return 0;
}

}  // namespace

TEST(MakeTextFile, WritesIdenticalFixedLinesForEveryMebibyte) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  textutil::MakeTextFile(path, 50);
  const std::string content = ReadAll(path);
  ASSERT_EQ(content.size(), static_cast<std::size_t>(kDataFileSize));
  const std::string line = Line();
  ASSERT_EQ(line.size(), 1024u);
  for (std::size_t at = 0; at < content.size(); at += line.size()) {
    ASSERT_EQ(content.compare(at, line.size(), line), 0) << "line at byte " << at;
  }
  // The digest of the data file every version of the writer has made.
  const QByteArray digest = QCryptographicHash::hash(
      QByteArray::fromRawData(content.data(), content.size()), QCryptographicHash::Sha256);
  EXPECT_EQ(digest.toHex().toStdString(),
            "a7f25d72f0645cddd9c972c91b3b974448256e17e728790a0c2b2922f8ff1539");
}

// The system gets whole lines, one a call, as the benchmark's floor gives
// them: a write that fails leaves exactly the lines before it on disk.
TEST(MakeTextFile, HandsTheSystemOneWholeLineACall) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  {
    const CallCounter calls;
    textutil::MakeTextFile(path, 2);
    EXPECT_EQ(calls(rtl::sys::Call::Write), 2 * 1024);
  }
  for (const int failing : {1, 2, 1024, 2048}) {
    rtl::sys::Inject({rtl::sys::Call::Write, failing, EIO});
    EXPECT_EQ(ErrorOf(path, 2), EIO) << failing;
    rtl::sys::ClearFault();
    EXPECT_EQ(ReadAll(path), Lines(failing - 1)) << failing;
  }
}

TEST(MakeTextFile, ReplacesWhateverWasThere) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  const std::pair<int, std::size_t> cases[] = {{2, 2u << 20}, {0, 0}, {-1, 0}, {-50, 0}};
  for (const auto& [sizeMB, bytes] : cases) {
    WriteAll(path, std::string(3u << 20, 'o'));
    textutil::MakeTextFile(path, sizeMB);
    EXPECT_EQ(ReadAll(path), Lines(static_cast<int>(bytes / 1024))) << sizeMB;
  }
}

TEST(MakeTextFile, FailuresCarryTheSystemsCause) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.Path("folder.txt").c_str(), 0755), 0);
  EXPECT_EQ(ErrorOf(dir.Path("folder.txt"), 1), EISDIR);
  EXPECT_EQ(ErrorOf(dir.Path("no/such/folder/data.txt"), 1), ENOENT);
  EXPECT_EQ(ErrorOf("/dev/full", 1), ENOSPC);
  EXPECT_EQ(ErrorOf("/dev/full", 0), 0);  // nothing to write, nothing to fail
}

TEST(MakeTextFile, AFolderTheUserMayNotWriteToIsRefused) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  EXPECT_EQ(RunUnprivileged([&] { return ErrorOf(dir.Path("data.txt"), 1); }), EACCES);
  const std::string readOnly = dir.Path("read-only.txt");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  WriteAll(readOnly, "keep me");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  EXPECT_EQ(RunUnprivileged([&] { return ErrorOf(readOnly, 1); }), EACCES);
  EXPECT_EQ(ReadAll(readOnly), "keep me");
}

// A FIFO that nobody reads is refused at once rather than waited on; one with
// a reader gets every byte, however much slower than the writer it reads.
TEST(MakeTextFile, AFifoGetsTheWholeFileWhenSomebodyReadsIt) {
  TempDir dir;
  const std::string fifo = dir.Path("data.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(ErrorOf(fifo, 1), ENXIO);

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // Held open so that the reader waits for data instead of seeing an end
  // before the writer comes.
  const int keepOpen = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(keepOpen, 0);
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  constexpr std::int64_t kBytes = 2 << 20;
  std::int64_t got = 0;
  std::thread drain([&] {
    char chunk[4096];
    int reads = 0;
    for (ssize_t n; got < kBytes && (n = ::read(reader, chunk, sizeof chunk)) > 0;) {
      got += n;
      if (++reads % 16 == 0) ::usleep(1000);  // slower than the writer
    }
  });
  const int error = ErrorOf(fifo, 2);
  drain.join();
  ::close(keepOpen);
  ::close(reader);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(got, kBytes);
}

namespace {

// The file a size and a line length give, written by a generator of its own
// in Python: whole lines of '*'s, a '#' and CR LF, and for what is left the
// end of one.
std::string ExpectedFile(std::int64_t size, std::int64_t lineLength, const TempDir& dir) {
  const std::string path = dir.Path("expected.txt");
  const std::string command =
      "/usr/bin/python3 -c 'import sys; size, n = int(sys.argv[1]), int(sys.argv[2]); "
      "line = b\"*\" * (n - 3) + b\"#\\r\\n\"; "
      "sys.stdout.buffer.write(line * (size // n) + (line[n - size % n:] if size % n else "
      "b\"\"))' " +
      std::to_string(size) + " " + std::to_string(lineLength) + " > " + path;
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot run " + command);
  return ReadAll(path);
}

}  // namespace

// Sizes and lines at the edges: a file of no line, of a part of one, of one
// exactly, of the shortest lines, and files a few bytes short of or past a
// whole number of lines.
TEST(MakeSizedTextFile, WritesTheBytesAnIndependentGeneratorDoes) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  const struct {
    std::int64_t size, lineLength;
  } cases[] = {{0, 1024},
               {1, 1024},
               {2, 1024},
               {3, 1024},
               {1023, 1024},
               {1024, 1024},
               {1025, 1024},
               {5000, 1024},
               {10, 3},
               {11, 3},
               {3, 3},
               {1000, 80},
               {1001, 80},
               {79, 80},
               {2, 80},
               {1 << 20, 80},
               {(1 << 20) + 7, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes of " + std::to_string(c.lineLength) +
                 "-byte lines");
    textutil::MakeSizedTextFile(path, c.size, c.lineLength);
    const std::string made = ReadAll(path);
    ASSERT_EQ(made.size(), static_cast<std::size_t>(c.size));
    EXPECT_TRUE(made == ExpectedFile(c.size, c.lineLength, dir));
  }
}

TEST(MakeSizedTextFile, TheDefaultsWriteTheWindowsFileByteForByte) {
  TempDir dir;
  textutil::MakeSizedTextFile(dir.Path("sized.txt"), textutil::kDefaultFileSize,
                              textutil::kLineSize);
  textutil::MakeTextFile(dir.Path("window.txt"), 50);
  EXPECT_TRUE(ReadAll(dir.Path("sized.txt")) == ReadAll(dir.Path("window.txt")));
  EXPECT_EQ(ReadAll(dir.Path("window.txt")).size(), static_cast<std::size_t>(kDataFileSize));
}
