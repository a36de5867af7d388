/*
 * Matches strategy indicators against a shrinking copy of the chart's list, so one chart entry is
 * merged at most once, then appends what is left.
 */
#include "app/features/chart/domain/strategy_indicator_merge.h"

#include <algorithm>

namespace zedevid::chart {

std::vector<IndicatorSettings> mergeStrategyIndicators(const std::vector<IndicatorSettings>& chart,
                                                       const std::vector<IndicatorSettings>& strategy) {
  std::vector<IndicatorSettings> remaining = chart;
  std::vector<IndicatorSettings> result;
  result.reserve(chart.size() + strategy.size());
  for (const IndicatorSettings& s : strategy) {
    auto match = std::find_if(remaining.begin(), remaining.end(), [&](const IndicatorSettings& m) { return m.id == s.id; });
    if (match == remaining.end()) {
      match = std::find_if(remaining.begin(), remaining.end(),
                           [&](const IndicatorSettings& m) { return m.indicatorName == s.indicatorName; });
    }
    if (match == remaining.end()) {
      result.push_back(s);
      continue;
    }
    // The strategy's settings win; the chart supplies visibility, and a timeframe only when the
    // strategy sets none. Both are read before the erase, which invalidates `match`.
    IndicatorSettings merged = s;
    merged.isVisible = match->isVisible;
    if (!merged.timeframe) merged.timeframe = match->timeframe;
    remaining.erase(match);
    result.push_back(std::move(merged));
  }
  for (IndicatorSettings& m : remaining) {
    // If the chart held one id twice, the second copy is still here after the first was merged,
    // and is dropped.
    const bool taken = std::any_of(result.begin(), result.end(), [&](const IndicatorSettings& r) { return r.id == m.id; });
    if (!taken) result.push_back(std::move(m));
  }
  return result;
}

}  // namespace zedevid::chart
