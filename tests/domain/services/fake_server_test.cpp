// The loopback server the test stand-ins share, through the system's HTTP transport: how it picks a
// route, what it records of a request, and a held reply that goes out only when the test says so.

#include <gtest/gtest.h>

#include <deque>

#include "domain/services/http_transport.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_server.h"

namespace zedevid {
namespace {

using testing::Fault;
using testing::FaultReply;
using testing::FakeServer;

class LoopbackServer : public ::testing::Test {
 protected:
  // Sends a GET of `target` and returns its outcome once it completes.
  std::optional<Outcome<HttpResponse>>& get(const std::string& target, HttpHeaders headers = {}) {
    auto& slot = outcomes.emplace_back();
    HttpRequest request;
    request.url = server.url() + target;
    request.headers = std::move(headers);
    transport.send(std::move(request), [&slot](Outcome<HttpResponse> o) { slot.emplace(std::move(o)); });
    return slot;
  }

  FakeServer server;
  NetworkThread network;
  ManualEventLoop loop;
  HttpTransport transport{network, loop};
  std::deque<std::optional<Outcome<HttpResponse>>> outcomes;
};

TEST_F(LoopbackServer, RoutesByMethodAndPathAndRecordsTheRequest) {
  const auto named = [](const char* name) {
    return [name](const FakeServer::Request& r) {
      return FakeServer::Reply{200, std::string(name) + " " + r.query("q").value_or("-"), {{"X-Route", name}}};
    };
  };
  server.route("GET", "/api/*", named("prefix"));
  server.route("GET", "/api/v3/*", named("longer prefix"));
  server.route("*", "/api/v3/klines", named("any method"));
  server.route("GET", "/api/v3/klines", named("exact"));
  const struct {
    const char* target;
    int status;
    const char* body;
  } cases[] = {
      {"/api/v3/klines?q=a%20b%2Bc&q=second", 200, "exact a b+c"},
      {"/api/v3/exchangeInfo", 200, "longer prefix -"},
      {"/api/other?x=1&q=", 200, "prefix "},
      {"/elsewhere", 404, R"({"error":"no route"})"},
  };
  for (const auto& c : cases) {
    auto& outcome = get(c.target, {{"X-Probe", "1"}});
    ASSERT_TRUE(loop.runUntil([&] { return outcome.has_value(); })) << c.target;
    ASSERT_TRUE(outcome->ok()) << c.target;
    EXPECT_EQ(outcome->value().status, c.status) << c.target;
    EXPECT_EQ(outcome->value().body, c.body) << c.target;
  }
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].path, "/api/v3/klines");
  EXPECT_EQ(seen[0].target, "/api/v3/klines?q=a%20b%2Bc&q=second");
  EXPECT_EQ(seen[0].header("x-probe"), "1");
  EXPECT_EQ(seen[0].query("missing"), std::nullopt);
  // One pooled connection carried them all.
  EXPECT_EQ(server.connectionCount(), 1);
  EXPECT_EQ(seen[3].connection, 1);
  EXPECT_EQ(seen[3].onConnection, 4);
}

TEST_F(LoopbackServer, AHeldReplyGoesOutWhenReleasedAndScriptsComeBeforeTheRoute) {
  server.route("GET", "/slow", [](const FakeServer::Request&) { return FakeServer::Reply{200, "from the route", {}}; });
  server.script("GET", "/slow", {503, "held", {{"Retry-After", "3"}}, Fault::held});
  auto& held = get("/slow");
  ASSERT_TRUE(loop.runUntil([&] { return server.count("GET", "/slow") == 1; }));
  // The reply cannot have come: nothing has released it.
  loop.runPending();
  EXPECT_FALSE(held.has_value());
  server.releaseHeld();
  ASSERT_TRUE(loop.runUntil([&] { return held.has_value(); }));
  ASSERT_TRUE(held->ok());
  EXPECT_EQ(held->value().status, 503);
  EXPECT_EQ(held->value().body, "held");
  EXPECT_EQ(held->value().header("retry-after"), "3");

  // The script is used up: the route answers, on the same connection.
  auto& next = get("/slow");
  ASSERT_TRUE(loop.runUntil([&] { return next.has_value(); }));
  ASSERT_TRUE(next->ok());
  EXPECT_EQ(next->value().body, "from the route");
  EXPECT_EQ(server.connectionCount(), 1);
}

}  // namespace
}  // namespace zedevid
