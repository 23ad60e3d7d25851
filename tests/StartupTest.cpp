#include <gtest/gtest.h>

#include <unistd.h>

#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "DataFile.h"
#include "Heap.h"
#include "Program.h"
#include "Startup.h"
#include "Support.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// A copy of the program in a folder of its own, so that its data file lands there.
struct ProgramCopy {
  TempDir dir;
  std::string program = dir.Path("tailbench");
  ProgramCopy() { std::filesystem::copy_file(ProgramPath(), program); }
};

// A window on the offscreen platform that is still up after the time in
// which a start-up abort would have ended it.
bool WindowStaysUp(ProgramSetup setup) {
  setup.args.insert(setup.args.end(), {"-platform", "offscreen"});
  Program window(setup);
  return !window.EndsWithin(1500ms);
}

// A sanitizer's runtime reads /proc and the executable's path itself, and
// says so on stderr when it cannot, before the program runs at all.
bool SanitizerRuns() { return !rtl::HeapCounterExact(); }

// Stderr without the line a sanitizer build starts the window with.
std::string WithoutSanitizerNotice(std::string err) {
  constexpr std::string_view kNotice = "tailbench: sanitizer build:";
  if (err.starts_with(kNotice)) err.erase(0, err.find('\n') + 1);
  return err;
}

std::string LinkTarget(const std::string& link) {
  std::error_code error;
  return std::filesystem::read_symlink(link, error).string();
}

}  // namespace

TEST(DefaultApplicationTitle, CutsAtTheFirstDotAndLowersEveryCharacterAfterTheFirst) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/local/bin/tailbench", "tailbench"},
      {"/opt/TailBench.x86_64", "Tailbench"},
      {"/opt/v1.2/TAIL.BENCH.bin", "Tail"},
      {"tailbench", "tailbench"},
      // Lowered by character, not by byte, and the same in every locale.
      {"/opt/TAILBENCH", "Tailbench"},
      {"/opt/TÄILBENCH", "Täilbench"},
      {"/opt/ÄBC.x", "Äbc"},
      {"/opt/.hidden", ""},
  };
  for (const auto& [path, title] : cases)
    EXPECT_EQ(DefaultApplicationTitle(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
}

// A closed standard descriptor would be taken by the display connection, and
// Qt's warnings written into it: each is opened on /dev/null first thing.
TEST(Startup, ClosedStandardDescriptorsAreOpenedOnDevNull) {
  const std::vector<int> cases[] = {{0}, {1}, {2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    ProgramSetup setup;
    setup.args = {"-platform", "offscreen"};
    setup.closed = closed;
    setup.unset.push_back("XDG_RUNTIME_DIR");  // makes Qt warn at start
    Program window(setup);
    for (int fd : closed) {
      const std::string link =
          "/proc/" + std::to_string(window.Pid()) + "/fd/" + std::to_string(fd);
      std::string target;
      for (int i = 0; i < 300 && target != "/dev/null"; ++i, ::usleep(10'000))
        target = LinkTarget(link);
      EXPECT_EQ(target, "/dev/null") << "descriptor " << fd << " of " << closed.size();
    }
    EXPECT_FALSE(window.EndsWithin(500ms));
  }
}

TEST(Startup, WithoutProcTheProgramFindsItselfByTheNameItWasStartedBy) {
  if (SanitizerRuns()) GTEST_SKIP() << "the sanitizer runtime needs /proc itself";
  ProgramCopy copy;
  ProgramSetup setup;
  setup.wrapper = {"unshare", "-m", "sh", "-c", R"(mount -t tmpfs none /proc && exec "$0" "$@")"};
  setup.program = "./tailbench";
  setup.cwd = copy.dir.path();
  setup.args = {"make"};
  const ProgramResult made = RunProgram(setup);
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(std::filesystem::file_size(copy.dir.Path("tailbench.txt")), kDataFileSize);

  setup.args.clear();
  EXPECT_TRUE(WindowStaysUp(setup));
}

TEST(Startup, FromAFolderBeyondPathMaxTheWindowComesUpAndADataFileMustBeNamed) {
  if (SanitizerRuns()) GTEST_SKIP() << "the sanitizer runtime needs /proc itself";
  TempDir dir;
  // Twenty-two folders of 200 letters: 4,400 bytes, reached a step at a time.
  const std::string deep =
      R"(for i in $(seq 22); do mkdir -p "$D" && cd "$D" || exit 125; done; )"
      R"(cp "$0" . && ./tailbench "$@")";  // bash's exec would use the whole path
  ProgramSetup setup;
  setup.program = "/bin/bash";
  setup.cwd = dir.path();
  setup.env = {{"D", std::string(200, 'd')}};
  const auto run = [&](std::vector<std::string> args) {
    setup.args = {"-c", deep, ProgramPath()};
    setup.args.insert(setup.args.end(), args.begin(), args.end());
    return RunProgram(setup);
  };
  const ProgramResult unnamed = run({"make"});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_EQ(unnamed.err,
            "tailbench: cannot tell where the data file goes: Invalid filename. "
            "Name it with --data-file.\n");
  const ProgramResult named = run({"--data-file", "data.txt", "make", "stream"});
  EXPECT_EQ(named.status, 0) << named.err;

  setup.args = {"-c", deep, ProgramPath(), "-platform", "offscreen"};
  Program window(setup);
  EXPECT_FALSE(window.EndsWithin(1500ms));
  window.Signal(SIGKILL);
  window.Finish();
  // Deeper than the file system library reaches: rm goes a folder at a time.
  EXPECT_EQ(std::system(("rm -rf " + dir.Path(std::string(200, 'd'))).c_str()), 0);
}

// However the display fails to open, one line says so and the status is 1.
TEST(Startup, ADisplayThatCannotBeOpenedEndsInOneLine) {
  TempDir runtime;
  ::chmod(runtime.path().c_str(), 0700);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::string says;
  };
  const Case cases[] = {
      {{}, {}, "tailbench: no display found"},
      {{"-display", ":999"}, {}, "tailbench: cannot open a display: "},
      {{"-platform", "bogus"}, {}, "tailbench: cannot open a display: "},
      {{},
       {{"WAYLAND_DISPLAY", "tailbench-nowhere"}, {"XDG_RUNTIME_DIR", runtime.path()}},
       "tailbench: cannot open a display: "},
      {{}, {{"DISPLAY", ":999"}}, "tailbench: cannot open a display: could not connect to display"},
  };
  for (const Case& c : cases) {
    ProgramSetup setup;
    setup.args = c.args;
    setup.env = c.env;
    const ProgramResult result = RunProgram(setup);
    const std::string err = WithoutSanitizerNotice(result.err);
    EXPECT_EQ(result.status, 1) << err;
    EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(result.out, "");
  }
}
