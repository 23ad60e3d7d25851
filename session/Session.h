#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Actions.h"
#include "Runs.h"
#include "Sweep.h"
#include "Tally.h"

namespace session {

// Interleaved: every round runs each read action once, in an order that
// turns from round to round. Grouped: all runs of one action, then the next.
enum class Order { Interleaved, Grouped };

inline constexpr int kMaxRepeat = 1'000'000;
inline constexpr int kMaxWarmup = 10'000;
inline constexpr double kMaxDuration = 1'000'000;  // seconds

// What to run.
struct Plan {
  std::vector<Action> actions;
  int repeat = 1;
  int warmup = 0;                  // unmeasured runs of each read action first
  std::optional<double> duration;  // seconds: rounds until spent, instead of repeat
  Order order = Order::Interleaved;
  bool cold = false;
  bool summed = false;  // sum up even a single run of each action
  // The tails the reads seek, smallest first: more than one is a sweep, in
  // which each size gets its rounds, summaries and comparisons of its own.
  std::vector<std::int64_t> tails{tailread::kTailSize};
  std::int64_t fileSize = textutil::kDefaultFileSize;  // what make writes
  std::int64_t lineLength = textutil::kLineSize;

  bool Sweep() const { return tails.size() > 1; }
};

// Where the runs and their figures go as they are made: an output format
// writes them; each call returns false when the output can take no more.
class Listener {
 public:
  virtual bool Begin() = 0;
  // RunDigits: the digits the run counters take at the least, so that the
  // lines of all actions line up.
  virtual bool OnRun(const Run& run, int runDigits) = 0;
  // A read action that found nothing to read makes no run; Row says why.
  virtual bool OnNothingToRead(const Run& row, int runDigits) = 0;
  virtual bool OnSummary(const TallySummary& summary) = 0;
  virtual bool OnComparison(const TallyComparison& comparison) = 0;
  // After the last size of a sweep: the models and where the methods part.
  virtual bool OnSweep(const SweepResult&) { return true; }
  virtual bool End(const std::vector<TallySummary>& summaries) = 0;
  // A line for the user beside the output: a failure and its cause, a warning.
  virtual void Say(std::string_view message) = 0;

 protected:
  ~Listener() = default;
};

// How the runs ended.
struct Ending {
  bool failed = false;        // a run failed, or no data file was there to read
  bool outputFailed = false;  // the listener could take no more
  int signal = 0;             // the signal that stopped the runs, or 0
};

// Runs what Plan asks for on the data file at Path and tells Listener;
// Separator groups the digits of the figures the runs show. SIGINT, SIGTERM
// and SIGHUP stop the runs after the one under way, which are then summed up.
Ending RunSession(const Plan& plan, const std::string& path, const std::string& separator,
                  Listener& listener);

}  // namespace session
