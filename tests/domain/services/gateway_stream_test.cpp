// Realtime streams against a local realtime server and HTTP backend: the join, the first fetch,
// changes applied and filtered on the client, and reconnection after each kind of ending.

#include <gtest/gtest.h>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "support/backend/fake_backend.h"
#include "support/backend/fake_realtime_server.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::FakeBackend;
using testing::FakeRealtimeServer;
using testing::GatewayHarness;
using testing::kAnonKey;
using testing::Reply;
using Rows = std::vector<Json>;

const RowMapper<Json> gatewayStreamIdentity = [](const Json& row) { return row; };

std::vector<std::string> ids(const Rows& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.value("id", std::string()));
  return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class GatewayStream : public ::testing::Test {
 protected:
  GatewayStream() {
    backend.enqueue("GET", "/rest/v1/strategies",
                    Reply{200, R"([{"id":"s1","status":"active","score":5,"created_at":"2024-01-02"},
                                  {"id":"s2","status":"paused","score":7,"created_at":"2024-01-01"}])"});
    backend.setHandler("GET", "/rest/v1/strategies", [](const auto&) {
      return Reply{200, R"([{"id":"s1","status":"active","score":5,"created_at":"2024-01-02"}])"};
    });
  }

  StreamSubscription start(std::optional<SupabaseQuery> query = std::nullopt) {
    return h.gateway.stream<Json>(
        gatewayStreamIdentity, "strategies", {"id"}, query, [this](Rows rows) { deliveries.push_back(std::move(rows)); },
        [this](std::exception_ptr e) { failure = e; });
  }

  bool waitDeliveries(std::size_t n) {
    return h.loop.runUntil([&] { return deliveries.size() >= n; });
  }

  // Waits until the stream has scheduled its reconnection, and returns that pause.
  std::optional<Duration> waitReconnectTimer() {
    if (!h.loop.runUntil([&] { return h.loop.timerCount() > 0 && *h.loop.nextTimerDelay() < seconds(10); })) return std::nullopt;
    return h.loop.nextTimerDelay();
  }

  FakeBackend backend;
  FakeRealtimeServer realtime;
  GatewayHarness h{testing::clientOptions(backend.url(), realtime.url())};
  std::vector<Rows> deliveries;
  std::exception_ptr failure;
};

TEST_F(GatewayStream, JoinsFetchesAndAppliesChangesThroughTheFilters) {
  const SupabaseQuery query = SupabaseQuery()
                                  .withFilter({"status", FilterType::equals, "active"})
                                  .withFilter({"score", FilterType::gt, 3})
                                  .withOrderBy("created_at", true)
                                  .withLimit(10);
  auto sub = start(query);
  ASSERT_TRUE(waitDeliveries(1));
  EXPECT_EQ(ids(deliveries[0]), std::vector<std::string>{"s1"});

  const auto targets = realtime.upgradeTargets();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0], std::string("/realtime/v1/websocket?apikey=") + kAnonKey + "&vsn=1.0.0");
  const auto joins = realtime.receivedEvents("phx_join");
  ASSERT_EQ(joins.size(), 1u);
  const auto& join = joins[0].message;
  EXPECT_EQ(join["topic"].get<std::string>().rfind("realtime:public:strategies:", 0), 0u);
  EXPECT_EQ(join["payload"]["config"]["postgres_changes"].dump(), R"([{"event":"*","schema":"public","table":"strategies"}])");
  EXPECT_EQ(join["payload"]["access_token"], kAnonKey);
  EXPECT_EQ(join["ref"], join["join_ref"]);
  // Filters stay on the client; ordering and limit go to the first fetch.
  const auto fetch = backend.requestsTo("GET", "/rest/v1/strategies").at(0);
  EXPECT_EQ(fetch.params, (std::vector<std::pair<std::string, std::string>>{
                              {"select", "*"}, {"order", "created_at.desc.nullslast"}, {"limit", "10"}}));

  // A score given as text cannot be compared with 3: that row does not match, the stream goes on.
  realtime.pushChange("INSERT", {{"id", "s3"}, {"status", "active"}, {"score", "high"}, {"created_at", "2024-01-03"}});
  ASSERT_TRUE(waitDeliveries(2));
  EXPECT_EQ(ids(deliveries[1]), std::vector<std::string>{"s1"});
  realtime.pushChange("INSERT", {{"id", "s4"}, {"status", "active"}, {"score", 9}, {"created_at", "2024-01-05"}});
  ASSERT_TRUE(waitDeliveries(3));
  EXPECT_EQ(ids(deliveries[2]), (std::vector<std::string>{"s4", "s1"}));
  realtime.pushChange("DELETE", Json::object(), {{"id", "s1"}});
  ASSERT_TRUE(waitDeliveries(4));
  EXPECT_EQ(ids(deliveries[3]), std::vector<std::string>{"s4"});
  realtime.pushChange("UPDATE", {{"id", "s4"}, {"status", "paused"}, {"score", 9}, {"created_at", "2024-01-05"}}, {{"id", "s4"}});
  ASSERT_TRUE(waitDeliveries(5));
  EXPECT_TRUE(deliveries[4].empty());

  EXPECT_EQ(realtime.connectionCount(), 1);
  EXPECT_EQ(h.logs.count(LogLevel::warn) + h.logs.count(LogLevel::error), 0u);
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Connecting to 'strategies' for user: guest"), 1u);
  EXPECT_EQ(h.logs.count(LogLevel::debug, "No active session (connecting as guest/anon)"), 1u);
}

