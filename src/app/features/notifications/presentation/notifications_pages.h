#pragma once

// The notification centre's route; its service is read from the window's container when the page
// is first shown.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

class ProviderContainer;

void registerNotificationsPages(PageRegistry& pages, ProviderContainer& container);

}  // namespace zedevid
