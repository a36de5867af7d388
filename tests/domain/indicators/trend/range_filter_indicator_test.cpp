// The Range Filter: the filter, targets and labels against the published definition computed here
// over whole arrays (EMAs seeded by the simple average of their first values), the first value
// after the two averages warm up, flat closes, the first condition without a label, a live update
// that undoes a label, and a multiplier change that keeps the warm-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/trend/range_filter_indicator.h"
#include "domain/indicators/trend/rolling_range_filter.h"

namespace zedevid::testing {
namespace {

// An EMA of `values` (NaN before the seed), seeded with the mean of its first `n` values.
std::vector<double> seededEma(const std::vector<double>& values, int n) {
  std::vector<double> out(values.size(), kNaN);
  const double alpha = 2.0 / (n + 1);
  double sum = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i + 1 < static_cast<std::size_t>(n)) {
      sum += values[i];
    } else if (i + 1 == static_cast<std::size_t>(n)) {
      out[i] = (sum + values[i]) / n;
    } else {
      out[i] = alpha * values[i] + (1.0 - alpha) * out[i - 1];
    }
  }
  return out;
}

struct Filtered {
  Series filter, high, low;
  std::vector<bool> buy, sell;
};

Filtered plainRangeFilter(const std::vector<double>& x, int period, double multiplier) {
  const std::size_t n = x.size();
  std::vector<double> range(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) range[i] = std::abs(x[i] - x[i - 1]);
  const std::vector<double> average = seededEma(range, period);
  const std::size_t start = static_cast<std::size_t>(period) - 1;
  std::vector<double> tail(average.begin() + static_cast<std::ptrdiff_t>(start), average.end());
  const std::vector<double> smooth = seededEma(tail, 2 * period - 1);
  Filtered out{Series(n), Series(n), Series(n), std::vector<bool>(n), std::vector<bool>(n)};
  std::optional<double> filter;
  double up = 0.0, down = 0.0;
  int direction = 0;
  for (std::size_t i = start; i < n; ++i) {
    const double s = smooth[i - start];
    if (std::isnan(s)) continue;
    const double r = s * multiplier;
    const double prev = filter.value_or(x[i]);
    const double f = x[i] > prev ? std::max(prev, x[i] - r) : std::min(prev, x[i] + r);
    if (filter) {
      if (f > *filter) {
        up += 1;
        down = 0;
      } else if (f < *filter) {
        up = 0;
        down += 1;
      }
    }
    const double src1 = i > 0 ? x[i - 1] : x[i];
    const bool longCondition = x[i] > f && x[i] != src1 && up > 0;
    const bool shortCondition = x[i] < f && x[i] != src1 && down > 0;
    out.buy[i] = longCondition && direction == -1;
    out.sell[i] = shortCondition && direction == 1;
    if (longCondition) direction = 1;
    if (shortCondition) direction = -1;
    filter = f;
    out.filter[i] = f;
    out.high[i] = f + r;
    out.low[i] = f - r;
  }
  return out;
}

std::vector<double> closesOf(const std::vector<Candle>& candles) {
  std::vector<double> out;
  for (const Candle& c : candles) out.push_back(c.close());
  return out;
}

std::vector<Candle> fromCloses(const std::vector<double>& closes) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < closes.size(); ++i) {
    const double c = closes[i];
    out.push_back(minuteCandle(static_cast<int>(i), c, c + 1.0, c - 1.0, c));
  }
  return out;
}

std::unique_ptr<Indicator> rangeFilterIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::rangeFilter, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

