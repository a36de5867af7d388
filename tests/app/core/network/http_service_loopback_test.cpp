// The client over libcurl against a loopback server that injects faults: refused connections,
// stalled replies, server errors, rate limits, and a keep-alive connection that drops after the
// server read a write. Real sockets; the client's pauses and time-outs run on the test's clock.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/core/network/http_service.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/backend/fake_backend.h"
#include "support/backend/fault_server.h"

namespace zedevid {
namespace {

using testing::Fault;
using testing::FaultServer;

struct Loopback {
  explicit Loopback(std::string base) : base(std::move(base)) {}
  // Declared in this order so that the client and the transport go before the loop.
  ManualEventLoop loop;
  NetworkThread network;
  HttpTransport transport{network, loop};
  CurlHttpSender sender{transport};
  OVHttpService client{sender, loop, options()};
  std::string base;
  std::vector<AppExceptionPtr> published;

  static HttpServiceOptions options() {
    HttpServiceOptions o;
    o.randomSeed = 11;
    return o;
  }

  // Only a retry pause is pending (the receive time-outs are the 15-second timers).
  bool onlyPauses() const { return loop.timerCount() > 0 && loop.nextTimerDelay() < seconds(15); }

  // Runs a call to its end: network results in real time, the client's timers on the fake clock
  // once `stalled` says that nothing more will arrive by itself (by default: only a retry pause
  // is left).
  Outcome<HttpResponse> run(const std::function<void(ResponseDone)>& start, std::function<bool()> stalled = nullptr) {
    if (!stalled) stalled = [this] { return onlyPauses(); };
    std::optional<Outcome<HttpResponse>> result;
    start([&](Outcome<HttpResponse> r) { result.emplace(std::move(r)); });
    for (int i = 0; i < 20 && !result; ++i) {
      loop.runUntil([&] { return result.has_value() || (loop.timerCount() > 0 && stalled()); });
      if (!result) loop.fireNextTimer();
    }
    if (!result) return Outcome<HttpResponse>::failure(std::make_exception_ptr(std::runtime_error("never completed")));
    return std::move(*result);
  }
  Outcome<HttpResponse> get(const std::string& path, std::function<bool()> stalled = nullptr) {
    return run([&](ResponseDone done) { client.get(base + path, {}, {}, std::move(done)); }, std::move(stalled));
  }
};

std::string typeOf(const Outcome<HttpResponse>& r) { return r.ok() ? "success" : errorTypeName(r.error()); }

std::size_t retryPauses(const ManualEventLoop& loop) {
  std::size_t n = 0;
  for (const Duration d : loop.scheduledDelays()) n += d < seconds(15) ? 1 : 0;
  return n;
}

TEST(HttpServiceLoopback, RefusedConnectionIsTriedThreeTimesThenCountsOnce) {
  Loopback h("http://127.0.0.1:" + std::to_string(testing::closedPort()));
  const auto r = h.get("/v2/account");
  EXPECT_EQ(typeOf(r), "HttpConnectionErrorException");
  EXPECT_EQ(retryPauses(h.loop), 2u);
  EXPECT_EQ(h.client.breakerFor(h.base).consecutiveFailures(), 1);
}

TEST(HttpServiceLoopback, StalledReplyTimesOutOnTheLoopClock) {
  FaultServer server;
  for (int i = 0; i < 3; ++i) server.enqueue("GET", "/v2/actions", {200, "[]", {}, Fault::hang});
  Loopback h(server.url());
  // The clock moves once the server holds the current attempt's request, or during a pause.
  const auto r = h.get("/v2/actions", [&] {
    std::size_t attempts = 0;
    for (const Duration d : h.loop.scheduledDelays()) attempts += d == seconds(15) ? 1 : 0;
    return h.onlyPauses() || server.count("GET", "/v2/actions") >= attempts;
  });
  EXPECT_EQ(typeOf(r), "HttpReceiveTimeoutException");
  EXPECT_EQ(server.count("GET", "/v2/actions"), 3u);
}

TEST(HttpServiceLoopback, ServiceUnavailableThenSuccessReturnsTheSecondAnswer) {
  FaultServer server;
  server.enqueue("GET", "/api/v3/klines", {503, R"({"message":"maintenance"})", {}, Fault::none});
  server.enqueue("GET", "/api/v3/klines", {200, R"([[1,"2"]])", {}, Fault::none});
  Loopback h(server.url());
  const auto r = h.get("/api/v3/klines");
  ASSERT_EQ(typeOf(r), "success");
  EXPECT_EQ(r.value().body, R"([[1,"2"]])");
  EXPECT_EQ(server.count("GET", "/api/v3/klines"), 2u);
  EXPECT_EQ(h.client.breakerFor(h.base).consecutiveFailures(), 0);
  // The retry went over the same kept-alive connection.
  const auto seen = server.requestsTo("GET", "/api/v3/klines");
  EXPECT_EQ(seen[0].connection, seen[1].connection);
}

TEST(HttpServiceLoopback, RateLimitWithRetryAfterIsRaisedOnceAndDoesNotCount) {
  FaultServer server;
  server.enqueue("GET", "/v1/servers", {429, "slow down", {{"Retry-After", "30"}}, Fault::none});
  Loopback h(server.url());
  const auto r = h.get("/v1/servers");
  ASSERT_EQ(typeOf(r), "HttpBadResponseException");
  try {
    std::rethrow_exception(r.error());
  } catch (const HttpBadResponseException& e) {
    EXPECT_EQ(e.statusCode(), 429);
    EXPECT_EQ(e.data(), "slow down");
  }
  EXPECT_EQ(server.count("GET", "/v1/servers"), 1u);
  EXPECT_EQ(retryPauses(h.loop), 0u);
  EXPECT_EQ(h.client.breakerFor(h.base).consecutiveFailures(), 0);
}

TEST(HttpServiceLoopback, AWriteIsNeverSentTwiceWhenItsConnectionDrops) {
  for (const Fault fault : {Fault::closeBeforeReply, Fault::resetBeforeReply, Fault::closeMidReply}) {
    SCOPED_TRACE(static_cast<int>(fault));
    FaultServer server;
    Loopback h(server.url());
    // Two reads leave a pooled keep-alive connection.
    ASSERT_EQ(typeOf(h.get("/v2/droplets")), "success");
    ASSERT_EQ(typeOf(h.get("/v2/droplets")), "success");
    ASSERT_EQ(server.connectionCount(), 1);
    server.enqueue("POST", "/v2/droplets", {202, R"({"droplet":{"id":7}})", {}, fault});
    const auto r = h.run([&](ResponseDone done) {
      h.client.post(h.base + "/v2/droplets", Json{{"name", "runner-1"}}, {}, std::move(done));
    });
    EXPECT_EQ(typeOf(r), "HttpConnectionErrorException");
    const auto writes = server.requestsTo("POST", "/v2/droplets");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].body, R"({"name":"runner-1"})");
    EXPECT_NE(writes[0].connection, 1);  // not the pooled connection
    EXPECT_EQ(retryPauses(h.loop), 0u);
  }
}

