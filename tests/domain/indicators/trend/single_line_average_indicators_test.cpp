// The single-line average kinds: values against TTR (or the published formula written out in the
// generator script), their warm-up, the zero-lag least-squares body query, how input edits reach
// the shared calculators, and how stored lengths out of range are refused.

#include <gtest/gtest.h>

#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/trend/single_line_average_indicators.h"

namespace zedevid::testing {
namespace {

std::unique_ptr<Indicator> singleLineAverageIndicatorsComputedOn(const std::vector<Candle>& candles, IndicatorName kind,
                                      const std::vector<InputIndicator>& inputs = {}) {
  auto feed = feedOf(candles);
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(*feed);
  return indicator;
}

std::unique_ptr<Indicator> singleLineAverageIndicatorsComputed(IndicatorName kind, const std::vector<InputIndicator>& inputs = {}) {
  static std::unique_ptr<CandlesFeed> feed = feedOf(dailyComposite());
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(*feed);
  return indicator;
}

void singleLineAverageIndicatorsChange(Indicator& indicator, const std::string& title, const InputValue& value) {
  for (InputIndicator& in : indicator.inputs()) {
    if (in.title() == title) {
      in.updateValue(value);
      return;
    }
  }
  ADD_FAILURE() << "no input " << title;
}

std::vector<Candle> closes(const std::vector<double>& prices) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < prices.size(); ++i) {
    const double p = prices[i];
    out.push_back(minuteCandle(static_cast<int>(i), p, p, p, p));
  }
  return out;
}

TEST(SingleLineAverages, AgreeWithTheOutsideReferenceAfterWarmUp) {
  struct Row {
    IndicatorName kind;
    std::vector<InputIndicator> inputs;
    const char* curve;
    const char* fixture;
    const char* column;
    std::size_t firstBar;
  };
  const std::vector<Row> rows{
      {IndicatorName::wma, {}, "WMA", "trend/wma_9", "wma", 8},
      {IndicatorName::wma, {saved("length", std::int64_t{20})}, "WMA", "trend/wma_20", "wma", 19},
      {IndicatorName::tema, {}, "TEMA", "trend/tema_9", "tema", 24},
      {IndicatorName::alma, {}, "ALMA", "trend/alma_9", "alma", 8},
      {IndicatorName::alma, {saved("length", std::int64_t{21})}, "ALMA", "trend/alma_21", "alma", 20},
  };
  for (const Row& r : rows) {
    auto indicator = singleLineAverageIndicatorsComputed(r.kind, r.inputs);
    const Series values = curveValues(*indicator, r.curve);
    auto reference = loadTtrColumns(r.fixture);
    const Series& expected = reference[r.column];
    EXPECT_EQ(firstValue(values), r.firstBar) << r.fixture;
    EXPECT_EQ(firstValue(expected), r.firstBar) << r.fixture;
    EXPECT_TRUE(agreesFrom(expected, values, r.firstBar, 1e-9, 1e-12)) << r.fixture;
  }
}

TEST(SingleLineAverages, WarmUpAndConstantPrices) {
  struct Row {
    IndicatorName kind;
    std::vector<InputIndicator> inputs;
    const char* curve;
    std::size_t firstBar;  // counted from 0 at the oldest candle
  };
  const std::vector<Row> rows{
      {IndicatorName::wma, {}, "WMA", 8},
      {IndicatorName::lsma, {}, "LSMA", 0},
      {IndicatorName::tema, {}, "TEMA", 24},
      {IndicatorName::alma, {}, "ALMA", 8},
      {IndicatorName::zema, {}, "ZEMA", 30},
      {IndicatorName::zlsma, {}, "ZLSMA", 32},
      {IndicatorName::zlsma, {saved("offset", std::int64_t{5})}, "ZLSMA", 37},
      {IndicatorName::mcginleyDynamic, {}, "McGinley", 0},
      {IndicatorName::trama, {saved("Length", std::int64_t{3})}, "TRAMA", 2},
  };
  for (const Row& r : rows) {
    auto indicator = singleLineAverageIndicatorsComputedOn(flatCandles(60, 42.5), r.kind, r.inputs);
    const Series values = curveValues(*indicator, r.curve);
    ASSERT_EQ(values.size(), 60u);
    EXPECT_EQ(firstValue(values), r.firstBar) << enumName(r.kind);
    for (std::size_t i = r.firstBar; i < values.size(); ++i) {
      // ZEMA starts far from the price (its second average starts from e1 / n) and closes in.
      if (r.kind == IndicatorName::zema) continue;
      ASSERT_TRUE(values[i]) << enumName(r.kind) << " bar " << i;
      EXPECT_NEAR(*values[i], 42.5, 1e-9) << enumName(r.kind) << " bar " << i;
    }
  }
}

