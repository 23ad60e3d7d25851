/*
 * Checks how a measuring session reports what goes wrong: an exception turned into a value with a
 * reason, an error number and words, and a run that carries such a value when its file is cut,
 * locked or not written out. Some tests call session::Measure for one run, others RunSession with
 * a listener that keeps the runs, and one starts the whole program. Faults armed through
 * rtl::sys::Inject stay armed until cleared, so tests arm them after the data file is made and
 * clear them before the next test begins.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <string>

#include "Exceptions.h"
#include "Failure.h"
#include "FailureCases.h"
#include "Program.h"
#include "Runs.h"
#include "Session.h"
#include "Support.h"
#include "SysFault.h"
#include "TextUtil.h"

namespace {

using rtl::sys::Call;
using session::Reason;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using testing_support::RunProgram;
using testing_support::TempDir;

constexpr std::int64_t kMiB = 1 << 20;

// What was raised becomes a reason and an error number beside the words.
INSTANTIATE_TEST_SUITE_P(
    Session, Failures,
    ::testing::Values(
        FailureCase{"InUse", std::make_exception_ptr(rtl::EFileInUse()), Reason::FileInUse,
                    EWOULDBLOCK, "File in use by another process."},
        FailureCase{"DiskFull", std::make_exception_ptr(rtl::EInOutError(ENOSPC)), Reason::Io,
                    ENOSPC, "Disk full."},
        FailureCase{"NoText", std::make_exception_ptr(rtl::EInOutError(ESPIPE)), Reason::Io, ESPIPE,
                    "I/O error 29."},
        FailureCase{"StreamOpen", std::make_exception_ptr(rtl::EFOpenError("x", EACCES)),
                    Reason::Io, EACCES, "Cannot open file \"x\". File access denied."},
        FailureCase{"Empty", std::make_exception_ptr(rtl::EFileEmpty()), Reason::FileEmpty, 0,
                    "File is empty."},
        FailureCase{"Changed", std::make_exception_ptr(rtl::EFileChanged()), Reason::FileChanged, 0,
                    "The data file changed during the read."},
        FailureCase{"Range", std::make_exception_ptr(rtl::ERangeError()), Reason::Range, 0,
                    "Range check error."},
        FailureCase{"Overflow", std::make_exception_ptr(rtl::EIntOverflow()), Reason::Overflow, 0,
                    "Integer overflow."},
        FailureCase{"Memory", std::make_exception_ptr(std::bad_alloc()), Reason::OutOfMemory, 0,
                    "Out of memory."},
        FailureCase{"Anything", std::make_exception_ptr(42), Reason::Other, 0,
                    "Unknown exception."}),
    FailureCaseName);

// Runs once for each row of the table above; rows whose exception carries no system error expect
// error number 0.
TEST_P(Failures, AreValuesWithAReason) { ExpectFailureOf(GetParam()); }

TEST(SessionFailures, StderrAddsTheSystemsWordsOnlyWhereTheMessageHasNone) {
  // The words go in without a full stop and come out with one; error 29 has no text of its own, so
  // the system's is put in brackets before it.
  EXPECT_EQ(rtl::WithSystemWords({Reason::Io, ESPIPE, "I/O error 29"}),
            "I/O error 29 (Illegal seek).");
  EXPECT_EQ(rtl::WithSystemWords({Reason::Io, ENOSPC, "Disk full"}), "Disk full.");
  EXPECT_EQ(rtl::WithSystemWords({Reason::Range, 0, "Range check error"}), "Range check error.");
}

class ChangedFile : public ::testing::Test {
 protected:
  void SetUp() override { textutil::MakeTextFile(path, 2); }
  // The armed fault holds a callback that captures this fixture, so it must not outlive the test.
  void TearDown() override { rtl::sys::ClearFault(); }

  // Cuts the data file to Size just before the Nth call of a kind.
  void CutBefore(Call call, int nth, std::int64_t size) {
    // The ASSERT returns from the lambda alone: a failed truncate marks the test as failed, but
    // the measured read still goes on.
    rtl::sys::Inject(
        {call, nth, 0, -1, [this, size] { ASSERT_EQ(::truncate(path.c_str(), size), 0); }});
  }

  // Declared before path, whose initializer uses it.
  TempDir dir;
  const std::string path = dir.Path("data.txt");
};

// A read whose file changed under it keeps the figures the window shows, but
// it is no run to count.
TEST_F(ChangedFile, AStreamThatReadNothingIsAFailedRun) {
  // The size is taken before the first read, so the run still shows 2 MiB although no byte is left
  // to read.
  CutBefore(Call::Read, 1, 0);
  const session::Run run = session::Measure(session::Action::Stream, path, ",");
  ASSERT_TRUE(run.failure);
  EXPECT_EQ(run.failure->reason, Reason::FileChanged);
  EXPECT_THAT(run.timeText, MatchesRegex("[0-9]+ msec"));
  EXPECT_EQ(run.fileSize, 2 * kMiB);
  EXPECT_EQ(run.bytesRead, 0);
  EXPECT_EQ(run.lines, 0);
}

TEST_F(ChangedFile, ARecordReadOfAFileThatShrankIsAFailedRun) {
  // The read starts at 1 MiB, where the last MiB of the 2 MiB file began. Cut to 1 MiB + 10 KiB,
  // the file has only 10,240 bytes beyond that point, which are 10 lines of 1,024 bytes.
  CutBefore(Call::Open, 2, kMiB + 10 * 1024);
  const session::Run run = session::Measure(session::Action::Record, path, ",");
  ASSERT_TRUE(run.failure);
  EXPECT_EQ(run.failure->reason, Reason::FileChanged);
  EXPECT_EQ(run.bytesRead, 10 * 1024);
  EXPECT_EQ(run.lines, 10);
}

TEST_F(ChangedFile, AFileThatStaysAsItWasGivesAWholeRun) {
  for (const auto action : {session::Action::Stream, session::Action::Record}) {
    const session::Run run = session::Measure(action, path, ",");
    // The message is built only when the check fails, which is when run.failure holds a value.
    EXPECT_TRUE(run.Ok()) << run.failure->Message();
    EXPECT_EQ(run.bytesRead, kMiB);
    EXPECT_EQ(run.lines, 1024);
  }
}

// A make holds its lock from before it truncates the file until it is whole:
// a record read that comes meanwhile finds the file in use, never empty.
TEST(SessionRaces, ARecordReadDuringAMakeFindsTheFileInUse) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  textutil::MakeTextFile(path, 2);
  // Opened without O_TRUNC, so that the file is emptied only once the lock is held.
  const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // A flock lock belongs to the open file description, so the read's own open of the path
  // conflicts with it even within this one process.
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::ftruncate(writer, 0), 0);
  const session::Run run = session::Measure(session::Action::Record, path, ",");
  ::close(writer);
  // Checked after the close, so that a failed check on the run leaves no descriptor or lock
  // behind.
  ASSERT_TRUE(run.failure);
  EXPECT_EQ(run.failure->reason, Reason::FileInUse);
  EXPECT_EQ(run.failure->Message(), "File in use by another process.");
}

// Only a path where nothing is, or a folder, has no data file; any other
// failure to look is said with its cause.
TEST(SessionRaces, AFailedLookAtTheDataFileSaysItsCause) {
  TempDir dir;
  const std::string loop = dir.Path("loop.txt");
  // A link to itself can never be resolved: looking at it fails with ELOOP, which is 40 on Linux.
  std::filesystem::create_symlink(loop, loop);
  const auto result = RunProgram({"--data-file", loop, "stream", "--format", "json"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("I/O error 40 (Too many levels of symbolic links)."));
  EXPECT_THAT(result.err, ::testing::Not(HasSubstr("no data file")));
  EXPECT_THAT(result.out, HasSubstr("\"reason\":\"io\",\"error_number\":40"));

  const auto missing = RunProgram({"--data-file", dir.Path("none.txt"), "stream"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("stream: no data file at "));
}

// Keeps what a session says.
class Captured final : public session::Listener {
 public:
  bool Begin() override { return true; }
  bool OnRun(const session::Run& run, int) override {
    // Stored as a copy, so the tests can look at the runs after RunSession has returned.
    runs.push_back(run);
    return true;
  }
  bool OnNothingToRead(const session::Run&, int) override { return true; }
  bool OnSummary(const session::TallySummary&) override { return true; }
  bool OnComparison(const session::TallyComparison&) override { return true; }
  bool End(const std::vector<session::TallySummary>&) override { return true; }
  void Say(std::string_view message) override { said.emplace_back(message); }

  std::vector<session::Run> runs;
  std::vector<std::string> said;
};

// Pages that never reached the disk make the cold run that follows a failed
// one, not only a warm one.
TEST(SessionRuns, AFailedWriteOutFailsTheRunThatFollows) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  textutil::MakeTextFile(path, 2);
  session::Plan plan;
  plan.actions = {session::Action::Stream};
  plan.repeat = 2;
  plan.cold = true;
  Captured captured;
  // Armed after the file is made, so the first fdatasync counted is one the session asks for.
  rtl::sys::Inject({Call::Fdatasync, 1, EIO});
  const session::Ending ending = session::RunSession(plan, path, ",", captured);
  // Cleared before the checks, since a failed ASSERT would leave the test with the fault still
  // armed.
  rtl::sys::ClearFault();
  EXPECT_TRUE(ending.failed);
  // One action repeated twice: the failed first run does not keep the second from being made.
  ASSERT_EQ(captured.runs.size(), 2u);
  ASSERT_TRUE(captured.runs[0].failure);
  EXPECT_EQ(captured.runs[0].failure->reason, Reason::WriteOut);
  EXPECT_EQ(captured.runs[0].failure->error, EIO);
  // The plan asks for cold runs, yet a run whose pages could not be written out is not marked as
  // one.
  EXPECT_FALSE(captured.runs[0].cold);
  // With nothing said, at(0) throws and fails the test instead of reading past the end.
  EXPECT_THAT(captured.said.at(0), HasSubstr("could not be written out"));
}

// However short the time asked for, one round runs.
TEST(SessionRuns, ADurationShorterThanARunStillRunsOneRound) {
  TempDir dir;
  const std::string path = dir.Path("data.txt");
  textutil::MakeTextFile(path, 2);
  session::Plan plan;
  plan.actions = {session::Action::Stream, session::Action::Record};
  plan.duration = 1e-9;
  Captured captured;
  const session::Ending ending = session::RunSession(plan, path, ",", captured);
  EXPECT_FALSE(ending.failed);
  // One round is one run of each action in the plan, so two here.
  EXPECT_EQ(captured.runs.size(), 2u);
}

}  // namespace
