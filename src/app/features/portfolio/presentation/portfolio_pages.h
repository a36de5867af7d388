#pragma once

// The portfolio desk's route.

#include "app/core/widgets/page_registry.h"
#include "app/core/state/provider_container.h"

namespace zedevid {

void registerPortfolioPages(PageRegistry& pages, ProviderContainer& container);

}  // namespace zedevid
