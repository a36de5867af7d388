#include "domain/conditions/indicator_state_conditions.h"

#include <algorithm>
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

using IndicatorStateTest = bool (*)(const AtomicCondition& c, const CandlesFeed& f, std::int64_t a);
using IndicatorStateDefaults = std::vector<InputAtomicCondition> (*)();

InputAtomicCondition indicatorStateInput(std::string title, InputType type, ConditionInputValue value,
                           std::optional<double> min = std::nullopt, std::optional<double> max = std::nullopt) {
  InputAtomicCondition i;
  i.title = std::move(title);
  i.type = type;
  i.value = std::move(value);
  i.minValue = min;
  i.maxValue = max;
  return i;
}

// The indicator and the candle of its own feed that base candle `a` reads (`f` and `a` are moved
// onto the indicator's timeframe), or null.
template <typename K>
const K* indicatorAt(const AtomicCondition& c, const CandlesFeed*& f, std::int64_t& a) {
  const K* k = findIndicatorOf<K>(c);
  if (k == nullptr) return nullptr;
  const auto at = indicatorCandleAt(*k, c, a);
  if (!at) return nullptr;
  f = at->feed;
  a = at->index;
  return k;
}

template <typename K, bool (K::*Query)(const CandlesFeed&, std::int64_t) const>
bool onFeed(const AtomicCondition& c, const CandlesFeed& base, std::int64_t a) {
  const CandlesFeed* f = &base;
  const K* k = indicatorAt<K>(c, f, a);
  return k != nullptr && (k->*Query)(*f, a);
}

template <typename K, bool (K::*Query)(std::int64_t) const>
bool atIndex(const AtomicCondition& c, const CandlesFeed& base, std::int64_t a) {
  const CandlesFeed* f = &base;
  const K* k = indicatorAt<K>(c, f, a);
  return k != nullptr && (k->*Query)(a);
}

// The extreme of the asked wave against the threshold; only greaterThan and lessThan compare.
bool rsiTippingPoint(const AtomicCondition& c, const CandlesFeed& base, std::int64_t a) {
  const CandlesFeed* f = &base;
  const auto* rsi = indicatorAt<RelativeStrengthIndex>(c, f, a);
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
bool reachedRsiLevel(const AtomicCondition& c, const CandlesFeed& base, std::int64_t a) {
  const CandlesFeed* own = &base;
  const auto* rsi = indicatorAt<RelativeStrengthIndex>(c, own, a);
  const CandlesFeed& f = *own;
  const auto& state = static_cast<const IndicatorStateCondition&>(c);
  const std::optional<double>& level = state.levelInput();
  const std::optional<std::int64_t>& count = state.countInput();
  if (rsi == nullptr || !level || !count || *count < 0) return false;
  const auto n = static_cast<std::int64_t>(f.length());
  // The line read straight when "RSI" names one curve, as the indicator's own lookup finds it.
  const std::shared_ptr<PlotHistory>& history = rsi->curvesDataByIndex();
  const PlotHistory::CurveId curve = state.uniqueCurve(history, "RSI");
  // Candles past the feed or the history are skipped.
  const std::int64_t last = std::min(n, history ? static_cast<std::int64_t>(history->length()) : 0) - 1;
  const Candle& at = f[a];
  for (std::int64_t k = std::min(a + *count, last); k >= a; --k) {
    const auto v = curve != PlotHistory::kNoCurve ? history->value(k, curve) : rsi->getRSIValue(k);
    if (!v) continue;
    const bool reached = Overbought ? *v >= *level : *v <= *level;
    if (reached && at.high() > f[k].low() && at.low() < f[k].high()) return true;
  }
  return false;
}

bool ceDurationLongerThan(const AtomicCondition& c, const CandlesFeed& base, std::int64_t a) {
  const CandlesFeed* f = &base;
  const auto* ce = indicatorAt<ChandelierExitIndicator>(c, f, a);
  const auto value = c.getInputValue<std::int64_t>("value");
  if (ce == nullptr || !value) return false;
  return minutes(*value) < ce->getCurrentTrendDuration(*f, a);
}

std::vector<InputAtomicCondition> noIndicatorStateInputs() { return {}; }
std::vector<InputAtomicCondition> tippingDefaults() {
  return {indicatorStateInput("operator", InputType::compareOperator, std::string("greaterThan")),
          indicatorStateInput("threshold", InputType::double_, 0.0), indicatorStateInput("aboveSma", InputType::boolean, false),
          indicatorStateInput("waveNumber", InputType::integer, std::int64_t{1})};
}
std::vector<InputAtomicCondition> overboughtDefaults() {
  return {indicatorStateInput("value", InputType::double_, 74.0, 0.0, 100.0),
          indicatorStateInput("countLookingStartIndex", InputType::integer, std::int64_t{3}, 0.0, 999.0)};
}
std::vector<InputAtomicCondition> oversoldDefaults() {
  return {indicatorStateInput("value", InputType::double_, 26.0, 0.0, 100.0),
          indicatorStateInput("countLookingStartIndex", InputType::integer, std::int64_t{3}, 0.0, 999.0)};
}
std::vector<InputAtomicCondition> minutesDefaults() { return {indicatorStateInput("value", InputType::integer, std::int64_t{0})}; }

using R = RelativeStrengthIndex;
using CE = ChandelierExitIndicator;
using ST = SuperTrendIndicator;
using Q = QQEModIndicator;

}  // namespace

struct IndicatorStateKind {
  std::string_view name;
  IndicatorName reads;
  IndicatorStateTest test;
  IndicatorStateDefaults defaults;
};

