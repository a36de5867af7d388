// Chaikin volatility: against TTR, its warm-up, a zero base, the strict threshold of the shaded
// band, and its calculator against a direct scan of the final ranges on seeded live runs. The
// shared checks run from the factory's list (indicator_factory_test.cpp).

#include <gtest/gtest.h>

#include "../kind_test_support.h"
#include "domain/indicators/volatility/chaikin_volatility_indicator.h"
#include "support/live_script.h"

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

struct VolatilityReading {
  std::optional<double> volatility;
  std::optional<double> average;
  std::optional<double> threshold;
};

// The definition over the finite final ranges, oldest first: an EMA seeded with the mean of its
// first `length` ranges, its percentage change over `rocLength` of them, and the mean of the last
// `rocLength` changes. A candle without a range has no values.
std::vector<VolatilityReading> scannedVolatility(const std::vector<ScriptBar>& script, int length, int rocLength,
                                                 double threshold) {
  std::vector<VolatilityReading> out;
  std::vector<double> ranges, emas, changes;
  const double alpha = 2.0 / (length + 1);
  for (const ScriptBar& bar : script) {
    if (!std::isfinite(bar.final())) {
      out.push_back({});
      continue;
    }
    ranges.push_back(bar.final());
    VolatilityReading r;
    const auto n = static_cast<std::size_t>(length);
    if (ranges.size() == n) {
      double sum = 0.0;
      for (const double v : ranges) sum += v;
      emas.push_back(sum / length);
    } else if (ranges.size() > n) {
      emas.push_back(alpha * ranges.back() + (1 - alpha) * emas.back());
    }
    const auto back = static_cast<std::size_t>(rocLength);
    if (emas.size() > back) {
      const double base = emas[emas.size() - 1 - back];
      changes.push_back(base == 0.0 ? 0.0 : (emas.back() - base) / base * 100);
      r.volatility = changes.back();
    }
    if (changes.size() >= back) {
      double sum = 0.0;
      for (std::size_t j = changes.size() - back; j < changes.size(); ++j) sum += changes[j];
      r.average = sum / rocLength;
      r.threshold = *r.average * (threshold + 1);
    }
    out.push_back(r);
  }
  return out;
}

bool near(std::optional<double> a, std::optional<double> b) {
  return a.has_value() == b.has_value() && (!a || closeTo(*a, *b, 1e-9, 1e-9));
}

TEST(ChaikinVolatility, LiveTicksGiveTheScannedChangeOfTheFinalRanges) {
  struct Case {
    int length;
    int rocLength;
  };
  // Ranges around 100 that move a percent a bar, with gaps (NaN) on final and earlier ticks.
  const std::vector<ScriptBar> script = liveScript(5, 2000);
  for (const Case& c : {Case{1, 1}, Case{10, 12}, Case{3, 1}, Case{1, 5}, Case{20, 40}}) {
    RollingChaikinVolatility calc;
    calc.reconfigure(ChaikinVolatilityConfig{c.length, c.rocLength, 0.2});
    const auto got = runLive(
        calc, script,
        [](RollingChaikinVolatility& v, double range, bool isNew) {
          v.add(HighLowInput{range, isNew, 0.0});
        },
        [](const RollingChaikinVolatility& v) {
          const ChaikinVolatilityValue r = v.currentValue();
          return VolatilityReading{r.volatility, r.average, r.threshold};
        });
    const std::vector<VolatilityReading> want = scannedVolatility(script, c.length, c.rocLength, 0.2);
    std::size_t averaged = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      ASSERT_TRUE(near(got[i].volatility, want[i].volatility)) << c.length << "/" << c.rocLength << " bar " << i;
      ASSERT_TRUE(near(got[i].average, want[i].average)) << c.length << "/" << c.rocLength << " bar " << i;
      ASSERT_TRUE(near(got[i].threshold, want[i].threshold)) << c.length << "/" << c.rocLength << " bar " << i;
      if (want[i].average) ++averaged;
    }
    EXPECT_GT(averaged, script.size() / 2) << c.length << "/" << c.rocLength;
  }
}

}  // namespace
}  // namespace zedevid::testing
