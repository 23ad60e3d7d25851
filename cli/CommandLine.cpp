#include "CommandLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <exception>
#include <string>

#include "Failure.h"
#include "Session.h"
#include "SysUtils.h"

namespace cli {
namespace {

int RunActions(const Options& options) {
  // A path given stays as given: made absolute, one in a folder deeper than
  // PATH_MAX could no longer be opened.
  std::string path = options.dataFile;
  if (path.empty()) {
    try {
      path = rtl::DataFilePath();
    } catch (const std::exception&) {
      Complain("cannot tell where the data file goes: " + MessageOf(std::current_exception()) +
               " Name it with --data-file.");
      return kExitFailed;
    }
  }
  return RunSession(options, path);
}

}  // namespace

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

int Main(const Request& request, int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  switch (request.kind) {
    case Request::Kind::Help:
      return Printer().Print(HelpText().toStdString()) ? kExitOk : kExitFailed;
    case Request::Kind::Version:
      return Printer().Print(VersionText().toStdString() + "\n") ? kExitOk : kExitFailed;
    case Request::Kind::UsageError:
      Complain(request.error.toLatin1().toStdString());
      std::fputs("Try 'tailbench --help' for more information.\n", stderr);
      return kExitUsage;
    case Request::Kind::Run:
      break;
  }
  return RunActions(request.options);
}

}  // namespace cli
