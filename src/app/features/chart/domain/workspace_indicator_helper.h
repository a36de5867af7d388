#pragma once

// Keeps a chart's indicator list consistent with a strategy's. The two lists are edited apart, so
// one indicator can carry different ids on each side: entries are matched by id and, failing that,
// by kind (never by inputs). Both operations are pure: they return new lists and leave their
// arguments alone.

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/models/conditions/reason_string.h"
#include "domain/models/indicators/indicator_settings.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

struct MissingIndicatorsCheckResult {
  // The chart's list after re-keying: same length and order.
  std::vector<IndicatorSettings> alignedIndicators;
  bool wasRealigned = false;
  // To add to the chart, in the order found.
  std::vector<IndicatorSettings> missingIndicators;
  // Reasons reading missing or vanished indicators, once each, in first-seen order.
  std::vector<ReasonString> affectedReasons;
};

class WorkspaceIndicatorHelper {
 public:
  // `nowMicros` seeds the ids of indicators added for a kind a rule reads without an id (the time
  // in microseconds modulo 1,000,000); such an id never repeats one of the chart, the strategy or
  // another added indicator.
  static MissingIndicatorsCheckResult checkMissingIndicators(const std::vector<IndicatorSettings>& chart,
                                                             const StrategyByMarket& strategy, std::int64_t nowMicros);
  // The chart's new list when the active strategy goes from `previous` to `next`: the new
  // strategy's indicators are claimed or appended, those only the previous one used are dropped.
  // None when either strategy is absent or nothing changes.
  static std::optional<std::vector<IndicatorSettings>> alignAndSyncIndicators(
      const std::vector<IndicatorSettings>& chart, const StrategyByMarket* next, const StrategyByMarket* previous);
};

}  // namespace zedevid
