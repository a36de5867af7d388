// The SuperTrend kind (its shared harness runs are in indicator_factory_test.cpp): the bands and
// flips against the published formula computed here over whole arrays, the edge cases of ties,
// ratchets and warm-up on small hand-made series, the saved-input translations, the plot-name
// aliases and the wick queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/trend/super_trend_indicator.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

std::vector<InputIndicator> superTrendIndicatorSettingsOf(std::int64_t length, double multiplier, CandleSource source) {
  return {saved("length", length), saved("multiplier", multiplier), saved("candleSource", source)};
}

// The published SuperTrend over whole arrays: Wilder's ATR (true range high - low on the first bar,
// seeded by the mean of the first n ranges), basic bands at src -/+ m x ATR, final bands that keep
// the previous final band while the previous close stays on its side, and a trend that turns when
// the close crosses the previous final band. Starts at the first bar with an ATR.
struct SuperTrendIndicatorReference {
  std::vector<std::optional<double>> upTrend;
  std::vector<std::optional<double>> downTrend;
  std::vector<int> trend;
};

SuperTrendIndicatorReference publishedSuperTrend(const std::vector<Candle>& c, int n, double m, CandleSource source) {
  const std::size_t count = c.size();
  std::vector<double> tr(count);
  for (std::size_t i = 0; i < count; ++i) {
    tr[i] = i == 0 ? c[0].high() - c[0].low()
                   : std::max({c[i].high() - c[i].low(), std::abs(c[i].high() - c[i - 1].close()),
                               std::abs(c[i].low() - c[i - 1].close())});
  }
  std::vector<double> atr(count, std::numeric_limits<double>::quiet_NaN());
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += tr[static_cast<std::size_t>(i)];
  atr[static_cast<std::size_t>(n - 1)] = sum / n;
  for (std::size_t i = static_cast<std::size_t>(n); i < count; ++i) {
    atr[i] = (1.0 / n) * tr[i] + (1.0 - 1.0 / n) * atr[i - 1];
  }
  SuperTrendIndicatorReference r{Series(count), Series(count), std::vector<int>(count, 1)};
  double finalUp = 0;
  double finalDn = 0;
  for (std::size_t i = static_cast<std::size_t>(n - 1); i < count; ++i) {
    const double src = c[i].getSourceValue(source);
    const double basicUp = src - m * atr[i];
    const double basicDn = src + m * atr[i];
    int trend = 1;
    double up = basicUp;
    double dn = basicDn;
    if (i > static_cast<std::size_t>(n - 1)) {
      const double prevClose = c[i - 1].close();
      up = prevClose > finalUp ? std::max(basicUp, finalUp) : basicUp;
      dn = prevClose < finalDn ? std::min(basicDn, finalDn) : basicDn;
      trend = r.trend[i - 1];
      if (trend == -1 && c[i].close() > finalDn) {
        trend = 1;
      } else if (trend == 1 && c[i].close() < finalUp) {
        trend = -1;
      }
    }
    finalUp = up;
    finalDn = dn;
    r.trend[i] = trend;
    if (trend == 1) {
      r.upTrend[i] = up;
    } else {
      r.downTrend[i] = dn;
    }
  }
  return r;
}

std::unique_ptr<Indicator> superTrendIndicatorComputed(const std::vector<InputIndicator>& inputs, const std::vector<Candle>& candles) {
  auto feed = feedOf(candles);
  auto st = engineBuild(IndicatorName::superTrend, inputs);
  st->initCurvesData(*feed);
  return st;
}

TEST(SuperTrendIndicator, AgreesWithThePublishedFormula) {
  struct Row {
    int length;
    double multiplier;
    CandleSource source;
  };
  for (const Row& row : {Row{10, 2.5, CandleSource::hl2}, Row{14, 3.0, CandleSource::close}, Row{5, 1.0, CandleSource::hlc3}}) {
    auto st = superTrendIndicatorComputed(superTrendIndicatorSettingsOf(row.length, row.multiplier, row.source), dailyComposite());
    const SuperTrendIndicatorReference ref = publishedSuperTrend(dailyComposite(), row.length, row.multiplier, row.source);
    const Series up = curveValues(*st, "Up Trend");
    const Series down = curveValues(*st, "Down Trend");
    const auto first = static_cast<std::size_t>(row.length - 1);
    EXPECT_EQ(firstValue(up), first);
    int flips = 0;
    for (std::size_t i = first; i < up.size(); ++i) {
      ASSERT_EQ(up[i].has_value(), ref.upTrend[i].has_value()) << "bar " << i << " length " << row.length;
      ASSERT_EQ(down[i].has_value(), ref.downTrend[i].has_value()) << "bar " << i << " length " << row.length;
      const double expected = ref.upTrend[i] ? *ref.upTrend[i] : *ref.downTrend[i];
      const double actual = up[i] ? *up[i] : *down[i];
      ASSERT_NEAR(actual, expected, 1e-9 * std::abs(expected)) << "bar " << i;
      if (i > first && ref.trend[i] != ref.trend[i - 1]) ++flips;
    }
    EXPECT_GT(flips, 50) << "the series must exercise both directions";
  }
}

