// The strategy store's entries and guards against a loopback backend that answers from a script:
// which strategy a market runs (attached id, override, placeholder), a lock check that fails
// refusing the write, and orders that are never sent.

#include <gtest/gtest.h>

#include "app/core/state/core_providers.h"
#include "app/features/ai/application/ai_providers.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/application/strategy_hub_controller.h"
#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/app_exception.h"
#include "support/backend/fault_server.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::FaultReply;
using testing::FaultServer;
using testing::GatewayHarness;

// The lock check is a database function called by POST, while strategies are read by GET and
// updated by PATCH. Counting requests by method and path therefore separates checks, reads and
// writes.
constexpr const char* kStrategies = "/rest/v1/strategies";
constexpr const char* kReasons = "/rest/v1/strategy_reasons";
constexpr const char* kLocked = "/rest/v1/rpc/is_strategy_locked";

// Builds the reply of a standing route, which answers each matching request for as long as it is
// registered.
FaultServer::Reply answer(int status, std::string body) {
  FaultServer::Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Builds a reply for enqueue. A queued reply is used once and comes before the standing route, so
// a test can disturb one request and let the next one fall back to the route.
FaultReply scripted(int status, std::string body) {
  FaultReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// The markets keep the order given. That order matters to the tests, since a launch takes the
// first market and a refresh goes through them in sequence.
Json row(const std::string& id, const std::string& name, const std::vector<std::string>& markets) {
  return Json{{"id", id},
              {"name", name},
              {"author_id", "someone"},
              {"recommended_markets", markets},
              {"indicator_settings", Json::object()},
              {"status", "stopped"}};
}

// The order of the members is a lifetime rule: the harness needs the server's address, the
// container holds a pointer to the harness's gateway, and the listeners refer to the container.
// Destruction runs in reverse, so each is gone before what it depends on.
class StrategyEntries : public ::testing::Test {
 protected:
  StrategyEntries() : harness(server.url()) {
    // The handler reads rows at request time, so a test changes the backend by changing the map,
    // even after entries have been read.
    server.route("GET", kStrategies, [this](const FaultServer::Request& r) -> FaultServer::Reply {
      const auto id = r.query("id");
      for (const auto& [key, value] : rows) {
        // The id filter arrives in the query as "eq." and the value, so "s-1" is matched as
        // "eq.s-1".
        if (id == "eq." + key) return answer(200, Json::array({value}).dump());
      }
      // No match is a successful empty list and not a 404. This is how a deleted strategy looks to
      // the reader.
      return answer(200, "[]");
    });
    server.route("GET", kReasons, [](const FaultServer::Request&) -> FaultServer::Reply { return answer(200, "[]"); });
    // Unlocked is the default; a test that wants another verdict queues it ahead of this route.
    server.route("POST", kLocked, [](const FaultServer::Request&) -> FaultServer::Reply { return answer(200, "false"); });
    // As the window's container: the AI feature reads the strategies' AI logs.
    std::vector<Override> overrides = aiOverrides();
    overrides.push_back(supabaseServiceProvider.overrideWithValue(&harness.gateway));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
  }

  // The entry's value once its reads are answered, kept alive by a listener.
  template <typename P>
  auto settle(const P& provider) {
    // The listener is stored in the fixture and not in a local, so the entry stays alive after
    // this helper returns and a later read finds the same value.
    listeners.push_back(container->listen(provider, [](const auto*, const auto&) {}));
    // An error ends the wait as well as a value does, so a caller that expects data has to look at
    // which one it got.
    harness.runToCompletion([&] { return !container->read(provider).isLoading(); });
    return container->read(provider);
  }

  FaultServer server;
  GatewayHarness harness;
  std::map<std::string, Json> rows;
  std::unique_ptr<ProviderContainer> container;
  std::vector<Subscription> listeners;
};

TEST_F(StrategyEntries, AMarketWithoutAnAttachedStrategyRunsThePlaceholder) {
  // "EURUSD" stands for an ordinary market to which nothing is attached; it must come out the same
  // as the two special epics.
  for (const std::string epic : {"none", "", "EURUSD"}) {
    SCOPED_TRACE(epic);
    // Known at once: nothing is read.
    const auto value = container->read(activeStrategyByMarketProvider(epic));
    ASSERT_TRUE(value.valueOrNull());
    const StrategyByMarket& s = *value.valueOrNull();
    EXPECT_EQ(s.id(), "none");
    EXPECT_EQ(s.name(), "None");
    EXPECT_EQ(s.userId(), "");
    // The placeholder recommends exactly the market it was asked for, even when that is an empty
    // epic, so placeholders of different markets are not interchangeable.
    EXPECT_EQ(s.recommendedMarkets(), std::vector<std::string>{epic});
    EXPECT_EQ(s.status(), StrategyStatus::stopped);
    EXPECT_TRUE(s.strategyReasonStringAndCompositeList().empty());
  }
  // An id of "none" that is set explicitly counts as no attachment. The request count below covers
  // this market as well as the three in the loop.
  container->notifier(activeStrategyIdProvider("GBPUSD")).setState("none");
  EXPECT_EQ(container->read(activeStrategyByMarketProvider("GBPUSD")).valueOrNull()->id(), "none");
  EXPECT_EQ(server.count("GET", kStrategies), 0u);
}

TEST_F(StrategyEntries, AnAttachedIdIsReadAndADeletedOneFallsBackToThePlaceholder) {
  // One stored strategy serves two markets, so any difference between their entries later on comes
  // from the entries and not from the data.
  rows["s-1"] = row("s-1", "Trend", {"EURUSD", "GBPUSD"});
  container->notifier(activeStrategyIdProvider("EURUSD")).setState("s-1");
  container->notifier(activeStrategyIdProvider("GBPUSD")).setState("s-1");
  EXPECT_EQ(settle(activeStrategyByMarketProvider("EURUSD")).valueOrNull()->name(), "Trend");
  EXPECT_EQ(settle(activeStrategyByMarketProvider("GBPUSD")).valueOrNull()->name(), "Trend");

  // Each market has its own entry: refreshing one leaves the other as it was.
  rows["s-1"] = row("s-1", "Trend v2", {"EURUSD", "GBPUSD"});
  container->invalidate(activeStrategyByMarketProvider("EURUSD"));
  EXPECT_EQ(settle(activeStrategyByMarketProvider("EURUSD")).valueOrNull()->name(), "Trend v2");
  EXPECT_EQ(container->read(activeStrategyByMarketProvider("GBPUSD")).valueOrNull()->name(), "Trend");

  // The id is still attached to the market, but the backend now answers with an empty list. The
  // entry turns into the placeholder of that market and does not become an error.
  rows.clear();
  container->invalidate(activeStrategyByMarketProvider("EURUSD"));
  const auto gone = settle(activeStrategyByMarketProvider("EURUSD"));
  EXPECT_EQ(gone.valueOrNull()->id(), "none");
  EXPECT_EQ(gone.valueOrNull()->recommendedMarkets(), std::vector<std::string>{"EURUSD"});
}

TEST_F(StrategyEntries, AnOverrideWinsAtOnceAndClearingItReadsTheStoreAgain) {
  rows["s-1"] = row("s-1", "Stored", {"EURUSD"});
  EXPECT_EQ(settle(fullStrategyProvider("s-1")).valueOrNull()->value().name(), "Stored");
  // The baseline after the first load. The count must still equal it while overrides are in force
  // and must exceed it once the override is cleared.
  const std::size_t reads = server.count("GET", kStrategies);

  StrategyByMarketChanges c;
  c.name = "Optimistic";
  // The override has the stored id and another name, so the name alone shows which source the
  // entry used.
  const auto optimistic = StrategyByMarket::fromMap(row("s-1", "x", {"EURUSD"})).copyWith(c);
  container->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s-1"))).setOverride(optimistic);
  EXPECT_EQ(container->read(fullStrategyProvider("s-1")).valueOrNull()->value().name(), "Optimistic");
  // Under an epic the override holds even for "none" and an empty epic.
  for (const std::string epic : {"none", "", "EURUSD"}) {
    // The listener keeps the override's entry alive between setting it and reading the market's
    // strategy.
    listeners.push_back(container->listen(strategyOverrideProvider(StrategyOverrideKey::ofEpic(epic)), [](const auto*, const auto&) {}));
    container->notifier(strategyOverrideProvider(StrategyOverrideKey::ofEpic(epic))).setOverride(optimistic);
    EXPECT_EQ(container->read(activeStrategyByMarketProvider(epic)).valueOrNull()->name(), "Optimistic") << epic;
  }
  // A market's copy is no strategy's: epic "none" and strategy id "none" never meet.
  EXPECT_EQ(container->read(strategyOverrideProvider(StrategyOverrideKey::ofId("none"))), std::nullopt);
  EXPECT_EQ(container->read(strategyOverrideProvider(StrategyOverrideKey::ofId("EURUSD"))), std::nullopt);
  EXPECT_EQ(server.count("GET", kStrategies), reads);

  // Clearing does not bring back the value loaded earlier: the entry is read from the backend
  // again, as the higher request count shows.
  container->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s-1"))).clearOverride();
  EXPECT_EQ(settle(fullStrategyProvider("s-1")).valueOrNull()->value().name(), "Stored");
  EXPECT_GT(server.count("GET", kStrategies), reads);
}

TEST_F(StrategyEntries, ALockCheckThatFailsOrAnswersNoBooleanRefusesTheWrite) {
  StrategyByMarketRepository repository(harness.gateway);
  // The replies are a server error, a JSON text where a boolean belongs, and a plain true. The
  // first two do not say that the strategy is locked, yet they must have the same effect as the
  // third, because an unclear answer must not let a write through.
  for (const FaultReply& reply : {scripted(500, R"({"message": "boom"})"), scripted(200, R"("yes")"),
                                  scripted(200, "true")}) {
    SCOPED_TRACE(reply.body);
    // Every attempt of the check gets this reply.
    for (int i = 0; i < 5; ++i) server.enqueue("POST", kLocked, reply);
    // Empty means that no answer has come, while a null exception pointer would mean success. The
    // assertion below needs both an answer and an error in it.
    std::optional<std::exception_ptr> result;
    repository.updateStrategyByMarketByFields(Json{{"name", "x"}}, "s-1", [&](std::exception_ptr e) { result = e; });
    harness.runToCompletion([&] { return result.has_value(); });
    ASSERT_TRUE(result && *result);
    EXPECT_THROW(std::rethrow_exception(*result), StrategyLockedException);
    // Asked directly, the check reports an unclear reply as a successful "locked" and not as a
    // failure, so a caller gets the cautious verdict without handling errors of its own.
    std::optional<Outcome<bool>> locked;
    repository.isStrategyLocked("s-1", [&](Outcome<bool> r) { locked.emplace(std::move(r)); });
    harness.runToCompletion([&] { return locked.has_value(); });
    ASSERT_TRUE(locked && locked->ok());
    EXPECT_TRUE(locked->value());
  }
  // A refusal after the write had been sent would raise the same exception. Only the absence of a
  // PATCH shows that the check comes first.
  EXPECT_EQ(server.count("PATCH", kStrategies), 0u);
}

TEST_F(StrategyEntries, OrdersAreRefusedWithoutARequest) {
  MarketsRepository markets(harness.gateway, [] { return std::nullopt; });
  MarketsService service(markets);
  std::optional<Outcome<PositionResponse>> answer;
  // The loop is not run before the answer is examined, so the refusal has to arrive inside the
  // call itself.
  service.createPosition(CreatePositionRequest(CreatePositionRequest::Fields{}),
                         [&](Outcome<PositionResponse> r) { answer.emplace(std::move(r)); });
  ASSERT_TRUE(answer && !answer->ok());
  EXPECT_THROW(std::rethrow_exception(answer->error()), PreconditionException);
  // The same epic gives a currency without a broker and a cryptocurrency with Binance, so the type
  // follows the broker and not the epic's name.
  EXPECT_EQ(service.getMarketDetails("EURUSD").instrument().type(), InstrumentType::CURRENCIES);
  MarketsRepository crypto(harness.gateway, [] { return SupportedBroker::binance; });
  EXPECT_EQ(crypto.getMarketDetails("EURUSD").instrument().type(), InstrumentType::CRYPTOCURRENCIES);
  EXPECT_TRUE(server.requests().empty());
}

// Which markets' strategy entries a write of logic rebuilds: those of the markets the cached strategy
// recommends, read before the cache is dropped; without a cached strategy, those of the stored row.
TEST(StrategyEntriesRefresh, AWriteOfLogicRebuildsTheMarketsOfTheStrategyItHadCached) {
  // Stands apart from the fixture because it replaces the market entries with ones that record
  // their own builds.
  FaultServer server;
  GatewayHarness harness(server.url());
  // The route captures this row by reference and ignores the requested id, so assigning to it
  // changes what the next read returns.
  Json stored = row("s-1", "Trend", {"EURUSD"});
  server.route("GET", kStrategies, [&](const FaultServer::Request&) -> FaultServer::Reply {
    return answer(200, Json::array({stored}).dump());
  });
  server.route("GET", kReasons, [](const FaultServer::Request&) -> FaultServer::Reply { return answer(200, "[]"); });
  server.route("POST", kLocked, [](const FaultServer::Request&) -> FaultServer::Reply { return answer(200, "false"); });
  // Echoes the written row in a list with status 201, so the service gets back the reason it sent.
  server.route("POST", kReasons, [](const FaultServer::Request& r) -> FaultServer::Reply {
    return answer(201, Json::array({Json::parse(r.body)}).dump());
  });
  std::vector<std::string> rebuilt;
  ProviderContainer container({supabaseServiceProvider.overrideWithValue(&harness.gateway),
                               activeStrategyByMarketProvider.overrideWith([&](const std::string& epic) {
                                 return AsyncProvider<StrategyByMarket>(
                                     "activeStrategyByMarketProvider",
                                     [&rebuilt, epic](Ref&, AsyncSink<StrategyByMarket> sink) {
                                       rebuilt.push_back(epic);
                                       sink.data(placeholderStrategy(epic));
                                     },
                                     Lifetime::keepAlive);
                               })});
  std::vector<Subscription> keep;
  for (const std::string epic : {"EURUSD", "GBPUSD"}) {
    // Both markets are listened to, so an invalidated entry is built again without waiting for
    // somebody to read it.
    keep.push_back(container.listen(activeStrategyByMarketProvider(epic), [](const auto*, const auto&) {}));
  }
  // Added last on purpose: the later pop_back releases this listener and leaves the two market
  // listeners in place.
  keep.push_back(container.listen(fullStrategyProvider("s-1"), [](const auto*, const auto&) {}));
  harness.runToCompletion([&] { return !container.read(fullStrategyProvider("s-1")).isLoading(); });
  // Removes the first builds caused by listening, so that only those caused by writes are counted.
  rebuilt.clear();

  auto service = container.read(strategyReasonStringServiceProvider);
  auto write = [&] {
    std::optional<Result<ReasonString>> result;
    ReasonString::Fields f;
    f.reason = "buy";
    service->setReasonString("s-1", ReasonString(f), [&](Result<ReasonString> r) { result.emplace(std::move(r)); });
    // Waiting for the result alone is not enough. The write also drops the cached strategy, and
    // the next write must find the reloaded one to know its markets.
    harness.runToCompletion([&] { return result.has_value() && !container.read(fullStrategyProvider("s-1")).isLoading(); });
    ASSERT_TRUE(result && result->isSuccess());
  };
  // The cached copy still recommends only EURUSD, so the first write rebuilds that market and then
  // loads this row. The second write finds GBPUSD and EURUSD in the cache and rebuilds both in
  // that order, which gives the three entries expected below.
  stored = row("s-1", "Trend", {"GBPUSD", "EURUSD"});
  write();
  write();
  EXPECT_EQ(rebuilt, (std::vector<std::string>{"EURUSD", "GBPUSD", "EURUSD"}));

  // Nothing cached: the stored row names the markets, read in the background.
  keep.pop_back();
  // Releasing the listener does not remove the entry at once, so the loop runs until it is gone.
  // Otherwise the next write could still take the markets from the cached strategy.
  harness.runToCompletion([&] { return !container.exists(fullStrategyProvider("s-1")); }, 2);
  rebuilt.clear();
  // The cached strategy recommended two markets. A rebuild of GBPUSD alone can therefore come only
  // from this row.
  stored = row("s-1", "Trend", {"GBPUSD"});
  std::optional<Result<ReasonString>> result;
  ReasonString::Fields f;
  f.reason = "sell";
  service->setReasonString("s-1", ReasonString(f), [&](Result<ReasonString> r) { result.emplace(std::move(r)); });
  // Waits for the rebuild and not for the write's result, because the read that names the markets
  // is a background step with its own timing.
  harness.runToCompletion([&] { return !rebuilt.empty(); });
  EXPECT_EQ(rebuilt, std::vector<std::string>{"GBPUSD"});
}

// The runner control of the workspace on screen, as the service sees it.
class FakeStreaming final : public IMarketStreamingRepository {
 public:
  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType, const std::string&,
                                                            const std::vector<IndicatorSettings>&, Resolution) override {
    return std::make_shared<EmptyChartSubscription>();
  }
  Subscription subscribeTrade(TradeStreamListener) override { return {}; }
  void launchStrategyHeadless(CandleType type, const std::string& epic, Resolution resolution,
                              const std::string& strategyId, const std::string& userId, Done done) override {
    // Stored as one object with the enums as text, so a test can compare a whole launch in a
    // single check.
    launches.push_back(Json{{"type", std::string(enumName(type))}, {"epic", epic},
                            {"resolution", std::string(enumName(resolution))},
                            {"strategy", strategyId}, {"user", userId}});
    // The call is recorded before it is answered, so a failed one also counts as attempted.
    done(failure);
  }
  void controlStrategy(StrategyControlAction action, const std::string& strategyId, Done done) override {
    controls.push_back(std::string(enumName(action)) + ":" + strategyId);
    done(failure);
  }
  void setTradingExecutionDisabled(bool, Done done) override { done(nullptr); }
  void getTradingExecutionDisabled(std::function<void(bool)> done) override { done(false); }

  // Null means success. Launch and control share it, and it stays in force until a test changes
  // it; the two methods for disabled trading ignore it.
  std::exception_ptr failure;
  std::vector<Json> launches;
  std::vector<std::string> controls;
};

// Joins a real repository and real analytics, both talking to the loopback server, with the fake
// runner. A test can then see a service call from its result, from the backend requests and from
// the recorded activity.
class StrategyServiceLoopback : public StrategyEntries {
 protected:
  StrategyServiceLoopback()
      : repository(std::make_shared<StrategyByMarketRepository>(harness.gateway)),
        streaming(std::make_shared<FakeStreaming>()),
        analytics(harness.gateway, nullptr, std::string("visitor-1"), std::string("1.0.0"), harness.logs.sink()),
        service(repository, streaming, &analytics) {
    server.route("POST", kActivity, [](const FaultServer::Request& r) -> FaultServer::Reply {
      return answer(201, Json::array({Json::parse(r.body)}).dump());
    });
    // The default answer of an update names one row; a test that needs an error queues it ahead of
    // this.
    server.route("PATCH", kStrategies, [](const FaultServer::Request&) -> FaultServer::Reply {
      return answer(200, Json::array({Json{{"id", "s-1"}}}).dump());
    });
  }
  // The caller passes a function that starts the operation with the given callback. If no answer
  // comes, the result is a failure with its own text, so the test fails on a check and not on an
  // empty optional.
  Result<Unit> run(const std::function<void(ResultDone<Unit>)>& start) {
    std::optional<Result<Unit>> result;
    start([&](Result<Unit> r) { result.emplace(std::move(r)); });
    harness.runToCompletion([&] { return result.has_value(); });
    return result.value_or(Result<Unit>::failure(UnknownException("never completed")));
  }
  // The activity rows recorded so far, once `count` of them arrived.
  std::vector<Json> events(std::size_t count) {
    // Activity is posted separately from the operation that caused it, so it can still be on its
    // way when the result is known. The list may hold more or fewer rows than were waited for,
    // which is why callers check its size.
    harness.runToCompletion([&] { return server.count("POST", kActivity) >= count; });
    std::vector<Json> out;
    for (const auto& r : server.requestsTo("POST", kActivity)) out.push_back(Json::parse(r.body));
    return out;
  }

  static constexpr const char* kActivity = "/rest/v1/user_activity_logs";
  std::shared_ptr<StrategyByMarketRepository> repository;
  std::shared_ptr<FakeStreaming> streaming;
  AnalyticsService analytics;
  StrategyByMarketService service;
};

TEST_F(StrategyServiceLoopback, AnUpdateRecordsItsColumnsOnlyWhenItSucceeds) {
  // Queued once, so it locks the first update only; the second one gets false from the route.
  server.enqueue("POST", kLocked, scripted(200, "true"));
  const auto locked = run([&](auto done) { service.updateStrategyByMarketByFields(Json{{"name", "x"}}, "s-1", done); });
  ASSERT_TRUE(locked.isFailure());
  EXPECT_EQ(locked.error()->typeName(), "StrategyLockedException");
  const auto ok = run([&](auto done) {
    service.updateStrategyByMarketByFields(Json{{"name", "x"}, {"properties", Json::object()}}, "s-1", done);
  });
  ASSERT_TRUE(ok.isSuccess());
  const auto rows = events(1);
  ASSERT_EQ(rows.size(), 1u) << "the refused update recorded nothing";
  EXPECT_EQ(rows[0]["event_type"], "strategy_edited");
  EXPECT_EQ(rows[0]["feature"], "strategies");
  EXPECT_EQ(rows[0]["metadata"]["strategy_id"], "s-1");
  // Only the names of the changed columns are recorded here. Two plain strings in braces make a
  // JSON array, and the extra parentheses keep the comma from splitting the macro's arguments.
  EXPECT_EQ(rows[0]["metadata"]["fields_updated"], (Json{"name", "properties"}));
}

TEST_F(StrategyServiceLoopback, ABackendRowErrorKeepsItsOwnMember) {
  // The lock check passes through its route, so the request reaches the PATCH and the error really
  // comes from the write. 23505 is PostgreSQL's code for a unique violation.
  server.enqueue("PATCH", kStrategies,
                 scripted(409, R"({"code": "23505", "message": "duplicate key value violates unique constraint"})"));
  const auto result = run([&](auto done) { service.updateStrategyByMarketByField("s-1", {"name", "x"}, done); });
  ASSERT_TRUE(result.isFailure());
  EXPECT_EQ(result.error()->typeName(), "UniqueViolationException");
  // A write that raced the client's check meets the backend's lock.
  server.enqueue("PATCH", kStrategies,
                 scripted(400, R"({"code": "P0001", "message": "Strategy s-1 is locked", "hint": "strategy_locked"})"));
  // The client's own check says unlocked here, so the lock shows up only in the answer to the
  // PATCH. The caller still gets the same exception type as when the check refuses, and can treat
  // both alike.
  const auto raced = run([&](auto done) { service.updateStrategyByMarketByField("s-1", {"name", "x"}, done); });
  ASSERT_TRUE(raced.isFailure());
  EXPECT_EQ(raced.error()->typeName(), "StrategyLockedException");
}

TEST_F(StrategyServiceLoopback, ALaunchRunsAtTheFirstResolutionAndControlsRecordWhatTheyDid) {
  // The row names no resolution, which makes the launch use MINUTE. Of its two markets only the
  // first, EURUSD, is launched.
  const auto plain = StrategyByMarket::fromMap(row("s-1", "Trend", {"EURUSD", "GBPUSD"}));
  ASSERT_TRUE(run([&](auto done) { service.launchStrategy(plain, "u-1", done); }).isSuccess());
  StrategyByMarketChanges hourly;
  // With HOUR and DAY given, the launch takes HOUR: the first in the list, with no second launch
  // for the other.
  hourly.resolutions = std::vector<Resolution>{Resolution::HOUR, Resolution::DAY};
  ASSERT_TRUE(run([&](auto done) { service.launchStrategy(plain.copyWith(hourly), "u-1", done); }).isSuccess());
  ASSERT_EQ(streaming->launches.size(), 2u);
  EXPECT_EQ(streaming->launches[0],
            (Json{{"type", "mid"}, {"epic", "EURUSD"}, {"resolution", "MINUTE"}, {"strategy", "s-1"}, {"user", "u-1"}}));
  EXPECT_EQ(streaming->launches[1]["resolution"], "HOUR");

  ASSERT_TRUE(run([&](auto done) { service.controlStrategy(StrategyControlAction::pause, "s-1", done); }).isSuccess());
  // Set after the first pause, so only the second one fails. Both still appear in the runner's
  // list, because it records the attempt.
  streaming->failure = std::make_exception_ptr(UnavailableException());
  const auto failed = run([&](auto done) { service.controlStrategy(StrategyControlAction::pause, "s-1", done); });
  ASSERT_TRUE(failed.isFailure());
  EXPECT_EQ(failed.error()->typeName(), "UnavailableException");
  EXPECT_EQ(streaming->controls, (std::vector<std::string>{"pause:s-1", "pause:s-1"}));

  // Each row goes out on its own request, so they may reach the backend in any order.
  const auto rows = events(4);
  ASSERT_EQ(rows.size(), 4u);
  std::vector<Json> activated, paused, failedPauses;
  // Sorts the rows by content. A pause is recorded as a deactivation, and the status in its
  // metadata tells a failed one from a successful one; any other event type fails the test.
  for (const Json& r : rows) {
    if (r["event_type"] == "strategy_activated") activated.push_back(r);
    else if (r["event_type"] != "strategy_deactivated") ADD_FAILURE() << r.dump();
    else if (r.value("metadata", Json::object()).value("status", "") == "failed") failedPauses.push_back(r);
    else paused.push_back(r);
  }
  ASSERT_EQ(activated.size(), 2u);
  for (const Json& r : activated) {
    EXPECT_EQ(r.value("metadata", Json::object()).value("strategy_name", ""), "Trend");
    EXPECT_EQ(r.value("metadata", Json::object()).value("epic", ""), "EURUSD");
  }
  ASSERT_EQ(paused.size(), 1u);
  EXPECT_EQ(paused[0].value("metadata", Json::object()).value("action", ""), "PAUSE");
  EXPECT_EQ(failedPauses.size(), 1u);
}

// The editor's offline start-up data from its two sources: loading while either loads, the
// strategy's failure first, "Strategy details not found" when the strategy is absent.
TEST(StrategiesTabEntries, OfflineStartUpDataFollowsBothSourcesInOrder) {
  // The states in which a source can be; absent is a successful read that found no strategy, which
  // is not the same as failed.
  enum class Source { loading, data, absent, failed };
  struct Case {
    const char* name;
    Source strategy;
    Source logic;
    const char* expected;  // "loading", "data", or the failure's text
  };
  const auto strategyFailure = std::make_exception_ptr(UnavailableException());
  const auto logicFailure = std::make_exception_ptr(PermissionException());
  // The third and fourth cases fix the precedence: while the strategy loads, a failure of the
  // logic stays hidden, and when both have failed, the strategy's text is shown. The two failures
  // have different types so that their texts can be told apart.
  for (const Case& c : std::initializer_list<Case>{
           {"both loaded", Source::data, Source::data, "data"},
           {"logic still loading", Source::data, Source::loading, "loading"},
           {"strategy still loading", Source::loading, Source::failed, "loading"},
           {"both failed", Source::failed, Source::failed, "UnavailableException"},
           {"logic failed", Source::data, Source::failed, "PermissionException"},
           {"strategy absent", Source::absent, Source::data, "Strategy details not found"},
       }) {
    SCOPED_TRACE(c.name);
    ReasonCompositeMap logic;
    logic.set(ReasonString::newOne(ReasonCategory::buy, "r-1"), {});
    ProviderContainer container(std::vector<Override>{
        fullStrategyProvider.overrideWith([&](const std::string& id) {
          return AsyncProvider<std::optional<StrategyByMarket>>(
              "fullStrategyProvider", [&, id](Ref&, AsyncSink<std::optional<StrategyByMarket>> sink) {
                // In the loading state none of these conditions holds, so nothing is sent to the
                // sink and the entry simply stays loading.
                if (c.strategy == Source::data) sink.data(StrategyByMarket::fromMap(row(id, "Trend", {"EURUSD"})));
                if (c.strategy == Source::absent) sink.data(std::nullopt);
                if (c.strategy == Source::failed) sink.error(strategyFailure);
              });
        }),
        strategyByMarketInitPanelWidgetProvider.overrideWith([&](const std::string&) {
          return AsyncProvider<ReasonCompositeMap>("strategyByMarketInitPanelWidgetProvider",
                                                   [&](Ref&, AsyncSink<ReasonCompositeMap> sink) {
                                                     if (c.logic == Source::data) sink.data(logic);
                                                     if (c.logic == Source::failed) sink.error(logicFailure);
                                                   });
        }),
    });
    // One read is enough, since both sources answer while they are being built or not at all.
    const auto value = container.read(offlineStrategyInitProvider("s-1"));
    if (std::string(c.expected) == "loading") {
      EXPECT_TRUE(value.isLoading());
    } else if (std::string(c.expected) == "data") {
      ASSERT_NE(value.valueOrNull(), nullptr);
      EXPECT_EQ(value.valueOrNull()->strategy.id(), "s-1");
      // The logic was given one reason with no conditions, and it must arrive as one entry and not
      // be dropped as empty.
      ASSERT_EQ(value.valueOrNull()->logic.entries().size(), 1u);
      EXPECT_EQ(value.valueOrNull()->logic.entries()[0].first.id(), "r-1");
    } else {
      ASSERT_TRUE(value.hasError());
      EXPECT_EQ(errorText(value.errorOrNull()), c.expected);
    }
  }
}

TEST(StrategiesTabEntries, TheUserStrategiesCarryTheStreamsStates) {
  // Filled when the stream's entry is built, which gives the test a handle to push states by hand.
  std::optional<AsyncSink<StrategyList>> stream;
  ProviderContainer container(std::vector<Override>{
      myStrategiesStreamProvider.overrideWith([&](Ref&, AsyncSink<StrategyList> sink) { stream.emplace(sink); }),
  });
  std::vector<std::string> seen;
  // The last argument asks for the current state at once, which puts "loading" first in the list.
  // Listening also builds the stream's entry, so the sink exists afterwards.
  auto listener = container.listen(
      activeStrategiesProvider,
      [&](const auto*, const AsyncValue<StrategyList>& next) {
        if (next.isLoading()) return seen.push_back("loading");
        if (next.hasError()) return seen.push_back("error");
        std::string names;
        for (const auto& s : next.valueOrNull()->items) names += s.name() + ";";
        seen.push_back(names);
      },
      true);
  ASSERT_TRUE(stream.has_value());
  stream->data(StrategyList{{StrategyByMarket::fromMap(row("a", "A", {})), StrategyByMarket::fromMap(row("b", "B", {}))}});
  stream->error(std::make_exception_ptr(UnavailableException()));
  // The whole sequence is compared, so a repeated or skipped state would fail, and so would an
  // error hidden behind the earlier list.
  EXPECT_EQ(seen, (std::vector<std::string>{"loading", "A;B;", "error"}));
}

// The AI manager's logs of a strategy: none for "none" or no id without a request; the newest 50
// rows, read once per id; a failed read is the entry's error.
TEST_F(StrategyEntries, AiLogsAreReadOncePerStrategyAndAFailedReadIsTheError) {
  constexpr const char* kLogs = "/rest/v1/ai_strategy_logs";
  server.route("GET", kLogs, [](const FaultServer::Request& r) -> FaultServer::Reply {
    // Part of the route and not a queued reply, so repeated attempts for this id fail as well.
    if (r.query("strategy_id") == "eq.broken") return answer(500, R"({"message": "boom"})");
    // The first row has no summary of its own, only one inside the response text. The second is
    // the reverse: its response cannot be parsed, but it has its own summary.
    return answer(200, Json::array({Json{{"id", "l-2"}, {"strategy_id", "s-1"}, {"created_at", "2026-12-17T10:00:00Z"},
                                         {"ai_response", R"({"summary": "from the response", "isApproved": false})"},
                                         {"execution_duration_ms", 12.9}},
                                    Json{{"id", "l-1"}, {"strategy_id", "s-1"}, {"ai_response", "not json"},
                                         {"summary", "own"}}})
                           .dump());
  });
  for (const std::string id : {"none", ""}) {
    const auto empty = settle(aiLogsProvider(id));
    ASSERT_NE(empty.valueOrNull(), nullptr);
    EXPECT_TRUE(empty.valueOrNull()->empty());
  }
  EXPECT_EQ(server.count("GET", kLogs), 0u);

  const auto logs = settle(aiLogsProvider("s-1"));
  ASSERT_NE(logs.valueOrNull(), nullptr) << errorText(logs.errorOrNull());
  ASSERT_EQ(logs.valueOrNull()->size(), 2u);
  const auto& newest = logs.valueOrNull()->at(0);
  // With no summary column in the row, the text is taken from the parsed response.
  EXPECT_EQ(newest.summary, "from the response");
  EXPECT_EQ(newest.isApproved, false);
  // A fractional duration is cut and not rounded: 12.9 becomes 12.
  EXPECT_EQ(newest.executionDurationMs, 12);
  const auto& oldest = logs.valueOrNull()->at(1);
  EXPECT_FALSE(oldest.aiResponse.has_value()) << "a response text that is no JSON is none";
  EXPECT_EQ(oldest.summary, "own");
  const auto request = server.requestsTo("GET", kLogs).at(0);
  EXPECT_EQ(request.query("strategy_id"), "eq.s-1");
  // The order is the backend's work, so the test checks what was asked for; the rows above are
  // merely listed in the order such a request would return.
  EXPECT_TRUE(request.query("order").value_or("").starts_with("created_at.desc")) << request.target;
  EXPECT_EQ(request.query("limit"), "50");

  // Kept: another reader gets the same logs without a request.
  listeners.clear();
  EXPECT_EQ(settle(aiLogsProvider("s-1")).valueOrNull()->size(), 2u);
  EXPECT_EQ(server.count("GET", kLogs), 1u);

  EXPECT_TRUE(settle(aiLogsProvider("broken")).hasError());
  // A text is refused even when it looks like a number: "12" is not converted.
  EXPECT_THROW(AiStrategyLog::fromMap(Json{{"execution_duration_ms", "12"}}, harness.loop.now()), std::invalid_argument)
      << "a number key holding a text makes the row unreadable";
  // Without a creation time in the row, the time passed as the second argument is used.
  EXPECT_EQ(AiStrategyLog::fromMap(Json{{"id", "x"}}, DateTime::utc(2026, 1, 2)).createdAt, DateTime::utc(2026, 1, 2));
}

// The strategies read and write the AI manager's rows only through the AI feature: without its
// entries a strategy has no logs (and nothing is asked of the backend), and a manager write, such
// as the autonomous switch, is refused as unavailable.
TEST_F(StrategyEntries, WithoutTheAiFeatureThereAreNoLogsAndNoManagerWrites) {
  constexpr const char* kLogs = "/rest/v1/ai_strategy_logs";
  server.route("GET", kLogs, [](const FaultServer::Request&) -> FaultServer::Reply { return answer(200, "[]"); });
  // Replaces the fixture's container with one that has the gateway but none of the AI feature's
  // overrides, so the strategies' own defaults take effect.
  container = std::make_unique<ProviderContainer>(
      std::vector<Override>{supabaseServiceProvider.overrideWithValue(&harness.gateway)});
  const auto logs = settle(aiLogsProvider("s-1"));
  ASSERT_NE(logs.valueOrNull(), nullptr);
  EXPECT_TRUE(logs.valueOrNull()->empty());
  EXPECT_EQ(server.count("GET", kLogs), 0u);

  std::optional<AiManagerWrite> write;
  container->read(autonomousAiControllerProvider)
      ->toggleAutonomousAi(true, StrategyByMarket::createDefault("s-1", "u-1"), [&](const AiManagerWrite& w) { write = w; });
  harness.runToCompletion([&] { return write.has_value(); });
  ASSERT_TRUE(write.has_value());
  // The refusal reaches the callback as a result that is not stored and carries an error, so the
  // caller learns of it the same way as of any other outcome.
  EXPECT_FALSE(write->stored);
  ASSERT_TRUE(write->error);
  EXPECT_THROW(std::rethrow_exception(write->error), UnavailableException);
}

// The hub writes through the lifecycle service: a refused delete keeps the row and records nothing;
// a confirmed one drops the row and records its event; publishing marks the row.
TEST_F(StrategyServiceLoopback, TheHubWritesThroughTheServiceAndRecordsWhatItDid) {
  server.route("DELETE", kStrategies, [](const FaultServer::Request&) -> FaultServer::Reply {
    return answer(200, Json::array({Json{{"id", "s-1"}}}).dump());
  });
  // The hub gets the fixture's repository, analytics and runner, so its writes and events reach
  // the same server that events() reads. The user id and the list of strategies are fixed values
  // and need no request.
  ProviderContainer hubContainer(std::vector<Override>{
      supabaseServiceProvider.overrideWithValue(&harness.gateway),
      strategyUserIdProvider.overrideWithValue(std::optional<std::string>("u-1")),
      strategyByMarketRepositoryProvider.overrideWithValue(repository),
      strategyAnalyticsProvider.overrideWithValue(&analytics),
      marketStreamingRepositoryProvider.overrideWithValue(MarketStreamingRepositoryPtr(streaming)),
      myStrategiesStreamProvider.overrideWithValue(
          StrategyList{{StrategyByMarket::fromMap(row("s-1", "Trend", {"EURUSD"})),
                        StrategyByMarket::fromMap(row("s-2", "Range", {"GBPUSD"}))}}),
  });
  const auto hub = hubContainer.read(strategyHubControllerProvider);
  auto settled = [&](const std::function<bool()>& until) { harness.runToCompletion(until); };
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& s : hub->state().strategies) out.push_back(s.name());
    return out;
  };

  // The cards ask for each strategy's lock as the list arrives; the scripted answer is the delete's.
  settled([&] { return server.count("POST", kLocked) >= 2; });
  // This must be queued after both cards have had their answer, since a card's check would
  // otherwise use it up and the delete would find the strategy unlocked.
  server.enqueue("POST", kLocked, scripted(200, "true"));
  // Deleting takes two steps: the request names the strategy and the confirmation, which has no
  // argument, acts on it.
  hub->requestDelete("s-1");
  hub->confirmDelete();
  settled([&] { return hub->state().message.has_value(); });
  ASSERT_EQ(hub->state().message->kind, HubNotice::failed);
  try {
    // An exception pointer does not reveal its type, so it is thrown again and sorted by the
    // handlers.
    std::rethrow_exception(hub->state().message->failure);
  } catch (const StrategyLockedException&) {
  } catch (...) {
    ADD_FAILURE() << "the locked delete did not fail as locked";
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"Trend", "Range"}));
  EXPECT_EQ(server.count("DELETE", kStrategies), 0u);

  // The waits below end as soon as a message is present. Without this the old one would satisfy
  // them at once, before the new delete had finished.
  hub->dismissMessage();
  hub->requestDelete("s-1");
  hub->confirmDelete();
  settled([&] { return hub->state().message.has_value(); });
  EXPECT_EQ(hub->state().message->kind, HubNotice::deleted);
  // The list behind the hub is fixed and still holds both strategies, so the row is gone because
  // the hub removed it from its own state.
  EXPECT_EQ(names(), std::vector<std::string>{"Range"});

  // Takes the place of the fixture's route, whose reply names "s-1", so that the answer fits the
  // strategy being published.
  server.route("PATCH", kStrategies, [](const FaultServer::Request&) -> FaultServer::Reply {
    return answer(200, Json::array({Json{{"id", "s-2"}}}).dump());
  });
  hub->dismissMessage();
  hub->setPublished("s-2", true);
  settled([&] { return hub->state().message.has_value(); });
  EXPECT_EQ(hub->state().message->kind, HubNotice::published);
  EXPECT_EQ(hub->state().publishedIds, std::set<std::string>{"s-2"});

  // The refused delete and the publishing happen around the confirmed delete, so an event from
  // either would make a second row.
  const auto rows = events(1);
  ASSERT_EQ(rows.size(), 1u) << "only the confirmed delete records an event";
  EXPECT_EQ(rows[0]["event_type"], "strategy_deleted");
  EXPECT_EQ(rows[0]["metadata"]["strategy_id"], "s-1");
}

}  // namespace
}  // namespace zedevid
