// The market data over TLS, as the real hosts serve it: the loopback exchange behind a TLS front
// whose certificate is made for this test. The clients trust it only through their bundle
// setting; without it they refuse the exchange.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

#include "app/features/market_data/application/market_stream_health_tracker.h"
#include "app/features/market_data/data/candle_repository.h"
#include "app/features/market_data/data/direct_chart_subscription.h"
#include "domain/services/backend_exception.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_exchange.h"
#include "support/fakes/fake_tls.h"

namespace zedevid {
namespace {

using testing::FakeExchange;
using testing::FakeKline;

// The exchange, the loop and the candle series share this time, so "now" means the same on both
// sides of the connection.
const DateTime kSecureNow = DateTime::utc(2025, 6, 2, 12);

// Puts the fake exchange behind a TLS front. The members build on each other in order: the folder
// holds the certificate, and the front needs both the certificate and the exchange's port.
struct SecureHostsFixture : ::testing::Test {
  // The process id and the test's name keep the folder apart from those of other tests and of runs
  // at the same time.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("zedevid-tls-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  FakeExchange exchange;
  testing::LoopbackCertificate certificate = testing::makeLoopbackCertificate(folder);
  testing::FakeTlsFront front{exchange.server().port(), certificate};
  ManualEventLoop loop{kSecureNow};
  NetworkThread network;
  std::shared_ptr<MarketStreamHealthTracker> tracker = std::make_shared<MarketStreamHealthTracker>(loop);
  std::vector<FakeKline> series;

  SecureHostsFixture() {
    exchange.setNow(kSecureNow);
    // Sixty one-minute candles starting an hour before now: the first opens at 11:00 and the last
    // at 11:59, so a live candle at 12:00 follows on directly.
    series = exchange.generateSeries("BTCUSDT", minutes(1), kSecureNow.subtract(minutes(60)), 60, 64000);
    tracker->pauseWatchdog();
  }
  ~SecureHostsFixture() override {
    // The overload with an error code reports a failed removal without throwing; an exception
    // leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Opens a live feed through the front and collects the closing prices. Both closes and listening
  // are filled by reference, so the caller declares them before the feed and keeps them while it
  // runs.
  std::shared_ptr<BinanceDirectChartSubscription> feed(std::optional<std::string> caFile, std::vector<double>& closes,
                                                       Subscription& listening) {
    DirectFeedContext c;
    c.network = &network;
    c.loop = &loop;
    c.tracker = tracker;
    c.hosts.binance = front.webSocketUrl();
    c.hosts.socket.caFile = std::move(caFile);
    // A constant in place of chance makes whatever the feed draws from it the same on each run.
    c.random = [] { return 0.0; };
    auto f = std::make_shared<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, c);
    listening = f->stream().listen(
        {[&closes](const ChartStreamEvent& e) { closes.push_back(e.as<NewCandleEvent>()->response.candle().close()); }, {}, {}});
    return f;
  }
};

TEST_F(SecureHostsFixture, HistoryAndTheLiveFeedTrustTheCertificateTheyAreGiven) {
  // The HTTP client and the live feed get the certificate through separate settings, so each has
  // to be given it.
  HttpTransport transport(network, loop, HttpTransportOptions{certificate.certificateFile.string()});
  CandleHistoryHosts hosts;
  hosts.exchangeAndFinance.exchangeMirrors = {front.httpsUrl()};
  hosts.bybit.rest = front.httpsUrl();
  CandleRepository repository(loop, transport, hosts);
  std::optional<CandleHistory> history;
  repository.fetchHistory(SupportedBroker::binance, std::nullopt, "BTCUSDT", std::nullopt, 30, Resolution::MINUTE,
                          kSecureNow, [&](CandleHistory h) { history = std::move(h); });
  ASSERT_TRUE(loop.runUntil([&] { return history.has_value(); }));
  // The repository marks made-up candles as synthetic, so this shows that the history really came
  // from the exchange.
  EXPECT_FALSE(history->synthetic);
  ASSERT_EQ(history->candles.size(), 30u);
  // 30 of the 60 candles are asked for, and they must be the newest: the last is the one opened at
  // 11:59.
  EXPECT_EQ(history->candles.back().openTime(), series.back().openTime);
  EXPECT_DOUBLE_EQ(history->candles.back().close(), series.back().close);
  EXPECT_EQ(exchange.server().count("GET", FakeExchange::kBinanceKlines), 1u) << "the request went through the front";

  std::vector<double> closes;
  Subscription listening;
  auto live = feed(certificate.certificateFile.string(), closes, listening);
  // The subscription has to be in place before the push, or the candle would have no receiver.
  ASSERT_TRUE(loop.runUntil([&] { return exchange.subscriptions().size() == 1; }));
  exchange.pushKline("BTCUSDT", minutes(1), FakeKline{kSecureNow, 1, 3, 0.5, 2.5, 9}, false);
  ASSERT_TRUE(loop.runUntil([&] { return !closes.empty(); }));
  EXPECT_DOUBLE_EQ(closes[0], 2.5);
  EXPECT_EQ(exchange.server().upgrades().back().path, "/ws/btcusdt@kline_1m");
  // One handshake for the history and one for the feed; a lower bound leaves room for further
  // connections.
  EXPECT_GE(front.handshakes(), 2);
}

// Both clients run with no bundle set. The HTTP client must report the reason, and the feed must
// wait to try again.
TEST_F(SecureHostsFixture, WithoutTheCertificateNeitherClientReachesTheExchange) {
  HttpTransport transport(network, loop);
  HttpRequest request;
  request.url = front.httpsUrl() + "/api/v3/ping";
  std::optional<Outcome<HttpResponse>> reply;
  transport.send(request, [&](Outcome<HttpResponse> r) { reply.emplace(std::move(r)); });
  ASSERT_TRUE(loop.runUntil([&] { return reply.has_value(); }));
  ASSERT_FALSE(*reply);
  try {
    std::rethrow_exception(reply->error());
  } catch (const BackendException& e) {
    // The kind separates a refused certificate from a server that is merely out of reach.
    EXPECT_EQ(e.kind(), BackendFailureKind::badCertificate) << e.what();
  }

  std::vector<double> closes;
  Subscription listening;
  auto live = feed(std::nullopt, closes, listening);
  // The feed hands its caller no error here; a waiting reconnect is the sign that the attempt has
  // failed.
  ASSERT_TRUE(loop.runUntil([&] { return live->hasPendingReconnect(); }));
  EXPECT_FALSE(tracker->isHealthy());
  EXPECT_TRUE(exchange.server().upgrades().empty()) << "no upgrade through an untrusted connection";
  // The path never arrived, so the client gave up during the handshake, before it sent the
  // request.
  EXPECT_EQ(exchange.server().count("GET", "/api/v3/ping"), 0u);
}

}  // namespace
}  // namespace zedevid
