#pragma once

// The settings feature's routes: the settings tab and the risk rules. Their services are read
// from the window's container when a page is first shown; the tab's actions (navigation, the
// onboarding, the tiles of other features) come from the window.

#include <functional>

#include "app/core/widgets/page_registry.h"
#include "app/features/settings/presentation/settings_tab.h"

namespace zedevid {

class ProviderContainer;

void registerSettingsPages(PageRegistry& pages, ProviderContainer& container,
                           std::function<SettingsTab::Actions()> actions);

}  // namespace zedevid
