/*
 * Works out how many indicator rows fit a panel's legend box and which ids to show, as a pure
 * function of its arguments.
 */
#include "app/features/chart/application/legend_box_state.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

LegendBoxState LegendBoxState::compute(const std::vector<std::int64_t>& indicators, bool isExpanded, bool isMainPanel,
                                       bool showStrategyLegend, double panelHeight) {
  const std::size_t n = indicators.size();
  // Written as a negated comparison so that a NaN height also gives the hidden box.
  if ((n == 0 && !isMainPanel && !showStrategyLegend) || !(panelHeight > 0)) return LegendBoxState{};
  LegendBoxState s;
  s.visible = true;
  s.isExpanded = isExpanded;
  s.headerHeight = (isMainPanel ? 67.0 : 0.0) + (showStrategyLegend ? kRowHeight : 0.0);
  s.maxLegendHeight = std::min(0.38 * panelHeight, std::max(40.0 + s.headerHeight, panelHeight - 120.0));
  s.availableHeight = std::max(kRowHeight, s.maxLegendHeight - s.headerHeight);
  if (n <= 1 || static_cast<double>(n) * kRowHeight <= s.availableHeight) {
    s.maxVisibleRows = n;
  } else {
    // A main panel of 600 px without a strategy row has a 228 px box and 161 px for rows. Five
    // rows (140 px) fit; eight (224 px) do not, so floor(119 / 28) = 4 show and 4 are hidden.
    const double fit = std::floor((s.availableHeight - 42.0) / kRowHeight);
    s.maxVisibleRows = fit >= 1 ? static_cast<std::size_t>(fit) : 1;
  }
  s.hasOverflow = s.maxVisibleRows < n;
  const std::size_t shown = s.hasOverflow && !isExpanded ? s.maxVisibleRows : n;
  s.visibleIndicators.assign(indicators.begin(), indicators.begin() + static_cast<std::ptrdiff_t>(shown));
  s.hiddenCount = n - shown;
  return s;
}

}  // namespace zedevid
