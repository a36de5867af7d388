/*
 * Answers yes/no signals from two structure indicators, the order block finder and the reversal
 * finder, with one table row per signal. A condition keeps a pointer to its row and takes its
 * name, related indicators and test from there, so a single class serves every signal. Evaluation
 * first checks the index against the condition's own feed; the row's test then looks up the
 * indicator, maps the index to that indicator's candles and asks it. A missing indicator or an
 * unmapped candle gives false.
 */
#include "domain/conditions/structure_signal_conditions.h"

#include <array>
#include <string>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/indicator_lookup.h"
#include "domain/indicators/structure/order_block_finder.h"
#include "domain/indicators/structure/reversal_finder_indicator.h"
#include "domain/conditions/condition_kind_table.h"

namespace zedevid {

struct StructureSignalKind {
  std::string_view name;
  // `a` is an index into `f` that `performEvaluation` has already range-checked.
  bool (*test)(const AtomicCondition& c, const CandlesFeed& f, std::int64_t a);
  std::vector<IndicatorName> (*related)();
};

namespace {

std::vector<IndicatorName> orderBlocks() { return {IndicatorName::orderBlockFinder}; }

// Both families are asked on the finder's own candles.
template <bool Bullish>
bool rebounds(const AtomicCondition& c, const CandlesFeed&, std::int64_t a) {
  const auto* finder = findIndicatorOf<OrderBlockFinder>(c);
  if (finder == nullptr) return false;
  const auto at = indicatorCandleAt(*finder, c, a);
  if (!at) return false;
  return Bullish ? finder->priceReboundsFromLastBullishOrderBlock(*at->feed, at->index)
                 : finder->priceReboundsFromLastBearishOrderBlock(*at->feed, at->index);
}

// Listed with no related kind, as the catalogue lists them.
std::vector<IndicatorName> noKinds() { return {}; }

// The direction is a template argument so that each instantiation fits the table's plain function
// pointer.
template <bool Long>
bool lastReversal(const AtomicCondition& c, const CandlesFeed&, std::int64_t a) {
  const auto* finder = findIndicatorOf<ReversalFinderIndicator>(c);
  if (finder == nullptr) return false;
  const auto at = indicatorCandleAt(*finder, c, a);
  if (!at) return false;
  return Long ? finder->lastReversalFinderIsLongSignal(at->index) : finder->lastReversalFinderIsShortSignal(at->index);
}

// Conditions hold the address of their row, so the rows need static storage and must not move.
const StructureSignalKind kStructureSignalKinds[] = {
    {"LastReversalFinderIsLongSignal", lastReversal<true>, noKinds},
    {"LastReversalFinderIsShortSignal", lastReversal<false>, noKinds},
    {"PriceReboundsFromLastBullishOrderBlock", rebounds<true>, orderBlocks},
    {"PriceReboundsFromLastBearishOrderBlock", rebounds<false>, orderBlocks},
};

// Built from the table above, so it has to stay below it.
const auto kStructureSignalNames = kindTableNames(kStructureSignalKinds);

}  // namespace

StructureSignalCondition::StructureSignalCondition(const StructureSignalKind& kind, ConditionEngine& engine,
                                                   AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)), kind_(&kind) {}

std::string_view StructureSignalCondition::className() const { return kind_->name; }

std::vector<IndicatorName> StructureSignalCondition::relatedIndicators() const { return kind_->related(); }

bool StructureSignalCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  const CandlesFeed& f = feed();
  // With 100 candles, 99 is the last index accepted; an empty feed refuses every index.
  if (index < 0 || index >= static_cast<std::int64_t>(f.length())) return false;
  return kind_->test(*this, f, index);
}

// The span views the static name list, so callers may keep it.
std::span<const std::string_view> structureSignalConditionNames() { return kStructureSignalNames; }

std::unique_ptr<AtomicCondition> makeStructureSignalCondition(std::string_view className, ConditionEngine& engine,
                                                              AtomicConditionSettings settings) {
  return makeFromKindTable<StructureSignalCondition>(kStructureSignalKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
