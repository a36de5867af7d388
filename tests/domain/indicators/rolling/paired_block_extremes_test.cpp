// Two window extremes over one ring against a direct scan of each window, bit for bit: values on a
// coarse grid around zero (frequent ties, +0 and -0 both), windows from 0 up to longer than the
// other, through many rebuilds.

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

}  // namespace
}  // namespace zedevid::testing
