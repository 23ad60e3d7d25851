#include "Words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Figures.h"
#include "SysUtils.h"

namespace report {
namespace {

// A value and the token that stands for it in saved outputs.
template <class Value>
struct Token {
  Value value;
  std::string_view token;
};

template <class Value, std::size_t N>
std::string_view TokenIn(const std::array<Token<Value>, N>& table, Value value,
                         std::string_view otherwise) {
  for (const Token<Value>& entry : table)
    if (entry.value == value) return entry.token;
  return otherwise;
}

template <class Value, std::size_t N>
std::optional<Value> ValueIn(const std::array<Token<Value>, N>& table, std::string_view token) {
  for (const Token<Value>& entry : table)
    if (entry.token == token) return entry.value;
  return std::nullopt;
}

// "a, b, c": the tokens as an error message lists them.
template <class Value, std::size_t N>
std::string TokensIn(const std::array<Token<Value>, N>& table) {
  std::string tokens;
  for (const Token<Value>& entry : table)
    tokens += (tokens.empty() ? "" : ", ") + std::string(entry.token);
  return tokens;
}

constexpr std::array<Token<stats::Verdict>, 3> kVerdicts = {{
    {stats::Verdict::AFaster, "a_faster"},
    {stats::Verdict::BFaster, "b_faster"},
    {stats::Verdict::NoDifference, "no_difference"},
}};

constexpr std::array<Token<rtl::Reason>, 11> kReasons = {{
    {rtl::Reason::NoDataFile, "no_data_file"},
    {rtl::Reason::FileInUse, "file_in_use"},
    {rtl::Reason::Io, "io"},
    {rtl::Reason::FileEmpty, "file_empty"},
    {rtl::Reason::FileChanged, "file_changed"},
    {rtl::Reason::Range, "range"},
    {rtl::Reason::Overflow, "overflow"},
    {rtl::Reason::WriteOut, "write_out"},
    {rtl::Reason::NotCold, "not_cold"},
    {rtl::Reason::OutOfMemory, "out_of_memory"},
    {rtl::Reason::Other, "other"},
}};

// Ratios from this size on are shown as grouped whole numbers; beyond the
// second, where whole numbers lose their digits, in powers of ten.
constexpr double kLargeRatio = 1e4;
constexpr double kHugeRatio = 1e15;
// Below this, three decimals would show nothing but zeros.
constexpr double kTinyRatio = 1e-3;
constexpr int kLeastDecimals = 3;
// Past this, a whole number of units of a ratio below 10^4 no longer fits
// a double's 53 bits.
constexpr int kMostDecimals = 11;
// The smallest p-value printed as a number.
constexpr double kLeastP = 1e-300;

std::string Localized(std::string text, const Numbers& numbers) {
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, numbers.decimal);
  return text;
}

std::string Scaled(long long units, int decimals, const Numbers& numbers) {
  return words::Decimal(units, decimals, {numbers.group, numbers.decimal});
}

std::string Scientific(double value, int digits, const Numbers& numbers) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return Localized(text, numbers);
}

// How a figure is written: with decimals, as a grouped whole number, or in
// powers of ten (huge ones, and tiny ones that decimals would show as zeros).
enum class Style { Decimals, Grouped, Scientific };
Style StyleOf(double value) {
  if (!(value < kHugeRatio)) return Style::Scientific;
  if (value >= kLargeRatio) return Style::Grouped;
  if (value > 0 && value < kTinyRatio) return Style::Scientific;
  return Style::Decimals;
}

enum class Rounding { Down, Nearest, Up };

// A figure as shown, and the number the text stands for.
struct Shown {
  std::string text;
  double value;
};

// Units (a whole number of at most 17 digits) times ten to the power
// Exponent, the double nearest that decimal:
// exactly so for the decimals' powers (exact doubles up to 10^22), through
// the decimal's own text in powers of ten beyond.
double Times10(double units, int exponent) {
  if (exponent >= 0 && exponent <= 22) return units * std::pow(10.0, exponent);
  if (exponent < 0 && exponent >= -22) return units / std::pow(10.0, -exponent);
  char text[48];
  std::snprintf(text, sizeof text, "%.0fe%d", units, exponent);
  return std::strtod(text, nullptr);
}

