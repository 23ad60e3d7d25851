#include "Console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QLocale>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Failure.h"

namespace cli {

void Complain(std::string_view message) {
  std::fprintf(stderr, "tailbench: %.*s\n", static_cast<int>(message.size()), message.data());
}

bool Console::Write(std::string_view text) {
  if (text.empty()) return true;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return true;
  brokenPipe_ = errno == EPIPE;
  if (!brokenPipe_)
    Complain("cannot write the output: " + session::ReportText(std::strerror(errno)));
  return false;
}

report::Numbers UserNumbers() {
  const QLocale locale = QLocale::system();
  return {locale.groupSeparator().toStdString(), locale.decimalPoint().toStdString()};
}

int WriteOutput(std::string_view text) {
  ::signal(SIGPIPE, SIG_IGN);
  Console console;
  return console.Write(text) ? kExitOk : console.FailedStatus();
}

int UsageError(std::string_view command, std::string_view what) {
  const std::string name(command);
  std::fprintf(stderr, "tailbench %s: %.*s\nTry 'tailbench %s --help' for more information.\n",
               name.c_str(), static_cast<int>(what.size()), what.data(), name.c_str());
  return kExitUsage;
}

int InputFailure(std::string_view command, std::string_view what) {
  std::fprintf(stderr, "tailbench %.*s: %.*s\n", static_cast<int>(command.size()), command.data(),
               static_cast<int>(what.size()), what.data());
  return kExitUsage;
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

}  // namespace cli
