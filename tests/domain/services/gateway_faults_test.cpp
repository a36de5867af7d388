// Transport faults against real local servers: which operations run again, after which pauses on
// the loop's clock, and that a write that may have reached the server is never sent twice.

#include <gtest/gtest.h>

#include "domain/services/backend_exception.h"
#include "support/backend/fake_backend.h"
#include "support/backend/fault_server.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::FakeBackend;
using testing::Fault;
using testing::FaultReply;
using testing::FaultServer;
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


// ---------------------------------------------------------------------------------------------
// The fault table: every write, after two reads that leave a pooled keep-alive connection behind,
// meets each fault once. Nothing may send it a second time: not the gateway, and not the HTTP
// library, which by itself resends a request whose pooled connection dies before a reply byte.

struct WriteCase {
  const char* what;
  const char* method;
  const char* path;
  std::function<std::exception_ptr(GatewayHarness&)> run;
};

template <typename T>
std::exception_ptr errorOf(const Outcome<T>& r) {
  return r.ok() ? nullptr : r.error();
}

const WriteCase kWrites[] = {
    {"insert", "POST", "/rest/v1/orders",
     [](GatewayHarness& h) {
       return errorOf(h.await<Rows>([&](auto done) { h.gateway.insert<Json>(identity, "orders", Json{{"size", 1}}, done); }));
     }},
    {"update", "PATCH", "/rest/v1/orders",
     [](GatewayHarness& h) {
       return errorOf(h.await<Rows>([&](auto done) {
         h.gateway.update<Json>(identity, "orders/o1", Json{{"size", 2}}, std::nullopt, done);
       }));
     }},
    {"delete", "DELETE", "/rest/v1/orders",
     [](GatewayHarness& h) {
       return errorOf(h.await<Rows>([&](auto done) { h.gateway.remove<Json>(identity, "orders/o1", std::nullopt, done); }));
     }},
    {"rpc", "POST", "/rest/v1/rpc/place_order",
     [](GatewayHarness& h) {
       return errorOf(h.await<Rows>([&](auto done) { h.gateway.rpc<Json>(identity, "place_order", Json{{"size", 1}}, done); }));
     }},
    {"rpcScalar", "POST", "/rest/v1/rpc/next_ticket",
     [](GatewayHarness& h) {
       return errorOf(h.await<Json>([&](auto done) { h.gateway.rpcScalar<Json>("next_ticket", Json::object(), done); }));
     }},
    {"function", "POST", "/functions/v1/close-position",
     [](GatewayHarness& h) {
       return errorOf(h.await<FunctionResponse>([&](auto done) { h.gateway.invokeFunction("close-position", Json{{"id", 1}}, done); }));
     }},
};

struct FaultCase {
  const char* what;
  FaultReply reply;
};

const FaultCase kFaults[] = {
    {"closed after the request, before a reply byte", {200, "[]", {}, Fault::closeBeforeReply}},
    {"reset after the request, before a reply byte", {200, "[]", {}, Fault::resetBeforeReply}},
    {"closed halfway through the reply", {200, R"([{"id":"o1","size":1}])", {}, Fault::closeMidReply}},
    {"reset halfway through the reply", {200, R"([{"id":"o1","size":1}])", {}, Fault::resetMidReply}},
    {"no reply within the time-out", {200, "[]", {}, Fault::hang}},
    {"503 reply", {503, R"({"message":"upstream unavailable"})", {}, Fault::none}},
};

SupabaseClientOptions faultOptions(const FaultServer& server) {
  auto options = testing::clientOptions(server.url());
  // Only the hanging reply waits this long.
  options.requestTimeout = milliseconds(1000);
  return options;
}

// Two reads, so that the test knows the client keeps and reuses a connection to this server.
void leavePooledConnection(GatewayHarness& h, FaultServer& server) {
  for (int i = 0; i < 2; ++i) {
    auto r = h.await<Rows>([&](auto done) { h.gateway.select<Json>(identity, "orders", done); });
    ASSERT_TRUE(r.ok()) << errorText(r.error());
  }
  const auto reads = server.requestsTo("GET", "/rest/v1/orders");
  ASSERT_EQ(reads.size(), 2u);
  ASSERT_EQ(reads[1].connection, reads[0].connection);
  ASSERT_EQ(reads[1].onConnection, 2);
}