// Value as a whole number of units of ten to the power Exponent, rounded the
// way asked: Down never stands for more than Value and Up never for less.
// A decimal that is the very double of Value is Value: 0.3 stays 0.300.
double WholeUnits(double value, int exponent, Rounding rounding) {
  // A first guess; the decimals' own doubles decide below.
  double units = std::round(value * std::pow(10.0, -exponent));
  if (rounding == Rounding::Nearest) return units;
  const double step = rounding == Rounding::Down ? -1 : 1;
  const auto beyond = [&](double u) {
    const double shown = Times10(u, exponent);
    return rounding == Rounding::Down ? shown > value : shown < value;
  };
  while (beyond(units)) units += step;
  while (!beyond(units - step)) units -= step;
  return units;
}

// Ten to the power Exponent's units in powers of ten as printf's %g writes
// them: "1.23e+300", "5e-07".
std::string InPowersOfTen(double units, int exponent, const Numbers& numbers) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.0f", units);
  std::string text = digits;
  int power = exponent + static_cast<int>(text.size()) - 1;
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (text.size() > 1) text.insert(1, numbers.decimal);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", power < 0 ? '-' : '+', std::abs(power));
  return text + tail;
}

// Value at Precision significant digits in powers of ten, or at Decimals
// after the point; grouped whole numbers have none.
Shown Show(double value, int precision, int decimals, Rounding rounding, const Numbers& numbers) {
  switch (StyleOf(value)) {
    case Style::Grouped: {
      const double whole = WholeUnits(value, 0, rounding);
      return {Grouped(whole, numbers), whole};
    }
    case Style::Scientific: {
      if (!std::isfinite(value)) return {Scientific(value, precision, numbers), value};
      const int exponent = static_cast<int>(std::floor(std::log10(value))) - precision + 1;
      const double units = WholeUnits(value, exponent, rounding);
      return {InPowersOfTen(units, exponent, numbers), Times10(units, exponent)};
    }
    case Style::Decimals:
      break;
  }
  const double units = WholeUnits(value, -decimals, rounding);
  return {Scaled(static_cast<long long>(units), decimals, numbers), Times10(units, -decimals)};
}

// The decimals a figure below 1 needs beyond Precision to show Precision
// significant digits: 1 for 0.022, 2 for 0.0022; none from 0.1 on.
constexpr int kMostExtraDecimals = 2;
int ExtraDecimals(double value) {
  if (StyleOf(value) != Style::Decimals || !(value > 0) || value >= 0.1) return 0;
  return -1 - static_cast<int>(std::floor(std::log10(value)));
}

// Whether the bounds as shown keep what the exact ones say.
bool Faithful(double low, double high, const Shown& shownLow, const Shown& shownHigh) {
  if (low > 1 && !(shownLow.value > 1)) return false;
  if (high < 1 && !(shownHigh.value < 1)) return false;
  return !(low < high && shownLow.text == shownHigh.text);
}

// Where no precision will do, the figures' own doubles at every digit a
// double has: each text reads back as its figure, so they differ where the
// figures do, and a bound above 1 stays above it.
RatioText Exact(double ratio, double low, double high, const Numbers& numbers) {
  constexpr int kDoubleDigits = std::numeric_limits<double>::max_digits10;
  return {Scientific(ratio, kDoubleDigits, numbers), Scientific(low, kDoubleDigits, numbers),
          Scientific(high, kDoubleDigits, numbers)};
}

}  // namespace

std::string_view VerdictToken(stats::Verdict verdict) {
  return TokenIn(kVerdicts, verdict, "no_difference");
}

std::optional<stats::Verdict> VerdictOfToken(std::string_view token) {
  return ValueIn(kVerdicts, token);
}

std::string VerdictTokens() { return TokensIn(kVerdicts); }

std::string_view ReasonToken(rtl::Reason reason) { return TokenIn(kReasons, reason, "other"); }

