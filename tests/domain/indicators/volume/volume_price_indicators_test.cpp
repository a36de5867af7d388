// The volume kinds: on-balance volume, the accumulation/distribution line, Chaikin money flow,
// the Chaikin oscillator and the rolling VWAP against TTR, and the edge cases of each (smoothing
// options, ranges without width, windows without volume, length changes, a long live session with
// volume spikes). The shared causality, live-replacement, recompute and at-capacity checks run from
// the factory's list (indicator_factory_test.cpp).

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "../kind_test_support.h"
#include "domain/indicators/volume/volume_price_indicators.h"

namespace zedevid::testing {
namespace {

// Builds the kind from its saved inputs and runs one pass over the whole feed, so the curves are
// filled before a test reads them. Inputs left out keep the kind's defaults. Tests that change an
// input afterwards or need the calculator itself use `make` or a rolling class instead.
std::unique_ptr<Indicator> volumePriceIndicatorsComputed(IndicatorName kind, const std::vector<InputIndicator>& inputs,
                                    const CandlesFeed& feed) {
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

// Empty entries are skipped and the sign is dropped. A series without values gives 0, which would
// turn a tolerance scaled by it into a demand for equality.
double largest(const Series& s) {
  double m = 0;
  for (const auto& v : s) {
    if (v) m = std::max(m, std::abs(*v));
  }
  return m;
}

TEST(VolumePriceIndicators, AgreeWithTtr) {
  const std::vector<Candle>& candles = dailyComposite();
  auto feed = feedOf(candles);

  // TTR starts on-balance volume at the first bar's volume, the kind at 0: a constant offset.
  Series obv = loadTtrColumns("volume/obv")["obv"];
  // Every row is dereferenced, so the fixture column must have no empty entry. After the shift
  // both series start at 0.
  for (auto& v : obv) *v -= candles[0].volume();
  auto obvKind = volumePriceIndicatorsComputed(IndicatorName::onBalanceVolume, {}, *feed);
  // Both tolerances are 0: the line is only a sum of signed volumes, and such a sum has no
  // rounding while the volumes are whole numbers and the totals stay below 2^53.
  EXPECT_TRUE(agreesFrom(obv, curveValues(*obvKind, "OBV"), 0, 0.0, 0.0));

  // The accumulation line crosses zero: differences are measured against its largest magnitude.
  const Series ad = loadTtrColumns("volume/chaikin_ad")["ad"];
  RollingADL adl;
  Series adlValues;
  for (const Candle& c : candles) {
    // The flag marks each candle as a new bar; with false the calculator would take it as a
    // replacement of the bar before and the sum would miss bars.
    adl.add(CandleInput{c, true});
    adlValues.push_back(adl.currentValue());
  }
  EXPECT_TRUE(agreesFrom(ad, adlValues, 0, 1e-9, 1e-12 * largest(ad)));

  struct Case {
    const char* name;
    IndicatorName kind;
    const char* curve;
    const char* fixture;
    const char* column;
    // Index of the oldest candle with a value, one less than the longest window: 9 for a slow
    // length of 10, 19 for 20, 59 for 60.
    std::size_t first;
  };
  for (const Case& c : {Case{"Chaikin oscillator 3/10", IndicatorName::chaikinOscillator, "Chaikin Oscillator",
                             "volume/chaikin_oscillator_3_10", "osc", 9},
                        Case{"CMF 20", IndicatorName::chaikinMoneyFlow, "CMF", "volume/cmf_20", "cmf", 19},
                        Case{"VWAP 60", IndicatorName::rollingVwap, "VWAP", "volume/vwap_hlc3_60", "vwap", 59}}) {
    auto indicator = volumePriceIndicatorsComputed(c.kind, {}, *feed);
    const Series values = curveValues(*indicator, c.curve);
    const Series expected = loadTtrColumns(c.fixture)[c.column];
    EXPECT_EQ(firstValue(values), c.first) << c.name;
    EXPECT_TRUE(agreesFrom(expected, values, c.first, 1e-9, 1e-12 * largest(expected))) << c.name;
  }
}

TEST(VolumePriceIndicators, MoneyFlowMultiplierByWhereTheCloseLies) {
  struct Case {
    double high, low, close, multiplier;
  };
  // The multiplier is ((close - low) - (high - close)) / (high - low). For 12, 10, 11.5 that is
  // (1.5 - 0.5) / 2 = 0.5. The last case has no range and must give 0 instead of dividing 0 by 0.
  // All results are exact in binary, so they are compared with EXPECT_EQ.
  for (const Case& c : {Case{12, 10, 12, 1}, Case{12, 10, 10, -1}, Case{12, 10, 11, 0}, Case{12, 10, 11.5, 0.5},
                        Case{10, 10, 10, 0}}) {
    EXPECT_EQ(moneyFlowMultiplier(minuteCandle(0, c.low, c.high, c.low, c.close)), c.multiplier)
        << c.high << " " << c.low << " " << c.close;
  }
}

TEST(VolumePriceIndicators, WindowsWithoutVolumeHaveNoValue) {
  std::vector<Candle> candles;
  for (int i = 0; i < 30; ++i) {
    const double p = 10 + i % 3;
    // Only candles 0 to 9 carry volume. Prices keep moving after that, so a missing value can come
    // only from the volume.
    candles.push_back(minuteCandle(i, p, p + 1, p - 1, p + 0.5, i < 10 ? 5.0 : 0.0));
  }
  auto feed = feedOf(candles);
  auto cmf = volumePriceIndicatorsComputed(IndicatorName::chaikinMoneyFlow, {saved("length", std::int64_t{5})}, *feed);
  auto vwap = volumePriceIndicatorsComputed(IndicatorName::rollingVwap, {saved("rvwapLength", std::int64_t{5})}, *feed);
  const Series cmfValues = curveValues(*cmf, "CMF");
  const Series vwapValues = curveValues(*vwap, "VWAP");
  for (std::size_t i = 0; i < candles.size(); ++i) {
    // Windows of candles 0-4 up to 10-14 hold volume; from 14 on every window is without.
    const bool hasVolume = i >= 4 && i < 14;
    EXPECT_EQ(cmfValues[i].has_value(), hasVolume) << i;
    EXPECT_EQ(vwapValues[i].has_value(), hasVolume) << i;
  }
  // Close three quarters up the range: multiplier 0.5.
  EXPECT_DOUBLE_EQ(*cmfValues[4], 0.5);
}

TEST(VolumePriceIndicators, OnBalanceVolumeStepsAndSmoothingOptions) {
  // Closes: up, equal, down, up with zero volume, up.
  const std::vector<std::pair<double, double>> bars{{10, 100}, {11, 50}, {11, 70}, {9, 20}, {12, 0}, {13, 5}};
  std::vector<Candle> candles;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double c = bars[i].first;
    candles.push_back(minuteCandle(static_cast<int>(i), c, c + 1, c - 1, c, bars[i].second));
  }
  auto feed = feedOf(candles);
  auto plain = volumePriceIndicatorsComputed(IndicatorName::onBalanceVolume, {}, *feed);
  // The first bar's volume of 100 is not counted, as there is no earlier close. Then +50 for 11
  // over 10, nothing for the equal close, -20 for 9 under 11, +0, and +5: 50, 50, 30, 30, 35.
  EXPECT_EQ(curveValues(*plain, "OBV"), (Series{0.0, 50.0, 50.0, 30.0, 30.0, 35.0}));

  struct Case {
    const char* maType;
    std::size_t firstMa;  // past the end: none
    bool bands;
  };
  // The same number that `firstValue` gives for a curve with no value at all, so one comparison
  // covers both present and absent curves.
  const std::size_t none = bars.size();
  for (const Case& c : {Case{"None", none, false}, Case{"SMA", 2, false}, Case{"SMA + Bollinger Bands", 2, true},
                        Case{"EMA", 2, false}, Case{"SMMA (RMA)", 2, false}, Case{"WMA", 2, false},
                        Case{"VWMA", 2, false}, Case{"Median", 2, false}}) {
    auto obv = volumePriceIndicatorsComputed(IndicatorName::onBalanceVolume,
                        {saved("maType", std::string(c.maType)), saved("maLength", std::int64_t{3})}, *feed);
    const Series ma = curveValues(*obv, "OBV-based MA");
    EXPECT_EQ(firstValue(ma), c.firstMa) << c.maType;
    EXPECT_EQ(firstValue(curveValues(*obv, "Upper Bollinger Band")), c.bands ? 2 : none) << c.maType;
  }
  // An unlisted option averages like "SMA"; the bands are the average plus and minus two population
  // deviations of the same three values.
  auto median = volumePriceIndicatorsComputed(IndicatorName::onBalanceVolume,
                         {saved("maType", std::string("Median")), saved("maLength", std::int64_t{3})}, *feed);
  // Index 0 is the newest candle here, while `curveValues` puts the oldest first. The newest three
  // OBV values are 30, 30 and 35.
  EXPECT_NEAR(*median->getValue(0, "OBV-based MA"), (30.0 + 30.0 + 35.0) / 3, 1e-12);
  auto bands = volumePriceIndicatorsComputed(IndicatorName::onBalanceVolume,
                        {saved("maType", std::string("SMA + Bollinger Bands")), saved("maLength", std::int64_t{3})},
                        *feed);
  const double mean = (30.0 + 30.0 + 35.0) / 3;
  // The squares are divided by 3, not by 2. With a mean of about 31.667 sigma is about 2.357, so
  // the bands lie near 36.381 and 26.953; a sample deviation would put them further apart.
  const double sigma = std::sqrt((2 * (30 - mean) * (30 - mean) + (35 - mean) * (35 - mean)) / 3);
  EXPECT_NEAR(*bands->getValue(0, "Upper Bollinger Band"), mean + 2 * sigma, 1e-12);
  EXPECT_NEAR(*bands->getValue(0, "Lower Bollinger Band"), mean - 2 * sigma, 1e-12);
}

TEST(VolumePriceIndicators, ALengthChangeRestartsOrKeepsWhatEachKindSays) {
  const std::vector<Candle> series(dailyComposite().begin(), dailyComposite().begin() + 100);
  auto feed = feedOf(series);
  // OBV: the same length keeps the history, another one restarts from 0.
  auto obv = OBVIndicator::make(1, {saved("maType", std::string("SMA"))});
  obv->initCurvesData(*feed);
  obv->findInput("maLength")->updateValue(std::int64_t{14});
  // The calculator is read straight after the input change, with no candle fed in between, so
  // these lines see what the change alone did to its state.
  EXPECT_NE(obv->calculator().lastResult().obv, 0.0);
  obv->findInput("maLength")->updateValue(std::int64_t{9});
  EXPECT_EQ(obv->calculator().lastResult().obv, 0.0);
  EXPECT_FALSE(obv->calculator().lastResult().smoothingMa);

  // The oscillator's accumulation line restarts from 0 too.
  auto osc = ChaikinOscillatorIndicator::make(1);
  osc->initCurvesData(*feed);
  osc->findInput("slowLength")->updateValue(std::int64_t{10});
  EXPECT_NE(osc->calculator().adl(), 0.0);
  osc->findInput("slowLength")->updateValue(std::int64_t{12});
  EXPECT_EQ(osc->calculator().adl(), 0.0);
  EXPECT_FALSE(osc->calculator().currentValue());

  // VWAP keeps the newest candles: shrinking answers at once over the newest 30, growing to 100
  // after 80 candles waits 40 more.
  auto exact = [&](std::size_t end, std::size_t n) {  // candles [end - n + 1, end]
    double pv = 0, v = 0;
    for (std::size_t j = end + 1 - n; j <= end; ++j) {
      const Candle& c = series[j];
      pv += (c.high() + c.low() + c.close()) / 3 * c.volume();
      v += c.volume();
    }
    return pv / v;
  };
  RollingVwap shrink(60);
  CandlesFeed grown(200);
  for (std::size_t i = 0; i < series.size(); ++i) {
    // The feed grows one candle at a time because the calculator reads the newest one at index 0.
    // Its capacity of 200 is above the number of candles fed, so none is dropped.
    grown.addAll(std::span(series).subspan(i, 1));
    shrink.add(FeedIndexInput{grown, 0, true});
  }
  // No candle follows the change: the value must come from candles 70 to 99, which the calculator
  // still holds.
  shrink.reconfigure(LengthConfig{30});
  ASSERT_TRUE(shrink.currentValue());
  EXPECT_NEAR(*shrink.currentValue(), exact(99, 30), 1e-12 * exact(99, 30));

  RollingVwap grow(60);
  CandlesFeed growing(200);
  for (std::size_t i = 0; i < 80; ++i) {
    growing.addAll(std::span(series).subspan(i, 1));
    grow.add(FeedIndexInput{growing, 0, true});
  }
  // Of the 80 candles seen, only the newest 60 were kept for the old length. The new window of 100
  // therefore fills at i = 80 + 40 - 1 = 119.
  grow.reconfigure(LengthConfig{100});
  EXPECT_FALSE(grow.currentValue());
  for (std::size_t i = 80; i < 120; ++i) {
    // `series` ends at candle 99, so the rest is taken from the full data it was cut from.
    growing.addAll(std::span(dailyComposite()).subspan(i, 1));
    grow.add(FeedIndexInput{growing, 0, true});
    EXPECT_EQ(grow.currentValue().has_value(), i == 119) << "new candle " << i - 79;
  }
}

TEST(VolumePriceIndicators, RollingVwapDoesNotDriftOverALongLiveSessionWithSpikes) {
  std::mt19937_64 rng(3);
  // Keeps the top 53 bits of the draw and scales them to [0, 1). The standard fixes the engine's
  // output but not that of its distributions, so this gives the same series on every standard
  // library.
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  constexpr std::size_t kBars = 30'000;
  constexpr std::size_t kLength = 60;
  std::vector<Candle> bars;
  double price = 1000;
  for (std::size_t i = 0; i < kBars; ++i) {
    price *= 1 + (unit() - 0.5) * 0.01;
    // Mostly small volumes with rare huge ones, whose rounding would stay in plain running sums.
    const double volume = i % 997 == 500 ? 1e13 * (1 + unit()) : 1 + unit();
    bars.push_back(minuteCandle(static_cast<int>(i), price, price * 1.001, price * 0.999, price, volume));
  }
  CandlesFeed feed(kBars);
  RollingVwap vwap(static_cast<int>(kLength));
  double pvNaive = 0, vNaive = 0, worst = 0, naiveWorst = 0;
  for (std::size_t i = 0; i < kBars; ++i) {
    // Live ticks before the final version of the bar; they must leave no trace.
    Candle tick(bars[i].openTime(), bars[i].closeTime(), price, price * 2, price / 2, price, 5e12);
    feed.onNewCandle(tick, Resolution::MINUTE);
    vwap.add(FeedIndexInput{feed, 0, true});
    feed.onNewCandle(bars[i], Resolution::MINUTE);
    ASSERT_EQ(feed.length(), i + 1);
    // False makes this add replace the tick's contribution from the add above instead of moving
    // the window on by a bar.
    vwap.add(FeedIndexInput{feed, 0, false});
    const auto pv = [&](std::size_t j) {
      return (bars[j].high() + bars[j].low() + bars[j].close()) / 3 * bars[j].volume();
    };
    // The plain sums take final bars only, so their drift comes from the spikes and not from the
    // replaced ticks.
    pvNaive += pv(i);
    vNaive += bars[i].volume();
    if (i >= kLength) {
      pvNaive -= pv(i - kLength);
      vNaive -= bars[i - kLength].volume();
    }
    if (i + 1 < kLength) continue;
    double pvExact = 0, vExact = 0;
    // Summed anew for each bar, so a spike that has left the window leaves no rounding in the
    // reference.
    for (std::size_t j = i + 1 - kLength; j <= i; ++j) {
      pvExact += pv(j);
      vExact += bars[j].volume();
    }
    const double expected = pvExact / vExact;
    ASSERT_TRUE(vwap.currentValue()) << i;
    worst = std::max(worst, std::abs(*vwap.currentValue() - expected) / expected);
    naiveWorst = std::max(naiveWorst, std::abs(pvNaive / vNaive - expected) / expected);
  }
  EXPECT_LE(worst, 1e-12);
  EXPECT_GT(naiveWorst, 1e-6) << "not vacuous: plain running sums drift on this series";
}

TEST(VolumePriceIndicators, VwapLengthBelowOneDrawsNoValue) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 50));
  for (std::int64_t bad : {0, -5}) {
    auto vwap = volumePriceIndicatorsComputed(IndicatorName::rollingVwap, {saved("rvwapLength", bad)}, *feed);
    // 50 is the number of candles, which here means that no candle has a value.
    EXPECT_EQ(firstValue(curveValues(*vwap, "VWAP")), 50u) << bad;
  }
  // The length is saved as a double here and must still count as 1. Over one candle the volume
  // cancels out, leaving its typical price.
  auto one = volumePriceIndicatorsComputed(IndicatorName::rollingVwap, {saved("rvwapLength", 1.0)}, *feed);
  const Candle& c = (*feed)[0];
  EXPECT_NEAR(*one->getValue(0, "VWAP"), (c.high() + c.low() + c.close()) / 3, 1e-12);
}

}  // namespace
}  // namespace zedevid::testing
