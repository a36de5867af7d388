#pragma once

// The strategy editor's route; a titled placeholder until its screen comes.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerStrategyEditorPages(PageRegistry& pages);

}  // namespace zedevid
