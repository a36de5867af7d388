#pragma once

// The portfolio desk's route; a titled placeholder until its screen comes.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerPortfolioPages(PageRegistry& pages);

}  // namespace zedevid
