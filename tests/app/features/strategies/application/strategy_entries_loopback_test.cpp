// The strategy store's entries and guards against a loopback backend that answers from a script:
// which strategy a market runs (attached id, override, placeholder), a lock check that fails
// refusing the write, and orders that are never sent.

#include <gtest/gtest.h>

#include "app/core/state/core_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/exceptions/app_exception.h"
#include "support/backend/fault_server.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::FaultServer;
using testing::GatewayHarness;

constexpr const char* kStrategies = "/rest/v1/strategies";
constexpr const char* kReasons = "/rest/v1/strategy_reasons";
constexpr const char* kLocked = "/rest/v1/rpc/is_strategy_locked";

Json row(const std::string& id, const std::string& name, const std::vector<std::string>& markets) {
  return Json{{"id", id},
              {"name", name},
              {"author_id", "someone"},
              {"recommended_markets", markets},
              {"indicator_settings", Json::object()},
              {"status", "stopped"}};
}

class StrategyEntries : public ::testing::Test {
 protected:
  StrategyEntries() : harness(server.url()) {
    server.route("GET", kStrategies, [this](const FaultServer::Request& r) -> FaultServer::Reply {
      const auto id = r.query("id");
      for (const auto& [key, value] : rows) {
        if (id == "eq." + key) return {200, Json::array({value}).dump()};
      }
      return {200, "[]"};
    });
    server.route("GET", kReasons, [](const FaultServer::Request&) -> FaultServer::Reply { return {200, "[]"}; });
    server.route("POST", kLocked, [](const FaultServer::Request&) -> FaultServer::Reply { return {200, "false"}; });
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{supabaseServiceProvider.overrideWithValue(&harness.gateway)});
  }

  // The entry's value once its reads are answered, kept alive by a listener.
  template <typename P>
  auto settle(const P& provider) {
    listeners.push_back(container->listen(provider, [](const auto*, const auto&) {}));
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
  for (const std::string epic : {"none", "", "EURUSD"}) {
    SCOPED_TRACE(epic);
    // Known at once: nothing is read.
    const auto value = container->read(activeStrategyByMarketProvider(epic));
    ASSERT_TRUE(value.valueOrNull());
    const StrategyByMarket& s = *value.valueOrNull();
    EXPECT_EQ(s.id(), "none");
    EXPECT_EQ(s.name(), "None");
    EXPECT_EQ(s.userId(), "");
    EXPECT_EQ(s.recommendedMarkets(), std::vector<std::string>{epic});
    EXPECT_EQ(s.status(), StrategyStatus::stopped);
    EXPECT_TRUE(s.strategyReasonStringAndCompositeList().empty());
  }
  container->notifier(activeStrategyIdProvider("GBPUSD")).setState("none");
  EXPECT_EQ(container->read(activeStrategyByMarketProvider("GBPUSD")).valueOrNull()->id(), "none");
  EXPECT_EQ(server.count("GET", kStrategies), 0u);
}

TEST_F(StrategyEntries, AnAttachedIdIsReadAndADeletedOneFallsBackToThePlaceholder) {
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

  rows.clear();
  container->invalidate(activeStrategyByMarketProvider("EURUSD"));
  const auto gone = settle(activeStrategyByMarketProvider("EURUSD"));
  EXPECT_EQ(gone.valueOrNull()->id(), "none");
  EXPECT_EQ(gone.valueOrNull()->recommendedMarkets(), std::vector<std::string>{"EURUSD"});
}

TEST_F(StrategyEntries, AnOverrideWinsAtOnceAndClearingItReadsTheStoreAgain) {
  rows["s-1"] = row("s-1", "Stored", {"EURUSD"});
  EXPECT_EQ(settle(fullStrategyProvider("s-1")).valueOrNull()->value().name(), "Stored");
  const std::size_t reads = server.count("GET", kStrategies);

  StrategyByMarketChanges c;
  c.name = "Optimistic";
  const auto optimistic = StrategyByMarket::fromMap(row("s-1", "x", {"EURUSD"})).copyWith(c);
  container->notifier(strategyOverrideProvider("s-1")).setOverride(optimistic);
  EXPECT_EQ(container->read(fullStrategyProvider("s-1")).valueOrNull()->value().name(), "Optimistic");
  // Under an epic the override holds even for "none" and an empty epic.
  for (const std::string epic : {"none", "", "EURUSD"}) {
    listeners.push_back(container->listen(strategyOverrideProvider(epic), [](const auto*, const auto&) {}));
    container->notifier(strategyOverrideProvider(epic)).setOverride(optimistic);
    EXPECT_EQ(container->read(activeStrategyByMarketProvider(epic)).valueOrNull()->name(), "Optimistic") << epic;
  }
  EXPECT_EQ(server.count("GET", kStrategies), reads);

  container->notifier(strategyOverrideProvider("s-1")).clearOverride();
  EXPECT_EQ(settle(fullStrategyProvider("s-1")).valueOrNull()->value().name(), "Stored");
  EXPECT_GT(server.count("GET", kStrategies), reads);
}

TEST_F(StrategyEntries, ALockCheckThatFailsOrAnswersNoBooleanRefusesTheWrite) {
  StrategyByMarketRepository repository(harness.gateway);
  using testing::FaultReply;
  for (const FaultReply& reply : {FaultReply{500, R"({"message": "boom"})"}, FaultReply{200, R"("yes")"},
                                  FaultReply{200, "true"}}) {
    SCOPED_TRACE(reply.body);
    // Every attempt of the check gets this reply.
    for (int i = 0; i < 5; ++i) server.enqueue("POST", kLocked, reply);
    std::optional<std::exception_ptr> result;
    repository.updateStrategyByMarketByFields(Json{{"name", "x"}}, "s-1", [&](std::exception_ptr e) { result = e; });
    harness.runToCompletion([&] { return result.has_value(); });
    ASSERT_TRUE(result && *result);
    EXPECT_THROW(std::rethrow_exception(*result), StrategyLockedException);
    std::optional<Outcome<bool>> locked;
    repository.isStrategyLocked("s-1", [&](Outcome<bool> r) { locked.emplace(std::move(r)); });
    harness.runToCompletion([&] { return locked.has_value(); });
    ASSERT_TRUE(locked && locked->ok());
    EXPECT_TRUE(locked->value());
  }
  EXPECT_EQ(server.count("PATCH", kStrategies), 0u);
}

TEST_F(StrategyEntries, OrdersAreRefusedWithoutARequest) {
  MarketsRepository markets(harness.gateway, [] { return std::nullopt; });
  MarketsService service(markets);
  std::optional<Outcome<PositionResponse>> answer;
  service.createPosition(CreatePositionRequest(CreatePositionRequest::Fields{}),
                         [&](Outcome<PositionResponse> r) { answer.emplace(std::move(r)); });
  ASSERT_TRUE(answer && !answer->ok());
  EXPECT_THROW(std::rethrow_exception(answer->error()), PreconditionException);
  EXPECT_EQ(service.getMarketDetails("EURUSD").instrument().type(), InstrumentType::CURRENCIES);
  MarketsRepository crypto(harness.gateway, [] { return SupportedBroker::binance; });
  EXPECT_EQ(crypto.getMarketDetails("EURUSD").instrument().type(), InstrumentType::CRYPTOCURRENCIES);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace zedevid
