/*
 * Checks the stats functions against figures that a reference script prints and against small
 * samples whose answers can be worked out by hand. The script's text is read once, split into
 * cases by kind and kept; a StatsReference test asks for one kind, computes the same figures and
 * compares them by their position in the expected list, so the script's print order and the
 * indexes here must change together. Ratios are B's time over A's, so a ratio above 1 means that A
 * is faster. The Stats tests need no script: they cover refusals, too few runs, exact ties and
 * large samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Model.h"
#include "Stats.h"

namespace {

// One fixed sample (or pair of samples) and SciPy's figures for it.
struct Reference {
  std::string name;
  // What each position of expected holds depends on the kind of case; the test for that kind fixes
  // the order.
  std::vector<double> a, b, expected;
};

// Words are split at whitespace, and a blank field gives an empty vector. std::stod also reads
// "nan", which stands for an absent interval, and throws on a word that does not begin with a
// number.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> numbers;
  std::istringstream in(text);
  for (std::string word; in >> word;) numbers.push_back(std::stod(word));
  return numbers;
}

#ifdef TAILBENCH_STATS_REFERENCE_OUTPUT
// The Windows build's tests run under Wine, which cannot start the host's
// Python: the build ran the script and kept what it printed.
std::string ReferenceOutput() {
  const std::string path = TAILBENCH_STATS_REFERENCE_OUTPUT;
  // unique_ptr calls its deleter only for a non-null pointer, so fclose never sees a failed open.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
    output.append(buffer, got);
  return output;
}
#else
std::string ReferenceOutput() {
  // Adjacent literals are joined, so the macro must expand to a string literal.
  const std::string command = "/usr/bin/python3 " TAILBENCH_STATS_REFERENCE;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    output.append(buffer, got);
  // Closed by hand because pclose returns the exit status: a script that dies halfway must not
  // pass for one with fewer cases. release() comes first so that the deleter does not close the
  // pipe a second time.
  if (pclose(pipe.release()) != 0) throw std::runtime_error(command + " failed");
  return output;
}
#endif

// Runs the reference script once and keeps its cases by kind.
const std::map<std::string, std::vector<Reference>>& References() {
  // Initialised on the first call. If the lambda throws, the static stays uninitialised and the
  // next test to ask runs the script again.
  static const auto references = [] {
    std::map<std::string, std::vector<Reference>> byKind;
    std::istringstream lines(ReferenceOutput());
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string head, a, b, expected;
      // A line holds the kind, a space and the name, then a, b and expected, parted by bars, as in
      // "paired x|1 2|2 4|2 nan nan 1 6". The last getline has no bar to stop at and takes the
      // rest.
      std::getline(fields, head, '|');
      std::getline(fields, a, '|');
      std::getline(fields, b, '|');
      std::getline(fields, expected);
      // Only the first space parts kind from name, so a name may hold more of them. With no space
      // at all, npos + 1 wraps to 0 and the whole head serves as both.
      const auto space = head.find(' ');
      byKind[head.substr(0, space)].push_back(
          {head.substr(space + 1), Numbers(a), Numbers(b), Numbers(expected)});
    }
    return byKind;
  }();
  return references;
}

// Throws for a kind without cases, since a loop over nothing would pass without checking anything.
// The reference stays valid because the map is static.
const std::vector<Reference>& Cases(const std::string& kind) {
  const auto found = References().find(kind);
  if (found == References().end() || found->second.empty())
    throw std::runtime_error("the reference script printed no " + kind + " case");
  return found->second;
}

// Figures agree to a few units in the last place: numpy's and glibc's
// logarithms and normal tails may round differently.
void ExpectClose(double expected, double actual, const char* what) {
  // The tolerance is absolute up to a magnitude of 1 and relative beyond it: 1e-9 for 0.5, 2e-6
  // for 2000.
  EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// The figures after the ratio: the interval (NaN for none), the p-value and
// the least n that gives an interval.
void ExpectComparison(const Reference& c, const stats::Comparison& r) {
  ExpectClose(c.expected[0], r.ratio, "ratio");
  ExpectClose(c.expected[3], r.pValue, "p-value");
  EXPECT_EQ(r.needed, static_cast<std::size_t>(c.expected[4]));
  const double low = c.expected[1], high = c.expected[2];
  if (std::isnan(low)) {
    // The message is evaluated only when the check fails, which is just when there is an interval
    // to dereference.
    EXPECT_FALSE(r.interval) << "an interval of " << r.interval->low << " to " << r.interval->high;
    EXPECT_FALSE(r.verdict);
    return;
  }
  // ASSERT leaves this function alone, before an empty optional is dereferenced; the caller goes
  // on to its next case.
  ASSERT_TRUE(r.interval);
  ExpectClose(low, r.interval->low, "interval's low end");
  ExpectClose(high, r.interval->high, "interval's high end");
  // Worked out from the script's ends: 0.8 to 0.9 is BFaster, 1.1 to 1.3 is AFaster, and 0.9 to
  // 1.2 is NoDifference, as is an interval that just touches 1.
  const stats::Verdict verdict = high < 1  ? stats::Verdict::BFaster
                                 : low > 1 ? stats::Verdict::AFaster
                                           : stats::Verdict::NoDifference;
  EXPECT_EQ(r.verdict, verdict);
}

TEST(StatsReference, DescribeAndOutliersAgreeWithNumpy) {
  for (const Reference& c : Cases("spread")) {
    SCOPED_TRACE(c.name);
    const stats::Spread s = stats::Describe(c.a);
    EXPECT_EQ(s.n, static_cast<std::size_t>(c.expected[0]));
    ExpectClose(c.expected[1], s.min, "min");
    ExpectClose(c.expected[2], s.max, "max");
    ExpectClose(c.expected[3], s.mean, "mean");
    ExpectClose(c.expected[4], s.stddev, "stddev");
    ExpectClose(c.expected[5], s.median, "median");
    ExpectClose(c.expected[6], s.p90, "p90");
    ExpectClose(c.expected[7], s.p99, "p99");
    const stats::Outliers o = stats::TukeyOutliers(c.a);
    EXPECT_EQ(o.mild, static_cast<std::size_t>(c.expected[8]));
    EXPECT_EQ(o.severe, static_cast<std::size_t>(c.expected[9]));
  }
}

TEST(StatsReference, PairedAgreesWithScipy) {
  for (const Reference& c : Cases("paired")) {
    SCOPED_TRACE(c.name);
    const stats::Comparison r = stats::ComparePaired(c.a, c.b);
    EXPECT_EQ(r.n, c.a.size());
    ExpectComparison(c, r);
  }
}

TEST(StatsReference, UnpairedAgreesWithBruteForce) {
  for (const Reference& c : Cases("unpaired")) {
    SCOPED_TRACE(c.name);
    const stats::Comparison r = stats::CompareUnpaired(c.a, c.b);
    // The samples may differ in size here; n reports the smaller one.
    EXPECT_EQ(r.n, std::min(c.a.size(), c.b.size()));
    ExpectComparison(c, r);
  }
}

// The 0.05 below belongs to the default confidence of 0.95 and must change with it. The check is
// made only when there is an interval, because an empty verdict compares unequal to NoDifference
// and would count as a difference found.
TEST(StatsReference, MediansAgreeWithScipy) {
  for (const Reference& c : Cases("medians")) {
    SCOPED_TRACE(c.name);
    const stats::Comparison r = stats::CompareMedians(c.a, c.b);
    EXPECT_EQ(r.n, std::min(c.a.size(), c.b.size()));
    ExpectComparison(c, r);
    // The test and the interval are one statistic: they never disagree.
    if (r.interval) EXPECT_EQ(r.pValue < 0.05, r.verdict != stats::Verdict::NoDifference);
  }
}

// An interval's ends, or NaN for none: what the script prints.
void ExpectInterval(double low, double high, const std::optional<stats::Interval>& interval,
                    const char* what) {
  // The ends carry the same labels for each interval, so the trace tells which interval failed.
  SCOPED_TRACE(what);
  if (std::isnan(low)) {
    EXPECT_FALSE(interval);
    return;
  }
  ASSERT_TRUE(interval);
  ExpectClose(low, interval->low, "low end");
  ExpectClose(high, interval->high, "high end");
}

TEST(StatsReference, TheilSenAndItsCrossingAgreeWithScipy) {
  for (const Reference& c : Cases("theilsen")) {
    SCOPED_TRACE(c.name);
    const stats::LineFit fit = stats::TheilSen(c.a, c.b);
    const std::vector<double>& e = c.expected;
    EXPECT_EQ(fit.n, c.a.size());
    ExpectClose(e[0], fit.slope, "slope");
    ExpectClose(e[1], fit.intercept, "intercept");
    ExpectInterval(e[2], e[3], fit.slopeInterval, "slope's interval");
    ExpectInterval(e[4], e[5], fit.interceptInterval, "intercept's interval");
    // Takes only the fit, so LineFit has to carry whatever the crossing's interval is worked out
    // from.
    const stats::Crossing crossing = stats::ZeroCrossing(fit);
    // In the test's own body ASSERT ends the whole test, so later cases are not run.
    ASSERT_TRUE(crossing.at);
    ExpectClose(e[6], *crossing.at, "crossing");
    ExpectInterval(e[7], e[8], crossing.interval, "crossing's interval");
  }
}

// The refusals, in order: a single point, two points at one x, lengths that differ, NaN in y and
// NaN in x.
TEST(Stats, TheilSenNeedsTwoDifferentSizes) {
  const std::vector<double> one{1}, two{1, 1}, three{1, 2, 3}, nan{1, NAN, 3};
  // The members are references, so the vectors must be named locals that outlive the table.
  const struct {
    const std::vector<double>& x;
    const std::vector<double>& y;
  } cases[] = {{one, one}, {two, two}, {three, two}, {three, nan}, {nan, three}};
  for (const auto& c : cases) EXPECT_THROW(stats::TheilSen(c.x, c.y), std::invalid_argument);
  // A flat line has no crossing at all, not one at infinity.
  const stats::LineFit flat = stats::TheilSen(three, std::vector<double>{2, 2, 2});
  // Exact, not close: each pairwise slope is 0 over a non-zero distance.
  EXPECT_EQ(flat.slope, 0);
  EXPECT_FALSE(stats::ZeroCrossing(flat).at);
}

// Describing nothing is allowed and gives zeros, whereas CompareUnpaired throws on an empty
// sample.
TEST(Stats, EmptySampleHasNoSpreadAndNoOutliers) {
  EXPECT_EQ(stats::Describe({}).n, 0u);
  EXPECT_EQ(stats::TukeyOutliers({}).Total(), 0u);
  EXPECT_EQ(stats::Percentile({}, 50), 0);
}

TEST(Stats, DescribeLeavesTheSampleAsItWas) {
  // Not in ascending order, so that a sort in place would show.
  const std::vector<double> sample{3, 1, 2};
  std::vector<double> copy = sample;
  stats::Describe(copy);
  stats::TukeyOutliers(copy);
  EXPECT_EQ(copy, sample);
}

TEST(Stats, ComparisonsRefuseSamplesTheyCannotCompare) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> a, b;
    // One signature for the three comparisons lets a table hold them. A function pointer carries
    // no default arguments, so the confidence is passed each time.
    stats::Comparison (*compare)(std::span<const double>, std::span<const double>, double);
    // Rows that leave this out test the samples. The last five have valid samples and a confidence
    // that is not strictly between 0 and 1, among them 95, a percentage given for a fraction.
    double confidence = 0.95;
  } cases[] = {
      {"paired sizes differ", {1, 2, 3}, {1, 2}, stats::ComparePaired},
      {"paired one round", {1}, {2}, stats::ComparePaired},
      {"paired zero time", {1, 0, 3}, {1, 2, 3}, stats::ComparePaired},
      {"paired negative time", {1, 2, 3}, {1, -2, 3}, stats::ComparePaired},
      {"paired NaN", {1, 2, nan}, {1, 2, 3}, stats::ComparePaired},
      {"unpaired one time", {1}, {2, 3}, stats::CompareUnpaired},
      {"unpaired empty", {1, 2}, {}, stats::CompareUnpaired},
      {"unpaired zero time", {1, 2}, {0, 3}, stats::CompareUnpaired},
      {"unpaired NaN", {nan, 2, 3}, {1, 3}, stats::CompareUnpaired},
      {"medians one time", {1}, {2, 3}, stats::CompareMedians},
      {"medians zero time", {1, 2}, {0, 3}, stats::CompareMedians},
      {"medians NaN", {nan, 2, 3}, {1, 3}, stats::CompareMedians},
      {"medians infinity",
       {1, 2},
       {3, std::numeric_limits<double>::infinity()},
       stats::CompareMedians},
      {"paired confidence 1", {1, 2}, {2, 3}, stats::ComparePaired, 1},
      {"paired confidence 0", {1, 2}, {2, 3}, stats::ComparePaired, 0},
      {"unpaired confidence NaN", {1, 2}, {2, 3}, stats::CompareUnpaired, nan},
      {"unpaired confidence 95", {1, 2}, {2, 3}, stats::CompareUnpaired, 95},
      {"medians confidence 1", {1, 2}, {2, 3}, stats::CompareMedians, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.compare(c.a, c.b, c.confidence), std::invalid_argument);
  }
}

TEST(Stats, VerdictNamesTheFasterSide) {
  const std::vector<double> a{100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
  std::vector<double> slower, faster;
  // Ten values a side are enough for an interval, and a factor of 1.5 keeps the samples apart: a
  // ends at 109 and slower starts at 150.
  for (const double t : a) slower.push_back(t * 1.5), faster.push_back(t / 1.5);
  EXPECT_EQ(stats::ComparePaired(a, slower).verdict, stats::Verdict::AFaster);
  EXPECT_EQ(stats::ComparePaired(a, faster).verdict, stats::Verdict::BFaster);
  EXPECT_EQ(stats::CompareUnpaired(a, slower).verdict, stats::Verdict::AFaster);
  EXPECT_EQ(stats::CompareUnpaired(a, faster).verdict, stats::Verdict::BFaster);
  EXPECT_EQ(stats::CompareMedians(a, slower).verdict, stats::Verdict::AFaster);
  EXPECT_EQ(stats::CompareMedians(a, faster).verdict, stats::Verdict::BFaster);
  EXPECT_EQ(stats::ComparePaired(a, a).verdict, stats::Verdict::NoDifference);
  EXPECT_EQ(stats::ComparePaired(a, a).pValue, 1);
}

TEST(Stats, TooFewRunsGiveNoIntervalButTheEstimateAndHowManyAreNeeded) {
  // Every round says B is twice as slow, but five rounds cannot reach 95%.
  const std::vector<double> a{10, 11, 12, 13, 14}, b{20, 22, 24, 26, 28};
  const stats::Comparison paired = stats::ComparePaired(a, b);
  EXPECT_FALSE(paired.interval);
  EXPECT_FALSE(paired.verdict);
  // Five rounds give 2 / 2^5 = 0.0625, above 0.05; six give 0.03125.
  EXPECT_EQ(paired.needed, 6u);
  EXPECT_DOUBLE_EQ(paired.ratio, 2);
  // The p-value is below 0.05 although there is no interval, so a verdict must not be read from
  // the p-value alone.
  EXPECT_LT(paired.pValue, 0.05);
  const std::vector<double> three{10, 11, 12}, threeSlower{20, 22, 24};
  const stats::Comparison unpaired = stats::CompareUnpaired(three, threeSlower);
  EXPECT_FALSE(unpaired.interval);
  EXPECT_FALSE(unpaired.verdict);
  // In a rank-sum count, three a side give at best 2 / C(6,3) = 0.1, while four give 2 / C(8,4),
  // about 0.029.
  EXPECT_EQ(unpaired.needed, 4u);
  EXPECT_DOUBLE_EQ(unpaired.ratio, 2);
}

TEST(Stats, TheRoundsNeededFollowTheConfidence) {
  // The fewest n with 2 / 2^n <= 1 - confidence.
  const struct {
    double confidence;
    // For 0.9, four pairs give 0.125, above 0.1, and five give 0.0625. For 0.5, two pairs give
    // exactly 0.5, and equality is enough.
    std::size_t pairs;
  } cases[] = {{0.5, 2}, {0.75, 3}, {0.9, 5}, {0.95, 6}, {0.99, 8}, {0.999, 11}};
  const std::vector<double> a{10, 11}, b{20, 22};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.confidence);
    const stats::Comparison r = stats::ComparePaired(a, b, c.confidence);
    EXPECT_EQ(r.needed, c.pairs);
    // The sample has two rounds, so only the row that needs two gets a verdict.
    EXPECT_EQ(r.verdict.has_value(), c.pairs <= 2);
  }
}

TEST(Stats, ReciprocalRoundsTieExactly) {
  // Each round's ratio is matched by its reciprocal (or an equal one) in
  // another, so the signed ranks balance and the p-value is 1 exactly; ranks
  // from logarithms rounded differently would not balance.
  const struct {
    const char* name;
    // In the second row 140/139 and 560/556 are one ratio, and 278/280 and 417/420 are both its
    // reciprocal: two rounds each way. The last row does the same with ratios only about 1e-10
    // away from 1.
    std::vector<double> a, b;
  } cases[] = {
      {"whole", {139, 140, 278, 280, 700, 697}, {140, 139, 280, 278, 697, 700}},
      {"equal ratios", {139, 280, 420, 556}, {140, 278, 417, 560}},
      {"fractions", {1.39, 1.4, 0.7, 0.697}, {1.4, 1.39, 0.697, 0.7}},
      {"nanoseconds", {1e10, 1e10 + 1, 1e10 + 3, 1e10 + 2}, {1e10 + 1, 1e10, 1e10 + 2, 1e10 + 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stats::ComparePaired(c.a, c.b).pValue, 1);
  }
}

TEST(Stats, UnpairedHandlesMorePairsThanMemoryCouldHold) {
  // 4e8 differences: materialised they would take 3.2 GB.
  std::vector<double> a(20000), b(20000);
  // The values repeat every 997 steps, so the samples are full of ties, and each b is 1.25 times
  // its a, which makes 1.25 the ratio to find.
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = 100 + static_cast<double>(i % 997);
    b[i] = a[i] * 1.25;
  }
  const stats::Comparison r = stats::CompareUnpaired(a, b);
  EXPECT_NEAR(r.ratio, 1.25, 1e-9);
  ASSERT_TRUE(r.interval);
  // Strict on both sides: the interval must have some width around the estimate and not collapse
  // onto it.
  EXPECT_LT(r.interval->low, 1.25);
  EXPECT_GT(r.interval->high, 1.25);
  EXPECT_EQ(r.verdict, stats::Verdict::AFaster);
}

}  // namespace
