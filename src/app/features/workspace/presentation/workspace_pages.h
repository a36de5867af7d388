#pragma once

// The broker workspace's routes; titled placeholders until its screen comes. A workspace
// sub-window shows the route under the window's own title.

#include "app/core/widgets/page_registry.h"

namespace zedevid {

void registerWorkspacePages(PageRegistry& pages, bool subWindow);

}  // namespace zedevid
