#include "domain/conditions/pivot_structure_conditions.h"

#include <array>
#include <string>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/indicator_lookup.h"
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"
#include "domain/conditions/condition_kind_table.h"

namespace zedevid {

namespace {

using P = PivotPointHighLowIndicator;
using PivotStructureTest = bool (*)(const P& p, const CandlesFeed& f, std::int64_t a, const AtomicCondition& c);
using PivotStructureDefaults = std::vector<InputAtomicCondition> (*)();

std::vector<InputAtomicCondition> noPivotStructureInputs() { return {}; }
std::vector<InputAtomicCondition> adxDefaults() {
  InputAtomicCondition value;
  value.title = "value";
  value.type = InputType::double_;
  value.value = 25.0;
  return {value};
}

// The age rows need their minutes; without them they are not met.
template <bool HighToHigh>
bool createdLessThanXMinutesAgo(const P& p, const CandlesFeed& f, std::int64_t a, const AtomicCondition& c) {
  const auto minutes = c.getInputValue<std::int64_t>("value");
  if (!minutes) return false;
  return HighToHigh ? p.lastTrendLineFromHighToHighCreatedLessThanXMinutesAgo(f, a, *minutes)
                    : p.lastTrendLineFromLowToLowCreatedLessThanXMinutesAgo(f, a, *minutes);
}

template <bool High>
bool adxAboveX(const P& p, const CandlesFeed& f, std::int64_t a, const AtomicCondition& c) {
  const auto x = c.getInputValue<double>("value");
  if (!x) return false;
  return High ? p.priceReachedLastPivotHighAdxIsAboveX(f, a, *x) : p.priceReachedLastPivotLowAdxIsAboveX(f, a, *x);
}

}  // namespace

struct PivotStructureKind {
  std::string_view name;
  PivotStructureTest test;
  PivotStructureDefaults defaults;
};

namespace {

// One row per catalogue name and the structure query it asks.
#define ON_FEED(name, query) \
  {#name, [](const P& p, const CandlesFeed& f, std::int64_t a, const AtomicCondition&) { return p.query(f, a); }, noPivotStructureInputs}
#define AT_INDEX(name, query) \
  {#name, [](const P& p, const CandlesFeed&, std::int64_t a, const AtomicCondition&) { return p.query(a); }, noPivotStructureInputs}
#define WITH_CLOSE(name, query)                                                      \
  {#name, [](const P& p, const CandlesFeed& f, std::int64_t a, const AtomicCondition&) { \
     return p.query(a, f[a].close());                                                \
   },                                                                                \
   noPivotStructureInputs}
#define WITH_CANDLE(name, query)                                                     \
  {#name, [](const P& p, const CandlesFeed& f, std::int64_t a, const AtomicCondition&) { \
     return p.query(f[a], a);                                                        \
   },                                                                                \
   noPivotStructureInputs}

// clang-format off
const PivotStructureKind kPivotStructureKinds[] = {
    ON_FEED(CloseIsAboveLastHigh, breakOfStructureBullish),
    ON_FEED(PivotPointBreakOfStructureBullish, breakOfStructureBullish),
    ON_FEED(CloseIsBelowLastLow, breakOfStructureBearish),
    ON_FEED(PivotPointBreakOfStructureBearish, breakOfStructureBearish),
    ON_FEED(CloseIsAboveLastHighAndPrevNo, closeIsAboveLastHighAndPrevNo),
    ON_FEED(CloseIsBelowLastLowAndPrevNo, closeIsBelowLastLowAndPrevNo),
    ON_FEED(PivotPointChangeOfCharacterBullish, changeOfCharacterBullish),
    ON_FEED(PivotPointChangeOfCharacterBearish, changeOfCharacterBearish),
    ON_FEED(CloseIsAboveLastHigherHigh, closeIsAboveLastHigherHigh),
    ON_FEED(CloseIsAboveLastHigherHighAndPrevNo, closeIsAboveLastHigherHighAndPrevNo),
    ON_FEED(CloseIsAboveLastLowerHigh, closeIsAboveLastLowerHigh),
    ON_FEED(CloseIsAboveLastLowerHighAndPrevNo, closeIsAboveLastLowerHighAndPrevNo),
    ON_FEED(CloseIsBelowLastLowerHigh, closeIsBelowLastLowerHigh),
    ON_FEED(CloseIsAboveLastHigherLow, closeIsAboveLastHigherLow),
    ON_FEED(CloseIsBelowLastHigherLow, closeIsBelowLastHigherLow),
    ON_FEED(CloseIsBelowLastHigherLowAndPrevNo, closeIsBelowLastHigherLowAndPrevNo),
    ON_FEED(CloseIsBelowLastLowerLow, closeIsBelowLastLowerLow),
    ON_FEED(CloseIsBelowLastLowerLowAndPrevNo, closeIsBelowLastLowerLowAndPrevNo),
    ON_FEED(PriceReboundUpOnAPreviousHigh, priceReboundUpOnAPreviousHigh),
    ON_FEED(PriceReboundUpOnAPreviousHighNotRespected, priceReboundUpOnAPreviousHighNotRespected),
    ON_FEED(PriceReboundDownOnAPreviousHigh, priceReboundDownOnAPreviousHigh),
    ON_FEED(PriceReboundUpOnAPreviousLow, priceReboundUpOnAPreviousLow),
    ON_FEED(PriceReboundDownOnAPreviousLow, priceReboundDownOnAPreviousLow),
    ON_FEED(PriceReboundDownOnAPreviousLowNotRespected, priceReboundDownOnAPreviousLowNotRespected),
    ON_FEED(BullishRoleReversal, priceReboundUpOnAPreviousHigh),
    ON_FEED(BearishRoleReversal, priceReboundDownOnAPreviousLowNotRespected),
    ON_FEED(LastEqualHighPriceReboundUp, lastEqualHighPriceReboundUp),
    ON_FEED(LastEqualHighPriceReboundDown, lastEqualHighPriceReboundDown),
    ON_FEED(LastEqualLowPriceReboundUp, lastEqualLowPriceReboundUp),
    ON_FEED(LastEqualLowPriceReboundDown, lastEqualLowPriceReboundDown),
    ON_FEED(LastEqualHighContainCandleClose, lastEqualHighContainCandleClose),
    ON_FEED(LastEqualLowContainCandleClose, lastEqualLowContainCandleClose),
    ON_FEED(LastEqualHighContainsCandleUpperWick, lastEqualHighContainsCandleUpperWick),
    ON_FEED(LastEqualHighContainsCandleLowerWick, lastEqualHighContainsCandleLowerWick),
    ON_FEED(LastEqualLowContainsCandleUpperWick, lastEqualLowContainsCandleUpperWick),
    ON_FEED(LastEqualLowContainsCandleLowerWick, lastEqualLowContainsCandleLowerWick),
    ON_FEED(LastEqualHighCandleCloseIsAbove, lastEqualHighCandleCloseIsAbove),
    ON_FEED(LastEqualHighCandleCloseIsBelow, lastEqualHighCandleCloseIsBelow),
    ON_FEED(LastEqualLowCandleCloseIsAbove, lastEqualLowCandleCloseIsAbove),
    ON_FEED(LastEqualLowCandleCloseIsBelow, lastEqualLowCandleCloseIsBelow),
    ON_FEED(PriceIsAboveEqualHighsTheHighestPrice, priceIsAboveEqualHighsTheHighestPrice),
    ON_FEED(PriceIsBelowEqualHighsTheLowestPrice, priceIsBelowEqualHighsTheLowestPrice),
    ON_FEED(PriceIsAboveEqualLowsTheHighestPrice, priceIsAboveEqualLowsTheHighestPrice),
    ON_FEED(PriceIsBelowEqualLowsTheLowestPrice, priceIsBelowEqualLowsTheLowestPrice),
    ON_FEED(PriceIsAboveTrendLineFromHighToHigh, priceIsAboveTrendLineFromHighToHigh),
    ON_FEED(PriceIsBelowTrendLineFromHighToHigh, priceIsBelowTrendLineFromHighToHigh),
    ON_FEED(PriceIsAboveTrendLineFromLowToLow, priceIsAboveTrendLineFromLowToLow),
    ON_FEED(PriceIsBelowTrendLineFromLowToLow, priceIsBelowTrendLineFromLowToLow),
    AT_INDEX(LastPivotPointIsHigh, lastPivotPointIsHigh),
    AT_INDEX(LastPivotPointIsLow, lastPivotPointIsLow),
    AT_INDEX(LastPivotHighIsNewHigh, lastPivotHighIsNewHigh),
    AT_INDEX(LastPivotHighIsHigherHigh, lastPivotHighIsHigherHigh),
    AT_INDEX(LastPivotHighIsLowerHigh, lastPivotHighIsLowerHigh),
    AT_INDEX(LastPivotLowIsNewLow, lastPivotLowIsNewLow),
    AT_INDEX(LastPivotLowIsHigherLow, lastPivotLowIsHigherLow),
    AT_INDEX(LastPivotLowIsLowerLow, lastPivotLowIsLowerLow),
    AT_INDEX(LastTrendLineFromHighToHighIsPositive, lastTrendLineFromHighToHighIsPositive),
    AT_INDEX(LastTrendLineFromHighToHighIsNegative, lastTrendLineFromHighToHighIsNegative),
    AT_INDEX(LastTrendLineFromLowToLowIsPositive, lastTrendLineFromLowToLowIsPositive),
    AT_INDEX(LastTrendLineFromLowToLowIsNegative, lastTrendLineFromLowToLowIsNegative),
    WITH_CLOSE(LastPivotHighIsGreaterThanPrice, lastPivotHighIsGreaterThanPrice),
    WITH_CLOSE(LastPivotHighIsLessThanPrice, lastPivotHighIsLessThanPrice),
    WITH_CLOSE(LastPivotLowIsGreaterThanPrice, lastPivotLowIsGreaterThanPrice),
    WITH_CLOSE(LastPivotLowIsLessThanPrice, lastPivotLowIsLessThanPrice),
    WITH_CANDLE(LastPivotHighContainsPartiallyCandle, lastPivotHighContainsPartiallyCandle),
    WITH_CANDLE(LastPivotLowContainsPartiallyCandle, lastPivotLowContainsPartiallyCandle),
    WITH_CANDLE(LastPivotHighBelowPriceContainsPartiallyCandle, lastPivotHighBelowPriceContainsPartiallyCandle),
    WITH_CANDLE(LastPivotLowAbovePriceContainsPartiallyCandle, lastPivotLowAbovePriceContainsPartiallyCandle),
    {"LastTrendLineFromHighToHighCreatedLessThanXMinutesAgo", createdLessThanXMinutesAgo<true>, noPivotStructureInputs},
    {"LastTrendLineFromLowToLowCreatedLessThanXMinutesAgo", createdLessThanXMinutesAgo<false>, noPivotStructureInputs},
    {"PriceReachedLastPivotHighAdxIsAboveX", adxAboveX<true>, adxDefaults},
    {"PriceReachedLastPivotLowAdxIsAboveX", adxAboveX<false>, adxDefaults},
};
// clang-format on
#undef ON_FEED
#undef AT_INDEX
#undef WITH_CLOSE
#undef WITH_CANDLE

const auto kPivotStructureNames = kindTableNames(kPivotStructureKinds);

}  // namespace

PivotStructureCondition::PivotStructureCondition(const PivotStructureKind& kind, ConditionEngine& engine,
                                                 AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)), kind_(&kind) {}

std::string_view PivotStructureCondition::className() const { return kind_->name; }

std::vector<InputAtomicCondition> PivotStructureCondition::createDefaultInputs() const { return kind_->defaults(); }

bool PivotStructureCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  const auto* pivots = findIndicatorOf<PivotPointHighLowIndicator>(*this);
  if (pivots == nullptr) return false;
  // The structure is asked on the indicator's own candles.
  const auto at = indicatorCandleAt(*pivots, *this, index);
  return at && kind_->test(*pivots, *at->feed, at->index, *this);
}

std::span<const std::string_view> pivotStructureConditionNames() { return kPivotStructureNames; }

std::unique_ptr<AtomicCondition> makePivotStructureCondition(std::string_view className, ConditionEngine& engine,
                                                             AtomicConditionSettings settings) {
  return makeFromKindTable<PivotStructureCondition>(kPivotStructureKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
