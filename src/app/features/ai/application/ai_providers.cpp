/*
 * Wires the AI repository, the model pick and the video import into the window's container.
 * aiOverrides() gives the strategies feature its AI manager store and its log reader, both backed
 * by the one repository provided here.
 */
#include "app/features/ai/application/ai_providers.h"

#include "app/core/state/core_providers.h"
#include "app/features/strategies/application/strategies_providers.h"

namespace zedevid {

const Provider<std::shared_ptr<AiStrategyRepository>> aiStrategyRepositoryProvider(
    "aiStrategyRepositoryProvider",
    [](Ref& ref) { return std::make_shared<AiStrategyRepository>(*ref.watch(supabaseServiceProvider)); },
    Lifetime::keepAlive);

AiManagerStore aiManagerStore(ProviderContainer& container) {
  AiManagerStore store;
  // The closures below hold this raw pointer, so the store must not be used once the container is
  // gone.
  ProviderContainer* c = &container;
  store.merge = [c](const std::string& id, const Json& patch, std::function<void(Outcome<AiManagerProfile>)> done) {
    // The repository is looked up at each write, not when the store is built.
    c->read(aiStrategyRepositoryProvider)->mergeAiManager(id, patch, std::move(done));
  };
  store.stored = [c](const StrategyByMarket& strategy) {
    c->invalidate(fullStrategyProvider(strategy.id()));
    // A strategy recommended for two markets causes three invalidations: its own entry and one for
    // each market.
    for (const auto& market : strategy.recommendedMarkets()) c->invalidate(activeStrategyByMarketProvider(market));
  };
  return store;
}

const Provider<std::shared_ptr<SelectedAiEngine>> selectedAiEngineProvider(
    "selectedAiEngineProvider", [](Ref&) { return std::make_shared<SelectedAiEngine>(); }, Lifetime::keepAlive);

const Provider<std::shared_ptr<YoutubeImportController>> youtubeImportControllerProvider(
    "youtubeImportControllerProvider",
    [](Ref& ref) {
      YoutubeImportDeps deps;
      deps.imported = youtubeImportAnalytics(ref.watch(strategyAnalyticsProvider));
      return std::make_shared<YoutubeImportController>(std::move(deps));
    },
    Lifetime::keepAlive);

std::vector<Override> aiOverrides() {
  std::vector<Override> overrides;
  overrides.push_back(aiManagerStoreProvider.overrideWith([](Ref& ref) { return aiManagerStore(ref.container()); }));
  overrides.push_back(aiLogsReaderProvider.overrideWith([](Ref& ref) -> AiLogsReader {
    auto repository = ref.watch(aiStrategyRepositoryProvider);
    // The reader shares ownership of the repository, so a reader still held by a caller keeps it
    // alive.
    return [repository](const std::string& strategyId, Completion<std::vector<AiStrategyLog>> done) {
      repository->fetchAiLogs(strategyId, std::move(done));
    };
  }));
  return overrides;
}

}  // namespace zedevid
