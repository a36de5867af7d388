#pragma once

// How many indicator rows a panel's legend box shows: rows are 28 px each, the main panel keeps
// 67 px for its market header (and 28 more for a strategy row), 42 px are kept for the overflow
// toggle, and the box never takes more than 38 % of its panel.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zedevid {

struct LegendBoxState {
  static constexpr double kRowHeight = 28;

  bool visible = false;
  bool isExpanded = false;
  double headerHeight = 0;
  double maxLegendHeight = 0;
  double availableHeight = kRowHeight;
  std::size_t maxVisibleRows = 0;
  bool hasOverflow = false;
  std::size_t hiddenCount = 0;
  // Ids of the rows shown, in order.
  std::vector<std::int64_t> visibleIndicators;

  static LegendBoxState compute(const std::vector<std::int64_t>& indicators, bool isExpanded, bool isMainPanel,
                                bool showStrategyLegend, double panelHeight);
};

}  // namespace zedevid
