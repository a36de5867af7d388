#pragma once

// The market-data import route ("/settings/import-market-data").

#include <functional>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"

namespace zedevid {

// `back` leaves the screen (after a clean import).
void registerDataManagementPages(PageRegistry& pages, ProviderContainer& container, std::function<void()> back);

}  // namespace zedevid
