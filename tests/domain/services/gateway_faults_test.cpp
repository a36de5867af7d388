// Transport faults against real local servers: which operations run again, after which pauses on
// the loop's clock, and that a write that may have reached the server is never sent twice.

#include <gtest/gtest.h>

#include "domain/services/backend_exception.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::FakeBackend;
using testing::GatewayHarness;
using testing::Reply;
using testing::ResetServer;
using Rows = std::vector<Json>;

const RowMapper<Json> identity = [](const Json& row) { return row; };

BackendFailureKind kindOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const BackendException& e) {
    return e.kind();
  } catch (...) {
    ADD_FAILURE() << "not a BackendException: " << errorText(error);
    return BackendFailureKind::transportOther;
  }
}

std::vector<Duration> pauses(std::initializer_list<int> secondsList) {
  std::vector<Duration> out;
  for (int s : secondsList) out.push_back(seconds(s));
  return out;
}

TEST(GatewayFaults, ReadRetriedAfterResetsSucceedsOnTheFourthRun) {
  ResetServer server(3, R"([{"id":"s1"}])");
  GatewayHarness h(server.url());
  Duration paused{0};
  auto r = h.await<Rows>([&](auto done) { h.gateway.select<Json>(identity, "strategies", done); }, &paused);
  ASSERT_TRUE(r.ok()) << errorText(r.error());
  EXPECT_EQ(r.value().at(0)["id"], "s1");
  EXPECT_EQ(server.requestCount(), 4u);
  EXPECT_EQ(h.loop.scheduledDelays(), pauses({2, 4, 8}));
  EXPECT_EQ(paused, seconds(14));
  const auto warns = h.logs.messages(LogLevel::warn);
  ASSERT_EQ(warns.size(), 3u);
  EXPECT_EQ(warns[0].rfind("Supabase connection error (Attempt 1/3). Retrying in 2s... Error: SocketException: ", 0), 0u)
      << warns[0];
  EXPECT_EQ(warns[2].rfind("Supabase connection error (Attempt 3/3). Retrying in 8s...", 0), 0u);
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Transient network drop during [strategies]"), 3u);
  EXPECT_EQ(h.logs.count(LogLevel::error), 0u);
}

TEST(GatewayFaults, ReadFailingFourTimesIsPassedOn) {
  ResetServer server(10, "[]");
  GatewayHarness h(server.url());
  auto r = h.await<Rows>([&](auto done) { h.gateway.select<Json>(identity, "strategies", done); });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(kindOf(r.error()), BackendFailureKind::connectionReset);
  EXPECT_EQ(server.requestCount(), 4u);
  EXPECT_EQ(h.loop.scheduledDelays(), pauses({2, 4, 8}));
  EXPECT_EQ(h.logs.count(LogLevel::error, "Supabase operation permanently failed after 3 retries. Last error: SocketException"), 1u);
}

TEST(GatewayFaults, WriteThatMayHaveReachedTheServerIsNotSentAgain) {
  // A reset mid-reply: the server read the whole insert and may have applied it.
  ResetServer server(10, "[]");
  GatewayHarness h(server.url());
  auto insert = h.await<Rows>([&](auto done) { h.gateway.insert<Json>(identity, "orders", Json{{"size", 1}}, done); });
  ASSERT_FALSE(insert.ok());
  EXPECT_EQ(kindOf(insert.error()), BackendFailureKind::connectionReset);
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_TRUE(h.loop.scheduledDelays().empty());

  // Remote procedures and edge functions are writes too.
  auto rpc = h.await<Rows>([&](auto done) { h.gateway.rpc<Json>(identity, "place_order", Json::object(), done); });
  auto fn = h.await<FunctionResponse>([&](auto done) { h.gateway.invokeFunction("close-position", Json::object(), done); });
  EXPECT_FALSE(rpc.ok());
  EXPECT_FALSE(fn.ok());
  EXPECT_EQ(server.requestCount(), 3u);
  EXPECT_TRUE(h.loop.scheduledDelays().empty());

  // An upsert is idempotent and keeps its retries.
  auto upsert = h.await<Rows>([&](auto done) { h.gateway.upsert<Json>(identity, "profiles", Json{{"id", "u1"}}, std::nullopt, done); });
  EXPECT_FALSE(upsert.ok());
  EXPECT_EQ(server.requestCount(), 7u);
  EXPECT_EQ(h.loop.scheduledDelays(), pauses({2, 4, 8}));
}

