#include "domain/conditions/indicator_state_conditions.h"

#include <array>
#include <string>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/compare_operator.h"
#include "domain/conditions/indicator_lookup.h"
#include "domain/indicators/oscillators/qqe_mod_indicator.h"
#include "domain/indicators/oscillators/relative_strength_index.h"
#include "domain/indicators/oscillators/squeeze_index_indicator.h"
#include "domain/indicators/trend/chandelier_exit_indicator.h"
#include "domain/indicators/trend/single_line_average_indicators.h"
#include "domain/indicators/trend/super_trend_indicator.h"
#include "domain/conditions/condition_kind_table.h"

namespace zedevid {

namespace {

using Test = bool (*)(const AtomicCondition& c, const CandlesFeed& f, std::int64_t a);
using Defaults = std::vector<InputAtomicCondition> (*)();

InputAtomicCondition input(std::string title, InputType type, ConditionInputValue value,
                           std::optional<double> min = std::nullopt, std::optional<double> max = std::nullopt) {
  InputAtomicCondition i;
  i.title = std::move(title);
  i.type = type;
  i.value = std::move(value);
  i.minValue = min;
  i.maxValue = max;
  return i;
}

template <typename K>
const K* indicatorAt(const AtomicCondition& c, std::int64_t a) {
  const K* k = findIndicatorOf<K>(c);
  return k != nullptr && inHistory(*k, a) ? k : nullptr;
}

template <typename K, bool (K::*Query)(const CandlesFeed&, std::int64_t) const>
bool onFeed(const AtomicCondition& c, const CandlesFeed& f, std::int64_t a) {
  const K* k = indicatorAt<K>(c, a);
  return k != nullptr && (k->*Query)(f, a);
}

template <typename K, bool (K::*Query)(std::int64_t) const>
bool atIndex(const AtomicCondition& c, const CandlesFeed&, std::int64_t a) {
  const K* k = indicatorAt<K>(c, a);
  return k != nullptr && (k->*Query)(a);
}

// The extreme of the asked wave against the threshold; only greaterThan and lessThan compare.
bool rsiTippingPoint(const AtomicCondition& c, const CandlesFeed&, std::int64_t a) {
  const auto* rsi = indicatorAt<RelativeStrengthIndex>(c, a);
  const auto text = c.getInputValue<std::string>("operator");
  const auto threshold = c.getInputValue<double>("threshold");
  const auto waveNumber = c.getInputValue<std::int64_t>("waveNumber");
  if (rsi == nullptr || !text || !threshold || !waveNumber) return false;
  const auto op = readCompareOperator(*text);
  if (op != CompareOperator::greaterThan && op != CompareOperator::lessThan) return false;
  const bool above = c.getInputValue<std::string>("aboveSma") == std::string("true");
  const auto wave = rsi->waveIndexesStartAndEnd(above, a, *waveNumber);
  if (!wave) return false;
  const auto extreme = rsi->waveIndexAndMaxMinValue(wave->value, wave->key, above);
  if (!extreme) return false;
  return op == CompareOperator::greaterThan ? extreme->value > *threshold : extreme->value < *threshold;
}

// Some candle from a + count down to a read the level and overlaps candle a's range.
template <bool Overbought>
bool reachedRsiLevel(const AtomicCondition& c, const CandlesFeed& f, std::int64_t a) {
  const auto* rsi = indicatorAt<RelativeStrengthIndex>(c, a);
  const auto level = c.getInputValue<double>("value");
  const auto count = c.getInputValue<std::int64_t>("countLookingStartIndex");
  if (rsi == nullptr || !level || !count || *count < 0) return false;
  const auto n = static_cast<std::int64_t>(f.length());
  for (std::int64_t k = a + *count; k >= a; --k) {
    if (k >= n || !inHistory(*rsi, k)) continue;
    const auto v = rsi->getRSIValue(k);
    if (!v) continue;
    const bool reached = Overbought ? *v >= *level : *v <= *level;
    if (reached && f[a].high() > f[k].low() && f[a].low() < f[k].high()) return true;
  }
  return false;
}

bool ceDurationLongerThan(const AtomicCondition& c, const CandlesFeed& f, std::int64_t a) {
  const auto* ce = indicatorAt<ChandelierExitIndicator>(c, a);
  const auto value = c.getInputValue<std::int64_t>("value");
  if (ce == nullptr || !value) return false;
  return minutes(*value) < ce->getCurrentTrendDuration(f, a);
}

std::vector<InputAtomicCondition> none() { return {}; }
std::vector<InputAtomicCondition> tippingDefaults() {
  return {input("operator", InputType::compareOperator, std::string("greaterThan")),
          input("threshold", InputType::double_, 0.0), input("aboveSma", InputType::boolean, false),
          input("waveNumber", InputType::integer, std::int64_t{1})};
}
std::vector<InputAtomicCondition> overboughtDefaults() {
  return {input("value", InputType::double_, 74.0, 0.0, 100.0),
          input("countLookingStartIndex", InputType::integer, std::int64_t{3}, 0.0, 999.0)};
}
std::vector<InputAtomicCondition> oversoldDefaults() {
  return {input("value", InputType::double_, 26.0, 0.0, 100.0),
          input("countLookingStartIndex", InputType::integer, std::int64_t{3}, 0.0, 999.0)};
}
std::vector<InputAtomicCondition> minutesDefaults() { return {input("value", InputType::integer, std::int64_t{0})}; }

using R = RelativeStrengthIndex;
using CE = ChandelierExitIndicator;
using ST = SuperTrendIndicator;
using Q = QQEModIndicator;

}  // namespace

struct IndicatorStateKind {
  std::string_view name;
  IndicatorName reads;
  Test test;
  Defaults defaults;
};

namespace {

const IndicatorStateKind kKinds[] = {
    {"RsiIsBearishDivergence", IndicatorName::relativeStrengthIndex, onFeed<R, &R::rsiIsBearishDivergence>, none},
    {"RsiIsBullishDivergence", IndicatorName::relativeStrengthIndex, onFeed<R, &R::rsiIsBullishDivergence>, none},
    {"LastRsiDivergenceIsBullish", IndicatorName::relativeStrengthIndex, onFeed<R, &R::lastDivergenceIsBullish>, none},
    {"LastRsiDivergenceIsBearish", IndicatorName::relativeStrengthIndex, onFeed<R, &R::lastDivergenceIsBearish>, none},
    {"RsiIsProbableBullishDivergence", IndicatorName::relativeStrengthIndex,
     onFeed<R, &R::rsiIsProbableBullishDivergence>, none},
    {"RsiIsProbableBearishDivergence", IndicatorName::relativeStrengthIndex,
     onFeed<R, &R::rsiIsProbableBearishDivergence>, none},
    {"RsiTippingPointCompare", IndicatorName::relativeStrengthIndex, rsiTippingPoint, tippingDefaults},
    {"ReachedRsiPreviousOverbought", IndicatorName::relativeStrengthIndex, reachedRsiLevel<true>, overboughtDefaults},
    {"ReachedRsiPreviousOversold", IndicatorName::relativeStrengthIndex, reachedRsiLevel<false>, oversoldDefaults},
    {"CeCloseIsAbovePriceLevelOfLastSwitch", IndicatorName::chandelierExit,
     onFeed<CE, &CE::ceCloseIsAbovePriceLevelOfLastSwitch>, none},
    {"CeCloseIsBelowPriceLevelOfLastSwitch", IndicatorName::chandelierExit,
     onFeed<CE, &CE::ceCloseIsBelowPriceLevelOfLastSwitch>, none},
    {"ChandelierExitDurationIsGreaterThanXMinutes", IndicatorName::chandelierExit, ceDurationLongerThan,
     minutesDefaults},
    {"WickCrossedAndBodyIsAboveUpperTrend", IndicatorName::superTrend,
     onFeed<ST, &ST::wickCrossedAndBodyIsAboveUpperTrend>, none},
    {"WickCrossedAndBodyIsBelowLowerTrend", IndicatorName::superTrend,
     onFeed<ST, &ST::wickCrossedAndBodyIsBelowLowerTrend>, none},
    // Two spellings of the QQE Mod first-bar tests are stored; both evaluate the same test.
    {"QqeModIsFirstBlueBar", IndicatorName::qqeMod, atIndex<Q, &Q::isQQeFirstBlueBar>, none},
    {"QqeModIsFirstRedBar", IndicatorName::qqeMod, atIndex<Q, &Q::isQQeFirstRedBar>, none},
    {"QqemodIsFirstBlueBar", IndicatorName::qqeMod, atIndex<Q, &Q::isQQeFirstBlueBar>, none},
    {"QqemodIsFirstRedBar", IndicatorName::qqeMod, atIndex<Q, &Q::isQQeFirstRedBar>, none},
    {"SqueezeIndexIsIncreasing", IndicatorName::squeezeIndex,
     atIndex<SqueezeIndexIndicator, &SqueezeIndexIndicator::squeezeIndexIsIncreasing>, none},
    {"CandleGoesThroughZlsma", IndicatorName::zlsma, onFeed<ZLSMAIndicator, &ZLSMAIndicator::zlsmaThroughCloseCandle>,
     none},
};

const auto kNames = kindTableNames(kKinds);

}  // namespace

IndicatorStateCondition::IndicatorStateCondition(const IndicatorStateKind& kind, ConditionEngine& engine,
                                                 AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)), kind_(&kind) {}

std::string_view IndicatorStateCondition::className() const { return kind_->name; }

std::vector<InputAtomicCondition> IndicatorStateCondition::createDefaultInputs() const { return kind_->defaults(); }

std::vector<IndicatorName> IndicatorStateCondition::relatedIndicators() const { return {kind_->reads}; }

bool IndicatorStateCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  const CandlesFeed& f = feed();
  if (index < 0 || index >= static_cast<std::int64_t>(f.length())) return false;
  return kind_->test(*this, f, index);
}

std::span<const std::string_view> indicatorStateConditionNames() { return kNames; }

std::unique_ptr<AtomicCondition> makeIndicatorStateCondition(std::string_view className, ConditionEngine& engine,
                                                             AtomicConditionSettings settings) {
  return makeFromKindTable<IndicatorStateCondition>(kKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
