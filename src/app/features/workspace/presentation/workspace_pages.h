#pragma once

// The broker workspace's routes: "/broker-workspace/:broker" (with "isDemo" or "demo" in its
// query, "true" unless "false") and "/broker-workspace/:broker/:profileId", the same with a saved
// layout to restore, are the workspace screen around the chart area that the window builds. A
// workspace sub-window shows the route under the window's own title.

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"

namespace zedevid {

struct RouteMatch;

void registerWorkspacePages(PageRegistry& pages, bool subWindow);

// The workspace a route opens: the broker of its path (none when it names no broker), the saved
// layout, and from its query the demo flag, market, strategy, resolution and which strategy panels
// show ("showBuilder", "showReport": "true" or "false"; a report left out follows the builder).
std::optional<BrokerWorkspaceParams> brokerWorkspaceParamsOf(const RouteMatch& match);

// The chart area of a route's broker text and demo flag; it calls `marketOpened` with each market
// chosen in it, and `openMarket` shows a market the workspace opened itself. A broker text that
// names no broker gets the chart area alone (it shows the error).
struct WorkspaceChartAreaParts {
  Screen* screen = nullptr;
  std::function<void(const MarketData&)> openMarket;
  // Opens the area's market search (the toolbar's market button).
  std::function<void()> openSearch;
};
using WorkspaceChartAreaFactory = std::function<WorkspaceChartAreaParts(
    const std::string& brokerText, bool isDemo, std::function<void(const MarketData&)> marketOpened)>;
void registerWorkspaceScreen(PageRegistry& pages, ProviderContainer& container, WorkspaceChartAreaFactory chartArea,
                             Navigator& navigator, WorkspacePanelFactories panels = {});

}  // namespace zedevid