// The hosted server sends a change once per socket, naming in `ids` every binding it is for: a
// channel takes only those that name the binding its join reply confirmed.
TEST_F(GatewayStream, TakesOnlyTheChangesThatNameItsBinding) {
  auto sub = start();
  ASSERT_TRUE(waitDeliveries(1));
  const Json topic = realtime.receivedEvents("phx_join").back().message["topic"];
  const auto change = [&](const char* id, Json ids) {
    Json data{{"schema", "public"}, {"table", "strategies"}, {"commit_timestamp", "2024-01-01T00:00:00Z"},
              {"type", "INSERT"}, {"record", {{"id", id}}}, {"old_record", Json::object()},
              {"columns", Json::array()}, {"errors", nullptr}};
    Json payload{{"data", data}};
    if (!ids.is_null()) payload["ids"] = std::move(ids);
    return Json{{"topic", topic}, {"event", "postgres_changes"}, {"payload", payload}, {"ref", nullptr}};
  };
  realtime.pushRaw(change("other-binding", Json::array({4242})));
  realtime.pushRaw(change("no-ids", nullptr));
  realtime.pushRaw(change("ids-as-text", Json::array({"31337"})));
  realtime.pushRaw(change("several", Json::array({4242, 31337})));
  ASSERT_TRUE(waitDeliveries(2));
  EXPECT_EQ(ids(deliveries[1]), (std::vector<std::string>{"s1", "s2", "several"}));
  realtime.pushChange("INSERT", {{"id", "s5"}});
  ASSERT_TRUE(waitDeliveries(3));
  EXPECT_EQ(ids(deliveries[2]), (std::vector<std::string>{"s1", "s2", "several", "s5"}));
}

// A join reply that confirms another binding than the one asked for is a failed join, as the
// hosted client takes it: the channel leaves and the stream tries again.
TEST_F(GatewayStream, AJoinReplyWithAnotherBindingFailsTheJoin) {
  realtime.enqueueJoinReply({{"status", "ok"},
                             {"response", {{"postgres_changes", Json::array({{{"id", 7}, {"event", "*"},
                                                                               {"schema", "public"},
                                                                               {"table", "notifications"}}})}}}});
  auto sub = start();
  const auto pause = waitReconnectTimer();
  ASSERT_TRUE(pause.has_value());
  EXPECT_TRUE(deliveries.empty());
  ASSERT_TRUE(h.loop.runUntil([&] { return realtime.receivedEvents("phx_leave").size() == 1; }));
  h.loop.fireNextTimer();
  ASSERT_TRUE(waitDeliveries(1));
  EXPECT_EQ(realtime.receivedEvents("phx_join").size(), 2u);
}

