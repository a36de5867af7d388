#pragma once

// The strategy editor's route: the forge screen of the strategy the route names. The page takes the window's
// builder controller, through which the editor writes a strategy.

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/routing/navigator.h"

namespace zedevid {

void registerStrategyEditorPages(PageRegistry& pages, ProviderContainer& container, Navigator& navigator);

}  // namespace zedevid
