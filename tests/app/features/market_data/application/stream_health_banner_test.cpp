// A live exchange feed's health on the window's network banner, wired as a window wires them: the
// feed reports to the window's tracker, the tracker to the connectivity controller, whose state is
// what the banner shows (its content; the strip only draws it). The exchange is the loopback fake;
// every timer runs on the test's clock.

#include <gtest/gtest.h>

#include "app/core/connectivity/network_banner_content.h"
#include "app/features/market_data/application/market_stream_health_tracker.h"
#include "app/features/market_data/data/direct_chart_subscription.h"
#include "app/support/fake_connectivity.h"
#include "app/support/fake_http.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::FakeExchange;
using testing::FakeKline;

const DateTime kBannerStart = DateTime::utc(2025, 3, 3, 9);

struct StreamBannerFixture : ::testing::Test {
  FakeExchange exchange;
  ManualEventLoop loop{kBannerStart};
  NetworkThread network;
  std::shared_ptr<MarketStreamHealthTracker> tracker = std::make_shared<MarketStreamHealthTracker>(loop);
  testing::FakeInterfaceMonitor monitor;
  testing::FakeSender probes;
  testing::FakePositions positions;
  SensoryFeedback feedback;
  IncidentFlightRecorder recorder{[this] { return loop.now(); }};
  std::unique_ptr<NetworkConnectivityService> service;
  std::unique_ptr<ConnectivityController> controller;
  std::vector<double> closes;
  Subscription listening;

  StreamBannerFixture() {
    exchange.setNow(kBannerStart);
    exchange.generateSeries("BTCUSDT", minutes(1), kBannerStart.subtract(hours(1)), 60, 60000);
    service = std::make_unique<NetworkConnectivityService>(monitor, probes, loop);
    answerProbes();
    controller = std::make_unique<ConnectivityController>(*service, *tracker, positions, recorder, feedback, loop);
    // The service's first verdict is posted to the loop; delivered once a feed is open it would
    // reconnect that feed, and a candle pushed meanwhile would reach the dropped socket.
    loop.runPending();
  }

  std::shared_ptr<BinanceDirectChartSubscription> openFeed() {
    DirectFeedContext c;
    c.network = &network;
    c.loop = &loop;
    c.tracker = tracker;
    c.hosts.binance = exchange.webSocketUrl();
    c.random = [] { return 0.0; };
    auto feed = std::make_shared<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, c);
    listening = feed->stream().listen({[this](const ChartStreamEvent& e) {
      closes.push_back(e.as<NewCandleEvent>()->response.candle().close());
    }, {}, {}});
    return feed;
  }
  // The internet probes of the connectivity service answer at once.
  void answerProbes() {
    loop.runPending();
    while (!probes.pending.empty()) probes.reply(200);
  }
  // Moves the clock a second at a time, as the probes and the watchdog see it.
  void advance(Duration span) {
    for (Duration done{0}; done < span; done += seconds(1)) {
      loop.advance(seconds(1));
      answerProbes();
    }
  }
  void pushAndWait(double close) {
    const std::size_t before = closes.size();
    exchange.pushKline("BTCUSDT", minutes(1), FakeKline{kBannerStart, close, close + 1, close - 1, close, 1}, false);
    ASSERT_TRUE(loop.runUntil([&] { return closes.size() > before; }));
  }
  BannerContent banner() const { return bannerContentFor(controller->state(), Language::en); }
};

TEST_F(StreamBannerFixture, ASilentFeedShowsReconnectingAndRetryBringsItBack) {
  auto feed = openFeed();
  // A candle sent before the feed subscribed would go nowhere.
  ASSERT_TRUE(loop.runUntil([&] { return exchange.subscriptions().size() == 1; }));
  ASSERT_NO_FATAL_FAILURE(pushAndWait(100));
  EXPECT_FALSE(banner().visible);

  exchange.setStreamsSilent(true);
  advance(seconds(25));
  EXPECT_FALSE(banner().visible) << "25 s of silence is still fresh";
  advance(seconds(5));
  ASSERT_EQ(controller->state().status, ConnectionStatus::reconnecting);
  EXPECT_FALSE(controller->state().isMarketFeedHealthy);
  EXPECT_TRUE(banner().visible);
  EXPECT_TRUE(banner().showActions);
  EXPECT_EQ(banner().message, "Network connection interrupted — Reconnecting...");

  // The user's retry (the strip's "Retry") reaches the feed through the tracker: a new
  // connection, data, restored.
  exchange.setStreamsSilent(false);
  controller->forceRetry();
  answerProbes();
  ASSERT_TRUE(loop.runUntil([&] { return exchange.subscriptions().size() == 2; }));
  ASSERT_NO_FATAL_FAILURE(pushAndWait(101));
  EXPECT_EQ(controller->state().status, ConnectionStatus::reconnected);
  EXPECT_EQ(banner().message, "Connection restored");
  advance(seconds(3));
  EXPECT_EQ(controller->state().status, ConnectionStatus::connected);
  EXPECT_FALSE(banner().visible);
}

TEST_F(StreamBannerFixture, ARateLimitedStreamShowsReconnectingUntilItsWaitEnds) {
  exchange.refuseStreamsWithRateLimit("/ws/btcusdt@kline_1m", 1, 20);
  auto feed = openFeed();
  ASSERT_TRUE(loop.runUntil([&] { return feed->hasPendingReconnect(); }));
  ASSERT_EQ(controller->state().status, ConnectionStatus::reconnecting);
  EXPECT_EQ(controller->state().reconnectAttempts, 1);
  EXPECT_EQ(banner().message, "Network connection interrupted — Reconnecting...");
  advance(seconds(19));
  EXPECT_TRUE(exchange.subscriptions().empty()) << "no attempt before the exchange's wait";
  EXPECT_TRUE(banner().visible);
  advance(seconds(1));
  ASSERT_TRUE(loop.runUntil([&] { return exchange.subscriptions().size() == 1; }));
  ASSERT_NO_FATAL_FAILURE(pushAndWait(100));
  EXPECT_EQ(banner().message, "Connection restored");
}

}  // namespace
}  // namespace zedevid
