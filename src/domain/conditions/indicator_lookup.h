#pragma once

// How an indicator-reading condition finds its indicator: the id in one of its inputs, looked up in
// the engine, of exactly the kind the condition reads, and a candle index inside the indicator's
// history. Any miss answers "no indicator", never an error; a condition never builds, feeds or
// reconfigures an indicator.

#include <cstdint>
#include <string_view>

#include "domain/conditions/atomic_condition.h"
#include "domain/conditions/condition_engine.h"
#include "domain/indicators/indicator.h"
#include "domain/indicators/plot_history.h"

namespace zedevid {

template <typename K>
const K* findIndicatorOf(const AtomicCondition& c, std::string_view title = "indicatorId") {
  const auto id = c.getInputValue<std::int64_t>(title);
  if (!id) return nullptr;
  return dynamic_cast<const K*>(c.engine().getIndicatorById(*id));
}

// Whether candles `index` to `index + older` all lie inside the indicator's history.
inline bool inHistory(const Indicator& indicator, std::int64_t index, std::int64_t older = 0) {
  const auto& history = indicator.curvesDataByIndex();
  return history && index >= 0 && index + older < static_cast<std::int64_t>(history->length());
}

}  // namespace zedevid
