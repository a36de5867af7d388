#include "domain/utils/financial_precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "domain/core/number_text.h"

namespace zedevid {
namespace {

constexpr double kFinancialPrecisionNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FinancialPrecision, DecimalPlacesOfAStep) {
  struct Case {
    double step;
    int expected;
  };
  const Case cases[] = {{0, 0},    {-1, 0}, {1, 0},    {10, 0},      {0.01, 2},   {1e-7, 7},
                        {2.5e-8, 9}, {12.5, 1}, {0.25, 2}, {1.5, 1}, {0.000001, 6}, {kFinancialPrecisionNaN, 0}};
  for (const auto& c : cases) EXPECT_EQ(FinancialPrecision::decimalPlaces(c.step), c.expected) << c.step;
}

TEST(FinancialPrecision, ClampOrderSize) {
  struct Case {
    double size, minSize, step;
    std::optional<double> maxSize;
    double expected;
  };
  const Case cases[] = {
      {0.0371, 0.01, 0.01, std::nullopt, 0.03},
      {0.29, 0.01, 0.01, std::nullopt, 0.29},
      {0.57, 0.01, 0.01, std::nullopt, 0.57},
      {1.13, 0.01, 0.01, std::nullopt, 1.13},
      {-3, 0.01, 0.01, std::nullopt, 0.01},
      {kFinancialPrecisionNaN, 0.01, 0.01, std::nullopt, 0.01},
      {kInf, 0.01, 0.01, std::nullopt, 0.01},
      {250, 0.01, 0.01, 100.0, 100.0},
      {0.004, 0.01, 0.01, std::nullopt, 0.01},
      {1.23456, 0.01, 0, std::nullopt, 1.23456},
      {0.123456789123, 0, 1e-10, std::nullopt, 0.12345679},
      {7.9, 1, 2, std::nullopt, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FinancialPrecision::clampOrderSize(c.size, c.minSize, c.step, c.maxSize), c.expected)
        << c.size << " step " << c.step;
  }
  // Floating-point noise of the step multiple is removed.
  EXPECT_EQ(formatDouble(FinancialPrecision::clampOrderSize(0.03, 0.01, 0.01)), "0.03");
}

TEST(FinancialPrecision, RoundToPip) {
  struct Case {
    double pips, expected;
  };
  const Case cases[] = {{12.34, 12.3}, {12.35, 12.4}, {-0.05, -0.1}, {0.0, 0.0}, {-12.36, -12.4}};
  for (const auto& c : cases) EXPECT_EQ(FinancialPrecision::roundToPip(c.pips), c.expected) << c.pips;
  EXPECT_EQ(FinancialPrecision::roundToPip(kInf), kInf);
  EXPECT_TRUE(std::isnan(FinancialPrecision::roundToPip(kFinancialPrecisionNaN)));
}

}  // namespace
}  // namespace zedevid
