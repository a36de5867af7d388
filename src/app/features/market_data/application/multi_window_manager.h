#pragma once

// The main window's side of its workspace sub-windows: it opens them with their start arguments,
// answers the calls they send, relays a live feed to each sub-window that subscribed (one feed per
// window, on the main window's streaming repository), forwards drawing changes, and forgets a
// window that closed. The entry is created by the first read after the main window's first frame,
// which installs the call handler and the observer of the window list; disposing the entry removes
// both and closes every relayed feed.
//
// Who sent a call is what the host says: a "windowId" in the argument is ignored. Orders,
// strategy launches and controls are answered with the outcome of the market side, so a refusal
// reaches the sub-window as a failed call; unknown names are answered with no value. An order
// passes the same checks as one of the main window's workspace (read-only account, connection,
// pre-trade rules) for the account the window subscribed with, else the workspace's account.
//
// A sub-window that reads slowly gets one call at a time: while a delivery waits for its reply,
// later updates of the same bar replace the queued one, so at most the newest update per bar waits.
// The next delivery carries the whole backlog of queued events as one "new_candle" call,
// {"subscriptionId", "events": [...]}, oldest first, up to kMaxBatch events; a queued
// "reconnected" ends a batch and goes on its own, so it still comes before the event after it.
// Everything runs on the main window's loop.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/windows/window_host.h"
#include "app/features/market_data/domain/broker_env_key.h"
#include "app/features/market_data/domain/market_streaming_repository.h"
#include "app/features/market_data/domain/otc_order_result.h"
#include "domain/core/subscription.h"
#include "domain/models/ig/position_request.h"

namespace zedevid {

// What waits to be delivered to one sub-window.
struct RelayOutbox {
  // Events a single delivery carries at most.
  static constexpr std::size_t kMaxBatch = 512;
  struct Call {
    std::string name;
    // A "new_candle" call holds one event, untagged: its batch carries the subscription id.
    Json argument;
    // The open time of the candle a "new_candle" update carries.
    std::optional<std::int64_t> bar;
  };
  std::deque<Call> queued;
  bool inFlight = false;
  // Deliveries answered, events they carried, and updates merged into a queued one.
  std::size_t delivered = 0;
  std::size_t eventsDelivered = 0;
  std::size_t replaced = 0;
};

struct SubWindowRegistryEntry {
  std::string windowId;
  std::string epic;
  ChartSubscriptionPtr subscription;
  std::shared_ptr<Subscription> listener;
  std::shared_ptr<RelayOutbox> outbox;
  // The sub-window's name of the feed; what is relayed carries it.
  std::string subscriptionId;
  // The broker account the window named when it subscribed; its orders pass that account's checks.
  std::optional<BrokerEnvKey> account;
  bool operator==(const SubWindowRegistryEntry& other) const {
    return windowId == other.windowId && epic == other.epic && subscription == other.subscription;
  }
};

using SubWindowRegistry = std::map<std::string, SubWindowRegistryEntry>;

// The arguments text of a workspace window: {"windowType": "workspace", "mainWindowId", "broker",
// "isDemo", "profileId" (only when given)}, keys in this order.
std::string workspaceWindowArguments(const std::string& mainWindowId, const std::string& brokerName, bool isDemo,
                                     const std::optional<std::string>& profileId);

// The host of the window; the container of a window without one gets a host that knows only the
// main window and cannot open others.
extern const Provider<std::shared_ptr<WindowHost>> windowHostProvider;

// How the main window places a sub-window's order for an account: through the workspace's checks,
// which the composition root wires in. Without them every order is refused as unavailable.
using AccountOrderPlacer = std::function<void(ProviderContainer& container, const BrokerEnvKey& key,
                                              const CreatePositionRequest& request, std::function<void(OtcOrderResult)> done)>;
extern const Provider<AccountOrderPlacer> accountOrderPlacerProvider;

// Creates a workspace window hidden, then shows it; `done` gets the new window's id or the host's
// failure. `mainWindowId` serves the new window's requests (a workspace window opening another
// names its own main window, not itself).
void openWorkspaceWindowOn(const std::shared_ptr<WindowHost>& host, const std::string& mainWindowId,
                           const std::string& brokerName, bool isDemo, const std::optional<std::string>& profileId,
                           std::function<void(Outcome<std::string>)> done = {});

class MultiWindowManager : public Notifier<SubWindowRegistry> {
 public:
  SubWindowRegistry build(Ref& ref) override;
  ~MultiWindowManager() override;

  // Creates the window hidden, then shows it; `done` gets the new window's id or the host's failure.
  void openWorkspaceWindow(const std::string& brokerName, bool isDemo, const std::optional<std::string>& profileId,
                           std::function<void(Outcome<std::string>)> done = {});

  // One incoming call, as the installed handler receives it.
  void handleCall(const std::string& senderId, const std::string& name, const Json& argument, WindowHost::Reply reply);
  void handleUnsubscribeChart(const std::string& windowId);

 private:
  void onWindowsChanged();
  void dispose(bool closeFeeds);
  void handleSubscribeChart(const std::string& windowId, const Json& argument);
  void placeTrade(const std::string& senderId, const Json& argument, WindowHost::Reply reply);
  void syncDrawings(const std::string& senderId, const Json& argument);
  void relay(const std::string& windowId, RelayOutbox::Call call);
  void sendNext(const std::string& windowId);
  MarketStreamingRepositoryPtr streaming();
  // The repository of the caller's broker account when the call names one.
  MarketStreamingRepositoryPtr streamingFor(const Json& argument);

  ProviderContainer* container_ = nullptr;
  std::shared_ptr<WindowHost> host_;
  std::string windowId_;
  std::uint64_t windowsListener_ = 0;
  bool listening_ = false;
};

extern const NotifierProvider<MultiWindowManager> multiWindowManagerProvider;

}  // namespace zedevid
