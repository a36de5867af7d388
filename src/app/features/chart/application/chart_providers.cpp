/*
 * Builds the chart objects of a window from the services in its state container.
 * chartControllerProvider collects those services, creates and starts a chart, then attaches the
 * binding that runs the market's strategy on it. The binding and its strategy subscription are
 * stored on the chart as an attachment, so they can be found again from the chart alone. The trade
 * controller providers at the end follow whatever controller that binding has given the chart.
 */
#include "app/features/chart/application/chart_providers.h"

#include <stdexcept>

#include "app/core/state/core_providers.h"
#include "app/features/chart/application/chart_strategy_binding.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/chart/application/active_workspace.h"
#include "domain/logging/app_log.h"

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

// The default is null, and the binding tests the pointer before it registers or unregisters a
// controller.
const Provider<std::shared_ptr<ChartRiskRegistry>> chartRiskRegistryProvider(
    "chartRiskRegistryProvider", [](Ref&) -> std::shared_ptr<ChartRiskRegistry> { return nullptr; }, Lifetime::keepAlive);

namespace {

// Members are destroyed in reverse order, so the subscription goes before the binding its callback
// points to.
struct Attached {
  std::unique_ptr<ChartStrategyBinding> binding;
  Subscription strategy;
};

// The market's active strategy runs on the chart: the binding follows its values (each applied in a
// task of its own, never inside the container's notification) and lives as long as the chart.
void attachStrategy(ProviderContainer& container, EventLoop& loop, const std::shared_ptr<ChartController>& controller) {
  ChartStrategyContext context;
  // The callbacks below keep this bare pointer and read the workspace anew at each call, so the
  // binding sees current values. The container must outlive the binding.
  ProviderContainer* c = &container;
  context.panels = [c]() -> std::optional<chart::SignalPanels> {
    const auto workspace = c->read(activeBrokerWorkspaceProvider);
    if (!workspace) return std::nullopt;
    return chart::SignalPanels{workspace->isStrategyBuilderVisible, workspace->isStrategyViewVisible,
                               workspace->isStrategyReportVisible};
  };
  context.activeIndicators = [c]() -> std::optional<std::vector<IndicatorSettings>> {
    const auto workspace = c->read(activeBrokerWorkspaceProvider);
    if (!workspace) return std::nullopt;
    return workspace->activeIndicators;
  };
  context.broker = [c]() -> std::optional<SupportedBroker> {
    const auto workspace = c->read(activeBrokerWorkspaceProvider);
    if (!workspace) return std::nullopt;
    return workspace->broker;
  };
  // The pip size arrives as text. std::stod reads a leading number, so "0.01 points" would give
  // 0.01, and it throws on text without one. That case, a missing market detail and a value of
  // zero or less all give no result, and the binding then infers a size or keeps the one it has.
  context.pipSize = [c]() -> std::optional<double> {
    const auto workspace = c->read(activeBrokerWorkspaceProvider);
    if (!workspace || !workspace->activeMarketDetail) return std::nullopt;
    try {
      const double pip = std::stod(workspace->activeMarketDetail->instrument().onePipMeans());
      if (pip > 0) return pip;
    } catch (const std::exception&) {
    }
    return std::nullopt;
  };
  context.saveTriggerFunctions = [c](const std::string& strategyId, const std::vector<TriggerFunctionString>& functions) {
    Json list = Json::array();
    for (const TriggerFunctionString& t : functions) list.push_back(t.toMap());
    c->read(myStrategyRepositoryProvider)
        ->updateStrategyByMarketByField(strategyId, {"trigger_functions", std::move(list)}, [strategyId](std::exception_ptr error) {
          if (error) AppLog::e("Error saving trigger functions for " + strategyId, "ChartTradeControllerMixin");
        });
  };
  context.risk = container.read(chartRiskRegistryProvider);
  // This call creates the attachment that the next line reads, so the two cannot change places.
  ChartStrategyBinding* binding =
      &keepStrategyBinding(*controller, std::make_unique<ChartStrategyBinding>(*controller, loop, std::move(context)));
  const auto attached = std::static_pointer_cast<Attached>(controller->attachment());
  // The subscription lives inside the attachment, so a strong pointer in its callback would make
  // the attachment own itself and never be freed.
  std::weak_ptr<Attached> weak = attached;
  attached->strategy = container.listen(
      activeStrategyByMarketProvider(controller->params().epic),
      [&loop, weak, binding](const AsyncValue<StrategyByMarket>*, const AsyncValue<StrategyByMarket>& next) {
        const StrategyByMarket* value = next.valueOrNull();
        // A loading or failed state that carries no value leaves the running strategy as it is.
        if (value == nullptr) return;
        // The strategy is copied into the task, since the reference is good only during the
        // notification. The weak pointer is tested when the task runs, because the chart may have
        // gone in between.
        loop.post([weak, binding, strategy = *value] {
          if (weak.lock()) binding->updateStrategy(strategy);
        });
      },
      true);
}

}  // namespace

// The returned reference stays valid after the move because the binding itself lives on the heap.
// The subscription is still empty here; attachStrategy fills it afterwards.
ChartStrategyBinding& keepStrategyBinding(ChartController& chart, std::unique_ptr<ChartStrategyBinding> binding) {
  auto attached = std::make_shared<Attached>();
  attached->binding = std::move(binding);
  ChartStrategyBinding& kept = *attached->binding;
  chart.keepAttachment(std::move(attached));
  return kept;
}

