#pragma once

// The dashboard's route; a titled placeholder until its screen comes.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerDashboardPages(PageRegistry& pages);

}  // namespace zedevid
