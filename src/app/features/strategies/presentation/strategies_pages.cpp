#include "app/features/strategies/presentation/strategies_pages.h"

#include "app/features/strategies/application/strategy_hub_controller.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"

namespace zedevid {

void registerStrategiesPages(PageRegistry& pages, ProviderContainer& container) {
  pages.addPage("strategyHub", [&container](const RouteMatch&) -> QWidget* {
    return new StrategyHubScreen(container.read(strategyHubControllerProvider));
  });
}

}  // namespace zedevid
