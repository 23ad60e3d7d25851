/*
 * Keeps a single progress line on standard error, redrawn in place and erased when done. Due
 * limits how often a line is worth drawing, but Draw does not ask it, so the caller must. Draw
 * records the time and that a line is showing; Hide and the destructor use the latter to erase
 * only what was drawn.
 */
#include "Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cmath>

namespace cli {
namespace {

constexpr auto kFirstAfter = std::chrono::seconds(1);
constexpr auto kEvery = std::chrono::milliseconds(100);
constexpr std::string_view kErase = "\r\033[K";

double Seconds(Progress::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

QString Span(double seconds) {
  // Rounding comes before the split into minutes, so 59.6 gives "1 min 0 s" and not "60 s".
  // Negative spans become 0.
  const auto whole = static_cast<long long>(std::lround(std::max(seconds, 0.0)));
  if (whole < 60) return QStringLiteral("%1 s").arg(whole);
  return QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60);
}

// Columns, so that the line never wraps: a wrapped line could not be erased.
std::size_t TerminalWidth() {
  winsize size{};
  // One column stays free: 80 columns give 79, the same as the fallback.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col - 1;
  return 79;
}

void WriteAll(std::string_view text) {
  // A write may take only part of the text, so the rest is sent again.
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;  // a progress line that cannot be drawn is no failure
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

Progress::Progress(bool enabled, std::size_t total, std::optional<double> duration)
    : enabled_(enabled), total_(total), duration_(duration) {}

Progress::~Progress() { Hide(); }

bool Progress::Due(Clock::time_point now) const {
  return enabled_ && now - start_ >= kFirstAfter && now - last_ >= kEvery;
}

void Progress::Draw(Clock::time_point now, std::size_t done, const std::string& tail) {
  last_ = now;
  const double spent = Seconds(now - start_);
  QString line;
  double left;
  if (total_ > 0) {
    line = QStringLiteral("%1/%2 runs").arg(done).arg(total_);
    // Assumes the average pace so far: 3 of 10 runs in 6 s leave 6 * 7 / 3 = 14 s. Before the
    // first run there is no pace to divide by.
    left = done > 0 ? spent * static_cast<double>(total_ - done) / static_cast<double>(done) : 0;
  } else {
    line = QStringLiteral("%1 runs").arg(done);
    // With no duration this is 0; past the duration it is negative, which Span shows as 0 s.
    left = duration_.value_or(spent) - spent;
  }
  line += QStringLiteral("  %1 spent, %2 left  ").arg(Span(spent), Span(left));
  line += QString::fromStdString(tail);
  // Cut before the erase sequence is added, since that takes no columns.
  line.truncate(static_cast<qsizetype>(TerminalWidth()));
  WriteAll(std::string(kErase) + line.toStdString());
  shown_ = true;
}

void Progress::Hide() {
  if (!shown_) return;
  WriteAll(kErase);
  shown_ = false;
}

}  // namespace cli