TEST_F(GatewayStream, ReconnectsAfterEachKindOfEnding) {
  struct Case {
    const char* what;
    std::function<void(FakeRealtimeServer&)> end;
    Duration pause;
    const char* line;
  };
  const Case cases[] = {
      {"closed normally", [](FakeRealtimeServer& s) { s.closeNewest(1000); }, seconds(1),
       "Supabase stream closed unexpectedly [strategies]. Reconnecting..."},
      {"closed with 1006", [](FakeRealtimeServer& s) { s.dropNewest(); }, seconds(3),
       "Supabase stream connection dropped [strategies] (transient network/sleep disconnect). Reconnecting..."},
      {"closed with a server error code", [](FakeRealtimeServer& s) { s.closeNewest(1011); }, seconds(3),
       "Supabase stream connection dropped [strategies]"},
      {"channel error", [](FakeRealtimeServer& s) {
         const auto joins = s.receivedEvents("phx_join");
         s.pushRaw({{"topic", joins.back().message["topic"]}, {"event", "phx_error"}, {"payload", Json::object()}, {"ref", nullptr}});
       }, seconds(3), "Supabase stream connection dropped [strategies]"},
  };
  auto sub = start();
  ASSERT_TRUE(waitDeliveries(1));
  int connections = 1;
  for (const auto& c : cases) {
    c.end(realtime);
    const auto pause = waitReconnectTimer();
    ASSERT_TRUE(pause.has_value()) << c.what;
    EXPECT_EQ(*pause, c.pause) << c.what;
    EXPECT_EQ(h.logs.count(LogLevel::warn, c.line), 1u) << c.what;
    h.loop.fireNextTimer();
    ++connections;
    const std::size_t before = deliveries.size();
    ASSERT_TRUE(h.loop.runUntil([&] { return realtime.connectionCount() == connections && deliveries.size() > before; }))
        << c.what;
    h.logs.entries.clear();
  }
  EXPECT_EQ(realtime.receivedEvents("phx_join").size(), 5u);
  EXPECT_FALSE(failure);
}

TEST_F(GatewayStream, ExpiredTokenReplyRefreshesTheSessionAndRejoinsWithTheNewToken) {
  AuthSession session;
  session.accessToken = "old-token";
  session.refreshToken = "refresh-1";
  session.expiresAt = h.loop.now().add(hours(1));
  session.user.id = "u1";
  h.client->setSession(session);
  backend.setHandler("POST", "/auth/v1/token", [](const auto&) {
    return Reply{200, R"({"access_token":"new-token","token_type":"bearer","expires_in":3600,"refresh_token":"refresh-2","user":{"id":"u1","email":"u1@example.com"}})"};
  });
  realtime.enqueueJoinReply({{"status", "error"}, {"response", {{"reason", "InvalidJWTToken: Token has expired 12 seconds ago"}}}});

  auto sub = start();
  const auto pause = waitReconnectTimer();
  ASSERT_TRUE(pause.has_value());
  EXPECT_EQ(*pause, seconds(3));
  EXPECT_EQ(h.logs.count(LogLevel::info, "Supabase stream token expired [strategies]. Refreshing session..."), 1u);
  EXPECT_EQ(h.logs.count(LogLevel::info, "Session refreshed successfully"), 1u);
  const auto refreshes = backend.requestsTo("POST", "/auth/v1/token");
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].param("grant_type"), "refresh_token");
  EXPECT_EQ(refreshes[0].body, R"({"refresh_token":"refresh-1"})");
  EXPECT_EQ(refreshes[0].header("apikey"), kAnonKey);
  EXPECT_TRUE(deliveries.empty());

  h.loop.fireNextTimer();
  ASSERT_TRUE(waitDeliveries(1));
  const auto joins = realtime.receivedEvents("phx_join");
  ASSERT_EQ(joins.size(), 2u);
  EXPECT_EQ(joins[0].message["payload"]["access_token"], "old-token");
  EXPECT_EQ(joins[1].message["payload"]["access_token"], "new-token");
  EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/strategies").back().header("authorization"), "Bearer new-token");

  // A later token is pushed to the joined channel.
  session.accessToken = "third-token";
  h.client->setSession(session);
  ASSERT_TRUE(h.loop.runUntil([&] { return !realtime.receivedEvents("access_token").empty(); }));
  const auto push = realtime.receivedEvents("access_token").at(0).message;
  EXPECT_EQ(push["payload"]["access_token"], "third-token");
  EXPECT_EQ(push["topic"], joins[1].message["topic"]);
}

