#include "app/features/chart/application/chart_providers.h"

#include <stdexcept>

#include "app/core/state/core_providers.h"
#include "app/features/market_data/application/market_data_providers.h"

namespace zedevid {

const Provider<std::shared_ptr<ChartHistorySource>> chartHistorySourceProvider(
    "chartHistorySourceProvider",
    [](Ref& ref) -> std::shared_ptr<ChartHistorySource> {
      return std::make_shared<CandleServiceHistorySource>(ref.watch(candleServiceProvider));
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<ChartDrawingsStore>> chartDrawingsStoreProvider(
    "chartDrawingsStoreProvider",
    [](Ref& ref) -> std::shared_ptr<ChartDrawingsStore> {
      return std::make_shared<RepositoryDrawingsStore>(ref.watch(chartDrawingsRepositoryProvider));
    },
    Lifetime::keepAlive);

const Family<Provider<std::shared_ptr<ChartController>>, ChartParams> chartControllerProvider(
    [](const ChartParams& params) {
      return Provider<std::shared_ptr<ChartController>>(
          "chartControllerProvider", [params](Ref& ref) {
            ChartController::Platform platform;
            platform.loop = ref.read(eventLoopProvider);
            if (platform.loop == nullptr) throw std::logic_error("A chart needs the window's loop");
            platform.history = ref.read(chartHistorySourceProvider);
            platform.streaming = ref.read(marketStreamingRepositoryFamily(BrokerEnvKey{params.broker, params.isDemo}));
            platform.countdown = ref.read(countDownControllerProvider);
            platform.drawings = ref.read(chartDrawingsStoreProvider);
            platform.replay = ref.read(chartReplayProvider);
            auto controller = std::make_shared<ChartController>(params, std::move(platform));
            ref.onDispose([weak = std::weak_ptr<ChartController>(controller)] {
              if (auto c = weak.lock()) c->dispose();
            });
            controller->start();
            return controller;
          });
    });

}  // namespace zedevid
