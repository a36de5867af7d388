#pragma once

// The strategy hub's route: the list of the user's strategies with its files and community actions.

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/routing/navigator.h"

namespace zedevid {

// Opening a strategy shows the editor's route for it.
void registerStrategiesPages(PageRegistry& pages, ProviderContainer& container, Navigator& navigator);

}  // namespace zedevid
