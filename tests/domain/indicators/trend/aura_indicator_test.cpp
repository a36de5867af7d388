// Aura: the trend and the labels against the published rules computed here over whole arrays (the
// true-range average, the money flows, the EMA, Wilder's ATR and the volume average written out;
// the ADX, the CCI and the RSI from their own calculators, which have outside references of their
// own), the grey start, the alpha line starting at its band rather than at 0, one label per trend,
// and the multiplier that changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../kind_test_support.h"
#include "support/indicator_harness.h"
#include "domain/indicators/trend/aura_indicator.h"
#include "domain/indicators/trend/rolling_aura.h"

namespace zedevid::testing {
namespace {

// The money-flow index of closes over `n` candles (absent while the window fills).
std::vector<std::optional<double>> auraIndicatorPlainMfi(const std::vector<Candle>& c, std::size_t n) {
  std::vector<std::optional<double>> out(c.size());
  // Starting at n - 1 leaves the earlier entries empty, and a series shorter than n gives no value
  // at all. n must be at least 1, because 0 would wrap the unsigned start.
  for (std::size_t i = n - 1; i < c.size(); ++i) {
    double up = 0, all = 0;
    bool rising = false, falling = false;
    for (std::size_t j = i + 1 - n; j <= i; ++j) {
      // The oldest candle has no earlier close to compare with, and an unchanged close counts for
      // neither side.
      if (j == 0 || c[j].close() == c[j - 1].close()) continue;
      const double flow = c[j].close() * c[j].volume();
      all += flow;
      if (c[j].close() > c[j - 1].close()) {
        up += flow;
        rising = rising || flow != 0;
      } else {
        falling = falling || flow != 0;
      }
    }
    // The ratio is reached only when both directions had a non-zero flow, so it never divides by
    // zero. A window with no moves or no volume gives the neutral 50, a one-sided one exactly 100
    // or 0. Up flow 300 of 400 in total gives 75.
    out[i] = !rising && !falling ? 50.0 : !falling ? 100.0 : !rising ? 0.0 : up / all * 100.0;
  }
  return out;
}

// One entry per candle, oldest first. The trend is 1 after a buy, -1 after a sell and 0 until the
// first of them; the stop is NaN until the ATR has its first value.
struct AuraIndicatorTraced {
  std::vector<int> trend;
  std::vector<bool> buy, sell;
  std::vector<double> stop;
};

// Walks the candles once from oldest to newest, carrying the alpha line, EMA, ATR, stop and trend
// from one to the next. The two money-flow series are computed beforehand.
AuraIndicatorTraced plainAura(const std::vector<Candle>& c, const AuraSettings& s) {
  const std::size_t n = c.size();
  AuraIndicatorTraced out{std::vector<int>(n), std::vector<bool>(n), std::vector<bool>(n), std::vector<double>(n)};
  const auto alphaMfi = auraIndicatorPlainMfi(c, static_cast<std::size_t>(s.alphaPeriod));
  const auto mfi14 = auraIndicatorPlainMfi(c, 14);
  RollingAdx adx(14, 14);
  RollingCci cci(CandleSource::close, s.magicPeriod);
  RollingRsi rsi(14);
  auto feed = feedOf(c);
  std::optional<double> alpha;
  double ema = kNaN, emaSeed = 0, atr = kNaN, atrSeed = 0, stop = 0;
  int trend = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The feed counts back from the newest candle, so the oldest one has index n - 1.
    const auto index = static_cast<std::int64_t>(n - 1 - i);
    const double h = c[i].high(), l = c[i].low(), close = c[i].close();
    const double ref = i == 0 ? close : c[i - 1].close();
    const double tr = std::max({h - l, std::abs(h - ref), std::abs(l - ref)});
    // Stays 0 until the window is full, which puts the band right on the low or the high during
    // the warm-up.
    double atrAlpha = 0;
    if (i + 1 >= static_cast<std::size_t>(s.alphaPeriod)) {
      for (std::size_t j = i + 1 - s.alphaPeriod; j <= i; ++j) {
        const double r = j == 0 ? c[0].close() : c[j - 1].close();
        atrAlpha += std::max({c[j].high() - c[j].low(), std::abs(c[j].high() - r), std::abs(c[j].low() - r)});
      }
      atrAlpha /= s.alphaPeriod;
    }
    double a = alphaMfi[i].value_or(50.0) >= 50 ? l - atrAlpha * s.alphaMultiplier : h + atrAlpha * s.alphaMultiplier;
    // The line can only rise while the money flow is at 50 or more and only fall below that. With
    // a previous value of 17, a lower band of 12 leaves it at 17. The first candle has no previous
    // value and takes its band as it is.
    if (alpha) a = alphaMfi[i].value_or(50.0) >= 50 ? std::max(a, *alpha) : std::min(a, *alpha);
    alpha = a;
    // The three calculators keep running state, so each takes every candle exactly once, in order,
    // before the votes below read them.
    cci.add(FeedIndexInput{*feed, index, true});
    adx.add(HighLowCloseInput{close, h, true, l});
    rsi.add(ValueInput{true, close});
    // The 50th close turns the sum into a simple average that seeds the EMA; until then it is NaN.
    if (i < 50) {
      emaSeed += close;
      if (i == 49) ema = emaSeed / 50;
    } else {
      ema = 2.0 / 51 * close + (1 - 2.0 / 51) * ema;
    }
    const double trAtr = i == 0 ? h - l : tr;
    if (i < static_cast<std::size_t>(s.atrPeriod)) {
      atrSeed += trAtr;
      if (i + 1 == static_cast<std::size_t>(s.atrPeriod)) atr = atrSeed / s.atrPeriod;
    } else {
      atr = (atr * (s.atrPeriod - 1) + trAtr) / s.atrPeriod;
    }
    // Each condition that holds adds one, giving 0 to 4. A missing value takes a default that
    // fails its own test, such as 50 > 50 or close > close, so it never votes. The ADX measures
    // strength without direction, so a strong fall earns that vote too.
    int votes = 0;
    votes += rsi.currentValue().value_or(50) > 50;
    votes += mfi14[i].value_or(50) > 50;
    votes += adx.adx().value_or(0) > 30;
    votes += close > (std::isnan(ema) ? close : ema);
    const double loss = atr * s.atrMultiplier;
    // A stop of 0 means none is set yet, and the close stands in for it.
    const double prev = stop == 0 ? close : stop;
    // With this close and the last on the same side, the stop only tightens: stop 100, close 103
    // and loss 5 give max(100, 98) = 100. A crossing or a tie resets it: a close of 99 puts it at
    // 104. A NaN stop fails both comparisons, so the first stop after an ATR warm-up lies above
    // the close.
    if (close > prev && ref > prev) {
      stop = std::max(prev, close - loss);
    } else if (close < prev && ref < prev) {
      stop = std::min(prev, close + loss);
    } else {
      stop = close > prev ? close - loss : close + loss;
    }
    // Before the 20th candle the average is 0, so any positive volume passes.
    double volumeAverage = 0;
    if (i >= 19) {
      for (std::size_t j = i - 19; j <= i; ++j) volumeAverage += c[j].volume() / 20;
    }
    const bool volumeOk = c[i].volume() > volumeAverage;
    const bool cciUp = cci.currentValue().cci.value_or(0) > 0;
    const bool buy = votes >= 3 && close > a && cciUp && close > stop && volumeOk;
    // A close exactly on the alpha line and a CCI of 0 or none both count towards a sell. Two
    // votes confirm neither side, so buy and sell cannot hold together.
    const bool sell = votes <= 1 && !(close > a) && !cciUp && close < stop && volumeOk;
    const int before = trend;
    // Without a signal the trend carries over, so a repeated buy gives no second label until a
    // sell has come between.
    trend = buy ? 1 : sell ? -1 : trend;
    out.trend[i] = trend;
    out.buy[i] = trend == 1 && before != 1;
    out.sell[i] = trend == -1 && before != -1;
    out.stop[i] = stop;
  }
  return out;
}

std::unique_ptr<Indicator> auraIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::aura, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

TEST(AuraIndicator, FollowsThePublishedRules) {
  const std::vector<Candle>& candles = dailyComposite();
  auto feed = feedOf(candles);
  for (const AuraSettings& s : {AuraSettings{}, AuraSettings{10, 2.0, 7, 0.5, 10, 1.0}}) {
    // Magic Multiplier is not passed on; a later test shows that it has no effect.
    auto aura = auraIndicatorComputedOn(*feed, {saved("ATR Period", std::int64_t{s.atrPeriod}), saved("ATR Multiplier", s.atrMultiplier),
                                   saved("Alpha Period", std::int64_t{s.alphaPeriod}),
                                   saved("Alpha Multiplier", s.alphaMultiplier),
                                   saved("Magic Period", std::int64_t{s.magicPeriod})});
    const AuraIndicatorTraced expected = plainAura(candles, s);
    const auto n = static_cast<std::int64_t>(candles.size());
    std::size_t labels = 0, mismatches = 0;
    for (std::int64_t bar = 0; bar < n; ++bar) {
      const std::int64_t index = n - 1 - bar;
      const auto b = static_cast<std::size_t>(bar);
      const auto line = aura->getPlotByName<PlotLine>("Aura Trend", index);
      ASSERT_TRUE(line.has_value());
      // Counted rather than asserted, so the loop runs on. A line without an integer counts as a
      // mismatch too.
      mismatches += line->data.asInt() != std::optional<std::int64_t>(expected.trend[b]);
      ASSERT_EQ(aura->hasPlot("BUY", index), expected.buy[b]) << "bar " << bar << " atr " << s.atrPeriod;
      ASSERT_EQ(aura->hasPlot("SELL", index), expected.sell[b]) << "bar " << bar << " atr " << s.atrPeriod;
      if (expected.buy[b]) {
        // The label sits at the stop price. The dereference relies on the assertion above having
        // confirmed that the label exists.
        EXPECT_NEAR(*aura->getPlotByName<PlotShape>("BUY", index)->value, expected.stop[b], 1e-9) << bar;
      }
      labels += expected.buy[b] || expected.sell[b];
    }
    EXPECT_EQ(mismatches, 0u);
    // Guards against agreement on a series that hardly ever signals.
    EXPECT_GT(labels, 10u) << s.atrPeriod;
  }
}

TEST(AuraIndicator, StartsGreyAndTheAlphaLineStartsAtItsBand) {
  // Thirty candles are fewer than the 50 closes that seed the EMA, so its vote is missing
  // throughout.
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 30);
  auto feed = feedOf(candles);
  auto aura = auraIndicatorComputedOn(*feed);
  // No buy can hold while the EMA and the ADX warm up (a sell can: missing votes do not confirm).
  for (std::int64_t i = 0; i < 30; ++i) {
    ASSERT_NE(aura->getPlotByName<PlotLine>("Aura Trend", i)->data.asInt(), std::optional<std::int64_t>(1)) << i;
  }
  // The first candle closes on its low: not above the alpha line, so a sell holds at once and
  // shades it red, high above low.
  const auto top = aura->getPlotByName<PlotLine>("bgTop", 29);
  // Index 29 is the oldest of the thirty candles.
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(top->value, candles[0].low());
  EXPECT_EQ(top->data.asColor(), std::optional<SharedColor>(SharedColor(0x11FF0000)));
  EXPECT_EQ(aura->getValue(29, "bgBottom"), candles[0].high());
  // The first candle's alpha line is its low (no money flow yet counts as 50), not 0.
  RollingAuraV14 calc(AuraConfig{1.0, 14, 5.0, 1, 1.0, 20});
  auto one = feedOf({candles[0]});
  calc.add(FeedIndexInput{*one, 0, true});
  EXPECT_EQ(calc.alphaLine(), candles[0].low());
}

