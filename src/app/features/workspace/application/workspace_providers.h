#pragma once

// The workspace's entries of a window's state container: the window's open positions and working
// orders (one source, which the window's services own and the risk guard reads too) and the
// wiring that feeds it the active workspace's account and the markets service's reads.

#include <memory>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/workspace/application/price_alert_store.h"
#include "app/features/workspace/application/workspace_positions.h"

namespace zedevid {

// The window overrides it with its services' source; none without one.
extern const Provider<WorkspacePositions*> workspacePositionsProvider;

// The window's price alerts; the window overrides it with its own store (none: no alerts).
extern const Provider<PriceAlertStore*> priceAlertStoreProvider;

// Feeds `positions` the markets service's lists and the trade stream of the active workspace's
// account, and follows that account and its read-only flag for as long as the result lives.
std::shared_ptr<void> connectWorkspacePositions(ProviderContainer& container, WorkspacePositions& positions);

// What the workspace fills in for the features below it: the orders of the sub-windows go through
// its checks, and the charts follow the workspace on screen. The window's container takes these.
std::vector<Override> workspaceOverrides();

}  // namespace zedevid
