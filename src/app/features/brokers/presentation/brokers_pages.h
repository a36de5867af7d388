#pragma once

// The broker integration route; a titled placeholder until its screen comes.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerBrokersPages(PageRegistry& pages);

}  // namespace zedevid
