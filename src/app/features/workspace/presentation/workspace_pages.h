#pragma once

// The broker workspace's routes: "/broker-workspace/:broker" (with "demo" in its query, "true"
// unless "false") is the workspace screen around the chart area that the window builds; the
// profile route is a titled placeholder until its screen comes. A workspace sub-window shows the
// route under the window's own title.

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"

namespace zedevid {

void registerWorkspacePages(PageRegistry& pages, bool subWindow);

// The chart area of a route's broker text and demo flag; it calls `marketOpened` with each market
// chosen in it. A broker text that names no broker gets the chart area alone (it shows the error).
using WorkspaceChartAreaFactory = std::function<Screen*(const std::string& brokerText, bool isDemo,
                                                         std::function<void(const MarketData&)> marketOpened)>;
void registerWorkspaceScreen(PageRegistry& pages, ProviderContainer& container, WorkspaceChartAreaFactory chartArea,
                             WorkspaceNavigation navigation);

}  // namespace zedevid