TEST(AuraIndicator, MagicMultiplierChangesNothing) {
  auto feed = feedOf(dailyComposite());
  auto plain = auraIndicatorComputedOn(*feed);
  auto changed = auraIndicatorComputedOn(*feed, {saved("Magic Multiplier", 7.5)});
  EXPECT_TRUE(sameHistories(snapshotHistory(*plain), snapshotHistory(*changed), 0));
}

TEST(AuraIndicator, AStoredPeriodBelowOneIsOneWithAWarning) {
  auto feed = feedOf(dailyComposite());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Must run between the start of the capture and its reading, since the warning is expected while
  // the indicator is being created.
  auto made =
      createIndicator(IndicatorSettings::createDefault(1, IndicatorName::aura, {saved("Alpha Period", std::int64_t{-3})}));
  const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("out of range"), std::string::npos) << log;
  // The stored input itself must read 1, not just the value used in the calculation.
  EXPECT_EQ(inputValueNumber(made->findInput("Alpha Period")->value()), std::optional<double>(1.0));
  made->initCurvesData(*feed);
  // An indicator given 1 outright must produce the same history as the corrected one.
  auto one = auraIndicatorComputedOn(*feed, {saved("Alpha Period", std::int64_t{1})});
  EXPECT_TRUE(sameHistories(snapshotHistory(*one), snapshotHistory(*made), 0));
}

}  // namespace
}  // namespace zedevid::testing
