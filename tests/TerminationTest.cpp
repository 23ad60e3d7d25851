/*
 * Checks what a termination signal and the file size limit do to a window, in the test process
 * itself and in a program started for the purpose. The first two tests act during a click on
 * Button1, so the injected fault, the signal dispositions and the resource limit are process-wide
 * state that has to be given back. The parameterized test reads the program's signal masks from
 * /proc to learn when it is ready, then sends the signal and judges how it ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "DataFile.h"
#include "FormDriver.h"
#include "Program.h"
#include "Support.h"
#include "SysFault.h"
#include "SysUtils.h"
#include "Termination.h"
#include "posix/SignalHandling.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// The signals a process has in one of the masks of /proc/PID/status
// ("SigIgn", "SigCgt").
std::uint64_t SignalMask(pid_t pid, const std::string& mask) {
  // A process that is gone reads as 0, no signal set, rather than as an error.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(mask + ":")) return std::stoull(line.substr(mask.size() + 1), nullptr, 16);
  }
  return 0;
}

// Signals count from 1 and bits from 0: SIGTERM, 15, is bit 14, mask 0x4000.
bool Has(std::uint64_t mask, int signal) { return mask & (std::uint64_t{1} << (signal - 1)); }

// SIGXFSZ's handling and the file size limit, given back afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::sigaction(SIGXFSZ, nullptr, &previous_);
    ::getrlimit(RLIMIT_FSIZE, &limit_);
    // Only the soft limit goes down: an unprivileged process could not raise a lowered hard limit
    // again in the destructor.
    const rlimit lower{bytes, limit_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &limit_);
    ::sigaction(SIGXFSZ, &previous_, nullptr);
  }

 private:
  struct sigaction previous_ {};
  rlimit limit_{};
};

class WindowTermination : public ::testing::Test {
 protected:
  void TearDown() override {
    rtl::sys::ClearFault();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    std::filesystem::remove(dataFile);
  }
  const std::string dataFile = rtl::DataFilePath();
};

struct SignalCase {
  const char* name;
  int signal;
  bool ignoredByParent;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

const SignalCase kSignalCases[] = {
    {"Term", SIGTERM, false},
    {"Hangup", SIGHUP, false},
    {"TermIgnored", SIGTERM, true},
    {"HangupIgnored", SIGHUP, true},
};

class RealWindowTermination : public ::testing::TestWithParam<SignalCase> {};

INSTANTIATE_TEST_SUITE_P(Signals, RealWindowTermination, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return info.param.name;
                         });

}  // namespace

TEST_F(WindowTermination, ASignalToEndClosesTheWindowOnceTheClickIsDone) {
  ShownForm window;
  const CloseOnTermination termination;
  // In the middle of the make, as a logout or a timeout would.
  rtl::sys::Inject({rtl::sys::Call::Write, 1000, 0, -1, [] { ::raise(SIGTERM); }});
  EXPECT_EQ(window.Click("Button1"), std::nullopt);
  rtl::sys::ClearFault();
  EXPECT_EQ(std::filesystem::file_size(dataFile), kDataFileSize);
  EXPECT_TRUE(window.Form().isVisible()) << "the click is not cut short";
  // The close waits for the event loop, which runs again only here; until then the window is still
  // visible.
  QTest::qWait(200);
  EXPECT_FALSE(window.Form().isVisible());
}

TEST_F(WindowTermination, AMakePastTheFileSizeLimitIsReported) {
  ShownForm window;
  // Has to come before the next call, so that the disposition saved is the one from before that
  // call.
  const FileSizeLimit limit(kMiB);
  rtl::IgnoreFileSizeLimitSignal();
  const std::optional<Report> report = window.Click("Button1");
  ASSERT_TRUE(report);
  // 27 is EFBIG, which a write past the limit gives once SIGXFSZ no longer kills the process.
  EXPECT_EQ(report->text, "I/O error 27.");
  EXPECT_EQ(std::filesystem::file_size(dataFile), kMiB);
}

TEST_P(RealWindowTermination, TheProgramEndsWhenAskedUnlessItsParentIgnoresTheSignal) {
  const SignalCase& c = GetParam();
  TempDir dir;
  ProgramSetup setup;
  setup.args = {"--data-file", dir.Path("tailbench.txt")};
  setup.env = {{"QT_QPA_PLATFORM", "offscreen"}};
  if (c.ignoredByParent) {
    // An ignored signal stays ignored across exec, where a handler would be reset, and exec keeps
    // the process ID.
    setup.wrapper = {"perl", "-e", "$SIG{TERM} = $SIG{HUP} = 'IGNORE'; exec @ARGV or die"};
  }
  Program program(setup);
  // The window is up once the program has set its signals.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // With the signal ignored by the parent no handler is expected, so SIGXFSZ alone tells that the
  // program is ready.
  while (!Has(SignalMask(program.Pid(), "SigIgn"), SIGXFSZ) ||
         (!c.ignoredByParent && !Has(SignalMask(program.Pid(), "SigCgt"), c.signal))) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window did not come up";
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Has(SignalMask(program.Pid(), "SigIgn"), c.signal), c.ignoredByParent);

  program.Signal(c.signal);
  if (c.ignoredByParent) {
    EXPECT_FALSE(program.EndsWithin(1s));
    return;
  }
  ASSERT_TRUE(program.EndsWithin(10s));
  const ProgramResult result = program.Finish();
  // 143 for SIGTERM (15), 129 for SIGHUP (1).
  EXPECT_EQ(result.status, 128 + c.signal) << result.err;
}