TEST(GatewayFaults, EveryWriteReachesTheServerOnceInEveryFault) {
  for (const auto& w : kWrites) {
    for (const auto& f : kFaults) {
      SCOPED_TRACE(std::string(w.what) + ", " + f.what);
      FaultServer server;
      GatewayHarness h(faultOptions(server));
      leavePooledConnection(h, server);
      server.enqueue(w.method, w.path, f.reply);
      const std::exception_ptr error = w.run(h);
      EXPECT_TRUE(error) << "the caller was told success";
      const auto sent = server.requestsTo(w.method, w.path);
      EXPECT_EQ(sent.size(), 1u);
      if (!sent.empty() && std::string(w.method) != "DELETE") {
        EXPECT_FALSE(sent[0].body.empty());
      }
      EXPECT_TRUE(h.loop.scheduledDelays().empty());
      EXPECT_EQ(h.logs.count(LogLevel::warn, "Retrying"), 0u);
    }
  }
}

TEST(GatewayFaults, ReadOnAPooledConnectionThatDiesIsSentAgain) {
  // The same fault on a read: sending it again is harmless, and the caller gets the rows.
  FaultServer server;
  GatewayHarness h(faultOptions(server));
  leavePooledConnection(h, server);
  server.enqueue("GET", "/rest/v1/orders", {200, "[]", {}, Fault::closeBeforeReply});
  server.enqueue("GET", "/rest/v1/orders", {200, R"([{"id":"o1"}])", {}, Fault::none});
  auto r = h.await<Rows>([&](auto done) { h.gateway.select<Json>(identity, "orders", done); });
  ASSERT_TRUE(r.ok()) << errorText(r.error());
  EXPECT_EQ(r.value().at(0)["id"], "o1");
  EXPECT_EQ(server.count("GET", "/rest/v1/orders"), 4u);
}

// ---------------------------------------------------------------------------------------------
// Error replies without a database code of the family's table go by their status.

TEST(GatewayFaults, StatusRepliesMapToFamilyMembers) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    const char* member;
    std::optional<Duration> retryAfter;
  };
  const Case cases[] = {
      {"401 expired token, signed out", 401, R"({"code":"PGRST301","message":"JWT expired"})", {}, "UnauthenticatedException", {}},
      {"401 without a body", 401, "", {}, "UnauthenticatedException", {}},
      {"403 without a code", 403, R"({"message":"forbidden"})", {}, "PermissionException", {}},
      {"403 with the database's privilege code", 403, R"({"code":"42501","message":"permission denied for table orders"})", {},
       "InsufficientPrivilegeException", {}},
      {"429 with seconds", 429, R"({"message":"too many requests"})", {{"Retry-After", "7"}}, "ResourceExhaustedException", seconds(7)},
      {"429 with a date", 429, R"({"message":"slow down"})", {{"Retry-After", "Mon, 01 Jan 2024 00:01:30 GMT"}},
       "ResourceExhaustedException", seconds(90)},
      {"429 without a wait", 429, R"({"message":"slow down"})", {}, "ResourceExhaustedException", {}},
      {"503 gateway code", 503, R"({"code":"PGRST002","message":"Could not query the database for the schema cache"})", {},
       "UnavailableException", {}},
      {"500 unknown state", 500, R"({"code":"XX000","message":"internal error"})", {}, "UnavailableException", {}},
      {"502 text body", 502, "Bad Gateway", {}, "UnavailableException", {}},
      {"500 with a state of the table", 500, R"({"code":"57014","message":"canceling statement due to statement timeout"})", {},
       "QueryCanceledException", {}},
      {"409 unique violation", 409, R"({"code":"23505","message":"duplicate key value violates unique constraint \"orders_pkey\""})", {},
       "UniqueViolationException", {}},
      {"400 other gateway code", 400, R"({"code":"PGRST100","message":"failed to parse filter"})", {}, "SupabaseException", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultServer server;
    GatewayHarness h(faultOptions(server));
    server.enqueue("POST", "/rest/v1/orders", {c.status, c.body, c.headers, Fault::none});
    auto r = h.await<Rows>([&](auto done) { h.gateway.insert<Json>(identity, "orders", Json{{"size", 1}}, done); });
    ASSERT_FALSE(r.ok());
    try {
      std::rethrow_exception(r.error());
    } catch (const BackendException& e) {
      EXPECT_EQ(e.httpStatus(), c.status);
      EXPECT_EQ(e.retryAfter(), c.retryAfter);
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(e.toAppException()->typeName(), c.member);
      ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(server.count("POST", "/rest/v1/orders"), 1u);
    EXPECT_TRUE(h.loop.scheduledDelays().empty());
    EXPECT_EQ(h.logs.count(LogLevel::info, "Refreshing session"), 0u);
  }
}

