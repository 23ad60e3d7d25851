#include "Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace session {
namespace {

constexpr std::string_view kErase = "\r\033[K";

void WriteAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

bool OutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

// One column short of the width: a line that fills it would wrap on some
// terminals, and a wrapped line cannot be erased.
std::size_t ErrorColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col - 1;
  return 79;
}

void DrawErrorLine(std::string_view line) { WriteAll(std::string(kErase) + std::string(line)); }

void EraseErrorLine() { WriteAll(kErase); }

}  // namespace session
