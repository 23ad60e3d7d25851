#include "CommandLine.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "Console.h"
#include "DataFileName.h"
#include "Failure.h"
#include "Machine.h"
#include "Platform.h"
#include "SavedCommands.h"
#include "Session.h"
#include "Signals.h"
#include "StopWords.h"
#include "SysUtils.h"
#include "TrustedPath.h"
#include "Writer.h"

namespace cli {
namespace {

int Status(const session::Ending& ending, const Console& console) {
  if (ending.outputFailed) return console.FailedStatus();
  if (ending.signal != 0) {
    Complain(words::StopWords(ending.signal));
    return 128 + ending.signal;
  }
  return ending.failed ? kExitFailed : kExitOk;
}

// The folder Path is in, "." for a bare name; a root keeps its separator.
std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\:");
  if (slash == std::string::npos) return ".";
  if (path[slash] == ':') return path.substr(0, slash + 1) + ".";
  const bool root = slash == 0 || (slash == 2 && path[1] == ':');
#else
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  const bool root = slash == 0;
#endif
  return path.substr(0, root ? slash + 1 : slash);
}

report::RunContext ContextOf(const Options& options, const std::string& path) {
  return {TAILBENCH_VERSION, rtl::UtcTimeText(std::chrono::system_clock::now()), path,
          options.given, rtl::GatherMachineFacts(FolderOf(path))};
}

int RunActions(const Options& options) {
  // A path given stays as given: made absolute, one in a folder deeper than
  // PATH_MAX could no longer be opened.
  std::string path = options.dataFile;
  if (path.empty()) {
    try {
      path = rtl::DataFilePath();
    } catch (const rtl::EUntrustedPlace&) {
      // It says why and what to do.
      Complain(rtl::CaughtFailure().Message());
      return kExitFailed;
    } catch (const std::exception&) {
      Complain("cannot tell where the data file goes: " + rtl::CaughtFailure().Message() +
               " Name it with --data-file.");
      return kExitFailed;
    }
  }
  const report::Numbers numbers = UserNumbers();
  Console console;
  report::Writer writer(options.format, numbers, options.summaryOnly, ContextOf(options, path),
                        console);
  const session::Ending ending = session::RunSession(options.plan, path, numbers.group, writer);
  return Status(ending, console);
}

// The data file the help names: the one used when none is given.
std::string DefaultDataFile() { return words::DataFileOrNone(rtl::DataFilePath); }

int Printed(const std::string& text) { return WriteOutput(text); }

// Whether Path names a folder, where a data file would be.
bool IsFolder(const std::string& path) {
  rtl::TSearchRec found;
  return rtl::FindFirst(path, rtl::faDirectory, found) == 0 && (found.Attr & rtl::faDirectory);
}

// The data file goes, named or the default one; none there is no failure,
// as the user's wish is met. A folder in its place is no data file: it
// stays, with all in it.
int RunClean(const Options& options) {
  std::string path = options.dataFile;
  try {
    if (path.empty()) path = rtl::DataFilePath();
    if (IsFolder(path)) {
      Complain("not removing " + path + ": it is a folder, not a data file");
      return kExitFailed;
    }
    const bool erased = rtl::EraseFile(path);
    return Printed(erased ? "Removed the data file " + path + "\n"
                          : "No data file at " + path + ": nothing to remove.\n");
  } catch (const std::exception&) {
    Complain("cannot remove the data file" + (path.empty() ? std::string() : " " + path) + ": " +
             rtl::CaughtFailure().Message());
    return kExitFailed;
  }
}

}  // namespace

int Main(const Request& request) {
  switch (request.kind) {
    case Request::Kind::Help:
      return Printed(
          HelpText(request.command, NamesDataFile(request.command) ? DefaultDataFile() : ""));
    case Request::Kind::Version:
      return Printed(VersionText() + "\n");
    case Request::Kind::UsageError:
      return UsageError(NameOf(request.command), request.error, request.hint);
    case Request::Kind::Compare:
      return RunCompare(request.compare);
    case Request::Kind::Plot:
      return RunPlot(request.plot);
    case Request::Kind::Clean:
      return RunClean(request.options);
    case Request::Kind::Run:
    case Request::Kind::Window:
      break;
  }
  return RunActions(request.options);
}

}  // namespace cli
