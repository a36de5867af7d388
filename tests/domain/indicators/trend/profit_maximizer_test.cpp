// Profit Maximizer: the average, the PMax line and the labels against the published definition
// computed here over whole arrays (EMA and Wilder's ATR both seeded by the simple average of their
// first values), the warm-up, the normalised distance, a recompute that starts from nothing, stops
// that start once a slower ATR has a value, and a live update that undoes a turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/trend/profit_maximizer.h"
#include "domain/indicators/trend/rolling_pm.h"

namespace zedevid::testing {
namespace {

// Reference output with one entry per candle, oldest first. The two series stay empty until both
// averages exist, and a flag is set only on the bar where the direction changes, not throughout
// the trend.
struct ProfitMaximizerTraced {
  Series ma, pMax;
  std::vector<bool> buy, sell;
};

// Computes the whole indicator in one forward pass without using the rolling calculators, so an
// error in those cannot appear on both sides of a comparison. Both lengths must be at least 1.
ProfitMaximizerTraced plainPMax(const std::vector<Candle>& c, int smoothLength, int atrLength, double multiplier) {
  const std::size_t n = c.size();
  ProfitMaximizerTraced out{Series(n), Series(n), std::vector<bool>(n), std::vector<bool>(n)};
  double ema = kNaN, emaSeed = 0.0, atr = kNaN, atrSeed = 0.0;
  const double alpha = 2.0 / (smoothLength + 1);
  std::optional<double> prevMa, prevLong, prevShort;
  // The direction starts as buy, so the first label can only be a sell.
  bool buy = true;
  for (std::size_t i = 0; i < n; ++i) {
    const double src = (c[i].high() + c[i].low()) / 2.0;
    // The first `smoothLength` bars are only summed. With a length of 10, bar 9 gets their plain
    // average and the recursion takes over from bar 10.
    if (i < static_cast<std::size_t>(smoothLength)) {
      emaSeed += src;
      if (i + 1 == static_cast<std::size_t>(smoothLength)) ema = emaSeed / smoothLength;
    } else {
      ema = alpha * src + (1.0 - alpha) * ema;
    }
    // The first bar has no previous close, so its range is just high minus low.
    const double tr = i == 0 ? c[i].high() - c[i].low()
                             : std::max({c[i].high() - c[i].low(), std::abs(c[i].high() - c[i - 1].close()),
                                         std::abs(c[i].low() - c[i - 1].close())});
    if (i < static_cast<std::size_t>(atrLength)) {
      atrSeed += tr;
      if (i + 1 == static_cast<std::size_t>(atrLength)) atr = atrSeed / atrLength;
    } else {
      // Wilder's smoothing: with a length of 10 the old value weighs 0.9 and the new range 0.1.
      atr = (atr * (atrLength - 1) + tr) / atrLength;
    }
    // This comes after both averages are updated, so the faster one keeps running while the slower
    // one warms up. The previous stops are still empty on the first bar that gets past it, which
    // therefore takes its stops unadjusted.
    if (std::isnan(ema) || std::isnan(atr)) continue;
    double longStop = ema - multiplier * atr;
    double shortStop = ema + multiplier * atr;
    // While the previous average was above the previous long stop, the stop may only rise: with
    // 100 and 94, a new 93 stays at 94. Otherwise it may only fall, so with 93 and 94 a new 95
    // also gives 94.
    if (prevLong && prevMa) longStop = *prevMa > *prevLong ? std::max(longStop, *prevLong) : std::min(longStop, *prevLong);
    if (prevShort && prevMa) {
      shortStop = *prevMa < *prevShort ? std::min(shortStop, *prevShort) : std::max(shortStop, *prevShort);
    }
    const bool before = buy;
    // The average is tested against the stops of the previous bar, not those just computed, and
    // the comparison is strict: touching a stop keeps the direction.
    if (prevLong && prevShort) {
      if (!buy && ema > *prevShort) {
        buy = true;
      } else if (buy && ema < *prevLong) {
        buy = false;
      }
    }
    out.ma[i] = ema;
    // On a turning bar the line already jumps to the stop of the new direction.
    out.pMax[i] = buy ? longStop : shortStop;
    out.buy[i] = buy && !before;
    out.sell[i] = !buy && before;
    prevMa = ema;
    prevLong = longStop;
    prevShort = shortStop;
  }
  return out;
}

// Takes the feed instead of candles, so a test can keep pushing candles into the same feed after
// the history pass.
std::unique_ptr<Indicator> profitMaximizerComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::profitMaximizer, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

TEST(ProfitMaximizer, FollowsThePublishedDefinition) {
  const std::vector<Candle>& candles = dailyComposite();
  auto feed = feedOf(candles);
  struct Row {
    std::int64_t smoothLength;
    std::int64_t atrLength;
    double multiplier;
    std::size_t first;
  };
  // The last row has the average long before the ATR: the stops start with the ATR.
  for (const Row& r : {Row{10, 10, 3.0, 9}, Row{5, 14, 1.5, 13}, Row{2, 30, 0.5, 29}}) {
    auto pm = profitMaximizerComputedOn(*feed, {saved("smoothLength", r.smoothLength), saved("atrLength", r.atrLength),
                                 saved("atrMultiplier", r.multiplier)});
    const ProfitMaximizerTraced expected =
        plainPMax(candles, static_cast<int>(r.smoothLength), static_cast<int>(r.atrLength), r.multiplier);
    EXPECT_EQ(firstValue(expected.pMax), r.first);
    EXPECT_EQ(firstValue(curveValues(*pm, "PMax")), r.first) << r.atrLength;
    EXPECT_TRUE(agreesFrom(expected.ma, curveValues(*pm, "Moving Avg Line"), r.first)) << r.atrLength;
    EXPECT_TRUE(agreesFrom(expected.pMax, curveValues(*pm, "PMax"), r.first)) << r.atrLength;
    const auto n = static_cast<std::int64_t>(candles.size());
    std::size_t turns = 0;
    for (std::int64_t bar = 0; bar < n; ++bar) {
      // The reference counts from the oldest bar, while the indicator's index 0 is the newest
      // candle.
      const std::int64_t index = n - 1 - bar;
      const auto b = static_cast<std::size_t>(bar);
      ASSERT_EQ(pm->hasPlot("Buy", index), expected.buy[b]) << "bar " << bar << " atr " << r.atrLength;
      ASSERT_EQ(pm->hasPlot("Sell", index), expected.sell[b]) << "bar " << bar << " atr " << r.atrLength;
      if (b >= r.first) {
        const auto line = pm->getPlotByName<PlotLine>("PMax", index);
        ASSERT_EQ(line->color, SharedColor(*expected.ma[b] > *expected.pMax[b] ? 0xFF4CAF50 : 0xFFFF0000)) << bar;
      }
      // Warm-up: the two lines without values.
      if (b < r.first) {
        // A third plot here would be a label drawn before the stops exist.
        ASSERT_EQ((*pm->curvesDataByIndex())[index].size(), 2u) << bar;
      }
      turns += expected.buy[b] || expected.sell[b];
    }
    // Guards against a vacuous pass: the labels were compared across more than 20 real turns.
    EXPECT_GT(turns, 20u) << r.atrLength;
    if (const auto buy = pm->getPlotByName<PlotShape>("Buy", 0)) {
      // The label sits 0.5% below the line, so a line at 200 puts it at 199. This runs only if the
      // newest candle carries a buy label.
      EXPECT_DOUBLE_EQ(*buy->value, *pm->getValue(0, "PMax") * 0.995);
    }
  }
}

TEST(RollingPM, TheNormalisedDistanceIsInUnitsOfTheClose) {
  // Close 100, high - low 2: an ATR of 2 and an average of 100.
  std::vector<Candle> candles;
  for (int i = 0; i < 12; ++i) candles.push_back(minuteCandle(i, 100, 101, 99, 100));
  auto feed = feedOf(candles);
  for (const bool normalize : {false, true}) {
    RollingPM pm;
    // The fields are given by position, so their order matters; the fifth is the flag under test.
    // Both lengths are 10, which the 12 candles cover.
    pm.reconfigure(PmConfig{10, 3.0, CandleSource::hl2, true, normalize, 10, SmoothType::ema});
    // Feeds the candles oldest first. The index is signed so that the loop can end below zero.
    for (auto index = static_cast<std::int64_t>(candles.size()) - 1; index >= 0; --index) {
      pm.add(FeedIndexInput{*feed, index, true});
    }
    ASSERT_TRUE(pm.isInitialized());
    // Three times the range of 2 puts each stop 6 away from the average. Normalised, that is
    // divided by the close of 100, giving 0.06.
    EXPECT_NEAR(*pm.maVg() - *pm.longStop(), normalize ? 0.06 : 6.0, 1e-9);
    EXPECT_NEAR(*pm.shortStop() - *pm.maVg(), normalize ? 0.06 : 6.0, 1e-9);
    EXPECT_EQ(pm.dir(), TradingSignal::buy);
  }
}

TEST(ProfitMaximizer, ARecomputeStartsFromNothing) {
  auto feed = feedOf(dailyComposite());
  auto pm = profitMaximizerComputedOn(*feed);
  const Series first = curveValues(*pm, "PMax");
  const Series average = curveValues(*pm, "Moving Avg Line");
  // A second pass over the same feed after a reset: nothing carries over from the first.
  pm->initCurvesData(*feed);
  // Equality is exact, without a tolerance: the same arithmetic from the same empty state must
  // repeat every value. State left from the first pass could also give the line a value before bar
  // 9.
  EXPECT_EQ(curveValues(*pm, "PMax"), first);
  EXPECT_EQ(curveValues(*pm, "Moving Avg Line"), average);
  EXPECT_EQ(firstValue(curveValues(*pm, "PMax")), 9u);
}

TEST(ProfitMaximizer, ALiveUpdateThatUndoesATurnRemovesItsLabel) {
  const std::vector<Candle>& all = dailyComposite();
  // The reference uses prices and their order but no times, so the turns found on daily candles
  // also hold for the minute candles built below.
  const ProfitMaximizerTraced expected = plainPMax(all, 10, 10, 3.0);
  // The first turn after the warm-up.
  std::size_t turn = 0;
  // Starting at 20 leaves the warm-up behind, so a `turn` still at 0 can only mean that none was
  // found.
  for (std::size_t i = 20; i < all.size(); ++i) {
    if (expected.buy[i] || expected.sell[i]) {
      turn = i;
      break;
    }
  }
  ASSERT_GT(turn, 0u);
  // The same prices on minute candles, so that ticks of one minute update the newest candle.
  const auto minute = [&](std::size_t i) {
    const Candle& k = all[i];
    return minuteCandle(static_cast<int>(i), k.open(), k.high(), k.low(), k.close());
  };
  std::vector<Candle> head;
  for (std::size_t i = 0; i < turn; ++i) head.push_back(minute(i));
  // The spare room keeps the feed from dropping its oldest candles when the live one arrives,
  // which would change the history under test.
  CandlesFeed feed(turn + 16);
  feed.addAll(head);
  auto pm = profitMaximizerComputedOn(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { pm->replaceOrUpdateLastCandle(feed, c); });
  const char* title = expected.buy[turn] ? "Buy" : "Sell";
  // The candle of the turn first moves far against the turn, then takes its own prices, then
  // moves against it again.
  const double p = head.back().close() * (expected.buy[turn] ? 0.5 : 1.5);
  const Candle flat = minuteCandle(static_cast<int>(turn), p, p, p, p);
  feed.onNewCandle(flat, Resolution::MINUTE);
  EXPECT_FALSE(pm->hasPlot(title, 0));
  feed.onNewCandle(minute(turn), Resolution::MINUTE);
  EXPECT_TRUE(pm->hasPlot(title, 0));
  // The first push opened this candle and the later two replace it. Each replacement must be
  // computed from the state before the candle; a direction kept from the previous tick would leave
  // the label in place.
  feed.onNewCandle(flat, Resolution::MINUTE);
  EXPECT_FALSE(pm->hasPlot(title, 0));
}

TEST(ProfitMaximizer, StoredLengthsOutOfRangeAreShownAsComputed) {
  auto feed = feedOf(dailyComposite());
  for (const char* title : {"atrLength", "smoothLength"}) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Built from the settings directly, with both output streams captured around it, so the
    // message is found whichever stream the log writes to.
    auto made = createIndicator(
        IndicatorSettings::createDefault(1, IndicatorName::profitMaximizer, {saved(title, std::int64_t{0})}));
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("out of range"), std::string::npos) << title << ": " << log;
    // The input itself must show 1, not the stored 0, so that the displayed setting matches the
    // computed line. The copy below then has to draw the same curve as an explicit length of 1.
    EXPECT_EQ(inputValueNumber(made->findInput(title)->value()), std::optional<double>(1.0)) << title;
    auto copy = made->copyWith();
    copy->initCurvesData(*feed);
    auto one = profitMaximizerComputedOn(*feed, {saved(title, std::int64_t{1})});
    EXPECT_EQ(curveValues(*copy, "PMax"), curveValues(*one, "PMax")) << title;
  }
  // A length stored as a whole floating-point number is accepted and gives exactly the same line
  // as the integer.
  auto whole = profitMaximizerComputedOn(*feed, {saved("atrLength", 14.0)});
  auto fourteen = profitMaximizerComputedOn(*feed, {saved("atrLength", std::int64_t{14})});
  EXPECT_EQ(curveValues(*whole, "PMax"), curveValues(*fourteen, "PMax"));
}

}  // namespace
}  // namespace zedevid::testing
