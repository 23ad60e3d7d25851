#include "Platform.h"

#include <windows.h>

#include "Desktop.h"

namespace cli {

bool StandardOutputClosed() noexcept {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return output == nullptr || output == INVALID_HANDLE_VALUE;
}

// The C run-time keeps a closed standard output's descriptor taken, and
// every write to it fails: there is nothing to do.
void KeepOutputClosed() noexcept {}

// A write to a pipe whose reader left fails (EPIPE) without any signal.
void IgnoreBrokenPipe() noexcept {}

// Only plot asks, and plot runs on Linux only.
bool IsStream(const char*) noexcept { return false; }

// The separators the window groups its figures with.
report::Numbers UserNumbers() { return ::UserNumbers(); }

}  // namespace cli
