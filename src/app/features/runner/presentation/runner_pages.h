#pragma once

// The runner's routes: the VPS tab on "/vps"; the health dashboard stays a titled placeholder until
// its screen comes. `openers` are the screens the VPS tab opens that other parts build.

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/features/runner/presentation/runner_screen_deps.h"

namespace zedevid {

void registerRunnerPages(PageRegistry& pages, ProviderContainer& container, RunnerOpeners openers);

}  // namespace zedevid
