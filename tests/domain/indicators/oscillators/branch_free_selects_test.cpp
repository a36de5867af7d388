// The mask selects against the ternaries they stand for, bit for bit, over every pair from a set of
// values with both zeros, both infinities, NaN, subnormals and equal values.

#include "domain/indicators/oscillators/branch_free_selects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace zedevid::testing {
namespace {

std::uint64_t bitsOf(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

const std::vector<double>& selectValues() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  static const std::vector<double> values{0.0,  -0.0, 1.0,   -1.0,  0.5, 2.5, -2.5, 1e308, -1e308, inf, -inf,
                                          4e-320, -4e-320, 100.0, std::numeric_limits<double>::quiet_NaN()};
  return values;
}

TEST(BranchFreeSelects, GiveTheirTernariesBitForBit) {
  using namespace rolling_detail;
  std::size_t checked = 0;
  for (double a : selectValues()) {
    for (double b : selectValues()) {
      EXPECT_EQ(bitsOf(keptAbove(a, b)), bitsOf(a > b ? a : 0.0)) << a << " " << b;
      EXPECT_EQ(bitsOf(greaterOf(a, b)), bitsOf(a > b ? a : b)) << a << " " << b;
      EXPECT_EQ(bitsOf(lesserOf(a, b)), bitsOf(a < b ? a : b)) << a << " " << b;
      for (double x : {-0.0, 3.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(bitsOf(pickIfGreater(a, b, x, -7.0)), bitsOf(a > b ? x : -7.0)) << a << " " << b << " " << x;
        EXPECT_EQ(bitsOf(pickIfGreater(a, b, 0.0, x)), bitsOf(a > b ? 0.0 : x)) << a << " " << b << " " << x;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, selectValues().size() * selectValues().size());
}

}  // namespace
}  // namespace zedevid::testing
