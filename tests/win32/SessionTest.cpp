#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "../FailureCases.h"
#include "Clicks.h"
#include "Exceptions.h"
#include "Failure.h"
#include "HeldCaption.h"
#include "Runs.h"
#include "Session.h"
#include "SysFault.h"
#include "TempFolder.h"
#include "TextFile.h"

namespace {

using rtl::sys::Call;
using session::Action;
using session::Reason;
using testing_support::TempFolder;

constexpr std::int64_t kMiB = 1 << 20;

bool EndsWith(const std::string& text, std::string_view end) { return text.ends_with(end); }

// The window's three actions through the real Win32 back-end, one after the
// other on one file, as the buttons run them.
TEST(SessionMeasure, MakesAndReadsTheDataFileAsTheWindowDoes) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  const session::Run make = session::Measure(Action::Make, path, ",");
  ASSERT_TRUE(make.Ok()) << make.failure->Message();
  EXPECT_EQ(make.fileSize, 50 * kMiB);
  EXPECT_EQ(testing_support::ReadAll(path).size(), static_cast<std::size_t>(50 * kMiB));
  for (const Action action : {Action::Stream, Action::Record}) {
    const session::Run run = session::Measure(action, path, ",");
    ASSERT_TRUE(run.Ok()) << run.failure->Message();
    EXPECT_EQ(run.fileSize, 50 * kMiB);
    EXPECT_EQ(run.bytesRead, kMiB);
    EXPECT_EQ(run.lines, 1024);
    EXPECT_TRUE(EndsWith(run.timeText, " msec")) << run.timeText;
    ASSERT_TRUE(run.heapText);
    EXPECT_TRUE(EndsWith(*run.heapText, " kbyte")) << *run.heapText;
    ASSERT_TRUE(run.heapGrowth && run.elapsedNs);
    EXPECT_GE(*run.heapGrowth, 1024 * 1022);
    EXPECT_GE(*run.elapsedNs, 0);
  }
}

// A writer shares the file with readers only: a record read (and another
// make) meanwhile finds it in use, and the stream may read it.
TEST(SessionMeasure, ARecordReadDuringAMakeFindsTheFileInUse) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  testing_support::WriteAll(path, "before\r\n");
  rtl::TextFile writer(path);
  writer.Rewrite();
  for (const Action action : {Action::Record, Action::Make}) {
    const session::Run run = session::Measure(action, path, ",");
    ASSERT_TRUE(run.failure);
    EXPECT_EQ(run.failure->reason, Reason::FileInUse);
    EXPECT_EQ(run.failure->error, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(run.failure->Message(), "File in use by another process.");
  }
  EXPECT_TRUE(session::Measure(Action::Stream, path, ",").Ok());
}

class ChangedFile : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::WriteAll(path, std::string(2 * kMiB, 'x')); }
  void TearDown() override { rtl::sys::ClearFault(); }

  // Cuts the data file to Size just before the Nth call of a kind, as if
  // another process did.
  void CutBefore(Call call, int nth, std::int64_t size) {
    rtl::sys::Inject({call, nth, 0, -1, [this, size] { testing_support::Resize(path, size); }});
  }

  TempFolder folder;
  const std::string path = folder.Path("data.txt");
};

// A read whose file changed under it keeps the figures the window shows, but
// it is no run to count.
TEST_F(ChangedFile, AStreamThatReadNothingIsAFailedRun) {
  CutBefore(Call::Read, 1, 0);
  const session::Run run = session::Measure(Action::Stream, path, ",");
  ASSERT_TRUE(run.failure);
  EXPECT_EQ(run.failure->reason, Reason::FileChanged);
  EXPECT_TRUE(EndsWith(run.timeText, " msec")) << run.timeText;
  EXPECT_EQ(run.fileSize, 2 * kMiB);
  EXPECT_EQ(run.bytesRead, 0);
}

TEST_F(ChangedFile, ARecordReadOfAFileThatShrankIsAFailedRun) {
  CutBefore(Call::Read, 1, kMiB + 10 * 1024);
  const session::Run run = session::Measure(Action::Record, path, ",");
  ASSERT_TRUE(run.failure);
  EXPECT_EQ(run.failure->reason, Reason::FileChanged);
  EXPECT_EQ(run.bytesRead, 10 * 1024);
}

// The reasons come from the Windows codes the run-time library raises.
INSTANTIATE_TEST_SUITE_P(
    Windows, Failures,
    ::testing::Values(FailureCase{"InUse", std::make_exception_ptr(rtl::EFileInUse()),
                                  Reason::FileInUse, ERROR_SHARING_VIOLATION,
                                  "File in use by another process."},
                      FailureCase{"DiskFull", std::make_exception_ptr(rtl::EInOutError(112)),
                                  Reason::Io, 112, "Disk full."},
                      FailureCase{"NoText", std::make_exception_ptr(rtl::EInOutError(131)),
                                  Reason::Io, 131, "I/O error 131."},
                      FailureCase{"StreamOpen", std::make_exception_ptr(rtl::EFOpenError("x", 5)),
                                  Reason::Io, 5, "Cannot open file \"x\". File access denied."}),
    FailureCaseName);

TEST_P(Failures, AreValuesWithAReason) { ExpectFailureOf(GetParam()); }

