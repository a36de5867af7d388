// The emergency stop's direct broker path against the loopback brokers (signatures checked there)
// with a silent runner on the development backend: which broker, key and answer give which outcome,
// which incident row, and which requests; no key or secret ever reaches the incident.

#include <nlohmann/json.hpp>

#include "app/features/brokers/application/broker_service.h"
#include "app/features/runner/application/emergency_failover_service.h"
#include "app/support/counting_sender.h"
#include "domain/core/crypto.h"
#include "domain/services/http_transport.h"
#include "domain/services/network_thread.h"
#include "runner_backend_fixture.h"
#include "support/fakes/fake_broker_failover.h"

namespace zedevid::runner_backend {
namespace {

// Drives EmergencyFailoverService with a runner that stays silent or obeys, and compares the
// returned result with the database rows, the logs and the requests the fake brokers counted. Each
// case stores a key, sets the record's broker and environment, starts the stop and turns the loop
// until the callback answers. The service first asks the runner and goes to the broker only when
// the runner does not react, so the stop command stays on record even when the broker path
// succeeds. Fakes and logs live for the whole test, so request counts are taken as differences.
class RunnerFailoverBackend : public RunnerBackendFixture {
 protected:
  void SetUp() override {
    RunnerBackendFixture::SetUp();
    // When the base has skipped, the writer, commands and clock passed on below are not to be
    // relied on.
    if (IsSkipped()) return;
    transport = std::make_unique<HttpTransport>(network, loop);
    curl = std::make_unique<CurlHttpSender>(*transport);
    counting = std::make_unique<testing::CountingSender>(*curl);
    // The fakes check signatures against these values, so they must match what storeKey puts in
    // the store in each case.
    brokers.setBinanceKeys({"bin-key", "bin-secret"});
    brokers.setBybitKeys({"byb-key", "byb-secret"});
    brokers.setIgAccount("ig-user", "ig-password", "ig-app-key");
    FailoverHosts hosts;
    // The live hosts lead nowhere: a request there fails, so reaching one shows in the outcome.
    hosts.binanceLive = hosts.bybitLive = "http://127.0.0.1:9";
    hosts.igLive = "http://127.0.0.1:9/gateway/deal";
    hosts.binanceTest = hosts.bybitTest = brokers.url();
    hosts.igDemo = brokers.igGateway();
    failover = std::make_unique<EmergencyFailoverService>(*writer, *commands, &secrets, *counting, *clock, hosts);
  }
  void TearDown() override {
    // The service goes first, as it holds references to the sender and to the base's objects.
    failover.reset();
    transport.reset();
    RunnerBackendFixture::TearDown();
  }
  void storeKey(SupportedBroker broker, bool demo, const Json& roles) {
    // Uses the same name the broker service gives a device copy, made of user, broker and mode. A
    // key stored under the other mode would not be found, and the case would end as one without a
    // key.
    secrets.write(userSecretKey(userId, BrokerService::secretName(broker, demo)), roles.dump());
  }

