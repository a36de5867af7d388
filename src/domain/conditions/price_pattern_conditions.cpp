#include "domain/conditions/price_pattern_conditions.h"

#include <array>
#include <string>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/indicator_lookup.h"
#include "domain/indicators/structure/candles_ratios_indicator.h"
#include "domain/indicators/structure/pin_bar_indicator.h"
#include "domain/conditions/condition_kind_table.h"

namespace zedevid {

namespace {

using PricePatternTest = bool (*)(const AtomicCondition& c, std::int64_t a);

template <typename K, bool (K::*Query)(std::int64_t) const>
bool ask(const AtomicCondition& c, std::int64_t a) {
  const K* k = findIndicatorOf<K>(c);
  return k != nullptr && inHistory(*k, a) && (k->*Query)(a);
}

}  // namespace

struct PricePatternKind {
  std::string_view name;
  IndicatorName reads;
  PricePatternTest test;
};

namespace {

const PricePatternKind kPricePatternKinds[] = {
    {"PinBarIsBullish", IndicatorName::pinBarIndicator, ask<PinBarIndicator, &PinBarIndicator::pinBarIsBullish>},
    {"PinBarIsBearish", IndicatorName::pinBarIndicator, ask<PinBarIndicator, &PinBarIndicator::pinBarIsBearish>},
    {"PinBarIsInverseBullish", IndicatorName::pinBarIndicator,
     ask<PinBarIndicator, &PinBarIndicator::pinBarIsInverseBullish>},
    {"PinBarIsInverseBearish", IndicatorName::pinBarIndicator,
     ask<PinBarIndicator, &PinBarIndicator::pinBarIsInverseBearish>},
    {"CandlesRatiosUpperWickIsGreaterThanLowerWick", IndicatorName::candlesRatios,
     ask<CandlesRatiosIndicator, &CandlesRatiosIndicator::upperWickRatioIsGreaterThanLowerWickRatio>},
    {"CandlesRatiosLowerWickIsGreaterThanUpperWick", IndicatorName::candlesRatios,
     ask<CandlesRatiosIndicator, &CandlesRatiosIndicator::lowerWickRatioIsGreaterThanUpperWickRatio>},
    {"CandlesRatiosBullishBodyRatioIsGreaterThanBearishBodyRatio", IndicatorName::candlesRatios,
     ask<CandlesRatiosIndicator, &CandlesRatiosIndicator::bullishBodyRatioIsGreaterThanBearishBodyRatio>},
    {"CandlesRatiosBearishBodyRatioIsGreaterThanBullishBodyRatio", IndicatorName::candlesRatios,
     ask<CandlesRatiosIndicator, &CandlesRatiosIndicator::bearishBodyRatioIsGreaterThanBullishBodyRatio>},
};

const auto kPricePatternNames = kindTableNames(kPricePatternKinds);

}  // namespace

PricePatternCondition::PricePatternCondition(const PricePatternKind& kind, ConditionEngine& engine,
                                             AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)), kind_(&kind) {}

std::string_view PricePatternCondition::className() const { return kind_->name; }

std::vector<IndicatorName> PricePatternCondition::relatedIndicators() const { return {kind_->reads}; }

bool PricePatternCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  return kind_->test(*this, index);
}

std::span<const std::string_view> pricePatternConditionNames() { return kPricePatternNames; }

std::unique_ptr<AtomicCondition> makePricePatternCondition(std::string_view className, ConditionEngine& engine,
                                                           AtomicConditionSettings settings) {
  return makeFromKindTable<PricePatternCondition>(kPricePatternKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
