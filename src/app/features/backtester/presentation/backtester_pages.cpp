/*
 * Makes the backtester's page reachable through the page registry. For a matched route the factory
 * reads the query values, builds a screen around the container's controller and then hands it the
 * chart factory, the runner and whichever optional hooks were given.
 */
#include "app/features/backtester/presentation/backtester_pages.h"

#include "app/features/backtester/application/backtester_providers.h"
#include "app/routing/route_table.h"

namespace zedevid {

BacktesterRouteParams backtesterRouteParams(const RouteMatch& match) {
  BacktesterRouteParams params;
  params.strategyId = match.queryParameter("strategyId");
  params.epic = match.queryParameter("epic");
  if (const auto text = match.queryParameter("resolution")) {
    // A name that is no resolution gives HOUR, while an absent parameter leaves the struct's own
    // default untouched.
    params.resolution = enumFromName<Resolution>(*text).value_or(Resolution::HOUR);
  }
  return params;
}

void registerBacktesterPages(PageRegistry& pages, ProviderContainer& container, BacktestChartCanvasFactory chartCanvas,
                             BacktesterDownloaderOpener downloader, LinkedBrokersWatch linkedBrokers,
                             std::shared_ptr<StrategyRunnerActions> runner) {
  // The container is captured by reference and must outlive the registered factory; the other
  // arguments are copied into it.
  pages.addPage("backtester", [&container, chartCanvas, downloader, linkedBrokers, runner](const RouteMatch& match) -> QWidget* {
    auto* screen = new BacktesterScreen(container.read(backtesterControllerProvider), backtesterRouteParams(match));
    screen->setChartCanvasFactory(chartCanvas);
    screen->setRunnerActions(runner);
    if (downloader) screen->setDownloaderOpener(downloader);
    // The linked accounts add history sources; the watch lasts as long as the screen.
    if (linkedBrokers) {
      auto watch = std::make_shared<Subscription>(
          linkedBrokers([screen](std::optional<std::vector<BrokerEnvKey>> linked) { screen->setLinkedBrokers(std::move(linked)); }));
      // The empty handler exists for its capture: it holds the subscription until the screen,
      // whose raw pointer the callback uses, is destroyed.
      QObject::connect(screen, &QObject::destroyed, [watch] {});
    }
    return screen;
  });
}

}  // namespace zedevid
