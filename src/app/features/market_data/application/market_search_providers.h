#pragma once

// The market search entries of a window: the search repository and service (kept for the window's
// life), one symbol search controller per open dialog, the linked broker accounts the searches read,
// and a sub-window's receiver of incoming calls with the overrides that make every streaming
// repository of a sub-window relay to its main window.

#include <memory>
#include <vector>

#include "app/core/state/provider_container.h"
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

// The receiver of a sub-window's incoming calls.
extern const Provider<std::shared_ptr<SubWindowIpcDispatcher>> subWindowIpcDispatcherProvider;
// A sub-window's container: every streaming repository relays to the main window.
std::vector<Override> subWindowOverrides(const SubWindowStart& start);

}  // namespace zedevid
