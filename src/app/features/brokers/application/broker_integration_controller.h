#pragma once

// The broker integration screen's controller: the cards of the linked accounts (each with its row
// when one is stored), the mode a broker's connection form starts in, the unlink of one card, and
// the connection controller the form drives. A failed read of the linked accounts is shown as the
// failure, never as a default list. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/state/async_value.h"
#include "app/features/brokers/application/broker_connection_controller.h"
#include "domain/core/broadcast.h"
#include "domain/core/subscription.h"

namespace zedevid {

struct BrokerCard {
  BrokerEnvKey key;
  // None for Binance and Bybit demo without a link: their public data needs none.
  std::optional<LinkedBrokerAccount> account;
  // Market data only: no orders from this account.
  bool readOnly = true;
  // The account's connection test failed: the card shows no figures and
  // asks for a new link of that broker and mode.
  bool connectionLost = false;
  bool operator==(const BrokerCard&) const = default;
};

struct BrokerIntegrationState {
  AsyncValue<std::vector<BrokerCard>> cards = AsyncValue<std::vector<BrokerCard>>::loading();
  // The key whose unlink runs.
  std::optional<BrokerEnvKey> unlinking;
};

class BrokerIntegrationController {
 public:
  // `listsChanged` runs after a successful unlink, so that other screens read the lists again.
  BrokerIntegrationController(BrokerService& service, std::shared_ptr<BrokerConnectionController> connection,
                              std::function<void(const BrokerEnvKey&)> listsChanged);
  BrokerIntegrationController(const BrokerIntegrationController&) = delete;
  BrokerIntegrationController& operator=(const BrokerIntegrationController&) = delete;

  const BrokerIntegrationState& state() const { return state_; }
  Broadcast<BrokerIntegrationState>& onChanged() { return changes_; }
  BrokerConnectionController& connection() { return *connection_; }

  // Reads the linked accounts again.
  void load();
  // Binance and Bybit open in live mode once their demo is linked (or stands in by default);
  // every other broker opens in demo mode.
  bool formStartsInDemo(SupportedBroker broker) const;
  // One unlink at a time: another one meanwhile is refused with PreconditionException.
  void unlink(const BrokerEnvKey& key, std::function<void(Result<Unit>)> done);

 private:
  void publish();
  void testConnections(int generation);

  BrokerService& service_;
  std::shared_ptr<BrokerConnectionController> connection_;
  std::function<void(const BrokerEnvKey&)> listsChanged_;
  BrokerIntegrationState state_;
  Broadcast<BrokerIntegrationState> changes_;
  Subscription connectionListener_;
  int generation_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
