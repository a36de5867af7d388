// The workspace's period and date range reach its one chart: after each change of the workspace
// the chart keyed by its state asks the loopback exchange for that period's candles, a page of
// 1000 from now or from the range's start.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/chart/application/chart_history_source.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/chart/chart_fakes.h"
#include "app/features/market_data/application/candle_service.h"
#include "app/features/market_data/data/candle_repository.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::FakeExchange;

// A fixed clock time ends the generated candle series and starts the event loop, so the newest
// page is the same on each run. The fixture joins a workspace, a real candle service over HTTP and
// a fake exchange. For each row the test changes the workspace, builds a new chart from the
// resulting state, runs the loop until loading ends and inspects the request the exchange logged.
// The workspace and the log live through all rows, so rows depend on their order.
const DateTime kPeriodNow = DateTime::utc(2024, 5, 20, 12);

MarketData periodMarket() {
  MarketData::Fields f;
  f.epic = "BTCUSDT";
  f.instrumentName = "BTCUSDT";
  return MarketData(std::move(f));
}

struct PeriodFixture {
  PeriodFixture() {
    // Each series has 2000 or 1500 bars, more than one page of 1000. The minute bars reach back 33
    // hours 20 minutes, to 02:40 on 19 May, so the one-day range starts before them; the hourly
    // ones reach back 83 days and cover 12 May.
    exchange.generateSeries("BTCUSDT", minutes(1), kPeriodNow.subtract(minutes(2000)), 2000, 64000);
    exchange.generateSeries("BTCUSDT", hours(1), kPeriodNow.subtract(hours(2000)), 2000, 61000);
    exchange.generateSeries("BTCUSDT", hours(24), kPeriodNow.subtract(hours(24 * 1500)), 1500, 30000);
    CandleHistoryHosts hosts;
    // The fake server is the sole mirror, so candle requests go to it.
    hosts.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    history = std::make_shared<CandleServiceHistorySource>(
        std::make_shared<CandleService>(std::make_shared<CandleRepository>(loop, transport, hosts)));
    BrokerWorkspaceParams params;
    params.broker = SupportedBroker::binance;
    params.isDemo = true;
    BrokerWorkspaceController::Deps deps;
    deps.loop = &loop;
    deps.userId = [] { return std::optional<std::string>(); };
    workspace = std::make_unique<BrokerWorkspaceController>(params, std::move(deps));
    workspace->addMarket(periodMarket());
  }

  // The chart the workspace's state keys, started; the exchange's request for its candles.
  std::optional<testing::FakeServer::Request> chartRequest() {
    const auto params = activeChartParams(workspace->state());
    if (!params) return std::nullopt;
    // The exchange's log grows over all rows. Its size before the start is therefore the index of
    // the first request this chart makes.
    const std::size_t before = exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines).size();
    ChartController::Platform platform;
    platform.loop = &loop;
    platform.history = history;
    platform.streaming = streaming;
    // The assignment destroys the previous row's chart before the new one starts.
    chart = std::make_unique<ChartController>(*params, platform);
    chart->start();
    EXPECT_TRUE(loop.runUntil([&] { return chart->dataState() != ChartController::DataState::loading; }));
    const auto requests = exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines);
    if (requests.size() <= before) return std::nullopt;
    // Only the first request is returned; further ones the chart may send are left out of the
    // comparison.
    return requests[before];
  }

  // Members are destroyed in reverse order, so the chart and workspace go first and the exchange
  // last. The transport keeps to this order too: it is built from the network and the loop, which
  // must exist before it.
  FakeExchange exchange;
  ManualEventLoop loop{kPeriodNow};
  NetworkThread network;
  HttpTransport transport{network, loop};
  std::shared_ptr<ChartHistorySource> history;
  std::shared_ptr<chart_testing::ScriptedStreaming> streaming = std::make_shared<chart_testing::ScriptedStreaming>();
  std::unique_ptr<BrokerWorkspaceController> workspace;
  std::unique_ptr<ChartController> chart;
};

TEST(ChartPeriodRequest, EachPeriodAndRangeOfTheWorkspaceAsksTheExchangeForItsCandles) {
  struct Row {
    const char* what;
    std::function<void(BrokerWorkspaceController&)> change;
    const char* interval;
    std::optional<DateTime> start;  // absent: the newest page
  };
  // Each change builds on the state the rows above left. "That range at 1h" sets just the
  // resolution and relies on the range still being there, and the last row expects 1h because
  // nothing has changed it since.
  const std::vector<Row> rows{
      {"1m to 1h", [](auto& w) { w.setResolution(Resolution::HOUR); }, "1h", std::nullopt},
      {"1h to 1d", [](auto& w) { w.setResolution(Resolution::DAY); }, "1d", std::nullopt},
      {"1d back to 1m", [](auto& w) { w.setResolution(Resolution::MINUTE); }, "1m", std::nullopt},
      {"a range of a day at 1m",
       [](auto& w) { w.setDateRange(DateTime::utc(2024, 5, 19), DateTime::utc(2024, 5, 20)); }, "1m",
       DateTime::utc(2024, 5, 19)},
      {"that range at 1h", [](auto& w) { w.setResolution(Resolution::HOUR); }, "1h", DateTime::utc(2024, 5, 19)},
      {"a range of a week at 1h",
       [](auto& w) { w.setDateRange(DateTime::utc(2024, 5, 12), DateTime::utc(2024, 5, 19)); }, "1h",
       DateTime::utc(2024, 5, 12)},
      {"the range cleared", [](auto& w) { w.setDateRange(std::nullopt, std::nullopt); }, "1h", std::nullopt},
  };
  PeriodFixture f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.change(*f.workspace);
    const auto request = f.chartRequest();
    // This must stop the test, since the request is dereferenced right below.
    ASSERT_TRUE(request.has_value()) << "no candle request";
    EXPECT_EQ(request->query("symbol"), std::optional<std::string>("BTCUSDT"));
    EXPECT_EQ(request->query("interval"), std::optional<std::string>(row.interval));
    EXPECT_EQ(request->query("limit"), std::optional<std::string>("1000"));
    const auto start = request->query("startTime");
    if (row.start) {
      ASSERT_TRUE(start.has_value());
      // The range start travels as UTC milliseconds: 19 May 2024 at midnight is 1716076800000.
      EXPECT_EQ(std::stoll(*start), row.start->millisecondsSinceEpoch());
    } else {
      // The streamed value is read only when the check fails, which is when it exists.
      EXPECT_FALSE(start.has_value()) << *start;
    }
    EXPECT_GT(f.chart->feed().length(), 0u) << "the chart has the exchange's candles";
  }
}

}  // namespace
}  // namespace zedevid
