#include "Words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "SysUtils.h"

namespace report {
namespace {

struct VerdictWords {
  stats::Verdict verdict;
  std::string_view token;
};
constexpr std::array kVerdicts = {
    VerdictWords{stats::Verdict::AFaster, "a_faster"},
    VerdictWords{stats::Verdict::BFaster, "b_faster"},
    VerdictWords{stats::Verdict::NoDifference, "no_difference"},
};

// Ratios from this size on are shown as grouped whole numbers; beyond the
// second, where whole numbers lose their digits, in powers of ten.
constexpr double kLargeRatio = 1e4;
constexpr double kHugeRatio = 1e15;
// Below this, three decimals would show nothing but zeros.
constexpr double kTinyRatio = 1e-3;
constexpr int kLeastDecimals = 3;
constexpr int kMostDecimals = 12;
constexpr double kSlack = 1e-12;
// The smallest p-value printed as a number.
constexpr double kLeastP = 1e-300;

std::string Localized(std::string text, const Numbers& numbers) {
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, numbers.decimal);
  return text;
}

// Units as a decimal with Decimals digits after the point: 1003, 3 -> "1.003".
std::string Scaled(long long units, int decimals, const Numbers& numbers) {
  const bool negative = units < 0;
  std::string digits = std::to_string(negative ? -units : units);
  if (digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  const std::size_t point = digits.size() - static_cast<std::size_t>(decimals);
  return (negative ? "-" : "") + Grouped(std::stod(digits.substr(0, point)), numbers) +
         (decimals > 0 ? numbers.decimal + digits.substr(point) : "");
}

std::string Scientific(double value, const Numbers& numbers) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return Localized(text, numbers);
}

// Whether the bounds shown at Decimals keep what the exact ones say.
bool Faithful(double low, double high, long long lowUnits, long long highUnits, double scale) {
  const double shownLow = static_cast<double>(lowUnits) / scale;
  const double shownHigh = static_cast<double>(highUnits) / scale;
  if (low > 1 && !(shownLow > 1)) return false;
  if (high < 1 && !(shownHigh < 1)) return false;
  return !(low < high && lowUnits == highUnits);
}

}  // namespace

std::string_view VerdictToken(stats::Verdict verdict) {
  for (const VerdictWords& words : kVerdicts)
    if (words.verdict == verdict) return words.token;
  return "no_difference";
}

std::optional<stats::Verdict> VerdictOfToken(std::string_view token) {
  for (const VerdictWords& words : kVerdicts)
    if (words.token == token) return words.verdict;
  return std::nullopt;
}

std::string ConfidenceText(double confidence) {
  return std::to_string(std::lround(confidence * 100)) + "%";
}

std::string VerdictSentence(stats::Verdict verdict, std::string_view a, std::string_view b,
                            double confidence) {
  switch (verdict) {
    case stats::Verdict::AFaster:
      return std::string(a) + " is faster";
    case stats::Verdict::BFaster:
      return std::string(b) + " is faster";
    case stats::Verdict::NoDifference:
      break;
  }
  return "no difference at " + ConfidenceText(confidence);
}

std::string Grouped(double value, const Numbers& numbers) {
  return rtl::FormatFloat("#,##0", value, numbers.group);
}

std::string Count(std::size_t count, const Numbers& numbers) {
  return Grouped(static_cast<double>(count), numbers);
}

std::string Microseconds(double nanoseconds, const Numbers& numbers) {
  return rtl::FormatFloat("#,##0 µs", nanoseconds / 1000, numbers.group);
}

std::string Kibibytes(std::int64_t bytes, const Numbers& numbers) {
  return rtl::FormatFloat("#,##0 kbyte", static_cast<double>(bytes) / 1024.0, numbers.group);
}

std::string SignedBytes(std::int64_t bytes, const Numbers& numbers) {
  const double magnitude = std::abs(static_cast<double>(bytes));
  return (bytes < 0 ? "-" : "+") + rtl::FormatFloat("#,##0 bytes", magnitude, numbers.group);
}

