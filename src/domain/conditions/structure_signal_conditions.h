#pragma once

// Conditions on the signals of two structure detectors of the strategy: rebounds from the newest
// order block recorded by an order block finder, and the side of the newest reversal finder label.
// Each finds its indicator by the id in "indicatorId" and asks one question at the evaluated
// candle. Stateless; a missing input, indicator, block or label is not met.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

struct StructureSignalKind;

class StructureSignalCondition final : public AtomicCondition {
 public:
  StructureSignalCondition(const StructureSignalKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);
  std::string_view className() const;
  bool testReadsCandlesOnly() const override { return true; }
  std::vector<IndicatorName> relatedIndicators() const override;

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const StructureSignalKind* kind_;
};

std::span<const std::string_view> structureSignalConditionNames();
std::unique_ptr<AtomicCondition> makeStructureSignalCondition(std::string_view className, ConditionEngine& engine,
                                                              AtomicConditionSettings settings);

}  // namespace zedevid