TEST(SuperTrendIndicator, MarksEveryFlipOnceWithItsBandValue) {
  auto st = superTrendIndicatorComputed({}, dailyComposite());
  const auto n = static_cast<std::int64_t>(st->curvesDataByIndex()->length());
  int buys = 0;
  int sells = 0;
  for (std::int64_t i = n - 2; i >= 0; --i) {
    const bool wasUp = st->getValue(i + 1, "Up Trend").has_value();
    const bool isUp = st->getValue(i, "Up Trend").has_value();
    const bool isDown = st->getValue(i, "Down Trend").has_value();
    const bool buy = isUp && !wasUp && st->getValue(i + 1, "Down Trend").has_value();
    const bool sell = isDown && wasUp;
    const auto upLine = st->getPlotByName<PlotLine>("Up Trend", i);
    const auto downLine = st->getPlotByName<PlotLine>("Down Trend", i);
    ASSERT_TRUE(upLine && downLine);
    EXPECT_EQ(upLine->data.asEnum<SuperTrendSignal>() == SuperTrendSignal::buySignal, buy) << i;
    EXPECT_EQ(downLine->data.asEnum<SuperTrendSignal>() == SuperTrendSignal::sellSignal, sell) << i;
    EXPECT_EQ(st->findPlot("Buy", i) != nullptr, buy) << i;
    EXPECT_EQ(st->findPlot("UpTrend Begins", i) != nullptr, buy) << i;
    EXPECT_EQ(st->findPlot("Sell", i) != nullptr, sell) << i;
    EXPECT_EQ(st->findPlot("DownTrend Begins", i) != nullptr, sell) << i;
    if (buy) {
      ++buys;
      const auto label = st->getPlotByName<PlotShape>("Buy", i);
      EXPECT_EQ(label->value, upLine->value);
      EXPECT_EQ(label->shape, LabelShape::labelUp);
      EXPECT_EQ(label->text->view(), "Buy");
    }
    if (sell) {
      ++sells;
      EXPECT_EQ(st->getPlotByName<PlotShape>("Sell", i)->value, downLine->value);
      EXPECT_EQ(st->getPlotByName<PlotShape>("DownTrend Begins", i)->shape, LabelShape::circle);
    }
    const auto trend = st->getPlotByName<PlotLine>("SuperTrend Trend", i);
    EXPECT_EQ(trend->data.asEnum<SuperTrendSignal>(), isDown ? SuperTrendSignal::sellTrend : SuperTrendSignal::buyTrend);
    // The ATR comes with the tenth candle.
    EXPECT_EQ(st->getPlotByName<PlotLine>("atr", i)->data.asNumber().has_value(), i <= n - 10) << i;
  }
  EXPECT_GT(buys, 20);
  EXPECT_GT(sells, 20);
}

TEST(SuperTrendIndicator, WarmUpHasNoBandsNoMarksAndKeepsTheUpTrend) {
  auto st = superTrendIndicatorComputed({}, std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 12));
  for (std::int64_t bar = 0; bar < 9; ++bar) {
    const std::int64_t i = 11 - bar;
    EXPECT_FALSE(st->getValue(i, "Up Trend")) << "bar " << bar;
    EXPECT_FALSE(st->getValue(i, "Down Trend")) << "bar " << bar;
    EXPECT_EQ(st->findPlot("Buy", i), nullptr);
    EXPECT_EQ(st->findPlot("Sell", i), nullptr);
    EXPECT_EQ(st->getPlotByName<PlotLine>("SuperTrend Trend", i)->data.asEnum<SuperTrendSignal>(),
              SuperTrendSignal::buyTrend);
    EXPECT_TRUE(st->getPlotByName<PlotLine>("atr", i)->data.isNone()) << "no ATR yet";
  }
  // The first candle with an ATR takes the raw band and keeps the up trend.
  EXPECT_TRUE(st->getValue(2, "Up Trend"));
  EXPECT_FALSE(st->getValue(2, "Down Trend"));
}

