// Two window extremes over one ring against a direct scan of each window, bit for bit: values on a
// coarse grid around zero (frequent ties, +0 and -0 both), windows from 0 up to longer than the
// other, through many rebuilds. The four windows of highs and lows the same way, through a long
// stretch of pushes of both prices, then pushes of one price alone among them, and after a clear.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "domain/indicators/rolling/paired_block_extremes.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

// The extreme of the newest `window` values and then x, scanning from the oldest and replacing
// only on a strictly better value: of equal values the oldest is kept.
template <typename Better>
double pairedExtremeByScan(const std::vector<double>& pushed, std::size_t window, double x) {
  const std::size_t first = pushed.size() > window ? pushed.size() - window : 0;
  bool any = false;
  double e = 0.0;
  for (std::size_t i = first; i < pushed.size(); ++i) {
    if (!any || Better{}(pushed[i], e)) e = pushed[i];
    any = true;
  }
  return !any || Better{}(x, e) ? x : e;
}

template <typename Better>
void checkPairedAgainstScans(std::size_t firstWindow, std::size_t secondWindow) {
  rolling_detail::PairedBlockExtremes<Better> paired(firstWindow, secondWindow);
  std::vector<double> pushed;
  const std::vector<ScriptBar> script = liveScript(firstWindow * 31 + secondWindow + 5, 1500);
  std::size_t k = 0;
  for (const ScriptBar& bar : script) {
    for (const double tick : bar.ticks) {
      if (!std::isfinite(tick)) continue;
      // Quarters around zero: ties are frequent, and -0 meets +0.
      double v = std::round((tick - 100.0) * 4) / 4;
      if (v == 0.0 && ++k % 2 == 0) v = -0.0;
      for (std::size_t w = 0; w < 2; ++w) {
        const std::size_t window = w == 0 ? firstWindow : secondWindow;
        const double expected = pairedExtremeByScan<Better>(pushed, window, v);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(paired.with(w, v)), std::bit_cast<std::uint64_t>(expected))
            << firstWindow << "/" << secondWindow << " window " << w << " after " << pushed.size();
      }
      paired.push(v);
      pushed.push_back(v);
    }
  }
  // A cleared pair starts empty again.
  paired.clear();
  EXPECT_EQ(paired.with(0, 2.5), 2.5);
  EXPECT_EQ(paired.with(1, -1.0), -1.0);
}

TEST(PairedBlockExtremes, EachWindowGivesTheScannedExtremeBitForBit) {
  const std::vector<std::pair<std::size_t, std::size_t>> windows{{0, 0}, {0, 4}, {1, 1}, {3, 7},
                                                                 {7, 3}, {19, 9}, {5, 5}, {1, 30}};
  for (const auto& [first, second] : windows) {
    checkPairedAgainstScans<rolling_detail::Greater>(first, second);
    checkPairedAgainstScans<rolling_detail::Less>(first, second);
  }
}

// Pushes of both prices for `joint` steps, then one in `oneSidedEvery` a high or a low alone.
void checkRangeAgainstScans(std::size_t firstWindow, std::size_t secondWindow, std::size_t joint,
                            std::size_t oneSidedEvery) {
  rolling_detail::PairedBlockRange range(firstWindow, secondWindow);
  std::vector<double> highs, lows;
  const std::vector<ScriptBar> script = liveScript(firstWindow * 17 + secondWindow + joint, 900);
  std::size_t step = 0;
  auto grid = [&step](double x) {
    double v = std::round(x * 4) / 4;  // quarters around zero: frequent ties
    return v == 0.0 && step % 2 == 0 ? -0.0 : v;
  };
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const ScriptBar& bar : script) {
    for (const double tick : bar.ticks) {
      if (!std::isfinite(tick)) continue;
      const double high = grid(tick - 99.5);
      const double low = grid(tick - 100.5);
      for (std::size_t w = 0; w < 2; ++w) {
        const std::size_t window = w == 0 ? firstWindow : secondWindow;
        ASSERT_EQ(bits(range.highestWith(w, high)),
                  bits(pairedExtremeByScan<rolling_detail::Greater>(highs, window, high)))
            << firstWindow << "/" << secondWindow << " highs, window " << w << " step " << step;
        ASSERT_EQ(bits(range.lowestWith(w, low)), bits(pairedExtremeByScan<rolling_detail::Less>(lows, window, low)))
            << firstWindow << "/" << secondWindow << " lows, window " << w << " step " << step;
      }
      const bool oneSided = step >= joint && step % oneSidedEvery == 0;
      if (oneSided && step % (2 * oneSidedEvery) == 0) {
        range.pushHigh(high);
        highs.push_back(high);
      } else if (oneSided) {
        range.pushLow(low);
        lows.push_back(low);
      } else {
        range.push(high, low);
        highs.push_back(high);
        lows.push_back(low);
      }
      ++step;
    }
  }
  ASSERT_GT(step, joint + 3 * oneSidedEvery) << "both kinds of push were checked";
  range.clear();
  EXPECT_EQ(range.highestWith(0, 2.5), 2.5);
  EXPECT_EQ(range.lowestWith(1, -1.0), -1.0);
  // A cleared range holds only what it takes next.
  range.push(3.0, 0.5);
  EXPECT_EQ(range.highestWith(0, 2.0), firstWindow == 0 ? 2.0 : 3.0);
  EXPECT_EQ(range.lowestWith(0, 2.0), firstWindow == 0 ? 2.0 : 0.5);
}

TEST(PairedBlockRange, EachWindowOfEachPriceGivesTheScannedExtremeBitForBit) {
  struct Case {
    std::size_t first, second, joint, oneSidedEvery;
  };
  const std::vector<Case> cases{{19, 9, 400, 7},  {9, 19, 0, 5}, {0, 4, 50, 3}, {1, 1, 10, 2},
                                {3, 7, 200, 11}, {5, 5, 60, 4}, {1, 30, 300, 13}, {0, 0, 0, 2}};
  for (const Case& c : cases) checkRangeAgainstScans(c.first, c.second, c.joint, c.oneSidedEvery);
}

}  // namespace
}  // namespace zedevid::testing