TEST_F(GatewayStream, SessionExpiredBeforeConnectingIsRefreshedFirst) {
  AuthSession session;
  session.accessToken = "stale";
  session.refreshToken = "refresh-1";
  session.expiresAt = h.loop.now().subtract(seconds(5));
  h.client->setSession(session);
  backend.setHandler("POST", "/auth/v1/token", [](const auto&) {
    return Reply{200, R"({"access_token":"fresh","refresh_token":"refresh-2","expires_in":3600,"user":{"id":"u1"}})"};
  });
  auto sub = start();
  ASSERT_TRUE(waitDeliveries(1));
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Token is expired, requesting refresh..."), 1u);
  EXPECT_EQ(h.logs.count(LogLevel::info, "Token refreshed successfully."), 1u);
  EXPECT_EQ(realtime.receivedEvents("phx_join").at(0).message["payload"]["access_token"], "fresh");
  for (const auto& line : h.logs.messages(LogLevel::debug)) EXPECT_FALSE(contains(line, "stale")) << line;
}

TEST_F(GatewayStream, UnansweredHeartbeatCountsAsADroppedConnection) {
  auto sub = start();
  ASSERT_TRUE(waitDeliveries(1));
  ASSERT_EQ(h.loop.nextTimerDelay(), seconds(25));
  h.loop.fireNextTimer();
  ASSERT_TRUE(h.loop.runUntil([&] { return realtime.receivedEvents("heartbeat").size() == 1; }));
  EXPECT_EQ(realtime.receivedEvents("heartbeat")[0].message["topic"], "phoenix");
  // The server sends the change after its reply, so once the change is here the reply is too.
  realtime.pushChange("INSERT", {{"id", "s9"}});
  ASSERT_TRUE(waitDeliveries(2));
  realtime.ignoreHeartbeats(true);
  h.loop.fireNextTimer();  // the first was answered: this sends the next one
  ASSERT_TRUE(h.loop.runUntil([&] { return realtime.receivedEvents("heartbeat").size() == 2; }));
  EXPECT_EQ(h.logs.count(LogLevel::warn), 0u);
  h.loop.fireNextTimer();  // unanswered: the connection is given up
  const auto pause = waitReconnectTimer();
  ASSERT_TRUE(pause.has_value());
  EXPECT_EQ(*pause, seconds(3));
  EXPECT_EQ(h.logs.count(LogLevel::warn, "Supabase stream connection dropped [strategies]"), 1u);
  ASSERT_TRUE(h.loop.runUntil([&] { return realtime.closedCount() == 1; }));
}

TEST_F(GatewayStream, CancelLeavesAndDeliversNothingMore) {
  auto sub = start();
  ASSERT_TRUE(waitDeliveries(1));
  sub.cancel();
  EXPECT_FALSE(sub.isActive());
  ASSERT_TRUE(h.loop.runUntil([&] { return realtime.closedCount() == 1; }));
  EXPECT_EQ(realtime.receivedEvents("phx_leave").size(), 1u);
  EXPECT_EQ(h.loop.timerCount(), 0u);
  EXPECT_EQ(deliveries.size(), 1u);
}