AuthSession signedIn(const std::string& token) {
  AuthSession s;
  s.accessToken = token;
  s.refreshToken = "refresh-1";
  s.user.id = "u1";
  return s;
}

const char* kRefreshReply =
    R"({"access_token":"new-token","token_type":"bearer","expires_in":3600,"refresh_token":"refresh-2","user":{"id":"u1"}})";

TEST(GatewayFaults, RefusedTokenRefreshesTheSessionOnceAndRunsAgain) {
  const std::string expired = R"({"code":"PGRST301","message":"JWT expired"})";
  {
    SCOPED_TRACE("the new token is accepted");
    FaultServer server;
    GatewayHarness h(faultOptions(server));
    h.client->setSession(signedIn("old-token"));
    server.enqueue("POST", "/rest/v1/orders", {401, expired, {}, Fault::none});
    server.enqueue("POST", "/rest/v1/orders", {201, R"([{"id":"o1"}])", {}, Fault::none});
    server.enqueue("POST", "/auth/v1/token", {200, kRefreshReply, {}, Fault::none});
    auto r = h.await<Rows>([&](auto done) { h.gateway.insert<Json>(identity, "orders", Json{{"size", 1}}, done); });
    ASSERT_TRUE(r.ok()) << errorText(r.error());
    EXPECT_EQ(server.count("POST", "/rest/v1/orders"), 2u);
    EXPECT_EQ(server.count("POST", "/auth/v1/token"), 1u);
    EXPECT_EQ(h.client->currentSession()->accessToken, "new-token");
    EXPECT_EQ(h.logs.count(LogLevel::info, "Supabase access token refused [orders]. Refreshing session..."), 1u);
    EXPECT_EQ(h.logs.count(LogLevel::error), 0u);
    EXPECT_TRUE(h.loop.scheduledDelays().empty());
  }
  {
    SCOPED_TRACE("refused again: reported after one refresh");
    FaultServer server;
    GatewayHarness h(faultOptions(server));
    h.client->setSession(signedIn("old-token"));
    server.enqueue("PATCH", "/rest/v1/orders", {401, expired, {}, Fault::none});
    server.enqueue("PATCH", "/rest/v1/orders", {401, expired, {}, Fault::none});
    server.enqueue("POST", "/auth/v1/token", {200, kRefreshReply, {}, Fault::none});
    auto r = h.await<Rows>([&](auto done) {
      h.gateway.update<Json>(identity, "orders/o1", Json{{"size", 2}}, std::nullopt, done);
    });
    ASSERT_FALSE(r.ok());
    try {
      std::rethrow_exception(r.error());
    } catch (const BackendException& e) {
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(e.toAppException()->typeName(), "UnauthenticatedException");
      ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(server.count("PATCH", "/rest/v1/orders"), 2u);
    EXPECT_EQ(server.count("POST", "/auth/v1/token"), 1u);
    EXPECT_EQ(h.logs.count(LogLevel::error, "Supabase Error [orders/o1]"), 1u);
  }
  {
    SCOPED_TRACE("the refresh fails: the refusal is reported");
    FaultServer server;
    GatewayHarness h(faultOptions(server));
    h.client->setSession(signedIn("old-token"));
    server.enqueue("GET", "/rest/v1/orders", {401, expired, {}, Fault::none});
    server.enqueue("POST", "/auth/v1/token", {400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})", {}, Fault::none});
    auto r = h.await<Rows>([&](auto done) { h.gateway.select<Json>(identity, "orders", done); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(server.count("GET", "/rest/v1/orders"), 1u);
    EXPECT_EQ(h.logs.count(LogLevel::error, "Failed to refresh session: "), 1u);
    EXPECT_EQ(h.logs.count(LogLevel::error, "Supabase Error [orders]"), 1u);
  }
}

}  // namespace
}  // namespace zedevid
