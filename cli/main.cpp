#include <fcntl.h>
#include <unistd.h>

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "Failure.h"
#include "Heap.h"
#include "Module.h"
#include "Options.h"
#include "Startup.h"
#include "Subcommands.h"
#include "SysUtils.h"
#include "Window.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// With no display named at all there is nothing Qt could try.
bool DisplayNamed(const QStringList& arguments) {
  const auto namesOne = [](const QString& argument) {
    for (const char* option : {"-platform", "--platform", "-display", "--display"}) {
      if (argument.startsWith(QLatin1String(option))) return true;
    }
    return false;
  };
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM") ||
         std::any_of(arguments.begin(), arguments.end(), namesOne);
}

// A byte a character: a path comes back out of the parser as the very bytes
// it came in as, whether or not they are UTF-8.
QStringList Arguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLatin1(argv[i]);
  return arguments;
}

int RunWindow(int argc, char** argv, const std::string& dataFile) {
  if (!DisplayNamed(Arguments(argc, argv))) {
    std::fputs(
        "tailbench: no display found (DISPLAY and WAYLAND_DISPLAY are unset or empty); "
        "start it on a desktop or under xvfb-run, or give it an action (see --help)\n",
        stderr);
    return 1;
  }
  if (!rtl::HeapCounterExact()) {
    std::fputs("tailbench: sanitizer build: the heap figures are the sanitizer allocator's own\n",
               stderr);
  }
  // Qt Widgets and Gui are mapped only now, so that a command-line run
  // starts as a Qt Core program does.
  const auto entry = reinterpret_cast<decltype(&TailbenchWindowMain)>(
      rtl::LoadModuleSymbol("tailbench-window", "TailbenchWindowMain"));
  return entry(argc, argv, dataFile.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const bool outputClosed = ::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
  if (const std::string why = ReopenClosedStandardDescriptors(); !why.empty()) {
    std::fprintf(stderr, "tailbench: %s\n", why.c_str());
    return 1;
  }
  try {
    rtl::InitParamStr0(argc > 0 ? argv[0] : nullptr);
    // The window keeps the reopened output; for the command line, output
    // with nowhere to go is an error.
    if (outputClosed && cli::NamesSubcommand(argc, argv)) cli::KeepOutputClosed();
    if (const std::optional<int> status = cli::RunSubcommand(argc, argv)) return *status;
    rtl::KeepHeapWarm();
    const cli::Request request = cli::Parse(Arguments(argc, argv));
    if (request.kind == cli::Request::Kind::Run && request.options.plan.actions.empty()) {
      return RunWindow(argc, argv, request.options.dataFile);
    }
    // The window keeps the reopened output; for the command line, output
    // with nowhere to go is an error.
    if (outputClosed) cli::KeepOutputClosed();
    return cli::Main(request, argc, argv);
  } catch (...) {
    std::fprintf(stderr, "tailbench: %s\n", session::MessageOf(std::current_exception()).c_str());
    return 1;
  }
}
