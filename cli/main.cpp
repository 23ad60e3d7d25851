#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Console.h"
#include "Failure.h"
#include "Heap.h"
#include "Options.h"
#include "Platform.h"
#include "SysUtils.h"
#include "Window.h"
#include "posix/Module.h"
#include "posix/StandardDescriptors.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

int RunWindow(int argc, char** argv, const cli::Request& request) {
  // With no display named at all there is nothing Qt could try.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM") &&
      !request.displayNamed) {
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
  // Qt is mapped only now, so that a command-line run maps none of it. The
  // window gets the arguments as they came, Qt's own options among them.
  const auto entry = reinterpret_cast<decltype(&TailbenchWindowMain)>(
      rtl::LoadModuleSymbol("tailbench-window", "TailbenchWindowMain"));
  return entry(argc, argv, request.options.dataFile.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const bool outputClosed = cli::StandardOutputClosed();
  if (const std::string why = rtl::ReopenClosedStandardDescriptors(); !why.empty()) {
    std::fprintf(stderr, "tailbench: %s\n", why.c_str());
    return 1;
  }
  try {
    rtl::InitParamStr0(argc > 0 ? argv[0] : nullptr);
    const cli::Request request = cli::Parse(std::vector<std::string>(argv, argv + argc));
    if (request.kind == cli::Request::Kind::Window) rtl::KeepHeapWarm();
    if (request.kind == cli::Request::Kind::Run)
      rtl::KeepHeapWarm(request.options.plan.tails.back());
    if (request.kind == cli::Request::Kind::Window) return RunWindow(argc, argv, request);
    // The window keeps the reopened output; for the command line, output
    // with nowhere to go is an error.
    if (outputClosed) cli::KeepOutputClosed();
    return cli::Main(request);
  } catch (...) {
    cli::Complain(rtl::CaughtFailure().Message());
    return 1;
  }
}
