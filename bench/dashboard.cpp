// The dashboard over 10 linked accounts (in three currencies) and 10,000 deals spread over a year:
// - the snapshot's recompute from the rows (figures, totals per currency, each deal's broker from
//   its strategy's session) with the equity curves of every currency for the shown timeframe;
// - the curve alone, each timeframe;
// - the whole tab offscreen: a new snapshot presented and the page painted into an image.
// Goals: recompute at most 5 ms median on one core, repaint at most 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "app/features/dashboard/presentation/dashboard_tab.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// The benchmarks share the accounts, deals and sessions that rows() builds once, and measure time
// against the fixed kNow, so results do not shift with the calendar. The rows go through
// buildAccountSnapshot, and the snapshot is then asked for curves or handed to a DashboardTab.
// main creates the QApplication first, because the tab is a widget.
const DateTime kNow = DateTime::utc(2026, 6, 30, 12);
// rows() indexes this with 0 to 9, so it must keep at least ten entries.
const SupportedBroker kBrokers[] = {SupportedBroker::igGroup, SupportedBroker::bybit, SupportedBroker::binance,
                                    SupportedBroker::oanda,   SupportedBroker::kraken, SupportedBroker::alpaca,
                                    SupportedBroker::okx,     SupportedBroker::saxoBank, SupportedBroker::tradier,
                                    SupportedBroker::kucoin};
// Picked by i % 3: accounts 0, 3, 6 and 9 hold EUR, and the other two currencies get three
// accounts each.
const char* const kCurrencies[] = {"EUR", "USDT", "USD"};

struct Rows {
  std::vector<LinkedBrokerAccount> accounts;
  std::vector<AccountDeal> deals;
  std::vector<RunnerSession> sessions;
};

const Rows& rows() {
  static const Rows r = [] {
    Rows out;
    for (int i = 0; i < 10; ++i) {
      LinkedBrokerAccount a;
      a.id = "a" + std::to_string(i);
      a.broker = kBrokers[i];
      a.isDemo = true;
      a.name = "Account " + std::to_string(i);
      a.access = BrokerAccessMode::trade;
      a.balance = 10000 + 100 * i;
      a.equity = 10050 + 100 * i;
      a.available = 9000;
      a.profitLoss = 50;
      a.currency = kCurrencies[i % 3];
      a.syncedAt = kNow.subtract(minutes(1));
      out.accounts.push_back(a);
      // Two strategies per account.
      for (int s = 0; s < 2; ++s) {
        RunnerSession session;
        // i * 2 + s numbers the sessions 0 to 19 without gaps; account 3 has 6 and 7.
        session.id = "s" + std::to_string(i * 2 + s);
        session.strategyId = "strategy-" + std::to_string(i * 2 + s);
        session.broker = std::string(enumName(kBrokers[i]));
        session.brokerEnv = "demo";
        session.status = RunnerStatus::online;
        out.sessions.push_back(session);
      }
    }
    for (int k = 0; k < 10000; ++k) {
      AccountDeal d;
      d.id = "d" + std::to_string(k);
      d.dealId = "D-" + std::to_string(k);
      // The remainder must stay within the 20 session strategies for a broker to be found. Deal 47
      // gets strategy-7, which belongs to account 3 and so to oanda.
      d.strategyId = "strategy-" + std::to_string(k % 20);
      d.marketName = k % 2 ? "CS.D.EURUSD.CFD.IP" : "BTCUSDT";
      d.direction = k % 3 ? TradeDirection::buy : TradeDirection::sell;
      d.entryPrice = 1.08;
      d.exitPrice = 1.09;
      // Runs from -3 to 3, so losses, gains and break-even deals all occur.
      d.profit = (k % 7) - 3.0;
      d.openedAt = kNow.subtract(minutes(52 * k + 30));
      // Deals run from newest to oldest, 52 minutes apart: deal 0 closes at kNow and deal 9999
      // about 361 days earlier.
      d.closedAt = kNow.subtract(minutes(52 * k));
      out.deals.push_back(d);
    }
    return out;
  }();
  return r;
}

void BM_SnapshotRecompute(benchmark::State& state) {
  const Rows& r = rows();
  for (auto _ : state) {
    AccountSnapshot s = buildAccountSnapshot(r.accounts, r.deals, r.sessions, kNow);
    for (const auto& t : s.totals) benchmark::DoNotOptimize(s.curve(t.currency, CurveTimeframe::week, kNow));
    // Deals 0 to 830 closed within these 30 days.
    benchmark::DoNotOptimize(s.dealsSince(kNow.subtract(days(30))).size());
  }
}
BENCHMARK(BM_SnapshotRecompute)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Curve(benchmark::State& state) {
  // Static, so the snapshot is built once for all timeframes and only the curve is timed.
  static const AccountSnapshot s = buildAccountSnapshot(rows().accounts, rows().deals, rows().sessions, kNow);
  const auto timeframe = static_cast<CurveTimeframe>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(s.curve("EUR", timeframe, kNow));
}
// Both ends are included, giving five runs; each number must be a valid CurveTimeframe.
BENCHMARK(BM_Curve)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_TabRepaint(benchmark::State& state) {
  // Declared before the tab, which gets a pointer to it through deps, so it is destroyed after the
  // tab.
  ManualEventLoop loop(kNow);
  DashboardDeps deps;
  deps.loop = &loop;
  DashboardTab tab(deps);
  tab.resize(1440, 900);
  tab.show();
  QImage image(tab.size(), QImage::Format_ARGB32_Premultiplied);
  const AccountSnapshot s = buildAccountSnapshot(rows().accounts, rows().deals, rows().sessions, kNow);
  for (auto _ : state) {
    tab.present(s);
    // Created inside the loop so that it ends with each iteration; an image accepts one active
    // painter at a time.
    QPainter painter(&image);
    tab.render(&painter);
  }
}
BENCHMARK(BM_TabRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace zedevid

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform when constructed. This replaces
  // any value already set.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
