#pragma once

// How the list of the user's strategies lays itself out: where the header's buttons sit and in
// which order for the header's width, and how many cards a row of the grid holds and how tall they
// are for the screen's class.

#include <vector>

#include "app/core/theme/responsive.h"

namespace zedevid {

enum class ListHeaderArrangement {
  stacked,      // mobile: the create buttons across the width, then import and backup sharing a row
  besideTitle,  // the buttons at the right of the title, right-aligned
  belowTitle,   // the buttons below the title, from the left
};

enum class ListHeaderButton { import, backup, createWithAi, create };

inline constexpr double kListHeaderBesideWidth = 1300;
inline constexpr double kStrategyListMaxWidth = 1400;
inline constexpr double kStrategyCardMaxWidth = 440;
inline constexpr double kStrategyGridSpacing = 20;

ListHeaderArrangement listHeaderArrangement(ScreenType screen, double headerWidth);
// The buttons in reading order (the stacked form reads create with AI, create, import, backup).
std::vector<ListHeaderButton> listHeaderOrder(ListHeaderArrangement arrangement);
// The fewest columns that keep every card at most 440 wide with 20 between them; at least one.
int strategyGridColumns(double width);
int strategyCardHeight(ScreenType screen);

}  // namespace zedevid
