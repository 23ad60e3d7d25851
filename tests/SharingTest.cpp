/*
 * Holds the data file open in a second process, as a maker, a record reader or a stream reader,
 * and checks what the tailbench command line and the window can then do with it. HeldElsewhere
 * forks that process, waits until the file is open there and ends it in its destructor, so the
 * file is held for as long as the object is in scope. Two pipes keep the order: the child sends
 * one byte when it is ready, then waits for the other pipe to close. A refused action must say
 * that the file is in use and leave its bytes alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "DataFile.h"
#include "FileStream.h"
#include "FormDriver.h"
#include "Program.h"
#include "RecordFile.h"
#include "Support.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "TextUtil.h"

using namespace testing_support;
using ::testing::HasSubstr;

namespace {

// How another tailbench process has the data file open.
enum class Holder { Writer, RecordReader, StreamReader };

// Another process that opens the data file through the run-time library, as
// a make or a read under way in another tailbench would, and keeps it open
// until this object goes. A writer has written one line so far.
class HeldElsewhere {
 public:
  // Returns only once the child has the file open, so a test can act at once, without a wait or a
  // retry.
  HeldElsewhere(Holder holder, const std::string& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork");
    // The child must give up its copy of the writing end of release: while it held that itself,
    // its read would never see the pipe close.
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      Hold(holder, path, ready[1], release[0]);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 0;
    // Waits for the child's answer. A child that dies first gives 0 bytes, because the parent has
    // closed its own writing end above, and that counts as not held, like a '!'.
    const bool held = ::read(ready[0], &answer, 1) == 1 && answer == '+';
    ::close(ready[0]);
    if (!held) {
      // The destructor does not run for an object whose constructor throws, so the child is ended
      // here by hand.
      Release();
      throw std::runtime_error("the other process could not open the file");
    }
  }
  ~HeldElsewhere() { Release(); }
  HeldElsewhere(const HeldElsewhere&) = delete;
  HeldElsewhere& operator=(const HeldElsewhere&) = delete;

  static inline const std::string kWrittenSoFar = kDataLine + "\r\n";

 private:
  // Runs in the child and leaves by _exit, so the child never goes on with the parent's tests,
  // runs its exit handlers or writes out its buffered output a second time.
  [[noreturn]] static void Hold(Holder holder, const std::string& path, int ready, int release) {
    char answer = '+';
    try {
      rtl::TextFile writer(path);
      rtl::RecordFile record(path);
      // Optional because making a TFileStream opens the file, which is wanted for the stream
      // reader alone.
      std::optional<rtl::TFileStream> stream;
      switch (holder) {
        case Holder::Writer:
          // Empties the file first, so afterwards it holds kWrittenSoFar and nothing else.
          writer.Rewrite();
          writer.Write(kWrittenSoFar);  // more than the buffer holds: it reaches the file
          break;
        case Holder::RecordReader:
          record.Reset(1);
          break;
        case Holder::StreamReader:
          stream.emplace(path);
          break;
      }
      [[maybe_unused]] auto told = ::write(ready, &answer, 1);
      char ignored;
      // Nothing is ever sent here: the read returns 0 when the parent closes its end, and until
      // then the objects above keep the file open.
      while (::read(release, &ignored, 1) > 0) {
      }
    } catch (...) {
      answer = '!';
      [[maybe_unused]] auto told = ::write(ready, &answer, 1);
    }
    ::_exit(0);
  }

  // The pipe is closed before the wait, since the child leaves only on that and waiting first
  // would never end. Each value is swapped for -1, so a second call does nothing.
  void Release() {
    if (release_ >= 0) ::close(std::exchange(release_, -1));
    if (child_ > 0) ::waitpid(std::exchange(child_, -1), nullptr, 0);
  }

  pid_t child_ = -1;
  int release_ = -1;
};

struct SharingCase {
  const char* name;
  Holder holder;
  const char* action;
  bool refused;
};

void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.name; }

// What a second tailbench may do while another has the data file open.
const SharingCase kSharing[] = {
    {"MakeWhileMaking", Holder::Writer, "make", true},
    {"RecordWhileMaking", Holder::Writer, "record", true},
    {"StreamWhileMaking", Holder::Writer, "stream", false},
    {"MakeWhileRecordReading", Holder::RecordReader, "make", true},
    {"RecordWhileRecordReading", Holder::RecordReader, "record", false},
    {"MakeWhileStreamReading", Holder::StreamReader, "make", false},
};

// Record readers share the file with each other but not with a make, whichever came first. A
// stream read is not refused during a make and does not keep one out.
class Sharing : public ::testing::TestWithParam<SharingCase> {};

INSTANTIATE_TEST_SUITE_P(TwoProcesses, Sharing, ::testing::ValuesIn(kSharing),
                         [](const ::testing::TestParamInfo<SharingCase>& info) {
                           return info.param.name;
                         });

}  // namespace

TEST_P(Sharing, TheCommandLineIsRefusedOnlyWhereTheFileIsNotShared) {
  const SharingCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Path("tailbench.txt");
  textutil::MakeTextFile(path, 2);
  const HeldElsewhere other(c.holder, path);
  // Read after the other process has opened the file, as a writer has by then replaced the 2 MiB
  // with one line.
  const std::string before = ReadAll(path);

  const ProgramResult result = RunProgram({"--data-file", path, c.action, "--format", "json"});

  EXPECT_EQ(result.status, c.refused ? 1 : 0) << result.err;
  if (c.refused) {
    EXPECT_THAT(result.err, HasSubstr(std::string(c.action) + ": " + path +
                                      ": File in use by another process."));
    EXPECT_THAT(result.out, HasSubstr(R"("error":"File in use by another process.")"));
    // Shows that a make asks for the lock before it empties the file.
    EXPECT_EQ(ReadAll(path), before) << "a refused make leaves the file as the other left it";
  }
}

TEST(SharingWindow, AClickOnAFileNotSharedWithItReportsOrShowsDashes) {
  // The window is given no path, so the test works on the program's own data file and removes it
  // at the end.
  const std::string path = rtl::DataFilePath();
  textutil::MakeTextFile(path, 2);
  ShownForm window;
  {
    const HeldElsewhere other(Holder::RecordReader, path);
    const std::optional<Report> report = window.Click("Button1");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text, "File in use by another process.");
    EXPECT_EQ(std::filesystem::file_size(path), 2 * kMiB);
  }
  {
    // The record reader has to be gone by now, or this writer would be refused and the constructor
    // would throw.
    const HeldElsewhere other(Holder::Writer, path);
    // The same lock shows in two ways: this click gives no report and leaves dashes, while Button1
    // reports the file in use.
    EXPECT_EQ(window.Click("Button3"), std::nullopt);
    EXPECT_EQ(window.Caption("Label2"), "---");
    const std::optional<Report> report = window.Click("Button1");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text, "File in use by another process.");
    EXPECT_EQ(ReadAll(path), HeldElsewhere::kWrittenSoFar);
  }
  // No wait is needed, as the destructor returned only after the other process had ended.
  EXPECT_EQ(window.Click("Button1"), std::nullopt) << "the lock goes with the other process";
  EXPECT_EQ(std::filesystem::file_size(path), kDataFileSize);
  std::filesystem::remove(path);
}
