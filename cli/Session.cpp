/*
 * Runs a list of actions on one data file, prints the results and turns the outcome into an exit
 * status. RunSession installs the stop signals and calls Session::RunAll, which prints the header,
 * runs the reads in alternating rounds or one action after another, and ends with summaries and
 * comparisons from the tallies those runs filled. A false return along this path means the output
 * could not be written and ends the session; a failed measurement only sets failed_ and the
 * session goes on. A stop signal is polled between runs and returns true, so Finish still sums up
 * what was measured.
 */
#include "Session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "Failure.h"
#include "Formats.h"
#include "Output.h"
#include "PageCache.h"
#include "Progress.h"
#include "Runs.h"
#include "Signals.h"
#include "SysUtils.h"
#include "Tally.h"

namespace cli {
namespace {

// One read action as given on the command line, with its runs so far.
struct Slot {
  Slot(Action action, std::size_t expected) : tally(action, expected) {}
  Tally tally;
  bool reported = false;  // its failure was said on stderr
};

bool Stopped() { return StopSignal() != 0; }

// Why a read finds nothing to read at Path, or nothing when the file is there.
std::optional<std::string> NoFile(const std::string& path) {
  if (rtl::FileExists(path)) return std::nullopt;
  // Called for its errno, which has a meaning only after a failed call. A name that is too long
  // gets words of its own; any other cause counts as a missing file.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 && errno == ENAMETOOLONG) return "Invalid filename.";
  return "No data file.";
}

class Session {
 public:
  // Keeps a reference to options, which must outlive the session. The progress total covers
  // warm-up and measured reads but no make: repeat 5, warmup 2 and two reads give (5 + 2) * 2 =
  // 14. A timed session cannot know its count beforehand and passes 0.
  Session(const Options& options, std::string path)
      : options_(options),
        path_(std::move(path)),
        separator_(GroupSeparator()),
        outputIsTerminal_(::isatty(STDOUT_FILENO) == 1) {
    for (const Action action : options_.actions) {
      if (action != Action::Make) ++reads_;
    }
    // With a single read or a single round there is nothing to alternate, so the actions run in
    // turn even when interleaving was asked for.
    interleaved_ =
        options_.order == Order::Interleaved && reads_ >= 2 && (options_.repeat > 1 || Timed());
    const std::size_t planned = Timed() ? 0 : static_cast<std::size_t>(options_.repeat);
    const std::size_t total =
        Timed() ? 0 : (planned + static_cast<std::size_t>(options_.warmup)) * reads_;
    progress_ = std::make_unique<Progress>(::isatty(STDERR_FILENO) == 1, total, options_.duration);
  }

  int RunAll() {
    if (!Print(Header(options_.format))) return OutputFailed();
    if (!(interleaved_ ? RunInterleaved() : RunInTurn())) return OutputFailed();
    if (!Finish()) return OutputFailed();
    progress_->Hide();
    // A signal outranks failed_: the status is 128 plus its number, such as 130 for SIGINT (2).
    if (const int signal = StopSignal()) {
      Complain(StopWords(signal));
      return 128 + signal;
    }
    return failed_ ? kExitFailed : kExitOk;
  }

 private:
  bool Timed() const { return options_.duration.has_value(); }
  int Planned() const { return Timed() ? 0 : options_.repeat; }

  int OutputFailed() {
    progress_->Hide();
    return printer_.BrokenPipe() ? kExitBrokenPipe : kExitFailed;
  }

  bool Print(std::string_view text) {
    if (text.empty()) return true;
    // The progress on stderr may share the terminal with the output, so it is cleared first.
    if (outputIsTerminal_) progress_->Hide();
    return printer_.Print(text);
  }

  void Say(const std::string& message) {
    progress_->Hide();
    Complain(message);
  }

  // Makes first, then every read action once a round.
  bool RunInterleaved() {
    for (const Action action : options_.actions) {
      if (Stopped()) return true;
      if (action == Action::Make && !RunMake()) return false;
    }
    for (const Action action : options_.actions) {
      if (action != Action::Make) slots_.emplace_back(action, Planned());
    }
    // Checked after the makes, since one of them may just have written the file. Every read still
    // gets its row, then the slots are dropped so that Finish has no empty tallies to compare.
    if (const auto why = NoFile(path_)) {
      for (Slot& slot : slots_) {
        if (!NoDataFile(slot.tally.action(), *why)) return false;
      }
      slots_.clear();
      return true;
    }
    // The pointers are taken only once slots_ is complete, because a later emplace_back could move
    // the slots and leave them dangling.
    std::vector<Slot*> all;
    for (Slot& slot : slots_) all.push_back(&slot);
    return RunRounds(all, true) && RunRounds(all, false);
  }

