#pragma once

// The chart engine's entries in a window's state container: where chart history comes from, and one
// `ChartController` per `ChartParams`, made and started when a screen first watches it and disposed
// with its last watcher. Two keys that differ only in their indicator lists or count share one
// controller.

#include <memory>

#include "app/core/state/provider_container.h"
#include "app/features/chart/application/chart_controller.h"

namespace zedevid {

extern const Provider<std::shared_ptr<ChartHistorySource>> chartHistorySourceProvider;
extern const Provider<std::shared_ptr<ChartDrawingsStore>> chartDrawingsStoreProvider;
extern const Family<Provider<std::shared_ptr<ChartController>>, ChartParams> chartControllerProvider;

class ChartStrategyBinding;
// The binding that runs the market's strategy on a chart the entry made; none for another chart.
ChartStrategyBinding* chartStrategyBindingOf(const ChartController& chart);

}  // namespace zedevid