namespace {

const IndicatorStateKind kIndicatorStateKinds[] = {
    {"RsiIsBearishDivergence", IndicatorName::relativeStrengthIndex, onFeed<R, &R::rsiIsBearishDivergence>, noIndicatorStateInputs},
    {"RsiIsBullishDivergence", IndicatorName::relativeStrengthIndex, onFeed<R, &R::rsiIsBullishDivergence>, noIndicatorStateInputs},
    {"LastRsiDivergenceIsBullish", IndicatorName::relativeStrengthIndex, onFeed<R, &R::lastDivergenceIsBullish>, noIndicatorStateInputs},
    {"LastRsiDivergenceIsBearish", IndicatorName::relativeStrengthIndex, onFeed<R, &R::lastDivergenceIsBearish>, noIndicatorStateInputs},
    {"RsiIsProbableBullishDivergence", IndicatorName::relativeStrengthIndex,
     onFeed<R, &R::rsiIsProbableBullishDivergence>, noIndicatorStateInputs},
    {"RsiIsProbableBearishDivergence", IndicatorName::relativeStrengthIndex,
     onFeed<R, &R::rsiIsProbableBearishDivergence>, noIndicatorStateInputs},
    {"RsiTippingPointCompare", IndicatorName::relativeStrengthIndex, rsiTippingPoint, tippingDefaults},
    {"ReachedRsiPreviousOverbought", IndicatorName::relativeStrengthIndex, reachedRsiLevel<true>, overboughtDefaults},
    {"ReachedRsiPreviousOversold", IndicatorName::relativeStrengthIndex, reachedRsiLevel<false>, oversoldDefaults},
    {"CeCloseIsAbovePriceLevelOfLastSwitch", IndicatorName::chandelierExit,
     onFeed<CE, &CE::ceCloseIsAbovePriceLevelOfLastSwitch>, noIndicatorStateInputs},
    {"CeCloseIsBelowPriceLevelOfLastSwitch", IndicatorName::chandelierExit,
     onFeed<CE, &CE::ceCloseIsBelowPriceLevelOfLastSwitch>, noIndicatorStateInputs},
    {"ChandelierExitDurationIsGreaterThanXMinutes", IndicatorName::chandelierExit, ceDurationLongerThan,
     minutesDefaults},
    {"WickCrossedAndBodyIsAboveUpperTrend", IndicatorName::superTrend,
     onFeed<ST, &ST::wickCrossedAndBodyIsAboveUpperTrend>, noIndicatorStateInputs},
    {"WickCrossedAndBodyIsBelowLowerTrend", IndicatorName::superTrend,
     onFeed<ST, &ST::wickCrossedAndBodyIsBelowLowerTrend>, noIndicatorStateInputs},
    // Two spellings of the QQE Mod first-bar tests are stored; both evaluate the same test.
    {"QqeModIsFirstBlueBar", IndicatorName::qqeMod, atIndex<Q, &Q::isQQeFirstBlueBar>, noIndicatorStateInputs},
    {"QqeModIsFirstRedBar", IndicatorName::qqeMod, atIndex<Q, &Q::isQQeFirstRedBar>, noIndicatorStateInputs},
    {"QqemodIsFirstBlueBar", IndicatorName::qqeMod, atIndex<Q, &Q::isQQeFirstBlueBar>, noIndicatorStateInputs},
    {"QqemodIsFirstRedBar", IndicatorName::qqeMod, atIndex<Q, &Q::isQQeFirstRedBar>, noIndicatorStateInputs},
    {"SqueezeIndexIsIncreasing", IndicatorName::squeezeIndex,
     atIndex<SqueezeIndexIndicator, &SqueezeIndexIndicator::squeezeIndexIsIncreasing>, noIndicatorStateInputs},
    {"CandleGoesThroughZlsma", IndicatorName::zlsma, onFeed<ZLSMAIndicator, &ZLSMAIndicator::zlsmaThroughCloseCandle>,
     noIndicatorStateInputs},
};

const auto kIndicatorStateNames = kindTableNames(kIndicatorStateKinds);

}  // namespace

IndicatorStateCondition::IndicatorStateCondition(const IndicatorStateKind& kind, ConditionEngine& engine,
                                                 AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)),
      kind_(&kind),
      level_(getInputValue<double>("value")),
      count_(getInputValue<std::int64_t>("countLookingStartIndex")) {}

std::string_view IndicatorStateCondition::className() const { return kind_->name; }

std::uint32_t IndicatorStateCondition::uniqueCurve(const std::shared_ptr<PlotHistory>& history,
                                                  std::string_view title) const {
  if (!history) return PlotHistory::kNoCurve;
  // Compared by owner: the kept pointer cannot name a later history at the same address.
  const bool same = !curve_.history.owner_before(history) && !history.owner_before(curve_.history) &&
                    !curve_.history.expired() && curve_.curves == history->curveCount();
  if (!same) {
    curve_.history = history;
    curve_.curves = history->curveCount();
    curve_.curve = history->curveCountOf(title) == 1 ? history->curveOf(title) : PlotHistory::kNoCurve;
  }
  return curve_.curve;
}

std::vector<InputAtomicCondition> IndicatorStateCondition::createDefaultInputs() const { return kind_->defaults(); }

std::vector<IndicatorName> IndicatorStateCondition::relatedIndicators() const { return {kind_->reads}; }

bool IndicatorStateCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  const CandlesFeed& f = feed();
  if (index < 0 || index >= static_cast<std::int64_t>(f.length())) return false;
  return kind_->test(*this, f, index);
}

std::span<const std::string_view> indicatorStateConditionNames() { return kIndicatorStateNames; }

std::unique_ptr<AtomicCondition> makeIndicatorStateCondition(std::string_view className, ConditionEngine& engine,
                                                             AtomicConditionSettings settings) {
  return makeFromKindTable<IndicatorStateCondition>(kIndicatorStateKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
