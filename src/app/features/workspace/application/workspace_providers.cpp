/*
 * Ties a WorkspacePositions to a container's providers. connectWorkspacePositions() installs the
 * sources first, then listens to the active workspace; each change goes through follow(), which
 * sets the new account and listens to its two flags. Each flag listener writes its value back
 * through setAccount(), which starts the lists over when something changed. The returned handle
 * owns the three subscriptions, so it must be released while both the container and the positions
 * still exist.
 */
#include "app/features/workspace/application/workspace_providers.h"

#include "app/features/brokers/application/broker_providers.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/application/broker_workspace_controller.h"

namespace zedevid {

const Provider<WorkspacePositions*> workspacePositionsProvider("workspacePositionsProvider",
                                                               [](Ref&) -> WorkspacePositions* { return nullptr; });

const Provider<PriceAlertStore*> priceAlertStoreProvider("priceAlertStoreProvider",
                                                         [](Ref&) -> PriceAlertStore* { return nullptr; });

namespace {

struct PositionsWiring {
  ProviderContainer* container = nullptr;
  WorkspacePositions* positions = nullptr;
  Subscription workspace;
  Subscription readOnly;
  Subscription connected;
  std::optional<BrokerEnvKey> key;

  ~PositionsWiring() {
    // Closed first, so that no listener can set an account again while the positions are being
    // emptied.
    workspace.close();
    readOnly.close();
    connected.close();
    // The sources reach into the container, which goes after this.
    positions->setAccount({});
    positions->setSources({});
  }

  void follow(const std::optional<BrokerWorkspaceState>& state) {
    std::optional<BrokerEnvKey> next;
    if (state) next = BrokerEnvKey{state->broker, state->isDemo};
    // Only the account matters; a new market or panel of the same workspace keeps the lists.
    if (next == key) return;
    key = next;
    // The old account's listeners go before the new account is set; a late flag of theirs would
    // otherwise be written onto the new one.
    readOnly.close();
    connected.close();
    WorkspacePositionsAccount account;
    account.key = key;
    // The new account first; its flags arrive through the listeners (at once when known).
    positions->setAccount(account);
    // Without a key there is nothing to listen to, and the account just set is not served.
    if (key) {
      readOnly = container->listen(
          isBrokerReadOnlyProvider(*key),
          [this](const AsyncValue<bool>*, const AsyncValue<bool>& value) {
            // Starts from the current account and changes one field, so the two listeners do not
            // overwrite each other's flag. While the value is not available the flag keeps what it
            // had.
            WorkspacePositionsAccount next = positions->account();
            if (const bool* flag = value.valueOrNull()) next.readOnly = *flag;
            positions->setAccount(next);
          },
          true);
      connected = container->listen(
          brokerConnectedProvider(*key),
          [this](const AsyncValue<bool>*, const AsyncValue<bool>& value) {
            WorkspacePositionsAccount next = positions->account();
            if (const bool* flag = value.valueOrNull()) next.connected = *flag;
            positions->setAccount(next);
          },
          true);
    }
  }
};

}  // namespace

std::shared_ptr<void> connectWorkspacePositions(ProviderContainer& container, WorkspacePositions& positions) {
  auto wiring = std::make_shared<PositionsWiring>();
  wiring->container = &container;
  wiring->positions = &positions;
  ProviderContainer* c = &container;
  WorkspacePositions::Sources sources;
  sources.fetchPositions = [c](WorkspacePositions::Answer<BrokerPosition> done) {
    // The service is read from the container at each call, not kept from the time of wiring.
    c->read(marketsServiceProvider)->fetchOpenPositions(std::move(done));
  };
  sources.fetchWorkingOrders = [c](WorkspacePositions::Answer<WorkingOrderUpdate> done) {
    c->read(marketsServiceProvider)->fetchWorkingOrders(std::move(done));
  };
  sources.subscribeTrades = [c](std::function<void()> event, std::function<void()> ended) {
    TradeStreamListener listener;
    // The update's content is dropped, since an event only causes the lists to be fetched again.
    listener.onUpdate = [event = std::move(event)](const Json&) { event(); };
    listener.onDone = std::move(ended);
    return c->read(marketStreamingRepositoryProvider)->subscribeTrade(std::move(listener));
  };
  positions.setSources(std::move(sources));
  // The listener gets a plain pointer: a shared one would let the wiring's own subscription keep
  // it alive, and its destructor would never run.
  PositionsWiring* raw = wiring.get();
  wiring->workspace = container.listen(
      activeBrokerWorkspaceProvider,
      [raw](const std::optional<BrokerWorkspaceState>*, const std::optional<BrokerWorkspaceState>& state) {
        raw->follow(state);
      },
      true);
  // As a shared_ptr<void> it still runs ~PositionsWiring, because make_shared fixed the deleter.
  return wiring;
}

std::vector<Override> workspaceOverrides() {
  std::vector<Override> overrides;
  overrides.push_back(accountOrderPlacerProvider.overrideWithValue(placeAccountOrder));
  // Given as a factory, so the notifier is built when the provider needs it and not while this
  // list is made.
  overrides.push_back(activeBrokerWorkspaceProvider.overrideWith(
      []() -> std::unique_ptr<ActiveWorkspaceNotifier> { return std::make_unique<BrokerWorkspaceNotifier>(); }));
  return overrides;
}

}  // namespace zedevid
