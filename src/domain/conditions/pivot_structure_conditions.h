#pragma once

// Conditions on the market structure that a pivot high/low indicator of the strategy found: the last
// pivots and their classes, breaks of structure and changes of character, closes against pivots of
// a class, crosses of equal highs and lows, the last equal high or low, and the trend lines through
// the pivots. Each finds its indicator by the id in "indicatorId" and asks one question of the
// structure recorded at the evaluated candle, so it never sees a pivot confirmed later. Stateless;
// a missing input, indicator, pivot, marker or line is not met.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

struct PivotStructureKind;

class PivotStructureCondition final : public AtomicCondition {
 public:
  PivotStructureCondition(const PivotStructureKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);
  std::string_view className() const;
  bool testReadsCandlesOnly() const override { return true; }
  std::vector<InputAtomicCondition> createDefaultInputs() const override;
  std::vector<IndicatorName> relatedIndicators() const override { return {IndicatorName::pivotPointHighLow}; }

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const PivotStructureKind* kind_;
};

std::span<const std::string_view> pivotStructureConditionNames();
std::unique_ptr<AtomicCondition> makePivotStructureCondition(std::string_view className, ConditionEngine& engine,
                                                             AtomicConditionSettings settings);

}  // namespace zedevid
