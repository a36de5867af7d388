#pragma once

// The runner's routes (the VPS branch and the health dashboard); titled placeholders until their screens come.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerRunnerPages(PageRegistry& pages);

}  // namespace zedevid
