#pragma once

// The community explorer's route (discovery); a titled placeholder until its screen comes. The hub
// branch's list is the strategies feature's page.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerCommunityPages(PageRegistry& pages);

}  // namespace zedevid
