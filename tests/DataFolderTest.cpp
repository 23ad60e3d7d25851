#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "DataFolderSeam.h"
#include "Exceptions.h"
#include "Program.h"
#include "Support.h"
#include "TextUtil.h"

namespace {

using ::testing::HasSubstr;
using testing_support::ProgramPath;
using testing_support::ProgramResult;
using testing_support::ProgramSetup;
using testing_support::RunProgram;
using testing_support::RunUnprivileged;
using testing_support::TempDir;

// Sets an environment variable, or unsets it, for as long as it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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
  std::string DataFile(std::string_view installedFolder = "/nonexistent/bin") const {
    const std::string_view folders[] = {installedFolder};
    return rtl::DataFilePathFor(executable, folders);
  }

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
