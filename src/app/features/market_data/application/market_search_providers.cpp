/*
 * Builds a window's market search and the parts that let a sub-window work through its main
 * window. A search goes from the service to the repository, which calls its own exchange clients
 * and learns the demo flag and linked accounts through functions that ask the container when
 * called. In a sub-window, incoming calls arrive at one dispatcher, which passes saved drawings to
 * a broadcast, while both streaming entries are replaced by a relay. The functions made here keep
 * a reference to the container, so they must not outlive it.
 */
#include "app/features/market_data/application/market_search_providers.h"

#include <stdexcept>

#include "app/core/state/core_providers.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/market_data/application/market_data_providers.h"

namespace zedevid {

// `done` may be called before the getter returns, when the accounts are already settled; otherwise
// it waits for a later change.
LinkedBrokersGetter linkedBrokersGetter(ProviderContainer& container) {
  return [&container](std::function<void(Outcome<std::vector<BrokerEnvKey>>)> done) {
    using Keys = std::vector<BrokerEnvKey>;
    // Returns whether `done` was called. The error is tested before the loading state, so a value
    // carrying both counts as a failure. A settled value without data becomes an empty list.
    auto answer = [done](const AsyncValue<Keys>& value) {
      if (value.hasError()) {
        done(Outcome<Keys>::failure(value.errorOrNull()));
        return true;
      }
      if (value.isLoading()) return false;
      done(Outcome<Keys>::success(value.valueOrNull() != nullptr ? *value.valueOrNull() : Keys{}));
      return true;
    };
    if (answer(container.read(linkedBrokersProvider))) return;
    // Still loading: answer at the first settled value.
    auto held = std::make_shared<Subscription>();
    *held = container.listen(linkedBrokersProvider, [held, answer](const AsyncValue<Keys>*, const AsyncValue<Keys>& next) {
      // The listener holds its own subscription, which keeps it in place until an answer comes.
      // Closing it after the first settled value keeps later reloads from calling `done` again.
      if (held->active() && answer(next)) held->close();
    });
  };
}

namespace {

// The search's own clients of the market-data services, on the hosts of the window's market data,
// kept with the repository that calls them.
struct MarketSearchClients {
  MarketSearchClients(EventLoop& loop, HttpRequester& transport, const CandleHistoryHosts& hosts,
                      std::function<bool()> isDemo, LinkedBrokersGetter linked)
      : exchangeAndFinance(loop, transport, hosts.exchangeAndFinance),
        bybit(transport, hosts.bybit),
        repository(exchangeAndFinance, bybit, std::move(isDemo), std::move(linked)) {}
  // The repository is built on the two clients, so they are declared before it: members are
  // constructed in this order and destroyed in reverse.
  HistoricalDataDownloaderService exchangeAndFinance;
  BybitMarketClient bybit;
  MarketRepository repository;
};

}  // namespace

const Provider<std::shared_ptr<MarketRepository>> marketRepositoryProvider(
    "marketRepositoryProvider",
    [](Ref& ref) {
      const auto platform = ref.watch(marketDataPlatformProvider);
      if (platform->loop == nullptr || platform->transport == nullptr) {
        throw std::logic_error("Market search needs the window's network transport, and this window has none");
      }
      ProviderContainer& container = ref.container();
      // The demo flag of the workspace on screen at the time of the call; demo without one.
      auto isDemo = [&container] {
        // Looked up at each call, so the kept repository follows a workspace switch without being
        // rebuilt.
        const auto account = container.read(activeWorkspaceAccountProvider);
        return !account || account->isDemo.value_or(true);
      };
      auto clients = std::make_shared<MarketSearchClients>(*platform->loop, *platform->transport, platform->hosts.history,
                                                           std::move(isDemo), linkedBrokersGetter(container));
      // The pointer aims at the repository but shares ownership of the whole bundle, so the
      // clients live as long as anyone holds the repository.
      return std::shared_ptr<MarketRepository>(clients, &clients->repository);
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<MarketService>> marketServiceProvider(
    "marketServiceProvider",
    [](Ref& ref) {
      auto repository = ref.watch(marketRepositoryProvider);
      auto service = std::make_shared<MarketService>(*repository);
      // The service only refers to the repository, so the deleter owns both and releases the
      // service first. Leaving this to the destruction of the captures would not fix that order.
      // The raw pointer is ignored because `service` already owns the object.
      return std::shared_ptr<MarketService>(service.get(), [service, repository](MarketService*) mutable {
        service.reset();
        repository.reset();
      });
    },
    Lifetime::keepAlive);

const Family<NotifierProvider<SymbolSearchController>, SymbolSearchArgs> symbolSearchControllerProvider(
    [](const SymbolSearchArgs& args) {
      return NotifierProvider<SymbolSearchController>(
          "symbolSearchControllerProvider", [args] { return std::make_unique<SymbolSearchController>(args); });
    });

const Provider<std::shared_ptr<SyncedDrawingsStream>> syncedDrawingsProvider(
    "syncedDrawingsProvider", [](Ref&) { return std::make_shared<SyncedDrawingsStream>(); }, Lifetime::keepAlive);

// An empty `drawings` list is valid and gives an empty result, which differs from none. An empty
// `epic` is refused.
std::optional<SyncedDrawings> syncedDrawingsOf(const Json& argument) {
  if (!argument.is_object()) return std::nullopt;
  const auto epic = argument.find("epic");
  const auto drawings = argument.find("drawings");
  // The type is tested before the conversion, which would throw on a value that is not text.
  if (epic == argument.end() || !epic->is_string() || epic->get<std::string>().empty()) return std::nullopt;
  if (drawings == argument.end() || !drawings->is_array()) return std::nullopt;
  return SyncedDrawings{epic->get<std::string>(), drawings->get<std::vector<Json>>()};
}

const Provider<std::shared_ptr<SubWindowIpcDispatcher>> subWindowIpcDispatcherProvider(
    "subWindowIpcDispatcherProvider",
    [](Ref& ref) {
      EventLoop* loop = ref.read(eventLoopProvider);
      if (loop == nullptr) throw std::logic_error("The dispatcher needs the window's loop");
      auto dispatcher = std::make_shared<SubWindowIpcDispatcher>(ref.read(windowHostProvider), *loop);
      // Kept for the dispatcher's life: a line drawn in another window appears here too.
      const std::weak_ptr<SyncedDrawingsStream> stream = ref.read(syncedDrawingsProvider);
      // The handler does not keep the stream alive. `done` is called even when the argument is
      // malformed or the stream is gone, so the calling window is not left waiting.
      dispatcher->registerHandler("drawings_updated", [stream](const Json& argument, Done done) {
        const auto synced = syncedDrawingsOf(argument);
        if (auto s = stream.lock(); s && synced) s->emit(*synced);
        done(nullptr);
      });
      return dispatcher;
    },
    Lifetime::keepAlive);

// Both streaming entries need the override, since code may reach a repository through either one.
// The start data is copied into the relay because the overrides are used after this returns.
std::vector<Override> subWindowOverrides(const SubWindowStart& start) {
  auto relay = [start](Ref& ref) -> MarketStreamingRepositoryPtr {
    return std::make_shared<IpcMarketStreamingRepository>(start.windowId, start.mainWindowId,
                                                          BrokerEnvKey{start.broker, start.isDemo},
                                                          ref.read(windowHostProvider),
                                                          ref.read(subWindowIpcDispatcherProvider));
  };
  std::vector<Override> overrides;
  overrides.push_back(marketStreamingRepositoryProvider.overrideWith(relay));
  // The requested key is ignored: whichever account is asked for, the relay is built for the
  // broker and environment this sub-window was started with.
  overrides.push_back(marketStreamingRepositoryFamily.overrideWith([relay](const BrokerEnvKey&) {
    return Provider<MarketStreamingRepositoryPtr>("marketStreamingRepositoryFamily", relay, Lifetime::keepAlive);
  }));
  return overrides;
}

}  // namespace zedevid
