#include "Platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Locale.h"
#include "SavedCommands.h"
#include "posix/Module.h"

namespace cli {

bool StandardOutputClosed() noexcept {
  return ::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
}

void KeepOutputClosed() noexcept {
  // Read-only, the descriptor stays taken, so no file the program opens
  // becomes its output, and every write fails as on a closed one.
  const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (readOnly < 0) return;
  if (readOnly != STDOUT_FILENO) {
    ::dup2(readOnly, STDOUT_FILENO);
    ::close(readOnly);
  }
}

void IgnoreBrokenPipe() noexcept { ::signal(SIGPIPE, SIG_IGN); }

bool IsStream(const char* path) noexcept {
  struct stat status {};
  return ::stat(path, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

bool WriteStream(std::FILE* stream, std::string_view text) noexcept {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

report::Numbers UserNumbers() {
  return NumbersOf(
      NumericLocaleName(std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"), std::getenv("LANG")));
}

}  // namespace cli

namespace cli {
namespace {

// The function named Entry in the module of compare and plot, which is
// loaded the first time.
template <typename Function>
Function SavedEntry(const char* entry) {
  return reinterpret_cast<Function>(rtl::LoadModuleSymbol("tailbench-saved", entry));
}

}  // namespace

int RunCompare(const CompareOptions& options) {
  return SavedEntry<decltype(&TailbenchCompareMain)>("TailbenchCompareMain")(options);
}

int RunPlot(const PlotOptions& options) {
  return SavedEntry<decltype(&TailbenchPlotMain)>("TailbenchPlotMain")(options);
}

}  // namespace cli
