#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace session {

// What a sweep's sizes have cost so far: for each size begun, in order, the
// bytes a run of it reads, the runs made and the seconds they took.
struct SizeCost {
  double bytes = 0;
  std::size_t runs = 0;
  double seconds = 0;
};

// The seconds the runs left will take: the runs of the size under way at
// its own pace, and those of each size to come at the pace of the two
// largest sizes measured so far, drawn as a straight line against the bytes
// a run reads (a fixed cost and a cost a byte; from one size alone, a cost
// a byte). Bytes: each size's, in the order run; Begun: the sizes begun,
// the last under way; RunsPerSize: the runs each size makes.
double SecondsLeft(const std::vector<double>& bytes, const std::vector<SizeCost>& begun,
                   std::size_t runsPerSize);

// One line on stderr, while stderr is a terminal, redrawn between runs (never
// inside a measured window), first after a second, at most ten times a second.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // Total: the runs planned, 0 when they go on for Duration instead. Counts
  // are grouped with Separator, as the outputs group them.
  Progress(bool enabled, std::size_t total, std::optional<double> duration, std::string separator);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // A sweep's sizes: the bytes a run of each reads, in the order run. Time
  // left is reckoned from them; without them, every run costs the same.
  void SetSizes(std::vector<double> bytes);
  // The next size begins after Done runs; FileBytes, when known, is what
  // tails longer than the file read.
  void SizeBegins(Clock::time_point now, std::size_t done, std::optional<std::int64_t> fileBytes);

  // True when a redraw is due after Done runs.
  bool Due(Clock::time_point now) const;
  // Draws: runs done of total, time spent and left, then Tail (the medians).
  void Draw(Clock::time_point now, std::size_t done, const std::string& tail);
  // Erases the line, so that other output starts on a clean one.
  void Hide();

 private:
  std::string Grouped(std::size_t count) const;

  bool enabled_;
  std::size_t total_;
  std::optional<double> duration_;
  std::string separator_;
  Clock::time_point start_ = Clock::now();
  std::vector<double> bytes_;
  // Where each size begun began: the time and the runs done before it.
  std::vector<std::pair<Clock::time_point, std::size_t>> begins_;
  Clock::time_point last_{};
  bool shown_ = false;
};

}  // namespace session
