// The Ichimoku kind: its lines against the published midpoint definition (computed in the
// generator script), the warm-up, the drawing offsets, a live update of the newest candle, shorter
// windows, older saved titles and colours, and outside values that may not replace the close.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <optional>
#include <vector>

#include "../kind_test_support.h"
#include "domain/indicators/trend/ichimoku_indicator.h"

namespace zedevid::testing {
namespace {

std::unique_ptr<Indicator> ichimokuIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::ichimoku, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

void ichimokuIndicatorChange(Indicator& indicator, const std::string& title, const InputValue& value) {
  for (InputIndicator& in : indicator.inputs()) {
    if (in.title() == title) {
      in.updateValue(value);
      return;
    }
  }
  ADD_FAILURE() << "no input " << title;
}

TEST(IchimokuIndicator, LinesFollowThePublishedMidpointsAndWarmUpInTurn) {
  auto feed = feedOf(dailyComposite());
  auto ichimoku = ichimokuIndicatorComputedOn(*feed);
  auto reference = loadTtrColumns("trend/ichimoku_9_26_52");
  struct Row {
    const char* curve;
    const char* column;
    std::size_t firstBar;
  };
  for (const Row& r : {Row{"conversionLine", "conversion", 8}, Row{"baseLine", "base", 25},
                       Row{"leadingSpanA", "spanA", 25}, Row{"leadingSpanB", "spanB", 51}}) {
    const Series values = curveValues(*ichimoku, r.curve);
    EXPECT_EQ(firstValue(values), r.firstBar) << r.curve;
    EXPECT_TRUE(agreesFrom(reference[r.column], values, r.firstBar, 1e-12)) << r.curve;
  }
  const Series lagging = curveValues(*ichimoku, "laggingSpan");
  EXPECT_EQ(firstValue(lagging), 0u);
  EXPECT_EQ(*lagging[100], dailyComposite()[100].close());
}

TEST(IchimokuIndicator, OffsetsFollowTheCurrentPeriods) {
  auto ichimoku = engineBuild(IndicatorName::ichimoku);
  struct Row {
    std::int64_t base;
    std::int64_t lagging;
    std::int64_t spans;
    std::int64_t lag;
  };
  for (const Row& r : {Row{26, 26, 25, -25}, Row{10, 26, 9, -25}, Row{26, 1, 25, 0}, Row{1, 30, 0, -29}}) {
    ichimokuIndicatorChange(*ichimoku, "basePeriod", r.base);
    ichimokuIndicatorChange(*ichimoku, "laggingSpanPeriod", r.lagging);
    EXPECT_EQ(ichimoku->getOffsetForCurve("leadingSpanA"), r.spans) << r.base;
    EXPECT_EQ(ichimoku->getOffsetForCurve("leadingSpanB"), r.spans) << r.base;
    EXPECT_EQ(ichimoku->getOffsetForCurve("laggingSpan"), r.lag) << r.lagging;
    EXPECT_EQ(ichimoku->getOffsetForCurve("conversionLine"), 0);
    EXPECT_EQ(ichimoku->getOffsetForCurve("baseLine"), 0);
  }
  // A lagging shift below one bar would draw the close on or ahead of its own candle: refused.
  ichimokuIndicatorChange(*ichimoku, "laggingSpanPeriod", std::int64_t{-5});
  EXPECT_EQ(ichimoku->getOffsetForCurve("laggingSpan"), 0);
}

TEST(RollingIchimoku, LiveUpdatesReplaceAndShorterWindowsKeepTheirNewestValues) {
  RollingIchimoku calc;
  for (int i = 0; i < 8; ++i) calc.add(HighLowInput{10.0 + i, true, 5.0 - i});
  EXPECT_FALSE(calc.conversionLine());
  calc.add(HighLowInput{18, true, -3});
  EXPECT_EQ(calc.conversionLine(), (18.0 + -3.0) / 2);
  // A live update with a new high replaces the newest high rather than adding a candle.
  calc.add(HighLowInput{30, false, -3});
  EXPECT_EQ(calc.conversionLine(), (30.0 + -3.0) / 2);
  calc.add(HighLowInput{17, false, -3});
  EXPECT_EQ(calc.conversionLine(), (17.0 + -3.0) / 2);  // 17 is the newest bar's high: no extra bar held

  // 30 candles, then a base window of 10: present at once over the newest 10.
  RollingIchimoku longer;
  for (int i = 0; i < 30; ++i) longer.add(HighLowInput{100.0 + i, true, 50.0 + i});
  longer.reconfigure(IchimokuConfig{10, 9, 52});
  EXPECT_EQ(longer.baseLine(), (129.0 + 70.0) / 2);
  EXPECT_FALSE(longer.leadingSpanB());
}

// The windows' extremes against a scan of the newest values from the oldest that replaces only on a
// strictly more extreme value (so a NaN oldest value stays, a later one never wins): highs and lows
// with NaNs and repeated values, live ticks replacing the newest candle, and periods changed midway.
TEST(RollingIchimoku, WindowExtremesMatchAScanThroughNaNsTicksAndNewPeriods) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto scan = [](const std::vector<double>& v, std::size_t n, bool highest) {
    const std::size_t from = v.size() - n;
    double r = v[from];
    for (std::size_t i = from + 1; i < v.size(); ++i) {
      if (highest ? v[i] > r : v[i] < r) r = v[i];
    }
    return r;
  };
  // A window holds up to its period of the newest values; a new period keeps the newest it can.
  struct Window {
    std::size_t period;
    std::size_t held = 0;
  };
  const auto midpointOf = [&](const std::vector<double>& highs, const std::vector<double>& lows,
                              const Window& w) -> std::optional<double> {
    if (w.held < w.period) return std::nullopt;
    return (scan(highs, w.period, true) + scan(lows, w.period, false)) / 2;
  };
  const auto same = [](const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return std::isnan(*a) ? std::isnan(*b) : *a == *b;
  };
  struct Periods {
    std::size_t fromCandle;
    std::size_t conversion, base, spanB;
  };
  const std::vector<Periods> periods{{0, 3, 5, 8}, {60, 2, 9, 4}, {120, 6, 1, 11}};
  RollingIchimoku calc(3, 5, 8);
  Window conversion{3}, base{5}, spanB{8};
  std::vector<double> highs, lows;
  for (std::size_t c = 0; c < 180; ++c) {
    for (const Periods& p : periods) {
      if (c != p.fromCandle || c == 0) continue;
      const auto i = [](std::size_t k) { return static_cast<int>(k); };
      calc.reconfigure(IchimokuConfig{i(p.base), i(p.conversion), i(p.spanB)});
      for (auto [w, period] : {std::pair{&conversion, p.conversion}, {&base, p.base}, {&spanB, p.spanB}}) {
        w->period = period;
        w->held = std::min(w->held, period);
      }
    }
    for (Window* w : {&conversion, &base, &spanB}) w->held = std::min(w->held + 1, w->period);
    // A saw with plateaus, NaN now and then, ticks that rise above and fall below the candle's start.
    for (int tick = 0; tick < 3; ++tick) {
      double high = 100.0 + static_cast<double>((c * 7) % 13) + tick;
      double low = 90.0 - static_cast<double>((c * 5) % 11) - tick;
      if (c % 17 == 3) high = nan;
      if (c % 23 == 9 && tick != 1) low = nan;
      if (c % 29 == 14) high = low = 95.0;
      if (tick == 0) {
        highs.push_back(high);
        lows.push_back(low);
      } else {
        highs.back() = high;
        lows.back() = low;
      }
      calc.add(HighLowInput{high, tick == 0, low});
      EXPECT_TRUE(same(calc.conversionLine(), midpointOf(highs, lows, conversion))) << "candle " << c << " tick " << tick;
      EXPECT_TRUE(same(calc.baseLine(), midpointOf(highs, lows, base))) << "candle " << c << " tick " << tick;
      EXPECT_TRUE(same(calc.leadingSpanB(), midpointOf(highs, lows, spanB))) << "candle " << c << " tick " << tick;
    }
  }
}

TEST(IchimokuIndicator, OlderTitlesAndDefaultColoursLoadAsTheCurrentOnes) {
  struct Row {
    const char* title;
    InputValue stored;
    const char* loaded;
    SharedColor expected;
  };
  const std::vector<Row> rows{
      {"baseLineColor", SharedColor(0xFFFF9800), "baseLineColor", SharedColor(0xFFB71C1C)},
      {"baseLineColor", std::int64_t{0xFFFF9800}, "baseLineColor", SharedColor(0xFFB71C1C)},
      {"baseLineColor", SharedColor(0xFF123456), "baseLineColor", SharedColor(0xFF123456)},
      {"leadingSpanAColor", SharedColor(0xFF43A047), "leadingSpanAColor", SharedColor(0xFFA5D6A7)},
      {"leadingSpanBColor", SharedColor(0xFFF44336), "leadingSpanBColor", SharedColor(0xFFEF9A9A)},
      {"laggingColor", SharedColor(0xFF00FF00), "laggingSpanColor", SharedColor(0xFF00FF00)},
      {"conversionColor", SharedColor(0xFF2196F3), "conversionLineColor", SharedColor(0xFF2962FF)},
  };
  for (const Row& r : rows) {
    auto ichimoku = engineBuild(IndicatorName::ichimoku, {saved(r.title, r.stored)});
    const auto& kind = dynamic_cast<const IchimokuIndicator&>(*ichimoku);
    const IchimokuSettings& s = kind.settings();
    const SharedColor got = std::string_view(r.loaded) == "baseLineColor"       ? s.baseLineColor
                            : std::string_view(r.loaded) == "leadingSpanAColor" ? s.leadingSpanAColor
                            : std::string_view(r.loaded) == "leadingSpanBColor" ? s.leadingSpanBColor
                            : std::string_view(r.loaded) == "laggingSpanColor"  ? s.laggingSpanColor
                                                                                : s.conversionLineColor;
    EXPECT_EQ(got, r.expected) << r.title;
  }
  // A period is no colour: it loads as the number it is.
  auto ichimoku = engineBuild(IndicatorName::ichimoku, {saved("basePeriod", std::int64_t{30})});
  EXPECT_EQ(dynamic_cast<const IchimokuIndicator&>(*ichimoku).settings().basePeriod, 30);
}

TEST(IchimokuIndicator, OutsideValuesNeverReplaceTheLaggingSpan) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 60));
  auto ichimoku = ichimokuIndicatorComputedOn(*feed);
  const double close = (*feed)[0].close();
  ichimoku->overrideValueAt(0, {{"laggingSpan", 1.0}, {"conversionLine", 2.0}});
  EXPECT_EQ(ichimoku->getValue(0, "laggingSpan"), close);
  EXPECT_EQ(ichimoku->getValue(0, "conversionLine"), 2.0);
  // The cloud follows the current settings.
  ichimokuIndicatorChange(*ichimoku, "cloudFillIsVisible", false);
  const std::vector<Fill> fills = ichimoku->fills();
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].title.view(), "Cloud Fill");
  EXPECT_FALSE(fills[0].isVisible);
  EXPECT_EQ(fills[0].topColor, SharedColor(0x1943A047));
}

}  // namespace
}  // namespace zedevid::testing
