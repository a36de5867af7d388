#pragma once

// Conditions on the state of trading rather than the market: open positions, the deal direction in
// force at a candle, which reasons are met, the last closing reason, streaks, risk/reward ratios and
// pips of the open trade, stop and target touches, references to other composites, and a
// deterministic pseudo-random choice. They read trades and reasons through the engine interface, so
// during a replay they see the replay's own trades.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

struct TradeStateKind;

class TradeStateCondition final : public AtomicCondition {
 public:
  // `kind` is one of `tradeStateKinds()`.
  TradeStateCondition(const TradeStateKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);

  std::string_view className() const;
  std::vector<InputAtomicCondition> createDefaultInputs() const override;
  std::vector<IndicatorName> relatedIndicators() const override;

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const TradeStateKind* kind_;
};

// The class names of this family that this build evaluates.
std::span<const std::string_view> tradeStateConditionNames();
// The condition of that class name, or nullptr when the name is not one of them.
std::unique_ptr<AtomicCondition> makeTradeStateCondition(std::string_view className, ConditionEngine& engine,
                                                         AtomicConditionSettings settings);

// The integer mix behind the pseudo-random conditions: a number in [0, 1) fixed for `x`.
double randomUnit(std::int64_t x);

}  // namespace zedevid
