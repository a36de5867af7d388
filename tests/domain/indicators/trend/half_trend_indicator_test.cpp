// HalfTrend: the line, the channel and the flips against the published definition computed here
// over whole arrays (Wilder's ATR of 100 bars seeded by the simple average of the first true
// ranges), the warm-up, the first line at the first candle's low, hidden channels that keep their
// plots, and inputs that take effect in a copy only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/trend/half_trend_indicator.h"

namespace zedevid::testing {
namespace {

// The daily candles, each moved by its own offset of a few millionths: the prices' two decimals
// make exact ties between a close and an average common, and a tie decides by the last bit of a
// running sum; apart by far more than rounding, both sides compare alike.
const std::vector<Candle>& untiedCandles() {
  // Built on the first call and shared by every later one, so the returned reference stays valid
  // for the whole run. The step 7919 modulo the prime 997 gives neighbouring candles different
  // offsets that repeat only after 997 candles: 0 for the first, 0.00094 for the second, 0.000883
  // for the third.
  static const std::vector<Candle> candles = [] {
    std::vector<Candle> out;
    const std::vector<Candle>& daily = dailyComposite();
    for (std::size_t i = 0; i < daily.size(); ++i) {
      const Candle& k = daily[i];
      const double d = static_cast<double>((i * 7919) % 997) * 1e-6;
      // One offset moves all four prices of a candle, so its range and the order of its prices
      // hold; only comparisons with other candles change.
      out.emplace_back(k.openTime(), k.closeTime(), k.open() + d, k.high() + d, k.low() + d, k.close() + d, k.volume());
    }
    return out;
  }();
  return candles;
}

// Parallel arrays, oldest candle first, one slot per candle. Slots before first keep their initial
// state, because the calculation skips those bars.
struct HalfTrendIndicatorTraced {
  Series line, high, low;
  std::vector<bool> buy, sell;
  std::vector<int> trend;
  std::size_t first = 0;
};

// Needs at least one candle, since c[0] is read before the loop, and an amplitude of at least 1,
// since a - 1 is unsigned. Each window is rescanned from scratch, so no rolling state is shared
// with the indicator under test.
HalfTrendIndicatorTraced plainHalfTrend(const std::vector<Candle>& c, int amplitude, int deviation) {
  const std::size_t n = c.size();
  const auto a = static_cast<std::size_t>(amplitude);
  HalfTrendIndicatorTraced out{Series(n), Series(n), Series(n), std::vector<bool>(n), std::vector<bool>(n), std::vector<int>(n, 0)};
  double atr = kNaN;
  double seed = 0.0;
  int trend = 0, nextTrend = 0;
  double maxLow = c[0].low(), minHigh = c[0].high();
  double up = kNaN, down = kNaN;
  // The later of two warm-ups: amplitude 2 starts at bar 99, where the ATR begins, and amplitude
  // 150 at bar 149, where its window is full. This also keeps i + 1 - a below from going under
  // zero.
  out.first = std::max<std::size_t>(99, a - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const double tr = i == 0 ? c[i].high() - c[i].low()
                             : std::max({c[i].high() - c[i].low(), std::abs(c[i].high() - c[i - 1].close()),
                                         std::abs(c[i].low() - c[i - 1].close())});
    if (i < 100) {
      seed += tr;
      if (i == 99) atr = seed / 100.0;
    } else {
      atr = (atr * 99.0 + tr) / 100.0;
    }
    // Stands after the ATR step so that the average keeps rolling through skipped bars, such as
    // 100 to 148 with amplitude 150. The trend state is untouched until here, so maxLow and
    // minHigh still hold the first candle's low and high.
    if (i < out.first) continue;
    double highMa = 0, lowMa = 0, highPrice = -1e300, lowPrice = 1e300;
    for (std::size_t j = i + 1 - a; j <= i; ++j) {
      highMa += c[j].high();
      lowMa += c[j].low();
      highPrice = std::max(highPrice, c[j].high());
      lowPrice = std::min(lowPrice, c[j].low());
    }
    highMa /= amplitude;
    lowMa /= amplitude;
    const double half = atr / 2.0;
    // The channel is measured in half ATRs: an ATR of 4 with deviation 3 puts each side 6 away
    // from the line.
    const double dev = deviation * half;
    const Candle& prev = i == 0 ? c[i] : c[i - 1];
    const int trendBefore = trend;
    // nextTrend is the turn being waited for, 1 for down and 0 for up. Both variables start at 0,
    // so the first confirmed up turn only arms the search for a down turn; trend was already 0 and
    // no flip is recorded.
    if (nextTrend == 1) {
      maxLow = std::max(lowPrice, maxLow);
      // A down turn needs both the average high below the highest low held and a close under the
      // previous low. minHigh then restarts from this window, otherwise an extreme from an earlier
      // search would carry into the next one.
      if (highMa < maxLow && c[i].close() < prev.low()) {
        trend = 1;
        nextTrend = 0;
        minHigh = highPrice;
      }
    } else {
      minHigh = std::min(highPrice, minHigh);
      if (lowMa > minHigh && c[i].close() > prev.high()) {
        trend = 0;
        nextTrend = 1;
        maxLow = lowPrice;
      }
    }
    double line;
    if (trend == 0) {
      // On a flip the line continues from the other side's last value. Within an up trend it can
      // only rise: from 50, a maxLow of 48 leaves 50 and one of 53 lifts it to 53. The NaN case is
      // the first computed bar.
      up = trendBefore != 0 ? down : (std::isnan(up) ? maxLow : std::max(maxLow, up));
      line = up;
    } else {
      down = trendBefore != 1 ? up : (std::isnan(down) ? minHigh : std::min(minHigh, down));
      line = down;
    }
    out.line[i] = line;
    out.high[i] = line + dev;
    out.low[i] = line - dev;
    // trendBefore was taken before this bar's decision, so a flip is marked on the one bar where
    // the trend changes.
    out.buy[i] = trend == 0 && trendBefore == 1;
    out.sell[i] = trend == 1 && trendBefore == 0;
    out.trend[i] = trend;
  }
  return out;
}

std::unique_ptr<Indicator> halfTrendIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::halfTrend, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

TEST(HalfTrendIndicator, FollowsThePublishedDefinition) {
  const std::vector<Candle>& candles = untiedCandles();
  auto feed = feedOf(candles);
  struct Row {
    std::int64_t amplitude;
    std::int64_t deviation;
  };
  // Amplitude 150 is longer than the ATR's 100 bars, so the window sets the first value there; in
  // the other two rows the ATR does.
  for (const Row& r : {Row{2, 2}, Row{5, 1}, Row{150, 3}}) {
    auto ht = halfTrendIndicatorComputedOn(*feed, {saved("Amplitude", r.amplitude), saved("Channel Deviation", r.deviation)});
    const HalfTrendIndicatorTraced expected = plainHalfTrend(candles, static_cast<int>(r.amplitude), static_cast<int>(r.deviation));
    EXPECT_EQ(firstValue(curveValues(*ht, "HalfTrend Line")), expected.first) << r.amplitude;
    EXPECT_TRUE(agreesFrom(expected.line, curveValues(*ht, "HalfTrend Line"), expected.first)) << r.amplitude;
    EXPECT_TRUE(agreesFrom(expected.high, curveValues(*ht, "ATR High"), expected.first)) << r.amplitude;
    EXPECT_TRUE(agreesFrom(expected.low, curveValues(*ht, "ATR Low"), expected.first)) << r.amplitude;
    const auto n = static_cast<std::int64_t>(candles.size());
    std::size_t flips = 0;
    for (std::int64_t bar = 0; bar < n; ++bar) {
      // Plots are indexed back from the newest candle, the expected arrays forward from the
      // oldest: with 500 candles, bar 0 is index 499.
      const std::int64_t index = n - 1 - bar;
      const auto b = static_cast<std::size_t>(bar);
      ASSERT_EQ(ht->hasPlot("Buy Label", index), expected.buy[b]) << "bar " << bar;
      ASSERT_EQ(ht->hasPlot("Arrow Up", index), expected.buy[b]) << "bar " << bar;
      ASSERT_EQ(ht->hasPlot("Sell Label", index), expected.sell[b]) << "bar " << bar;
      ASSERT_EQ(ht->hasPlot("Arrow Down", index), expected.sell[b]) << "bar " << bar;
      if (b < expected.first) {
        // Warm-up: only the empty line.
        ASSERT_EQ((*ht->curvesDataByIndex())[index].size(), 1u) << bar;
      } else {
        const auto line = ht->getPlotByName<PlotLine>("HalfTrend Line", index);
        ASSERT_TRUE(line.has_value());
        ASSERT_EQ(line->color, SharedColor(expected.trend[b] == 1 ? 0xFFFF0000 : 0xFF2196F3)) << bar;
      }
      flips += expected.buy[b] || expected.sell[b];
    }
    // Makes sure the label checks above met real flips and did not just compare false with false.
    if (r.amplitude < 100) {
      EXPECT_GT(flips, 20u) << r.amplitude;
    }
  }
}

TEST(HalfTrendIndicator, TheFirstLineIsTheFirstCandlesLowWithoutAFlip) {
  // A wide first candle, then a calm range that never lifts the lows above the lowest high.
  std::vector<Candle> candles{minuteCandle(0, 100, 200, 50, 100)};
  // The average low stays at 99 while the lowest high settles at 101, and no close passes the
  // previous high, so neither half of the up turn is met and maxLow keeps the first candle's 50.
  for (int i = 1; i < 120; ++i) candles.push_back(minuteCandle(i, 100, 101, 99, i % 2 == 0 ? 100.5 : 99.5));
  auto feed = feedOf(candles);
  auto ht = halfTrendIndicatorComputedOn(*feed);
  const Series line = curveValues(*ht, "HalfTrend Line");
  ASSERT_EQ(firstValue(line), 99u);
  EXPECT_EQ(line[99], 50.0);
  EXPECT_EQ(line[119], 50.0);
  for (std::int64_t i = 0; i < 120; ++i) ASSERT_FALSE(ht->hasPlot("Buy Label", i) || ht->hasPlot("Sell Label", i));
}

TEST(HalfTrendIndicator, HiddenChannelsKeepTheirPlotsAndInputsActInTheCopy) {
  auto feed = feedOf(dailyComposite());
  auto hidden = halfTrendIndicatorComputedOn(*feed, {saved("Show Channels", false), saved("Show Arrows", false)});
  const auto high = hidden->getPlotByName<PlotLine>("ATR High", 0);
  // The plot and its value are checked apart: hiding the channel empties the value but must not
  // remove the plot.
  ASSERT_TRUE(high.has_value());
  EXPECT_FALSE(high->value.has_value());
  EXPECT_TRUE(hidden->hasPlot("ATR Low", 0));
  for (std::int64_t i = 0; i < 1000; ++i) ASSERT_FALSE(hidden->hasPlot("Arrow Up", i) || hidden->hasPlot("Arrow Down", i));

  auto running = halfTrendIndicatorComputedOn(*feed);
  const Series before = curveValues(*running, "HalfTrend Line");
  running->findInput("Amplitude")->updateValue(std::int64_t{6});
  running->initCurvesData(*feed);
  EXPECT_EQ(curveValues(*running, "HalfTrend Line"), before);
  auto copy = running->copyWith();
  copy->initCurvesData(*feed);
  auto six = halfTrendIndicatorComputedOn(*feed, {saved("Amplitude", std::int64_t{6})});
  EXPECT_EQ(curveValues(*copy, "HalfTrend Line"), curveValues(*six, "HalfTrend Line"));
  // Shows that amplitude 6 really gives another line on these candles; without this the equalities
  // above could hold even if the input had no effect.
  EXPECT_NE(curveValues(*copy, "HalfTrend Line"), before);
}

TEST(HalfTrendIndicator, AStoredAmplitudeBelowOneIsOneWithAWarning) {
  auto feed = feedOf(dailyComposite());
  for (const InputValue& stored : {InputValue(std::int64_t{0}), InputValue(std::int64_t{-5})}) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Only the creation runs between the start of the capture and its reading, so the warning must
    // come from there. Both streams are read back before the next round, because GoogleTest allows
    // one capture per stream at a time.
    auto made = createIndicator(IndicatorSettings::createDefault(1, IndicatorName::halfTrend, {saved("Amplitude", stored)}));
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("out of range"), std::string::npos) << log;
    // The input itself must show the corrected 1, so that what is displayed matches what is
    // calculated.
    EXPECT_EQ(inputValueNumber(made->findInput("Amplitude")->value()), std::optional<double>(1.0));
    made->initCurvesData(*feed);
    auto one = halfTrendIndicatorComputedOn(*feed, {saved("Amplitude", std::int64_t{1})});
    EXPECT_EQ(curveValues(*made, "HalfTrend Line"), curveValues(*one, "HalfTrend Line"));
  }
  // 3.0 is 3.
  auto whole = halfTrendIndicatorComputedOn(*feed, {saved("Amplitude", 3.0)});
  auto three = halfTrendIndicatorComputedOn(*feed, {saved("Amplitude", std::int64_t{3})});
  EXPECT_EQ(curveValues(*whole, "HalfTrend Line"), curveValues(*three, "HalfTrend Line"));
}

}  // namespace
}  // namespace zedevid::testing