TEST(RangeFilterIndicator, FollowsThePublishedDefinition) {
  auto feed = feedOf(dailyComposite());
  const std::vector<double> closes = closesOf(dailyComposite());
  struct Row {
    std::int64_t period;
    double multiplier;
  };
  for (const Row& r : {Row{100, 3.0}, Row{20, 1.5}, Row{1, 0.1}}) {
    auto rf = rangeFilterIndicatorComputedOn(*feed, {saved("Sampling Period", r.period), saved("Range Multiplier", r.multiplier)});
    const Filtered expected = plainRangeFilter(closes, static_cast<int>(r.period), r.multiplier);
    const std::size_t first = firstValue(expected.filter);
    EXPECT_EQ(first, static_cast<std::size_t>(3 * r.period - 3)) << r.period;
    EXPECT_EQ(firstValue(curveValues(*rf, "Range Filter")), first) << r.period;
    EXPECT_TRUE(agreesFrom(expected.filter, curveValues(*rf, "Range Filter"), first)) << r.period;
    EXPECT_TRUE(agreesFrom(expected.high, curveValues(*rf, "High Target"), first)) << r.period;
    EXPECT_TRUE(agreesFrom(expected.low, curveValues(*rf, "Low Target"), first)) << r.period;
    std::size_t labels = 0;
    const auto n = static_cast<std::int64_t>(closes.size());
    for (std::int64_t bar = 0; bar < n; ++bar) {
      const std::int64_t index = n - 1 - bar;
      const auto b = static_cast<std::size_t>(bar);
      ASSERT_EQ(rf->hasPlot("Buy Label", index), expected.buy[b]) << "bar " << bar << " period " << r.period;
      ASSERT_EQ(rf->hasPlot("Sell Label", index), expected.sell[b]) << "bar " << bar << " period " << r.period;
      // Warm-up candles have no plots at all.
      if (b < first) {
        ASSERT_TRUE((*rf->curvesDataByIndex())[index].empty()) << bar;
      }
      labels += expected.buy[b] || expected.sell[b];
    }
    EXPECT_GT(labels, 5u) << r.period;
  }
}

// Runs a calculator of period 1 (no smoothing lag) over closes, oldest first.
RollingRangeFilter ranOver(const std::vector<double>& closes, double multiplier = 0.5) {
  RollingRangeFilter calc(1, multiplier);
  for (double c : closes) calc.add(ValueInput{true, c});
  return calc;
}

TEST(RollingRangeFilter, ConditionsCountersAndLabels) {
  struct Row {
    std::vector<double> closes;
    int direction;
    bool buy;
    bool sell;
  };
  // With period 1 the smoothed range is the last absolute change; the multiplier is 0.5.
  const std::vector<Row> rows{
      // The first value is the close itself (range 0): no condition.
      {{10}, 0, false, false},
      // Rising from the start: the first long condition sets the direction without a label.
      {{10, 12}, 1, false, false},
      // A flat close never sets a condition, whatever the counters.
      {{10, 12, 12}, 1, false, false},
      // A fall sets the short condition and, after a long one, a sell.
      {{10, 12, 8}, -1, false, true},
      // Rising again after the short condition: a buy.
      {{10, 12, 8, 14}, 1, true, false},
      // A second long condition in a row gives no second label.
      {{10, 12, 8, 14, 18}, 1, false, false},
  };
  for (const Row& r : rows) {
    const RollingRangeFilter calc = ranOver(r.closes);
    const auto v = calc.currentValue();
    ASSERT_TRUE(v.has_value()) << r.closes.size();
    EXPECT_EQ(calc.direction(), r.direction) << r.closes.size();
    EXPECT_EQ(v->buy, r.buy) << r.closes.size();
    EXPECT_EQ(v->sell, r.sell) << r.closes.size();
  }
  // The filter of the rising run, by hand: 12 - 0.5 x 2 = 11, then 8 + 0.5 x 4 = 10.
  EXPECT_DOUBLE_EQ(ranOver({10, 12}).currentValue()->filter, 11.0);
  EXPECT_DOUBLE_EQ(ranOver({10, 12, 8}).currentValue()->filter, 10.0);
  EXPECT_DOUBLE_EQ(ranOver({10, 12, 8}).currentValue()->highBand, 12.0);
}

