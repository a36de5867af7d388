/*
 * Checks how LegendBoxState::compute splits a panel's height between the header and the indicator
 * rows. A table of cases covers visibility, overflow and the counts of shown and hidden rows. One
 * case is then computed again to check the heights behind those counts and which id stays on
 * screen.
 */
#include "app/features/chart/application/legend_box_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zedevid {
namespace {

// Ids run from 1 to n, so the id of a shown row tells its place in the list.
std::vector<std::int64_t> lbsIds(std::size_t n) {
  std::vector<std::int64_t> ids;
  for (std::size_t i = 0; i < n; ++i) ids.push_back(static_cast<std::int64_t>(i + 1));
  return ids;
}

TEST(LegendBoxState, FitsTheRowsItsPanelHasRoomFor) {
  struct Case {
    std::string name;
    std::size_t indicators;
    bool expanded;
    bool main;
    bool strategy;
    double height;
    bool visible;
    std::size_t shown;
    std::size_t hidden;
    bool overflow;
  };
  // In the figures below, an overflowing list gives up 42 px of the available height before it is
  // divided into 28 px rows: 313 − 42 = 271 gives nine, while 57 − 42 = 15 gives zero and is
  // raised to one row.
  const std::vector<Case> cases = {
      // Header 95, maximum min(152, max(135, 280)) = 152, available 57: one row and five hidden.
      {"worked example", 6, false, true, true, 400, true, 1, 5, true},
      {"worked example expanded", 6, true, true, true, 400, true, 6, 0, true},
      {"one indicator never overflows", 1, false, true, true, 60, true, 1, 0, false},
      {"all fit", 3, false, false, false, 400, true, 3, 0, false},
      // Oscillator panel 150 px: maximum min(57, max(40, 30)) = 57; 3 × 28 > 57, ⌊15 / 28⌋ → 1.
      {"small oscillator panel", 3, false, false, false, 150, true, 1, 2, true},
      // A tall main panel: maximum min(380, max(107, 880)) = 380, available 313: ⌊271 / 28⌋ = 9.
      {"tall main panel", 12, false, true, false, 1000, true, 9, 3, true},
      {"empty oscillator panel", 0, false, false, false, 400, false, 0, 0, false},
      {"empty main panel still shows its header", 0, false, true, false, 400, true, 0, 0, false},
      {"no height", 4, false, true, false, 0, false, 0, 0, false},
      {"negative height", 4, false, true, false, -5, false, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = LegendBoxState::compute(lbsIds(c.indicators), c.expanded, c.main, c.strategy, c.height);
    EXPECT_EQ(s.visible, c.visible);
    EXPECT_EQ(s.visibleIndicators.size(), c.shown);
    EXPECT_EQ(s.hiddenCount, c.hidden);
    EXPECT_EQ(s.hasOverflow, c.overflow);
  }
  // The table compares only counts; here the kept row must be the first id, and 152 − 95 = 57 must
  // hold.
  const auto worked = LegendBoxState::compute(lbsIds(6), false, true, true, 400);
  EXPECT_DOUBLE_EQ(worked.headerHeight, 95);
  EXPECT_DOUBLE_EQ(worked.maxLegendHeight, 152);
  EXPECT_DOUBLE_EQ(worked.availableHeight, 57);
  EXPECT_EQ(worked.visibleIndicators, std::vector<std::int64_t>{1});
}

}  // namespace
}  // namespace zedevid
