// The parabolic SAR kind: values against Wilder's rules written out in the generator script and
// against TTR's SAR (another convention, see below), the start of the series, reversal and the
// acceleration cap, live updates (a one-candle feed included), restarts on a new configuration and
// the stop queries.

#include <gtest/gtest.h>

#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/trend/parabolic_sar_indicator.h"

namespace zedevid::testing {
namespace {

std::unique_ptr<Indicator> parabolicSarIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::parabolicSar, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

void parabolicSarIndicatorChange(Indicator& indicator, const std::string& title, const InputValue& value) {
  for (InputIndicator& in : indicator.inputs()) {
    if (in.title() == title) {
      in.updateValue(value);
      return;
    }
  }
  ADD_FAILURE() << "no input " << title;
}

TEST(ParabolicSarIndicator, AgreesWithWilderRulesAndFollowsTtrsTrend) {
  auto feed = feedOf(dailyComposite());
  auto sar = parabolicSarIndicatorComputedOn(*feed);
  const Series values = curveValues(*sar, "SAR");
  auto wilder = loadTtrColumns("trend/sar_wilder_0.02_0.2");
  EXPECT_FALSE(values[0]);
  EXPECT_TRUE(agreesFrom(wilder["sar"], values, 1, 1e-12));
  EXPECT_TRUE(agreesFrom(wilder["direction"], curveValues(*sar, "SAR Direction"), 1, 0.0));

  // TTR tests a reversal against the previous bar's SAR rather than the one projected for the bar,
  // and starts long below the first low; its figures differ, but the side of the price its SAR is on
  // (the trend) must agree almost everywhere once both have settled.
  const Series ttr = loadTtrColumns("trend/sar_0.02_0.2")["sar"];
  std::size_t agree = 0;
  std::size_t counted = 0;
  for (std::size_t i = 50; i < values.size(); ++i) {
    const double close = dailyComposite()[i].close();
    ++counted;
    if ((*values[i] < close) == (*ttr[i] < close)) ++agree;
  }
  EXPECT_GT(static_cast<double>(agree) / static_cast<double>(counted), 0.9) << agree << " of " << counted;
}

// Bars of the calculator's own tests: high, low, close.
struct ParabolicSarIndicatorBar {
  double high;
  double low;
  double close;
};

RollingParabolicSar fed(const std::vector<ParabolicSarIndicatorBar>& bars) {
  RollingParabolicSar sar;
  for (const ParabolicSarIndicatorBar& b : bars) sar.add(HighLowCloseInput{b.close, b.high, true, b.low});
  return sar;
}

TEST(RollingParabolicSar, StartsFromTheSecondCloseAndReversesOnlyStrictlyBelowTheProjection) {
  EXPECT_FALSE(fed({{10, 9, 9.5}}).sar());
  const RollingParabolicSar second = fed({{10, 9, 9.5}, {11, 10, 10.5}});
  EXPECT_EQ(second.sar(), 9.0);  // the oldest low, bullish
  EXPECT_EQ(second.isBullish(), true);
  EXPECT_EQ(fed({{10, 9, 9.5}, {9.8, 8, 9.0}}).sar(), 10.0);  // a lower close: bearish from the oldest high

  // Bar 3 against the projection 9 + 0.02 x (11 - 9).
  const double projected = 9.0 + 0.02 * (11.0 - 9.0);
  struct Row {
    double low;
    double high;
    bool bullish;
    double sar;
  };
  for (const Row& r : {Row{projected, 10.8, true, projected},
                       Row{std::nextafter(projected, 0.0), 10.8, false, 11.0},  // highest: the extreme point
                       Row{std::nextafter(projected, 0.0), 11.5, false, 11.5}}) {  // the bar's own high
    const RollingParabolicSar s = fed({{10, 9, 9.5}, {11, 10, 10.5}, {r.high, r.low, 10}});
    EXPECT_EQ(s.isBullish(), r.bullish) << r.low;
    EXPECT_EQ(s.sar(), r.sar) << r.low;
  }
}

TEST(RollingParabolicSar, AccelerationGrowsPerNewExtremeUpToTheMaximum) {
  // Every bar makes a new high; the factor does not grow on the first step after the trend opened.
  struct Row {
    int bars;
    double factor;
  };
  for (const Row& r : {Row{3, 0.02}, Row{4, 0.02}, Row{5, 0.04}, Row{8, 0.10}, Row{13, 0.20}, Row{40, 0.20}}) {
    std::vector<ParabolicSarIndicatorBar> bars;
    for (int i = 0; i < r.bars; ++i) bars.push_back({10.0 + i, 9.0 + i, 9.5 + i});
    const RollingParabolicSar s = fed(bars);
    ASSERT_TRUE(s.accelerationFactor()) << r.bars;
    EXPECT_NEAR(*s.accelerationFactor(), r.factor, 1e-12) << r.bars << " bars";
    EXPECT_EQ(s.isBullish(), true);
  }
  // A reversal starts again from `start`, and the reversing bar does not grow it.
  std::vector<ParabolicSarIndicatorBar> bars;
  for (int i = 0; i < 10; ++i) bars.push_back({10.0 + i, 9.0 + i, 9.5 + i});
  bars.push_back({18.5, 5.0, 6.0});  // through the SAR
  bars.push_back({7.0, 6.0, 6.5});   // the next bar completes the reversing one
  const RollingParabolicSar s = fed(bars);
  EXPECT_EQ(s.isBullish(), false);
  EXPECT_NEAR(*s.accelerationFactor(), 0.02, 1e-12);
}

TEST(ParabolicSarIndicator, LiveUpdatesEqualOneUpdateWithTheFinalPrices) {
  RollingParabolicSar live = fed({{10, 9, 9.5}, {11, 10, 10.5}, {12, 10.5, 11.5}});
  RollingParabolicSar once = live;
  for (const ParabolicSarIndicatorBar& tick : {ParabolicSarIndicatorBar{12.5, 10.5, 12}, ParabolicSarIndicatorBar{12.5, 8.0, 8.5}, ParabolicSarIndicatorBar{13, 8.0, 12.8}}) {
    live.add(HighLowCloseInput{tick.close, tick.high, false, tick.low});
  }
  live.add(HighLowCloseInput{13.5, 14, true, 13});
  once.add(HighLowCloseInput{12.8, 13, false, 8.0});
  once.add(HighLowCloseInput{13.5, 14, true, 13});
  EXPECT_EQ(live.sar(), once.sar());
  EXPECT_EQ(live.isBullish(), once.isBullish());
  EXPECT_EQ(live.accelerationFactor(), once.accelerationFactor());
  EXPECT_EQ(live.extremePoint(), once.extremePoint());
}

TEST(ParabolicSarIndicator, ALiveUpdateOfTheOnlyCandleKeepsTheCalculator) {
  CandlesFeed feed(64);
  auto sar = engineBuild(IndicatorName::parabolicSar);
  sar->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { sar->replaceOrUpdateLastCandle(feed, c); });
  const Candle first = minuteCandle(0, 9.5, 10, 9, 9.5);
  feed.onNewCandle(first, Resolution::MINUTE);
  CandleChanges tick;
  tick.close = 9.6;
  feed.onNewCandle(first.copyWith(tick), Resolution::MINUTE);
  // As in a history pass, the first candle has no SAR.
  EXPECT_TRUE((*sar->curvesDataByIndex())[0].empty());
  feed.onNewCandle(minuteCandle(1, 10, 11, 10, 10.5), Resolution::MINUTE);
  // The first candle is still held: the second shows the SAR at its low, as a history pass does.
  EXPECT_EQ(sar->getValue(0, "SAR"), 9.0);
  EXPECT_EQ(sar->getValue(0, "SAR Direction"), 1.0);
}

TEST(ParabolicSarIndicator, NewAccelerationSettingsRestartButEqualOnesDoNot) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 300));
  auto sar = parabolicSarIndicatorComputedOn(*feed);
  const auto& calc = dynamic_cast<const ParabolicSarIndicator&>(*sar).calculator();
  ASSERT_EQ(calc.finalizedCount(), 299);
  parabolicSarIndicatorChange(*sar, "maximum", 0.2);
  EXPECT_EQ(calc.finalizedCount(), 299);
  parabolicSarIndicatorChange(*sar, "dotBullishColor", SharedColor(0xFF123456));
  EXPECT_EQ(calc.finalizedCount(), 299);
  parabolicSarIndicatorChange(*sar, "maximum", 0.3);
  EXPECT_EQ(calc.finalizedCount(), 0);
  EXPECT_FALSE(calc.sar());
  // The copy draws with the edited colour and the new maximum.
  auto copy = sar->copyWith();
  copy->initCurvesData(*feed);
  auto reference = parabolicSarIndicatorComputedOn(*feed, {saved("maximum", 0.3)});
  EXPECT_EQ(curveValues(*copy, "SAR"), curveValues(*reference, "SAR"));
  EXPECT_EQ(sar->crossSize(), 2.0);
  EXPECT_EQ(sar->circleSize(), 2.0);
}