TEST(SingleLineAverages, SmallHandComputedCases) {
  // WMA of 1, 2, 3 over three bars: (1 + 4 + 9) / 6.
  auto wma = singleLineAverageIndicatorsComputedOn(closes({1, 2, 3}), IndicatorName::wma, {saved("length", std::int64_t{3})});
  const Series w = curveValues(*wma, "WMA");
  EXPECT_FALSE(w[0]);
  EXPECT_FALSE(w[1]);
  EXPECT_DOUBLE_EQ(*w[2], 14.0 / 6.0);

  // LSMA on a straight line reads the line at the newest bar, or k bars back with offset k.
  std::vector<double> line;
  for (int i = 0; i < 40; ++i) line.push_back(5.0 + 2.0 * i);
  for (std::int64_t k : {0, 3, -2}) {
    auto lsma = singleLineAverageIndicatorsComputedOn(closes(line), IndicatorName::lsma, {saved("offset", k)});
    const Series v = curveValues(*lsma, "LSMA");
    EXPECT_NEAR(*v.back(), 5.0 + 2.0 * (39 - static_cast<double>(k)), 1e-9) << "offset " << k;
  }

  // TRAMA of 3: the third close for bars 3 to 5, then v + tc^2 (c - v); a new high on every bar
  // gives tc = 1 and the close itself.
  std::vector<Candle> rising;
  for (int i = 0; i < 8; ++i) rising.push_back(minuteCandle(i, 10 + i, 11 + i, 9 + i, 10.5 + i));
  auto trama = singleLineAverageIndicatorsComputedOn(rising, IndicatorName::trama, {saved("Length", std::int64_t{3})});
  const Series t = curveValues(*trama, "TRAMA");
  EXPECT_FALSE(t[1]);
  for (std::size_t i : {2u, 3u, 4u}) EXPECT_DOUBLE_EQ(*t[i], 12.5) << i;
  EXPECT_DOUBLE_EQ(*t[5], 15.5);
  EXPECT_DOUBLE_EQ(*t[7], 17.5);

  // McGinley: the first value is the price; then p + (x - p) / (n (x / p)^4).
  auto md = singleLineAverageIndicatorsComputedOn(closes({10, 11}), IndicatorName::mcginleyDynamic);
  const Series m = curveValues(*md, "McGinley");
  EXPECT_DOUBLE_EQ(*m[0], 10.0);
  EXPECT_NEAR(*m[1], 10.0 + 1.0 / (14.0 * std::pow(1.1, 4)), 1e-12);
}

TEST(ZLSMAIndicator, ThroughCloseCandleIsStrictlyInsideTheBody) {
  // The line is 11 (and 12) at the newest bar; the candles asked about come from another feed.
  auto at11 = singleLineAverageIndicatorsComputedOn(flatCandles(40, 11.0), IndicatorName::zlsma);
  const auto& z11 = dynamic_cast<const ZLSMAIndicator&>(*at11);
  const double z = z11.getZLSMAValue(0);
  ASSERT_DOUBLE_EQ(z, 11.0);
  struct Row {
    const ZLSMAIndicator* indicator;
    double open;
    double close;
    bool expected;
  };
  // A body that ends exactly on the line does not hold it.
  for (const Row& r : {Row{&z11, 10, 12, true}, Row{&z11, 12, 10, true}, Row{&z11, 10, z, false},
                       Row{&z11, z, 13, false}, Row{&z11, z, z, false}, Row{&z11, kNaN, 12, false}}) {
    auto feed = feedOf({minuteCandle(0, r.open, 14, 9, r.close)});
    EXPECT_EQ(r.indicator->zlsmaThroughCloseCandle(*feed, 0), r.expected) << r.open << " -> " << r.close;
  }
  // No value yet counts as 0, which lies in no body of positive prices.
  auto feed = feedOf(flatCandles(40, 11.0));
  EXPECT_DOUBLE_EQ(z11.getZLSMAValue(39), 0.0);
  EXPECT_FALSE(z11.zlsmaThroughCloseCandle(*feed, 39));
}