TEST(SessionFailures, StderrAddsTheSystemsWordsOnlyWhereTheMessageHasNone) {
  const std::string withWords = rtl::WithSystemWords({Reason::Io, 131, "I/O error 131"});
  EXPECT_TRUE(withWords.starts_with("I/O error 131 (") && withWords.ends_with(").")) << withWords;
  EXPECT_GT(withWords.size(), std::string("I/O error 131 ().").size());
  EXPECT_EQ(rtl::WithSystemWords({Reason::Io, 112, "Disk full"}), "Disk full.");
}

// Keeps what a session tells, as an output format would write it.
session::Plan PlanOf(std::vector<Action> actions, int repeat = 1) {
  session::Plan plan;
  plan.actions = std::move(actions);
  plan.repeat = repeat;
  return plan;
}

class Recorder final : public session::Listener {
 public:
  bool Begin() override { return true; }
  bool OnRun(const session::Run& run, int) override {
    runs.push_back(run);
    return true;
  }
  bool OnNothingToRead(const session::Run& row, int) override {
    nothing.push_back(row);
    return true;
  }
  bool OnSummary(const session::TallySummary&) override { return true; }
  bool OnComparison(const session::TallyComparison&) override { return true; }
  bool End(const std::vector<session::TallySummary>&) override { return true; }
  void Say(std::string_view message) override { said.emplace_back(message); }

  std::vector<session::Run> runs, nothing;
  std::vector<std::string> said;
};

// Nothing at the path, a folder missing on the way, or a folder: no data
// file, by the Windows codes.
TEST(SessionPlan, AReadWithoutADataFileMakesNoRunAndSaysSo) {
  TempFolder folder;
  for (const std::string& path :
       {folder.Path("none.txt"), folder.Path("none\\data.txt"), folder.Path("")}) {
    Recorder recorder;
    const session::Ending ending =
        session::RunSession(PlanOf({Action::Stream}), path, ",", recorder);
    EXPECT_TRUE(ending.failed);
    EXPECT_TRUE(recorder.runs.empty());
    ASSERT_EQ(recorder.nothing.size(), 1u) << path;
    EXPECT_EQ(recorder.nothing[0].failure->reason, Reason::NoDataFile) << path;
    ASSERT_EQ(recorder.said.size(), 1u);
    EXPECT_EQ(recorder.said[0], "stream: no data file at " + path);
  }
}

TEST(SessionPlan, AMakeIntoAMissingFolderNamesIt) {
  TempFolder folder;
  const std::string missing = folder.Path("none");
  Recorder recorder;
  const session::Ending ending =
      session::RunSession(PlanOf({Action::Make}), missing + "\\data.txt", ",", recorder);
  EXPECT_TRUE(ending.failed);
  ASSERT_EQ(recorder.said.size(), 1u);
  EXPECT_EQ(recorder.said[0],
            "make: " + missing + "\\data.txt: Path not found (no folder " + missing + ").");
}

TEST(SessionPlan, RoundsRunEveryReadActionAndSumThemUp) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  testing_support::WriteAll(path, std::string(2 * kMiB, 'x'));
  Recorder recorder;
  const session::Ending ending =
      session::RunSession(PlanOf({Action::Stream, Action::Record}, 3), path, ",", recorder);
  EXPECT_FALSE(ending.failed);
  EXPECT_EQ(ending.signal, 0);
  ASSERT_EQ(recorder.runs.size(), 6u);
  // Each round starts one action further along.
  EXPECT_EQ(recorder.runs[0].action, Action::Stream);
  EXPECT_EQ(recorder.runs[2].action, Action::Record);
  for (const session::Run& run : recorder.runs) EXPECT_TRUE(run.Ok());
}

// A caption's text and the cursor's calls, as a window keeps them.
class Cursor final : public session::Cursor {
 public:
  void Busy() override { ++busy; }
  void Default() override { ++restored; }
  int busy = 0, restored = 0;
};

// The window's buttons on Windows: a read-only data file is read by the
// stream, refused by the record method, whose time caption keeps "---".
TEST(SessionClicks, AReadOnlyFileIsReadByTheStreamAndNotByTheRecordMethod) {
  TempFolder folder;
  const std::string path = folder.Path("data.txt");
  session::Clicks clicks(path);
  Cursor cursor;
  probe::HeldCaption time, heap;
  EXPECT_FALSE(clicks.Read(Action::Stream, cursor, time, heap, ","));
  EXPECT_EQ(cursor.busy, 0);
  clicks.Make(cursor, ",");
  testing_support::MakeReadOnly(path);
  const auto stream = clicks.Read(Action::Stream, cursor, time, heap, ",");
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->Ok());
  EXPECT_TRUE(EndsWith(time.Text(), " msec"));
  const auto record = clicks.Read(Action::Record, cursor, time, heap, ",");
  ASSERT_TRUE(record && record->failure);
  EXPECT_EQ(record->failure->Message(), "File access denied.");
  EXPECT_EQ(time.Text(), "---");
  EXPECT_EQ(cursor.busy, 3);
  EXPECT_EQ(cursor.restored, 3);
  EXPECT_EQ(clicks.Runs().size(), 3u);
}

}  // namespace
