#include "Session.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

#include "Failure.h"
#include "Figures.h"
#include "PageCache.h"
#include "Progress.h"
#include "Signals.h"
#include "SysUtils.h"
#include "Terminal.h"

namespace session {
namespace {

// One read action as given, with its runs so far.
struct Slot {
  Slot(Action action, std::size_t expected, std::int64_t tailSize)
      : tally(action, expected, tailSize) {}
  Tally tally;
  bool reported = false;  // its failure was said
};

bool Stopped() { return StopSignal() != 0; }

// Why a read finds nothing to read at Path, or nothing when a file is there.
// Only a path where nothing is, or a folder, is "no data file": any other
// failure to look is said as it is.
std::optional<Failure> NoFile(const std::string& path) {
  const int why = rtl::FileLookup(path);
  if (why == 0) return std::nullopt;
  if (!rtl::NoFileThere(why)) return rtl::IoFailure(why);
  Failure failure = rtl::FailureOf(Reason::NoDataFile);
  failure.error = why;
  return failure;
}

std::string Name(Action action) { return std::string(NameOf(action)); }

// The folder Path names a file in, when it is not there. Paths are UTF-8
// inside the program, on Windows too, where a narrow path would be taken in
// the code page.
std::optional<std::string> MissingFolder(const std::string& path) {
  const std::filesystem::path folder =
      std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path();
  std::error_code ignored;
  if (folder.empty() || std::filesystem::exists(folder, ignored)) return std::nullopt;
  const std::u8string name = folder.u8string();
  return std::string(name.begin(), name.end());
}

class Session {
 public:
  Session(const Plan& plan, std::string path, std::string separator, Listener& listener)
      : plan_(plan),
        path_(std::move(path)),
        separator_(std::move(separator)),
        listener_(listener),
        outputIsTerminal_(OutputIsTerminal()) {
    for (const Action action : plan_.actions) {
      if (action != Action::Make) ++reads_;
    }
    interleaved_ =
        plan_.order == Order::Interleaved && reads_ >= 2 && (plan_.repeat > 1 || Timed());
    const std::size_t planned = Timed() ? 0 : static_cast<std::size_t>(plan_.repeat);
    const std::size_t total =
        Timed() ? 0
                : (planned + static_cast<std::size_t>(plan_.warmup)) * reads_ * plan_.tails.size();
    // A sweep spends the time at every size.
    std::optional<double> seconds = plan_.duration;
    if (seconds) *seconds *= static_cast<double>(plan_.tails.size());
    progress_ = std::make_unique<Progress>(ErrorIsTerminal(), total, seconds, separator_);
    if (plan_.Sweep())
      progress_->SetSizes(std::vector<double>(plan_.tails.begin(), plan_.tails.end()));
  }

  Ending RunAll() {
    ending_.outputFailed = !(listener_.Begin() && RunTails() && Finish());
    progress_->Hide();
    ending_.signal = StopSignal();
    return ending_;
  }

 private:
  bool Timed() const { return plan_.duration.has_value(); }
  int Planned() const { return Timed() ? 0 : plan_.repeat; }

  // Before a line goes to a terminal that also shows the progress line.
  void MakeRoom() {
    if (outputIsTerminal_) progress_->Hide();
  }

  void Say(const std::string& message) {
    progress_->Hide();
    listener_.Say(message);
  }

  bool Tell(const Run& run) {
    MakeRoom();
    return listener_.OnRun(run, runDigits_);
  }

  // Each tail in turn, the makes with the first; a sweep ends early when the
  // runs are stopped or there is no data file to read.
  bool RunTails() {
    for (std::size_t k = 0; k < plan_.tails.size(); ++k) {
      if (k > 0 && (Stopped() || noFile_)) break;
      tail_ = plan_.tails[k];
      tailIndex_ = k;
      slots_.clear();
      const bool makes = k == 0;
      progress_->SizeBegins(Progress::Clock::now(), done_, k > 0 ? FileBytes() : std::nullopt);
      if (!(interleaved_ ? RunInterleaved(makes) : RunInTurn(makes)) || !FinishTail()) return false;
    }
    return true;
  }

