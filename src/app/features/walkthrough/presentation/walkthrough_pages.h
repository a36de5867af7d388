#pragma once

// The walkthrough's route.

#include <functional>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"

namespace zedevid {

// `leave` runs when the user leaves the walkthrough: back to the screen that opened it, or on to
// the dashboard.
void registerWalkthroughPages(PageRegistry& pages, ProviderContainer& container, std::function<void()> leave);

}  // namespace zedevid
