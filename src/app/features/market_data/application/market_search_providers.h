#pragma once

// The market search entries of a window: the search repository and service (kept for the window's
// life), one symbol search controller per open dialog, the linked broker accounts the searches read,
// and a sub-window's receiver of incoming calls with the overrides that make every streaming
// repository of a sub-window relay to its main window.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "domain/core/broadcast.h"
#include "domain/core/json.h"
#include "app/features/market_data/application/symbol_search_controller.h"
#include "app/features/market_data/data/market_repository.h"
#include "app/features/market_data/data/sub_window_relay.h"
#include "app/features/market_data/domain/window_messages.h"

namespace zedevid {

// The user's linked broker accounts (defined by the broker connections).
extern const AsyncProvider<std::vector<BrokerEnvKey>> linkedBrokersProvider;
// The linked accounts once loaded (a failed load is the failure).
LinkedBrokersGetter linkedBrokersGetter(ProviderContainer& container);

extern const Provider<std::shared_ptr<MarketRepository>> marketRepositoryProvider;
extern const Provider<std::shared_ptr<MarketService>> marketServiceProvider;
extern const Family<NotifierProvider<SymbolSearchController>, SymbolSearchArgs> symbolSearchControllerProvider;

// Drawings that another window saved for a market; this window's charts of that market take them.
struct SyncedDrawings {
  std::string epic;
  std::vector<Json> drawings;
};
using SyncedDrawingsStream = Broadcast<SyncedDrawings>;
extern const Provider<std::shared_ptr<SyncedDrawingsStream>> syncedDrawingsProvider;
// The drawings of a "sync_drawings" or "drawings_updated" argument: a map with a text `epic` and a
// list `drawings`; none otherwise.
std::optional<SyncedDrawings> syncedDrawingsOf(const Json& argument);

// The receiver of a sub-window's incoming calls; "drawings_updated" from the main window reaches
// `syncedDrawingsProvider`.
extern const Provider<std::shared_ptr<SubWindowIpcDispatcher>> subWindowIpcDispatcherProvider;
// A sub-window's container: every streaming repository relays to the main window.
std::vector<Override> subWindowOverrides(const SubWindowStart& start);

}  // namespace zedevid
