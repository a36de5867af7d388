#pragma once

// The strategy library's routes (the hub branch and discovery); titled placeholders until their screens come.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerCommunityPages(PageRegistry& pages);

}  // namespace zedevid
