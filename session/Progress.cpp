/*
 * Keeps one status line on stderr with the time spent and an estimate of what is left. SizeBegins
 * records a mark of time and runs done for each size; Draw takes the differences between marks as
 * each size's cost, and SecondsLeft projects those costs over the runs to come. Without a sweep,
 * the estimate is a plain average or the rest of a fixed duration. Callers ask Due before Draw,
 * which does not look at enabled_ itself.
 */
#include "Progress.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "SysUtils.h"
#include "Terminal.h"

namespace session {
namespace {

constexpr auto kFirstAfter = std::chrono::seconds(1);
constexpr auto kEvery = std::chrono::milliseconds(100);

double Seconds(Progress::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Span(double seconds) {
  // Rounding comes before the choice of form, so 59.6 gives "1 min 0 s" and not "60 s". A negative
  // time, as when a duration is overrun, shows as "0 s".
  const auto whole = static_cast<long long>(std::lround(std::max(seconds, 0.0)));
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

// The longest start of Text, cut on a character boundary, that takes at most
// Columns columns (one a character).
std::string_view Fitted(std::string_view text, std::size_t columns) {
  std::size_t at = 0;
  for (std::size_t shown = 0; at < text.size(); ++shown) {
    if (shown == columns) break;
    // Steps over a character's first byte, then its continuation bytes (10xxxxxx), so that a UTF-8
    // character counts once and is not split.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

// The seconds a run of Bytes takes, from the sizes measured (runs > 0).
double RunSeconds(const std::vector<SizeCost>& measured, double bytes) {
  const SizeCost& last = measured.back();
  const double pace = last.seconds / static_cast<double>(last.runs);
  // One size gives no slope, so cost is taken as proportional: 2 s for 10 bytes makes 6 s for 30.
  if (measured.size() == 1 || last.bytes <= 0)
    return last.bytes > 0 ? pace * bytes / last.bytes : pace;
  const SizeCost& before = measured[measured.size() - 2];
  const double earlier = before.seconds / static_cast<double>(before.runs);
  // 2 s at 100 bytes and 4 s at 300 give 0.01 s a byte, so 500 bytes take 6 s. The slope is 0 for
  // equal sizes, which capping in SizeBegins can produce and which would divide by zero.
  const double perByte =
      last.bytes > before.bytes ? std::max(0.0, (pace - earlier) / (last.bytes - before.bytes)) : 0;
  return std::max(0.0, pace + perByte * (bytes - last.bytes));
}

}  // namespace

double SecondsLeft(const std::vector<double>& bytes, const std::vector<SizeCost>& begun,
                   std::size_t runsPerSize) {
  std::vector<SizeCost> measured;
  for (const SizeCost& size : begun)
    if (size.runs > 0) measured.push_back(size);
  if (measured.empty() || begun.empty()) return 0;
  double left = 0;
  const SizeCost& now = begun.back();
  const std::size_t current = begun.size() - 1;
  // Also guards the unsigned subtraction below, which would wrap if more runs were made than
  // planned.
  if (now.runs < runsPerSize) {
    const double pace = now.runs > 0 ? now.seconds / static_cast<double>(now.runs)
                                     : RunSeconds(measured, bytes[current]);
    left += pace * static_cast<double>(runsPerSize - now.runs);
  }
  for (std::size_t k = current + 1; k < bytes.size(); ++k)
    left += RunSeconds(measured, bytes[k]) * static_cast<double>(runsPerSize);
  return left;
}

void Progress::SetSizes(std::vector<double> bytes) { bytes_ = std::move(bytes); }

void Progress::SizeBegins(Clock::time_point now, std::size_t done,
                          std::optional<std::int64_t> fileBytes) {
  begins_.emplace_back(now, done);
  // The cap covers sizes already run too, so their costs are set against the same byte counts as
  // those to come.
  if (fileBytes)
    for (double& b : bytes_) b = std::min(b, static_cast<double>(*fileBytes));
}

Progress::Progress(bool enabled, std::size_t total, std::optional<double> duration,
                   std::string separator)
    : enabled_(enabled), total_(total), duration_(duration), separator_(std::move(separator)) {}

Progress::~Progress() { Hide(); }

std::string Progress::Grouped(std::size_t count) const {
  return rtl::FormatFloat("#,##0", static_cast<double>(count), separator_);
}

bool Progress::Due(Clock::time_point now) const {
  return enabled_ && now - start_ >= kFirstAfter && now - last_ >= kEvery;
}

void Progress::Draw(Clock::time_point now, std::size_t done, const std::string& tail) {
  last_ = now;
  const double spent = Seconds(now - start_);
  std::string line;
  double left;
  if (total_ > 0) {
    line = Grouped(done) + "/" + Grouped(total_) + " runs";
    // 10 of 40 runs done in 5 s leave 15 s; before the first run there is no pace, so 0.
    left = done > 0 ? spent * static_cast<double>(total_ - done) / static_cast<double>(done) : 0;
    // A sweep's runs cost more as their tails grow: each size at its pace.
    if (bytes_.size() > 1 && !begins_.empty() && begins_.size() <= bytes_.size()) {
      std::vector<SizeCost> begun;
      for (std::size_t k = 0; k < begins_.size(); ++k) {
        const bool last = k + 1 == begins_.size();
        const auto end = last ? now : begins_[k + 1].first;
        const std::size_t endDone = last ? done : begins_[k + 1].second;
        // The time between marks includes work around the runs, such as dropping cached pages, so
        // the estimate allows for it.
        begun.push_back({bytes_[k], endDone - begins_[k].second, Seconds(end - begins_[k].first)});
      }
      left = SecondsLeft(bytes_, begun, total_ / bytes_.size());
    }
  } else {
    line = Grouped(done) + " runs";
    left = duration_.value_or(spent) - spent;
  }
  line += "  " + Span(spent) + " spent, " + Span(left) + " left  " + tail;
  DrawErrorLine(Fitted(line, ErrorColumns()));
  shown_ = true;
}

void Progress::Hide() {
  if (!shown_) return;
  EraseErrorLine();
  shown_ = false;
}

}  // namespace session
