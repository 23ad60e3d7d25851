/*
 * Makes one chosen system call fail or fall short during an action and checks what the action
 * leaves behind. Each row of kFaults feeds two tests. One clicks the button in the real window and
 * compares the labels, the report and the file on disk; the other calls the same file functions
 * without a window and compares heap use and open descriptors before and after. In both, the fault
 * is armed only around the action, so preparing the file and inspecting the result use ordinary
 * system calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <filesystem>
#include <string>

#include "DataFile.h"
#include "Exceptions.h"
#include "FormDriver.h"
#include "Heap.h"
#include "Support.h"
#include "SysFault.h"
#include "SysUtils.h"
#include "TailRead.h"
#include "TextUtil.h"

using namespace testing_support;
using rtl::sys::Call;

namespace {

// 51,200 lines of 1,024 bytes make the 50 MiB file, so this is also the ordinal of the last write.
constexpr int kLineWrites = 50 * 1024;  // one system call a line

// Make writes the data file where there is none; Remake writes it over a
// whole one, as every click after the first does.
enum class Action { Make, Remake, Stream, Record };

// What an action leaves behind when one of its system calls fails.
enum class Outcome {
  Untouched,  // the read action found no data file: nothing changed
  Dashes,     // the read failed: "---" in the time label, heap label as it was
  Figures,    // the read succeeded, or failed only after showing its figures
  Report,     // the make-file action reported Message
  Written,    // the make-file action wrote the whole file
};

struct FaultCase {
  const char* name;
  Action action;
  // Holds the call, which occurrence of it to hit, the errno and, for short transfers, a byte
  // count. {Call::Write, 25600, EIO} fails the 25,600th write, after 25,599 lines of 1,024 bytes
  // have reached the disk.
  rtl::sys::Fault fault;
  Outcome outcome;
  // Carries the full stop the box shows. Empty means that no box may open.
  const char* message = "";
  // The -1 of the read rows is never compared, since only Report and Written look at the size.
  std::int64_t bytesLeft = -1;  // the make-file actions: what stays on disk
};

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
std::string PrintName(const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; }

// GoogleTest finds this by argument type; without it, a failing case would be printed as raw
// bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The ordinals and sizes pin the order of the calls. A remake locks before it truncates, so
// RemakeInUse leaves the old 50 MiB, while a failed first write comes after the truncation and
// leaves 0 bytes. In the record rows the first stat is the existence check and the second the
// search; the first open and flock take the hold, the second ones belong to the read itself.
// Adding or dropping a call in those functions shifts the numbers here.
const FaultCase kFaults[] = {
    {"MakeOpenDenied",
     Action::Make,
     {Call::Open, 1, EACCES},
     Outcome::Report,
     "File access denied.",
     0},
    {"MakeInUse",
     Action::Make,
     {Call::Flock, 1, EWOULDBLOCK},
     Outcome::Report,
     "File in use by another process.",
     0},
    {"MakeStatFails", Action::Make, {Call::Fstat, 1, EIO}, Outcome::Report, "I/O error 5.", 0},
    {"MakeFirstWriteFull",
     Action::Make,
     {Call::Write, 1, ENOSPC},
     Outcome::Report,
     "Disk full.",
     0},
    {"MakeMiddleWriteFails",
     Action::Make,
     {Call::Write, 25600, EIO},
     Outcome::Report,
     "I/O error 5.",
     25599 * 1024},
    {"MakeLastWriteFull",
     Action::Make,
     {Call::Write, kLineWrites, EDQUOT},
     Outcome::Report,
     "Disk full.",
     kDataFileSize - 1024},
    {"MakeCloseFails",
     Action::Make,
     {Call::Close, 1, EIO},
     Outcome::Report,
     "I/O error 5.",
     kDataFileSize},
    {"MakeShortWrites",
     Action::Make,
     {Call::Write, 7, 0, 100},
     Outcome::Written,
     "",
     kDataFileSize},
    {"MakeShortLastWrite",
     Action::Make,
     {Call::Write, kLineWrites, 0, 1},
     Outcome::Written,
     "",
     kDataFileSize},
    {"RemakeInUse",
     Action::Remake,
     {Call::Flock, 1, EWOULDBLOCK},
     Outcome::Report,
     "File in use by another process.",
     kDataFileSize},
    {"RemakeTruncateFails",
     Action::Remake,
     {Call::Ftruncate, 1, EIO},
     Outcome::Report,
     "I/O error 5.",
     kDataFileSize},
    {"RemakeFirstWriteFails",
     Action::Remake,
     {Call::Write, 1, EIO},
     Outcome::Report,
     "I/O error 5.",
     0},

    {"StreamExistsStat", Action::Stream, {Call::Stat, 1, EIO}, Outcome::Untouched},
    {"StreamOpen", Action::Stream, {Call::Open, 1, EMFILE}, Outcome::Dashes},
    {"StreamSize", Action::Stream, {Call::Fstat, 1, EIO}, Outcome::Dashes},
    {"StreamSeek", Action::Stream, {Call::Lseek, 1, EINVAL}, Outcome::Dashes},
    {"StreamRead", Action::Stream, {Call::Read, 1, EIO}, Outcome::Dashes},
    {"StreamShortRead", Action::Stream, {Call::Read, 1, 0, 4096}, Outcome::Figures},
    {"StreamClose", Action::Stream, {Call::Close, 1, EIO}, Outcome::Figures},
    {"StreamEndSize", Action::Stream, {Call::Fstat, 2, EIO}, Outcome::Figures},

    {"RecordExistsStat", Action::Record, {Call::Stat, 1, EIO}, Outcome::Untouched},
    {"RecordSearch", Action::Record, {Call::Stat, 2, EIO}, Outcome::Dashes},
    // Without its hold against writers the read does not go on.
    {"RecordHoldOpen", Action::Record, {Call::Open, 1, EACCES}, Outcome::Dashes},
    {"RecordHoldNoLocks", Action::Record, {Call::Flock, 1, ENOLCK}, Outcome::Dashes},
    {"RecordWriterHolds", Action::Record, {Call::Flock, 1, EWOULDBLOCK}, Outcome::Dashes},
    {"RecordOpen", Action::Record, {Call::Open, 2, EACCES}, Outcome::Dashes},
    {"RecordInUse", Action::Record, {Call::Flock, 2, EWOULDBLOCK}, Outcome::Dashes},
    {"RecordSeek", Action::Record, {Call::Lseek, 1, EINVAL}, Outcome::Dashes},
    {"RecordRead", Action::Record, {Call::Read, 1, EIO}, Outcome::Dashes},
    {"RecordShortRead", Action::Record, {Call::Read, 1, 0, 1}, Outcome::Figures},
    {"RecordClose", Action::Record, {Call::Close, 1, EIO}, Outcome::Figures},
    {"RecordEndSize", Action::Record, {Call::Fstat, 1, EIO}, Outcome::Figures},
};

// The fault is armed for the action alone, and always disarmed afterwards.
class ArmedFault {
 public:
  explicit ArmedFault(const rtl::sys::Fault& fault) { rtl::sys::Inject(fault); }
  // Also runs while an exception unwinds, so the catch blocks and later checks are not hit by the
  // fault.
  ~ArmedFault() { rtl::sys::ClearFault(); }
};

class NullCaption final : public probe::Caption {
 public:
  void SetText(std::string_view) override {}
  std::string Text() const override { return {}; }
};

// Runs the action below the window, where no label text can move the heap.
void RunBelowTheWindow(Action action, const std::string& path) {
  NullCaption time, heap;
  probe::Probe probe(time, heap, ",");
  switch (action) {
    // The two differ only in whether a file is already there, which the fixture and the test
    // arrange beforehand.
    case Action::Make:
    case Action::Remake:
      textutil::MakeTextFile(path, 50);
      return;
    case Action::Stream:
      // A fault on the first stat makes this check answer false, so the action ends without an
      // exception, as the Untouched rows expect.
      if (rtl::FileExists(path)) tailread::StreamTailRead(path, probe);
      return;
    case Action::Record:
      if (rtl::FileExists(path)) tailread::RecordTailRead(path, probe);
      return;
  }
}

class FaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    // An earlier case may have left a partial file, so each one starts from nothing.
    std::filesystem::remove_all(dataFile);
    if (GetParam().action != Action::Make) textutil::MakeTextFile(dataFile, 50);
  }
  void TearDown() override { std::filesystem::remove_all(dataFile); }

  // Every case works on this one path, so the cases must run one after another.
  static inline const std::string dataFile = rtl::DataFilePath();
};

INSTANTIATE_TEST_SUITE_P(EveryCallSite, FaultTest, ::testing::ValuesIn(kFaults), PrintName);

}  // namespace

TEST_P(FaultTest, TheWindowShowsWhatTheActionLeft) {
  const FaultCase& c = GetParam();
  ShownForm window;
  const bool make = c.action == Action::Make || c.action == Action::Remake;
  const char* button = make ? "Button1" : c.action == Action::Stream ? "Button2" : "Button3";
  const char* timeLabel = c.action == Action::Stream ? "Label1" : "Label2";
  const char* heapLabel = c.action == Action::Stream ? "Label3" : "Label4";

  // Counted once the window is up, so that descriptors opened for showing it do not look like a
  // leak.
  const int descriptors = OpenDescriptors();
  // The lambda ends the fault's lifetime before the checks below touch the file.
  const std::optional<Report> report = [&] {
    const ArmedFault armed(c.fault);
    return window.Click(button);
  }();
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Catches both a missing box and an unexpected one, because no report compares as the empty
  // message.
  EXPECT_EQ(report ? report->text.toStdString() : "", c.message);

  const QString time = window.Caption(timeLabel);
  const QString heap = window.Caption(heapLabel);
  switch (c.outcome) {
    // A label starts out showing its own object name, so that name means it was not written to.
    case Outcome::Untouched:
      EXPECT_EQ(time, timeLabel);
      EXPECT_EQ(heap, heapLabel);
      break;
    case Outcome::Dashes:
      EXPECT_EQ(time, "---");
      EXPECT_EQ(heap, heapLabel);
      break;
    case Outcome::Figures:
      // The figures vary from run to run, so only their units are checked.
      EXPECT_TRUE(time.endsWith(" msec")) << time.toStdString();
      EXPECT_TRUE(heap.endsWith(" kbyte")) << heap.toStdString();
      break;
    case Outcome::Report:
    case Outcome::Written:
      // file_size throws on a missing file; a make that never created one counts as 0 bytes.
      EXPECT_EQ(std::filesystem::exists(dataFile) ? std::filesystem::file_size(dataFile) : 0,
                c.bytesLeft);
      break;
  }
}

TEST_P(FaultTest, NothingLeaksBelowTheWindow) {
  if (!rtl::HeapCounterExact()) GTEST_SKIP() << "the sanitizer runtime owns the heap counter";
  const FaultCase& c = GetParam();
  // A first run settles what the process allocates once, whatever the action.
  try {
    const ArmedFault armed(c.fault);
    RunBelowTheWindow(c.action, dataFile);
  } catch (const rtl::Exception&) {
  }
  // The first run changed the file. The starting state is restored before the baselines are taken,
  // so that both runs take the same path.
  if (c.action == Action::Make) std::filesystem::remove_all(dataFile);
  if (c.action == Action::Remake) textutil::MakeTextFile(dataFile, 50);

  const int descriptors = OpenDescriptors();
  const std::int32_t heap = rtl::HeapInUse();
  bool raised = false;
  try {
    const ArmedFault armed(c.fault);
    // Read failures must be handled inside the read functions; only the make rows may raise here.
    RunBelowTheWindow(c.action, dataFile);
  } catch (const rtl::EInOutError& e) {
    raised = true;
    // The exception text has no full stop; the report adds it.
    EXPECT_EQ(e.what() + std::string("."), c.message);
  }
  EXPECT_EQ(raised, c.outcome == Outcome::Report);
  // Compared after the handler has ended, when the exception object and its message have been
  // released.
  EXPECT_EQ(rtl::HeapInUse(), heap);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}