  // The data file's size, when it can be told: what a tail longer than it reads.
  std::optional<std::int64_t> FileBytes() const {
    std::error_code failed;
    const auto bytes = std::filesystem::file_size(
        std::filesystem::path(std::u8string(path_.begin(), path_.end())), failed);
    if (failed) return std::nullopt;
    return static_cast<std::int64_t>(bytes);
  }

  Sizes SizesNow() const { return {tail_, plan_.fileSize, plan_.lineLength}; }

  // Makes first, then every read action once a round.
  bool RunInterleaved(bool makes) {
    for (const Action action : plan_.actions) {
      if (Stopped()) return true;
      if (makes && action == Action::Make && !RunMake()) return false;
    }
    for (const Action action : plan_.actions) {
      if (action != Action::Make) slots_.emplace_back(action, Planned(), tail_);
    }
    if (const auto why = NoFile(path_)) {
      noFile_ = true;
      for (Slot& slot : slots_) {
        if (!NoDataFile(slot.tally.action(), *why)) return false;
      }
      slots_.clear();
      return true;
    }
    std::vector<Slot*> all;
    for (Slot& slot : slots_) all.push_back(&slot);
    return RunRounds(all, true) && RunRounds(all, false);
  }

  // Each action in the order given, all of its runs at once.
  bool RunInTurn(bool makes) {
    slots_.reserve(reads_);
    for (const Action action : plan_.actions) {
      if (Stopped()) return true;
      if (action == Action::Make) {
        if (makes && !RunMake()) return false;
        continue;
      }
      Slot& slot = slots_.emplace_back(action, Planned(), tail_);
      if (const auto why = NoFile(path_)) {
        noFile_ = true;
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
    const int rounds = warmup ? plan_.warmup : Timed() ? kMaxRepeat : plan_.repeat;
    // In turn, each action gets its share of the time.
    const double seconds =
        plan_.duration.value_or(0) / static_cast<double>(interleaved_ ? 1 : reads_);
    const auto start = Progress::Clock::now();
    const std::size_t count = group.size();
    for (int round = 1; round <= rounds; ++round) {
      // However short the time, one round runs: a session that made no run
      // would have nothing to say.
      if (!warmup && Timed() && round > 1 &&
          std::chrono::duration<double>(Progress::Clock::now() - start).count() >= seconds) {
        break;
      }
      for (std::size_t i = 0; i < count; ++i) {
        if (Stopped()) return true;
        Slot& slot = *group[(static_cast<std::size_t>(round) - 1 + i) % count];
        if (!RunRead(slot, round, warmup)) return false;
      }
    }
    return true;
  }

  bool RunRead(Slot& slot, int round, bool warmup) {
    const Action action = slot.tally.action();
    std::optional<Failure> writeOut;
    const bool cold = plan_.cold && DropCached(writeOut);
    Run run = Measure(action, path_, separator_, SizesNow());
    // Pages that never reached the disk make the run a failure, whatever it read.
    if (writeOut && run.Ok()) run.failure = writeOut;
    run.run = round;
    run.runs = warmup ? plan_.warmup : Planned();
    run.round = warmup ? 0 : round;
    run.warmup = warmup;
    run.cold = cold;
    if (!run.Ok()) {
      ending_.failed = true;
      if (!std::exchange(slot.reported, true)) SayFailure(run);
    }
    if (!warmup) slot.tally.Add(run);
    ++done_;
    if (!Tell(run)) return false;
    ShowProgress();
    return true;
  }

  bool RunMake() {
    Run run = Measure(Action::Make, path_, separator_, SizesNow());
    if (!run.Ok()) {
      ending_.failed = true;
      SayFailure(run);
    }
    return Tell(run);
  }

  void SayFailure(const Run& run) {
    const Failure& failure = *run.failure;
    std::string error = WithSystemWords(failure);
    // A file cannot be made in a folder that is not there: say which.
    if (run.action == Action::Make && failure.reason == Reason::Io &&
        rtl::NoFileThere(failure.error)) {
      if (const auto folder = MissingFolder(path_))
        error = rtl::WithDetail(failure, "no folder " + *folder);
    }
    Say(Name(run.action) + ": " + path_ + ": " + error);
  }

  // Like the window, a read finds no data file before it starts, so no run
  // is made; the row says so, for a reader that counts on one per action.
  bool NoDataFile(Action action, const Failure& why) {
    if (why.reason == Reason::NoDataFile) {
      Say(Name(action) + ": no data file at " + path_);
    } else {
      Say(Name(action) + ": " + path_ + ": " + WithSystemWords(why));
    }
    ending_.failed = true;
    Run run;
    run.action = action;
    run.runs = Planned();
    run.dataFile = path_;
    run.tailSize = tail_;
    run.failure = why;
    MakeRoom();
    return listener_.OnNothingToRead(run, runDigits_);
  }

  void ShowProgress() {
    const auto now = Progress::Clock::now();
    if (!progress_->Due(now)) return;
    std::string tail;
    if (plan_.Sweep()) {
      tail = "tail " + std::to_string(tailIndex_ + 1) + "/" + std::to_string(plan_.tails.size()) +
             " " + rtl::FormatFloat("#,##0 bytes", static_cast<double>(tail_), separator_) + "  ";
    }
    tail += "median";
    for (const Slot& slot : slots_) {
      if (const auto median = slot.tally.RecentMedian()) {
        tail += "  " + Name(slot.tally.action()) + " " + words::Microseconds(*median, separator_);
      }
    }
    progress_->Draw(now, done_, tail);
  }

  // The dropping is done before the run starts, so it is not timed. A
  // write-out that failed is a failure of the run, said each time.
  bool DropCached(std::optional<Failure>& writeOut) {
    const std::optional<Failure> failure = DropFromPageCache(path_);
    if (!failure) return true;
    if (failure->reason == Reason::WriteOut) {
      writeOut = failure;
      ending_.failed = true;
      Say("the data file could not be written out before its pages were dropped (" + path_ + ": " +
          failure->words + "); the run that follows is not cold");
    } else if (!std::exchange(warnedWarm_, true)) {
      Say("the data file's pages stay in the page cache (" + path_ + ": " + failure->words +
          "); these runs are not cold");
    }
    return false;
  }

  // Summaries and comparisons of one tail's runs, however the runs ended.
  bool FinishTail() {
    const bool summed = plan_.repeat > 1 || Timed() || plan_.summed || plan_.Sweep();
    SizeOutcome outcome{tail_, {}, {}};
    for (const Slot& slot : slots_) {
      if (slot.tally.Runs() == 0 || !summed) continue;
      outcome.summaries.push_back(Summarize(slot.tally, plan_.warmup));
      summaries_.push_back(outcome.summaries.back());
      MakeRoom();
      if (!listener_.OnSummary(summaries_.back())) return false;
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      for (std::size_t j = i + 1; j < slots_.size(); ++j) {
        const auto comparison = Compare(slots_[i].tally, slots_[j].tally, interleaved_);
        MakeRoom();
        if (!comparison) continue;
        outcome.comparisons.push_back(*comparison);
        if (!listener_.OnComparison(*comparison)) return false;
      }
    }
    if (!slots_.empty()) outcomes_.push_back(std::move(outcome));
    return true;
  }

  // The sweep's models, then the end.
  bool Finish() {
    MakeRoom();
    if (plan_.Sweep() && !outcomes_.empty() && !listener_.OnSweep(SumUpSweep(outcomes_)))
      return false;
    return listener_.End(summaries_);
  }

  const Plan& plan_;
  const std::string path_;
  const std::string separator_;
  Listener& listener_;
  const bool outputIsTerminal_;
  std::size_t reads_ = 0;
  bool interleaved_ = false;
  const int runDigits_ = static_cast<int>(std::to_string(plan_.duration ? 1 : plan_.repeat).size());
  std::vector<Slot> slots_;
  std::int64_t tail_ = tailread::kTailSize;
  std::size_t tailIndex_ = 0;
  bool noFile_ = false;
  std::vector<TallySummary> summaries_;
  std::vector<SizeOutcome> outcomes_;
  std::unique_ptr<Progress> progress_;
  std::size_t done_ = 0;
  Ending ending_;
  bool warnedWarm_ = false;
};

}  // namespace

Ending RunSession(const Plan& plan, const std::string& path, const std::string& separator,
                  Listener& listener) {
  InstallStopSignals();
  return Session(plan, path, separator, listener).RunAll();
}

}  // namespace session
