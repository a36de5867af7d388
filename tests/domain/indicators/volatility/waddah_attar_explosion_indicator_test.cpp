// The Waddah Attar explosion: blocks and lines against TTR's MACD, Bollinger bands and Wilder ATR,
// the block colours by growth (kept through the style pass), the warm-up and the switches that
// take effect in the copy, and the calculator's live ticks through gaps ending where one pass ends.
// The shared checks run from the factory's list (indicator_factory_test.cpp).

#include <gtest/gtest.h>

#include "../kind_test_support.h"
#include "domain/indicators/volatility/waddah_attar_explosion_indicator.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

std::unique_ptr<Indicator> waddahAttarExplosionIndicatorComputed(const std::vector<InputIndicator>& inputs, const CandlesFeed& feed) {
  auto indicator = engineBuild(IndicatorName::waddahAttar, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

// Blocks are drawn for positive trends only, so the reference loses its zero and negative values
// too. Empty entries are kept in place, which leaves the positions matching the candles.
Series positive(const Series& s) {
  Series out;
  for (const auto& v : s) out.push_back(v && *v > 0 ? v : std::nullopt);
  return out;
}

// The reference columns also decide the expected colours, so the growth rule is not checked
// against the indicator's own values.
TEST(WaddahAttar, AgreesWithTtrAndColoursBlocksByGrowth) {
  auto feed = feedOf(dailyComposite());
  auto waddah = waddahAttarExplosionIndicatorComputed({}, *feed);
  auto ttr = loadTtrColumns("volume/waddah_attar_150_20_40_20_2");
  // The first complete candle waits for the 100-candle ATR.
  constexpr std::size_t kFirst = 99;
  const Series explosion = curveValues(*waddah, "ExplosionLine");
  EXPECT_EQ(firstValue(explosion), kFirst);
  EXPECT_TRUE(agreesFrom(ttr["explosion"], explosion, kFirst));
  EXPECT_TRUE(agreesFrom(ttr["deadzone"], curveValues(*waddah, "DeadZoneLine"), kFirst));
  const Series up = curveValues(*waddah, "UpTrend Block");
  const Series down = curveValues(*waddah, "DownTrend Block");
  const Series upRef = positive(ttr["up"]);
  const Series downRef = positive(ttr["down"]);
  std::size_t upBars = 0;
  std::size_t shrinking = 0;
  for (std::size_t i = kFirst; i < up.size(); ++i) {
    // A block must have a value exactly where the reference is positive; a zero drawn as a block
    // would fail here.
    ASSERT_EQ(up[i].has_value(), upRef[i].has_value()) << i;
    ASSERT_EQ(down[i].has_value(), downRef[i].has_value()) << i;
    if (up[i]) {
      ++upBars;
      // The allowed difference is relative, with a small fixed part so that a reference close to
      // zero does not demand exact equality.
      EXPECT_NEAR(*up[i], *upRef[i], 1e-9 * *upRef[i] + 1e-12) << i;
    }
    if (down[i]) {
      EXPECT_NEAR(*down[i], *downRef[i], 1e-9 * *downRef[i] + 1e-12) << i;
    }
    // A block's colour says whether it grew against the previous candle's (itself on the first).
    const double upPrev = i == kFirst ? *ttr["up"][i] : *ttr["up"][i - 1];
    const double downPrev = i == kFirst ? *ttr["down"][i] : *ttr["down"][i - 1];
    // When two neighbours are this close, rounding could decide which is larger, so the candle's
    // colours are not compared. The first complete candle, compared with itself, is passed over
    // here as well.
    if (std::abs(*ttr["up"][i] - upPrev) < 1e-9 || std::abs(*ttr["down"][i] - downPrev) < 1e-9) continue;
    // Series count from the oldest candle and plots from the newest: in a series of 1000, position
    // 99 is index 900.
    const auto index = static_cast<std::int64_t>(up.size() - 1 - i);
    const bool upGrows = *ttr["up"][i] >= upPrev;
    const bool downGrows = *ttr["down"][i] >= downPrev;
    shrinking += upGrows ? 0 : 1;
    // Both colours are checked even when a block has no value on this candle, since the growth
    // state is kept on its plot. An unchanged trend counts as growing.
    ASSERT_EQ(waddah->getPlotByName<PlotLine>("UpTrend Block", index)->color,
              SharedColor(upGrows ? 0x8C008000 : 0x8C00FF00))
        << i;
    ASSERT_EQ(waddah->getPlotByName<PlotLine>("DownTrend Block", index)->color,
              SharedColor(downGrows ? 0x8CFF0000 : 0x8CFFA500))
        << i;
  }
  EXPECT_GT(upBars, 1000u);
  // Shows that enough candles used the shrinking colours; a series that only grew would leave half
  // of the rule untried.
  EXPECT_GT(shrinking, 200u);
  // Before the first complete candle only the transparent, empty up block is drawn.
  const auto beforeFirst = static_cast<std::int64_t>(up.size() - kFirst);
  // In a series of 1000 this is index 901, position 98, the last candle of the warm-up. The loop
  // below finds the other plots missing there and present one index newer.
  EXPECT_TRUE(waddah->hasPlot("UpTrend Block", beforeFirst));
  for (const char* other : {"DownTrend Block", "ExplosionLine", "DeadZoneLine"}) {
    EXPECT_FALSE(waddah->hasPlot(other, beforeFirst)) << other;
    EXPECT_TRUE(waddah->hasPlot(other, beforeFirst - 1)) << other;
  }
  EXPECT_EQ(waddah->getPlotByName<PlotLine>("UpTrend Block", beforeFirst)->color, SharedColor(0x00000000));
}

// The block colours carry the growth state, so a saved colour must not replace them, whether it is
// stored under the variable's name or under the input's title.
TEST(WaddahAttar, SavedColoursNeverEraseTheBlockStates) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 300));
  auto plain = waddahAttarExplosionIndicatorComputed({}, *feed);
  auto styled = waddahAttarExplosionIndicatorComputed({saved("upTrendBlockColor", SharedColor(0xFF123456)),
                          saved("UpTrend Block Color", SharedColor(0xFF123456)),
                          saved("downTrendBlockColor", SharedColor(0xFF654321))},
                         *feed);
  // Indexes 0 to 199 of 300 candles are positions 100 to 299, all past the warm-up, so both blocks
  // exist on them.
  for (std::int64_t i = 0; i < 200; ++i) {
    for (const char* block : {"UpTrend Block", "DownTrend Block"}) {
      EXPECT_EQ(styled->getPlotByName<PlotLine>(block, i)->color, plain->getPlotByName<PlotLine>(block, i)->color)
          << block << " " << i;
    }
  }
  // The indicator does not offer a colour input for the blocks at all.
  for (const InputIndicator& in : styled->inputs()) {
    if (in.type() == InputType::color) {
      EXPECT_EQ(in.title().find("Block"), std::string::npos) << in.title();
    }
  }
}

