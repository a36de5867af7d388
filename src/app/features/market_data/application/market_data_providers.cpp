#include "app/features/market_data/application/market_data_providers.h"

#include <stdexcept>

#include "app/core/state/core_providers.h"
#include "app/features/market_data/data/market_streaming_repository.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

const Provider<std::shared_ptr<MarketDataPlatform>> marketDataPlatformProvider(
    "marketDataPlatformProvider",
    [](Ref&) -> std::shared_ptr<MarketDataPlatform> {
      throw std::logic_error("marketDataPlatformProvider has no platform: the window must provide it");
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<MarketStreamHealthTracker>> marketStreamHealthTrackerProvider(
    "marketStreamHealthTrackerProvider",
    [](Ref& ref) {
      EventLoop* loop = ref.watch(eventLoopProvider);
      if (loop == nullptr) throw std::logic_error("The stream health tracker needs the window's loop");
      return std::make_shared<MarketStreamHealthTracker>(*loop);
    },
    Lifetime::keepAlive);

const NotifierProvider<ActiveWorkspaceAccountNotifier> activeWorkspaceAccountProvider("activeWorkspaceAccountProvider",
                                                                                      Lifetime::keepAlive);

namespace {

bool keyless(const std::string& id) {
  for (const char* suffix : {"_readonly", "_sandbox", "_public"}) {
    const std::string s = suffix;
    if (id.size() >= s.size() && id.compare(id.size() - s.size(), s.size(), s) == 0) return true;
  }
  return false;
}

}  // namespace

const Family<AsyncProvider<bool>, BrokerEnvKey> isBrokerReadOnlyProvider([](const BrokerEnvKey& key) {
  return AsyncProvider<bool>("isBrokerReadOnlyProvider", [key](Ref& ref, AsyncSink<bool> sink) {
    if (key.broker != SupportedBroker::binance && key.broker != SupportedBroker::bybit) return sink.data(false);
    SupabaseService* gateway = ref.watch(supabaseServiceProvider);
    const auto user = gateway != nullptr && gateway->isInitialized() ? gateway->repository().currentUser() : std::nullopt;
    if (!user) return sink.data(true);
    const auto query = SupabaseQuery()
                           .withFilter({"user_id", FilterType::equals, user->id})
                           .withFilter({"broker", FilterType::equals, std::string(enumName(key.broker))})
                           .withFilter({"is_demo", FilterType::equals, key.isDemo});
    gateway->select<std::string>(
        [](const Json& row) { return row.value("id", std::string()); }, "broker_accounts", "id", query,
        [sink](Outcome<std::vector<std::string>> ids) {
          if (!ids) return sink.data(true);
          bool readOnly = true;
          for (const auto& id : ids.value()) readOnly = readOnly && keyless(id);
          sink.data(readOnly);
        });
  });
});

const Family<Provider<MarketStreamingRepositoryPtr>, BrokerEnvKey> marketStreamingRepositoryFamily(
    [](const BrokerEnvKey& key) {
      return Provider<MarketStreamingRepositoryPtr>(
          "marketStreamingRepositoryFamily",
          [key](Ref& ref) -> MarketStreamingRepositoryPtr {
            const auto readOnlyValue = ref.watch(isBrokerReadOnlyProvider(key));
            const bool readOnly = readOnlyValue.hasValue()
                                      ? *readOnlyValue.valueOrNull()
                                      : (key.broker == SupportedBroker::binance || key.broker == SupportedBroker::bybit);
            const auto platform = ref.watch(marketDataPlatformProvider);
            SupabaseService* gateway = ref.watch(supabaseServiceProvider);
            if (gateway == nullptr) throw std::logic_error("The streaming repository needs the backend gateway");
            DirectFeedContext feeds;
            feeds.network = platform->network;
            feeds.loop = platform->loop;
            feeds.tracker = ref.watch(marketStreamHealthTrackerProvider);
            feeds.hosts = platform->hosts.streams;
            return std::make_shared<MarketStreamingRepository>(key.broker, key.isDemo, readOnly, *gateway,
                                                               std::move(feeds));
          },
          Lifetime::keepAlive);
    });

const Provider<MarketStreamingRepositoryPtr> marketStreamingRepositoryProvider(
    "marketStreamingRepositoryProvider", [](Ref& ref) {
      const auto account = ref.watch(activeWorkspaceAccountProvider);
      const BrokerEnvKey key = account ? account->key() : BrokerEnvKey{};
      return ref.watch(marketStreamingRepositoryFamily(key));
    });

}  // namespace zedevid
