#include "domain/engine/trade_state_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controller_test_support.h"

namespace zedevid {
namespace {

using testing::Bar;
using testing::closedWithProfits;
using testing::feedOf;
using testing::flatBars;
using testing::makeBars;
using testing::makeTrade;

const DateTime kStart = DateTime::utc(2024, 3, 4, 9, 0);

DateTime at(int hour, int minute) { return DateTime::utc(2024, 3, 4, hour, minute); }

// Index of the 15-minute bar of kStart's series that opens at hour:minute, on a feed of `count`.
std::int64_t indexOf(int hour, int minute, std::size_t count) {
  const auto fromStart = (at(hour, minute).microsecondsSinceEpoch() - kStart.microsecondsSinceEpoch()) / minutes(15).count();
  return static_cast<std::int64_t>(count) - 1 - fromStart;
}

TEST(TradeStateQueries, DealDirectionFollowsTheTradeInForceAtEachCandle) {
  // Bars 09:00 .. 11:45; index 0 opens at 11:45.
  const auto feed = feedOf(flatBars(12, kStart));
  const std::size_t n = feed->length();

  struct Case {
    const char* name;
    // Open time and close time (absent: running) of one trade.
    DateTime open;
    std::optional<DateTime> close;
    bool live;
    std::vector<std::pair<DateTime, DealDirection>> expected;  // bar open time -> direction
  } cases[] = {
      {"running live BUY from 10:00",
       at(10, 0),
       std::nullopt,
       true,
       {{at(11, 45), DealDirection::BUY},
        {at(10, 0), DealDirection::BUY},
        {at(9, 45), DealDirection::BUY},  // closes at 10:00, when the trade opens
        {at(9, 30), DealDirection::NO_DEAL}}},
      {"live BUY 10:00 to 10:30",
       at(10, 0),
       at(10, 30),
       true,
       {{at(9, 45), DealDirection::BUY},
        {at(10, 0), DealDirection::BUY},
        {at(10, 15), DealDirection::NO_DEAL},  // its successor opens when the trade closes
        {at(11, 45), DealDirection::NO_DEAL}}},
      {"simulated SELL 10:00 to 10:30",
       at(10, 0),
       at(10, 30),
       false,
       {{at(10, 0), DealDirection::SELL}, {at(10, 15), DealDirection::NO_DEAL}}},
  };
  for (const auto& c : cases) {
    TradeList active, closed, projection, simulatedClosed;
    const DealDirection side = c.live ? DealDirection::BUY : DealDirection::SELL;
    auto trade = makeTrade(side, c.open, 1.1, 1.0, c.close);
    if (c.close) {
      (c.live ? closed : simulatedClosed).push_back(std::move(trade));
    } else {
      (c.live ? active : projection).push_back(std::move(trade));
    }
    DirectionMemo memo;
    const TradeStateQueries q({feed.get(), active, projection, closed, simulatedClosed, 0.0001, 0}, &memo);
    for (const auto& [barOpen, direction] : c.expected) {
      EXPECT_EQ(q.getDealDirectionAtIndex(indexOf(barOpen.hour(), barOpen.minute(), n)), direction)
          << c.name << " at " << barOpen.toIso8601String();
    }
    EXPECT_EQ(q.getDealDirectionAtIndex(-1), DealDirection::NO_DEAL) << c.name;
    EXPECT_EQ(q.getDealDirectionAtIndex(static_cast<std::int64_t>(n)), DealDirection::NO_DEAL) << c.name;
  }
}

TEST(TradeStateQueries, AReplayStepSeesNoCandleNewerThanItself) {
  const auto feed = feedOf(flatBars(12, kStart));
  TradeList open;
  open.push_back(makeTrade(DealDirection::SELL, kStart));
  // The replay stands on index 5: its open trade is the position there; newer candles are unknown.
  const TradeStateQueries q({feed.get(), open, {}, {}, {}, 0.0001, 5}, nullptr);
  EXPECT_EQ(q.getDealDirectionAtIndex(5), DealDirection::SELL);
  EXPECT_EQ(q.getDealDirectionAtIndex(7), DealDirection::SELL);
  EXPECT_EQ(q.getDealDirectionAtIndex(4), DealDirection::NO_DEAL);
  EXPECT_EQ(q.getDealDirectionAtIndex(0), DealDirection::NO_DEAL);

  // The present candle of the step decides the touches, not the feed's newest one.
  auto bars = flatBars(12, kStart);
  bars[0] = Candle(bars[0].openTime(), bars[0].closeTime(), 1.1, 1.1, 1.0, 1.1, 1);   // index 11
  bars[11] = Candle(bars[11].openTime(), bars[11].closeTime(), 1.1, 1.3, 1.1, 1.1, 1);  // index 0
  const auto feed2 = feedOf(bars);
  TradeList sell;
  sell.push_back(makeTrade(DealDirection::SELL, kStart));
  sell.front()->stopLossPrice = 1.2;
  EXPECT_FALSE(TradeStateQueries({feed2.get(), sell, {}, {}, {}, 0.0001, 5}, nullptr).stopLossReached());
  EXPECT_TRUE(TradeStateQueries({feed2.get(), sell, {}, {}, {}, 0.0001, 0}, nullptr).stopLossReached());
}

TEST(TradeStateQueries, StopAndTargetTouchesByDirection) {
  const auto feed = feedOf(makeBars({{1.2, 1.2100, 1.1900, 1.2}}, kStart));
  struct Case {
    DealDirection direction;
    std::optional<double> stop, target;
    bool stopTouched, targetTouched;
  } cases[] = {
      {DealDirection::SELL, 1.2100, std::nullopt, true, false},   // high equal to the stop
      {DealDirection::SELL, 1.2101, 1.1900, false, true},
      {DealDirection::BUY, 1.1900, 1.2100, true, true},
      {DealDirection::BUY, 1.1899, 1.2101, false, false},
      {DealDirection::BUY, std::nullopt, std::nullopt, false, false},
      {DealDirection::NO_DEAL, 1.25, 1.15, false, false},
  };
  for (const auto& c : cases) {
    TradeList active, projection;
    active.push_back(makeTrade(c.direction, kStart));
    active.front()->stopLossPrice = c.stop;
    active.front()->takeProfitPrice = c.target;
    const TradeStateQueries q({feed.get(), active, {}, {}, {}, 0.0001, 0}, nullptr);
    EXPECT_EQ(q.stopLossReachedForTrade(*active.front()), c.stopTouched) << enumName(c.direction);
    EXPECT_EQ(q.takeProfitReachedForTrade(*active.front()), c.targetTouched) << enumName(c.direction);
    EXPECT_EQ(q.stopLossReached(), c.stopTouched);
    EXPECT_EQ(q.takeProfitReached(), c.targetTouched);

    // A projection trade is no active trade for the getters.
    projection.push_back(std::move(active.front()));
    const TradeStateQueries p({feed.get(), {}, projection, {}, {}, 0.0001, 0}, nullptr);
    EXPECT_FALSE(p.stopLossReached());
    EXPECT_FALSE(p.takeProfitReached());
  }
  const auto empty = feedOf({});
  TradeList one;
  one.push_back(makeTrade(DealDirection::BUY, kStart));
  one.front()->stopLossPrice = 5.0;
  EXPECT_FALSE(TradeStateQueries({empty.get(), one, {}, {}, {}, 0.0001, 0}, nullptr).stopLossReached());
}

TEST(TradeStateQueries, WinAndLossStreaksWalkLiveThenSimulatedTrades) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<std::optional<double>> live, simulated;  // oldest first
    std::int64_t losses, wins;
  } cases[] = {
      {"3, -1, -2", {3, -1, -2}, {}, 2, 0},
      {"live -1 after simulated -2, -3", {-1}, {-2, -3}, 3, 0},
      {"a live win stops the walk before the simulated trades", {-1, 2}, {-5}, 0, 1},
      {"missing and NaN profits are passed over", {-4, std::nullopt, nan, -1}, {}, 2, 0},
      {"zero ends both streaks", {0.0}, {5, 5}, 0, 0},
      {"wins across both lists", {4}, {1, 2}, 0, 3},
      {"nothing closed", {}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    const TradeList live = closedWithProfits(c.live);
    const TradeList sim = closedWithProfits(c.simulated);
    const TradeStateQueries q({nullptr, {}, {}, live, sim, 0.0001, 0}, nullptr);
    EXPECT_EQ(q.consecutiveLoss(), c.losses) << c.name;
    EXPECT_EQ(q.consecutiveWin(), c.wins) << c.name;
  }
}

TEST(TradeStateQueries, LossStreaksOfOneSideIgnoreTheOtherSidesLosses) {
  using D = DealDirection;
  struct Case {
    const char* name;
    std::vector<std::pair<D, double>> live;  // oldest first
    std::int64_t buys, sells;
  } cases[] = {
      {"BUY -1, SELL -2, BUY -3", {{D::BUY, -1}, {D::SELL, -2}, {D::BUY, -3}}, 2, 1},
      {"BUY -1, SELL +2, BUY -3", {{D::BUY, -1}, {D::SELL, 2}, {D::BUY, -3}}, 1, 0},
      {"SELL -1, SELL -1", {{D::SELL, -1}, {D::SELL, -1}}, 0, 2},
  };
  for (const auto& c : cases) {
    TradeList live;
    for (const auto& [d, p] : c.live) live.push_back(makeTrade(d, kStart, 1.1, p, kStart.add(hours(1))));
    // Simulated trades never count for the one-sided streaks.
    const TradeList sim = closedWithProfits({-1, -1, -1});
    const TradeStateQueries q({nullptr, {}, {}, live, sim, 0.0001, 0}, nullptr);
    EXPECT_EQ(q.consecutiveLostInBuy(), c.buys) << c.name;
    EXPECT_EQ(q.consecutiveLostInSell(), c.sells) << c.name;
  }
}

TEST(TradeStateQueries, RecentProfitsAndTheirBalance) {
  struct Case {
    std::vector<std::optional<double>> simulated, live;
    std::int64_t count;
    double balance;
  } cases[] = {
      {{}, {-5, 2, 1}, 3, -2},
      {{}, {-10, 4, 3, 2}, 3, 9},
      {{1, 2}, {4}, 10, 7},
      {{1, 2}, {4}, 0, 0},
      {{1, 2}, {4}, -3, 0},
      {{1, std::nullopt}, {4}, 2, 5},  // trades without a profit are left out
      {{}, {}, 3, 0},
  };
  for (const auto& c : cases) {
    const TradeList live = closedWithProfits(c.live);
    const TradeList sim = closedWithProfits(c.simulated);
    const TradeStateQueries q({nullptr, {}, {}, live, sim, 0.0001, 0}, nullptr);
    EXPECT_DOUBLE_EQ(q.balanceOnXLastTrades(c.count), c.balance);
  }
  const TradeList live = closedWithProfits({4});
  const TradeList sim = closedWithProfits({1, 2});
  const TradeStateQueries q({nullptr, {}, {}, live, sim, 0.0001, 0}, nullptr);
  EXPECT_EQ(q.lastTradesProfits(), (std::vector<double>{1, 2, 4}));
}

TEST(TradeStateQueries, LastClosedTradePrefersTheAccount) {
  TradeList live, sim;
  sim.push_back(makeTrade(DealDirection::BUY, kStart, 1.1, 3.0, kStart.add(hours(5))));
  sim.back()->closeReason = "TakeProfitReached";
  TradeStateQueries onlySim({nullptr, {}, {}, live, sim, 0.0001, 0}, nullptr);
  EXPECT_EQ(onlySim.lastDealReason(), "TakeProfitReached");
  EXPECT_EQ(onlySim.lastTradeProfit(), 3.0);

  live.push_back(makeTrade(DealDirection::SELL, kStart, 1.1, -1.0, kStart.add(hours(1))));
  live.back()->closeReason = "StopLossReached";
  TradeStateQueries both({nullptr, {}, {}, live, sim, 0.0001, 0}, nullptr);
  EXPECT_EQ(both.lastClosedTrade(), live.back().get());
  EXPECT_EQ(both.lastDealReason(), "StopLossReached");

  TradeStateQueries none({nullptr, {}, {}, {}, {}, 0.0001, 0}, nullptr);
  EXPECT_EQ(none.lastClosedTrade(), nullptr);
  EXPECT_FALSE(none.lastDealReason());
  EXPECT_FALSE(none.lastTradeProfit());
}

TEST(TradeStateQueries, PipsAndRiskRewardOfTheOpenTrade) {
  struct Case {
    const char* name;
    DealDirection direction;
    std::optional<double> stop;
    double pipSize;
    double price;
    std::optional<double> pips, rrr;
  } cases[] = {
      {"buy up 20 pips, risk 10", DealDirection::BUY, 1.0990, 0.0001, 1.1020, 20, 2},
      {"sell up 20 pips, risk 10", DealDirection::SELL, 1.1010, 0.0001, 1.0980, 20, 2},
      {"buy down 5 pips", DealDirection::BUY, 1.0990, 0.0001, 1.0995, -5, -0.5},
      {"no stop", DealDirection::BUY, std::nullopt, 0.0001, 1.1020, 20, std::nullopt},
      {"stop at the entry", DealDirection::BUY, 1.1000, 0.0001, 1.1020, 20, std::nullopt},
      {"no pip size", DealDirection::BUY, 1.0990, 0.0, 1.1020, std::nullopt, 2},
  };
  for (const auto& c : cases) {
    TradeList active;
    active.push_back(makeTrade(c.direction, kStart, 1.1000));
    active.front()->stopLossPrice = c.stop;
    const TradeStateQueries q({nullptr, active, {}, {}, {}, c.pipSize, 0}, nullptr);
    const auto pips = q.currentPips(c.price);
    const auto rrr = q.currentRiskRewardRatio(c.price);
    ASSERT_EQ(pips.has_value(), c.pips.has_value()) << c.name;
    if (pips) {
      EXPECT_NEAR(*pips, *c.pips, 1e-9) << c.name;
    }
    ASSERT_EQ(rrr.has_value(), c.rrr.has_value()) << c.name;
    if (rrr) {
      EXPECT_NEAR(*rrr, *c.rrr, 1e-9) << c.name;
    }
  }
  const TradeStateQueries flat({nullptr, {}, {}, {}, {}, 0.0001, 0}, nullptr);
  EXPECT_FALSE(flat.currentPips(1.1));
  EXPECT_FALSE(flat.currentRiskRewardRatio(1.1));
  EXPECT_FALSE(flat.lastTradeMaxRiskReward());
  EXPECT_NEAR(*flat.valueInPips(0.0015), 15, 1e-9);
  EXPECT_FALSE(TradeStateQueries({nullptr, {}, {}, {}, {}, 0.0, 0}, nullptr).valueInPips(1.0));
  EXPECT_FALSE(
      TradeStateQueries({nullptr, {}, {}, {}, {}, std::numeric_limits<double>::quiet_NaN(), 0}, nullptr).valueInPips(1.0));

  // The current ratio reads the first active trade, the extremes the newest one.
  TradeList two;
  two.push_back(makeTrade(DealDirection::BUY, kStart, 1.1000));
  two.back()->stopLossPrice = 1.0990;
  two.push_back(makeTrade(DealDirection::BUY, kStart, 1.2000));
  two.back()->maxRRR = 3.5;
  two.back()->minRRR = -0.5;
  const TradeStateQueries q({nullptr, two, {}, {}, {}, 0.0001, 0}, nullptr);
  EXPECT_NEAR(*q.currentRiskRewardRatio(1.1010), 1.0, 1e-9);
  EXPECT_EQ(q.lastTradeMaxRiskReward(), 3.5);
  EXPECT_EQ(q.lastTradeMinRiskReward(), -0.5);
}

TEST(TradeStateQueries, DailyAttemptsCountAccountTradesOfThePresentDate) {
  // Newest bar opens 2024-03-04 11:45 UTC.
  const auto feed = feedOf(flatBars(12, kStart));
  const DateTime sameDay = DateTime::utc(2024, 3, 4, 0, 30);
  const DateTime dayBefore = DateTime::utc(2024, 3, 3, 23, 59);
  struct Case {
    int activeToday, closedToday, closedBefore, simulatedToday;
    std::int64_t remaining;
  } cases[] = {
      {0, 0, 0, 0, 2}, {1, 1, 0, 0, 0}, {1, 2, 0, 0, -1}, {0, 0, 3, 0, 2}, {0, 0, 0, 4, 2},
  };
  for (const auto& c : cases) {
    TradeList active, closed, sim;
    for (int i = 0; i < c.activeToday; ++i) active.push_back(makeTrade(DealDirection::BUY, sameDay));
    for (int i = 0; i < c.closedToday; ++i) closed.push_back(makeTrade(DealDirection::BUY, sameDay, 1.1, 1.0, sameDay));
    for (int i = 0; i < c.closedBefore; ++i) {
      closed.push_back(makeTrade(DealDirection::BUY, dayBefore, 1.1, 1.0, sameDay));
    }
    for (int i = 0; i < c.simulatedToday; ++i) sim.push_back(makeTrade(DealDirection::BUY, sameDay, 1.1, 1.0, sameDay));
    const TradeStateQueries q({feed.get(), active, {}, closed, sim, 0.0001, 0}, nullptr);
    EXPECT_EQ(q.attemptsDailyTradeRemaining(), c.remaining)
        << c.activeToday << " " << c.closedToday << " " << c.closedBefore << " " << c.simulatedToday;
  }
}

TEST(TradeStateQueries, PositionsAreActiveThenProjectionTrades) {
  TradeList active, projection;
  active.push_back(makeTrade(DealDirection::SELL, kStart, 1.0, std::nullopt, std::nullopt, "a"));
  projection.push_back(makeTrade(DealDirection::BUY, kStart, 1.0, std::nullopt, std::nullopt, "p1"));
  projection.push_back(makeTrade(DealDirection::BUY, kStart, 1.0, std::nullopt, std::nullopt, "p2"));
  const TradeStateQueries q({nullptr, active, projection, {}, {}, 0.0001, 0}, nullptr);
  ASSERT_EQ(q.positionCount(), 3u);
  EXPECT_EQ(q.positionAt(0).id, "a");
  EXPECT_EQ(q.positionAt(2).id, "p2");
  EXPECT_EQ(q.openDirection(), DealDirection::SELL);
}

}  // namespace
}  // namespace zedevid