TEST(RollingRangeFilter, ALiveUpdateThatUndoesABuyRemovesIt) {
  RollingRangeFilter calc = ranOver({10, 12, 8});
  calc.add(ValueInput{true, 14});
  ASSERT_TRUE(calc.currentValue()->buy);
  calc.add(ValueInput{false, 7});
  EXPECT_FALSE(calc.currentValue()->buy);
  EXPECT_EQ(calc.direction(), -1);
  calc.add(ValueInput{false, 14});
  EXPECT_TRUE(calc.currentValue()->buy);
  EXPECT_EQ(calc.direction(), 1);
}

TEST(RangeFilterIndicator, ANewMultiplierKeepsTheWarmUpAndANewPeriodRestarts) {
  const std::vector<double> closes = closesOf(dailyComposite());
  const std::vector<double> head(closes.begin(), closes.begin() + 200);
  auto feed = feedOf(fromCloses(head));
  auto rf = rangeFilterIndicatorComputedOn(*feed, {saved("Sampling Period", std::int64_t{20})});
  // An edit reaches the shared calculator at once.
  const auto edit = [&](const char* title, const InputValue& value) {
    for (InputIndicator& in : rf->inputs()) {
      if (in.title() == title) in.updateValue(value);
    }
  };
  const auto& calc = static_cast<const RangeFilterIndicator&>(*rf).calculator();
  ASSERT_TRUE(calc.currentValue().has_value());
  const double filter = calc.currentValue()->filter;
  edit("Range Multiplier", 6.0);
  ASSERT_TRUE(calc.currentValue().has_value());
  EXPECT_EQ(calc.currentValue()->filter, filter);
  const Filtered unit = plainRangeFilter(head, 20, 1.0);
  const double smoothed = unit.high.back().value() - unit.filter.back().value();
  EXPECT_NEAR(calc.currentValue()->highBand - filter, 6.0 * smoothed, 1e-9);
  edit("Sampling Period", std::int64_t{30});
  EXPECT_FALSE(calc.currentValue().has_value());
}

TEST(RangeFilterIndicator, ColorBarsAndStoredValuesOutOfRange) {
  auto feed = feedOf(dailyComposite());
  {
    auto rf = rangeFilterIndicatorComputedOn(*feed, {saved("Sampling Period", std::int64_t{10})});
    EXPECT_TRUE(rf->hasPlot("Bar Color", 0));
    EXPECT_FALSE(rf->isColorOverridden("Bar Color"));
    EXPECT_FALSE(rf->isColorOverridden("Range Filter"));
    EXPECT_TRUE(rf->isColorOverridden("High Target"));
    auto off = rangeFilterIndicatorComputedOn(*feed, {saved("Sampling Period", std::int64_t{10}), saved("Color Bars", false)});
    EXPECT_FALSE(off->hasPlot("Bar Color", 0));
    const auto names = off->availableCurveNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Bar Color"), 0);
  }
  // 10.0 is 10; a stored 0 or 5000 is the nearer bound, with a warning, in the factory as in the input.
  struct Row {
    InputIndicator stored;
    InputIndicator same;
    bool warns;
  };
  const std::vector<Row> rows{
      {saved("Sampling Period", 10.0), saved("Sampling Period", std::int64_t{10}), false},
      {saved("Sampling Period", std::int64_t{0}), saved("Sampling Period", std::int64_t{1}), true},
      {saved("Sampling Period", std::int64_t{5000}), saved("Sampling Period", std::int64_t{1000}), true},
      {saved("Range Multiplier", -5.0), saved("Range Multiplier", 0.1), true},
  };
  for (const Row& r : rows) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto made = createIndicator(IndicatorSettings::createDefault(1, IndicatorName::rangeFilter, {r.stored}));
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("out of range") != std::string::npos, r.warns) << r.stored.title() << ": " << log;
    made->initCurvesData(*feed);
    auto reference = rangeFilterIndicatorComputedOn(*feed, {r.same});
    EXPECT_EQ(curveValues(*made, "Range Filter"), curveValues(*reference, "Range Filter")) << r.stored.title();
    EXPECT_EQ(inputValueNumber(made->findInput(r.stored.title())->value()), inputValueNumber(r.same.value()))
        << r.stored.title();
  }
}

}  // namespace
}  // namespace zedevid::testing
