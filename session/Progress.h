#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace session {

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
  Clock::time_point last_{};
  bool shown_ = false;
};

}  // namespace session
