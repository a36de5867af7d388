#include "app/features/backtester/presentation/backtester_pages.h"

#include "app/features/backtester/application/backtester_providers.h"
#include "app/routing/route_table.h"

namespace zedevid {

BacktesterRouteParams backtesterRouteParams(const RouteMatch& match) {
  BacktesterRouteParams params;
  params.strategyId = match.queryParameter("strategyId");
  params.epic = match.queryParameter("epic");
  if (const auto text = match.queryParameter("resolution")) {
    params.resolution = enumFromName<Resolution>(*text).value_or(Resolution::HOUR);
  }
  return params;
}

void registerBacktesterPages(PageRegistry& pages, ProviderContainer& container, BacktestChartCanvasFactory chartCanvas) {
  pages.addPage("backtester", [&container, chartCanvas](const RouteMatch& match) -> QWidget* {
    auto* screen = new BacktesterScreen(container.read(backtesterControllerProvider), backtesterRouteParams(match));
    screen->setChartCanvasFactory(chartCanvas);
    return screen;
  });
}

}  // namespace zedevid
