#include "app/features/strategies/domain/strategy_list_layout.h"

#include <cmath>

namespace zedevid {

ListHeaderArrangement listHeaderArrangement(ScreenType screen, double headerWidth) {
  if (screen == ScreenType::mobile) return ListHeaderArrangement::stacked;
  // A width that is not a number counts as unbounded: the buttons go below.
  return headerWidth >= kListHeaderBesideWidth ? ListHeaderArrangement::besideTitle : ListHeaderArrangement::belowTitle;
}

std::vector<ListHeaderButton> listHeaderOrder(ListHeaderArrangement arrangement) {
  using B = ListHeaderButton;
  switch (arrangement) {
    case ListHeaderArrangement::besideTitle: return {B::import, B::backup, B::createWithAi, B::create};
    case ListHeaderArrangement::belowTitle: return {B::create, B::createWithAi, B::import, B::backup};
    case ListHeaderArrangement::stacked: break;
  }
  return {B::createWithAi, B::create, B::import, B::backup};
}

int strategyGridColumns(double width) {
  if (!(width > kStrategyCardMaxWidth)) return 1;
  // n cards of at most 440 with n-1 gaps of 20 need n >= (width + 20) / 460.
  const double needed = (width + kStrategyGridSpacing) / (kStrategyCardMaxWidth + kStrategyGridSpacing);
  return static_cast<int>(std::ceil(needed - 1e-9));
}

int strategyCardHeight(ScreenType screen) {
  switch (screen) {
    case ScreenType::desktop: return 330;
    case ScreenType::tablet: return 340;
    case ScreenType::mobile: break;
  }
  return 355;
}

}  // namespace zedevid
