#pragma once

#include <cstddef>
#include <optional>
#include <span>

// The statistics of a set of run times: plain functions over samples, no I/O.
// Every function is deterministic: the same samples give the same figures.
namespace stats {

// The spread of one sample.
struct Spread {
  std::size_t n = 0;
  double min = 0, max = 0;
  double mean = 0;
  double stddev = 0;  // the sample standard deviation (n - 1); 0 for one value
  double median = 0, p90 = 0, p99 = 0;
};

// Percentiles interpolate linearly between the closest ranks (Hyndman and
// Fan's type 7, numpy's default). Sample may be in any order; it is not
// changed. An empty sample gives a Spread with n == 0.
Spread Describe(std::span<const double> sample);

// The p-th percentile (0 <= p <= 100) of a sample sorted ascending, by the
// same rule.
double Percentile(std::span<const double> sorted, double p);

// The median of Sample, in any order, by the same rule; 0 for an empty one.
double Median(std::span<const double> sample);

// Tukey's fences: a value beyond 1.5 interquartile ranges outside the
// quartiles is an outlier, mild up to 3 ranges, severe beyond.
struct Outliers {
  std::size_t mild = 0, severe = 0;
  double lowFence = 0, highFence = 0;              // the 1.5-range fences
  double severeLowFence = 0, severeHighFence = 0;  // the 3-range fences
  std::size_t Total() const { return mild + severe; }
};
Outliers TukeyOutliers(std::span<const double> sample);

// The quartiles of a sample sorted ascending, and Tukey's 1.5-range fences
// around them: what a box plot draws.
struct Quartiles {
  double q1 = 0, median = 0, q3 = 0;
  double lowFence = 0, highFence = 0;
};
Quartiles QuartilesOfSorted(std::span<const double> sorted);

enum class Verdict { NoDifference, BFaster, AFaster };

// The confidence every comparison the program makes is drawn at.
inline constexpr double kConfidence = 0.95;

// Where the ratio lies with the confidence asked.
struct Interval {
  double low = 1, high = 1;
};

// How long B took against A, as the ratio B / A of their times.
struct Comparison {
  std::size_t n = 0;  // pairs (paired) or the smaller sample (unpaired)
  double ratio = 1;   // the estimate
  double pValue = 1;  // the test's two-sided p-value
  // The least n whose distribution-free interval reaches the confidence: 6
  // pairs at 95%; for two samples, what the smaller needs with the larger
  // kept as it is (at 95%: 2 with 8 or more, 3 with 5 or more, 4 with 4).
  // Below it there is neither an interval nor a verdict: the widest interval
  // such samples give would hold the ratio less often than the confidence
  // says.
  std::size_t needed = 0;
  std::optional<Interval> interval;
  std::optional<Verdict> verdict;  // from the interval: 1 inside it is no difference
};

// Round by round: A[i] and B[i] were measured in the same round. The ratio
// is the median of the rounds' ratios B[i] / A[i]; its interval is the
// distribution-free one for a median, from the binomial distribution of the
// order statistics; the p-value is Wilcoxon's signed-rank test on the log
// ratios (normal approximation with tie correction, zeros dropped). Rounds
// whose ratios are equal or reciprocal tie exactly: with whole-number times
// (below 2^63) the ratios are compared as fractions, otherwise as the
// quotient of the larger time by the smaller. Needs a.size() == b.size() >=
// 2, positive times and 0 < confidence < 1; throws std::invalid_argument
// otherwise.
Comparison ComparePaired(std::span<const double> a, std::span<const double> b,
                         double confidence = kConfidence);

// Two independent samples (A the base, B the new one). The ratio is the
// exponent of the Hodges-Lehmann estimate of the shift of the log times (the
// median of all differences log b - log a); its interval is Mann-Whitney's
// for that shift, its bound ranks from the exact distribution of the
// statistic up to 64 times in all, beyond from the normal approximation
// without continuity correction, rounded to the wider side (which never
// claims more than the exact one would); the p-value is the Mann-Whitney U
// test's (normal approximation with tie correction on equal times). Needs at
// least 2 positive times in each and 0 < confidence < 1; throws
// std::invalid_argument otherwise. Memory grows with the samples, not with
// their product.
Comparison CompareUnpaired(std::span<const double> a, std::span<const double> b,
                           double confidence = kConfidence);
// The same for samples already sorted ascending, with no copy made, for
// samples too large to hold twice: A and B hold their logarithms afterwards.
Comparison CompareUnpairedSorted(std::span<double> a, std::span<double> b,
                                 double confidence = kConfidence);

// Two independent samples (A the base, B the new one) that may differ in
// spread and shape, as runs from two machines do. The ratio is B's median
// over A's; its interval is Price and Bonett's distribution-free one for a
// ratio of medians: each median's standard error from the order statistics
// around it, kept apart below and above it, bounds moved out by half the
// grain of times that tie (rounded times), combined on the log scale with
// Student's t at Welch and Satterthwaite's degrees of freedom. Its
// p-value is the same statistic's, so it falls below 1 - confidence exactly
// when the interval leaves out 1. It holds the ratio of the medians the
// samples were drawn from, whatever their distributions, as far as the
// samples are independent; its coverage is shown by simulation
// (scripts/interval-coverage). An interval needs kLeastMedianRuns times in
// each sample. Needs at least 2 positive times in each and
// 0 < confidence < 1; throws std::invalid_argument otherwise.
inline constexpr std::size_t kLeastMedianRuns = 5;
Comparison CompareMedians(std::span<const double> a, std::span<const double> b,
                          double confidence = kConfidence);
// The same for samples already sorted ascending, with no copy made.
Comparison CompareMediansSorted(std::span<const double> a, std::span<const double> b,
                                double confidence = kConfidence);

}  // namespace stats
