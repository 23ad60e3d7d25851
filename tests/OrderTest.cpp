#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Order.h"

namespace {

std::vector<double> Sample(std::mt19937& random, std::size_t size, int distinct) {
  std::vector<double> sample;
  std::uniform_int_distribution<int> value(1, distinct);
  for (std::size_t i = 0; i < size; ++i) sample.push_back(std::log(value(random) * 0.001 + 100));
  std::sort(sample.begin(), sample.end());
  return sample;
}

}  // namespace

// Every k-th difference against all of them sorted: samples of every size
// from 1 up, with ties from none (a million values) to all (one value), so
// that the halving, the step past a tied value and the final selection all
// take part.
TEST(PairwiseDifference, IsTheKthOfAllDifferences) {
  std::mt19937 random(7);
  for (const int distinct : {1, 2, 3, 50, 1000000}) {
    for (std::size_t n = 1; n <= 40; n += 3) {
      const std::vector<double> x = Sample(random, n, distinct);
      const std::vector<double> y = Sample(random, n + distinct % 7, distinct);
      std::vector<double> all;
      for (const double a : x)
        for (const double b : y) all.push_back(b - a);
      std::sort(all.begin(), all.end());
      for (std::size_t k = 1; k <= all.size(); ++k)
        ASSERT_EQ(stats::detail::PairwiseDifference(x, y, k), all[k - 1])
            << "distinct " << distinct << ", n " << n << ", k " << k;
    }
  }
}
