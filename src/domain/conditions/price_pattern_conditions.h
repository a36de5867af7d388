#pragma once

// Conditions that ask one question of a price-pattern indicator of the strategy (pin bars, and the
// other detectors as they come): the indicator is found by the id in "indicatorId" and must be of
// the kind the condition reads; the answer is the one recorded at the evaluated candle. Stateless;
// a missing input, indicator or recorded value is not met.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

struct PricePatternKind;

class PricePatternCondition final : public AtomicCondition {
 public:
  PricePatternCondition(const PricePatternKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);
  std::string_view className() const;
  bool testReadsCandlesOnly() const override { return true; }
  std::vector<IndicatorName> relatedIndicators() const override;

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const PricePatternKind* kind_;
};

std::span<const std::string_view> pricePatternConditionNames();
std::unique_ptr<AtomicCondition> makePricePatternCondition(std::string_view className, ConditionEngine& engine,
                                                           AtomicConditionSettings settings);

}  // namespace zedevid
