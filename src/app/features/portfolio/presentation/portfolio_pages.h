#pragma once

// The portfolio desk's route.

#include "app/core/widgets/page_registry.h"
#include "app/core/state/provider_container.h"

#include <functional>
#include <string>

namespace zedevid {

// `push` opens another route over the desk (the broker linking when no account is linked).
void registerPortfolioPages(PageRegistry& pages, ProviderContainer& container, std::function<void(const std::string&)> push = {});

}  // namespace zedevid
