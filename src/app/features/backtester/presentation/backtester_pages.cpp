#include "app/features/backtester/presentation/backtester_pages.h"

#include "app/features/backtester/application/backtester_providers.h"
#include "app/features/brokers/application/broker_providers.h"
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

void registerBacktesterPages(PageRegistry& pages, ProviderContainer& container, BacktestChartCanvasFactory chartCanvas,
                             BacktesterDownloaderOpener downloader) {
  pages.addPage("backtester", [&container, chartCanvas, downloader](const RouteMatch& match) -> QWidget* {
    auto* screen = new BacktesterScreen(container.read(backtesterControllerProvider), backtesterRouteParams(match));
    screen->setChartCanvasFactory(chartCanvas);
    if (downloader) screen->setDownloaderOpener(downloader);
    // The linked accounts add history sources; the watch lasts as long as the screen.
    auto watch = std::make_shared<Subscription>(container.listen(
        connectedBrokersProvider,
        [screen](const AsyncValue<std::vector<BrokerEnvKey>>*, const AsyncValue<std::vector<BrokerEnvKey>>& next) {
          screen->setLinkedBrokers(next.valueOrNull() != nullptr ? std::optional(*next.valueOrNull()) : std::nullopt);
        },
        true));
    QObject::connect(screen, &QObject::destroyed, [watch] {});
    return screen;
  });
}

}  // namespace zedevid
