#include "CommandLine.h"

#include <QCoreApplication>
#include <exception>
#include <string>

#include "Failure.h"
#include "Session.h"
#include "Signals.h"
#include "SysUtils.h"
#include "Writer.h"

namespace cli {
namespace {

int Status(const session::Ending& ending, const Console& console) {
  if (ending.outputFailed) return console.FailedStatus();
  if (ending.signal != 0) {
    Complain(session::StopWords(ending.signal));
    return 128 + ending.signal;
  }
  return ending.failed ? kExitFailed : kExitOk;
}

int RunActions(const Options& options) {
  // A path given stays as given: made absolute, one in a folder deeper than
  // PATH_MAX could no longer be opened.
  std::string path = options.dataFile;
  if (path.empty()) {
    try {
      path = rtl::DataFilePath();
    } catch (const std::exception&) {
      Complain("cannot tell where the data file goes: " +
               session::MessageOf(std::current_exception()) + " Name it with --data-file.");
      return kExitFailed;
    }
  }
  const report::Numbers numbers = UserNumbers();
  Console console;
  report::Writer writer(options.format, numbers, options.summaryOnly, console);
  const session::Ending ending = session::RunSession(options.plan, path, numbers.group, writer);
  return Status(ending, console);
}

}  // namespace

int Main(const Request& request, int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  switch (request.kind) {
    case Request::Kind::Help:
      return WriteOutput(HelpText().toStdString()) == kExitOk ? kExitOk : kExitFailed;
    case Request::Kind::Version:
      return WriteOutput(VersionText().toStdString() + "\n") == kExitOk ? kExitOk : kExitFailed;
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