TEST(HttpServiceLoopback, AReadOnAPooledConnectionThatDropsIsSafelySentAgain) {
  FaultServer server;
  Loopback h(server.url());
  ASSERT_EQ(typeOf(h.get("/v2/droplets")), "success");
  server.enqueue("GET", "/v2/droplets", {200, "[]", {}, Fault::closeBeforeReply});
  server.enqueue("GET", "/v2/droplets", {200, R"([{"id":7}])", {}, Fault::none});
  const auto r = h.get("/v2/droplets");
  ASSERT_EQ(typeOf(r), "success");
  EXPECT_EQ(r.value().body, R"([{"id":7}])");
}

// An outside client's mirror (its own requests, replies of any status read by the client) that
// answers 503 four times running is paused by a breaker of its own; the other mirror still answers,
// and after the pause one good reply closes it again.
TEST(HttpServiceLoopback, AMirrorAnsweringScripted503sIsPausedAloneAndComesBack) {
  FaultServer failing;
  FaultServer other;
  for (int i = 0; i < 12; ++i) failing.enqueue("GET", "/api/v3/klines", {503, "busy", {}});
  Loopback h(failing.url());
  auto klines = [&](const std::string& base) {
    return h.run([&](ResponseDone done) {
      HttpRequest request;
      request.url = base + "/api/v3/klines?symbol=BTCUSDT";
      request.headers = {{"User-Agent", "Zedevid/1.0"}};
      h.client.send(std::move(request), std::move(done));
    });
  };
  for (int call = 0; call < 4; ++call) {
    const auto r = klines(failing.url());
    ASSERT_TRUE(r.ok()) << typeOf(r);
    EXPECT_EQ(r.value().status, 503) << "the client reads the status itself";
  }
  EXPECT_EQ(failing.count("GET", "/api/v3/klines"), 12u) << "each call tried three times";
  EXPECT_EQ(h.client.breakerFor(failing.url()).state(), CircuitState::open);
  for (const auto& seen : failing.requestsTo("GET", "/api/v3/klines")) {
    EXPECT_TRUE(seen.header("X-Request-Id").has_value());
    EXPECT_EQ(seen.header("User-Agent"), std::optional<std::string>("Zedevid/1.0"));
  }

  const auto refused = klines(failing.url());
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(failing.count("GET", "/api/v3/klines"), 12u) << "not sent while paused";
  const auto served = klines(other.url());
  ASSERT_TRUE(served.ok()) << typeOf(served);
  EXPECT_EQ(served.value().status, 200);

  h.loop.advance(seconds(20));
  const auto probe = klines(failing.url());
  ASSERT_TRUE(probe.ok()) << typeOf(probe);
  EXPECT_EQ(probe.value().status, 200);
  EXPECT_EQ(h.client.breakerFor(failing.url()).state(), CircuitState::closed);
}

}  // namespace
}  // namespace zedevid
