// The UT Bot alerts: the alerts against the published trailing-stop rule computed here bar by bar
// (with Wilder's ATR seeded by the simple average of the first true ranges), the flips, the labels,
// and stored parameters that the factory and the inputs read alike.

#include <gtest/gtest.h>

#include <cmath>

#include "../kind_test_support.h"
#include "support/indicator_harness.h"
#include "domain/indicators/trend/rolling_ut_bot_alerts.h"
#include "domain/indicators/trend/ut_bot_alerts_indicator.h"

namespace zedevid::testing {
namespace {

struct Alerts {
  std::vector<bool> buy;
  std::vector<bool> sell;
};

// The trailing stop over `candles` (oldest first), written out from its definition.
Alerts plainUtBot(const std::vector<Candle>& candles, int period, double key) {
  Alerts out{std::vector<bool>(candles.size()), std::vector<bool>(candles.size())};
  double atr = kNaN;
  double seed = 0.0;
  double stop = 0.0;
  for (std::size_t i = 0; i < candles.size(); ++i) {
    const Candle& k = candles[i];
    const double tr = i == 0 ? k.high() - k.low()
                             : std::max({k.high() - k.low(), std::abs(k.high() - candles[i - 1].close()),
                                         std::abs(k.low() - candles[i - 1].close())});
    if (i < static_cast<std::size_t>(period)) {
      seed += tr;
      if (i + 1 == static_cast<std::size_t>(period)) atr = seed / period;
    } else {
      atr = (atr * (period - 1) + tr) / period;
    }
    const double c = k.close();
    const double pc = i == 0 ? c : candles[i - 1].close();
    const double loss = key * atr;
    const double s = stop;
    double next;
    if (c > s && pc > s) {
      next = std::isnan(loss) ? kNaN : std::max(s, c - loss);
    } else if (c < s && pc < s) {
      next = std::isnan(loss) ? kNaN : std::min(s, c + loss);
    } else if (c > s) {
      next = c - loss;
    } else {
      next = c + loss;
    }
    out.buy[i] = pc <= s && c > next;
    out.sell[i] = pc >= s && c < next;
    stop = next;
  }
  return out;
}

std::unique_ptr<Indicator> utBotAlertsIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::utBotAlerts, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

TEST(UtBotAlertsIndicator, AlertsFollowThePublishedTrailingStop) {
  auto feed = feedOf(dailyComposite());
  struct Row {
    std::int64_t period;
    double key;
  };
  for (const Row& r : {Row{10, 1.0}, Row{3, 2.5}, Row{1, 0.1}}) {
    auto ut = utBotAlertsIndicatorComputedOn(*feed, {saved("ATR Period", r.period), saved("Key Value", r.key)});
    const Alerts expected = plainUtBot(dailyComposite(), static_cast<int>(r.period), r.key);
    const auto n = static_cast<std::int64_t>(dailyComposite().size());
    std::size_t alerts = 0;
    for (std::int64_t bar = 0; bar < n; ++bar) {
      const std::int64_t index = n - 1 - bar;
      const bool buy = ut->hasPlot("Buy Label", index);
      const bool sell = ut->hasPlot("Sell Label", index);
      ASSERT_EQ(buy, expected.buy[static_cast<std::size_t>(bar)]) << "bar " << bar << " period " << r.period;
      ASSERT_EQ(sell, expected.sell[static_cast<std::size_t>(bar)]) << "bar " << bar << " period " << r.period;
      if (!buy && !sell) {
        EXPECT_TRUE((*ut->curvesDataByIndex())[index].empty());
      }
      alerts += buy || sell;
    }
    EXPECT_GT(alerts, 10u) << r.period;
  }
}

// Runs the calculator with ATR(1) over candles of (close, range) from the oldest.
RollingUtBotAlerts utBotAlertsIndicatorRanOver(const std::vector<std::pair<double, double>>& bars, double key = 1.0) {
  std::vector<Candle> candles;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const auto [c, half] = bars[i];
    candles.push_back(minuteCandle(static_cast<int>(i), c, c + half, c - half, c));
  }
  auto feed = feedOf(candles);
  RollingUtBotAlerts calc(1, key);
  for (auto index = static_cast<std::int64_t>(candles.size()) - 1; index >= 0; --index) {
    calc.add(FeedIndexInput{*feed, index, true});
  }
  return calc;
}

TEST(RollingUtBotAlerts, FlipsAndAlertsOnTheStop) {
  struct Row {
    std::vector<std::pair<double, double>> bars;  // close, half range
    double stop;
    int pos;
    bool buy;
    bool sell;
  };
  const std::vector<Row> rows{
      // From the initial stop 0 the first stop is max(0, 10 - 1); no position yet.
      {{{10, 0.5}}, 9.0, 0, false, false},
      // Above the stop it ratchets: max(9, 12 - 2.5).
      {{{10, 0.5}, {12, 0.5}}, 9.5, 0, false, false},
      // Through it from above: short at 9 + 3.5, and a sell.
      {{{10, 0.5}, {12, 0.5}, {9, 0.5}}, 12.5, -1, false, true},
      // Back through it from below: long at 13 - 4.5, and a buy.
      {{{10, 0.5}, {12, 0.5}, {9, 0.5}, {13, 0.5}}, 8.5, 1, true, false},
      // A previous close exactly on the previous stop (a flat first bar puts the stop on its close)
      // keeps the position, yet either alert fires by where the close ends against the new stop.
      {{{10, 0.0}, {12, 0.5}}, 9.5, 0, true, false},
      {{{10, 0.0}, {8, 0.5}}, 10.5, 0, false, true},
  };
  for (const Row& r : rows) {
    const RollingUtBotAlerts calc = utBotAlertsIndicatorRanOver(r.bars);
    const auto what = ::testing::Message() << r.bars.size() << " bars ending at " << r.bars.back().first;
    EXPECT_DOUBLE_EQ(calc.xAtrTrailingStop(), r.stop) << what;
    EXPECT_EQ(calc.pos(), r.pos) << what;
    EXPECT_EQ(calc.isBuySignal(), r.buy) << what;
    EXPECT_EQ(calc.isSellSignal(), r.sell) << what;
  }
}

TEST(UtBotAlertsIndicator, LabelsSitOnTheCloseBelowOrAboveTheBar) {
  auto feed = feedOf(dailyComposite());
  auto ut = utBotAlertsIndicatorComputedOn(*feed);
  for (std::int64_t index = 0; index < 400; ++index) {
    if (const auto buy = ut->getPlotByName<PlotShape>("Buy Label", index)) {
      EXPECT_EQ(buy->value, (*feed)[index].close());
      EXPECT_EQ(buy->shape, LabelShape::labelUp);
      EXPECT_EQ(buy->location, LabelPosition::belowBar);
      EXPECT_EQ(buy->color, colors::green);
      EXPECT_EQ(buy->text->view(), "Buy");
      EXPECT_EQ(buy->textColor, colors::white);
      EXPECT_EQ(buy->size, 2.0);
    }
    if (const auto sell = ut->getPlotByName<PlotShape>("Sell Label", index)) {
      EXPECT_EQ(sell->shape, LabelShape::labelDown);
      EXPECT_EQ(sell->location, LabelPosition::aboveBar);
      EXPECT_EQ(sell->color, colors::red);
    }
  }
}

TEST(UtBotAlertsIndicator, StoredParametersAreReadAsTheInputsShowThem) {
  auto feed = feedOf(dailyComposite());
  // 14.0 is 14; a key value below the input's bound is the bound, in the factory as in a copy.
  struct Row {
    std::vector<InputIndicator> stored;
    std::vector<InputIndicator> same;
  };
  const std::vector<Row> rows{
      {{saved("ATR Period", 14.0)}, {saved("ATR Period", std::int64_t{14})}},
      {{saved("Key Value", 0.05)}, {saved("Key Value", 0.1)}},
      {{saved("ATR Period", std::int64_t{-5})}, {saved("ATR Period", std::int64_t{1})}},
  };
  for (const Row& r : rows) {
    auto made = createIndicator(IndicatorSettings::createDefault(1, IndicatorName::utBotAlerts, r.stored));
    made->initCurvesData(*feed);
    auto reference = utBotAlertsIndicatorComputedOn(*feed, r.same);
    EXPECT_TRUE(sameHistories(snapshotHistory(*reference), snapshotHistory(*made), 0)) << r.stored[0].title();
    auto copy = made->copyWith();
    copy->initCurvesData(*feed);
    EXPECT_TRUE(sameHistories(snapshotHistory(*reference), snapshotHistory(*copy), 0)) << r.stored[0].title();
  }
}

}  // namespace
}  // namespace zedevid::testing