  // Declared before the transport, so the thread is still there when the transport is destroyed.
  NetworkThread network;
  std::unique_ptr<HttpTransport> transport;
  std::unique_ptr<CurlHttpSender> curl;
  std::unique_ptr<testing::CountingSender> counting;
  testing::FakeBrokerFailover brokers;
  MemoryCredentialStore secrets;
  std::unique_ptr<EmergencyFailoverService> failover;
};

TEST_F(RunnerFailoverBackend, EachBrokerAndAnswerGivesItsOutcomeIncidentAndRequests) {
  struct Case {
    const char* what;
    std::string broker;
    std::string env;
    bool keys;
    std::function<void(testing::FakeBrokerFailover&)> script;
    // Set when the scripted request never completes; it changes both the market list and the rule
    // for moving the clock.
    bool hangs;
    FailoverOutcome outcome;
    const char* incident;
    // The name the fake counts under, not always the record's: "igGroup" is counted as "ig".
    // Kraken has no fake of its own and checks that binance got nothing.
    std::string signedBroker;
    // Requests added by this case alone. Two stands for one per market, so a refusal of the first
    // market with 403 shows as one: the second is not tried.
    int signedRequests;
    const char* messagePart;
  };
  const std::vector<Case> cases{
      {"binance cancels both", "binance", "demo", true, {}, false, FailoverOutcome::failoverSuccess, "FAILOVER_EXECUTED",
       "binance", 2, "cancelled the strategy's open orders directly on BINANCE"},
      {"binance -2011", "binance", "testnet", true, [](auto& b) { b.setBinanceEmpty("ETHUSDT"); }, false,
       FailoverOutcome::failoverSuccess, "FAILOVER_EXECUTED", "binance", 2, "directly on BINANCE"},
      {"Demo is a test account", "binance", " Demo", true, {}, false, FailoverOutcome::failoverSuccess, "FAILOVER_EXECUTED",
       "binance", 2, "directly on BINANCE"},
      {"binance without keys", "binance", "demo", false, {}, false, FailoverOutcome::failoverFailed, "FAILOVER_FAILED",
       "binance", 0, "no API key stored on this device"},
      {"binance 403", "binance", "demo", true,
       [](auto& b) { b.server().script("DELETE", "/api/v3/openOrders", {403, R"({"code":-2015,"msg":"refused"})"}); }, false,
       FailoverOutcome::failoverFailed, "FAILOVER_FAILED", "binance", 1, "BTCUSDT: HTTP 403: refused"},
      {"binance silent", "binance", "demo", true,
       [](auto& b) { b.server().script("DELETE", "/api/v3/openOrders", {200, "[]", {}, testing::Fault::hang}); }, true,
       FailoverOutcome::failoverFailed, "FAILOVER_FAILED", "binance", 0, "The broker did not answer within 4s"},
      {"bybit cancels both", "bybit", "demo", true, {}, false, FailoverOutcome::failoverSuccess, "FAILOVER_EXECUTED", "bybit",
       2, "directly on BYBIT"},
      {"bybit retCode", "bybit", "demo", true, [](auto& b) { b.setBybitRetCode("ETHUSDT", 170213, "Order does not exist."); },
       false, FailoverOutcome::failoverFailed, "FAILOVER_FAILED", "bybit", 2, "ETHUSDT: retCode 170213: Order does not exist."},
      {"ig lists positions", "igGroup", "demo", true,
       [](auto& b) {
         // One open position is listed and the outcome is still a failure: IG positions are
         // reported for the user to close, not closed by the service.
         b.setIgPositions(Json::array({{{"position", {{"dealId", "DIAAA"}, {"direction", "BUY"}, {"size", 1.5}}},
                                        {"market", {{"epic", "CS.D.EURUSD.CFD.IP"}}}}}));
       },
       false, FailoverOutcome::failoverFailed, "FAILOVER_FAILED", "ig", 1, "1 open positions listed: close them on IG"},
      {"kraken", "kraken", "demo", true, {}, false, FailoverOutcome::failoverFailed, "FAILOVER_FAILED", "binance", 0,
       "not supported for a direct emergency stop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FakeBrokerFailover* fakes = &brokers;
    if (c.script) c.script(*fakes);
    const int signedBefore = brokers.signedRequests(c.signedBroker);
    const std::size_t requestsBefore = brokers.server().requests().size();
    // Without this, the case with no keys would find the binance key left by the case before.
    secrets.clear();
    if (c.keys) {
      // Lets " Demo" and "testnet" pick the same slot as "demo". Had the service read them as
      // live, it would find no key there and the case would fail.
      const bool demo = isTestEnvironment(c.env);
      if (c.broker == "igGroup") {
        storeKey(SupportedBroker::igGroup, demo, {{"identifier", "ig-user"}, {"secret", "ig-password"}, {"extra", "ig-app-key"}});
      } else if (c.broker == "bybit") {
        storeKey(SupportedBroker::bybit, demo, {{"identifier", "byb-key"}, {"secret", "byb-secret"}, {"extra", ""}});
      } else {
        // Kraken lands here too. It gets a usable binance key on purpose, to show that the service
        // does not fall back on another broker's key.
        storeKey(SupportedBroker::binance, demo, {{"identifier", "bin-key"}, {"secret", "bin-secret"}, {"extra", ""}});
      }
    }
    Runner r = runner();
    pgExec(backend.db, "update public.runner_sessions set broker = $2, broker_env = $3 where id = $1", {r.sessionId, c.broker, c.env});
    std::optional<FailoverExecutionResult> result;
    // A market whose request hangs is the only one: the clock then moves without waiting for it.
    const std::vector<std::string> markets = c.hangs ? std::vector<std::string>{"BTCUSDT"} : std::vector<std::string>{"btcusdt", "ETHUSDT"};
    failover->executeEmergencyStop(sessionOf(r), markets, [&](FailoverExecutionResult o) { result = std::move(o); });
    // A hanging request stays in flight for good, so waiting for zero would freeze the clock and
    // the 4s limit would never pass.
    drive([&] { return result.has_value(); }, {}, [&] { return c.hangs || counting->inFlight == 0; });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, c.outcome);
    EXPECT_EQ(result->success, c.outcome == FailoverOutcome::failoverSuccess);
    // True for failures as well: it says that the direct path was taken, not that it worked.
    EXPECT_TRUE(result->usedFailover);
    EXPECT_NE(result->message.find(c.messagePart), std::string::npos) << result->message;
    EXPECT_NE(result->message.find("Positions were not closed."), std::string::npos) << result->message;
    EXPECT_EQ(brokers.signedRequests(c.signedBroker) - signedBefore, c.signedRequests);
    // Counts requests of every kind, so an unsigned call, such as one for the server time, would
    // fail here too.
    if (!c.keys || c.broker == "kraken") EXPECT_EQ(brokers.server().requests().size(), requestsBefore) << "no request at all";
    // The runner's part came first: strategy stopped, session paused, its stop left pending.
    EXPECT_EQ(strategyStatus(r), "stopped");
    EXPECT_EQ(sessionStatus(r), "paused");
    // The aggregate equals "pending" only with exactly one command; two would read
    // "pending,pending".
    EXPECT_EQ(pgValue(backend.db, "select string_agg(status, ',') from public.runner_commands where runner_token = $1", {r.token}),
              "pending");
    const auto incident = pgValue(backend.db,
                                  "select json_build_object('type', event_type, 'via', executed_via, 'reason', trigger_reason, "
                                  "'response', broker_response)::text from public.runner_incidents where strategy_id = $1",
                                  {r.strategyId});
    ASSERT_TRUE(incident.has_value());
    const Json row = decodeJson(*incident);
    EXPECT_EQ(row["type"], c.incident);
    EXPECT_EQ(row["via"], "direct_broker_api");
    EXPECT_EQ(row["response"]["positions_closed"], false);
    // Only the beginning is fixed, so text added after it does not break the check.
    EXPECT_EQ(row["reason"].get<std::string>().rfind("VPS silent (response timeout > 3s)", 0), 0u);
    for (const char* secret : {"bin-secret", "byb-secret", "ig-password", "bin-key", "byb-key", "ig-app-key"}) {
      EXPECT_EQ(incident->find(secret), std::string::npos) << secret;
      EXPECT_EQ(logs.count(LogLevel::debug, secret) + logs.count(LogLevel::info, secret) +
                    logs.count(LogLevel::warn, secret) + logs.count(LogLevel::error, secret),
                0u);
    }
  }
  // Binance got the strategy's markets, upper-cased, with a signature over exactly what it names.
  const auto binance = brokers.server().requestsTo("DELETE", "/api/v3/openOrders");
  // The list runs over all cases in order, so its first two entries are the two markets of the
  // first case. "btcusdt" was passed in lower case there.
  ASSERT_GE(binance.size(), 2u);
  EXPECT_EQ(binance[0].query("symbol"), "BTCUSDT");
  EXPECT_EQ(binance[1].query("symbol"), "ETHUSDT");
  const auto bybit = brokers.server().requestsTo("POST", "/v5/order/cancel-all");
  ASSERT_GE(bybit.size(), 1u);
  // Compares parsed JSON, so the order of the fields in the body does not matter.
  EXPECT_EQ(decodeJson(bybit[0].body), (Json{{"category", "spot"}, {"symbol", "BTCUSDT"}}));
}

TEST_F(RunnerFailoverBackend, ARunnerThatExecutesTheStopNeedsNoBroker) {
  // A valid key is stored so that the absence of broker requests can only come from the runner's
  // answer, not from having nothing to sign with.
  storeKey(SupportedBroker::binance, true, {{"identifier", "bin-key"}, {"secret", "bin-secret"}, {"extra", ""}});
  Runner r = runner();
  std::optional<FailoverExecutionResult> result;
  failover->executeEmergencyStop(sessionOf(r), {"BTCUSDT"}, [&](FailoverExecutionResult o) { result = std::move(o); });
  // The second callable is the runner's turn: it executes the pending commands while the service
  // is still waiting, before the silence limit is reached.
  drive([&] { return result.has_value(); }, [&] { r.runner->executeAll(); }, [&] { return counting->inFlight == 0; });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, FailoverOutcome::vpsSuccess);
  EXPECT_FALSE(result->usedFailover);
  EXPECT_TRUE(brokers.server().requests().empty());
  // An incident belongs to the failover path; a stop the runner carried out itself leaves none.
  EXPECT_EQ(pgValue(backend.db, "select count(*) from public.runner_incidents where strategy_id = $1", {r.strategyId}), "0");
}

// The binance value and its signature from Binance's own API document (SIGNED endpoint example).
TEST(BinanceSignature, MatchesThePublishedExample) {
  // The key is the first argument and the signed text the second; swapping them would give another
  // digest, which this fixed value reveals.
  EXPECT_EQ(hmacSha256Hex("NhqPtmdSJYdKjVHjA7PZj4Mge3R5YNiP1e3UZjInClVN65XAbvqqM6A7H5fATj0j",
                          "symbol=LTCBTC&side=BUY&type=LIMIT&timeInForce=GTC&quantity=1&price=0.1&recvWindow=5000&timestamp=1499827319559"),
            "c8db56825ae71d6d79447849e617115f4a920fa2acdcab2b053c4b2838bd6b71");
  // The symbol is upper-cased before it enters the query, so the text that gets signed is the text
  // the broker receives, and the timestamp goes in unchanged as milliseconds.
  EXPECT_EQ(binanceCancelQuery("btcusdt", 1499827319559), "symbol=BTCUSDT&timestamp=1499827319559");
}

}  // namespace
}  // namespace zedevid::runner_backend
