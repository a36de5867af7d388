// AlphaTrend: the line, its lag and the labels against the published definition computed here over
// whole arrays (a simple average of the true range, the money-flow index of hlc3 and Wilder's RSI
// seeded by simple averages), the warm-up, the missing RSI counting as no buying pressure, strictly
// alternating labels, and a live update that undoes a label.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/trend/alpha_trend_indicator.h"
#include "domain/indicators/trend/rolling_alpha_trend.h"

namespace zedevid::testing {
namespace {

struct Traced {
  Series line, lag;
  std::vector<bool> buy, sell;
};

Traced plainAlphaTrend(const std::vector<Candle>& c, int ap, double coeff, bool noVolume) {
  const std::size_t n = c.size();
  const auto a = static_cast<std::size_t>(ap);
  Traced out{Series(n), Series(n), std::vector<bool>(n), std::vector<bool>(n)};
  std::vector<double> tr(n), tp(n), gain(n, 0.0), loss(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    tr[i] = i == 0 ? c[i].high() - c[i].low()
                   : std::max({c[i].high() - c[i].low(), std::abs(c[i].high() - c[i - 1].close()),
                               std::abs(c[i].low() - c[i - 1].close())});
    tp[i] = (c[i].high() + c[i].low() + c[i].close()) / 3.0;
    if (i > 0) {
      gain[i] = std::max(c[i].close() - c[i - 1].close(), 0.0);
      loss[i] = std::max(c[i - 1].close() - c[i].close(), 0.0);
    }
  }
  double avgGain = 0, avgLoss = 0;
  std::vector<std::optional<double>> values(n);
  int direction = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<double> rsi;
    if (i >= 1 && i <= a) {
      avgGain += gain[i] / ap;
      avgLoss += loss[i] / ap;
    } else if (i > a) {
      avgGain = (avgGain * (ap - 1) + gain[i]) / ap;
      avgLoss = (avgLoss * (ap - 1) + loss[i]) / ap;
    }
    if (i >= a) rsi = avgLoss == 0 ? 100.0 : 100.0 - 100.0 / (1.0 + avgGain / avgLoss);
    if (i + 1 < a) continue;
    double atr = 0, up = 0, all = 0;
    for (std::size_t j = i + 1 - a; j <= i; ++j) {
      atr += tr[j] / ap;
      if (j == 0) continue;
      const double flow = tp[j] * c[j].volume();
      if (tp[j] > tp[j - 1]) up += flow;
      if (tp[j] != tp[j - 1]) all += flow;
    }
    const double mfi = all == 0 ? 50.0 : 100.0 * up / all;
    const bool buying = (noVolume ? rsi.value_or(0.0) : mfi) >= 50.0;
    const double upT = c[i].low() - atr * coeff, downT = c[i].high() + atr * coeff;
    const std::optional<double> prev = values[i - 1 + (i == 0)];
    double v = buying ? upT : downT;
    if (i > 0 && prev) v = buying ? std::max(upT, *prev) : std::min(downT, *prev);
    values[i] = v;
    out.line[i] = v;
    if (i >= 2 && values[i - 2]) out.lag[i] = values[i - 2];
    if (i >= 3 && values[i - 1] && values[i - 2] && values[i - 3]) {
      const bool buyCross = *values[i - 1] <= *values[i - 3] && v > *values[i - 2];
      const bool sellCross = *values[i - 1] >= *values[i - 3] && v < *values[i - 2];
      if (buyCross && direction != 1) {
        out.buy[i] = true;
        direction = 1;
      } else if (sellCross && direction != -1) {
        out.sell[i] = true;
        direction = -1;
      }
    }
  }
  return out;
}

std::unique_ptr<Indicator> computedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::alphaTrend, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

TEST(AlphaTrendIndicator, FollowsThePublishedDefinition) {
  const std::vector<Candle>& candles = dailyComposite();
  auto feed = feedOf(candles);
  struct Row {
    std::int64_t period;
    double multiplier;
    bool noVolume;
  };
  for (const Row& r : {Row{14, 1.0, false}, Row{5, 0.5, true}, Row{30, 2.0, false}}) {
    auto at = computedOn(*feed, {saved("Common Period", r.period), saved("Multiplier", r.multiplier),
                                 saved("Change calculation (no volume data)?", r.noVolume)});
    const Traced expected = plainAlphaTrend(candles, static_cast<int>(r.period), r.multiplier, r.noVolume);
    const auto first = static_cast<std::size_t>(r.period) - 1;
    EXPECT_EQ(firstValue(curveValues(*at, "AlphaTrend")), first) << r.period;
    EXPECT_EQ(firstValue(curveValues(*at, "AlphaTrendLag2")), first + 2) << r.period;
    EXPECT_TRUE(agreesFrom(expected.line, curveValues(*at, "AlphaTrend"), first)) << r.period;
    EXPECT_TRUE(agreesFrom(expected.lag, curveValues(*at, "AlphaTrendLag2"), first + 2)) << r.period;
    const auto n = static_cast<std::int64_t>(candles.size());
    std::size_t labels = 0;
    int last = 0;
    for (std::int64_t bar = 0; bar < n; ++bar) {
      const std::int64_t index = n - 1 - bar;
      const auto b = static_cast<std::size_t>(bar);
      ASSERT_EQ(at->hasPlot("Buy Label", index), expected.buy[b]) << "bar " << bar << " period " << r.period;
      ASSERT_EQ(at->hasPlot("Sell Label", index), expected.sell[b]) << "bar " << bar << " period " << r.period;
      if (b < first) {
        ASSERT_TRUE((*at->curvesDataByIndex())[index].empty()) << bar;
      }
      // Labels alternate strictly.
      if (expected.buy[b]) {
        ASSERT_NE(last, 1) << bar;
        last = 1;
      }
      if (expected.sell[b]) {
        ASSERT_NE(last, -1) << bar;
        last = -1;
      }
      labels += expected.buy[b] || expected.sell[b];
    }
    EXPECT_GT(labels, 20u) << r.period;
  }
}

TEST(AlphaTrendIndicator, WarmUpAndTheMissingRsi) {
  // Rising closes: the RSI would be 100, yet on the first computed candle it has no value yet (it
  // needs one candle more than the average) and counts as no buying pressure: the upper band.
  std::vector<Candle> candles;
  for (int i = 0; i < 6; ++i) candles.push_back(minuteCandle(i, 10 + i, 11 + i, 9 + i, 10.5 + i));
  auto feed = feedOf(candles);
  RollingAlphaTrend calc(AlphaTrendConfig{5, 1.0, true});
  for (std::int64_t index = 5; index >= 1; --index) {
    calc.add(FeedIndexInput{*feed, index, true});
    EXPECT_EQ(calc.isInitialized(), index == 1) << index;
  }
  // Candle 4: ATR 2 (every true range is 2), high 15: 15 + 2.
  EXPECT_DOUBLE_EQ(*calc.alphaTrend(), 17.0);
  EXPECT_FALSE(calc.alphaTrendLag2().has_value());
  // Candle 5: the RSI is 100, so the line follows the lower band 14 - 2 = 12, which lies below the
  // previous value: the line keeps 17.
  calc.add(FeedIndexInput{*feed, 0, true});
  EXPECT_DOUBLE_EQ(*calc.alphaTrend(), 17.0);
  // Without volume data the money-flow index is 50: buying pressure, the lower band.
  std::vector<Candle> flat;
  for (int i = 0; i < 5; ++i) flat.push_back(minuteCandle(i, 10, 11, 9, 10, 0.0));
  auto flatFeed = feedOf(flat);
  RollingAlphaTrend mfi(AlphaTrendConfig{5, 1.0, false});
  for (std::int64_t index = 4; index >= 0; --index) mfi.add(FeedIndexInput{*flatFeed, index, true});
  EXPECT_DOUBLE_EQ(*mfi.alphaTrend(), 9.0 - 2.0);
}

TEST(AlphaTrendIndicator, ALiveUpdateThatUndoesALabelRemovesIt) {
  const std::vector<Candle>& all = dailyComposite();
  const Traced expected = plainAlphaTrend(all, 14, 1.0, false);
  std::size_t turn = 0;
  for (std::size_t i = 40; i < all.size(); ++i) {
    if (expected.buy[i] || expected.sell[i]) {
      turn = i;
      break;
    }
  }
  ASSERT_GT(turn, 0u);
  const auto minute = [&](std::size_t i) {
    const Candle& k = all[i];
    return minuteCandle(static_cast<int>(i), k.open(), k.high(), k.low(), k.close(), k.volume());
  };
  CandlesFeed feed(turn + 16);
  std::vector<Candle> head;
  for (std::size_t i = 0; i < turn; ++i) head.push_back(minute(i));
  feed.addAll(head);
  auto at = computedOn(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { at->replaceOrUpdateLastCandle(feed, c); });
  const char* title = expected.buy[turn] ? "Buy Label" : "Sell Label";
  // A candle far against the label's direction, then its own prices, then far against it again.
  const double p = head.back().close() * (expected.buy[turn] ? 0.5 : 1.5);
  const Candle against = minuteCandle(static_cast<int>(turn), p, p, p, p, all[turn].volume());
  feed.onNewCandle(against, Resolution::MINUTE);
  EXPECT_FALSE(at->hasPlot(title, 0));
  feed.onNewCandle(minute(turn), Resolution::MINUTE);
  EXPECT_TRUE(at->hasPlot(title, 0));
  feed.onNewCandle(against, Resolution::MINUTE);
  EXPECT_FALSE(at->hasPlot(title, 0));
}

}  // namespace
}  // namespace zedevid::testing