  // Each action in the order given, all of its runs at once.
  bool RunInTurn() {
    slots_.reserve(static_cast<std::size_t>(reads_));
    for (const Action action : options_.actions) {
      if (Stopped()) return true;
      if (action == Action::Make) {
        if (!RunMake()) return false;
        continue;
      }
      Slot& slot = slots_.emplace_back(action, Planned());
      // Looked for before each read, as a make earlier in the list can create the file for the
      // reads after it.
      if (const auto why = NoFile(path_)) {
        slots_.pop_back();
        if (!NoDataFile(action, *why)) return false;
        continue;
      }
      if (!RunRounds({&slot}, true) || !RunRounds({&slot}, false)) return false;
    }
    return true;
  }

  // Warm-up rounds, or the measured ones: each round runs every slot once,
  // starting one further along than the round before (A B, B A, A B...), so
  // that none always goes first.
  bool RunRounds(const std::vector<Slot*>& group, bool warmup) {
    // A timed session has no planned count, so kMaxRepeat caps its measured rounds; warm-up rounds
    // are counted even then.
    const int rounds = warmup ? options_.warmup : Timed() ? kMaxRepeat : options_.repeat;
    // In turn, each action gets its share of the time.
    const double seconds =
        options_.duration.value_or(0) / static_cast<double>(interleaved_ ? 1 : reads_);
    const auto start = Progress::Clock::now();
    const std::size_t count = group.size();
    for (int round = 1; round <= rounds; ++round) {
      // The clock is read only between rounds, so a round once begun gives each slot its run,
      // unless a stop signal comes, and the slots keep equal counts.
      if (!warmup && Timed() &&
          std::chrono::duration<double>(Progress::Clock::now() - start).count() >= seconds) {
        break;
      }
      for (std::size_t i = 0; i < count; ++i) {
        if (Stopped()) return true;
        // With three slots, round 2 visits (1 + i) % 3, that is 1, 2, 0; round 4 starts at 0
        // again.
        Slot& slot = *group[(static_cast<std::size_t>(round) - 1 + i) % count];
        if (!RunRead(slot, round, warmup)) return false;
      }
    }
    return true;
  }

  // Returns false only when the row cannot be printed. A failed measured run still enters the
  // tally, and a slot complains on stderr for its first failure alone.
  bool RunRead(Slot& slot, int round, bool warmup) {
    const Action action = slot.tally.action();
    const bool cold = options_.cold && DropCached();
    Run run = Measure(action, path_, separator_);
    run.run = round;
    run.runs = warmup ? options_.warmup : Planned();
    run.round = warmup ? 0 : round;
    run.warmup = warmup;
    run.cold = cold;
    if (!run.ok) {
      failed_ = true;
      if (!std::exchange(slot.reported, true)) SayFailure(run);
    }
    if (!warmup) slot.tally.Add(run);
    // Warm-up runs count here too, to match the total given to Progress.
    ++done_;
    if (!options_.summaryOnly) {
      line_.clear();
      AppendRun(line_, options_.format, run, separator_, runDigits_);
      if (!Print(line_)) return false;
    }
    ShowProgress();
    return true;
  }

  // A make has no slot, so it enters no tally and no progress count. With summaryOnly its row is
  // left out, but a failure is still said and still sets failed_.
  bool RunMake() {
    Run run = Measure(Action::Make, path_, separator_);
    if (!run.ok) {
      failed_ = true;
      SayFailure(run);
    }
    if (options_.summaryOnly) return true;
    line_.clear();
    AppendRun(line_, options_.format, run, separator_, runDigits_);
    return Print(line_);
  }

