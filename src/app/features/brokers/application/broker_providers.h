#pragma once

// The broker connection entries of a window: the repository and service (kept for the window's
// life), the connection controller (kept, so the form sees its last outcome), the integration
// screen's controller (one per shown screen), the live trading disclosure's backend side, and the
// linked account list that the market search and the charts read.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/brokers/application/broker_connection_controller.h"
#include "app/features/brokers/application/broker_integration_controller.h"
#include "app/features/brokers/application/broker_service.h"

namespace zedevid {

// What the live trading disclosure needs of the backend. A null error is success.
struct LiveDisclaimerPorts {
  using Answer = std::function<void(AppExceptionPtr error)>;
  // Loads the stored "live_trading_disclaimer" document (a missing one is NotFoundException).
  std::function<void(Answer)> loadDocument;
  // Whether a user is signed in (the acceptance is recorded on that user's profile row).
  std::function<bool()> signedIn;
  // Records the acceptance, in UTC.
  std::function<void(Answer)> accept;
};

extern const Provider<std::shared_ptr<BrokerRepository>> brokerRepositoryProvider;
extern const Provider<std::shared_ptr<BrokerService>> brokerServiceProvider;
extern const Provider<std::shared_ptr<BrokerConnectionController>> brokerConnectionControllerProvider;
extern const Provider<std::shared_ptr<BrokerIntegrationController>> brokerIntegrationControllerProvider;
extern const Provider<std::shared_ptr<LiveDisclaimerPorts>> liveDisclaimerPortsProvider;

// Whether an account is connected: Binance and Bybit demo always; others while a runner serves them.
extern const Family<AsyncProvider<bool>, BrokerEnvKey> brokerConnectedProvider;
// The connected accounts among the linked ones.
extern const AsyncProvider<std::vector<BrokerEnvKey>> connectedBrokersProvider;
// Follows that list from now on: none while it loads or failed.
[[nodiscard]] Subscription watchConnectedBrokers(ProviderContainer& container,
                                                 std::function<void(std::optional<std::vector<BrokerEnvKey>>)> changed);

// Reads the lists of linked accounts again after a link or an unlink of `key`.
void refreshBrokerLists(ProviderContainer& container, const BrokerEnvKey& key);

}  // namespace zedevid
