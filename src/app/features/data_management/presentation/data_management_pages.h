#pragma once

// The market-data import route; a titled placeholder until its screen comes.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerDataManagementPages(PageRegistry& pages);

}  // namespace zedevid
