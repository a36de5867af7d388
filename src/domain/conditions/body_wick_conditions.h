#pragma once

// Conditions on the body and the wicks of candles: one candle's body or wick share against a
// threshold, wick lengths in pips, body sizes against an older candle, wick shares over the last X
// candles and the wick direction. Range shares divide by the whole range (high - low), the
// "...WickSizeRatio" values by the two wicks together; a candle without range or without wicks has
// no share, and every comparison with it is false. Stateless; nothing fails or logs.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

struct BodyWickKind;

class BodyWickCondition final : public AtomicCondition {
 public:
  BodyWickCondition(const BodyWickKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);
  std::string_view className() const;
  bool testReadsCandlesOnly() const override { return true; }
  std::vector<InputAtomicCondition> createDefaultInputs() const override;

  // The "operator" and "value" inputs, read once (inputs never change): whether they make a
  // comparison, whether it is "greater than" (else "less than"), and the threshold.
  struct Comparison {
    bool valid = false;
    bool greater = false;
    double value = 0.0;
  };
  const Comparison& comparison() const { return comparison_; }

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const BodyWickKind* kind_;
  Comparison comparison_;
};

std::span<const std::string_view> bodyWickConditionNames();
std::unique_ptr<AtomicCondition> makeBodyWickCondition(std::string_view className, ConditionEngine& engine,
                                                       AtomicConditionSettings settings);

}  // namespace zedevid
