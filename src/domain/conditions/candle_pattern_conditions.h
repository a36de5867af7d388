#pragma once

// Conditions on the direction or shape of one candle or a short run of candles, read from the
// evaluated candle towards older ones.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

struct CandlePatternKind;

class CandlePatternCondition final : public AtomicCondition {
 public:
  CandlePatternCondition(const CandlePatternKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);

  std::string_view className() const;
  bool testReadsCandlesOnly() const override { return true; }
  std::vector<IndicatorName> relatedIndicators() const override;

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const CandlePatternKind* kind_;
};

// The class names of this family that this build evaluates.
std::span<const std::string_view> candlePatternConditionNames();
std::unique_ptr<AtomicCondition> makeCandlePatternCondition(std::string_view className, ConditionEngine& engine,
                                                            AtomicConditionSettings settings);

}  // namespace zedevid
