// The Donchian Trend Ribbon: every band against the published breakout rule computed here bar by bar
// (highest high and lowest low of the n candles before each candle), the warm-up, the shades, live
// updates that cross a boundary and come back, and a stored "dlen" out of range.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>

#include "../kind_test_support.h"
#include "domain/indicators/trend/donchian_trend_ribbon_indicator.h"

namespace zedevid::testing {
namespace {

constexpr SharedColor kBullActive{0xFF00FF00};
constexpr SharedColor kBullInactive{0x9F00FF00};
constexpr SharedColor kBearActive{0xFFFF0000};
constexpr SharedColor kBearInactive{0x9FFF0000};

std::unique_ptr<Indicator> donchianTrendRibbonIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::donchianTrendRibbon, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

// The ten trends after each candle (oldest first), from the definition.
std::vector<std::array<int, 10>> plainTrends(const std::vector<Candle>& candles, int dlen) {
  std::vector<std::array<int, 10>> out(candles.size());
  std::array<int, 10> trends{};
  for (std::size_t i = 0; i < candles.size(); ++i) {
    if (i >= static_cast<std::size_t>(dlen)) {
      for (int k = 0; k < 10; ++k) {
        const int n = dlen - k;
        if (n < 1) continue;
        double h = candles[i - 1].high();
        double l = candles[i - 1].low();
        for (int j = 1; j <= n; ++j) {
          h = std::max(h, candles[i - static_cast<std::size_t>(j)].high());
          l = std::min(l, candles[i - static_cast<std::size_t>(j)].low());
        }
        const double c = candles[i].close();
        if (c > h) trends[static_cast<std::size_t>(k)] = 1;
        if (c < l) trends[static_cast<std::size_t>(k)] = -1;
      }
      out[i] = trends;
    }
  }
  return out;
}

TEST(DonchianTrendRibbonIndicator, BandsFollowTheBreakoutRule) {
  auto feed = feedOf(dailyComposite());
  for (const std::int64_t dlen : {20, 10, 37}) {
    auto ribbon = donchianTrendRibbonIndicatorComputedOn(*feed, {saved("dlen", dlen)});
    const auto expected = plainTrends(dailyComposite(), static_cast<int>(dlen));
    const auto n = static_cast<std::int64_t>(dailyComposite().size());
    std::size_t inactive = 0;
    for (std::int64_t bar = 0; bar < n; ++bar) {
      const std::int64_t index = n - 1 - bar;
      const auto& trends = expected[static_cast<std::size_t>(bar)];
      const int main = trends[0];
      for (int band = 5; band <= 50; band += 5) {
        const auto line = ribbon->getPlotByName<PlotLine>("Trend Ribbon " + std::to_string(band), index);
        ASSERT_TRUE(line) << band;
        const int t = trends[static_cast<std::size_t>(band / 5 - 1)];
        if (bar < dlen || main == 0) {
          ASSERT_FALSE(line->value) << "bar " << bar << " band " << band;
          ASSERT_EQ(line->color, SharedColor()) << "bar " << bar;
          continue;
        }
        ASSERT_EQ(line->value, static_cast<double>(band)) << "bar " << bar << " band " << band;
        const SharedColor color = main == 1 ? (t == 1 ? kBullActive : kBullInactive)
                                            : (t == -1 ? kBearActive : kBearInactive);
        ASSERT_EQ(line->color, color) << "dlen " << dlen << " bar " << bar << " band " << band;
        inactive += color == kBullInactive || color == kBearInactive;
        EXPECT_EQ(line->style, PlotStyle::histogram);
        EXPECT_EQ(line->barWidthRatio, 0.85);
        EXPECT_EQ(line->data.asNumber(), band - 5.0);
      }
    }
    EXPECT_GT(inactive, 0u) << dlen;
  }
}

TEST(RollingDonchianTrendRibbon, WarmUpEqualitiesAndLiveUpdates) {
  RollingDonchianTrendRibbon ribbon(10);
  for (int i = 0; i < 10; ++i) ribbon.add(HighLowCloseInput{100, 101, true, 99});
  EXPECT_FALSE(ribbon.isInitialized());
  // A close on the window's highest high keeps every trend undecided.
  ribbon.add(HighLowCloseInput{101, 101, true, 99});
  EXPECT_TRUE(ribbon.isInitialized());
  EXPECT_EQ(ribbon.maintrend(), 0);
  // Above it: every level up. A live update back inside leaves the previous candle's trends.
  ribbon.add(HighLowCloseInput{101.5, 102, true, 99});
  EXPECT_EQ(ribbon.maintrend(), 1);
  ribbon.add(HighLowCloseInput{98.5, 102, true, 98});
  EXPECT_EQ(ribbon.maintrend(), -1);
  ribbon.add(HighLowCloseInput{100, 102, false, 98});
  EXPECT_EQ(ribbon.maintrend(), 1);  // the committed trend of the previous candle
  for (int t : ribbon.trends()) EXPECT_EQ(t, 1);
}

// Against a scan of the candles before each bar (from the nearest; a NaN never replaces a number,
// a NaN on the nearest stays), with gaps in the prices, lengths below and above the ten levels, and
// live ticks that move the newest candle across the windows' extremes before it is committed.
TEST(RollingDonchianTrendRibbon, EqualsTheScanWithGapsShortLengthsAndLiveTicks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> step(-1.0, 1.0);
  for (const int dlen : {1, 3, 9, 10, 11, 20, 57}) {
    SCOPED_TRACE(dlen);
    RollingDonchianTrendRibbon ribbon(dlen);
    std::vector<double> highs;
    std::vector<double> lows;
    std::array<int, 10> trends{};
    double price = 100;
    for (int bar = 0; bar < 600; ++bar) {
      std::array<int, 10> committed = trends;
      for (int tick = 0; tick < 3; ++tick) {
        price += step(rng);
        double high = price + 0.5;
        double low = price - 0.5;
        double close = price + step(rng) * 0.4;
        if (bar % 37 == 5) high = nan;
        if (bar % 41 == 9) low = nan;
        if (bar % 53 == 11 && tick == 1) close = nan;
        if (tick == 0) {
          highs.push_back(high);
          lows.push_back(low);
        } else {
          highs.back() = high;
          lows.back() = low;
        }
        ribbon.add(HighLowCloseInput{close, high, tick == 0, low});
        trends = committed;
        const std::size_t i = highs.size() - 1;
        if (i < static_cast<std::size_t>(dlen)) {
          for (int t : ribbon.trends()) ASSERT_EQ(t, 0);
          continue;
        }
        for (int k = 0; k < 10; ++k) {
          const int n = dlen - k;
          if (n < 1) continue;
          double h = highs[i - 1];
          double l = lows[i - 1];
          for (int j = 2; j <= n; ++j) {
            if (highs[i - static_cast<std::size_t>(j)] > h) h = highs[i - static_cast<std::size_t>(j)];
            if (lows[i - static_cast<std::size_t>(j)] < l) l = lows[i - static_cast<std::size_t>(j)];
          }
          if (close > h) {
            trends[static_cast<std::size_t>(k)] = 1;
          } else if (close < l) {
            trends[static_cast<std::size_t>(k)] = -1;
          }
        }
        ASSERT_EQ(ribbon.trends(), trends) << "bar " << bar << " tick " << tick;
      }
    }
  }
}

TEST(DonchianTrendRibbonIndicator, ShortWindowsDecidedAloneDrawNothing) {
  // The close breaks the 3 previous highs (short windows) but not the 10 before them.
  std::vector<Candle> candles;
  for (int i = 0; i < 12; ++i) candles.push_back(minuteCandle(i, 100, i < 5 ? 110 : 101, 99, 100));
  candles.push_back(minuteCandle(12, 100, 105, 99, 104));
  auto feed = feedOf(candles);
  auto ribbon = donchianTrendRibbonIndicatorComputedOn(*feed, {saved("dlen", std::int64_t{10})});
  const auto& calc = dynamic_cast<const DonchianTrendRibbonIndicator&>(*ribbon).calculator();
  EXPECT_EQ(calc.maintrend(), 0);
  EXPECT_EQ(calc.trends()[9], 1);
  for (int band = 5; band <= 50; band += 5) {
    EXPECT_FALSE(ribbon->getValue(0, "Trend Ribbon " + std::to_string(band))) << band;
  }
}

TEST(DonchianTrendRibbonIndicator, AStoredLengthOutOfRangeIsTheNearerEnd) {
  auto feed = feedOf(dailyComposite());
  auto low = donchianTrendRibbonIndicatorComputedOn(*feed, {saved("dlen", std::int64_t{5})});
  auto ten = donchianTrendRibbonIndicatorComputedOn(*feed, {saved("dlen", std::int64_t{10})});
  EXPECT_EQ(dynamic_cast<const DonchianTrendRibbonIndicator&>(*low).settings().dlen, 10);
  EXPECT_EQ(curveValues(*low, "Trend Ribbon 5"), curveValues(*ten, "Trend Ribbon 5"));
  auto made = DonchianTrendRibbonIndicator::make(1, {saved("dlen", std::int64_t{500})});
  EXPECT_EQ(made->settings().dlen, 100);
  EXPECT_THROW(DonchianTrendRibbonIndicator::make(1, {saved("dlen", std::string("20"))}), TypeError);
}

}  // namespace
}  // namespace zedevid::testing
