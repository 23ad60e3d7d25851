#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "Stats.h"

// Pieces the comparisons share; not part of the library's interface.
namespace stats::detail {

std::vector<double> Sorted(std::span<const double> sample);

// Throws std::invalid_argument unless 0 < confidence < 1.
void CheckConfidence(double confidence);

// The 1-based rank k of the order statistic that bounds a distribution-free
// interval from below (the upper bound is rank n + 1 - k), or 0 when no
// interval of n values reaches the confidence.
std::size_t BinomialBoundRank(std::size_t n, double confidence);

// The least n for which BinomialBoundRank gives an interval, at least 2.
std::size_t LeastPairs(double confidence);

// The same for the n * m pairwise differences of two samples, from the exact
// distribution of Mann-Whitney's statistic up to kExactRuns times in all,
// beyond from its normal approximation (rounded down, so the interval errs
// on the wide side).
inline constexpr std::size_t kExactRuns = 64;
std::size_t MannWhitneyBoundRank(std::size_t n, std::size_t m, double confidence);

// The least size s >= 2 such that samples of s and max(s, n, m) times give
// an interval: what the smaller sample needs, the larger kept as it is.
std::size_t LeastSamples(std::size_t n, std::size_t m, double confidence);
// How many differences y[j] - x[i] are <= t, both samples sorted ascending.
std::size_t CountAtMost(std::span<const double> x, std::span<const double> y, double t);
// The smallest difference y[j] - x[i] above Low (infinity when there is none).
double NextAbove(std::span<const double> x, std::span<const double> y, double low);

// The k-th smallest (1-based) of the differences y[j] - x[i] over all pairs,
// both samples sorted ascending, in O((n + m) log) time and no extra memory.
double PairwiseDifference(std::span<const double> x, std::span<const double> y, std::size_t k);

// Two-sided p-value of a standard normal statistic.
double TwoSidedNormalP(double z);

Verdict VerdictOf(const Interval& interval);

}  // namespace stats::detail