std::optional<rtl::Reason> ReasonOfToken(std::string_view token) {
  return ValueIn(kReasons, token);
}

std::string ReasonTokensInWords() { return TokensIn(kReasons); }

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
  return words::Grouped(value, numbers.group);
}

std::string Count(std::size_t count, const Numbers& numbers) {
  return Grouped(static_cast<double>(count), numbers);
}

std::string Microseconds(double nanoseconds, const Numbers& numbers) {
  return words::Microseconds(nanoseconds, numbers.group);
}

std::string Kibibytes(std::int64_t bytes, const Numbers& numbers) {
  return words::Kibibytes(static_cast<double>(bytes), numbers.group);
}

std::optional<double> MebibytesPerSecond(std::int64_t bytes, double nanoseconds) {
  if (!(nanoseconds > 0)) return std::nullopt;
  return static_cast<double>(bytes) / 1048576.0 / (nanoseconds / 1e9);
}

std::string Throughput(double mebibytesPerSecond, const Numbers& numbers) {
  return rtl::FormatFloat("#,##0 MiB/s", mebibytesPerSecond, numbers.group);
}

std::string SignedBytes(std::int64_t bytes, const Numbers& numbers) {
  const double magnitude = std::abs(static_cast<double>(bytes));
  return (bytes < 0 ? "-" : "+") + words::Bytes(magnitude, numbers.group);
}

RatioText RatioWithInterval(double ratio, double low, double high, const Numbers& numbers) {
  for (int precision = kLeastDecimals; precision <= kMostDecimals; ++precision) {
    const Shown shownLow =
        Show(low, precision, precision + ExtraDecimals(low), Rounding::Down, numbers);
    const Shown shownHigh =
        Show(high, precision, precision + ExtraDecimals(high), Rounding::Up, numbers);
    if (!Faithful(low, high, shownLow, shownHigh)) continue;
    // The ratio takes the bounds' precision where they have decimals, else
    // its own three significant digits; and more where fewer would show it
    // outside them.
    const bool boundDecimals = StyleOf(low) == Style::Decimals || StyleOf(high) == Style::Decimals;
    const int ratioPrecision = boundDecimals ? precision : kLeastDecimals;
    int decimals = ratioPrecision + ExtraDecimals(ratio);
    Shown shown = Show(ratio, ratioPrecision, decimals, Rounding::Nearest, numbers);
    const bool inside = ratio >= low && ratio <= high;
    while (inside && (shown.value < shownLow.value || shown.value > shownHigh.value) &&
           decimals < kMostDecimals + kMostExtraDecimals)
      shown = Show(ratio, ratioPrecision, ++decimals, Rounding::Nearest, numbers);
    return {shown.text, shownLow.text, shownHigh.text};
  }
  return Exact(ratio, low, high, numbers);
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
                               double confidence, std::string_view detail, words::CountUnit unit,
                               const Numbers& numbers) {
  std::string sample = "p " + PValue(r.pValue, numbers);
  if (!detail.empty()) sample += ", " + std::string(detail);
  const std::string took = std::string(b) + " took ";
  const std::string than = "× as long as " + std::string(a);
  if (!r.interval || !r.verdict) {
    // A test of so few runs says as little as their interval would: no p.
    return took + Ratio(r.ratio, numbers) + than + ": too few " + std::string(words::Plural(unit)) +
           " for a " + ConfidenceText(confidence) + " interval: " + Count(r.needed, numbers) +
           " or more" + std::string(words::Each(unit)) + " needed" +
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
  return words::Significant(value, {numbers.group, numbers.decimal});
}

std::string SignificantMicroseconds(double microseconds, const Numbers& numbers) {
  return words::SignificantMicroseconds(microseconds, {numbers.group, numbers.decimal});
}

std::string SizeText(double bytes, const Numbers& numbers) {
  return words::Size(bytes, {numbers.group, numbers.decimal});
}

std::string ExactSizeText(std::int64_t bytes, const Numbers& numbers) {
  return words::ExactSize(bytes, {numbers.group, numbers.decimal});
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
