#pragma once

// The open positions and working orders of the active workspace's account, the one source that the
// workspace's lists, the connectivity controller's reconciliation and the risk guard read. Served
// only for an account that is connected and not read-only (an unknown read-only flag counts as
// read-only for Binance and Bybit); the positions are fetched again every 60 seconds, and the trade
// stream, which ends at once in this system, is subscribed again after a pause that doubles from
// 1 second up to 60; an update on the trade stream fetches them at once. Loop thread only; log tag "WorkspaceUiController".

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/connectivity/connectivity_controller.h"
#include "app/features/market_data/domain/broker_env_key.h"
#include "app/features/settings/application/risk_control_service.h"
#include "domain/core/event_loop.h"
#include "domain/services/outcome.h"
#include "domain/core/subscription.h"
#include "domain/models/ig/account_response.h"
#include "domain/models/ig/trade_stream.h"

namespace zedevid {

struct WorkspacePositionsAccount {
  std::optional<BrokerEnvKey> key;  // none: no workspace on screen
  std::optional<bool> connected;    // none while the test runs
  std::optional<bool> readOnly;     // none while the flag loads
  bool operator==(const WorkspacePositionsAccount&) const = default;
};

class WorkspacePositions final : public OpenPositionsSource, public RiskInputs {
 public:
  template <typename T>
  using Answer = std::function<void(Outcome<std::vector<T>>)>;
  struct Sources {
    std::function<void(Answer<BrokerPosition>)> fetchPositions;
    std::function<void(Answer<WorkingOrderUpdate>)> fetchWorkingOrders;
    // Listens to the account's trade stream: `event` runs for each of its updates, `ended` when it ends.
    std::function<Subscription(std::function<void()> event, std::function<void()> ended)> subscribeTrades;
  };
  static constexpr Duration kRefreshEvery = seconds(60);
  static constexpr Duration kFirstResubscribe = seconds(1);
  static constexpr Duration kLongestResubscribe = seconds(60);

  explicit WorkspacePositions(EventLoop& loop);
  ~WorkspacePositions() override;
  WorkspacePositions(const WorkspacePositions&) = delete;
  WorkspacePositions& operator=(const WorkspacePositions&) = delete;

  // The repositories' reads; without them the lists stay empty.
  void setSources(Sources sources);
  // A new account (or a change of its connected or read-only test) starts over; the same one does nothing.
  void setAccount(const WorkspacePositionsAccount& account);
  const WorkspacePositionsAccount& account() const { return account_; }
  bool served() const;

  const std::vector<BrokerPosition>& positions() const { return positions_; }
  std::vector<BrokerPosition> positionsFor(const std::string& epic) const;
  std::vector<WorkingOrderUpdate> workingOrdersFor(const std::string& epic) const;
  // Whether the first fetch of this account answered.
  bool loaded() const { return loaded_; }
  // Fetches again (after an order was placed).
  void refresh();
  // The pause before the next resubscription (for the fake clock's tests).
  Duration nextResubscribeDelay() const { return backoff_; }
  bool hasRefreshTimer() const { return refreshTimer_ != 0; }

  // OpenPositionsSource: refetches without the account gate.
  int count() const override { return static_cast<int>(positions_.size()); }
  Broadcast<int>& onCountChanged() override { return changes_; }
  void reconcile() override;
  // RiskInputs
  std::optional<DashboardStats> accountStats() const override { return std::nullopt; }
  // The same positions as the risk guard measures them (signed size at the opening level).
  std::vector<OpenPositionData> openPositions() const override;
  Broadcast<int>& onChanged() override { return changes_; }

 private:
  void stop();
  void start();
  void fetch();
  void scheduleRefresh();
  void subscribeTrades();

  EventLoop& loop_;
  Sources sources_;
  WorkspacePositionsAccount account_;
  std::vector<BrokerPosition> positions_;
  std::vector<WorkingOrderUpdate> orders_;
  bool loaded_ = false;
  std::uint64_t generation_ = 0;
  TimerId refreshTimer_ = 0;
  TimerId resubscribeTimer_ = 0;
  Duration backoff_ = kFirstResubscribe;
  Subscription trades_;
  Broadcast<int> changes_;
};

}  // namespace zedevid
