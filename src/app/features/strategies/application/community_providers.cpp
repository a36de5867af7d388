/*
 * Chains the community access: the repository is built over the backend service, the strategy
 * service over the repository, and the lists by filter ask the service. The selected id stands
 * apart and depends on none of them.
 */
#include "app/features/strategies/application/community_providers.h"

#include "app/core/state/core_providers.h"

namespace zedevid {

const Provider<std::shared_ptr<StrategyRepository>> strategyRepositoryProvider(
    "strategyRepositoryProvider",
    [](Ref& ref) { return std::make_shared<StrategyRepository>(*ref.watch(supabaseServiceProvider)); }, Lifetime::keepAlive);

const Provider<std::shared_ptr<StrategyService>> strategyServiceProvider(
    "strategyServiceProvider", [](Ref& ref) { return std::make_shared<StrategyService>(ref.read(strategyRepositoryProvider)); },
    Lifetime::keepAlive);

const Family<AsyncProvider<std::vector<StrategyModel>>, StrategyFilter> userStrategiesProvider([](const StrategyFilter& filter) {
  return AsyncProvider<std::vector<StrategyModel>>(
      "userStrategiesProvider", [filter](Ref& ref, AsyncSink<std::vector<StrategyModel>> sink) {
        // No limit is passed, so the whole list is asked for. The sink is captured by value
        // because the answer may arrive after this function has returned.
        ref.watch(strategyServiceProvider)->fetchStrategies(filter, std::nullopt,
                                                            [sink](std::vector<StrategyModel> list) { sink.data(std::move(list)); });
      });
});

const NotifierProvider<SelectedStrategyIdNotifier> selectedStrategyIdProvider("selectedStrategyIdProvider",
                                                                              Lifetime::keepAlive);

}  // namespace zedevid
