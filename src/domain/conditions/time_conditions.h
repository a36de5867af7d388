#pragma once

// Conditions on time rather than price. `CandleXTimePassed` is met once a given fraction of a
// candle's duration has elapsed at the moment the decision is taken: the engine's
// `decisionTime()`, which is the wall clock live and the close of the bar being decided during a
// replay, so that a replay meets it exactly where a live run would have. Stateless; the test never
// fails, an absent input or a candle outside the feed is simply not met.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

class CandleXTimePassed final : public AtomicCondition {
 public:
  CandleXTimePassed(ConditionEngine& engine, AtomicConditionSettings settings);

  // "value": the fraction of the candle's duration, 1.0 by default, from 0 to 1.
  std::vector<InputAtomicCondition> createDefaultInputs() const override;

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;
};

// The class names of this family that this build evaluates.
std::span<const std::string_view> timeConditionNames();
// The condition of that class name, or nullptr when the name is not one of them.
std::unique_ptr<AtomicCondition> makeTimeCondition(std::string_view className, ConditionEngine& engine,
                                                   AtomicConditionSettings settings);

}  // namespace zedevid
