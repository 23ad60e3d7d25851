#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "Startup.h"
#include "SysFault.h"
#include "posix/StandardDescriptors.h"

using rtl::sys::Call;
using ::testing::HasSubstr;

namespace {

// What start-up does with its standard descriptors when a call fails: the
// program's status and what reached the first standard error.
struct StartupCase {
  const char* name;
  std::vector<int> closed;  // standard descriptors it starts without
  std::vector<rtl::sys::Fault> faults;
  int status;        // 0: the window would come up
  const char* said;  // on the standard error it started with
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

const rtl::sys::Fault kNoDevNull{Call::Open, 1, ENOENT};

const StartupCase kStartups[] = {
    {"AllThere", {}, {}, 0, "held back\n"},
    // Stderr closed in a bare container: no /dev/null to open it on.
    {"StderrClosedNoDevNull", {2}, {kNoDevNull}, 0, ""},
    {"StdoutClosedNoDevNull", {1}, {kNoDevNull}, 0, "held back\n"},
    {"NothingToOpenStdoutOn",
     {1},
     {kNoDevNull, {Call::Open, 2, EMFILE}},
     1,
     "cannot open a closed standard descriptor on /dev/null: Too many open files"},
    {"NoMemoryFile", {}, {{Call::MemfdCreate, 1, EMFILE}}, 0, "held back\n"},
    {"CannotHold", {}, {{Call::Dup2, 1, EBUSY}}, 0, "held back\n"},
    {"CannotGiveBack",
     {},
     {{Call::Dup2, 2, EBUSY}},
     1,
     "cannot give standard error back after opening the display: Device or resource busy"},
};

class StartupFaults : public ::testing::TestWithParam<StartupCase> {};

INSTANTIATE_TEST_SUITE_P(EveryCall, StartupFaults, ::testing::ValuesIn(kStartups),
                         [](const ::testing::TestParamInfo<StartupCase>& info) {
                           return info.param.name;
                         });

// Runs start-up's descriptor handling in a child whose standard error is a
// pipe, as main does up to the window; a hang ends it by SIGALRM.
struct ChildOutcome {
  int status;
  std::string said;
  std::string stderrAfter;  // what descriptor 2 is afterwards
};

ChildOutcome RunStartup(const StartupCase& c) {
  int err[2];
  if (::pipe(err) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);
    ::dup2(err[1], 100);  // the first stderr, for the test to read
    ::close(err[0]);
    ::close(err[1]);
    ::dup2(100, STDERR_FILENO);
    for (int fd : c.closed) ::close(fd);
    rtl::sys::Inject(c.faults);
    if (const std::string why = rtl::ReopenClosedStandardDescriptors(); !why.empty()) {
      const std::string line = "tailbench: " + why + "\n";
      [[maybe_unused]] auto w = ::write(100, line.data(), line.size());
      ::_exit(1);
    }
    {
      DisplayOpening opening;
      [[maybe_unused]] auto w = ::write(STDERR_FILENO, "held back\n", 10);
      opening.Release();
    }
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/proc/self/fd/2", error).string();
    [[maybe_unused]] auto w = ::write(100, ("\n@" + target).data(), target.size() + 2);
    ::_exit(0);
  }
  ::close(err[1]);
  std::string said;
  char chunk[4096];
  for (ssize_t n; (n = ::read(err[0], chunk, sizeof chunk)) > 0;) said.append(chunk, n);
  ::close(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ChildOutcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), said, ""};
  if (const std::size_t at = said.rfind("\n@"); at != std::string::npos) {
    outcome.stderrAfter = said.substr(at + 2);
    outcome.said = said.substr(0, at);
  }
  return outcome;
}

}  // namespace

TEST_P(StartupFaults, TheWindowComesUpOrTheProgramSaysWhyAndEnds) {
  const StartupCase& c = GetParam();
  const ChildOutcome outcome = RunStartup(c);
  EXPECT_EQ(outcome.status, c.status) << outcome.said;
  EXPECT_THAT(outcome.said, HasSubstr(c.said));
  if (c.status == 0) {
    EXPECT_THAT(outcome.stderrAfter, ::testing::Not(HasSubstr("memfd")))
        << "the held output must never stand for standard error";
  }
}
