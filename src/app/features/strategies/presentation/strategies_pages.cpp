/*
 * Ties the hub's route to its screen: building the page reads the hub controller from the
 * container and hands the screen a callback that pushes the editor's route.
 */
#include "app/features/strategies/presentation/strategies_pages.h"

#include "app/features/strategies/application/strategy_hub_controller.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "domain/services/url.h"

namespace zedevid {

void registerStrategiesPages(PageRegistry& pages, ProviderContainer& container, Navigator& navigator) {
  // Both references are kept for later page builds, so the container and the navigator must
  // outlive the registry.
  pages.addPage("strategyHub", [&container, &navigator](const RouteMatch&) -> QWidget* {
    // The id is percent-encoded to stay one query value: "a&b" becomes "a%26b".
    return new StrategyHubScreen(container.read(strategyHubControllerProvider), nullptr, [&navigator](const std::string& id) {
      // Over the hub: the editor's Back returns to it.
      navigator.push("/strategy-builder?strategyId=" + percentEncode(id));
    });
  });
}

}  // namespace zedevid
