#pragma once

// The settings feature's routes: the settings tab and the risk rules. Their controllers and services
// are read from the window's container when a page is first shown; the tiles of other features on
// the tab come from the window.

#include <functional>

#include "app/core/widgets/page_registry.h"
#include "app/features/settings/presentation/settings_tab.h"

namespace zedevid {

class ProviderContainer;

void registerSettingsPages(PageRegistry& pages, ProviderContainer& container, Navigator& navigator,
                           std::function<SettingsTab::Tiles()> tiles);

}  // namespace zedevid
