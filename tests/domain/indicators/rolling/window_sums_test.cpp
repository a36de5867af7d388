// The run of full-window bars in one call against the same bars added one by one: the sums it
// gives, where it stops, and the state it leaves for later adds, through warm-up, gaps and the
// periodic re-add; and the sums against a plain scan of the window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "domain/indicators/rolling/window_sums.h"

namespace zedevid::testing {
namespace {

using ThreeLaneSums = rolling_detail::WindowSums<3>;

bool sameSumBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool holdsFullFiniteWindow(const ThreeLaneSums& s) { return s.pending() && s.count() == s.capacity(); }

TEST(WindowSums, FullBarsInOneCallAreTheAddsOfThemBitForBit) {
  struct Case {
    std::size_t capacity;
    std::size_t warmUp;             // bars added one by one first
    std::vector<std::size_t> gaps;  // bars (from the first) with a lane that is no number
    std::size_t bars;
  };
  const Case cases[] = {
      {1, 1, {}, 3000},               // every bar the whole window; re-adds every 1024
      {5, 2, {}, 40},                 // bars of a window still filling stop it, one by one
      {5, 4, {}, 40},                 // the window fills on the first bar
      {3, 3, {0}, 50},                // a gap first
      {7, 9, {20, 21, 35}, 90},       // gaps stop it on the bar they are, single and in a row
      {40, 60, {700, 1500}, 2600},    // re-adds across gaps
      {1500, 1600, {2000}, 4700},     // a window over the re-add interval
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    std::vector<ThreeLaneSums::Values> values;
    for (std::size_t i = 0; i < c.warmUp + c.bars; ++i) {
      const double t = static_cast<double>(i);
      // Magnitudes far apart, so the running sums lose low bits the re-adds then restore.
      values.push_back({100.0 * std::sin(t * 0.37), 0.001 * t + 1e-9 * std::cos(t), 1e7 * (1.5 + std::cos(t * 1.3))});
    }
    for (std::size_t g : c.gaps) values[c.warmUp + g][1] = nan;

    ThreeLaneSums run(c.capacity);
    ThreeLaneSums byAdd(c.capacity);
    for (std::size_t i = 0; i < c.warmUp; ++i) {
      run.add(true, values[i]);
      byAdd.add(true, values[i]);
    }
    std::size_t next = c.warmUp;
    std::size_t calls = 0;
    while (next < values.size()) {
      ++calls;
      std::vector<ThreeLaneSums::Values> given;
      const std::size_t from = next;
      const std::size_t n = run.addFullBars(
          values.size() - from, [&](std::size_t i) { return values[from + i]; },
          [&](std::size_t i, const ThreeLaneSums::Values& sums) {
            ASSERT_EQ(i, given.size());
            given.push_back(sums);
          });
      ASSERT_EQ(n, given.size());
      for (std::size_t i = 0; i < n; ++i) {
        byAdd.add(true, values[from + i]);
        ASSERT_TRUE(holdsFullFiniteWindow(byAdd)) << "bar " << from + i;
        for (std::size_t k = 0; k < 3; ++k) {
          ASSERT_TRUE(sameSumBits(given[i][k], byAdd.current(k))) << "bar " << from + i << " lane " << k;
        }
        // A plain scan of the window, oldest first.
        const std::size_t newest = from + i;
        for (std::size_t k = 0; k < 3; ++k) {
          double total = 0.0;
          std::size_t taken = 0;
          for (std::size_t j = newest + 1; j-- > 0 && taken < c.capacity;) {
            if (!std::isfinite(values[j][1])) continue;
            total += values[j][k];
            ++taken;
          }
          ASSERT_EQ(taken, c.capacity);
          ASSERT_NEAR(given[i][k], total, 1e-6 * (1.0 + std::abs(total))) << "bar " << newest << " lane " << k;
        }
      }
      next = from + n;
      if (next == values.size()) break;
      // The bar that stopped it was taken as an add takes it.
      byAdd.add(true, values[next]);
      ASSERT_FALSE(holdsFullFiniteWindow(byAdd)) << "bar " << next;
      ASSERT_EQ(run.pending(), byAdd.pending()) << "bar " << next;
      ASSERT_EQ(run.count(), byAdd.count()) << "bar " << next;
      ++next;
    }
    const std::size_t filling = c.capacity > c.warmUp + 1 ? c.capacity - 1 - c.warmUp : 0;
    EXPECT_EQ(calls, c.gaps.size() + 1 + filling);
    // Later adds, a replacement and new bars, go on from the same state.
    const ThreeLaneSums::Values other{3.5, -2.25, 1e6};
    for (bool isNew : {false, true, false, true}) {
      run.add(isNew, other);
      byAdd.add(isNew, other);
      ASSERT_EQ(run.pending(), byAdd.pending());
      ASSERT_EQ(run.count(), byAdd.count());
      for (std::size_t k = 0; k < 3; ++k) ASSERT_TRUE(sameSumBits(run.current(k), byAdd.current(k))) << k;
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