// Length 1 and multiplier 1 over the close: each band is the close -/+ the candle's own true range,
// so a table of candles fixes every band.
struct SuperTrendIndicatorStep {
  double high;
  double low;
  double close;
  int trend;                    // expected trend after the candle
  std::optional<double> band;   // expected "Up Trend" (trend 1) or "Down Trend" (trend -1)
};

void runSteps(const char* what, const std::vector<SuperTrendIndicatorStep>& steps) {
  std::vector<Candle> candles;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const SuperTrendIndicatorStep& s = steps[i];
    candles.push_back(minuteCandle(static_cast<int>(i), s.close, s.high, s.low, s.close));
  }
  auto st = superTrendIndicatorComputed(superTrendIndicatorSettingsOf(1, 1.0, CandleSource::close), candles);
  const auto n = static_cast<std::int64_t>(steps.size());
  for (std::int64_t bar = 0; bar < n; ++bar) {
    const std::int64_t i = n - 1 - bar;
    const SuperTrendIndicatorStep& s = steps[static_cast<std::size_t>(bar)];
    const std::optional<double> up = st->getValue(i, "Up Trend");
    const std::optional<double> down = st->getValue(i, "Down Trend");
    EXPECT_EQ(up.has_value(), s.trend == 1) << what << ", candle " << bar;
    EXPECT_EQ(down.has_value(), s.trend == -1) << what << ", candle " << bar;
    EXPECT_EQ(s.trend == 1 ? up : down, s.band) << what << ", candle " << bar;
  }
}

TEST(SuperTrendIndicator, TiesRatchetsAndTheOldestCandle) {
  // The oldest candle uses no previous value: raw bands around its own close, trend up.
  runSteps("oldest candle", {{12, 8, 10, 1, 6.0}});
  // A close exactly on the previous lower band (6) does not flip; one below it does, and the upper
  // band starts from its raw value 5.75 + 0.75.
  runSteps("tie on the lower band", {{12, 8, 10, 1, 6.0}, {10, 6, 6, 1, 6.0}, {6.5, 5.75, 5.75, -1, 6.5}});
  // While the previous close stays above the lower band the band rises (9 to 10) but never falls
  // (a wide candle would give 6.5).
  runSteps("ratchet holds", {{10.5, 9.5, 10, 1, 9.0}, {11, 10.5, 11, 1, 10.0}, {13, 9, 10.5, 1, 10.0}});
  // Once the previous close is at or below the band, the band drops to its raw value.
  runSteps("ratchet released", {{10.5, 9.5, 10, 1, 9.0}, {10, 9, 9, 1, 9.0}, {9.5, 8.5, 9.25, 1, 8.25}});
  // A close exactly on the previous upper band does not flip a down trend; one above it does.
  runSteps("tie on the upper band", {{10.5, 9.5, 10, 1, 9.0},
                                     {10, 8.5, 8.75, -1, 10.25},
                                     {10.25, 10.25, 10.25, -1, 10.25},
                                     {10.75, 10.25, 10.5, 1, 10.0}});
}

TEST(SuperTrendIndicator, TranslatesOlderSavedTitlesAndValues) {
  struct Row {
    std::vector<InputIndicator> inputs;
    int length;
    double multiplier;
  };
  const Row rows[] = {
      {{saved("factor", 4.0), saved("atrPeriod", std::int64_t{12})}, 12, 4.0},
      {{saved("FACTOR", std::int64_t{3}), saved("AtrPeriod", 12.7)}, 12, 3.0},
      {{saved("Mult", 1.5), saved("period", std::int64_t{8})}, 8, 1.5},
      {{saved("ATR Period", std::int64_t{30})}, 10, 2.5},  // a blank: matches nothing
  };
  for (const Row& r : rows) {
    auto st = SuperTrendIndicator::make(1, r.inputs);
    EXPECT_EQ(st->settings().length, r.length);
    EXPECT_EQ(st->settings().multiplier, r.multiplier);
    EXPECT_EQ(st->calculator().length(), r.length);
    EXPECT_EQ(st->calculator().multiplier(), r.multiplier);
  }
  auto st = SuperTrendIndicator::make(1, {saved("source", CandleSource::ohlc4), saved("change_atr", false)});
  EXPECT_EQ(st->calculator().candleSource(), CandleSource::ohlc4);
  EXPECT_FALSE(st->calculator().changeATR());
  EXPECT_EQ(st->translateInputGroup(std::nullopt), "SuperTrend Settings");
  EXPECT_EQ(st->translateInputGroup(std::string()), "SuperTrend Settings");
  EXPECT_EQ(st->translateInputGroup(std::string("Colors")), "Colors");
  EXPECT_EQ(st->translateInputTitle("Something"), "Something");
}