TEST(SingleLineAverages, InputEditsReachTheSharedCalculator) {
  const std::vector<Candle>& all = dailyComposite();
  const std::vector<Candle> candles(all.begin(), all.begin() + 200);

  // A new LSMA offset moves the next value along the current regression without a restart.
  {
    auto lsma = engineBuild(IndicatorName::lsma);
    auto feed = feedOf(std::vector<Candle>(candles.begin(), candles.end() - 1));
    lsma->initCurvesData(*feed);
    singleLineAverageIndicatorsChange(*lsma, "offset", std::int64_t{4});
    auto copy = lsma->copyWith();
    // The copy recomputes with offset 4 from scratch; a reference built with offset 4 agrees.
    copy->initCurvesData(*feed);
    auto reference = singleLineAverageIndicatorsComputedOn(std::vector<Candle>(candles.begin(), candles.end() - 1), IndicatorName::lsma,
                                {saved("offset", std::int64_t{4})});
    EXPECT_EQ(curveValues(*copy, "LSMA"), curveValues(*reference, "LSMA"));
  }
  // A hidden WMA line still carries its values.
  {
    auto wma = singleLineAverageIndicatorsComputedOn(candles, IndicatorName::wma, {saved("wmaIsVisible", false)});
    const auto& history = *wma->curvesDataByIndex();
    const PlotList& newest = history[0];
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_FALSE(newest[0].isVisible());
    EXPECT_TRUE(newest[0].value().has_value());
  }
  // A new source restarts the average: the copy's line equals a fresh build with that source.
  {
    auto tema = engineBuild(IndicatorName::tema);
    singleLineAverageIndicatorsChange(*tema, "source", CandleSource::hl2);
    auto copy = tema->copyWith();
    auto feed = feedOf(candles);
    copy->initCurvesData(*feed);
    auto reference = singleLineAverageIndicatorsComputedOn(candles, IndicatorName::tema, {saved("source", CandleSource::hl2)});
    EXPECT_EQ(curveValues(*copy, "TEMA"), curveValues(*reference, "TEMA"));
  }
}

TEST(SingleLineAverages, StoredLengthsOutOfRangeAreRefusedWithAWarning) {
  struct Row {
    IndicatorName kind;
    const char* title;
    InputValue stored;
    const char* curve;
    std::size_t firstBar;  // as with a length of 1
  };
  const std::vector<Row> rows{
      {IndicatorName::alma, "length", std::int64_t{0}, "ALMA", 0},
      {IndicatorName::alma, "length", std::int64_t{-5}, "ALMA", 0},
      {IndicatorName::zema, "length", std::int64_t{-5}, "ZEMA", 1},
      {IndicatorName::zlsma, "length", std::int64_t{0}, "ZLSMA", 1},
      {IndicatorName::wma, "length", std::int64_t{0}, "WMA", 0},
      {IndicatorName::trama, "Length", std::int64_t{-5}, "TRAMA", 0},
  };
  for (const Row& r : rows) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto indicator = singleLineAverageIndicatorsComputedOn(flatCandles(10, 3.0), r.kind, {saved(r.title, r.stored)});
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    const Series values = curveValues(*indicator, r.curve);
    EXPECT_EQ(firstValue(values), r.firstBar) << enumName(r.kind);
    EXPECT_NE(log.find("out of range"), std::string::npos) << enumName(r.kind) << ": " << log;
    // The input shows the length computed, not the one stored.
    const InputIndicator* shown = indicator->findInput(r.title);
    ASSERT_NE(shown, nullptr) << enumName(r.kind);
    EXPECT_EQ(inputValueNumber(shown->value()), std::optional<double>(1.0)) << enumName(r.kind);
  }
  // The other counts and widths of the kinds that read no saved input themselves.
  struct Shown {
    IndicatorName kind;
    const char* title;
    InputValue stored;
    double taken;
  };
  const std::vector<Shown> others{
      {IndicatorName::zlsma, "offset", std::int64_t{-3}, 0.0},
      {IndicatorName::zema, "strokeWidth", 0.0, 0.5},
      {IndicatorName::ichimoku, "conversionPeriod", std::int64_t{0}, 1.0},
      {IndicatorName::ichimoku, "basePeriod", std::int64_t{-5}, 1.0},
      {IndicatorName::ichimoku, "leadingSpanBPeriod", std::int64_t{0}, 1.0},
      {IndicatorName::ichimoku, "laggingSpanPeriod", std::int64_t{-1}, 1.0},
  };
  for (const Shown& r : others) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto indicator = singleLineAverageIndicatorsComputedOn(flatCandles(10, 3.0), r.kind, {saved(r.title, r.stored)});
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("out of range"), std::string::npos) << enumName(r.kind) << " " << r.title << ": " << log;
    const InputIndicator* shown = indicator->findInput(r.title);
    ASSERT_NE(shown, nullptr) << r.title;
    EXPECT_EQ(inputValueNumber(shown->value()), std::optional<double>(r.taken)) << enumName(r.kind) << " " << r.title;
  }
  // A whole number stored as 14.0 is 14.
  auto wma = singleLineAverageIndicatorsComputed(IndicatorName::wma, {saved("length", 20.0)});
  EXPECT_EQ(firstValue(curveValues(*wma, "WMA")), 19u);
}

}  // namespace
}  // namespace zedevid::testing
