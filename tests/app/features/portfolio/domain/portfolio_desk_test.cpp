// The desk's arithmetic against hand-worked figures: realised key figures, the equity path's
// drawdown, the blotter filter, the rebalance plan, the stress levels and linear shocks, and the
// desk state per currency group over a snapshot of accounts and attributed deals.

#include "app/features/portfolio/domain/portfolio_desk.h"

#include <gtest/gtest.h>

namespace zedevid {
namespace {

// Close price equals entry price whatever the result, so a figure can match only if it is taken
// from the stored profit and percentage and not worked out again from prices.
DeskTrade row(double pnl, double percent = 0, double size = 1, double entry = 100, std::string symbol = "BTCUSDT",
              DealDirection direction = DealDirection::BUY, std::optional<DateTime> closed = std::nullopt,
              DateTime opened = DateTime::utc(2026, 12, 1)) {
  DeskTrade t;
  t.dealId = symbol + std::to_string(pnl);
  t.symbol = std::move(symbol);
  t.direction = direction;
  t.size = size;
  t.entryPrice = entry;
  t.closePrice = entry;
  t.realizedPnL = pnl;
  t.realizedPnLPercent = percent;
  t.executedAt = opened;
  t.closedAt = closed;
  return t;
}

TEST(DeskKeyFigures, RealisedFiguresMatchTheWorkedExamples) {
  struct Case {
    const char* what;
    std::vector<DeskTrade> rows;
    double winRate, profitFactor, sharpe, sortino;
  };
  // A zero result is a row but not a win: 30, -10, 0 gives one win in three, and a profit factor
  // of 30 / 10 = 3. Without losses the factor would be a division by zero, so it is set to 10 when
  // there is profit and 0 when there is none.
  const std::vector<Case> cases = {
      {"no rows", {}, 0, 0, 0, 0},
      {"one winner", {row(5, 2)}, 100, 10, 0, 0},
      {"30, -10, 0", {row(30), row(-10), row(0)}, 100.0 / 3, 3, 0, 0},
      {"only zeros", {row(0), row(0)}, 0, 0, 0, 0},
      {"returns 2 and 4", {row(1, 2), row(1, 4)}, 100, 10, 3, 0},
      {"returns 1 and -3", {row(1, 1), row(-1, -3)}, 50, 1, -0.5, -1 / std::sqrt(4.5)},
      {"returns 1 and 1.1 clamp", {row(1, 1), row(1, 1.1)}, 100, 10, 10, 0},
  };
  for (const Case& c : cases) {
    const DeskKeyFigures f = realisedFigures(c.rows);
    EXPECT_NEAR(f.winRatePercent, c.winRate, 1e-9) << c.what;
    EXPECT_NEAR(f.profitFactor, c.profitFactor, 1e-9) << c.what;
    // The mean return over the population deviation: 2 and 4 give 3 / 1 = 3, where the sample
    // deviation would give about 2.12. The result is capped at 10, as 1 and 1.1 show with 1.05 /
    // 0.05 = 21. A single row or no spread gives 0.
    EXPECT_NEAR(f.sharpeRatio, c.sharpe, 1e-9) << c.what;
    // Only negative returns add to the downside, but the sum is divided by the count of all rows:
    // for 1 and -3 it is the root of (0 + 9) / 2, or √4.5, under a mean of -1. Without a negative
    // return the ratio is 0.
    EXPECT_NEAR(f.sortinoRatio, c.sortino, 1e-9) << c.what;
  }
  // The drawdown is the equity path's peak-to-trough, in percent, not a money amount.
  EXPECT_DOUBLE_EQ(peakToTroughPercent({100, 120, 90, 130, 117}), -25);
  // Falls are measured from the highest value so far, and the worst one counts: in the path above,
  // 120 to 90 is -25 % and the later 130 to 117 only -10 %. A rising path and an empty one both
  // give 0.
  EXPECT_DOUBLE_EQ(peakToTroughPercent({100, 110, 120}), 0);
  EXPECT_DOUBLE_EQ(peakToTroughPercent({}), 0);
}

TEST(BlotterFilter, FiltersSortsAndSumsWhatRemains) {
  const DateTime t10 = DateTime::utc(2026, 12, 1, 10), t11 = DateTime::utc(2026, 12, 1, 11), t12 = DateTime::utc(2026, 12, 1, 12);
  std::vector<DeskTrade> rows = {row(30, 3, 2, 100, "BTCUSDT", DealDirection::BUY, t10),
                                 row(-10, -1, 1, 50, "ETHUSDT", DealDirection::SELL, t12),
                                 row(0, 0, 0.5, 10, "btcusdc", DealDirection::BUY, std::nullopt, t11)};
  // The filter returns positions in the given rows, not copies, so its order is valid only while
  // the rows stay unchanged. The lambda reads the rows by reference for the same reason.
  const auto symbols = [&](const FilteredTrades& f) {
    std::vector<std::string> out;
    for (const std::size_t i : f.order) out.push_back(rows[i].symbol);
    return out;
  };
  struct Case {
    const char* what;
    TradesFilter filter;
    std::vector<std::string> symbols;
  };
  // Starts from the default filter and changes only what the case is about, so the other fields
  // keep their defaults.
  const auto with = [](auto change) {
    TradesFilter f;
    change(f);
    return f;
  };
  // The open deal takes its place by its opening at 11:00, between closes at 10:00 and 12:00. The
  // outcome filter puts a zero result with the profits, although the win rate of the key figures
  // does not count it as a win.
  const std::vector<Case> cases = {
      {"newest first, an open deal by its opening", TradesFilter{}, {"ETHUSDT", "btcusdc", "BTCUSDT"}},
      {"oldest first", with([](TradesFilter& f) { f.sortAscending = true; }), {"BTCUSDT", "btcusdc", "ETHUSDT"}},
      {"profit keeps zero", with([](TradesFilter& f) { f.outcome = "PROFIT"; }), {"btcusdc", "BTCUSDT"}},
      {"loss drops zero", with([](TradesFilter& f) { f.outcome = "LOSS"; }), {"ETHUSDT"}},
      {"sells", with([](TradesFilter& f) { f.direction = "SELL"; }), {"ETHUSDT"}},
      {"search ignores case", with([](TradesFilter& f) { f.search = "btc"; }), {"btcusdc", "BTCUSDT"}},
      {"largest size first", with([](TradesFilter& f) { f.sortColumn = "size"; }), {"BTCUSDT", "ETHUSDT", "btcusdc"}},
      {"lowest result first", with([](TradesFilter& f) {
         f.sortColumn = "pnl";
         f.sortAscending = true;
       }),
       {"ETHUSDT", "btcusdc", "BTCUSDT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(symbols(filterTrades(rows, c.filter)), c.symbols) << c.what;

  // Drops the open deal with the zero result, which leaves 30 and -10 for the sums.
  rows.pop_back();
  const TradesMetrics m = filterTrades(rows, TradesFilter{}).metrics;
  EXPECT_DOUBLE_EQ(m.netRealizedPnl, 20);
  // Size times price over both deals: 2 × 100 + 1 × 50 = 250.
  EXPECT_DOUBLE_EQ(m.closedVolume, 250);
  EXPECT_DOUBLE_EQ(m.winRatePercent, 50);
  // Gains over losses, 30 / 10, while the average below is the net result over the number of
  // deals, 20 / 2.
  EXPECT_DOUBLE_EQ(m.profitFactor, 3);
  EXPECT_DOUBLE_EQ(m.averageTradePnl, 10);
  const TradesMetrics none = filterTrades(rows, with([](TradesFilter& f) { f.search = "XRP"; })).metrics;
  // With no rows left the ratios must not divide by zero. A NaN in any one of the five figures
  // would carry into the sum and fail the test.
  EXPECT_DOUBLE_EQ(none.netRealizedPnl + none.closedVolume + none.winRatePercent + none.profitFactor + none.averageTradePnl, 0);
}

TEST(RebalancePlan, StagesOrdersPastOnePercentOfNav) {
  // Crypto is 10 points over its target and Equities 10 under; of 100000 that is a sale and a
  // purchase of 10000 each.
  const RebalancePlan even = planRebalance({{"Crypto", 60}, {"Equities", 40}}, {{"Crypto", 50}, {"Equities", 50}}, 100000);
  ASSERT_EQ(even.orders.size(), 2u);
  EXPECT_EQ(even.orders[0].action, RebalanceAction::sell);
  EXPECT_DOUBLE_EQ(even.orders[0].notional, 10000);
  EXPECT_EQ(even.orders[1].action, RebalanceAction::buy);
  EXPECT_DOUBLE_EQ(even.orders[1].notional, 10000);
  // Both sides count, 10000 + 10000, and the fee is 0.05 % of that, which is 10.
  EXPECT_DOUBLE_EQ(even.turnover, 20000);
  EXPECT_DOUBLE_EQ(even.estimatedFees, 10.0);
  // Current weight minus target weight, so a positive drift means too much is held and leads to a
  // sale.
  EXPECT_DOUBLE_EQ(even.slices[0].drift, 10);
  EXPECT_TRUE(even.valid);

  const RebalancePlan onePercent = planRebalance({{"Crypto", 50}, {"Cash & Reserves", 50}}, {{"Crypto", 49}, {"Cash & Reserves", 51}}, 100000);
  EXPECT_TRUE(onePercent.orders.empty()) << "exactly 1 % of NAV is no order";
  // The slice still reports its drift of 50 - 49 when the difference is too small for an order.
  EXPECT_DOUBLE_EQ(onePercent.slices[0].drift, 1);

  const RebalancePlan cash = planRebalance({{"Cash & Reserves", 100}}, {{"Cash & Reserves", 80}}, 50000);
  // The targets add up to 80, not 100, which makes the plan invalid. The order is staged all the
  // same, 20 points of 50000, so code that acts on the orders has to look at this flag first.
  EXPECT_FALSE(cash.valid);
  ASSERT_EQ(cash.orders.size(), 1u);
  EXPECT_DOUBLE_EQ(cash.orders[0].notional, 10000);
  EXPECT_DOUBLE_EQ(cash.orders[0].estimatedFee, 5);

  // The sum of the targets may miss 100 by half a point either way, limits included: 99.5 and
  // 100.5 pass, 100.6 does not.
  EXPECT_TRUE(planRebalance({}, {{"A", 100.5}}, 1).valid);
  EXPECT_TRUE(planRebalance({}, {{"A", 99.5}}, 1).valid);
  EXPECT_FALSE(planRebalance({}, {{"A", 100.6}}, 1).valid);
  // Weights cannot be turned into amounts without a net asset value, so the plan comes back with
  // no slices, even though the weights differ by 50 points.
  const RebalancePlan empty = planRebalance({{"Crypto", 60}}, {{"Crypto", 10}}, 0);
  EXPECT_TRUE(empty.slices.empty());
  EXPECT_DOUBLE_EQ(empty.turnover, 0);
  // A target for a class the allocation lacks comes after the allocation's classes.
  const RebalancePlan added = planRebalance({{"Crypto", 100}}, {{"Gold", 20}, {"Crypto", 80}}, 1000);
  ASSERT_EQ(added.slices.size(), 2u);
  EXPECT_EQ(added.slices[1].assetClass, "Gold");
  EXPECT_DOUBLE_EQ(added.slices[1].currentWeight, 0);
}

TEST(StressTest, LevelsAndLinearShocksPerClass) {
  struct Level {
    double change;
    int level;
  };
  // The limits of 7, 13 and 20 percent belong to the level they open: -7 is level 1 while -6.99 is
  // still 0. Deeper falls stay at 3 and a rise gives 0.
  for (const Level l : {Level{-7, 1}, Level{-13, 2}, Level{-20, 3}, Level{-6.99, 0}, Level{-12.99, 1}, Level{-25, 3}, Level{3, 0}}) {
    EXPECT_EQ(circuitBreakerLevel(l.change), l.level) << l.change;
  }
  // The last position is a short in a class already listed, so impacts must net the class, 10000 -
  // 4000 = 6000, while leverage must not.
  const std::vector<StressPosition> book = {{"Crypto", 10000}, {"Equities", 20000}, {"FX & Other", 5000}, {"Crypto", -4000}};
  const StressResult r = simulateStress(book, 100000, StressShocks{-15, -30, 80});
  EXPECT_DOUBLE_EQ(r.classImpacts[0].second, -1800);  // 6000 net long crypto × -30 %
  // The first shock applies to equities: 20000 × -15 % = -3000. The class after it has neither an
  // equity nor a crypto shock, so its impact is 0.
  EXPECT_DOUBLE_EQ(r.classImpacts[1].second, -3000);
  EXPECT_DOUBLE_EQ(r.classImpacts[2].second, 0);
  EXPECT_DOUBLE_EQ(r.pnlImpact, -4800);
  EXPECT_DOUBLE_EQ(r.stressedNav, 95200);
  // Leverage adds absolute sizes: 10000 + 20000 + 5000 + 4000 = 39000 over 100000. Netting the
  // short would give 0.31.
  EXPECT_DOUBLE_EQ(r.leverageBefore, 0.39);
  // The level follows the loss of the whole book, -4800 of 100000 or -4.8 %. Taken from the equity
  // shock of -15 % it would have been 2.
  EXPECT_EQ(r.circuitBreakerLevel, 0);
  // The volatility shock moves no linear position.
  const StressResult calm = simulateStress(book, 100000, StressShocks{-15, -30, 0});
  EXPECT_DOUBLE_EQ(calm.pnlImpact, r.pnlImpact);
  // A book wholly in equities loses the full 20 % of its value, which reaches the third level
  // exactly.
  EXPECT_EQ(simulateStress({{"Equities", 100000}}, 100000, StressShocks{-20, 0, 0}).circuitBreakerLevel, 3);
  // A net asset value of zero gives an empty result instead of a division by it.
  const StressResult zero = simulateStress(book, 0, StressShocks{});
  EXPECT_TRUE(zero.classImpacts.empty());
  EXPECT_DOUBLE_EQ(zero.stressedNav, 0);
}

// An account that has not synced keeps its balance, equity, currency and sync time at their
// defaults, so the currency passed in is ignored.
LinkedBrokerAccount account(SupportedBroker broker, std::string currency, double equity, bool synced = true) {
  LinkedBrokerAccount a;
  a.id = std::string(displayName(broker));
  a.broker = broker;
  a.isDemo = true;
  a.name = std::string(displayName(broker)) + " demo";
  if (synced) {
    a.balance = equity;
    a.equity = equity;
    a.currency = std::move(currency);
    a.syncedAt = DateTime::utc(2026, 12, 30);
  }
  return a;
}

AccountDeal deal(std::string id, std::optional<SupportedBroker> broker, std::optional<std::string> currency, double profit,
                 DateTime closed) {
  AccountDeal d;
  d.id = id;
  d.dealId = id;
  d.marketName = "BTCUSDT";
  d.entryPrice = 100;
  d.exitPrice = 100 + profit;
  d.profit = profit;
  d.openedAt = closed.subtract(hours(1));
  d.closedAt = closed;
  d.broker = broker;
  // The demo flag exists only together with a broker. Without one the deal cannot be tied to an
  // account, which is the case the group with the dash collects.
  d.isDemo = broker ? std::optional<bool>(true) : std::nullopt;
  d.currency = std::move(currency);
  return d;
}

TEST(DeskState, OneGroupPerCurrencyWithItsOwnDealsAndBrokers) {
  // One minute past midnight on purpose: a deal closed two hours ago falls on the previous
  // calendar day, which tells a rolling day from a calendar one at the end of this test.
  const DateTime now = DateTime::utc(2026, 12, 30, 0, 1);
  AccountSnapshot s;
  s.accountsRead = s.dealsRead = true;
  // The third account has not synced and has no currency, so it opens no group; the three groups
  // below come from EUR, USDT and the deal without a currency.
  s.accounts = figuresOf({account(SupportedBroker::igGroup, "EUR", 1000), account(SupportedBroker::bybit, "USDT", 2500),
                          account(SupportedBroker::binance, "", 0, false)},
                         now);
  s.totals = accountTotals(s.accounts);
  s.deals = {deal("e1", SupportedBroker::igGroup, "EUR", 12, now.subtract(hours(2))),
             deal("u1", SupportedBroker::bybit, "USDT", -5, now.subtract(hours(3))),
             deal("e2", SupportedBroker::igGroup, "EUR", -2, now.subtract(days(2))),
             deal("x1", std::nullopt, std::nullopt, 1, now.subtract(hours(5))),
             deal("old", SupportedBroker::igGroup, "EUR", 100, now.subtract(days(40)))};
  // The only open position belongs to the EUR account: 45000 of exposure with a floating loss of
  // 20. The assertions on the groups check that it stays there.
  PortfolioRiskState risk = computeRiskState(
      {ExposureTrade{"v", "IG Group demo", "EUR", "BTCEUR", "EUR", DealDirection::BUY, 1, 45000, -20.0}}, RateBook());

  DeskSelections picked;
  picked.currency = "USDT";
  const PortfolioDeskState state = computeDeskState(s, risk, picked, now);
  ASSERT_EQ(state.groups.size(), 3u);
  EXPECT_EQ(state.groups[0].currency, "EUR");
  EXPECT_EQ(state.groups[1].currency, "USDT");
  EXPECT_EQ(state.groups[2].currency, "\xE2\x80\x94") << "deals without a runner session";
  ASSERT_NE(state.selected(), nullptr);
  EXPECT_EQ(state.selected()->currency, "USDT") << "the selection holds";

  const DeskCurrencyGroup& eur = state.groups[0];
  ASSERT_EQ(eur.blotter.size(), 2u) << "the 40-day-old deal is outside 1M";
  EXPECT_EQ(eur.blotter[0].dealId, "e1");
  EXPECT_EQ(eur.blotter[0].brokerText, "IG Group Demo");
  EXPECT_EQ(eur.figures.netLiquidationValue, 1000.0);
  // 12 - 2 = 10. The old deal's 100 is outside the period and left out of the sum as well as the
  // list.
  EXPECT_DOUBLE_EQ(eur.figures.realizedPnL, 10);
  EXPECT_DOUBLE_EQ(eur.figures.grossExposure, 45000);
  // Gross exposure over the group's own net value: 45000 / 1000.
  EXPECT_DOUBLE_EQ(eur.figures.grossLeverage, 45);
  EXPECT_DOUBLE_EQ(eur.figures.lowestFloatingPnL, -20);
  // Nothing in the snapshot supplies margin or value at risk, so both stay empty; a 0 would read
  // as a measured value.
  EXPECT_FALSE(eur.figures.marginUtilizationPercent.has_value());
  EXPECT_FALSE(eur.figures.oneDayValueAtRisk.has_value());
  EXPECT_EQ(state.groups[1].blotter.size(), 1u);
  EXPECT_DOUBLE_EQ(state.groups[1].figures.grossExposure, 0) << "the EUR book never reaches USDT";
  // No account stands behind this group, so it has no net value at all, which is not the same as a
  // value of 0.
  EXPECT_FALSE(state.groups[2].figures.netLiquidationValue.has_value());
  // Alerts cover every account whatever currency is selected: USDT is picked here, yet both alerts
  // come from the EUR book.
  ASSERT_EQ(state.alerts.size(), 2u);
  EXPECT_EQ(state.alerts[0].title, "High BTC Exposure");
  EXPECT_EQ(state.alerts[1].title, "High EUR Exposure");

  // One account's deals only; a deal without a session shows under "ALL" only.
  picked.accountFilter = deskAccountKey(SupportedBroker::bybit, true);
  const PortfolioDeskState bybit = computeDeskState(s, risk, picked, now);
  // The account filter empties a group's list but does not remove the group, so the groups keep
  // their positions.
  EXPECT_TRUE(bybit.groups[0].blotter.empty());
  EXPECT_EQ(bybit.groups[1].blotter.size(), 1u);
  EXPECT_TRUE(bybit.groups[2].blotter.empty());
  picked.timeframe = "ALL";
  picked.accountFilter = "ALL";
  // Without a time limit the 40-day-old deal returns and joins the two recent ones.
  EXPECT_EQ(computeDeskState(s, risk, picked, now).groups[0].blotter.size(), 3u);
  picked.timeframe = "1D";
  // Only the deal closed two hours ago remains. It closed at 22:01 the day before, so the period
  // is the last 24 hours and not the calendar day.
  EXPECT_EQ(computeDeskState(s, risk, picked, now).groups[0].blotter.size(), 1u);
}

}  // namespace
}  // namespace zedevid