  void SayFailure(const Run& run) {
    std::string message = std::string(NameOf(run.action)) + ": " + path_ + ": ";
    std::string error = WithSystemWords(run.error);
    // A file cannot be made in a folder that is not there: say which.
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::error_code ignored;
    if (run.action == Action::Make && run.error == "File not found." && !folder.empty() &&
        !std::filesystem::exists(folder, ignored)) {
      // Drops the last character so that the folder goes in ahead of a new full stop.
      error.pop_back();
      error += " (no folder " + folder.string() + ").";
    }
    Say(message + error);
  }

  // Like the window, a read finds no data file before it starts, so no run
  // is made; the row says so, for a reader that counts on one per action.
  bool NoDataFile(Action action, const std::string& why) {
    // This literal must stay equal to the one NoFile returns, or the message takes the other form.
    if (why == "No data file.") {
      Say(std::string(NameOf(action)) + ": no data file at " + path_);
    } else {
      Say(std::string(NameOf(action)) + ": " + path_ + ": " + why);
    }
    failed_ = true;
    Run run;
    run.action = action;
    run.runs = Planned();
    run.dataFile = path_;
    run.error = why;
    line_.clear();
    AppendRun(line_, options_.format, run, separator_, runDigits_);
    return Print(line_);
  }

  void ShowProgress() {
    const auto now = Progress::Clock::now();
    if (!progress_->Due(now)) return;
    std::string tail = "median";
    for (const Slot& slot : slots_) {
      if (const auto median = slot.tally.RecentMedian()) {
        tail += "  " + std::string(NameOf(slot.tally.action())) + " " +
                rtl::FormatFloat("#,##0 µs", *median, separator_);
      }
    }
    progress_->Draw(now, done_, tail);
  }

  // The dropping is done before the run starts, so it is not timed.
  bool DropCached() {
    const std::optional<std::string> kept = DropFromPageCache(path_);
    // Nothing returned means the pages were dropped; text is the reason they stay. The run is then
    // marked as not cold, and the warning is given once a session.
    if (!kept) return true;
    if (!std::exchange(warnedWarm_, true)) {
      Say("the data file's pages stay in the page cache (" + path_ + ": " + *kept +
          "); these runs are not cold");
    }
    return false;
  }

  // Summaries and comparisons of the runs made, however the runs ended.
  bool Finish() {
    const bool summed = options_.repeat > 1 || Timed() || options_.summaryOnly;
    std::vector<TallySummary> summaries;
    for (const Slot& slot : slots_) {
      // A slot has no counted runs when a stop came before its first measured one.
      if (slot.tally.Runs() == 0 || !summed) continue;
      summaries.push_back(Summarize(slot.tally, options_.warmup));
      if (!Print(SummaryLine(options_.format, summaries.back(), separator_))) return false;
    }
    // Takes each pair once, the earlier action first: A, B, C give A-B, A-C and B-C. A pair for
    // which Compare returns nothing prints nothing.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      for (std::size_t j = i + 1; j < slots_.size(); ++j) {
        const auto comparison = Compare(slots_[i].tally, slots_[j].tally, interleaved_);
        if (comparison && !Print(ComparisonLine(options_.format, *comparison, separator_)))
          return false;
      }
    }
    return options_.format != Format::Text || Print(TextNotes(summaries));
  }

  const Options& options_;
  const std::string path_;
  const std::string separator_;
  const bool outputIsTerminal_;
  std::size_t reads_ = 0;
  bool interleaved_ = false;
  const int runDigits_ =
      static_cast<int>(std::to_string(options_.duration ? 1 : options_.repeat).size());
  std::vector<Slot> slots_;
  std::unique_ptr<Progress> progress_;
  std::size_t done_ = 0;
  std::string line_;
  Printer printer_;
  bool failed_ = false;
  bool warnedWarm_ = false;
};

}  // namespace

void Complain(std::string_view message) {
  // A string_view need not end in a NUL, so its length is passed as the precision.
  std::fprintf(stderr, "tailbench: %.*s\n", static_cast<int>(message.size()), message.data());
}

bool Printer::Print(std::string_view text) {
  if (text.empty()) return true;
  // Flushing on every call makes a failed write show here, with errno read before Complain can
  // change it.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  brokenPipe_ = errno == EPIPE;
  if (!brokenPipe_) Complain("cannot write the output: " + ReportText(std::strerror(errno)));
  return false;
}

int RunSession(const Options& options, const std::string& path) {
  InstallStopSignals();
  return Session(options, path).RunAll();
}

}  // namespace cli
