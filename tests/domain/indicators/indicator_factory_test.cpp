// The factory by kind, and every kind it builds through the shared checks: the indicator harness
// (causality, live replacement, recompute) for each entry's input sets, and a feed at its capacity:
// when the feed drops its oldest candle for each new one, the live plots still equal those of one
// pass over the whole series. The list of kinds is checked against the factory itself, so a kind
// the factory builds without an entry here fails.

#include <gtest/gtest.h>

#include <set>

#include "kind_test_support.h"
#include "support/indicator_harness.h"
#include "test_kinds.h"

namespace zedevid::testing {
namespace {

// One row of the table that feeds the parameterised suites below. The rows are filled by position,
// and the last two fields have defaults, so a kind with nothing special needs a name and a
// position alone. A row with titles but no variants still has to write `{}` in the third place, as
// relativeStrengthIndex does.
struct Built {
  IndicatorName name;
  // The expected place of the plots, written by hand here and compared with what the built
  // indicator reports.
  IndicatorPosition position;
  // Saved inputs of the harness runs beyond the defaults.
  std::vector<std::vector<InputIndicator>> variants = {};
  // Titles the kind writes into older candles on purpose (see `IndicatorHarnessOptions`).
  std::set<std::string> retroactiveTitles = {};
};

// The table is a constant inside the function, built on the first call and unchanged afterwards.
// That matters because `entryFor` and `harnessRuns` hand out pointers to its rows, which stay
// valid for as long as the tests run. The parameter generators also read it while the suites are
// being registered, before a test body starts.
const std::vector<Built>& builtKinds() {
  // Each inner list of the third field is the saved input set of one further harness run:
  // keltnerChannels has two lists, so it runs with its defaults, with the first list and with the
  // second. Integers are spelled `std::int64_t{7}` and texts `std::string("Range")` because a bare
  // literal would hand `saved` an `int` or a `const char*`, which are different types.
  static const std::vector<Built> kinds{
      {IndicatorName::simpleMovingAverage, IndicatorPosition::overlayOnTheChart},
      {IndicatorName::exponentialMovingAverage, IndicatorPosition::overlayOnTheChart},
      {IndicatorName::relativeStrengthIndex,
       IndicatorPosition::notOnTheChart,
       {},
       {"Regular Bullish", "Regular Bullish Label", "Regular Bearish", "Regular Bearish Label"}},
      {IndicatorName::superTrend,
       IndicatorPosition::overlayOnTheChart,
       {{saved("length", std::int64_t{7}), saved("multiplier", 1.5), saved("candleSource", CandleSource::close)}}},
      {IndicatorName::chandelierExit,
       IndicatorPosition::overlayOnTheChart,
       {{saved("length", std::int64_t{10}), saved("multiplier", 2.0)}}},
      {IndicatorName::macd, IndicatorPosition::notOnTheChart},
      {IndicatorName::awesomeOscillator, IndicatorPosition::notOnTheChart},
      {IndicatorName::roc, IndicatorPosition::notOnTheChart},
      {IndicatorName::rex, IndicatorPosition::notOnTheChart},
      {IndicatorName::atr, IndicatorPosition::notOnTheChart},
      {IndicatorName::atrBands, IndicatorPosition::overlayOnTheChart},
      {IndicatorName::spreadAtrIndicator,
       IndicatorPosition::notOnTheChart,
       {{saved("lengthSpreadMA", std::int64_t{5}), saved("ratioHighSpread", 1.0)}}},
      {IndicatorName::pivotPointHighLow, IndicatorPosition::overlayOnTheChart},
      {IndicatorName::pinBarIndicator, IndicatorPosition::overlayOnTheChart},
      {IndicatorName::candlesRatios,
       IndicatorPosition::overlayOnTheChart,
       {{saved("period", std::int64_t{3}), saved("smoothType", SmoothType::sma)}}},
      // Volatility, channel and volume kinds.
      {IndicatorName::bollingerBands,
       IndicatorPosition::overlayOnTheChart,
       {{saved("length", std::int64_t{5}), saved("stdDev", std::int64_t{1})}}},
      {IndicatorName::keltnerChannels,
       IndicatorPosition::overlayOnTheChart,
       {{saved("bandsStyle", std::string("True Range")), saved("useEma", false)},
        {saved("bandsStyle", std::string("Range")), saved("length", std::int64_t{7})}}},
      {IndicatorName::donchianChannels, IndicatorPosition::overlayOnTheChart, {{saved("length", std::int64_t{3})}}},
      {IndicatorName::turtleTradeChannels,
       IndicatorPosition::overlayOnTheChart,
       {{saved("entryLength", std::int64_t{5}), saved("exitLength", std::int64_t{3})}}},
      {IndicatorName::onBalanceVolume,
       IndicatorPosition::notOnTheChart,
       {{saved("maType", std::string("SMA + Bollinger Bands")), saved("maLength", std::int64_t{5})},
        {saved("maType", std::string("VWMA"))}}},
      {IndicatorName::chaikinMoneyFlow, IndicatorPosition::notOnTheChart, {{saved("length", std::int64_t{4})}}},
      {IndicatorName::chaikinOscillator, IndicatorPosition::notOnTheChart},
      {IndicatorName::rollingVwap, IndicatorPosition::overlayOnTheChart, {{saved("rvwapLength", std::int64_t{5})}}},
      {IndicatorName::chaikinVolatility,
       IndicatorPosition::notOnTheChart,
       {{saved("length", std::int64_t{4}), saved("rocLength", std::int64_t{3}), saved("threshold", 0.0)}}},
      {IndicatorName::volumeOscillator, IndicatorPosition::notOnTheChart},
      {IndicatorName::percentageVolumeOscillator,
       IndicatorPosition::notOnTheChart,
       {{saved("oscType", SmoothType::sma), saved("fastLength", std::int64_t{4}),
         saved("slowLength", std::int64_t{8})}}},
      {IndicatorName::volumeFlow,
       IndicatorPosition::notOnTheChart,
       {{saved("length", std::int64_t{20}), saved("smoothVFI", true)},
        {saved("length", std::int64_t{30}), saved("coefficient", 0.0)}}},
      {IndicatorName::waddahAttar,
       IndicatorPosition::notOnTheChart,
       {{saved("FastEMA Length", std::int64_t{5}), saved("SlowEMA Length", std::int64_t{9}),
         saved("Show Dead Zone Line", false)}}},
      {IndicatorName::wyckoffVolumeIndicator,
       IndicatorPosition::notOnTheChart,
       {{saved("lengthVolumeMA", std::int64_t{5}), saved("ratioUltraVolume", 1.6)}}},
      {IndicatorName::marketFacilitationIndex, IndicatorPosition::notOnTheChart},
      {IndicatorName::volumeSpreadAnalysis,
       IndicatorPosition::overlayOnTheChart,
       {{saved("lengthVolumeMA", std::int64_t{3}), saved("lengthSpreadMA", std::int64_t{3})}}},
      // Trend kinds.
      {IndicatorName::wma, IndicatorPosition::overlayOnTheChart, {{saved("length", std::int64_t{20})}}},
      {IndicatorName::lsma, IndicatorPosition::overlayOnTheChart, {{saved("offset", std::int64_t{3})}}},
      {IndicatorName::tema, IndicatorPosition::overlayOnTheChart},
      {IndicatorName::alma, IndicatorPosition::overlayOnTheChart, {{saved("length", std::int64_t{21})}}},
      {IndicatorName::zema, IndicatorPosition::overlayOnTheChart, {{saved("length", std::int64_t{10})}}},
      {IndicatorName::zlsma, IndicatorPosition::overlayOnTheChart, {{saved("offset", std::int64_t{5})}}},
      {IndicatorName::mcginleyDynamic, IndicatorPosition::overlayOnTheChart},
      {IndicatorName::trama, IndicatorPosition::overlayOnTheChart, {{saved("Length", std::int64_t{20})}}},
      {IndicatorName::volumeWeightedTrend,
       IndicatorPosition::overlayOnTheChart,
       {{saved("vwmaLength", std::int64_t{10}), saved("atrMultiplier", 0.5)}}},
      {IndicatorName::parabolicSar,
       IndicatorPosition::overlayOnTheChart,
       {{saved("start", 0.01), saved("increment", 0.03), saved("maximum", 0.3)}}},
      {IndicatorName::ichimoku,
       IndicatorPosition::overlayOnTheChart,
       {{saved("conversionPeriod", std::int64_t{5}), saved("basePeriod", std::int64_t{12})}}},
      {IndicatorName::utBotAlerts,
       IndicatorPosition::overlayOnTheChart,
       {{saved("Key Value", 2.5), saved("ATR Period", std::int64_t{3})}}},
      {IndicatorName::hullSuite,
       IndicatorPosition::overlayOnTheChart,
       {{saved("Hull Variation", SmoothType::thma), saved("length", std::int64_t{20})},
        {saved("Hull Variation", SmoothType::ehma), saved("Color Hull according to trend?", false)}}},
      {IndicatorName::donchianTrendRibbon, IndicatorPosition::notOnTheChart, {{saved("dlen", std::int64_t{12})}}},
      {IndicatorName::rangeFilter,
       IndicatorPosition::overlayOnTheChart,
       {{saved("Sampling Period", std::int64_t{5}), saved("Range Multiplier", 1.0)}}},
      {IndicatorName::halfTrend,
       IndicatorPosition::overlayOnTheChart,
       {{saved("Amplitude", std::int64_t{5}), saved("Channel Deviation", std::int64_t{1}),
         saved("Show Channels", false)}}},
      {IndicatorName::profitMaximizer,
       IndicatorPosition::overlayOnTheChart,
       {{saved("atrLength", std::int64_t{3}), saved("smoothLength", std::int64_t{5}), saved("smoothType", SmoothType::sma)},
        {saved("changeAtrCalculationMethod", false), saved("normalizeAtr", true), saved("candleSource", CandleSource::close)},
        {saved("atrLength", std::int64_t{20}), saved("smoothLength", std::int64_t{4})}}},
      {IndicatorName::sslHybrid,
       IndicatorPosition::overlayOnTheChart,
       {{saved("Baseline Type", std::string("Kijun v2")), saved("SSL2 Type", std::string("MF")),
         saved("Exit Type", std::string("VAMA")), saved("Baseline Length", std::int64_t{10})},
        {saved("Baseline Type", std::string("EDSMA")), saved("SSL2 Type", std::string("McGinley")),
         saved("Exit Type", std::string("JMA")), saved("ATR Smoothing", std::string("RMA")),
         saved("Display Mode", std::string("Entry/Exit Only")), saved("Show ATR Bands", true)},
        {saved("Baseline Type", std::string("TEMA")), saved("SSL2 Type", std::string("TMA")),
         saved("Exit Type", std::string("LSMA")), saved("Use True Range for Channel", false),
         saved("Enable Risk Gradient", false)}}},
      {IndicatorName::alphaTrend,
       IndicatorPosition::overlayOnTheChart,
       {{saved("Common Period", std::int64_t{5}), saved("Multiplier", 0.5)},
        {saved("Change calculation (no volume data)?", true), saved("Show Signals?", false)}}},
      {IndicatorName::aura,
       IndicatorPosition::overlayOnTheChart,
       {{saved("ATR Period", std::int64_t{5}), saved("Alpha Period", std::int64_t{5}), saved("Magic Period", std::int64_t{7})},
        {saved("ATR Multiplier", 1.0), saved("Alpha Multiplier", 2.0)}}},
      // Oscillator and momentum kinds.
      {IndicatorName::cci,
       IndicatorPosition::notOnTheChart,
       {{saved("maType", std::string("SMA + Bollinger Bands")), saved("length", std::int64_t{7})},
        {saved("maType", std::string("VWMA")), saved("source", CandleSource::close)}}},
      {IndicatorName::mfi, IndicatorPosition::notOnTheChart, {{saved("length", std::int64_t{3})}}},
      {IndicatorName::ADX, IndicatorPosition::notOnTheChart, {{saved("ADX Smoothing", std::int64_t{3}), saved("DI Length", std::int64_t{5})}}},
      {IndicatorName::DMI, IndicatorPosition::notOnTheChart, {{saved("adxSmoothing", std::int64_t{1}), saved("diLength", std::int64_t{2})}}},
      {IndicatorName::stochastic, IndicatorPosition::notOnTheChart, {{saved("kLength", std::int64_t{3}), saved("kSmoothing", std::int64_t{3})}}},
      {IndicatorName::stochasticRsi, IndicatorPosition::notOnTheChart, {{saved("rsiLength", std::int64_t{3}), saved("stochLength", std::int64_t{2}), saved("source", CandleSource::hl2)}}},
      {IndicatorName::williamsR, IndicatorPosition::notOnTheChart, {{saved("length", std::int64_t{2}), saved("source", CandleSource::hl2)}}},
      {IndicatorName::tsi, IndicatorPosition::notOnTheChart, {{saved("longLength", std::int64_t{3}), saved("shortLength", std::int64_t{2}), saved("signalLength", std::int64_t{2})}}},
      {IndicatorName::chandeMo, IndicatorPosition::notOnTheChart, {{saved("length", std::int64_t{1}), saved("source", CandleSource::open)}}},
      {IndicatorName::fisherTransform, IndicatorPosition::notOnTheChart, {{saved("length", std::int64_t{2}), saved("Color Bars", false)}}},
      {IndicatorName::aroon, IndicatorPosition::notOnTheChart, {{saved("length", std::int64_t{1})}}},
      {IndicatorName::vortexIndicator, IndicatorPosition::notOnTheChart, {{saved("length", std::int64_t{1})}}},
      {IndicatorName::choppinessIndex, IndicatorPosition::notOnTheChart, {{saved("length", std::int64_t{1})}}},
      {IndicatorName::squeezeIndex, IndicatorPosition::notOnTheChart, {{saved("convergenceFactor", std::int64_t{5}), saved("length", std::int64_t{4}), saved("source", CandleSource::hl2)}}},
      {IndicatorName::squeezeMomentum, IndicatorPosition::notOnTheChart, {{saved("KC Length", std::int64_t{5}), saved("BB Length", std::int64_t{3}), saved("Use TrueRange (KC)", false)}}},
      {IndicatorName::schaffTrendCycle, IndicatorPosition::notOnTheChart, {{saved("Cycle Length", std::int64_t{3}), saved("Smoothing", std::string("digital"))}, {saved("Smoothing", std::string("sigmoid")), saved("Fast Length", std::int64_t{2}), saved("Slow Length", std::int64_t{4})}}},
      {IndicatorName::waveTrend, IndicatorPosition::notOnTheChart, {{saved("Channel Length", std::int64_t{3}), saved("Average Length", std::int64_t{2})}}},
      {IndicatorName::qqeMod, IndicatorPosition::notOnTheChart, {{saved("bollingerBandLength", std::int64_t{5}), saved("rsiPeriod2", std::int64_t{3}), saved("threshold2", std::int64_t{1})}}},
      {IndicatorName::directionalLogisticOscillator, IndicatorPosition::notOnTheChart, {{saved("diLength", std::int64_t{3}), saved("meanLb", std::int64_t{10}), saved("smoothLen", std::int64_t{2}), saved("oscSmoothLen", std::int64_t{3}), saved("plotMa", true)}}},
      {IndicatorName::stiffness, IndicatorPosition::notOnTheChart, {{saved("movingAverageLength", std::int64_t{5}), saved("stiffnessLength", std::int64_t{4}), saved("stiffnessSmoothingLength", std::int64_t{2})}}},
      {IndicatorName::twoPoleOscillator, IndicatorPosition::overlayAndBelowTheChart},
      // Market-structure detectors.
      {IndicatorName::msbOb, IndicatorPosition::overlayOnTheChart, {{saved("ZigZag Length", std::int64_t{3}), saved("Fib Factor", 0.1)}}},
      {IndicatorName::orderBlockFinder, IndicatorPosition::overlayOnTheChart, {{saved("periods", std::int64_t{2}), saved("useWicks", false)}}},
      {IndicatorName::reversalPoints, IndicatorPosition::overlayOnTheChart, {{saved("RSI filter enable", false), saved("New Low Sensitivity", std::int64_t{20})}}},
      {IndicatorName::reversalFinder, IndicatorPosition::overlayOnTheChart, {{saved("lookBackPeriod", std::int64_t{5}), saved("rangeMultiplier", 1.0)}}},
      {IndicatorName::breakoutFinder, IndicatorPosition::overlayOnTheChart, {{saved("Period", std::int64_t{2}), saved("Threshold Rate %", 6.0)}}},
      {IndicatorName::keyLevelsIndicator, IndicatorPosition::overlayOnTheChart},
  };
  return kinds;
}

// Returns the first row with the name, or null when the table has none; the pointer leads into the
// static table and is not the caller's to free.
const Built* entryFor(IndicatorName name) {
  for (const Built& b : builtKinds()) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

// Two checks together make the table and the factory match one to one. The loop proves that each
// buildable kind has a row. The count then rules out surplus rows: a kind listed twice, or one the
// factory cannot build, passes the loop unnoticed but makes the table longer than `buildable`.
TEST(IndicatorFactory, EveryKindItBuildsHasAnEntryInTheSharedChecks) {
  std::size_t buildable = 0;
  for (IndicatorName name : enumValues<IndicatorName>()) {
    // Kinds the factory refuses are left out of the count too, otherwise the comparison at the end
    // would ask for rows for them.
    if (!canCreateIndicator(name)) continue;
    ++buildable;
    // An EXPECT rather than an ASSERT, so that a single run names all the kinds that lack a row.
    EXPECT_NE(entryFor(name), nullptr) << enumName(name) << " is built by the factory but has no harness entry";
  }
  EXPECT_EQ(buildable, builtKinds().size());
}

// Follows one settings object through the factory for each row: what was put into the settings
// must come out of the indicator's accessors, and the indicator's inputs must line up with the
// settings catalogue.
TEST(IndicatorFactory, BuildsEveryKindWithAClassFromItsSettings) {
  for (const Built& b : builtKinds()) {
    // Stops here with the kind's name in the message, before the factory is asked to build
    // something it refuses.
    ASSERT_TRUE(canCreateIndicator(b.name)) << enumName(b.name);
    // The id 42 is arbitrary; it is looked for again on the built indicator.
    IndicatorSettings settings = IndicatorSettings::createDefault(
        42, b.name, IndicatorSettings::getIndicatorSettingsByIndicatorName(b.name));
    // Both fields have to be set before `createIndicator`, since the checks below ask whether the
    // factory carried them over.
    settings.isVisible = false;
    settings.timeframe = Resolution::HOUR;
    auto indicator = createIndicator(settings);
    // Has to end the test on failure, because the lines after it dereference the pointer.
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->name(), b.name);
    EXPECT_EQ(indicator->position(), b.position) << enumName(b.name);
    EXPECT_EQ(indicator->id(), 42);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_EQ(indicator->timeframe(), Resolution::HOUR);
    // The kind's own table is the settings catalogue's list for it, in order.
    const auto defaults = IndicatorSettings::getIndicatorSettingsByIndicatorName(b.name);
    // Walks the catalogue's list and not the indicator's, so inputs that an indicator holds after
    // the catalogue's ones do not fail the test. A missing input or a changed order does.
    for (std::size_t i = 0; i < defaults.size(); ++i) {
      // Guards the index in the next line: an indicator with fewer inputs than the catalogue would
      // otherwise be read past its end.
      ASSERT_LT(i, indicator->inputs().size());
      // The comparison covers titles alone, so a default value that differs between the two would
      // not show here.
      EXPECT_EQ(indicator->inputs()[i].title(), defaults[i].title()) << enumName(b.name);
    }
  }
}

// Goes by the names of the enum instead of by the table. Together with the first test this means
// that a newly added name needs both a class in the factory and a row in `builtKinds`.
TEST(IndicatorFactory, EveryNamedKindHasAClass) {
  // The refusal for a kind without a class is unreachable now: every name builds.
  for (std::string_view n : EnumTraits<IndicatorName>::names) {
    // The name is turned back into its value, so the loop also checks that each text in the names
    // table can be parsed.
    const std::optional<IndicatorName> name = enumFromName<IndicatorName>(std::string(n));
    // The optional is dereferenced in the next line, hence the ASSERT.
    ASSERT_TRUE(name.has_value()) << n;
    EXPECT_TRUE(canCreateIndicator(*name)) << n;
  }
}

// One instance for each row. The body takes just the name from the row, so the kinds run here with
// their default inputs.
class AtCapacity : public ::testing::TestWithParam<Built> {};

// Compares two ways to the same 700 candles. The reference sees them all in one pass; the live
// indicator gets a pass over the first 300 and then 400 bars tick by tick, while its feed can hold
// no more than 300. State that still leaned on a dropped candle, or an index that was not moved
// along, would show as a difference in the last 300 candles.
TEST_P(AtCapacity, LivePlotsEqualAFullPassWhileTheFeedDropsItsOldestCandle) {
  const IndicatorName name = GetParam().name;
  const std::vector<Candle>& all = dailyComposite();
  constexpr std::size_t kCapacity = 300;
  constexpr std::size_t kLive = 400;
  // The fixture has to hold at least 700 candles, as the range is cut without a check. The series
  // runs from the oldest candle to the newest.
  const std::vector<Candle> series(all.begin(), all.begin() + kCapacity + kLive);

  // This side never sees a tick, so its plots are those of closed bars.
  auto reference = engineBuild(name);
  auto fullFeed = feedOf(series);
  reference->initCurvesData(*fullFeed);

  // The capacity equals the number of candles added next, so the feed is full before the first
  // live bar and that bar already pushes the oldest one out.
  CandlesFeed feed(kCapacity);
  feed.addAll(std::span(series).first(kCapacity));
  auto live = engineBuild(name);
  // The pass must come before the subscription and the first tick, because a live update needs a
  // history to write to.
  live->initCurvesData(feed);
  // The handler gets the kind of change from the feed and passes it on. It holds `feed` and `live`
  // by reference, and both outlive the loop that triggers it.
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { live->replaceOrUpdateLastCandle(feed, c); });
  // The 400 live bars arrive as six ticks each, 2400 updates in all. The first tick of a bar has a
  // new open time and appends a candle; the five after it replace that candle. The last tick
  // equals the bar itself, so each bar ends on the same data as the reference saw. `bar` is passed
  // on as the third argument, so it differs from bar to bar.
  for (std::size_t bar = kCapacity; bar < series.size(); ++bar) {
    for (const Candle& tick : synthesiseTicks(series[bar], 6, bar)) feed.onNewCandle(tick, Resolution::DAY);
  }
  // Shows that the feed really dropped candles: without that it would hold 700 and the test would
  // prove nothing about capacity.
  ASSERT_EQ(feed.length(), kCapacity);
  // The history keeps its headroom beyond the feed; compare what the feed still holds.
  const HistorySnapshot expected = snapshotHistory(*reference);
  const HistorySnapshot actual = snapshotHistory(*live);
  // The iterators below step back 300 entries from the end, which needs a snapshot at least that
  // long.
  ASSERT_GE(actual.size(), kCapacity);
  // Both snapshots run from old to new, so the last 300 entries are the candles 400 to 699 of the
  // series. The third argument, 700 - 300 = 400, is the number of the first of them, so a failure
  // message names the candle by its place in the series.
  EXPECT_TRUE(sameHistories(HistorySnapshot(expected.end() - kCapacity, expected.end()),
                            HistorySnapshot(actual.end() - kCapacity, actual.end()), series.size() - kCapacity));
}

// The kind's name becomes the test's name, which makes it easy to run one kind alone. Test names
// must be unique within a suite, another reason why a kind may have just one row.
INSTANTIATE_TEST_SUITE_P(Kinds, AtCapacity, ::testing::ValuesIn(builtKinds()),
                         [](const auto& info) { return std::string(enumName(info.param.name)); });

// A pass on an instance that has run one before takes over the old history's columns when nothing
// else holds that history: passes over longer and shorter feeds, one shorter than most periods and
// an empty one each equal a fresh build's pass over the same feed, and a copy that shares a history
// keeps it as it was.
class RepeatedPasses : public ::testing::TestWithParam<Built> {};

// One indicator lives through all the passes, while a new one is built for each feed as its
// reference. What an earlier pass leaves behind in state or in storage would make the two differ.
TEST_P(RepeatedPasses, EqualAFreshBuildsPassWhateverTheHistoryBefore) {
  const IndicatorName name = GetParam().name;
  const std::vector<Candle>& all = dailyComposite();
  auto indicator = engineBuild(name);
  // Owns the feeds of all rounds, so none is destroyed between two passes of the same indicator.
  std::vector<std::unique_ptr<CandlesFeed>> feeds;
  // Empty in the first two rounds; the copy is made at the end of the second.
  std::unique_ptr<Indicator> keeper;
  HistorySnapshot kept;
  const std::size_t n = all.size();
  // The order matters, as each length is a different change from the one before. With 6000 candles
  // the passes cover 6000, 2000, 7, 0, 4000 and 6000: shrinking, shrinking below a usual period,
  // nothing at all, growing again from nothing, and back to full length. The 7 and the 0 are
  // written as `std::size_t` because all the elements of the braced list must have one type for
  // the loop to compile.
  for (const std::size_t length : {n, n / 3, std::size_t{7}, std::size_t{0}, n * 2 / 3, n}) {
    feeds.push_back(feedOf(std::vector<Candle>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length))));
    const CandlesFeed& feed = *feeds.back();
    const std::shared_ptr<PlotHistory> before = indicator->curvesDataByIndex();
    indicator->initCurvesData(feed);
    EXPECT_NE(indicator->curvesDataByIndex(), before) << "every pass makes a new history";
    // Built anew in each round, so that the reference has no earlier pass that could have
    // influenced it.
    auto fresh = engineBuild(name);
    fresh->initCurvesData(feed);
    // Both sides cover the whole feed, so numbering starts at 0. For the length 0 this compares
    // two empty histories.
    EXPECT_TRUE(sameHistories(snapshotHistory(*fresh), snapshotHistory(*indicator), 0)) << "over " << length;
    // Runs in the rounds after the copy was made: 7, 0, two thirds and full length. The indicator
    // has moved on to other histories by then, and the copy must still read the values of its own.
    if (keeper) {
      EXPECT_TRUE(sameHistories(kept, snapshotHistory(*keeper), 0)) << "the copy's history, at " << length;
    }
    // Comes after the checks of the round, so the copy is taken from a history already found equal
    // to a fresh one.
    if (length == n / 3) {
      keeper = indicator->copyWith();
      // The snapshot holds values and not a reference to the history, so it can serve as the
      // record to compare with if the shared columns were written over later.
      kept = snapshotHistory(*keeper);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RepeatedPasses, ::testing::ValuesIn(builtKinds()),
                         [](const auto& info) { return std::string(enumName(info.param.name)); });

// One run of the shared harness: a kind with its defaults (variant 0) or with an entry's inputs.
struct HarnessRun {
  // Points into the static table of `builtKinds`, so a run can be copied freely without copying
  // the row.
  const Built* kind;
  // 0 stands for the defaults and v for `variants[v - 1]`.
  std::size_t variant;
};

// Spreads the table into one parameter for each run. A kind without variants gives one run, and
// sslHybrid with its three lists gives four.
std::vector<HarnessRun> harnessRuns() {
  std::vector<HarnessRun> out;
  for (const Built& b : builtKinds()) {
    // The `<=` is intended, because run 0 is the defaults and the variants are counted from 1. `b`
    // must stay a reference to the table's row: its address is stored, and a copy made by the loop
    // would be gone after each turn.
    for (std::size_t v = 0; v <= b.variants.size(); ++v) out.push_back({&b, v});
  }
  return out;
}

class SharedHarness : public ::testing::TestWithParam<HarnessRun> {};

// Runs the three harness properties on a kind and one input set.
TEST_P(SharedHarness, IsCausalLiveExactAndRecomputable) {
  const Built& b = *GetParam().kind;
  // An empty list means that no saved value is applied. The subtraction is reached only for runs
  // from 1 upwards, so it cannot wrap below zero.
  const std::vector<InputIndicator> inputs =
      GetParam().variant == 0 ? std::vector<InputIndicator>{} : b.variants[GetParam().variant - 1];
  IndicatorHarnessOptions options;
  // Of the rows above, relativeStrengthIndex alone fills this set; for the other kinds it is empty
  // and no title is excused.
  options.retroactiveTitles = b.retroactiveTitles;
  // The harness gets a way to build indicators and not a finished one, so its checks can start
  // from unused instances. The inputs are captured by value, and `b` by reference, which is fine
  // for a row of the static table.
  const IndicatorHarness harness([&b, inputs] { return engineBuild(b.name, inputs); }, dailyComposite(), options);
  // All three are EXPECTs, so a kind that fails one property still reports on the other two.
  EXPECT_TRUE(harness.checkCausality());
  EXPECT_TRUE(harness.checkLiveReplacement());
  EXPECT_TRUE(harness.checkRecompute());
}

// The run number is part of the name, as a kind can occur more than once: keltnerChannels_0,
// keltnerChannels_1 and keltnerChannels_2.
INSTANTIATE_TEST_SUITE_P(Kinds, SharedHarness, ::testing::ValuesIn(harnessRuns()), [](const auto& info) {
  return std::string(enumName(info.param.kind->name)) + "_" + std::to_string(info.param.variant);
});

// Every kind writes its history pass and its live ticks as rows: no plot list per candle.
TEST_P(SharedHarness, WritesItsHistoryAndLiveTicksAsRows) {
  const Built& b = *GetParam().kind;
  const std::vector<InputIndicator> inputs =
      GetParam().variant == 0 ? std::vector<InputIndicator>{} : b.variants[GetParam().variant - 1];
  const std::vector<Candle>& all = dailyComposite();
  // 600 candles go through the history pass and 20 more arrive live. The feed has room for 700, so
  // no candle is dropped and the test is about the two ways of writing alone.
  constexpr std::size_t kHistory = 600;
  const std::vector<Candle> series(all.begin(), all.begin() + kHistory + 20);
  CandlesFeed feed(kHistory + 100);
  feed.addAll(std::span(series).first(kHistory));
  auto indicator = engineBuild(b.name, inputs);
  // The counter belongs to the class and is shared by all indicators, including those of earlier
  // tests. Only its growth from here on says something about this indicator.
  const std::uint64_t before = Indicator::listEvaluations();
  indicator->initCurvesData(feed);
  EXPECT_EQ(Indicator::listEvaluations() - before, 0u) << "history pass";
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { indicator->replaceOrUpdateLastCandle(feed, c); });
  // 20 bars of four ticks give 80 live updates, a mix of appended and replaced candles.
  for (std::size_t bar = kHistory; bar < series.size(); ++bar) {
    for (const Candle& tick : synthesiseTicks(series[bar], 4, bar)) feed.onNewCandle(tick, Resolution::DAY);
  }
  // Still measured from the start, so it covers the pass and the ticks together.
  EXPECT_EQ(Indicator::listEvaluations() - before, 0u) << "live ticks";
}

// The counter sees a kind that calculates lists (none of the catalogue's does any more).
TEST(IndicatorFactory, TheListCounterCountsEveryCandleOfAListKind) {
  // The counterpart to the zero counts above: they mean something only if the counter moves for a
  // kind that does return lists.
  const std::vector<Candle> series(dailyComposite().begin(), dailyComposite().begin() + 300);
  auto feed = feedOf(series);
  // An average over 5 candles has no value for its first four, but those candles are evaluated as
  // well, so the count must be the full 300.
  auto indicator = TestSmaIndicator::make(5);
  const std::uint64_t before = Indicator::listEvaluations();
  indicator->initCurvesData(*feed);
  EXPECT_EQ(Indicator::listEvaluations() - before, series.size());
}

}  // namespace
}  // namespace zedevid::testing
