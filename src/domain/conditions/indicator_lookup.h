#pragma once

// How an indicator-reading condition finds its indicator: the id in one of its inputs, looked up in
// the engine, of exactly the kind the condition reads, and a candle index inside the indicator's
// history. Any miss answers "no indicator", never an error; a condition never builds, feeds or
// reconfigures an indicator.

#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/candles/candles_feed.h"

#include "domain/conditions/atomic_condition.h"
#include "domain/conditions/condition_engine.h"
#include "domain/indicators/indicator.h"
#include "domain/indicators/plot_history.h"

namespace zedevid {

template <typename K>
const K* findIndicatorOf(const AtomicCondition& c, std::string_view title = "indicatorId") {
  return static_cast<const K*>(c.indicatorOf(title, typeid(K), [](const Indicator* i) -> const void* {
    return dynamic_cast<const K*>(i);
  }));
}

// Whether candles `index` to `index + older` all lie inside the indicator's history.
inline bool inHistory(const Indicator& indicator, std::int64_t index, std::int64_t older = 0) {
  const auto& history = indicator.curvesDataByIndex();
  return history && index >= 0 && index + older < static_cast<std::int64_t>(history->length());
}

// The candle of the indicator's own feed that a base candle reads, and that feed. On the base
// timeframe that is the base candle itself. On another timeframe it is the newest candle that had
// closed when the base candle opened (the forming one for the forming base candle), as a curve
// value reads it; none before the first such candle, without the timeframe's feed or outside the
// indicator's history.
struct IndicatorCandle {
  const CandlesFeed* feed = nullptr;
  std::int64_t index = 0;
};

inline std::optional<IndicatorCandle> indicatorCandleAt(const Indicator& indicator, const AtomicCondition& c,
                                                        std::int64_t index) {
  const CandlesFeed& base = c.engine().candlesFeed();
  if (index < 0 || index >= static_cast<std::int64_t>(base.length())) return std::nullopt;
  IndicatorCandle at{&base, index};
  const std::optional<Resolution>& timeframe = indicator.timeframe();
  if (timeframe && timeframe != c.engine().resolution()) {
    const CandlesFeed* own = indicator.feed() != nullptr && indicator.feed() != &base ? indicator.feed()
                                                                                      : c.engine().resolutionFeed(*timeframe);
    if (own == nullptr || own->isEmpty()) return std::nullopt;
    at = IndicatorCandle{own, indicator.getMappedIndex(index, index > 0)};
    if (at.index < 0 || at.index >= static_cast<std::int64_t>(own->length())) return std::nullopt;
  }
  if (!inHistory(indicator, at.index)) return std::nullopt;
  return at;
}

}  // namespace zedevid
