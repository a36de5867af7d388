/*
 * Registers two page factories, each of which builds a new widget per call and reads its
 * controller from the container at that moment.
 */
#include "app/routing/route_table.h"
#include "app//features/settings/presentation/settings_pages.h"

#include "app/core/state/core_providers.h"
#include "app/features/settings/application/settings_providers.h"
#include "app/features/settings/application/risk_settings_controller.h"
#include "app/features/settings/presentation/risk_settings_screen.h"

namespace zedevid {

void registerSettingsPages(PageRegistry& pages, ProviderContainer& container, Navigator& navigator,
                           std::function<SettingsTab::Tiles()> tiles) {
  // The container and navigator are held by reference and must outlive the registered factory;
  // tiles is moved in and called again for each tab built.
  pages.addPage("settings", [&container, &navigator, tiles = std::move(tiles)](const RouteMatch&) -> QWidget* {
    return new SettingsTab(*container.read(settingsControllerProvider), navigator, tiles());
  });
  pages.addPage("riskSettings", [&container](const RouteMatch&) -> QWidget* {
    return new RiskSettingsScreen(container.read(riskSettingsControllerProvider));
  });
}

}  // namespace zedevid
