#pragma once

// The walkthrough's route.

#include <functional>

#include "app/core/widgets/page_registry.h"

namespace zedevid {

// `done` runs when the user leaves the walkthrough.
void registerWalkthroughPages(PageRegistry& pages, std::function<void()> done);

}  // namespace zedevid
