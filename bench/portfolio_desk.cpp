// The portfolio desk over 100,000 deals of two currency groups: recomputing the desk state from a
// snapshot (attributed deals, per-currency totals, key figures, curve), filtering and sorting the
// blotter, and generating the audit ledger. Goals: the recompute and the filter-and-sort each
// within 50 ms; peak memory is reported (`peakMB`).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>

#include "app/features/portfolio/domain/audit_ledger.h"
#include "app/features/portfolio/domain/portfolio_desk.h"

namespace zedevid {
namespace {

constexpr int kDeals = 100'000;
// A fixed moment in place of the clock, so the ages of the deals, and whatever the desk works out
// from them, are the same on every run.
const DateTime kNow = DateTime::utc(2026, 12, 30);

// Linux gives ru_maxrss in kibibytes, so 204,800 comes back as 200. It is the peak of the whole
// process and never falls, so it includes benchmarks that ran earlier.
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Deals alternate between two strategies and carry no broker themselves: strategyId leads to a
// RunnerSession, which names the broker, whose account holds the currency. The ids "ig" and "by"
// must therefore match in the deals and the sessions.
AccountSnapshot bigSnapshot() {
  std::vector<LinkedBrokerAccount> rows;
  for (const auto& [broker, currency] : {std::pair{SupportedBroker::igGroup, "EUR"}, std::pair{SupportedBroker::bybit, "USDT"}}) {
    LinkedBrokerAccount a;
    a.id = std::string(displayName(broker));
    a.broker = broker;
    a.isDemo = true;
    a.balance = 100000;
    a.equity = 100000;
    a.currency = currency;
    a.syncedAt = kNow;
    rows.push_back(a);
  }
  // The fixed seed gives the same prices on each run with the same standard library.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> move(-2, 2);
  std::vector<AccountDeal> deals;
  deals.reserve(kDeals);
  for (int i = 0; i < kDeals; ++i) {
    AccountDeal d;
    d.id = "deal-" + std::to_string(i);
    d.dealId = d.id;
    d.strategyId = i % 2 == 0 ? "ig" : "by";
    // Even deals are EURUSD; odd ones are ETHUSDT when divisible by 3 and BTCUSDT otherwise, so 1,
    // 5 and 7 are BTC and 3 and 9 are ETH.
    d.marketName = i % 2 == 0 ? "CS.D.EURUSD.CFD.IP" : (i % 3 == 0 ? "ETHUSDT" : "BTCUSDT");
    d.direction = i % 5 == 0 ? TradeDirection::sell : TradeDirection::buy;
    d.entryPrice = 100;
    d.exitPrice = 100 + move(random);
    d.profit = *d.exitPrice - d.entryPrice;
    // Integer division puts four deals on each closing minute: 0 to 3 close at kNow, 4 to 7 a
    // minute earlier, and the last 24,999 minutes before it. The list thus runs newest first, with
    // ties.
    d.closedAt = kNow.subtract(minutes(i / 4));
    d.openedAt = d.closedAt->subtract(minutes(30));
    deals.push_back(std::move(d));
  }
  RunnerSession ig;
  ig.strategyId = "ig";
  ig.broker = "igGroup";
  RunnerSession by;
  by.strategyId = "by";
  by.broker = "bybit";
  return buildAccountSnapshot(rows, deals, {ig, by}, kNow);
}

void BM_DeskRecompute(benchmark::State& state) {
  const AccountSnapshot snapshot = bigSnapshot();
  DeskSelections selections;
  selections.timeframe = "ALL";
  for (auto _ : state) {
    PortfolioDeskState desk = computeDeskState(snapshot, PortfolioRiskState{}, selections, kNow);
    benchmark::DoNotOptimize(desk);
  }
  state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_DeskRecompute)->Unit(benchmark::kMillisecond);

void BM_BlotterFilterAndSort(benchmark::State& state) {
  const AccountSnapshot snapshot = bigSnapshot();
  DeskSelections selections;
  selections.timeframe = "ALL";
  const PortfolioDeskState desk = computeDeskState(snapshot, PortfolioRiskState{}, selections, kNow);
  // A reference into desk, which must outlive it. The index has to pick the group with the BTCUSDT
  // deals, since the search below would find nothing among the EURUSD ones.
  const std::vector<DeskTrade>& rows = desk.groups[1].blotter;
  TradesFilter filter;
  filter.search = "btc";
  filter.outcome = "PROFIT";
  filter.sortColumn = "pnl";
  for (auto _ : state) {
    FilteredTrades f = filterTrades(rows, filter);
    benchmark::DoNotOptimize(f);
    // Turning the order round each time makes the figure an average over ascending and descending
    // sorts.
    filter.sortAscending = !filter.sortAscending;
  }
  // Counts the rows going into the filter, not those that pass it.
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_BlotterFilterAndSort)->Unit(benchmark::kMillisecond);

void BM_AuditLedgerCsv(benchmark::State& state) {
  const AccountSnapshot snapshot = bigSnapshot();
  DeskSelections selections;
  selections.timeframe = "ALL";
  const PortfolioDeskState desk = computeDeskState(snapshot, PortfolioRiskState{}, selections, kNow);
  AuditLedgerInput input;
  // The currency, figures and trades must describe the same group, so change the label and both
  // indices together.
  input.currency = "EUR";
  input.figures = desk.groups[0].figures;
  input.trades = desk.groups[0].blotter;
  for (auto _ : state) {
    AuditBundle b = generateAuditLedger(AuditFormat::csv, AuditScope::fullCompliancePack, input, kNow);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_AuditLedgerCsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
