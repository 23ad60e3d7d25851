/*
 * Runs the real tailbench program's plot command on a small saved output and checks how the
 * picture reaches its place: as a regular file, on standard output, through a FIFO or a link, or
 * not at all. The fixture puts runs.json into a temporary folder before each test, and Plot names
 * it together with the output to write. Tests then look at the exit status, the error text and the
 * disk, where a full folder listing shows that nothing extra was left behind. Links of another
 * user come from a forked child that gives up root.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Program.h"
#include "Support.h"

using namespace testing_support;
using ::testing::StartsWith;

namespace {

// Five run lines alike but for elapsed_us, which is spliced in between two raw strings. None has a
// format_version.
std::string Runs() {
  std::string text;
  for (const int us : {150, 160, 155, 170, 152})
    text += R"({"action":"stream","run":1,"runs":1,"ok":true,"time_text":"0 msec",)"
            R"("heap_text":"0 kbyte","elapsed_us":)" +
            std::to_string(us) +
            R"(,"heap_growth_bytes":0,"cold":false,"warmup":false,)"
            R"("data_file":"/data/tailbench.txt","file_size":52428800,"error":null})" +
            "\n";
  return text;
}

// Does Body as the user nobody, in a child: the way another user plants a link.
bool AsNobody(const std::function<bool()>& body) {
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) return false;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t child = ::fork();
  if (child == 0) {
    // The order matters: the groups and the gid go while the child is still root, since after
    // setresuid it could no longer change them. Each && stops at a failure, so body never runs
    // with part of root's rights left. _exit skips the exit handlers and stream buffers copied
    // from the parent.
    const bool done = ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                      ::setresuid(uid, uid, uid) == 0 && body();
    ::_exit(done ? 0 : 1);
  }
  int status = 0;
  // False too when fork failed (child is -1) or a signal ended the child.
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

uid_t NobodyUid() { return ::getpwnam("nobody")->pw_uid; }

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  // lstat describes a link itself, so the link test can see S_ISLNK.
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorted names can be compared with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

class PlotWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // Open to others, so that nobody can reach the folders inside.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    runs = dir.Path("runs.json");
    WriteAll(runs, Runs());
  }
  // A folder in which anyone may make files; Sticky as /tmp is.
  std::string SharedFolder(const std::string& name, bool sticky, uid_t owner = 0) {
    const std::string folder = dir.Path(name);
    std::filesystem::create_directory(folder);
    // Set by chmod, which ignores the umask, as the mode create_directory gives does not.
    EXPECT_EQ(::chmod(folder.c_str(), sticky ? 01777 : 0777), 0);
    EXPECT_EQ(::chown(folder.c_str(), owner, static_cast<gid_t>(-1)), 0);
    return folder;
  }
  ProgramResult Plot(const std::string& output, std::vector<std::string> wrapper = {}) {
    ProgramSetup setup;
    setup.args = {"plot", runs, "-o", output};
    setup.wrapper = std::move(wrapper);
    return RunProgram(setup);
  }
  TempDir dir;
  std::string runs;
};

}  // namespace

TEST_F(PlotWrite, ARegularFileIsReplacedWholeKeepingItsMode) {
  const std::string picture = dir.Path("p.svg");
  WriteAll(picture, "old");
  // 0604 is no mode a common umask leaves, so finding it again shows it was taken from the old
  // file.
  ASSERT_EQ(::chmod(picture.c_str(), 0604), 0);
  struct stat before {};
  ASSERT_EQ(::stat(picture.c_str(), &before), 0);
  const ProgramResult result = Plot(picture);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(ReadAll(picture), StartsWith("<?xml"));
  struct stat after {};
  ASSERT_EQ(::stat(picture.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // renamed into place, never written over
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"p.svg", "runs.json"}));
}

TEST_F(PlotWrite, ANewFileGetsTheModeTheUmaskLeaves) {
  const std::string picture = dir.Path("p.png");
  // sh takes the program's path as $0 and its arguments as $@, so exec replaces the shell with the
  // program under the new umask: 0666 & ~027 is 0640.
  const ProgramResult result = Plot(picture, {"/bin/sh", "-c", "umask 027 && exec \"$0\" \"$@\""});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadAll(picture).substr(1, 3), "PNG");
  EXPECT_EQ(ModeOf(picture) & 07777, 0640u);
}

TEST_F(PlotWrite, StandardOutputGetsTheSameSvgAsAFile) {
  const std::string picture = dir.Path("p.svg");
  ASSERT_EQ(Plot(picture).status, 0);
  const ProgramResult result = Plot("-");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, ReadAll(picture));
}

TEST_F(PlotWrite, AFifoIsWrittenToAndStaysAFifo) {
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Started first, since opening a FIFO for writing blocks until a reader has it open.
  std::thread reader([&] { received = ReadAll(fifo); });
  const ProgramResult result = Plot(fifo);
  // A program that failed before it opened the FIFO leaves the reader waiting.
  ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
  // received belongs to the reader until this join. The O_NONBLOCK open above fails at once when
  // the reader is already gone, so it cannot hang.
  reader.join();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(received, StartsWith("<?xml"));
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"fifo", "runs.json"}));
}

// The kernel's rule for links in sticky folders others may write to
// (fs.protected_symlinks), kept whether or not the kernel is set to keep it.
TEST_F(PlotWrite, ALinkIsFollowedOnlyWhereTheKernelWouldFollowIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant links as another user";
  // A link is followed when the folder is not sticky, or when the link's owner is the caller or
  // the folder's owner. In the first row the folder is root's, the link nobody's and the program
  // runs as root, so neither matches and it is refused.
  const struct {
    const char* name;
    bool sticky;
    bool nobodyOwnsFolder;
    bool nobodyOwnsLink;
    bool followed;
  } cases[] = {
      {"another user's link in a sticky folder", true, false, true, false},
      {"my own link in a sticky folder", true, false, false, true},
      {"the folder owner's link in a sticky folder", true, true, true, true},
      {"another user's link in a folder that is not sticky", false, false, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.Path("target" + std::to_string(n) + ".svg");
    WriteAll(target, "mine");
    const std::string folder = SharedFolder("shared" + std::to_string(n++), c.sticky,
                                            c.nobodyOwnsFolder ? NobodyUid() : 0);
    const std::string link = folder + "/p.svg";
    const auto plant = [&] { return ::symlink(target.c_str(), link.c_str()) == 0; };
    ASSERT_TRUE(c.nobodyOwnsLink ? AsNobody(plant) : plant());
    const ProgramResult result = Plot(link);
    // Even when followed, the link itself stays a link: the picture goes to its target.
    EXPECT_TRUE(S_ISLNK(ModeOf(link)));
    if (c.followed) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_THAT(ReadAll(target), StartsWith("<?xml"));
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "tailbench plot: cannot write " + link +
                                ": Permission denied: a link in a sticky folder that others may "
                                "write to is followed only when it belongs to you or to the "
                                "folder's owner.\n");
      EXPECT_EQ(ReadAll(target), "mine");
    }
    EXPECT_EQ(Names(folder), std::vector<std::string>{"p.svg"});
  }
}

TEST_F(PlotWrite, FailedWritesGiveTheSystemsWordsAndLeaveNoFile) {
  const std::string picture = dir.Path("p.svg");
  const std::string folder = dir.Path("folder.svg");
  std::filesystem::create_directory(folder);
  // Going past ulimit -f also raises SIGXFSZ, which by default ends a process; the expected status
  // 1 and message need the program to outlive it and see EFBIG.
  const struct {
    const char* name;
    std::string output;
    std::vector<std::string> wrapper;
    std::vector<int> closed;
    std::string message;
  } cases[] = {
      {"a full disk", "/dev/full", {}, {}, "cannot write /dev/full: No space left on device."},
      {"the file size limit",
       picture,
       {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\""},
       {},
       "cannot write " + picture + ": File too large."},
      {"a closed standard output",
       "-",
       {},
       {STDOUT_FILENO},
       "cannot write standard output: Bad file descriptor."},
      {"a folder", folder, {}, {}, "cannot write " + folder + ": Is a directory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramSetup setup;
    setup.args = {"plot", runs, "-o", c.output};
    setup.wrapper = c.wrapper;
    setup.closed = c.closed;
    const ProgramResult result = RunProgram(setup);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tailbench plot: " + c.message + "\n");
    // p.svg is absent after each case, and folder.svg was made beforehand.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder.svg", "runs.json"}));
  }
}
