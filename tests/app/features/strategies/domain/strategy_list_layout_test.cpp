// Where the strategy list's header puts its buttons and how its grid divides a width.

#include "app/features/strategies/domain/strategy_list_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace zedevid {
namespace {

// The width 1300 itself goes beside the title and 1299.5 does not, so the width is compared as it
// is, without rounding up. NaN fails every ordered comparison and has to land in the narrow
// layout. On mobile the width has no say: 1300 still stacks.
TEST(StrategyListLayout, TheHeaderGoesBesideTheTitleFrom1300OffMobile) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    ScreenType screen;
    double width;
    ListHeaderArrangement expected;
  } cases[] = {
      {ScreenType::desktop, 1299, ListHeaderArrangement::belowTitle},
      {ScreenType::desktop, 1299.5, ListHeaderArrangement::belowTitle},
      {ScreenType::desktop, 1300, ListHeaderArrangement::besideTitle},
      {ScreenType::desktop, 1400, ListHeaderArrangement::besideTitle},
      {ScreenType::tablet, 1300, ListHeaderArrangement::besideTitle},
      {ScreenType::tablet, 800, ListHeaderArrangement::belowTitle},
      {ScreenType::desktop, nan, ListHeaderArrangement::belowTitle},
      {ScreenType::mobile, 1300, ListHeaderArrangement::stacked},
      {ScreenType::mobile, 400, ListHeaderArrangement::stacked},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listHeaderArrangement(c.screen, c.width), c.expected) << static_cast<int>(c.screen) << " " << c.width;
  }
}

TEST(StrategyListLayout, EachArrangementHasItsButtonOrder) {
  using B = ListHeaderButton;
  // The orders turn on where Create goes: beside the title it comes last, below the title first,
  // and stacked it gives the first place to Create with AI.
  EXPECT_EQ(listHeaderOrder(ListHeaderArrangement::besideTitle), (std::vector<B>{B::import, B::backup, B::createWithAi, B::create}));
  EXPECT_EQ(listHeaderOrder(ListHeaderArrangement::belowTitle), (std::vector<B>{B::create, B::createWithAi, B::import, B::backup}));
  EXPECT_EQ(listHeaderOrder(ListHeaderArrangement::stacked), (std::vector<B>{B::createWithAi, B::create, B::import, B::backup}));
}

TEST(StrategyListLayout, ColumnsAreTheFewestThatKeepCardsAtMost440) {
  // width → columns, worked by hand: n columns are (width - 20(n-1)) / n wide.
  const std::pair<double, int> cases[] = {
      {0, 1},    {300, 1},  {440, 1},  {441, 2},  {900, 2},  {901, 3},  {920, 3},
      {1360, 3}, {1361, 4}, {1400, 4}, {1820, 4}, {1821, 5}, {-5, 1},
  };
  for (const auto& [width, columns] : cases) {
    EXPECT_EQ(strategyGridColumns(width), columns) << width;
    // At 900 two columns give (900 - 20) / 2 = 440, just allowed; one pixel more needs a third,
    // (901 - 40) / 3 = 287. This bound alone would also pass with too many columns, so the table's
    // counts hold the minimum.
    const double card = (width - kStrategyGridSpacing * (columns - 1)) / columns;
    if (width > 0) {
      EXPECT_LE(card, kStrategyCardMaxWidth) << width;
    }
  }
  // NaN needs its own way out, since converting it to an int is undefined.
  EXPECT_EQ(strategyGridColumns(std::numeric_limits<double>::quiet_NaN()), 1);
}

TEST(StrategyListLayout, CardsAreTallerOnSmallerScreens) {
  EXPECT_EQ(strategyCardHeight(ScreenType::desktop), 330);
  EXPECT_EQ(strategyCardHeight(ScreenType::tablet), 340);
  EXPECT_EQ(strategyCardHeight(ScreenType::mobile), 355);
}

}  // namespace
}  // namespace zedevid