// A fixed sequence of random draws, so that the jittered pauses are known.
std::function<double()> draws(std::vector<double> values) {
  auto next = std::make_shared<std::size_t>(0);
  return [values, next] { return values[(*next)++ % values.size()]; };
}

TEST(GatewayStreamBackoff, PlainPausesFirstThenDoublingToTheCapWithJitter) {
  // Nothing listens: every attempt fails at once, as with a server that accepts and drops.
  const int port = testing::closedPort();
  const std::string base = "127.0.0.1:" + std::to_string(port);
  GatewayHarness h(testing::clientOptions("http://" + base, "ws://" + base + "/realtime/v1/websocket"));
  StreamBackoff backoff;
  backoff.plainAttempts = 3;
  backoff.cap = seconds(60);
  backoff.jitter = 0.5;
  backoff.random = draws({0.0, 0.5, 1.0, 0.2});
  h.gateway.setStreamBackoff(backoff);
  auto sub = h.gateway.stream<Json>(gatewayStreamIdentity, "strategies", {"id"}, std::nullopt, [](Rows) {});
  std::vector<Duration> pauses;
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(h.loop.runUntil([&] { return h.loop.timerCount() > 0; })) << i;
    pauses.push_back(*h.loop.nextTimerDelay());
    h.loop.fireNextTimer();
  }
  // 3 s three times as before; then 6, 12, 24, 48 s and the 60 s cap, each shortened by
  // jitter × draw (draws 0, .5, 1, .2, 0, .5).
  const std::vector<Duration> expected{seconds(3),         seconds(3),        seconds(3),
                                       seconds(6),         milliseconds(9000), seconds(12),
                                       milliseconds(43200), seconds(60),       seconds(45)};
  EXPECT_EQ(pauses, expected);
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Retrying stream [strategies] in 3 seconds..."), 3u);
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Retrying stream [strategies] in 43.200 seconds..."), 1u);
  sub.cancel();
  EXPECT_EQ(h.loop.timerCount(), 0u);
}

TEST_F(GatewayStream, BackoffStartsAgainAfterAConnectionThatStayedUp) {
  StreamBackoff backoff;
  backoff.plainAttempts = 3;
  backoff.stableAfter = seconds(10);
  backoff.random = draws({0.5});
  h.gateway.setStreamBackoff(backoff);
  auto sub = start();
  std::vector<Duration> pauses;
  const auto dropAndReconnect = [&] {
    const std::size_t before = deliveries.size();
    const int connections = realtime.connectionCount();
    realtime.dropNewest();
    const auto pause = waitReconnectTimer();
    ASSERT_TRUE(pause.has_value());
    pauses.push_back(*pause);
    h.loop.fireNextTimer();
    ASSERT_TRUE(h.loop.runUntil([&] { return realtime.connectionCount() == connections + 1 && deliveries.size() > before; }));
  };
  ASSERT_TRUE(waitDeliveries(1));
  for (int i = 0; i < 4; ++i) dropAndReconnect();
  // Up for 11 s (the heartbeat comes at 25 s): the next drop waits the plain pause again.
  h.loop.advance(seconds(11));
  dropAndReconnect();
  EXPECT_EQ(pauses, (std::vector<Duration>{seconds(3), seconds(3), seconds(3), milliseconds(4500), seconds(3)}));
  EXPECT_FALSE(failure);
}

TEST(GatewayStreamWithoutClient, EndsWithTheStateError) {
  ManualEventLoop loop;
  testing::LogRecorder logs;
  SupabaseService gateway(loop, logs.sink());
  std::exception_ptr failure;
  auto sub = gateway.stream<Json>(gatewayStreamIdentity, "strategies", {"id"}, std::nullopt, [](Rows) {},
                                  [&](std::exception_ptr e) { failure = e; });
  ASSERT_TRUE(loop.runUntil([&] { return failure != nullptr; }));
  EXPECT_THROW(std::rethrow_exception(failure), StateError);
  EXPECT_FALSE(sub.isActive());
  EXPECT_EQ(loop.timerCount(), 0u);
}

}  // namespace
}  // namespace zedevid