TEST(ParabolicSarIndicator, StopQueriesMeasureFromTheDotBeforeTheRun) {
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 400);
  auto feed = feedOf(candles);
  auto indicator = parabolicSarIndicatorComputedOn(*feed);
  const auto& sar = dynamic_cast<const ParabolicSarIndicator&>(*indicator);
  const auto n = static_cast<std::int64_t>(candles.size());
  std::size_t trueBull = 0;
  std::size_t trueBear = 0;
  for (std::int64_t index = 0; index < n; ++index) {
    for (double coefficient : {0.0, 0.5}) {
      const std::optional<double> d = sar.getValue(index, "SAR Direction");
      // Walk to the newest candle before the run whose direction differs.
      for (double run : {1.0, -1.0}) {
        std::int64_t a = index;
        while (a < n && sar.getValue(a, "SAR Direction") == run) ++a;
        bool expected = false;
        if (d != -run && a < n) {
          if (const std::optional<double> s = sar.getValue(a, "SAR")) {
            const Candle& at = (*feed)[a];
            const Candle& now = (*feed)[index];
            expected = run > 0 ? now.high() > *s + (*s - at.low()) * coefficient
                               : now.low() < *s - (at.high() - *s) * coefficient;
          }
        }
        const bool actual = run > 0 ? sar.sarBullishStopLossReachedCoefficientValue(*feed, index, coefficient)
                                    : sar.sarBearishStopLossReachedCoefficientValue(*feed, index, coefficient);
        EXPECT_EQ(actual, expected) << "index " << index << " run " << run << " coefficient " << coefficient;
        if (actual) ++(run > 0 ? trueBull : trueBear);
      }
    }
  }
  // Not vacuous: both queries fire somewhere.
  EXPECT_GT(trueBull, 0u);
  EXPECT_GT(trueBear, 0u);
  // Outside the history: false.
  EXPECT_FALSE(sar.sarBullishStopLossReachedCoefficientValue(*feed, n, 0.0));
  // A bearish candle never reaches the bullish stop.
  for (std::int64_t index = 0; index < n; ++index) {
    if (sar.getValue(index, "SAR Direction") == -1.0) {
      EXPECT_FALSE(sar.sarBullishStopLossReachedCoefficientValue(*feed, index, -100.0));
      break;
    }
  }
}

