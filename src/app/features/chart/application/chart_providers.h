#pragma once

// The chart engine's entries in a window's state container: where chart history comes from, and one
// `ChartController` per `ChartParams`, made and started when a screen first watches it and disposed
// with its last watcher. Two keys that differ only in their indicator lists or count share one
// controller.

#include <memory>
#include <optional>

#include "app/core/state/provider_container.h"
#include "app/features/chart/application/chart_controller.h"
#include "app/features/chart/domain/broker_workspace_state.h"

namespace zedevid {

class TradeController;
class ChartRiskRegistry;

// The exposure guard that every chart's running strategy registers with; none in a window without
// one (sub-windows, tests), where strategies run unguarded.
extern const Provider<std::shared_ptr<ChartRiskRegistry>> chartRiskRegistryProvider;

extern const Provider<std::shared_ptr<ChartHistorySource>> chartHistorySourceProvider;
extern const Provider<std::shared_ptr<ChartDrawingsStore>> chartDrawingsStoreProvider;
extern const Family<Provider<std::shared_ptr<ChartController>>, ChartParams> chartControllerProvider;

// The chart key of a workspace: its active market at its resolution, price side, indicators and
// dates; none without an active market.
std::optional<ChartParams> activeChartParams(const BrokerWorkspaceState& state);
// `params` at the workspace's period, price side and dates: a chart of the workspace is keyed as
// the workspace shows it (the route's or the toolbar's resolution), whichever market it charts.
ChartParams withWorkspaceKey(ChartParams params, const BrokerWorkspaceState& state);
// The trade controller of the strategy running on the chart of a key (null without one); it follows
// the chart's strategy as it is bound, replaced or removed.
extern const Family<Provider<TradeController*>, ChartParams> chartTradeControllerProvider;
// The same for the active workspace's chart; null without an active workspace or market.
extern const Provider<TradeController*> activeChartTradeControllerProvider;
class ChartStrategyBinding;
// The binding that runs the market's strategy on a chart the entry made; none for another chart.
ChartStrategyBinding* chartStrategyBindingOf(const ChartController& chart);
// Keeps `binding` with its chart for the chart's life, where `chartStrategyBindingOf` finds it.
ChartStrategyBinding& keepStrategyBinding(ChartController& chart, std::unique_ptr<ChartStrategyBinding> binding);

}  // namespace zedevid
