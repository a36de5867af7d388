// A kind's history pass against the same candles calculated one at a time, as live appends do: every
// candle's plots (values, titles, kinds, colours) must be identical, through the warm-up and past
// gaps (candles whose prices are not numbers).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/indicator.h"
#include "kind_test_support.h"
#include "support/indicator_harness.h"

namespace zedevid {
namespace {

struct KindPassCase {
  const char* name;
  IndicatorName kind;
  std::vector<InputIndicator> inputs;
};

void PrintTo(const KindPassCase& c, std::ostream* os) { *os << c.name; }

// The composite's first 1,500 days, two of them without prices.
std::vector<Candle> candlesWithGaps() {
  std::vector<Candle> candles(testing::dailyComposite().begin(), testing::dailyComposite().begin() + 1500);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i : {std::size_t{400}, std::size_t{401}, std::size_t{977}}) {
    const Candle& c = candles[i];
    candles[i] = Candle(c.openTime(), c.closeTime(), nan, nan, nan, nan, c.volume());
  }
  return candles;
}

class KindPassAgainstCandleByCandle : public ::testing::TestWithParam<KindPassCase> {};

TEST_P(KindPassAgainstCandleByCandle, WritesWhatTheCandleByCandleCalculationWrites) {
  const KindPassCase& c = GetParam();
  const std::vector<Candle> candles = candlesWithGaps();
  auto passFeed = testing::feedOf(candles);
  auto pass = testing::engineBuild(c.kind, c.inputs);
  pass->initCurvesData(*passFeed);
  const testing::HistorySnapshot full = testing::snapshotHistory(*pass);
  ASSERT_EQ(full.size(), candles.size());

  // The reference starts on the oldest candle and takes the others one by one; its history keeps
  // the newest candles only, so it is compared while it goes.
  CandlesFeed feed(candles.size());
  feed.addAll(std::span(candles).first(1));
  auto byCandle = testing::engineBuild(c.kind, c.inputs);
  byCandle->initCurvesData(feed);
  const auto sub = feed.onInfoChanged().subscribe(
      [&](const FeedChangeType& change) { byCandle->replaceOrUpdateLastCandle(feed, change); });
  for (std::size_t i = 1; i < candles.size(); ++i) {
    feed.addAll(std::span(candles).subspan(i, 1));
    if ((i + 1) % 50 != 0 && i + 1 != candles.size()) continue;
    const testing::HistorySnapshot held = testing::snapshotHistory(*byCandle);
    ASSERT_LE(held.size(), i + 1);
    const std::size_t first = i + 1 - held.size();
    ASSERT_TRUE(testing::sameHistories(
        testing::HistorySnapshot(full.begin() + static_cast<std::ptrdiff_t>(first),
                                 full.begin() + static_cast<std::ptrdiff_t>(i + 1)),
        held, first))
        << c.name << " after candle " << i;
  }
  feed.onInfoChanged().cancel(sub);
}

using testing::saved;

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindPassAgainstCandleByCandle,
    ::testing::Values(
        KindPassCase{"WmaDefaults", IndicatorName::wma, {}},
        KindPassCase{"WmaOneOfHigh", IndicatorName::wma, {saved("length", std::int64_t{1}), saved("source", CandleSource::high)}},
        KindPassCase{"WmaLong", IndicatorName::wma, {saved("length", std::int64_t{200})}},
        KindPassCase{"TemaDefaults", IndicatorName::tema, {}},
        KindPassCase{"TemaOfHl2", IndicatorName::tema, {saved("length", std::int64_t{30}), saved("source", CandleSource::hl2)}},
        KindPassCase{"MacdDefaults", IndicatorName::macd, {}},
        KindPassCase{"MacdShort", IndicatorName::macd,
                     {saved("fastLength", std::int64_t{3}), saved("slowLength", std::int64_t{5}),
                      saved("signalSmoothing", std::int64_t{2})}},
        KindPassCase{"HullSuiteDefaults", IndicatorName::hullSuite, {}},
        KindPassCase{"HullSuiteEhma", IndicatorName::hullSuite, {saved("Hull Variation", SmoothType::ehma)}},
        KindPassCase{"HullSuiteThma", IndicatorName::hullSuite, {saved("Hull Variation", SmoothType::thma)}},
        KindPassCase{"HullSuiteOfHlc3", IndicatorName::hullSuite, {saved("Source", CandleSource::hlc3)}},
        KindPassCase{"MacdHiddenHistogram", IndicatorName::macd, {saved("histogramIsVisible", false)}},
        KindPassCase{"SmaOfOhlc4", IndicatorName::simpleMovingAverage, {saved("source", CandleSource::ohlc4)}},
        KindPassCase{"HullSuiteUncoloured", IndicatorName::hullSuite,
                     {saved("Color Hull according to trend?", false), saved("Source", CandleSource::open)}},
        KindPassCase{"SmaDefaults", IndicatorName::simpleMovingAverage, {}},
        KindPassCase{"SmaWithWma", IndicatorName::simpleMovingAverage, {saved("maType", std::string("WMA"))}},
        KindPassCase{"SmaWithBands", IndicatorName::simpleMovingAverage,
                     {saved("maType", std::string("SMA + Bollinger Bands")), saved("maLength", std::int64_t{10})}},
        KindPassCase{"EmaDefaults", IndicatorName::exponentialMovingAverage, {}},
        KindPassCase{"EmaWithRma", IndicatorName::exponentialMovingAverage, {saved("maType", std::string("SMMA (RMA)"))}},
        KindPassCase{"BollingerDefaults", IndicatorName::bollingerBands, {}},
        KindPassCase{"ParabolicSarDefaults", IndicatorName::parabolicSar, {}},
        KindPassCase{"ParabolicSarFast", IndicatorName::parabolicSar,
                     {saved("start", 0.1), saved("increment", 0.05), saved("maximum", 0.3)}},
        KindPassCase{"AdxDefaults", IndicatorName::ADX, {}},
        KindPassCase{"DmiDefaults", IndicatorName::DMI, {}},
        KindPassCase{"CciDefaults", IndicatorName::cci, {}},
        KindPassCase{"CciWithEmaOfClose", IndicatorName::cci,
                     {saved("maType", std::string("EMA")), saved("source", CandleSource::close)}},
        KindPassCase{"CciWithBands", IndicatorName::cci,
                     {saved("maType", std::string("SMA + Bollinger Bands")), saved("length", std::int64_t{5})}},
        // With divergences the marks go onto older candles later: the RSI's own pass test compares those.
        KindPassCase{"RsiWithoutDivergences", IndicatorName::relativeStrengthIndex, {saved("calculateDivergence", false)}},
        KindPassCase{"RsiWithRmaOfHl2", IndicatorName::relativeStrengthIndex,
                     {saved("calculateDivergence", false), saved("smoothType", SmoothType::rma),
                      saved("candleSource", CandleSource::hl2)}},
        KindPassCase{"RsiWithWma", IndicatorName::relativeStrengthIndex,
                     {saved("calculateDivergence", false), saved("smoothType", SmoothType::wma)}},
        KindPassCase{"ObvDefaults", IndicatorName::onBalanceVolume, {}},
        KindPassCase{"ObvWithBands", IndicatorName::onBalanceVolume,
                     {saved("maType", std::string("SMA + Bollinger Bands")), saved("maLength", std::int64_t{5})}},
        KindPassCase{"ObvWithVwma", IndicatorName::onBalanceVolume, {saved("maType", std::string("VWMA"))}},
        // Targets numbered per signal, a curve per number: hidden or restyled with the marks and the line.
        KindPassCase{"IchimokuDefaults", IndicatorName::ichimoku, {}},
        // Windows of one and two candles, and spans whose windows do not divide one another.
        KindPassCase{"IchimokuShortWindows", IndicatorName::ichimoku,
                     {saved("conversionPeriod", std::int64_t{1}), saved("basePeriod", std::int64_t{2}),
                      saved("leadingSpanBPeriod", std::int64_t{7})}},
        KindPassCase{"BreakoutFinderDefaults", IndicatorName::breakoutFinder, {}},
        KindPassCase{"BreakoutFinderShortPivots", IndicatorName::breakoutFinder,
                     {saved("Period", std::int64_t{2}), saved("Minimum Number of Tests", std::int64_t{1})}},
        KindPassCase{"ReversalPointsDefaults", IndicatorName::reversalPoints, {}},
        KindPassCase{"FisherTransformDefaults", IndicatorName::fisherTransform, {}},
        KindPassCase{"FisherTransformShortOfClose", IndicatorName::fisherTransform,
                     {saved("length", std::int64_t{2}), saved("source", CandleSource::close), saved("Color Bars", false)}},
        KindPassCase{"SchaffTrendCycleDefaults", IndicatorName::schaffTrendCycle, {}},
        KindPassCase{"SchaffTrendCycleShortOfHl2", IndicatorName::schaffTrendCycle,
                     {saved("Cycle Length", std::int64_t{2}), saved("Fast Length", std::int64_t{3}),
                      saved("Slow Length", std::int64_t{5}), saved("source", CandleSource::hl2)}},
        KindPassCase{"VolumeFlowDefaults", IndicatorName::volumeFlow, {}},
        KindPassCase{"VolumeFlowShortUnsmoothed", IndicatorName::volumeFlow,
                     {saved("length", std::int64_t{3}), saved("signalLength", std::int64_t{2}), saved("smoothVFI", false)}},
        KindPassCase{"WaddahAttarDefaults", IndicatorName::waddahAttar, {}},
        KindPassCase{"WaddahAttarShortWithoutLines", IndicatorName::waddahAttar,
                     {saved("FastEMA Length", std::int64_t{2}), saved("SlowEMA Length", std::int64_t{3}),
                      saved("BB Channel Length", std::int64_t{2}), saved("Show Explosion Line", false),
                      saved("Show Dead Zone Line", false)}},
        KindPassCase{"WaddahAttarDeadZoneOnly", IndicatorName::waddahAttar, {saved("Show Explosion Line", false)}},
        KindPassCase{"CandlesRatiosDefaults", IndicatorName::candlesRatios, {}},
        KindPassCase{"CandlesRatiosShortWma", IndicatorName::candlesRatios,
                     {saved("period", std::int64_t{2}), saved("smoothType", SmoothType::wma)}},
        KindPassCase{"ReversalFinderDefaults", IndicatorName::reversalFinder, {}},
        // Short windows and an easy range: signals of both sides on many candles, some on one candle.
        KindPassCase{"ReversalFinderEager", IndicatorName::reversalFinder,
                     {saved("lookBackPeriod", std::int64_t{2}), saved("smaPeriod", std::int64_t{3}),
                      saved("rangeMultiplier", 0.5), saved("rangeThreshold", std::int64_t{60})}},
        KindPassCase{"TwoPoleDefaults", IndicatorName::twoPoleOscillator, {}},
        KindPassCase{"TurtleChannelsDefaults", IndicatorName::turtleTradeChannels, {}},
        KindPassCase{"TurtleChannelsShort", IndicatorName::turtleTradeChannels,
                     {saved("entryLength", std::int64_t{3}), saved("exitLength", std::int64_t{2})}},
        KindPassCase{"TurtleChannelsPlain", IndicatorName::turtleTradeChannels,
                     {saved("showsignals", false), saved("highlighting", false)}},
        KindPassCase{"HalfTrendDefaults", IndicatorName::halfTrend, {}},
        KindPassCase{"VolumeWeightedTrendDefaults", IndicatorName::volumeWeightedTrend, {}},
        KindPassCase{"SqueezeMomentumDefaults", IndicatorName::squeezeMomentum, {}},
        KindPassCase{"SqueezeIndexDefaults", IndicatorName::squeezeIndex, {}},
        // Envelopes that close in fast over a short window: the PSI crosses its levels often.
        KindPassCase{"SqueezeIndexFastOfHl2", IndicatorName::squeezeIndex,
                     {saved("convergenceFactor", std::int64_t{2}), saved("length", std::int64_t{3}),
                      saved("source", CandleSource::hl2)}},
        KindPassCase{"HalfTrendLabelsOnly", IndicatorName::halfTrend,
                     {saved("Amplitude", std::int64_t{1}), saved("Show Arrows", false), saved("Show Channels", false)}},
        KindPassCase{"HalfTrendArrowsOnly", IndicatorName::halfTrend,
                     {saved("Show Buy/Sell Labels", false), saved("Channel Deviation", std::int64_t{0})}},
        KindPassCase{"TwoPoleHiddenTargets", IndicatorName::twoPoleOscillator,
                     {saved("length", std::int64_t{30}), saved("buyTargetnullIsVisible", false),
                      saved("sellTargetnullIsVisible", false)}},
        KindPassCase{"TwoPoleRestyled", IndicatorName::twoPoleOscillator,
                     {saved("sellTargetnullStrokeWidth", 3.0), saved("sellArrowColor", SharedColor(0xFF00FF00)),
                      saved("buyDotInnerIsVisible", false), saved("twoMinusPoleOscillatorStrokeWidth", 4.0)}},
        KindPassCase{"QqeModDefaults", IndicatorName::qqeMod, {}},
        // Short windows on both lines, a low threshold and bands of no width.
        KindPassCase{"QqeModShort", IndicatorName::qqeMod,
                     {saved("rsiLength", std::int64_t{2}), saved("rsiSmoothing", std::int64_t{1}),
                      saved("rsiPeriod2", std::int64_t{3}), saved("rsiSmoothing2", std::int64_t{2}),
                      saved("bollingerBandLength", std::int64_t{4}), saved("threshold2", std::int64_t{1}),
                      saved("bollingerBandMultiplier", 0.0)}},
        KindPassCase{"DonchianRibbonDefaults", IndicatorName::donchianTrendRibbon, {}},
        // The shortest and a long window: levels nested over one candle and over ninety.
        KindPassCase{"DonchianRibbonShortest", IndicatorName::donchianTrendRibbon, {saved("dlen", std::int64_t{10})}},
        KindPassCase{"DonchianRibbonLong", IndicatorName::donchianTrendRibbon, {saved("dlen", std::int64_t{100})}},
        KindPassCase{"SuperTrendDefaults", IndicatorName::superTrend, {}},
        // A one-candle ATR and a narrow band: flips, and the markers of both sides, on many candles.
        KindPassCase{"SuperTrendShortOfClose", IndicatorName::superTrend,
                     {saved("length", std::int64_t{1}), saved("multiplier", 0.5), saved("candleSource", CandleSource::close)}},
        KindPassCase{"OrderBlocksDefaults", IndicatorName::orderBlockFinder, {}},
        // A run of one candle, a threshold, and the bodies instead of the wicks.
        KindPassCase{"OrderBlocksShortRunsOfBodies", IndicatorName::orderBlockFinder,
                     {saved("periods", std::int64_t{1}), saved("threshold", 0.5), saved("useWicks", false)}},
        KindPassCase{"OrderBlocksNoRun", IndicatorName::orderBlockFinder, {saved("periods", std::int64_t{0})}},
        KindPassCase{"PivotPointHighLowDefaults", IndicatorName::pivotPointHighLow, {}},
        KindPassCase{"AuraDefaults", IndicatorName::aura, {}},
        KindPassCase{"AuraShortAlpha", IndicatorName::aura,
                     {saved("Alpha Period", std::int64_t{7}), saved("ATR Period", std::int64_t{10}), saved("Magic Period", std::int64_t{10})}},
        KindPassCase{"ChandelierExitDefaults", IndicatorName::chandelierExit, {}},
        KindPassCase{"ChandelierExitOneCandle", IndicatorName::chandelierExit,
                     {saved("length", std::int64_t{1}), saved("multiplier", 1.0)}},
        KindPassCase{"MsbObDefaults", IndicatorName::msbOb, {}},
        KindPassCase{"DirectionalLogisticDefaults", IndicatorName::directionalLogisticOscillator, {}},
        KindPassCase{"DirectionalLogisticShortWithAverage", IndicatorName::directionalLogisticOscillator,
                     {saved("meanLb", std::int64_t{40}), saved("diLength", std::int64_t{5}), saved("plotMa", true),
                      saved("oscSmoothLen", std::int64_t{2})}},
        KindPassCase{"AtrDefaults", IndicatorName::atr, {}},
        KindPassCase{"AtrWithEmaOfOne", IndicatorName::atr, {saved("length", std::int64_t{1}), saved("smoothType", SmoothType::ema)}},
        KindPassCase{"AtrBandsDefaults", IndicatorName::atrBands, {}},
        KindPassCase{"AtrBandsOfHl2", IndicatorName::atrBands,
                     {saved("period", std::int64_t{5}), saved("multiplier", 0.5), saved("candleSource", CandleSource::hl2)}},
        KindPassCase{"DonchianDefaults", IndicatorName::donchianChannels, {}},
        KindPassCase{"DonchianOfOne", IndicatorName::donchianChannels, {saved("length", std::int64_t{1})}},
        KindPassCase{"AroonDefaults", IndicatorName::aroon, {}},
        KindPassCase{"AroonShort", IndicatorName::aroon, {saved("length", std::int64_t{3})}},
        KindPassCase{"MfiDefaults", IndicatorName::mfi, {}},
        KindPassCase{"MfiOfClose", IndicatorName::mfi, {saved("length", std::int64_t{5}), saved("source", CandleSource::close)}},
        KindPassCase{"StochasticDefaults", IndicatorName::stochastic, {}},
        KindPassCase{"StochasticSmoothed", IndicatorName::stochastic,
                     {saved("kLength", std::int64_t{5}), saved("kSmoothing", std::int64_t{3}), saved("dSmoothing", std::int64_t{5})}},
        KindPassCase{"WilliamsRDefaults", IndicatorName::williamsR, {}},
        KindPassCase{"WilliamsROfOpen", IndicatorName::williamsR, {saved("length", std::int64_t{2}), saved("source", CandleSource::open)}},
        KindPassCase{"AlmaDefaults", IndicatorName::alma, {}},
        KindPassCase{"LsmaDefaults", IndicatorName::lsma, {}},
        KindPassCase{"LsmaOfHl2", IndicatorName::lsma, {saved("length", std::int64_t{5}), saved("source", CandleSource::hl2)}},
        KindPassCase{"ZlsmaDefaults", IndicatorName::zlsma, {}},
        KindPassCase{"ZemaDefaults", IndicatorName::zema, {}},
        KindPassCase{"McGinleyDefaults", IndicatorName::mcginleyDynamic, {}},
        KindPassCase{"RocDefaults", IndicatorName::roc, {}},
        KindPassCase{"RocOfOpen", IndicatorName::roc, {saved("length", std::int64_t{3}), saved("source", CandleSource::open)}},
        KindPassCase{"StochasticRsiDefaults", IndicatorName::stochasticRsi, {}},
        KindPassCase{"StochasticRsiShortOfHl2", IndicatorName::stochasticRsi,
                     {saved("rsiLength", std::int64_t{5}), saved("stochLength", std::int64_t{5}), saved("source", CandleSource::hl2)}},
        KindPassCase{"TsiDefaults", IndicatorName::tsi, {}},
        KindPassCase{"TsiShort", IndicatorName::tsi,
                     {saved("longLength", std::int64_t{5}), saved("shortLength", std::int64_t{3}), saved("signalLength", std::int64_t{2})}},
        KindPassCase{"AwesomeDefaults", IndicatorName::awesomeOscillator, {}},
        KindPassCase{"AwesomeShort", IndicatorName::awesomeOscillator, {saved("fastLength", std::int64_t{2}), saved("slowLength", std::int64_t{5})}},
        KindPassCase{"ChaikinMoneyFlowDefaults", IndicatorName::chaikinMoneyFlow, {}},
        KindPassCase{"ChaikinOscillatorDefaults", IndicatorName::chaikinOscillator, {}},
        KindPassCase{"VolumeOscillatorDefaults", IndicatorName::volumeOscillator, {}},
        KindPassCase{"PvoDefaults", IndicatorName::percentageVolumeOscillator, {}},
        KindPassCase{"PvoShort", IndicatorName::percentageVolumeOscillator,
                     {saved("fastLength", std::int64_t{3}), saved("slowLength", std::int64_t{6}), saved("signalLength", std::int64_t{2})}},
        KindPassCase{"MarketFacilitationDefaults", IndicatorName::marketFacilitationIndex, {}},
        KindPassCase{"ChaikinVolatilityDefaults", IndicatorName::chaikinVolatility, {}},
        KindPassCase{"ChaikinVolatilityNoThreshold", IndicatorName::chaikinVolatility,
                     {saved("length", std::int64_t{3}), saved("threshold", 0.0)}},
        KindPassCase{"ChoppinessDefaults", IndicatorName::choppinessIndex, {}},
        KindPassCase{"VortexDefaults", IndicatorName::vortexIndicator, {}},
        KindPassCase{"VortexOfTwo", IndicatorName::vortexIndicator, {saved("length", std::int64_t{2})}},
        KindPassCase{"KeltnerDefaults", IndicatorName::keltnerChannels, {}},
        KindPassCase{"KeltnerOfOpenWithoutEma", IndicatorName::keltnerChannels,
                     {saved("useEma", false), saved("source", CandleSource::open), saved("multiplier", 1.0)}},
        KindPassCase{"RollingVwapDefaults", IndicatorName::rollingVwap, {}},
        KindPassCase{"RollingVwapShort", IndicatorName::rollingVwap, {saved("rvwapLength", std::int64_t{3})}},
        KindPassCase{"RexDefaults", IndicatorName::rex, {}},
        KindPassCase{"StiffnessDefaults", IndicatorName::stiffness, {}},
        KindPassCase{"TramaDefaults", IndicatorName::trama, {}},
        KindPassCase{"KeyLevelsDefaults", IndicatorName::keyLevelsIndicator, {}},
        KindPassCase{"WaveTrendDefaults", IndicatorName::waveTrend, {}},
        KindPassCase{"UtBotDefaults", IndicatorName::utBotAlerts, {}},
        KindPassCase{"ProfitMaximizerDefaults", IndicatorName::profitMaximizer, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zedevid
