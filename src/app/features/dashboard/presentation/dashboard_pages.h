#pragma once

// The dashboard's route: the brokers' list of linked accounts stands in until its screen comes.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerDashboardPages(PageRegistry& pages);

}  // namespace zedevid