RatioText RatioWithInterval(double ratio, double low, double high, const Numbers& numbers) {
  if (!std::isfinite(high) || high >= kHugeRatio || (low > 0 && high < kTinyRatio))
    return {Scientific(ratio, numbers), Scientific(low, numbers), Scientific(high, numbers)};
  if (high >= kLargeRatio) {
    return {Grouped(std::round(ratio), numbers), Grouped(std::floor(low), numbers),
            Grouped(std::ceil(high), numbers)};
  }
  int decimals = kLeastDecimals;
  for (;; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    // The last bit of a product is no reason to step a whole unit outwards.
    const auto lowUnits = static_cast<long long>(std::floor(low * scale * (1 + kSlack)));
    const auto highUnits = static_cast<long long>(std::ceil(high * scale * (1 - kSlack)));
    if (decimals == kMostDecimals || Faithful(low, high, lowUnits, highUnits, scale)) {
      return {Scaled(std::llround(ratio * scale), decimals, numbers),
              Scaled(lowUnits, decimals, numbers), Scaled(highUnits, decimals, numbers)};
    }
  }
}

std::string Ratio(double ratio, const Numbers& numbers) {
  return RatioWithInterval(ratio, ratio, ratio, numbers).ratio;
}

std::string PValue(double p, const Numbers& numbers) {
  if (!(p >= kLeastP)) return "< " + Localized("1e-300", numbers);
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", p);
  return Localized(text, numbers);
}

std::string ComparisonSentence(std::string_view a, std::string_view b, const stats::Comparison& r,
                               double confidence, std::string_view detail, std::string_view unit,
                               const Numbers& numbers) {
  std::string sample = "p " + PValue(r.pValue, numbers);
  if (!detail.empty()) sample += ", " + std::string(detail);
  const std::string took = std::string(b) + " took ";
  const std::string than = "× as long as " + std::string(a);
  if (!r.interval || !r.verdict) {
    // "runs each": "too few runs for a 95% interval: 4 or more each needed".
    const std::size_t space = unit.find(' ');
    const std::string each = space == std::string_view::npos ? "" : std::string(unit.substr(space));
    // A test of so few runs says as little as their interval would: no p.
    return took + Ratio(r.ratio, numbers) + than + ": too few " +
           std::string(unit.substr(0, space)) + " for a " + ConfidenceText(confidence) +
           " interval: " + Count(r.needed, numbers) + " or more" + each + " needed" +
           (detail.empty() ? std::string() : " (" + std::string(detail) + ")");
  }
  const RatioText shown = RatioWithInterval(r.ratio, r.interval->low, r.interval->high, numbers);
  const std::string interval = "CI " + shown.low + "–" + shown.high + ", " + sample;
  const std::string verdict = VerdictSentence(*r.verdict, a, b, confidence);
  const std::string line = took + shown.ratio + than;
  if (*r.verdict == stats::Verdict::NoDifference)
    return line + ": " + verdict + " (" + interval + ")";
  return line + " (" + ConfidenceText(confidence) + " " + interval + "): " + verdict;
}

std::string Significant(double value, const Numbers& numbers) {
  if (!std::isfinite(value)) return "?";
  const double magnitude = std::abs(value);
  if (magnitude >= 99.95 || magnitude == 0)
    return (value < 0 && std::round(magnitude) > 0 ? "-" : "") +
           Grouped(std::round(magnitude), numbers);
  const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(magnitude))), 0, 12);
  const double scale = std::pow(10.0, decimals);
  return Scaled(std::llround(value * scale), decimals, numbers);
}

std::string SizeText(double bytes, const Numbers& numbers) {
  constexpr std::array<std::string_view, 4> kUnits = {"bytes", "KiB", "MiB", "GiB"};
  std::size_t unit = 0;
  double value = bytes;
  while (unit + 1 < kUnits.size() && std::abs(value) >= 1024) {
    value /= 1024;
    ++unit;
  }
  const std::string figure =
      value == std::floor(value) ? Grouped(value, numbers) : Significant(value, numbers);
  return figure + " " + std::string(kUnits[unit]);
}

std::string MicrosecondsField(std::int64_t nanoseconds) {
  const bool negative = nanoseconds < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(nanoseconds)
                                           : static_cast<std::uint64_t>(nanoseconds);
  std::string fraction = std::to_string(magnitude % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return (negative ? "-" : "") + std::to_string(magnitude / 1000) + "." + fraction;
}

}  // namespace report