// A full feed drops its oldest candle on every new one while the plot history keeps room for more:
// a run that reaches back past the oldest candle the feed holds has no candle to measure from.
TEST(ParabolicSarIndicator, StopQueriesOnAFullFeedStayOnTheCandlesItHolds) {
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 160);
  constexpr std::int64_t kHeld = 40;
  CandlesFeed feed(kHeld);
  feed.addAll(std::span<const Candle>(candles.data(), kHeld));
  auto indicator = parabolicSarIndicatorComputedOn(feed);
  const SubscriptionId subscription = feed.onInfoChanged().subscribe(
      [&](const FeedChangeType& parabolicSarIndicatorChange) { indicator->replaceOrUpdateLastCandle(feed, parabolicSarIndicatorChange); });
  for (std::size_t i = kHeld; i < candles.size(); ++i) feed.onNewCandle(candles[i], Resolution::DAY);
  feed.onInfoChanged().cancel(subscription);
  const auto& sar = dynamic_cast<const ParabolicSarIndicator&>(*indicator);
  ASSERT_EQ(static_cast<std::int64_t>(feed.length()), kHeld);
  ASSERT_GT(static_cast<std::int64_t>(sar.curvesDataByIndex()->length()), kHeld);

  std::size_t pastTheFeed = 0;
  for (std::int64_t index = 0; index < kHeld; ++index) {
    for (double run : {1.0, -1.0}) {
      std::int64_t a = index;
      while (a < kHeld && sar.getValue(a, "SAR Direction") == run) ++a;
      bool actual = true;
      EXPECT_NO_THROW(actual = run > 0 ? sar.sarBullishStopLossReachedCoefficientValue(feed, index, 0.0)
                                       : sar.sarBearishStopLossReachedCoefficientValue(feed, index, 0.0))
          << "index " << index << " run " << run;
      if (a == kHeld && sar.getValue(index, "SAR Direction") == run) {
        ++pastTheFeed;
        EXPECT_FALSE(actual) << "index " << index << " run " << run;
      }
    }
  }
  // The oldest candles sit in a run that began before them.
  EXPECT_GT(pastTheFeed, 0u);
}

}  // namespace
}  // namespace zedevid::testing