TEST(SuperTrendIndicator, AliasesAndTogglingChangeAtr) {
  auto st = superTrendIndicatorComputed({}, dailyComposite());
  EXPECT_EQ(st->getValue(5, "SuperTrend Upper"), st->getValue(5, "Up Trend"));
  EXPECT_EQ(st->getValue(7, "SuperTrend Lower"), st->getValue(7, "Down Trend"));
  EXPECT_EQ(st->findPlot("supertrend upper", 5), nullptr);

  const HistorySnapshot before = snapshotHistory(*st);
  InputIndicator* change = st->findInput("changeATR");
  ASSERT_NE(change, nullptr);
  change->updateValue(false);
  auto feed = feedOf(dailyComposite());
  auto copy = st->copyWith();
  copy->initCurvesData(*feed);
  EXPECT_TRUE(sameHistories(before, snapshotHistory(*copy), 0)) << "the ATR stays Wilder's";
}

TEST(SuperTrendIndicator, WickQueries) {
  // Length 1, multiplier 1 over the close. Candle 0 up trend with lower band 6 (close 10, range 4);
  // candle 1's band stays 6 while its prices vary.
  struct Row {
    const char* what;
    double open;
    double high;
    double low;
    double close;
    bool aboveUpper;
  };
  const Row rows[] = {
      {"low pierces, body above", 9.0, 9.5, 5.0, 9.0, true},
      {"low touches the band only", 9.0, 9.5, 6.0, 9.0, false},
      {"close on the band", 9.0, 9.5, 5.0, 6.0, false},
      {"open below the band", 5.5, 9.5, 5.0, 9.0, false},
  };
  for (const Row& r : rows) {
    std::vector<Candle> candles{minuteCandle(0, 10, 12, 8, 10), minuteCandle(1, r.open, r.high, r.low, r.close)};
    auto feed = feedOf(candles);
    auto st = SuperTrendIndicator::make(1, superTrendIndicatorSettingsOf(1, 1.0, CandleSource::close));
    st->initCurvesData(*feed);
    ASSERT_TRUE(st->getValue(0, "Up Trend")) << r.what;
    EXPECT_EQ(st->wickCrossedAndBodyIsAboveUpperTrend(*feed, 0), r.aboveUpper) << r.what;
    EXPECT_FALSE(st->wickCrossedAndBodyIsBelowLowerTrend(*feed, 0)) << r.what << ": no down band";
    EXPECT_FALSE(st->wickCrossedAndBodyIsAboveUpperTrend(*feed, 5)) << "outside the feed";
  }
  // A down trend (upper band 10.25) whose band the high pierces while the body stays below it.
  struct DownRow {
    const char* what;
    double open;
    bool belowLower;
  };
  for (const DownRow& r : {DownRow{"body below", 9.0, true}, DownRow{"open above the band", 10.5, false}}) {
    std::vector<Candle> candles{minuteCandle(0, 10, 10.5, 9.5, 10), minuteCandle(1, 8.75, 10, 8.5, 8.75),
                                minuteCandle(2, r.open, 11, 8.75, 9.5)};
    auto feed = feedOf(candles);
    auto st = SuperTrendIndicator::make(1, superTrendIndicatorSettingsOf(1, 1.0, CandleSource::close));
    st->initCurvesData(*feed);
    ASSERT_EQ(st->getValue(0, "Down Trend"), 10.25) << r.what;
    EXPECT_EQ(st->wickCrossedAndBodyIsBelowLowerTrend(*feed, 0), r.belowLower) << r.what;
    EXPECT_FALSE(st->wickCrossedAndBodyIsAboveUpperTrend(*feed, 0)) << r.what << ": no up band";
  }
}

}  // namespace
}  // namespace zedevid::testing
