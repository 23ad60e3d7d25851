/*
 * Pins the exact wording of reports: ratios with their intervals, sizes, times, p-values,
 * verdicts, comparison sentences and lists. Most tests walk a table of inputs and expected
 * strings, while those for sentences and summaries fill in a result by hand and format it. The
 * separators are passed to each call as a Numbers value, so English and German forms are compared
 * side by side without touching the process's locale.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "Formats.h"
#include "Lists.h"
#include "Stats.h"
#include "Text.h"
#include "Words.h"

namespace {

using report::Numbers;

const Numbers kEnglish{",", "."};
const Numbers kGerman{".", ","};

struct IntervalCase {
  const char* name;
  double ratio, low, high;
  const char* shown;  // "ratio low–high"
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

class Intervals : public ::testing::TestWithParam<IntervalCase> {};

// A bound that excludes 1 never prints as 1, and an interval of some width
// never prints as none; the bounds are rounded outwards.
INSTANTIATE_TEST_SUITE_P(
    Words, Intervals,
    ::testing::Values(
        IntervalCase{"Plain", 1.0312, 1.0123, 1.0571, "1.031 1.012–1.058"},
        IntervalCase{"LowJustAboveOne", 1.0100, 1.0003, 1.02, "1.0100 1.0003–1.0200"},
        IntervalCase{"HighJustBelowOne", 0.99, 0.98, 0.99999, "0.99000 0.98000–0.99999"},
        IntervalCase{"NarrowAroundOne", 1.0, 0.99995, 1.00004, "1.000 0.999–1.001"},
        IntervalCase{"Narrow", 1.006, 1.00601, 1.00609, "1.006 1.006–1.007"},
        IntervalCase{"ExactlyOne", 1, 1, 1, "1.000 1.000–1.000"},
        IntervalCase{"Large", 123456.7, 120000.2, 130000.9, "123,457 120,000–130,001"},
        IntervalCase{"Huge", 1.6e300, 1e300, 2e300, "1.6e+300 1e+300–2e+300"},
        // Each bound in its own style; a low bound above 1 never shows as 1.
        IntervalCase{"LowSmallHighLarge", 5, 1.4999, 20000, "5.000 1.499–20,000"},
        IntervalCase{"LowSmallHighHuge", 5, 1.4999, 9e15, "5.000 1.499–9e+15"},
        // Tiny bounds get the digits that show their width, rounded outwards.
        IntervalCase{"TinyAndNarrow", 1.23e-7, 1.2300001e-7, 1.2300002e-7,
                     "1.23e-07 1.23e-07–1.24e-07"},
        // Width below what the decimals can show: never inverted, never none.
        IntervalCase{"NarrowerThanTwelveDecimals", 1.1, 1.1 - 5e-13, 1.1 + 5e-13,
                     "1.100 1.099–1.101"},
        IntervalCase{"OneStepWide", 0.9995, 0.9995, std::nextafter(0.9995, 1.0),
                     "0.9995 0.9995–0.9996"},
        IntervalCase{"OneStepAboveOne", 1 + 0x1p-52, 1 + 0x1p-52, 1 + 0x1p-51,
                     "1.0000000000000002 1.0000000000000002–1.0000000000000004"},
        // The ratio keeps its own decimals beside large bounds.
        IntervalCase{"HalfBesideLarge", 0.5, 0.3, 20000, "0.500 0.300–20,000"},
        IntervalCase{"ThreeTenthsExactly", 0.3, 0.3, 0.3, "0.300 0.300–0.300"},
        // Below 0.1, as many decimals as three significant digits need.
        IntervalCase{"ThousandthsKeepThreeDigits", 0.002198, 0.002196, 0.002202,
                     "0.00220 0.00219–0.00221"},
        IntervalCase{"HundredthsKeepThreeDigits", 0.022011, 0.021989, 0.022028,
                     "0.0220 0.0219–0.0221"},
        IntervalCase{"HundredthsNarrow", 0.0220112, 0.0220111, 0.0220113, "0.0220 0.0220–0.0221"},
        IntervalCase{"JustAboveAThousandth", 0.00105, 0.001001, 0.0011, "0.00105 0.00100–0.00110"},
        IntervalCase{"TenthsAndHundredths", 0.05, 0.0451, 0.31, "0.0500 0.0451–0.310"},
        IntervalCase{"BelowAThousandth", 9.49e-4, 9.4e-4, 9.6e-4, "9.49e-04 9.4e-04–9.6e-04"},
        IntervalCase{"SmallLowLargeHigh", 0.05, 0.0123, 20000, "0.0500 0.0123–20,000"}),
    [](const ::testing::TestParamInfo<IntervalCase>& info) {
      return std::string(info.param.name);
    });

TEST_P(Intervals, RoundOutwardsAndKeepTheVerdict) {
  const IntervalCase& c = GetParam();
  // The ratio itself is rounded to the nearest, unlike its bounds: 0.002198 shows as 0.00220,
  // while its low bound 0.002196 shows as 0.00219.
  const report::RatioText shown = report::RatioWithInterval(c.ratio, c.low, c.high, kEnglish);
  EXPECT_EQ(shown.ratio + " " + shown.low + "–" + shown.high, c.shown);
}

TEST(Words, EveryNumberOfALineFollowsTheLocale) {
  const report::RatioText shown = report::RatioWithInterval(1234.5, 1000.25, 1100.75, kGerman);
  EXPECT_EQ(shown.ratio, "1.234,500");
  EXPECT_EQ(report::PValue(0.0042, kGerman), "0,0042");
  EXPECT_EQ(report::Count(1000000, kGerman), "1.000.000");
  // The argument is in nanoseconds: 1,329,000 ns are 1329 µs, and the dot is German grouping, not
  // a decimal point.
  EXPECT_EQ(report::Microseconds(1329000, kGerman), "1.329 µs");
}

// Sizes and short times as every output writes them, in the user's digits.
TEST(Words, SizesAndMicrosecondsKeepTheirDigits) {
  const struct {
    double bytes;
    const char* english;
    const char* german;
  } sizes[] = {
      {100, "100 bytes", "100 bytes"},
      {1023, "1,023 bytes", "1.023 bytes"},
      {4096, "4 KiB", "4 KiB"},
      {1536, "1.50 KiB", "1,50 KiB"},
      {25270333440.0, "23.5 GiB", "23,5 GiB"},
      // Whole at the digits shown is written whole, not "8.00 GiB".
      {8589934592.0 - 4096, "8 GiB", "8 GiB"},
  };
  // Sizes that are not whole get three significant digits: 1536 / 1024 is 1.50, and 25270333440
  // bytes are 23.53 GiB, shown as 23.5. Rounding comes before the test for a whole number, so 4096
  // bytes short of 8 GiB still reads 8 GiB.
  for (const auto& c : sizes) {
    EXPECT_EQ(report::SizeText(c.bytes, kEnglish), c.english) << c.bytes;
    EXPECT_EQ(report::SizeText(c.bytes, kGerman), c.german) << c.bytes;
  }
  // Tails: exact where the words above would round, so no two read alike.
  const struct {
    std::int64_t bytes;
    const char* english;
  } tails[] = {
      {1 << 20, "1 MiB"},        {64 << 10, "64 KiB"},
      {1536, "1.50 KiB"},        {1025 << 10, "1,025 KiB"},
      {1023 << 10, "1,023 KiB"}, {(1 << 20) + 1, "1,048,577 bytes"},
      {200000, "200,000 bytes"}, {100, "100 bytes"},
      {3 << 29, "1.50 GiB"},     {(8LL << 30) - 4096, "8,388,604 KiB"},
  };
  // A unit is used only when its short form loses nothing, otherwise a smaller one is. 1,025 KiB
  // would be 1.00098 MiB, so it stays in KiB, and one byte past 1 MiB is given in bytes. The size
  // 4096 bytes short of 8 GiB, which SizeText rounds, is 8,388,604 KiB here.
  for (const auto& c : tails) EXPECT_EQ(report::ExactSizeText(c.bytes, kEnglish), c.english);
  EXPECT_EQ(report::ExactSizeText(1025 << 10, kGerman), "1.025 KiB");
  // This one takes microseconds, not nanoseconds. Three significant digits are the least shown:
  // 78.587 gives 78.6, but 1329.4 keeps all four digits before the point.
  EXPECT_EQ(report::SignificantMicroseconds(0.4123, kEnglish), "0.412 µs");
  EXPECT_EQ(report::SignificantMicroseconds(78.587, kGerman), "78,6 µs");
  EXPECT_EQ(report::SignificantMicroseconds(1329.4, kGerman), "1.329 µs");
}

TEST(Words, PValues) {
  EXPECT_EQ(report::PValue(0.69, kEnglish), "0.69");
  EXPECT_EQ(report::PValue(4.2e-6, kEnglish), "4.2e-06");
  EXPECT_EQ(report::PValue(1e-300, kEnglish), "1e-300");
  // Zero and values under 1e-300 are given as a bound, so a p-value that underflowed never reads
  // as exactly 0. 1e-300 itself is still written out.
  EXPECT_EQ(report::PValue(0, kEnglish), "< 1e-300");
  EXPECT_EQ(report::PValue(std::numeric_limits<double>::denorm_min(), kEnglish), "< 1e-300");
}

TEST(Words, VerdictTokensReadBack) {
  for (const auto verdict :
       {stats::Verdict::AFaster, stats::Verdict::BFaster, stats::Verdict::NoDifference})
    EXPECT_EQ(report::VerdictOfToken(report::VerdictToken(verdict)), verdict);
  // A sentence is not a token: unknown text gives no verdict instead of a wrong one.
  EXPECT_EQ(report::VerdictOfToken("NEW is faster"), std::nullopt);
  EXPECT_EQ(report::VerdictSentence(stats::Verdict::AFaster, "stream", "record", 0.95),
            "stream is faster");
  EXPECT_EQ(report::VerdictSentence(stats::Verdict::NoDifference, "a", "b", 0.9),
            "no difference at 90%");
}

TEST(Words, TheSentenceAgreesWithItsInterval) {
  stats::Comparison result;
  result.n = 200;
  // The ratio is the second method's time over the first's, so a value above 1 goes with AFaster,
  // and the sentence names stream as the faster.
  result.ratio = 1.004;
  result.interval = stats::Interval{1.0003, 1.0071};
  result.pValue = 3e-5;
  result.verdict = stats::Verdict::AFaster;
  EXPECT_EQ(report::ComparisonSentence("stream", "record", result, 0.95, "200 rounds",
                                       words::CountUnit::Rounds, kEnglish),
            "record took 1.0040× as long as stream (95% CI 1.0003–1.0071, p 3e-05, 200 rounds): "
            "stream is faster");
  // Without an interval, no bound close to 1 asks for a fourth decimal and the ratio is back at
  // 1.004. The sentence then gives the number needed in place of a verdict.
  result.interval.reset();
  result.verdict.reset();
  result.needed = 6;
  EXPECT_EQ(report::ComparisonSentence("stream", "record", result, 0.95, "5 rounds",
                                       words::CountUnit::Rounds, kEnglish),
            "record took 1.004× as long as stream: too few rounds for a 95% interval: 6 or more "
            "needed (5 rounds)");
  // An empty detail drops the parentheses altogether, and RunsEach changes both the noun and the
  // "each" after the number. The count shown comes from the detail text, not from result.n, which
  // is still 200.
  EXPECT_EQ(report::ComparisonSentence("BASE", "NEW", result, 0.95, {}, words::CountUnit::RunsEach,
                                       kEnglish),
            "NEW took 1.004× as long as BASE: too few runs for a 95% interval: 6 or more each "
            "needed");
}

// The runs a comparison stands on, and whether a first run was set apart.
TEST(Words, TheRunsComparedSayAFirstRunSetApart) {
  const struct {
    bool paired, firstApart;
    std::size_t runsA, runsB;
    const char* detail;
  } cases[] = {
      {true, false, 5, 5, "(5 rounds)"},
      {true, true, 5, 5, "(5 rounds after the first, set apart)"},
      {false, false, 3, 3, "(3 runs each, grouped)"},
      {false, true, 3, 3, "(3 runs each after the first, set apart, grouped)"},
      {false, true, 3, 4, "(3 and 4 runs after the first, set apart, grouped)"},
  };
  for (const auto& c : cases) {
    session::TallyComparison comparison;
    comparison.paired = c.paired;
    comparison.firstApart = c.firstApart;
    comparison.runsA = c.runsA;
    comparison.runsB = c.runsB;
    comparison.result.n = std::min(c.runsA, c.runsB);
    comparison.result.needed = 6;
    // With no interval set the sentence takes its "too few" form, where the detail stands last.
    // Unequal groups name both counts, "3 and 4 runs", where equal ones say "3 runs each".
    EXPECT_THAT(report::ComparisonSentence(comparison, kEnglish), ::testing::EndsWith(c.detail));
  }
}

// A summary's times are written as a run's are: a whole number of
// microseconds (Windows' clock ticks in tenths of one) and the float noise
// of a percentile come out alike.
TEST(Words, SummaryTimesHaveThreeDecimalsAsRunsDo) {
  const std::vector<double> ns = {1'003'700, 1'736'100, 2'044'000, 3'119'800, 6'697'000};
  session::TallySummary summary;
  summary.runs = summary.okRuns = ns.size();
  summary.spread = stats::Describe(ns);
  for (const report::Format format : {report::Format::Json, report::Format::Csv}) {
    const std::string line = report::MakeFormat(format, kEnglish)->Summary(summary);
    // After the smallest, the median and the largest come interpolated figures and the mean. The
    // 90th percentile lies at 0.9 × 4 = 3.6, so 3119.8 + 0.6 × 3577.2 = 5266.120; the 99th, at
    // 3.96, is 6553.912. The mean is 14600.6 / 5 = 2920.120.
    for (const char* figure :
         {"1003.700", "2044.000", "6697.000", "5266.120", "6553.912", "2920.120"})
      EXPECT_THAT(line, ::testing::HasSubstr(figure)) << line;
    // Four digits after a point anywhere in the line would mean that a figure escaped the
    // rounding, such as 5266.1199999.
    EXPECT_FALSE(std::regex_search(line, std::regex("\\.[0-9]{4}"))) << line;
  }
}

TEST(Words, MicrosecondsFieldsAreExact) {
  EXPECT_EQ(report::MicrosecondsField(0), "0.000");
  EXPECT_EQ(report::MicrosecondsField(140123), "140.123");
  EXPECT_EQ(report::MicrosecondsField(5), "0.005");
  // 2^53 + 1, the first whole number a double cannot hold: going through floating point would end
  // in .992.
  EXPECT_EQ(report::MicrosecondsField(9'007'199'254'740'993), "9007199254740.993");
}

}  // namespace

TEST(Words, ListsReadAsPeopleWriteThem) {
  const struct {
    std::vector<std::string> items;
    const char* last;
    const char* listed;
  } cases[] = {
      {{}, "and", ""},
      {{"4 KiB"}, "and", "4 KiB"},
      {{"4 KiB", "1 MiB"}, "and", "4 KiB and 1 MiB"},
      {{"4 KiB", "64 KiB", "1 MiB"}, "and", "4 KiB, 64 KiB and 1 MiB"},
      {{"text", "json", "csv"}, "or", "text, json or csv"},
  };
  // The joining word appears only from two items on, and no comma stands before it.
  for (const auto& c : cases) EXPECT_EQ(words::Listed(c.items, c.last), c.listed);
}
