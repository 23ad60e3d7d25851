#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Program.h"
#include "Support.h"
#include "TextUtil.h"
#include "posix/ModuleSeam.h"

using namespace testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string BuiltModule() {
  return (std::filesystem::path(ProgramPath()).parent_path() / "tailbench-window.so").string();
}

std::string Maps(pid_t pid) { return ReadAll("/proc/" + std::to_string(pid) + "/maps"); }

// The maps of a window on the offscreen platform once it is up.
std::string WindowMaps(ProgramSetup setup) {
  setup.args.insert(setup.args.end(), {"-platform", "offscreen"});
  Program window(setup);
  EXPECT_FALSE(window.EndsWithin(1500ms)) << window.Finish().err;
  std::string maps = Maps(window.Pid());
  window.Signal(SIGKILL);
  window.Finish();
  return maps;
}

// Every line a command prints on its standard output.
std::vector<std::string> OutputOf(const std::string& command) {
  std::vector<std::string> lines;
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  char line[4096];
  while (pipe && std::fgets(line, sizeof line, pipe.get())) lines.emplace_back(line);
  return lines;
}

}  // namespace

// What a measuring run may map of Qt: nothing, unless a library the
// executable takes still links Qt Core; then Qt Core alone.
void ExpectNoQtBeyondWhatTheExecutableLinks(const std::string& mapped, const std::string& what) {
  if (TAILBENCH_EXECUTABLE_LINKS_QT) {
    EXPECT_THAT(mapped, Not(HasSubstr("libQt6Widgets"))) << what;
    EXPECT_THAT(mapped, Not(HasSubstr("libQt6Gui"))) << what;
  } else {
    EXPECT_THAT(mapped, Not(HasSubstr("libQt6"))) << what;
  }
  EXPECT_THAT(mapped, Not(HasSubstr("tailbench-window"))) << what;
  EXPECT_THAT(mapped, Not(HasSubstr("libsimdjson"))) << what;
}

// A command-line run maps no Qt, however short the run: the window and the
// drawing live in modules of their own.
TEST(WindowModule, ACommandLineRunMapsNoQt) {
  TempDir dir;
  const std::string dataFile = dir.Path("data.txt");
  textutil::MakeTextFile(dataFile, 2);
  ProgramSetup setup;
  setup.args = {"--data-file", dataFile, "stream", "--repeat", "1000000", "--format", "json"};
  Program running(setup);
  ASSERT_TRUE(running.ReadLine());
  const std::string maps = Maps(running.Pid());
  running.Signal(SIGINT);
  running.Finish();
  ExpectNoQtBeyondWhatTheExecutableLinks(maps, "a long run");

  // Runs over before their maps could be read: the loader says what it opens.
  const std::vector<std::string> shortRuns[] = {{"--help"},
                                                {"--version"},
                                                {"--repeat", "0", "stream"},
                                                {"--data-file", dataFile, "stream"},
                                                {"compare", "--help"}};
  for (const std::vector<std::string>& args : shortRuns) {
    ProgramSetup traced;
    traced.args = args;
    traced.env = {{"LD_DEBUG", "files"}};
    const ProgramResult result = RunProgram(traced);
    ASSERT_THAT(result.err, HasSubstr("calling init")) << "the loader said nothing";
    ExpectNoQtBeyondWhatTheExecutableLinks(result.err, args[0]);
  }
}

TEST(WindowModule, TheWindowLoadsTheModuleBesideTheExecutableElseTheBuiltOne) {
  TempDir dir;
  const std::string copy = dir.Path("tailbench");
  std::filesystem::copy_file(ProgramPath(), copy);
  ProgramSetup setup;
  setup.program = copy;
  std::string maps = WindowMaps(setup);
  EXPECT_THAT(maps, HasSubstr(BuiltModule()));
  EXPECT_THAT(maps, HasSubstr("libQt6Widgets"));

  std::filesystem::copy_file(BuiltModule(), dir.Path("tailbench-window.so"));
  maps = WindowMaps(setup);
  EXPECT_THAT(maps, HasSubstr(dir.Path("tailbench-window.so")));
  EXPECT_THAT(maps, Not(HasSubstr(BuiltModule())));
}

