#pragma once

// The backtester's route; a titled placeholder until its screen comes.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerBacktesterPages(PageRegistry& pages);

}  // namespace zedevid