TEST(WaddahAttar, LineSwitchesTakeEffectInTheCopy) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 150));
  // The 150 candles reach past the warm-up, so the lines are absent at index 0 because of the
  // switches and not for lack of data.
  auto quiet = waddahAttarExplosionIndicatorComputed({saved("Show Explosion Line", false), saved("Show Dead Zone Line", false)}, *feed);
  EXPECT_TRUE(quiet->hasPlot("UpTrend Block", 0));
  EXPECT_TRUE(quiet->hasPlot("DownTrend Block", 0));
  EXPECT_FALSE(quiet->hasPlot("ExplosionLine", 0));
  EXPECT_FALSE(quiet->hasPlot("DeadZoneLine", 0));
  // Parameters reach the calculator only through a copy, which builds a fresh one.
  auto original = WaddahAttarExplosionIndicator::make(1);
  // The new length is set on the original, but the copy is what gets computed. It must then equal
  // an indicator built with that length from the start, value for value.
  original->findInput("FastEMA Length")->updateValue(std::int64_t{5});
  auto copy = original->copyWith();
  EXPECT_NE(&static_cast<WaddahAttarExplosionIndicator&>(*copy).calculator(), &original->calculator());
  copy->initCurvesData(*feed);
  auto direct = waddahAttarExplosionIndicatorComputed({saved("FastEMA Length", std::int64_t{5})}, *feed);
  EXPECT_EQ(curveValues(*copy, "UpTrend Block"), curveValues(*direct, "UpTrend Block"));
}

// Equality compares all members exactly. A NaN in a reading would differ from itself and so fail
// the comparison, and an empty previous trend equals only another empty one.
struct WaddahReading {
  bool ready;
  double up, down, explosion, deadZone;
  std::optional<double> prevUp, prevDown;
  bool operator==(const WaddahReading&) const = default;
};

WaddahReading readingOf(const RollingWaddahAttar& c) {
  return {c.ready(), c.trendUp(), c.trendDown(), c.explosionLine(), c.deadZoneLine(), c.prevTrendUp(),
          c.prevTrendDown()};
}

TEST(WaddahAttar, LiveTicksThroughGapsEndWhereOnePassEnds) {
  struct Case {
    int channel, fast, slow;
  };
  const std::vector<ScriptBar> script = liveScript(31, 1500);
  // One price makes a whole candle: open and close at v, high and low 0.2 percent away. The time
  // comes from the bar number alone, so ticks of one bar replace each other in the feed.
  auto candleAt = [](std::size_t bar, double v) {
    const DateTime t = DateTime::utc(2024, 3, 4).add(minutes(static_cast<std::int64_t>(bar)));
    return Candle(t, t.add(minutes(1)), v, v * 1.002, v * 0.998, v, 10.0);
  };
  // Besides a long and a short set, lengths of 1 leave the averages no history to smooth over, the
  // smallest case here.
  for (const Case& c : {Case{20, 20, 40}, Case{1, 1, 1}, Case{5, 3, 10}}) {
    RollingWaddahAttar live(c.channel, c.fast, 150, c.slow, 2.0);
    RollingWaddahAttar once(c.channel, c.fast, 150, c.slow, 2.0);
    CandlesFeed liveFeed(4096);
    CandlesFeed onceFeed(4096);
    std::size_t ready = 0;
    for (std::size_t b = 0; b < script.size(); ++b) {
      for (std::size_t t = 0; t < script[b].ticks.size(); ++t) {
        liveFeed.onNewCandle(candleAt(b, script[b].ticks[t]), Resolution::MINUTE);
        // Only the first tick of a bar is flagged as new. Later ticks must be worked out from the
        // state before the bar, otherwise earlier ticks would remain in the averages.
        live.add(FeedIndexInput{liveFeed, 0, t == 0});
      }
      onceFeed.onNewCandle(candleAt(b, script[b].final()), Resolution::MINUTE);
      once.add(FeedIndexInput{onceFeed, 0, true});
      // The comparison is exact, so undoing a tick by subtracting it again would show up as a
      // rounding difference.
      ASSERT_TRUE(readingOf(live) == readingOf(once)) << c.channel << "/" << c.fast << "/" << c.slow << " bar " << b;
      if (once.ready()) ++ready;
    }
    // Two calculators that never become ready would also agree, so more than half of the bars must
    // have complete readings.
    EXPECT_GT(ready, script.size() / 2) << c.channel << "/" << c.fast << "/" << c.slow;
  }
}

}  // namespace
}  // namespace zedevid::testing
