#pragma once

// The strategy hub's route: the list of the user's strategies with its files and community actions.

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerStrategiesPages(PageRegistry& pages, ProviderContainer& container);

}  // namespace zedevid
