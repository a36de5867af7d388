#include "condition_probes.h"

#include <map>
#include <string_view>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/conditions/body_wick_conditions.h"
#include "domain/conditions/candle_pattern_conditions.h"
#include "domain/conditions/indicator_state_conditions.h"
#include "domain/conditions/pivot_structure_conditions.h"
#include "domain/conditions/price_pattern_conditions.h"
#include "domain/conditions/structure_signal_conditions.h"
#include "domain/conditions/time_conditions.h"
#include "domain/conditions/trade_state_conditions.h"
#include "domain/conditions/volume_spread_conditions.h"
#include "domain/models/conditions/condition_catalogue.h"

namespace zedevid::testing {
namespace {

// Indicators beside the fixture strategy's, by id, for the classes that read one.
constexpr std::pair<std::int64_t, IndicatorName> kExtraIndicators[] = {
    {40, IndicatorName::spreadAtrIndicator},
    {41, IndicatorName::pivotPointHighLow},
    {42, IndicatorName::pinBarIndicator},
    {43, IndicatorName::chandelierExit},
    {44, IndicatorName::superTrend},
    {45, IndicatorName::candlesRatios},
    {46, IndicatorName::wyckoffVolumeIndicator},
    {47, IndicatorName::marketFacilitationIndex},
    {48, IndicatorName::qqeMod},
    {49, IndicatorName::squeezeIndex},
    {50, IndicatorName::zlsma},
    {51, IndicatorName::parabolicSar},
    {52, IndicatorName::orderBlockFinder},
    {53, IndicatorName::reversalFinder},
};

// Parameters for the classes whose defaults would leave them trivially false.
ConditionParams paramsFor(std::string_view name) {
  static const std::map<std::string, ConditionParams, std::less<>> table{
      {"CurrentDealDirectionIs", {{"direction", "BUY"}}},
      {"CurrentDealCondition", {{"direction", "SELL"}}},
      {"BuyConditionsIs", {{"value", "Bullish"}}},
      {"SellConditionsIs", {{"value", "Bearish"}}},
      {"IsXConditionsWithoutGlobalCondition", {{"value", "Bearish"}}},
      {"GetXConsecutiveBuyConditions", {{"value", "2"}, {"gap", "2"}}},
      {"GetXConsecutiveSellConditions", {{"value", "2"}, {"gap", "1"}}},
      {"CompositeConditionIsMet", {{"category", "buy"}, {"reason", "Bullish"}, {"logicalStrategyName", "composite"}}},
      {"LogicalStrategyIsMet", {{"category", "sell"}, {"reason", "Bearish"}, {"logicalStrategyName", "composite"}}},
      {"RRRGreaterThan", {{"value", "0.5"}}},
      {"RRRLessThan", {{"value", "0.5"}}},
      {"RRRDroppedBelowX", {{"value", "0.5"}}},
      {"RRRDroppedBelowXPercent", {{"value", "0.2"}}},
      {"PipsCompareX", {{"operator", "greaterThan"}, {"value", "3"}}},
      {"ActivePositionCount", {{"operator", ">="}, {"value", "1"}}},
      {"RandomCondition", {{"ratio", "0.4"}}},
      {"MoreThanXConsecutiveLoss", {{"value", "1"}}},
      {"LessThanXConsecutiveWin", {{"value", "2"}}},
      {"MaxConsecutiveLossesReached", {{"count", "2"}}},
      {"IsNegativeBalanceOnXLastTrades", {{"count", "1"}}},
      {"LastTradeProfitIsLessThanX", {{"value", "0"}}},
      {"RRRWasGreaterThan", {{"value", "1"}}},
      {"HypotheticalRiskRewardRatioIsLessThan", {{"value", "1"}}},
      {"LastConditionReasonIs", {{"value", "set reason"}}},
      {"RandomDecisionByIndex", {{"seed", "12"}, {"threshold", "0.6"}}},
      {"CandleBodySizeRatioCompare", {{"operator", "greaterThan"}, {"value", "0.5"}}},
      {"CandleUpperWickRatioCompare", {{"operator", "lessThan"}, {"value", "0.2"}}},
      {"UpperWickInPipsCompare", {{"operator", "greaterThan"}, {"value", "20"}}},
      {"LowerWickInPipsCompare", {{"operator", "lessThan"}, {"value", "20"}}},
      {"CandleBodySizeGreaterThanPrevX", {{"value", "2"}}},
      {"CandleBodySizeLessThanPrevX", {{"value", "1"}}},
      {"AnyOfTheLastXCandlesHaveLowerWickRatioGreaterThanY", {{"value", "3"}, {"value2", "0.4"}}},
      {"AnyOfTheLastXCandlesHaveUpperWickRatioGreaterThanY", {{"candles", "3"}, {"ratio", "0.4"}}},
      {"ConsecutiveXLowerWickRatioGreaterThanY", {{"value", "2"}, {"value2", "0.1"}}},
      {"ConsecutiveXUpperWickRatioGreaterThanY", {{"value", "2"}, {"value2", "0.1"}}},
      {"SpreadTotalIs", {{"spreadType", "normal"}}},
      {"SpreadBodyIs", {{"spreadType", "low"}}},
      {"SpreadBodyIsGreaterThanXIndexPrevious", {{"value", "1,2"}}},
      {"SpreadBodyIsLessThanXIndexPrevious", {{"value", "[1]"}}},
      {"VolumeIsGreaterThanXLastVolume", {{"value", "2"}}},
      {"LastTrendLineFromHighToHighCreatedLessThanXMinutesAgo", {{"value", "90"}}},
      {"RsiTippingPointCompare", {{"operator", "greaterThan"}, {"threshold", "55"}, {"aboveSma", "true"}, {"waveNumber", "1"}}},
      {"ReachedRsiPreviousOverbought", {{"value", "60"}, {"countLookingStartIndex", "3"}}},
      {"ReachedRsiPreviousOversold", {{"value", "40"}, {"countLookingStartIndex", "2"}}},
      {"ChandelierExitDurationIsGreaterThanXMinutes", {{"value", "120"}}},
      {"LastTrendLineFromLowToLowCreatedLessThanXMinutesAgo", {{"value", "30"}}},
      {"WyckoffVolumeIs", {{"volumeType", "low"}}},
      {"ConsecutiveVolumesAreIncreasing", {{"count", "2"}}},
      {"ConsecutiveVolumesAreDecreasing", {{"count", "2"}}},
      {"ReachedAnyPivotHighWithUltraHighVolume", {{"pivotIndicatorId", "41"}, {"wyckoffIndicatorId", "46"}}},
      {"ReachedAnyPivotLowWithUltraHighVolume", {{"pivotIndicatorId", "41"}, {"wyckoffIndicatorId", "46"}}},
      {"MarketFacilitationIndexIsGreenBar", {{"indicatorId", "47"}}},
      {"MarketFacilitationIndexIsFadeBar", {{"indicatorId", "47"}}},
      {"MarketFacilitationIndexIsFakeBar", {{"indicatorId", "47"}}},
      {"MarketFacilitationIndexIsSquatBar", {{"indicatorId", "47"}}},
      {"MarketFacilitationIndexIsNoBar", {{"indicatorId", "47"}}},
      {"MarketFacilitationIndexIsFakeOrGreenBar", {{"indicatorId", "47"}}},
      {"MarketFacilitationIndexIsGreenBarOrSquat", {{"indicatorId", "47"}}},
      {"MarketFacilitationIndexIsIncreasing", {{"indicatorId", "47"}, {"bars", "1"}}},
      {"MarketFacilitationIndexIsDecreasing", {{"indicatorId", "47"}, {"bars", "1"}}},
      {"MarketFacilitationIndexIsEvolving", {{"indicatorId", "47"}, {"bars", "2"}}},
      {"ParabolicSarStopLossReached", {{"direction", "BUY"}, {"value", "0.5"}}},
      // No related kind is listed for these: the reversal finder among the extra indicators.
      {"LastReversalFinderIsLongSignal", {{"indicatorId", "53"}}},
      {"LastReversalFinderIsShortSignal", {{"indicatorId", "53"}}},
  };
  const auto it = table.find(name);
  ConditionParams params = it == table.end() ? ConditionParams() : it->second;
  // Indicator-reading classes find theirs by id among the extra indicators below.
  for (const auto& kind : fixedRelatedIndicators(conditionClassName(name))) {
    if (kind == IndicatorName::relativeStrengthIndex) params.set("indicatorId", "3");  // the fixture's RSI 14
    for (const auto& [id, indicator] : kExtraIndicators) {
      if (indicator == kind) params.set("indicatorId", std::to_string(id));
    }
  }
  return params;
}

}  // namespace

std::vector<Probe> probes() {
  std::vector<Probe> out;
  for (auto names : {tradeStateConditionNames(), candlePatternConditionNames(), timeConditionNames(),
                     bodyWickConditionNames(), volumeSpreadConditionNames(), pivotStructureConditionNames(),
                     pricePatternConditionNames(), indicatorStateConditionNames(), structureSignalConditionNames()}) {
    for (std::string_view name : names) out.push_back({std::string(name), atomicRow(std::string(name), paramsFor(name))});
  }
  // Windows and shifts on top of a family member.
  AtomicConditionsString::Fields windowed{"CandleIsBullish", ConditionParams(), false, 1, 2, false, 4, {}};
  out.push_back({"CandleIsBullish windowed", AtomicConditionsString(windowed)});
  AtomicConditionsString::Fields always{"LastConditionIsBuy", ConditionParams(), true, std::nullopt, {}, true, 3, {}};
  out.push_back({"LastConditionIsBuy always inverted", AtomicConditionsString(always)});
  out.push_back({"ParabolicSarStopLossReached for a sell",
                 atomicRow("ParabolicSarStopLossReached", {{"direction", "SELL"}, {"value", "0.5"}, {"indicatorId", "51"}})});
  const std::pair<const char*, ConditionParams> compares[] = {
      {"close > open",
       {{"source1", R"({"type":"candle","property":"close"})"}, {"source2", R"({"type":"candle","property":"open"})"},
        {"operator", ">"}}},
      {"close two back crosses 1.1",
       {{"source1", R"({"type":"candle","property":"close","offset":2})"}, {"source2", R"({"type":"static","value":1.1})"},
        {"operator", "crossover"}}},
      {"EMA crosses over EMA",
       {{"source1", R"({"type":"indicator","indicatorName":"exponentialMovingAverage","indicatorId":1,"curveName":"EMA"})"},
        {"source2", R"({"type":"indicator","indicatorName":"exponentialMovingAverage","indicatorId":2,"curveName":"EMA"})"},
        {"operator", "crossover"}}},
      {"RSI under 55",
       {{"source1", R"({"type":"indicator","indicatorName":"relativeStrengthIndex","indicatorId":3,"curveName":"RSI"})"},
        {"source2", R"({"type":"static","value":55})"}, {"operator", "lessThan"}}},
      {"slow EMA warming up",
       {{"source1", R"({"type":"indicator","indicatorId":2,"curveName":"EMA","offset":1})"}, {"operator", "isNull"}}},
      {"high above the high of the last bullish candle",
       {{"source1", R"({"type":"candle","property":"high"})"},
        {"source2", R"({"type":"valuewhen","source":{"type":"candle","property":"high"},"conditionName":"CandleIsBullish","occurrence":1,"maxLookback":10})"},
        {"operator", ">="}}},
      {"close above the entry",
       {{"source1", R"({"type":"candle","property":"close"})"}, {"source2", R"({"type":"trade","property":"entryPrice"})"},
        {"operator", ">"}}},
  };
  for (const auto& [label, params] : compares) out.push_back({label, atomicRow("CompareValuesCondition", params)});
  return out;
}

ReasonCompositeMap reasonsRows() {
  ReasonCompositeMap rows;
  rows.set(reasonRow("b", "Bullish", ReasonCategory::buy),
           {compositeRow("bc", "0 AND 1", {{"0", atomicRow("CandleIsBullish")}, {"1", atomicRow("CandleIsBearish", {}, false, 1)}})});
  rows.set(reasonRow("s", "Bearish", ReasonCategory::sell),
           {compositeRow("sc", "0", {{"0", atomicRow("CandleIsBearishEngulfing")}})});
  rows.set(reasonRow("x", "Exit", ReasonCategory::close), {compositeRow("xc", "0 OR 1", {{"0", atomicRow("CandleIsDoji")},
                                                                                       {"1", atomicRow("CandleIsNeutral")}})});
  return rows;
}

// The fixture strategy's EMA 9, EMA 21, RSI 14 and ATR bands.
std::vector<IndicatorSettings> indicatorRows() {
  std::vector<IndicatorSettings> rows = loadFixtureStrategy().indicatorSettings();
  for (const auto& [id, kind] : kExtraIndicators) {
    auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(kind);
    // Pivots two bars either side, so that the 90 candles hold several of them.
    if (kind == IndicatorName::pivotPointHighLow) {
      for (InputIndicator& in : inputs) {
        if (in.type() == InputType::integer) in.updateValue(std::int64_t{2});
      }
    }
    // Short runs, so that blocks are confirmed within the 90 candles.
    if (kind == IndicatorName::orderBlockFinder) {
      for (InputIndicator& in : inputs) {
        if (in.title() == "periods") in.updateValue(std::int64_t{2});
      }
    }
    if (kind == IndicatorName::reversalFinder) {
      for (InputIndicator& in : inputs) {
        if (in.title() == "lookBackPeriod") in.updateValue(std::int64_t{3});
        if (in.title() == "rangeMultiplier") in.updateValue(1.0);
      }
    }
    rows.push_back(IndicatorSettings::createDefault(id, kind, std::move(inputs)));
  }
  return rows;
}

// The same engine state over any prefix of the candles: trade answers by candle time, fixed trades.
void prepare(FakeConditionEngine& engine, const std::vector<Candle>& candles) {
  for (std::size_t k = 0; k < candles.size(); k += 5) {
    engine.directionByOpenMs[candles[k].openTime().millisecondsSinceEpoch()] =
        k % 10 == 0 ? DealDirection::BUY : DealDirection::SELL;
  }
  engine.positions.push_back(makeTrade("open", DealDirection::BUY, 1.1, 1.098, 1.104));
  engine.positions.back().maxRRR = 1.5;
  engine.positions.back().minRRR = -0.5;
  engine.lossStreak = 2;
  engine.winStreak = 1;
  engine.buyLossStreak = 1;
  engine.hypotheticalRatio = 0.8;
  engine.closedTrades.push_back(makeTrade("closed", DealDirection::SELL, 1.1));
  engine.closedTrades.back().profit = -3.0;
  engine.closedTrades.back().closeReason = "set reason";
  engine.setIndicators(indicatorRows());
  engine.setReasons(reasonsRows());
}

std::vector<Candle> candlesWithVolumes() {
  std::vector<Candle> candles = syntheticCandles(90);
  for (std::size_t i = 0; i < candles.size(); ++i) {
    const Candle& c = candles[i];
    const double volume = (i % 11 == 7 ? 400.0 : 100.0) + 15.0 * static_cast<double>((i * 7) % 5);
    candles[i] = Candle(c.openTime(), c.closeTime(), c.open(), c.high(), c.low(), c.close(), volume);
  }
  return candles;
}

}  // namespace zedevid::testing
