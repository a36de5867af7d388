#pragma once

// The strategy editor's route: the forge screen of the strategy the route names. The page takes the window's
// builder controller, through which the editor writes a strategy.

#include <functional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/routing/navigator.h"

namespace zedevid {

struct ForgeExtraTab;

// `extraTab`: a tab another feature adds to every editor (none without).
void registerStrategyEditorPages(PageRegistry& pages, ProviderContainer& container, Navigator& navigator,
                                 std::function<ForgeExtraTab()> extraTab = {});

class Screen;
// The editor's panel of one strategy for another screen to host (the workspace's strategy view):
// read-only shows the strategy without editing.
std::function<Screen*(const std::string& strategyId, bool readOnly, QWidget* parent)> strategyPanelFactory(
    ProviderContainer& container, Navigator& navigator);

}  // namespace zedevid
