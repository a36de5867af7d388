/*
 * Wires the signed-in user's strategies into the provider graph, from repositories through
 * services to the values the screens watch. The user id provider drives the live list: when the
 * user changes it invalidates itself, and the stream is opened anew. One-shot reads answer through
 * a sink with the help of the two functions below. For full and active strategies a local override
 * comes before the stored strategy. Analytics, the AI log reader and the AI manager store have
 * inert values here, which stand for "not available".
 */
#include "app/features/strategies/application/strategies_providers.h"

#include "app/core/state/core_providers.h"
#include "domain/core/exceptions/app_exception.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/market_data/application/market_data_providers.h"

namespace zedevid {
namespace {

// Passes one answer on to a sink, as an error or as data, so a provider built on a one-shot call
// leaves its loading state either way.
template <typename T>
void completeStrategySink(const AsyncSink<T>& sink, Outcome<T> result) {
  if (!result) return sink.error(result.error());
  sink.data(std::move(result).value());
}

// The same for lists, which the providers expose wrapped in a StrategyList.
void completeStrategyList(const AsyncSink<StrategyList>& sink, Outcome<std::vector<StrategyByMarket>> result) {
  if (!result) return sink.error(result.error());
  sink.data(StrategyList{std::move(result).value()});
}

}  // namespace

const Provider<std::optional<std::string>> strategyUserIdProvider(
    "strategyUserIdProvider",
    [](Ref& ref) -> std::optional<std::string> {
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      const auto current = auth->currentUserId();
      auto listener = std::make_shared<Subscription>(
          auth->authStateChanges().listen([ref, auth, current](const AuthEvent&) mutable {
            // Compares with the id this build returned. An auth event that leaves the user the
            // same therefore does not rebuild everything that depends on the id.
            if (auth->currentUserId() != current) ref.invalidateSelf();
          }));
      // The dispose callback owns the listener and ends it by assigning an empty subscription.
      // Without this each rebuild would leave an older listener behind, comparing with an outdated
      // id.
      ref.onDispose([listener] { *listener = Subscription(); });
      return current;
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<StrategyByMarketRepository>> strategyByMarketRepositoryProvider(
    "strategyByMarketRepositoryProvider",
    [](Ref& ref) { return std::make_shared<StrategyByMarketRepository>(*ref.watch(supabaseServiceProvider)); },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<StrategyByMarketRepository>> myStrategyRepositoryProvider(
    "myStrategyRepositoryProvider", [](Ref& ref) { return ref.watch(strategyByMarketRepositoryProvider); },
    Lifetime::keepAlive);

const AsyncProvider<StrategyList> myStrategiesStreamProvider(
    "myStrategiesStreamProvider", [](Ref& ref, AsyncSink<StrategyList> sink) {
      const auto user = ref.watch(strategyUserIdProvider);
      // Signed out is a known state with no strategies, so it gives an empty list and neither
      // loading nor an error.
      if (!user) return sink.data(StrategyList{});
      const auto repository = ref.watch(myStrategyRepositoryProvider);
      auto subscription = std::make_shared<StreamSubscription>(repository->getMyStrategiesStream(
          *user, [sink](std::vector<StrategyByMarket> list) { sink.data(StrategyList{std::move(list)}); },
          [sink](std::exception_ptr error) { sink.error(error); }));
      // Cancels the stream when the user changes or the provider goes. The repository is captured
      // as well, so that it outlives the subscription it serves.
      ref.onDispose([subscription, repository] { subscription->cancel(); });
    });

const Family<AsyncProvider<bool>, std::string> isStrategyLockedProvider([](const std::string& id) {
  // Asks once per build; nothing here follows later changes of the lock, so the value is as old as
  // the last build.
  return AsyncProvider<bool>("isStrategyLockedProvider", [id](Ref& ref, AsyncSink<bool> sink) {
    ref.watch(myStrategyRepositoryProvider)->isStrategyLocked(id, [sink](Outcome<bool> r) { completeStrategySink(sink, r); });
  });
});

const Family<AsyncProvider<StrategyList>, std::string> strategyDescendantsProvider(
    [](const std::string& id) {
      return AsyncProvider<StrategyList>(
          "strategyDescendantsProvider", [id](Ref& ref, AsyncSink<StrategyList> sink) {
            ref.watch(myStrategyRepositoryProvider)->getDescendants(id, [sink](auto r) { completeStrategyList(sink, std::move(r)); });
          });
    });

const Family<AsyncProvider<StrategyList>, std::string> strategyAncestorsProvider(
    [](const std::string& id) {
      return AsyncProvider<StrategyList>(
          "strategyAncestorsProvider", [id](Ref& ref, AsyncSink<StrategyList> sink) {
            ref.watch(myStrategyRepositoryProvider)->getAncestors(id, [sink](auto r) { completeStrategyList(sink, std::move(r)); });
          });
    });

const AsyncProvider<std::map<std::string, std::int64_t>> indicatorPopularityProvider(
    "indicatorPopularityProvider", [](Ref& ref, AsyncSink<std::map<std::string, std::int64_t>> sink) {
      ref.watch(myStrategyRepositoryProvider)->getIndicatorPopularity([sink](auto r) { completeStrategySink(sink, std::move(r)); });
    });

const Provider<std::shared_ptr<ReasonStringRepository>> strategyReasonStringRepositoryProvider(
    "strategyReasonStringRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ReasonStringRepository>(*ref.watch(supabaseServiceProvider)); },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<ReasonStringService>> strategyReasonStringServiceProvider(
    "strategyReasonStringServiceProvider",
    [](Ref& ref) {
      auto repository = ref.watch(strategyReasonStringRepositoryProvider);
      auto strategies = ref.watch(myStrategyRepositoryProvider);
      // The service gets plain references to both repositories. The deleter holds their shared
      // pointers, so they live at least as long as the service and are released after it is
      // deleted.
      return std::shared_ptr<ReasonStringService>(new ReasonStringService(ref.container(), *repository, *strategies),
                                                  [repository, strategies](ReasonStringService* s) { delete s; });
    },
    Lifetime::keepAlive);

const Family<AsyncProvider<ReasonCompositeMap>, std::string> strategyByMarketInitPanelWidgetProvider(
    [](const std::string& id) {
      return AsyncProvider<ReasonCompositeMap>(
          "strategyByMarketInitPanelWidgetProvider", [id](Ref& ref, AsyncSink<ReasonCompositeMap> sink) {
            ref.watch(strategyReasonStringRepositoryProvider)
                ->getReasonStringWithCompositeConditionStringMap(id, [sink](auto r) { completeStrategySink(sink, std::move(r)); });
          });
    });

// With a null pointer StrategyByMarketService still does its work but logs no events.
const Provider<AnalyticsService*> strategyAnalyticsProvider(
    "strategyAnalyticsProvider", [](Ref&) -> AnalyticsService* { return nullptr; }, Lifetime::keepAlive);

const Provider<std::shared_ptr<StrategyByMarketService>> strategyByMarketServiceProvider(
    "strategyByMarketServiceProvider",
    [](Ref& ref) {
      // Watched so that the service follows them, as the lifecycle callers expect.
      ref.watch(marketsRepositoryProvider);
      ref.watch(strategyReasonStringServiceProvider);
      return std::make_shared<StrategyByMarketService>(ref.watch(strategyByMarketRepositoryProvider),
                                                       ref.watch(marketStreamingRepositoryProvider),
                                                       ref.watch(strategyAnalyticsProvider));
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<StrategyByMarketService>> myStrategyServiceProvider(
    "myStrategyServiceProvider", [](Ref& ref) { return ref.watch(strategyByMarketServiceProvider); },
    Lifetime::keepAlive);

// Stands in where an epic has no strategy to show, so that activeStrategyByMarketProvider can
// deliver a strategy in any case but an error. The epic becomes its one recommended market.
StrategyByMarket placeholderStrategy(const std::string& epic) {
  StrategyByMarketChanges changes;
  changes.name = "None";
  changes.recommendedMarkets = std::vector<std::string>{epic};
  return StrategyByMarket::createDefault("none", "").copyWith(changes);
}

// One notifier per epic, kept alive, so the choice made for a market survives while nobody watches
// it.
const Family<NotifierProvider<ActiveStrategyIdNotifier>, std::string> activeStrategyIdProvider(
    [](const std::string&) { return NotifierProvider<ActiveStrategyIdNotifier>("activeStrategyIdProvider", Lifetime::keepAlive); });

const Family<NotifierProvider<StrategyOverrideNotifier>, StrategyOverrideKey> strategyOverrideProvider(
    [](const StrategyOverrideKey&) { return NotifierProvider<StrategyOverrideNotifier>("strategyOverrideProvider"); });

const Family<AsyncProvider<std::optional<StrategyByMarket>>, std::string> fullStrategyProvider([](const std::string& id) {
  return AsyncProvider<std::optional<StrategyByMarket>>(
      "fullStrategyProvider", [id](Ref& ref, AsyncSink<std::optional<StrategyByMarket>> sink) {
        // Returns before the repository is touched, so no fetch runs while an override is set. The
        // override is watched, so clearing it rebuilds this provider and loads the stored
        // strategy.
        if (auto override = ref.watch(strategyOverrideProvider(StrategyOverrideKey::ofId(id)))) return sink.data(std::move(override));
        ref.watch(myStrategyRepositoryProvider)->getFullStrategyByMarket(id, [sink](auto r) { completeStrategySink(sink, std::move(r)); });
      });
});

// Picks in this order: the override for the epic, the stored strategy with the active id, the
// placeholder. Example: epic "X" with active id "s1" loads s1; with no id, or the id "none", it
// gets the placeholder, as do an empty epic and the epic "none".
const Family<AsyncProvider<StrategyByMarket>, std::string> activeStrategyByMarketProvider([](const std::string& epic) {
  return AsyncProvider<StrategyByMarket>(
      "activeStrategyByMarketProvider",
      [epic](Ref& ref, AsyncSink<StrategyByMarket> sink) {
        if (auto override = ref.watch(strategyOverrideProvider(StrategyOverrideKey::ofEpic(epic)))) return sink.data(std::move(*override));
        if (!epic.empty() && epic != "none") {
          const auto id = ref.watch(activeStrategyIdProvider(epic));
          if (id && *id != "none") {
            ref.watch(myStrategyRepositoryProvider)
                ->getFullStrategyByMarket(*id, [sink, epic](Outcome<std::optional<StrategyByMarket>> r) {
                  // A failed load stays an error; only a strategy that is not found falls back to
                  // the placeholder.
                  if (!r) return sink.error(r.error());
                  sink.data(r.value() ? *r.value() : placeholderStrategy(epic));
                });
            // The answer comes from the callback. Without this return the placeholder would be
            // delivered as well.
            return;
          }
        }
        sink.data(placeholderStrategy(epic));
      },
      Lifetime::keepAlive);
});

// Hands on the async value as it is, so loading and errors of the live list reach the watcher too.
const Provider<AsyncValue<StrategyList>> activeStrategiesProvider(
    "activeStrategiesProvider", [](Ref& ref) { return ref.watch(myStrategiesStreamProvider); }, Lifetime::keepAlive);

const Family<Provider<AsyncValue<OfflineStrategyInit>>, std::string> offlineStrategyInitProvider([](const std::string& id) {
  return Provider<AsyncValue<OfflineStrategyInit>>("offlineStrategyInitProvider", [id](Ref& ref) {
    using Init = AsyncValue<OfflineStrategyInit>;
    // Both are watched before the first return, so the two loads run side by side and a change in
    // either one rebuilds the result.
    const auto strategy = ref.watch(fullStrategyProvider(id));
    const auto logic = ref.watch(strategyByMarketInitPanelWidgetProvider(id));
    // Loading goes first: if one part has failed while the other still loads, the result is
    // loading. Once both are done, the strategy's error comes before that of the logic.
    if (strategy.isLoading() || logic.isLoading()) return Init::loading();
    if (strategy.hasError()) return Init::error(strategy.errorOrNull());
    if (logic.hasError()) return Init::error(logic.errorOrNull());
    const auto* found = strategy.valueOrNull();
    // Three cases end here: no value at all, a value that holds no strategy, and missing logic.
    // Past this check both dereferences below are valid.
    if (found == nullptr || !found->has_value() || logic.valueOrNull() == nullptr) {
      return Init::error(std::make_exception_ptr(GeneralException("Strategy details not found")));
    }
    return Init::data(OfflineStrategyInit{**found, *logic.valueOrNull()});
  });
});

const Provider<AiLogsReader> aiLogsReaderProvider("aiLogsReaderProvider", [](Ref&) { return AiLogsReader(); },
                                                  Lifetime::keepAlive);

const Family<AsyncProvider<std::vector<AiStrategyLog>>, std::string> aiLogsProvider([](const std::string& id) {
  return AsyncProvider<std::vector<AiStrategyLog>>(
      "aiLogsProvider",
      [id](Ref& ref, AsyncSink<std::vector<AiStrategyLog>> sink) {
        const AiLogsReader read = ref.watch(aiLogsReaderProvider);
        // An empty reader means there is no log source, which is shown as no logs and not as a
        // failure.
        if (!read) return sink.data({});
        read(id, [sink](auto r) { completeStrategySink(sink, std::move(r)); });
      },
      Lifetime::keepAlive);
});

const Provider<AiManagerStore> aiManagerStoreProvider(
    "aiManagerStoreProvider",
    [](Ref&) {
      AiManagerStore store;
      // Fails at once through the callback, so a caller waiting for the merged profile still gets
      // an answer.
      store.merge = [](const std::string&, const Json&, std::function<void(Outcome<AiManagerProfile>)> done) {
        done(Outcome<AiManagerProfile>::failure(std::make_exception_ptr(UnavailableException())));
      };
      // Set to do nothing rather than left empty, since calling an empty std::function throws.
      store.stored = [](const StrategyByMarket&) {};
      return store;
    },
    Lifetime::keepAlive);

// Watches the store, so another store leads to a new controller.
const Provider<std::shared_ptr<AutonomousAiController>> autonomousAiControllerProvider(
    "autonomousAiControllerProvider",
    [](Ref& ref) { return std::make_shared<AutonomousAiController>(ref.watch(aiManagerStoreProvider)); },
    Lifetime::keepAlive);

}  // namespace zedevid
