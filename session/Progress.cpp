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
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

}  // namespace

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
    left = done > 0 ? spent * static_cast<double>(total_ - done) / static_cast<double>(done) : 0;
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