TEST(GatewayFaults, WriteIsRetriedWhenItCertainlyWasNotSent) {
  struct Case {
    const char* what;
    std::string url;
    BackendFailureKind kind;
  };
  FakeBackend plain;  // speaks plain HTTP, so a TLS client fails its handshake
  const Case cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(testing::closedPort()), BackendFailureKind::connectionRefused},
      {"TLS handshake", "https://127.0.0.1:" + std::to_string(plain.port()), BackendFailureKind::tlsHandshakeFailed},
  };
  for (const auto& c : cases) {
    GatewayHarness h(c.url);
    auto r = h.await<Rows>([&](auto done) { h.gateway.insert<Json>(identity, "orders", Json{{"size", 1}}, done); });
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(kindOf(r.error()), c.kind) << c.what;
    EXPECT_EQ(h.loop.scheduledDelays(), pauses({2, 4, 8})) << c.what;
    EXPECT_EQ(h.logs.count(LogLevel::warn, "Supabase connection error"), 3u) << c.what;
    EXPECT_EQ(h.logs.count(LogLevel::error, "permanently failed"), 1u) << c.what;
  }
  EXPECT_EQ(plain.count("POST", "/rest/v1/orders"), 0u);
}

TEST(GatewayFaults, TimeOutRetriesAReadButNotAWrite) {
  FakeBackend backend;
  auto options = testing::clientOptions(backend.url());
  options.requestTimeout = milliseconds(800);
  GatewayHarness h(options);

  backend.enqueue("GET", "/rest/v1/candles", Reply{200, "[]", "application/json", true});
  backend.enqueue("GET", "/rest/v1/candles", Reply{200, R"([{"t":1}])"});
  auto read = h.await<Rows>([&](auto done) { h.gateway.select<Json>(identity, "candles", done); });
  ASSERT_TRUE(read.ok()) << errorText(read.error());
  EXPECT_EQ(read.value().size(), 1u);
  EXPECT_EQ(backend.count("GET", "/rest/v1/candles"), 2u);
  EXPECT_EQ(h.loop.scheduledDelays(), pauses({2}));
  EXPECT_EQ(h.logs.count(LogLevel::warn, "Error: TimeoutException"), 1u);

  backend.enqueue("POST", "/rest/v1/orders", Reply{201, "[]", "application/json", true});
  auto write = h.await<Rows>([&](auto done) { h.gateway.insert<Json>(identity, "orders", Json{{"size", 1}}, done); });
  ASSERT_FALSE(write.ok());
  EXPECT_EQ(kindOf(write.error()), BackendFailureKind::receiveTimedOut);
  EXPECT_EQ(backend.count("POST", "/rest/v1/orders"), 1u);
  EXPECT_EQ(h.loop.scheduledDelays().size(), 1u);
}

TEST(GatewayFaults, ServerErrorThenSuccess) {
  // A 5xx is the backend's answer, not a network drop: the call fails at once, the next one works.
  FakeBackend backend;
  GatewayHarness h(backend.url());
  backend.enqueue("GET", "/rest/v1/strategies", Reply{503, R"({"message":"upstream unavailable"})"});
  backend.enqueue("GET", "/rest/v1/strategies", Reply{200, R"([{"id":"s1"}])"});
  auto first = h.await<Rows>([&](auto done) { h.gateway.select<Json>(identity, "strategies", done); });
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(kindOf(first.error()), BackendFailureKind::backendError);
  auto second = h.await<Rows>([&](auto done) { h.gateway.select<Json>(identity, "strategies", done); });
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(backend.count("GET", "/rest/v1/strategies"), 2u);
  EXPECT_TRUE(h.loop.scheduledDelays().empty());
}

TEST(GatewayFaults, ClosedClientAbortsQuietly) {
  FakeBackend backend;
  GatewayHarness h(backend.url());
  backend.enqueue("GET", "/rest/v1/slow", Reply{200, "[]", "application/json", true});
  std::optional<Outcome<Rows>> inFlight;
  h.gateway.select<Json>(identity, "slow", [&](Outcome<Rows> r) { inFlight.emplace(std::move(r)); });
  ASSERT_TRUE(h.loop.runUntil([&] { return backend.count("GET", "/rest/v1/slow") == 1; }));
  h.client->close();
  auto later = h.await<Rows>([&](auto done) { h.gateway.select<Json>(identity, "strategies", done); });
  ASSERT_TRUE(h.loop.runUntil([&] { return inFlight.has_value(); }));
  for (const auto* r : {&*inFlight, &later}) {
    ASSERT_FALSE(r->ok());
    EXPECT_EQ(errorText(r->error()), "ClientException: Client is already closed");
  }
  EXPECT_TRUE(h.loop.scheduledDelays().empty());
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Supabase operation aborted due to closed client [slow]"), 1u);
  EXPECT_EQ(h.logs.count(LogLevel::error) + h.logs.count(LogLevel::warn), 0u);
  EXPECT_EQ(backend.count("GET", "/rest/v1/strategies"), 0u);
}

}  // namespace
}  // namespace zedevid
