// Chaikin volatility: against TTR, its warm-up, a zero base, and the strict threshold of the
// shaded band. The shared checks run from the factory's list (indicator_factory_test.cpp).

#include <gtest/gtest.h>

#include "../kind_test_support.h"
#include "domain/indicators/volatility/chaikin_volatility_indicator.h"

namespace zedevid::testing {
namespace {

std::unique_ptr<Indicator> chaikinVolatilityIndicatorComputed(const std::vector<InputIndicator>& inputs, const CandlesFeed& feed) {
  auto indicator = engineBuild(IndicatorName::chaikinVolatility, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

TEST(ChaikinVolatility, AgreesWithTtrAndWarmsUpInThreeSteps) {
  auto feed = feedOf(dailyComposite());
  // chaikinVolatility() takes the rate of change over as many bars as the average.
  auto ten = chaikinVolatilityIndicatorComputed({saved("rocLength", std::int64_t{10})}, *feed);
  const Series cv = curveValues(*ten, "Chaikin Volatility");
  EXPECT_EQ(firstValue(cv), 19u);
  EXPECT_TRUE(agreesFrom(loadTtrColumns("volume/chaikin_volatility_10_10")["cv"], cv, 19));

  // Defaults: the average of high - low from candle 10, the volatility from candle 22, its average
  // and the threshold line from candle 33; the average is a plain mean of 12 volatilities.
  auto defaults = chaikinVolatilityIndicatorComputed({}, *feed);
  const Series volatility = curveValues(*defaults, "Chaikin Volatility");
  const Series average = curveValues(*defaults, "Average Volatility");
  const Series threshold = curveValues(*defaults, "High Volatility Threshold");
  EXPECT_EQ(firstValue(volatility), 21u);
  EXPECT_EQ(firstValue(average), 32u);
  EXPECT_EQ(firstValue(threshold), 32u);
  std::size_t shaded = 0;
  for (std::size_t i = 32; i < average.size(); ++i) {
    double mean = 0;
    for (std::size_t j = i - 11; j <= i; ++j) mean += *volatility[j];
    mean /= 12;
    ASSERT_NEAR(*average[i], mean, 1e-9 * std::max(1.0, std::abs(mean))) << i;
    EXPECT_DOUBLE_EQ(*threshold[i], *average[i] * 1.2);
    const auto index = static_cast<std::int64_t>(average.size() - 1 - i);
    const bool above = *volatility[i] > 1.2 * *average[i];
    EXPECT_EQ(defaults->getValue(index, "Bg Upper").has_value(), above) << i;
    if (above) {
      ++shaded;
      EXPECT_EQ(defaults->getValue(index, "Bg Upper"), std::max({volatility[i], average[i], threshold[i]}));
      EXPECT_EQ(defaults->getValue(index, "Bg Lower"), std::min({volatility[i], average[i], threshold[i]}));
    }
  }
  EXPECT_GT(shaded, 100u);
}

TEST(ChaikinVolatility, ZeroBaseAndTheStrictThreshold) {
  // Flat candles: the range average is 0, so every rate of change is 0 and never above 1.2 x 0.
  auto flat = feedOf(flatCandles(40, 5.0));
  auto zero = chaikinVolatilityIndicatorComputed({}, *flat);
  EXPECT_EQ(zero->getValue(0, "Chaikin Volatility"), std::optional<double>(0.0));
  EXPECT_EQ(zero->getValue(0, "Average Volatility"), std::optional<double>(0.0));
  EXPECT_FALSE(zero->getValue(0, "Bg Upper"));

  // Length 1 and rate of change over 1 bar: ranges 1, 2, 4, 8 ... double every candle, so the
  // volatility is 100 on every candle and its average too; with threshold 0 it equals, not exceeds.
  std::vector<Candle> doubling;
  for (int i = 0; i < 12; ++i) {
    const double r = std::ldexp(1.0, i);
    doubling.push_back(minuteCandle(i, 100, 100 + r, 100, 100));
  }
  auto feed = feedOf(doubling);
  auto equal = chaikinVolatilityIndicatorComputed({saved("length", std::int64_t{1}), saved("rocLength", std::int64_t{1}),
                         saved("threshold", 0.0)},
                        *feed);
  EXPECT_EQ(equal->getValue(0, "Chaikin Volatility"), std::optional<double>(100.0));
  EXPECT_EQ(equal->getValue(0, "Average Volatility"), std::optional<double>(100.0));
  EXPECT_FALSE(equal->getValue(0, "Bg Upper"));
}

}  // namespace
}  // namespace zedevid::testing
