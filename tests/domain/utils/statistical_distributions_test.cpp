#include "domain/utils/statistical_distributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zedevid {
namespace {

using SD = StatisticalDistributions;

double exactCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The exact quantile by bisection on the library's erfc.
double exactInverse(double p) {
  double lo = -40, hi = 40;
  for (int i = 0; i < 300; ++i) (exactCdf((lo + hi) / 2) < p ? lo : hi) = (lo + hi) / 2;
  return (lo + hi) / 2;
}

TEST(StatisticalDistributions, NormalCdfIsWithinTheApproximationsError) {
  for (double x = -9.5; x <= 9.5; x += 0.125) {
    EXPECT_NEAR(SD::normalCdf(x), exactCdf(x), 1.5e-7) << x;
    EXPECT_NEAR(SD::normalCdf(x) + SD::normalCdf(-x), 1.0, 1e-15) << x;
  }
  EXPECT_EQ(SD::normalCdf(0.0), 0.5);
  EXPECT_EQ(SD::normalCdf(10.0), 1.0);
  EXPECT_EQ(SD::normalCdf(-10.0), 0.0);
  EXPECT_EQ(SD::normalCdf(std::numeric_limits<double>::infinity()), 1.0);
  EXPECT_EQ(SD::normalCdf(std::numeric_limits<double>::quiet_NaN()), 0.5);
}

TEST(StatisticalDistributions, NormalInverseCdfInvertsTheExactCdf) {
  // Central region, both tails and the break points between them.
  for (double p : {1e-12, 1e-6, 0.001, 0.02, 0.02425, 0.03, 0.1, 0.3, 0.5, 0.7, 0.9, 0.97, 0.97575, 0.98, 0.999, 1 - 1e-6}) {
    // Acklam's approximation has a relative error below 1.15e-9 over the whole range.
    const double exact = exactInverse(p);
    EXPECT_NEAR(SD::normalInverseCdf(p), exact, 1.2e-9 * std::abs(exact) + 1e-15) << p;
  }
  EXPECT_EQ(SD::normalInverseCdf(0.5), 0.0);
  EXPECT_EQ(SD::normalInverseCdf(0.0), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(SD::normalInverseCdf(-0.5), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(SD::normalInverseCdf(1.0), std::numeric_limits<double>::infinity());
  EXPECT_LT(SD::normalInverseCdf(0.3), 0.0);
}

TEST(StatisticalDistributions, ExpectedMaxSharpeOfTenTrials) {
  EXPECT_NEAR(SD::expectedMaxSharpe(), 1.5745983018549996, 1e-12);
  // The same quantity from the exact inverse: Acklam's approximation is good to about 1e-9.
  const double gamma = 0.5772156649015329;
  EXPECT_NEAR(SD::expectedMaxSharpe(),
              (1 - gamma) * exactInverse(0.9) + gamma * exactInverse(1 - 1 / (10 * std::exp(1.0))), 1e-8);
}

TEST(StatisticalDistributions, SamplePercentileInterpolates) {
  const std::vector<double> sorted{1, 2, 3, 4};
  struct Case {
    double q, expected;
  } cases[] = {{0.5, 2.5}, {0.25, 1.75}, {0.0, 1}, {1.0, 4}, {1.5, 4}, {-1, 1}, {1.0 / 3, 2}};
  for (const auto& c : cases) EXPECT_NEAR(SD::samplePercentile(sorted, c.q), c.expected, 1e-12) << c.q;
  EXPECT_EQ(SD::samplePercentile({}, 0.5), 0.0);
  EXPECT_EQ(SD::samplePercentile(std::vector<double>{7.5}, 0.9), 7.5);
  EXPECT_TRUE(std::isnan(SD::samplePercentile(sorted, std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace zedevid
