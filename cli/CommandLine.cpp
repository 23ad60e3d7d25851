#include "CommandLine.h"

#include <signal.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Failure.h"
#include "Output.h"
#include "PageCache.h"
#include "Runs.h"
#include "SysUtils.h"

namespace cli {
namespace {

volatile sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

// The first Ctrl+C ends the runs after the one under way, which are then
// summed up; a second one ends the program at once. A reader of the output
// that goes away is noticed as a failed write rather than a signal.
void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

void Complain(std::string_view message) {
  std::fprintf(stderr, "tailbench: %.*s\n", static_cast<int>(message.size()), message.data());
}

// Standard output a line at a time, so that each run shows as it ends and an
// interruption never cuts a line.
class Printer {
 public:
  // False when the output cannot take the text; a reader that left is
  // noticed silently, any other cause is said on stderr.
  bool Print(const std::string& text) {
    if (text.empty()) return true;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0) {
      return true;
    }
    brokenPipe_ = errno == EPIPE;
    if (!brokenPipe_) Complain("cannot write the output: " + ReportText(std::strerror(errno)));
    return false;
  }
  bool BrokenPipe() const { return brokenPipe_; }

 private:
  bool brokenPipe_ = false;
};

class Session {
 public:
  Session(const Options& options, std::string path)
      : options_(options), path_(std::move(path)), separator_(GroupSeparator()) {}

  // The exit status.
  int RunAll() {
    if (!printer_.Print(Header(options_.format))) return Stopped();
    for (const Action action : options_.actions) {
      if (interrupted) break;
      if (!RunAction(action)) return Stopped();
    }
    if (interrupted) {
      Complain("interrupted");
      return kExitInterrupted;
    }
    return failed_ ? kExitFailed : kExitOk;
  }

 private:
  int Stopped() const { return printer_.BrokenPipe() ? kExitBrokenPipe : kExitFailed; }

  bool Print(const Run& run) {
    return printer_.Print(Line(options_.format, run, separator_, runDigits_));
  }

  // Like the window, a read finds no data file before it starts, so no run
  // is made; the row says so, for a reader that counts on one per action.
  bool NoDataFile(Action action, int runs) {
    Complain(std::string(NameOf(action)) + ": no data file at " + path_);
    failed_ = true;
    Run run;
    run.action = action;
    run.runs = runs;
    run.dataFile = path_;
    run.error = "No data file.";
    return Print(run);
  }

  // False when the output failed.
  bool RunAction(Action action) {
    const bool read = action != Action::Make;
    const int runs = read ? options_.repeat : 1;
    if (read && !rtl::FileExists(path_)) return NoDataFile(action, runs);
    std::vector<Run> done;
    bool reported = false;
    for (int i = 1; i <= runs && !interrupted; ++i) {
      const bool cold = read && options_.cold && DropCached();
      Run run = Measure(action, path_, separator_);
      run.run = i;
      run.runs = runs;
      run.cold = cold;
      if (!run.error.empty()) {
        failed_ = true;
        if (!std::exchange(reported, true))
          Complain(std::string(NameOf(action)) + ": " + run.error);
      }
      if (!Print(run)) return false;
      done.push_back(std::move(run));
    }
    if (read && options_.repeat > 1 && !done.empty()) {
      return printer_.Print(Line(options_.format, Summarize(action, done), separator_));
    }
    return true;
  }

  // The dropping is done before the run starts, so it is not timed.
  // A write-out that failed is a failure of the run, said each time.
  bool DropCached() {
    std::optional<std::string> kept;
    try {
      kept = DropFromPageCache(path_);
    } catch (const WriteOutFailed& e) {
      failed_ = true;
      Complain("the data file could not be written out before its pages were dropped (" + path_ +
               ": " + e.what() + "); the run that follows is not cold");
      return false;
    }
    if (!kept) return true;
    if (!std::exchange(warnedWarm_, true)) {
      Complain("the data file's pages stay in the page cache (" + path_ + ": " + *kept +
               "); these runs are not cold");
    }
    return false;
  }

  const Options& options_;
  const std::string path_;
  const std::string separator_;
  const int runDigits_ = static_cast<int>(std::to_string(options_.repeat).size());
  Printer printer_;
  bool failed_ = false;
  bool warnedWarm_ = false;
};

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
  InstallSignalHandlers();
  return Session(options, std::move(path)).RunAll();
}

}  // namespace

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
