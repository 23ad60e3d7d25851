// tailbench.com: the command line on Windows, a console program, so that
// cmd.exe waits for it and keeps its status. With no action it opens the
// form, as tailbench.exe does.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Console.h"
#include "DataFileName.h"
#include "Failure.h"
#include "FormMain.h"
#include "Heap.h"
#include "Options.h"
#include "SysUtils.h"
#include "Wide.h"

namespace {

constexpr char kLinuxOnly[] = "On Windows, --cold and plot run on Linux only.\n";

bool IsConsole(DWORD which) {
  DWORD mode;
  return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

// UTF-8 to the console for as long as the program runs: the console keeps
// the code page it is given after the program ends, so it gets back its own.
class Utf8Console {
 public:
  Utf8Console()
      : previous_(IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)
                      ? ::GetConsoleOutputCP()
                      : 0) {
    if (previous_ != 0) ::SetConsoleOutputCP(CP_UTF8);
  }
  ~Utf8Console() {
    if (previous_ != 0) ::SetConsoleOutputCP(previous_);
  }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  UINT previous_;
};

// The arguments as UTF-8, the program's name first, as paths are inside
// the program.
std::vector<std::string> Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(rtl::Utf8(argv[i]));
  return arguments;
}

std::string DefaultDataFile() { return words::DataFileOrNone(rtl::DataFilePath); }

// What this build leaves to Linux, said in one line before anything is
// touched; and the help, which says so.
std::optional<int> WindowsOnly(const cli::Request& request) {
  using Kind = cli::Request::Kind;
  if (request.kind == Kind::Run && request.options.plan.cold) {
    return cli::UsageError("",
                           "--cold runs on Linux only: it drops the file's pages and checks "
                           "that they are gone with Linux's own calls.",
                           false);
  }
  if (request.kind == Kind::Help) {
    const std::string dataFile =
        cli::NamesDataFile(request.command) ? DefaultDataFile() : std::string();
    const int status =
        cli::WriteOutput(cli::HelpText(request.command, dataFile) + "\n" + kLinuxOnly);
    return status == cli::kExitOk ? cli::kExitOk : cli::kExitFailed;
  }
  return std::nullopt;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Utf8Console console;
  // The bytes as they are, to a console, a pipe or a file alike: lines end
  // in LF, as on Linux.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  try {
    const cli::Request request = cli::Parse(Arguments(argc, argv));
    if (const std::optional<int> status = WindowsOnly(request)) return *status;
    if (request.kind == cli::Request::Kind::Window)
      return RunForm(request.options.dataFile, SW_SHOWDEFAULT);
    return cli::Main(request);
  } catch (...) {
    cli::Complain(rtl::CaughtFailure().Message());
    return cli::kExitFailed;
  }
}
