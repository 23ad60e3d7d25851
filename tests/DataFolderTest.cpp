/*
 * Tests where the program keeps its data file and which places it refuses. The answer comes from
 * rtl::DataFilePathFor or from a copy of the real program run inside a temporary tree. It depends
 * on HOME, XDG_CACHE_HOME, file modes and owners, so tests set these up first with ScopedEnv,
 * MakeFolder, MakeLink and Own, and then ask. Changing owners and users needs root; questions for
 * an ordinary user go through RunUnprivileged, RunAs or setpriv, and the first two report back by
 * exit status.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "DataFolderSeam.h"
#include "Exceptions.h"
#include "Program.h"
#include "Support.h"
#include "SysFault.h"
#include "TextUtil.h"
#include "TrustedPath.h"

namespace {

using ::testing::HasSubstr;
using testing_support::ProgramPath;
using testing_support::ProgramResult;
using testing_support::ProgramSetup;
using testing_support::ReadAll;
using testing_support::RunProgram;
using testing_support::RunUnprivileged;
using testing_support::TempDir;
using testing_support::WriteAll;

// Sets an environment variable, or unsets it, for as long as it lives.
class ScopedEnv {
 public:
  // Copies the old value before changing it, because the text getenv points at may not outlast
  // setenv. If the variable was unset, old_ stays empty and the destructor unsets it again, so an
  // unset variable does not come back as an empty one.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Kept as a pointer, so the name must outlive the object; the callers here pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Follows links and keeps the sticky and set-id bits along with the permissions. A path that
// cannot be examined gives 0, which equals none of the modes expected here.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// An executable's folder, a home and a cache folder of its own for every test.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(home);
  }
  // Asks as a program at bin/bench would. The default matches no real folder, so the copy counts
  // as not installed; passing bin, or another name for it, makes it an installed one.
  std::string DataFile(std::string_view installedFolder = "/nonexistent/bin") const {
    const std::string_view folders[] = {installedFolder};
    return rtl::DataFilePathFor(executable, folders);
  }

  // Comes first because the paths below are built from it, and members are initialised in the
  // order of declaration.
  TempDir dir;
  const std::string bin = dir.Path("bin");
  const std::string home = dir.Path("home");
  const std::string executable = bin + "/bench";
};

TEST_F(DataFolderTest, ACopyInAFolderTheUserCanWriteKeepsItBesideTheExecutable) {
  const ScopedEnv cache("XDG_CACHE_HOME", dir.Path("cache"));
  EXPECT_EQ(DataFile(), bin + "/bench.txt");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("cache")));
}

TEST_F(DataFolderTest, AnInstalledCopyUsesTheUsersCacheFolder) {
  struct Case {
    std::optional<std::string> cacheHome;
    std::string expectedFolder;
  };
  // Only an absolute path in the variable is used; unset, relative and empty values fall back to
  // HOME/.cache. The nullopt case makes ScopedEnv unset the variable, which is not the same as the
  // empty string in the last case.
  const Case cases[] = {
      {dir.Path("cache"), dir.Path("cache") + "/tailbench"},
      {std::nullopt, home + "/.cache/tailbench"},
      // The XDG rules say to ignore a relative path.
      {"relative/cache", home + "/.cache/tailbench"},
      {"", home + "/.cache/tailbench"},
  };
  const ScopedEnv homeEnv("HOME", home);
  for (const Case& c : cases) {
    const ScopedEnv cache("XDG_CACHE_HOME", c.cacheHome);
    EXPECT_EQ(DataFile(bin), c.expectedFolder + "/tailbench.txt") << c.cacheHome.value_or("unset");
    EXPECT_TRUE(std::filesystem::is_directory(c.expectedFolder));
  }
  // Made for the user alone, as a cache folder should be.
  EXPECT_EQ(ModeOf(home + "/.cache"), 0700u);
  EXPECT_EQ(ModeOf(home + "/.cache/tailbench"), 0700u);
}

TEST_F(DataFolderTest, TheInstalledFolderIsKnownUnderAnotherName) {
  const ScopedEnv cache("XDG_CACHE_HOME", dir.Path("cache"));
  // One folder under two names. Comparing the names as text would miss the match and keep the file
  // beside the executable, since this user can write there.
  std::filesystem::create_directory_symlink(bin, dir.Path("usr-bin"));
  EXPECT_EQ(DataFile(dir.Path("usr-bin")), dir.Path("cache") + "/tailbench/tailbench.txt");
}

TEST_F(DataFolderTest, AnExistingCacheFolderKeepsItsPermissions) {
  const std::string cache = dir.Path("cache");
  std::filesystem::create_directories(cache + "/tailbench");
  ::chmod((cache + "/tailbench").c_str(), 0755);
  const ScopedEnv env("XDG_CACHE_HOME", cache);
  EXPECT_EQ(DataFile(bin), cache + "/tailbench/tailbench.txt");
  EXPECT_EQ(ModeOf(cache + "/tailbench"), 0755u);
}

TEST_F(DataFolderTest, ACopyInAFolderTheUserCannotWriteUsesTheCacheFolder) {
  ::chmod(bin.c_str(), 0555);
  const ScopedEnv cache("XDG_CACHE_HOME", dir.Path("cache"));
  // Root may write to a folder whatever its mode, so the question has to be asked without
  // privileges. The lambda turns its answer into a status, 0 for the expected path, and the check
  // is made out here.
  EXPECT_EQ(RunUnprivileged([&] {
              return DataFile() == dir.Path("cache") + "/tailbench/tailbench.txt" ? 0 : 1;
            }),
            0);
  // With its privileges, the same user can write there.
  EXPECT_EQ(DataFile(), bin + "/bench.txt");
}

TEST_F(DataFolderTest, ACacheFolderThatCannotBeMadeIsReportedWithItsCause) {
  ::chmod(home.c_str(), 0555);
  const ScopedEnv homeEnv("HOME", home);
  const ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
  // Status 0 means that the error carried EACCES, 2 that it carried another code and 1 that there
  // was no error, so a failure tells which one happened.
  EXPECT_EQ(RunUnprivileged([&] {
              try {
                DataFile(bin);
              } catch (const rtl::EInOutError& error) {
                return error.ErrorCode() == EACCES ? 0 : 2;
              }
              return 1;
            }),
            0);
}

// A copy of the real program in a folder only root may write, as an
// installed one is, and a home of its own for the user "nobody".
class CopyInAFolderOfRoots : public ::testing::Test {
 protected:
  // The tree is opened for walking but only home is given to nobody. That user can thus run the
  // copy in bin and create .cache under home, but cannot write beside the program. A failed ASSERT
  // here keeps the test body from running.
  void SetUp() override {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ::chmod(dir.path().c_str(), 0755);
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(home);
    std::filesystem::copy_file(ProgramPath(), program);
    ASSERT_EQ(::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  ProgramResult Run(std::vector<std::string> args, bool asNobody) const {
    ProgramSetup setup;
    setup.program = program;
    setup.args = std::move(args);
    // A value inherited from whoever runs the tests would win over HOME and put the data file
    // outside the tree.
    setup.unset.push_back("XDG_CACHE_HOME");
    setup.env = {{"HOME", home}};
    if (asNobody)
      setup.wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    return RunProgram(setup);
  }

  TempDir dir;
  const std::string bin = dir.Path("bin");
  const std::string home = dir.Path("home");
  const std::string program = bin + "/tailbench";
  const std::string cached = home + "/.cache/tailbench/tailbench.txt";
};

TEST_F(CopyInAFolderOfRoots, AUserWhoCannotWriteThereGetsTheDataFileInTheirCache) {
  const ProgramResult help = Run({"--help"}, true);
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_THAT(help.out, HasSubstr("\nData file: " + cached + "\n"));

  const ProgramResult made = Run({"make", "stream", "--format", "json"}, true);
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_THAT(made.out, HasSubstr(cached));
  EXPECT_EQ(std::filesystem::file_size(cached), 50u << 20);
  EXPECT_FALSE(std::filesystem::exists(bin + "/tailbench.txt"));
}

TEST_F(CopyInAFolderOfRoots, RootWhoCanWriteThereKeepsItBesideTheExecutable) {
  const ProgramResult help = Run({"--help"}, false);
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_THAT(help.out, HasSubstr("\nData file: " + bin + "/tailbench.txt\n"));
  EXPECT_FALSE(std::filesystem::exists(home + "/.cache"));
}

}  // namespace

namespace {

// Looks a user up once and keeps a copy, because a later getpwnam may overwrite the storage it
// returns. The copy is shallow and its strings still point into that storage, so use only pw_uid
// and pw_gid from it.
const passwd& User(const char* name) {
  static std::map<std::string, passwd> users;
  if (!users.contains(name)) {
    const passwd* user = ::getpwnam(name);
    if (!user) throw std::runtime_error(std::string("no user ") + name);
    users[name] = *user;
  }
  return users.at(name);
}

// lchown changes a link itself and not its target, so a test can give another user a link to a
// file that stays root's. It throws on failure, so no test goes on with the wrong owner.
void Own(const std::string& path, const char* user) {
  if (::lchown(path.c_str(), User(user).pw_uid, User(user).pw_gid) != 0)
    throw std::runtime_error("lchown " + path);
}

// Makes missing parents too, but mode and owner apply to the last folder alone. The parents belong
// to the calling user and have default permissions. The mode is set by a separate chmod, since the
// umask would take bits away from one given at creation.
void MakeFolder(const std::string& path, mode_t mode, const char* owner = "root") {
  std::filesystem::create_directories(path);
  ::chmod(path.c_str(), mode);
  Own(path, owner);
}

void MakeLink(const std::string& target, const std::string& at, const char* owner) {
  std::filesystem::create_symlink(target, at);
  Own(at, owner);
}

// Runs Body in a child as User, with no other group; its status.
int RunAs(const char* user, const std::function<int()>& body) {
  // The child has to end with _exit. Returning would run the remaining tests a second time, and a
  // normal exit would run the exit handlers and flush buffers inherited from the parent.
  const pid_t child = ::fork();
  if (child == 0) {
    int result = 125;
    // The user is changed last, because after setuid the child may no longer change its groups. If
    // one step fails, the body is not run and the status stays 125; 126 stands for an exception
    // from the body.
    if (::setgroups(0, nullptr) == 0 && ::setgid(User(user).pw_gid) == 0 &&
        ::setuid(User(user).pw_uid) == 0) {
      try {
        result = body();
      } catch (...) {
        result = 126;
      }
    }
    ::_exit(result);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A tree that root and the users "nobody" and "daemon" can all walk: a home
// for each, a world-writable sticky folder and a file that must stay as it is.
class UntrustedPlaces : public ::testing::Test {
 public:
  // The shared folder has the mode of /tmp: everyone may create entries, but the sticky bit keeps
  // ordinary users from removing or renaming those of others. The text in secret is known, so a
  // write through a planted link would show.
  void SetUp() override {
    ::chmod(dir.path().c_str(), 0755);
    MakeFolder(bin, 0755);
    MakeFolder(home, 0755);
    MakeFolder(shared, 01777);
    WriteAll(secret, "secret");
    ::chmod(secret.c_str(), 0600);
  }

  // Where an installed copy would keep its data file, or why not.
  std::string Outcome() const {
    const std::string_view folders[] = {bin};
    try {
      return rtl::DataFilePathFor(bin + "/tailbench", folders);
    } catch (const rtl::EUntrustedPlace& refused) {
      return std::string("refused: ") + refused.what();
    } catch (const rtl::EInOutError& error) {
      return "error " + std::to_string(error.ErrorCode());
    }
  }

  // Outcome with HOME and XDG_CACHE_HOME as given, in this process.
  std::string OutcomeWith(const std::string& homeDir, std::optional<std::string> cacheHome) const {
    const ScopedEnv homeEnv("HOME", homeDir);
    const ScopedEnv cacheEnv("XDG_CACHE_HOME", std::move(cacheHome));
    return Outcome();
  }

  TempDir dir;
  const std::string bin = dir.Path("bin");
  const std::string home = dir.Path("home");
  const std::string cache = home + "/.cache";
  const std::string folder = cache + "/tailbench";
  const std::string dataFile = folder + "/tailbench.txt";
  const std::string shared = dir.Path("shared");
  const std::string secret = dir.Path("secret");
};

// One planted place and what the program makes of it.
struct PlaceCase {
  const char* name;
  // Runs inside the test, because the tables are built before any fixture has a tree. For the same
  // reason the expected texts write the tree's path as {}.
  std::function<void(const UntrustedPlaces&)> plant;
  bool sharedCache;      // XDG_CACHE_HOME is the world-writable sticky folder
  std::string expected;  // a part of the outcome, the paths relative to the tree
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// The result becomes part of the test's name, so names within a table must be unique and consist
// of letters, digits and underscores.
std::string PlaceName(const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; }

// Replaces every "{}" in Text by the tree's path.
std::string InTree(std::string text, const std::string& tree) {
  // Searches from the start after each replacement, so a tree path that itself contained {} would
  // loop for ever. With the tree /tmp/t, "{}/home" becomes "/tmp/t/home".
  for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, tree);
  return text;
}

class RootWithAnotherUsersPlaces : public UntrustedPlaces,
                                   public ::testing::WithParamInterface<PlaceCase> {};

// Root, as `sudo` without -H leaves it, with a home and a cache folder where
// another user ("nobody") planted a link or a folder of theirs: every kind
// is refused by name, and the file it points at stays as it was.
const PlaceCase kRootCases[] = {
    {"AnotherUsersHome", [](const UntrustedPlaces& t) { Own(t.home, "nobody"); }, false,
     "refused: Not keeping the data file in {}/home/.cache/tailbench: {}/home belongs to another "
     "user (nobody); set XDG_CACHE_HOME to a folder of your own or name the data file with "
     "--data-file"},
    {"CacheIsALink",
     [](const UntrustedPlaces& t) {
       // The target is root's own and closed to others, so the link's owner is the one thing
       // wrong. Looking only at where the path leads would accept it.
       MakeFolder(t.dir.Path("elsewhere"), 0700);
       MakeLink(t.dir.Path("elsewhere"), t.cache, "nobody");
     },
     false,
     "refused: Not keeping the data file in {}/home/.cache/tailbench: {}/home/.cache is a "
     "link another user (nobody) made"},
    {"TailbenchFolderIsALink",
     [](const UntrustedPlaces& t) {
       MakeFolder(t.cache, 0700);
       MakeFolder(t.dir.Path("elsewhere"), 0700);
       MakeLink(t.dir.Path("elsewhere"), t.folder, "nobody");
     },
     false, ": {}/home/.cache/tailbench is a link another user (nobody) made"},
    {"DataFileIsALink",
     [](const UntrustedPlaces& t) {
       MakeFolder(t.folder, 0700);
       MakeLink(t.secret, t.dataFile, "nobody");
     },
     false, ": {}/home/.cache/tailbench/tailbench.txt is a link another user (nobody) made"},
    {"DataFileOfAnotherUser",
     [](const UntrustedPlaces& t) {
       MakeFolder(t.folder, 0700);
       WriteAll(t.dataFile, "");
       Own(t.dataFile, "nobody");
     },
     false, ": {}/home/.cache/tailbench/tailbench.txt belongs to another user (nobody)"},
    {"FolderOthersMayWrite", [](const UntrustedPlaces& t) { MakeFolder(t.folder, 0770); }, false,
     ": {}/home/.cache/tailbench may be written by other users"},
    {"LinkInTheSharedCache",
     [](const UntrustedPlaces& t) {
       MakeLink(t.dir.Path("bin"), t.shared + "/tailbench", "nobody");
     },
     true, ": {}/shared/tailbench is a link another user (nobody) made"},
    {"FolderInTheSharedCache",
     [](const UntrustedPlaces& t) { MakeFolder(t.shared + "/tailbench", 0700, "nobody"); }, true,
     ": {}/shared/tailbench belongs to another user (nobody)"},
    {"SharedCacheWithoutTheStickyBit",
     [](const UntrustedPlaces& t) { ::chmod(t.shared.c_str(), 0777); }, true,
     ": {}/shared may be written by other users"},
    // What is the user's own, or root's, serves.
    {"FreshInTheSharedCache", [](const UntrustedPlaces&) {}, true,
     "{}/shared/tailbench/tailbench.txt"},
    {"RootsOwnLinks",
     [](const UntrustedPlaces& t) {
       // Once the cache link exists, making t.folder goes through it and creates
       // elsewhere/cache/tailbench. The expected path still uses the link's name, not the place it
       // leads to.
       MakeFolder(t.dir.Path("elsewhere/cache"), 0700);
       MakeLink(t.dir.Path("elsewhere/cache"), t.cache, "root");
       MakeFolder(t.folder, 0700);
       MakeLink(t.secret, t.dataFile, "root");
     },
     false, "{}/home/.cache/tailbench/tailbench.txt"},
};

INSTANTIATE_TEST_SUITE_P(Planted, RootWithAnotherUsersPlaces, ::testing::ValuesIn(kRootCases),
                         PlaceName);

}  // namespace

TEST_P(RootWithAnotherUsersPlaces, RefusesWhatAnotherUserCouldChange) {
  GetParam().plant(*this);
  const std::string outcome =
      OutcomeWith(home, GetParam().sharedCache ? std::optional<std::string>(shared) : std::nullopt);
  EXPECT_THAT(outcome, HasSubstr(InTree(GetParam().expected, dir.path())));
  if (outcome.starts_with("refused: ")) {
    EXPECT_THAT(outcome, ::testing::EndsWith("with --data-file"));
  }
  // Holds also for RootsOwnLinks, where a link to this file is accepted: working out the path must
  // not write to it.
  EXPECT_EQ(ReadAll(secret), "secret");
}

namespace {

class UsersOwnPlaces : public UntrustedPlaces, public ::testing::WithParamInterface<PlaceCase> {};

// The user "nobody" with links of their own, or of root, on the way: they
// keep working; one made by yet another user ("daemon") does not.
const PlaceCase kOwnCases[] = {
    {"CacheIsAnOwnLink",
     [](const UntrustedPlaces& t) {
       MakeFolder(t.dir.Path("mine"), 0700, "nobody");
       MakeLink(t.dir.Path("mine"), t.cache, "nobody");
     },
     false, "{}/home/.cache/tailbench/tailbench.txt"},
    {"TailbenchFolderAndDataFileAreOwnLinks",
     [](const UntrustedPlaces& t) {
       MakeFolder(t.cache, 0700, "nobody");
       MakeFolder(t.dir.Path("mine"), 0700, "nobody");
       // A relative target counts from the folder that holds the link. From home/.cache,
       // ../../mine leads to mine at the top of the tree, and data.txt below is the file beside
       // its link.
       MakeLink("../../mine", t.folder, "nobody");
       WriteAll(t.dir.Path("mine/data.txt"), "");
       Own(t.dir.Path("mine/data.txt"), "nobody");
       MakeLink("data.txt", t.dir.Path("mine/tailbench.txt"), "nobody");
     },
     false, "{}/home/.cache/tailbench/tailbench.txt"},
    {"SharedCacheIsAnOwnLink",
     [](const UntrustedPlaces& t) { MakeLink(t.shared, t.dir.Path("link"), "nobody"); }, true,
     "{}/link/tailbench/tailbench.txt"},
    {"RootsLinkOnTheWay",
     [](const UntrustedPlaces& t) {
       MakeFolder(t.dir.Path("mine"), 0700, "nobody");
       MakeLink(t.dir.Path("mine"), t.cache, "root");
     },
     false, "{}/home/.cache/tailbench/tailbench.txt"},
    {"LinkOfAThirdUser",
     [](const UntrustedPlaces& t) {
       // The same places as in the case before; only the link's owner differs, daemon in place of
       // root, and that turns acceptance into refusal.
       MakeFolder(t.dir.Path("mine"), 0700, "nobody");
       MakeLink(t.dir.Path("mine"), t.cache, "daemon");
     },
     false, ": {}/home/.cache is a link another user (daemon) made"},
};

INSTANTIATE_TEST_SUITE_P(Links, UsersOwnPlaces, ::testing::ValuesIn(kOwnCases), PlaceName);

}  // namespace

TEST_P(UsersOwnPlaces, KeepWorkingForTheUser) {
  Own(home, "nobody");
  GetParam().plant(*this);
  const std::string expected = InTree(GetParam().expected, dir.path());
  // In this table sharedCache selects the link that leads to the shared folder, not the folder
  // itself, so the variable's last part is a link that nobody owns.
  const std::optional<std::string> cacheHome =
      GetParam().sharedCache ? std::optional<std::string>(dir.Path("link")) : std::nullopt;
  const int status = RunAs("nobody", [&] {
    const std::string outcome = OutcomeWith(home, cacheHome);
    if (outcome.find(expected) != std::string::npos) return 0;
    std::fprintf(stderr, "as nobody: %s\n", outcome.c_str());
    return 1;
  });
  EXPECT_EQ(status, 0) << "expected " << expected;
}

// A check that cannot be made does not pass: each step of the walk failing.
TEST_F(UntrustedPlaces, AStepThatCannotBeTakenFailsWithItsCause) {
  using rtl::sys::Call;
  MakeFolder(dir.Path("elsewhere"), 0700);
  MakeLink(dir.Path("elsewhere"), cache, "root");
  const struct {
    rtl::sys::Fault fault;
    int error;
  } cases[] = {
      {{Call::Openat, 1, EIO}, EIO},        {{Call::Openat, 4, EMFILE}, EMFILE},
      {{Call::Fstat, 2, EIO}, EIO},         {{Call::Readlinkat, 1, EIO}, EIO},
      {{Call::Mkdirat, 1, ENOSPC}, ENOSPC},
  };
  for (const auto& c : cases) {
    // A folder left by an earlier round would make creating it unnecessary, and the Mkdirat fault
    // would then have nothing to strike.
    std::filesystem::remove_all(dir.Path("elsewhere/tailbench"));
    rtl::sys::Inject(c.fault);
    const std::string outcome = OutcomeWith(home, std::nullopt);
    rtl::sys::ClearFault();
    EXPECT_EQ(outcome, "error " + std::to_string(c.error)) << c.error;
  }
}

// The real program, as "nobody" whose HOME is another user's ("daemon"):
// one line says why and what to do, and the file a planted link points at
// stays as it was.
TEST_F(UntrustedPlaces, TheProgramRefusesInOneLine) {
  const std::string program = bin + "/tailbench";
  std::filesystem::copy_file(ProgramPath(), program);
  const std::string victim = dir.Path("victim");
  WriteAll(victim, "mine");
  Own(victim, "nobody");
  MakeFolder(folder, 0755, "daemon");
  // MakeFolder gave daemon only the last folder; the two above it still belong to root at this
  // point.
  Own(cache, "daemon");
  Own(home, "daemon");
  MakeLink(victim, dataFile, "daemon");
  ProgramSetup setup;
  setup.program = program;
  setup.unset.push_back("XDG_CACHE_HOME");
  setup.env = {{"HOME", home}};
  setup.wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  // Home, both folders below it and the planted link all belong to daemon. The message names home,
  // the first of them on the way down.
  const std::string why = "Not keeping the data file in " + folder + ": " + home +
                          " belongs to another user (daemon); set XDG_CACHE_HOME to a folder of "
                          "your own or name the data file with --data-file.";

  setup.args = {"make", "stream"};
  const ProgramResult made = RunProgram(setup);
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.err, "tailbench: " + why + "\n");
  EXPECT_EQ(made.out, "");
  EXPECT_EQ(ReadAll(victim), "mine");

  setup.args = {"--help"};
  const ProgramResult help = RunProgram(setup);
  EXPECT_EQ(help.status, 0);
  // The help wraps its last paragraph like the others.
  std::string footer = help.out.substr(help.out.find("\nData file: ") + 1);
  // Undoes the wrapping, and also turns the final newline into the space that ends the expected
  // text. If the footer were missing, find would return npos, npos + 1 would wrap to 0, and the
  // whole help would be compared and fail.
  std::replace(footer.begin(), footer.end(), '\n', ' ');
  EXPECT_EQ(footer, "Data file: none (" + why + ") ");
}
