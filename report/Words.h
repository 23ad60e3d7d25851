#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Failure.h"
#include "Stats.h"
#include "Units.h"

// Every word and number the outputs show of a comparison, in one place: the
// verdict's token and sentence, the ratio and its interval, the p-value, the
// confidence, counts, times and heap figures.
namespace report {

// How text writes numbers: the user's locale's separators, the same for
// every number in a line.
struct Numbers {
  std::string group = ",";
  std::string decimal = ".";
};

// The token machine-readable outputs give a verdict ("a_faster"...), and back.
std::string_view VerdictToken(stats::Verdict verdict);
std::optional<stats::Verdict> VerdictOfToken(std::string_view token);
// Every verdict's token, listed: "a_faster, b_faster, no_difference".
std::string VerdictTokens();

// The token of a failure's reason ("file_changed"), and back; every
// reason's token, listed ("no_data_file, file_in_use, ..., other").
std::string_view ReasonToken(rtl::Reason reason);
std::optional<rtl::Reason> ReasonOfToken(std::string_view token);
std::string ReasonTokensInWords();

// "95%".
std::string ConfidenceText(double confidence);

// The verdict in words: "B is faster", "A is faster" or "no difference at 95%".
std::string VerdictSentence(stats::Verdict verdict, std::string_view a, std::string_view b,
                            double confidence);

// A whole number with its digits grouped: "1,000,000".
std::string Grouped(double value, const Numbers& numbers);
std::string Count(std::size_t count, const Numbers& numbers);
// Nanoseconds as whole microseconds: "1,329 µs".
std::string Microseconds(double nanoseconds, const Numbers& numbers);
// Bytes as kibibytes, as the window shows them: "1,024 kbyte".
std::string Kibibytes(std::int64_t bytes, const Numbers& numbers);
// How fast Bytes were read in Nanoseconds, in mebibytes a second; nothing
// for a time of 0.
std::optional<double> MebibytesPerSecond(std::int64_t bytes, double nanoseconds);
// That figure as text: "7,231 MiB/s".
std::string Throughput(double mebibytesPerSecond, const Numbers& numbers);
// Bytes with their sign: "+1,024 bytes", "-16 bytes".
std::string SignedBytes(std::int64_t bytes, const Numbers& numbers);

// A ratio and its interval as text. The bounds are rounded outwards (the low
// one down, the high one up) at the fewest decimals, from three (below 0.1,
// from three significant digits), that keep a
// bound that excludes 1 from showing as 1 and an interval of some width from
// showing none; so the printed interval always agrees with the verdict drawn
// from the exact one. Large ratios are grouped whole numbers.
struct RatioText {
  std::string ratio, low, high;
};
RatioText RatioWithInterval(double ratio, double low, double high, const Numbers& numbers);
// A ratio alone, at three decimals or three significant digits, whichever
// is more, or as RatioWithInterval gives large ones.
std::string Ratio(double ratio, const Numbers& numbers);

// How long B took against A, with the interval, the p-value, Detail (what was
// compared: "200 rounds") and the verdict; where the samples are too small
// for an interval, how many it would take, counted in Unit:
// "B took 1.030× as long as A (95% CI 1.012–1.048, p 0.002, 200 rounds): A is faster",
// "B took 1.001× as long as A: no difference at 95% (CI 0.991–1.010, p 0.7, 200 rounds)".
// "B took 0.900× as long as A: too few rounds for a 95% interval: 6 or more needed (p 0.22, 5
// rounds)".
std::string ComparisonSentence(std::string_view a, std::string_view b,
                               const stats::Comparison& result, double confidence,
                               std::string_view detail, words::CountUnit unit,
                               const Numbers& numbers);

// A p-value at two significant digits; one too small to print says so.
std::string PValue(double p, const Numbers& numbers);

// A figure at three significant digits, or whole when it has more: "5.12",
// "128", "1,536".
std::string Significant(double value, const Numbers& numbers);
// Microseconds so: "0.412 µs", "78.6 µs", "1,329 µs".
std::string SignificantMicroseconds(double microseconds, const Numbers& numbers);
// Bytes in the largest binary unit they reach: "4 KiB", "64 MiB", "3.21 MiB",
// "100 bytes".
std::string SizeText(double bytes, const Numbers& numbers);
// A tail or a count of bytes read, exact where SizeText would round it:
// "1 MiB", "1,025 KiB".
std::string ExactSizeText(std::int64_t bytes, const Numbers& numbers);

// Nanoseconds as microseconds with three decimals, exact: "140.123".
std::string MicrosecondsField(std::int64_t nanoseconds);

}  // namespace report
