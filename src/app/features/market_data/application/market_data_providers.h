#pragma once

// The market data entries of a window: the market search (repository and service, kept for the
// window's life), one symbol search controller per open dialog, the linked broker accounts the
// searches read, the streaming repository of the workspace on screen and the order gate. A
// sub-window's container replaces the streaming repository with its relay.

#include <memory>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/market_data/application/symbol_search_controller.h"
#include "app/features/market_data/data/market_repository.h"
#include "app/features/market_data/data/sub_window_relay.h"
#include "app/features/market_data/domain/window_messages.h"
#include "app/features/market_data/domain/market_streaming.h"

namespace zedevid {

// The user's linked broker accounts; none until the broker connections provide them.
extern const AsyncProvider<std::vector<BrokerEnvKey>> linkedBrokersProvider;
// The linked accounts once loaded (a failed load is the failure).
LinkedBrokersGetter linkedBrokersGetter(ProviderContainer& container);

extern const Provider<std::shared_ptr<MarketRepository>> marketRepositoryProvider;
extern const Provider<std::shared_ptr<MarketService>> marketServiceProvider;
extern const Family<NotifierProvider<SymbolSearchController>, SymbolSearchArgs> symbolSearchControllerProvider;

// The repository of the workspace on screen, and one per broker account.
extern const Provider<std::shared_ptr<IMarketStreamingRepository>> marketStreamingRepositoryProvider;
extern const Family<Provider<std::shared_ptr<IMarketStreamingRepository>>, BrokerEnvKey> marketStreamingRepositoryFamily;
extern const Provider<std::shared_ptr<MarketsService>> marketsServiceProvider;

// The receiver of a sub-window's incoming calls.
extern const Provider<std::shared_ptr<SubWindowIpcDispatcher>> subWindowIpcDispatcherProvider;
// A sub-window's container: every streaming repository relays to the main window.
std::vector<Override> subWindowOverrides(const SubWindowStart& start);

}  // namespace zedevid
