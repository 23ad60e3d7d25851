#pragma once

#include <cstddef>
#include <span>
#include <string_view>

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

// Tukey's fences: a value beyond 1.5 interquartile ranges outside the
// quartiles is an outlier, mild up to 3 ranges, severe beyond.
struct Outliers {
  std::size_t mild = 0, severe = 0;
  double lowFence = 0, highFence = 0;  // the 1.5-range fences
  std::size_t Total() const { return mild + severe; }
};
Outliers TukeyOutliers(std::span<const double> sample);

enum class Verdict { NoDifference, BFaster, AFaster };

// How long B took against A, as the ratio B / A of their times.
struct Comparison {
  std::size_t n = 0;  // pairs (paired) or the smaller sample (unpaired)
  double ratio = 1;   // the estimate
  double ciLow = 1, ciHigh = 1;
  double pValue = 1;                        // the test's two-sided p-value
  Verdict verdict = Verdict::NoDifference;  // from the interval: 1 inside it is no difference
};
// When the samples are too small for any interval to reach the confidence
// (fewer than 6 rounds at 95%, for instance), the interval spans the widest
// one the samples give and the verdict is NoDifference.

// Round by round: A[i] and B[i] were measured in the same round. The ratio
// is the median of the rounds' ratios B[i] / A[i]; its interval is the
// distribution-free one for a median, from the binomial distribution of the
// order statistics; the p-value is Wilcoxon's signed-rank test on the log
// ratios (normal approximation with tie correction, zeros dropped). Needs
// a.size() == b.size() >= 2 and positive times; throws std::invalid_argument
// otherwise.
Comparison ComparePaired(std::span<const double> a, std::span<const double> b,
                         double confidence = 0.95);

// Two independent samples (A the base, B the new one). The ratio is the
// exponent of the Hodges-Lehmann estimate of the shift of the log times (the
// median of all differences log b - log a); its interval is Mann-Whitney's
// for that shift (its bound ranks from the normal approximation without tie
// correction, rounded to the wider side); the p-value is the Mann-Whitney U test's (normal
// approximation with tie correction). Needs at least 2 positive times in
// each; throws std::invalid_argument otherwise. Memory grows with the
// samples, not with their product.
Comparison CompareUnpaired(std::span<const double> a, std::span<const double> b,
                           double confidence = 0.95);
// The same for samples already sorted ascending, with no copy made, for
// samples too large to hold twice: A and B hold their logarithms afterwards.
Comparison CompareUnpairedSorted(std::span<double> a, std::span<double> b,
                                 double confidence = 0.95);

}  // namespace stats