// A module beside the executable that cannot be loaded is the one reported,
// not silently replaced by another.
TEST(WindowModule, AModuleThatCannotBeLoadedIsNamedWithTheLoadersReason) {
  TempDir dir;
  const std::string copy = dir.Path("tailbench");
  std::filesystem::copy_file(ProgramPath(), copy);
  const std::string module = dir.Path("tailbench-window.so");
  struct Case {
    std::string content;
    std::string reason;
  };
  const Case cases[] = {
      {"not a module", "file too short"},
      {ReadAll("/bin/true"), "cannot dynamically load position-independent executable"},
  };
  for (const Case& c : cases) {
    WriteAll(module, c.content);
    ProgramSetup setup;
    setup.program = copy;
    setup.args = {"-platform", "offscreen"};
    const ProgramResult result = RunProgram(setup);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("tailbench: cannot load " + module + ": "));
    EXPECT_THAT(result.err, HasSubstr(c.reason));
  }
}

// The module takes the run-time library, the allocator and its counter from
// the executable: a copy of its own would count nothing the window shows.
TEST(WindowModule, TheModuleCarriesNoCodeOrStateOfTheExecutablesLibraries) {
  const std::vector<std::string> lines = OutputOf("nm --defined-only " + BuiltModule());
  ASSERT_FALSE(lines.empty());
  const std::vector<std::string> owned = {"malloc", "calloc", "realloc", "free", "_Znwm", "_ZdlPv"};
  const std::vector<std::string> prefixes = {"_ZN3rtl", "_ZN3cli", "_ZN5probe", "_ZN8tailread",
                                             "_ZN8textutil"};
  for (std::string line : lines) {
    line.pop_back();
    // Address, type, name; weak definitions are inline code the linker shares.
    const char type = line.at(17);
    const std::string name = line.substr(19);
    if (type == 'W' || type == 'w' || type == 'V' || type == 'v' || type == 'u') continue;
    for (const std::string& o : owned) EXPECT_NE(name, o) << line;
    for (const std::string& p : prefixes) EXPECT_FALSE(name.starts_with(p)) << line;
  }
}

namespace {

void Chown(const std::string& path, uid_t uid) {
  if (::lchown(path.c_str(), uid, uid) != 0) throw std::runtime_error("lchown " + path);
}

}  // namespace

// A module in a folder compiled into the program is loaded only while nobody
// but the user and root could have changed it; the executable's own folder is
// taken as it is. A system library stands in for the module.
TEST(ModuleFolders, OnlyATrustedFolderLendsAModule) {
  const uid_t nobody = 65534;
  const std::string library = "/lib/x86_64-linux-gnu/libm.so.6";
  struct Case {
    const char* name;
    std::function<void(const std::string& folder, const std::string& module)> plant;
    bool checked;
    std::string refusal;  // empty: loaded
  };
  const Case cases[] = {
      {"trusted", [](auto&, auto&) {}, true, ""},
      {"folder of another user", [&](auto& folder, auto&) { Chown(folder, nobody); }, true,
       " belongs to another user (nobody)"},
      {"folder others may write", [](auto& folder, auto&) { ::chmod(folder.c_str(), 0777); }, true,
       " may be written by other users"},
      {"module of another user", [&](auto&, auto& module) { Chown(module, nobody); }, true,
       "/mod.so belongs to another user (nobody)"},
      {"module others may write", [](auto&, auto& module) { ::chmod(module.c_str(), 0666); }, true,
       "/mod.so may be written by other users"},
      {"link of another user",
       [&](auto& folder, auto& module) {
         std::filesystem::rename(module, folder + "/real.so");
         std::filesystem::create_symlink("real.so", module);
         Chown(module, nobody);
       },
       true, "/mod.so is a link another user (nobody) made"},
      {"the executable's own folder", [&](auto& folder, auto&) { Chown(folder, nobody); }, false,
       ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string folder = dir.Path("lib");
    const std::string module = folder + "/mod.so";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    std::filesystem::copy_file(library, module);
    ::chmod(module.c_str(), 0644);
    c.plant(folder, module);
    std::string error;
    try {
      EXPECT_NE(rtl::LoadModuleSymbolFrom({{folder, c.checked}}, "", "mod", "cos"), nullptr);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (c.refusal.empty()) {
      EXPECT_EQ(error, "") << c.name;
    } else {
      EXPECT_EQ(error,
                "cannot find the module mod.so: " + module + ": not loaded, " + folder + c.refusal)
          << c.name;
    }
  }
}
