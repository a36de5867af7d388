// The desk's selections survive what recomputes the figures: a risk tick, a new snapshot, a
// currency that goes and comes back; choosing what is chosen announces nothing.

#include "app/features/portfolio/application/portfolio_desk_controller.h"

#include <gtest/gtest.h>

#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace {

// Drives a desk controller from both of its sources: account snapshots emitted on a broadcast, and
// live trades on a chart registered with a shared risk manager. Every account gets equity equal to
// its balance and a sync time of now, so expected figures follow directly from the amounts passed
// in. Brokers are taken by position from a three-entry array, so a snapshot can hold at most three
// accounts.
AccountSnapshot snapshotWith(std::vector<std::pair<std::string, double>> accounts, DateTime now) {
  std::vector<LinkedBrokerAccount> rows;
  SupportedBroker brokers[] = {SupportedBroker::igGroup, SupportedBroker::bybit, SupportedBroker::binance};
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    LinkedBrokerAccount a;
    a.broker = brokers[i];
    a.balance = accounts[i].second;
    a.equity = accounts[i].second;
    a.currency = accounts[i].first;
    a.syncedAt = now;
    rows.push_back(a);
  }
  return buildAccountSnapshot(rows, std::vector<AccountDeal>{}, {}, now);
}

TEST(PortfolioDeskController, SelectionsSurviveRiskTicksAndNewSnapshots) {
  const DateTime now = DateTime::utc(2026, 12, 30);
  Broadcast<AccountSnapshot> snapshots;
  TradeController chart;
  chart.setEpic("BTCUSDT");
  chart.setQuoteCurrency("USDT");
  chart.setBroker(SupportedBroker::bybit);
  chart.setTradingActive(true);
  auto risk = std::make_shared<PortfolioRiskManager>();
  PortfolioDeskController::Inputs inputs;
  // Held as a raw pointer, so the broadcast has to outlive the desk; declared earlier, it is
  // destroyed later.
  inputs.snapshots = &snapshots;
  inputs.risk = risk;
  inputs.now = [now] { return now; };
  PortfolioDeskController desk(std::move(inputs));
  EXPECT_TRUE(desk.state().groups.empty());
  int published = 0;
  const Subscription s = desk.onChanged().listen([&](const PortfolioDeskState&) { ++published; });

  snapshots.emit(snapshotWith({{"EUR", 1000}, {"USDT", 2500}}, now));
  // Fatal on failure, because the next line dereferences the selected group.
  ASSERT_EQ(desk.state().groups.size(), 2u);
  EXPECT_EQ(desk.state().selected()->currency, "EUR");
  desk.setCurrency("USDT");
  desk.setTimeframe("1W");
  desk.setTableTab("trades");
  // Counted after the first round of choices, so only the repeated ones below could raise it.
  const int before = published;
  desk.setTimeframe("1W");
  desk.setTableTab("trades");
  EXPECT_EQ(published, before) << "the same choice again changes nothing";

  // A risk tick: a live trade opens on the USDT account.
  risk->registerController(chart);
  TradeList trades;
  // 45000 at size 1 gives the gross exposure of 45000 expected below, 18 times the 2500 in the
  // account.
  trades.push_back(TradeOwner(new Trade("t", "t", "BTCUSDT", "-", 45000, DealDirection::BUY, 1, now, "L", TradeType::projection)));
  chart.replaceActiveTrades(std::move(trades));
  EXPECT_GT(published, before);
  // "ALL" was never set here: it is the selection the desk starts with.
  EXPECT_EQ(desk.state().selections, (DeskSelections{"USDT", "ALL", "1W", "trades"}));
  EXPECT_DOUBLE_EQ(desk.state().selected()->figures.grossExposure, 45000);
  ASSERT_FALSE(desk.state().alerts.empty());

  // A snapshot without USDT shows the first group; the choice comes back with USDT.
  snapshots.emit(snapshotWith({{"EUR", 1000}}, now));
  EXPECT_EQ(desk.state().selected()->currency, "EUR");
  snapshots.emit(snapshotWith({{"EUR", 1000}, {"USDT", 2600}}, now));
  EXPECT_EQ(desk.state().selected()->currency, "USDT");
  // 2600 rather than 2500 shows that the restored choice reads the new snapshot.
  EXPECT_EQ(desk.state().selected()->figures.netLiquidationValue, 2600.0);
  EXPECT_EQ(desk.state().selections.timeframe, "1W");
  risk->unregisterController(chart);
}

}  // namespace
}  // namespace zedevid