// Returns a borrowed pointer, good only while the chart keeps its attachment, or null when it has
// none.
ChartStrategyBinding* chartStrategyBindingOf(const ChartController& chart) {
  // Only this file keeps attachments, always of this type.
  const auto* attached = static_cast<const Attached*>(chart.attachment().get());
  return attached != nullptr ? attached->binding.get() : nullptr;
}

// The order matters: services first, then the controller, then the drawing sync and the dispose
// hook, and last the start and the strategy. The parameters are captured by value, so the factory
// does not depend on the caller's key staying alive.
const Family<Provider<std::shared_ptr<ChartController>>, ChartParams> chartControllerProvider(
    [](const ChartParams& params) {
      return Provider<std::shared_ptr<ChartController>>(
          "chartControllerProvider", [params](Ref& ref) {
            ChartController::Platform platform;
            platform.loop = ref.read(eventLoopProvider);
            // The loop is required because attachStrategy takes it by reference and posts strategy
            // updates to it.
            if (platform.loop == nullptr) throw std::logic_error("A chart needs the window's loop");
            platform.history = ref.read(chartHistorySourceProvider);
            platform.streaming = ref.read(marketStreamingRepositoryFamily(BrokerEnvKey{params.broker, params.isDemo}));
            platform.countdown = ref.read(countDownControllerProvider);
            platform.drawings = ref.read(chartDrawingsStoreProvider);
            platform.replay = ref.read(chartReplayProvider);
            // Saved drawings go to the main window, which hands them to every other window of the market.
            platform.drawingsSaved = [host = ref.read(windowHostProvider)](const std::string& epic, const std::vector<Json>& drawings) {
              if (!host) return;
              Json argument{{"windowId", host->currentWindowId()}, {"epic", epic}, {"drawings", drawings}};
              host->invokeMethod("0", "sync_drawings", argument, [](Outcome<Json> answer) {
                if (!answer) AppLog::d("Could not sync drawings to main window: " + errorText(answer.error()), "ChartAnnotationsMixin");
              });
            };
            auto controller = std::make_shared<ChartController>(params, std::move(platform));
            // A line drawn in another window of the market appears on this chart too.
            const std::weak_ptr<ChartController> weak = controller;
            auto synced = std::make_shared<Subscription>(
                ref.read(syncedDrawingsProvider)->listen([weak, epic = params.epic](const SyncedDrawings& update) {
                  // The filter is the market alone, so charts of the same epic at different
                  // resolutions all take the update.
                  if (update.epic != epic) return;
                  if (auto c = weak.lock()) c->applySyncedDrawings(update.drawings);
                }));
            // The subscription is closed before the chart is disposed, so no drawing update can
            // reach a disposed chart.
            ref.onDispose([weak, synced] {
              synced->close();
              if (auto c = weak.lock()) c->dispose();
            });
            controller->start();
            // The first load may still be running at this point; the binding checks isInitialized
            // before it asks for a simulation.
            attachStrategy(ref.container(), *platform.loop, controller);
            return controller;
          });
    });

std::optional<ChartParams> activeChartParams(const BrokerWorkspaceState& state) {
  if (!state.activeMarket) return std::nullopt;
  ChartParams params;
  params.broker = state.broker;
  params.isDemo = state.isDemo;
  params.epic = state.activeMarket->epic();
  params.resolution = state.activeResolution;
  params.candleType = state.activeCandleType;
  params.indicators = state.activeIndicators;
  params.count = 1000;
  params.startDate = state.startDate;
  params.endDate = state.endDate;
  params.fromWorkspace = true;
  return params;
}

// Broker, demo flag, market, indicators and count stay those of the caller. A one-minute key for
// another market, in a workspace set to four hours, comes back as that market's four-hour key.
ChartParams withWorkspaceKey(ChartParams params, const BrokerWorkspaceState& state) {
  params.resolution = state.activeResolution;
  params.candleType = state.activeCandleType;
  params.startDate = state.startDate;
  params.endDate = state.endDate;
  return params;
}

// The pointer is borrowed from the chart's binding, which destroys the controller when the
// strategy changes, so callers should read it from here again and not store it. A missing or
// disposed chart gives null.
const Family<Provider<TradeController*>, ChartParams> chartTradeControllerProvider([](const ChartParams& params) {
  return Provider<TradeController*>("chartTradeControllerProvider", [params](Ref& ref) -> TradeController* {
    const std::shared_ptr<ChartController> chart = ref.watch(chartControllerProvider(params));
    if (!chart || chart->isDisposed()) return nullptr;
    // Built again whenever the chart's strategy gets another controller (or none).
    auto changed = std::make_shared<Subscription>(chart->onTradeControllerChanged().listen([ref](const bool&) mutable {
      ref.invalidateSelf();
    }));
    // Assigning an empty subscription drops the listener, so rebuilding this entry does not leave
    // older listeners behind on the same chart.
    ref.onDispose([changed] { *changed = Subscription(); });
    return chart->tradeController();
  });
});

// Each missing link, be it workspace, market or running strategy, ends in null.
const Provider<TradeController*> activeChartTradeControllerProvider(
    "activeChartTradeControllerProvider", [](Ref& ref) -> TradeController* {
      const std::optional<BrokerWorkspaceState> workspace = ref.watch(activeBrokerWorkspaceProvider);
      if (!workspace) return nullptr;
      const std::optional<ChartParams> params = activeChartParams(*workspace);
      if (!params) return nullptr;
      return ref.watch(chartTradeControllerProvider(*params));
    });

}  // namespace zedevid
