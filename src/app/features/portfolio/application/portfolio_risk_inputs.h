#pragma once

// What the risk guard measures: the open positions of the workspace on screen and the figures the
// runner last wrote for an account (its `broker_accounts` row). The account is the one on screen;
// without a workspace, the synchronised account with the deepest loss, so that a drawdown limit
// trips whichever account breaches it. Figures are never summed across accounts (their currencies
// differ) and an account the runner has not synchronised gives none, never a zero.
//
// The rows are read again every minute, when asked and when the positions change. Loop thread only.

#include <functional>
#include <optional>
#include <vector>

#include "app/features/brokers/domain/linked_broker_account.h"
#include "app/features/settings/application/risk_control_service.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"
#include "domain/core/subscription.h"

namespace zedevid {

class PortfolioRiskInputs final : public RiskInputs {
 public:
  using Rows = std::function<void(std::function<void(std::optional<std::vector<LinkedBrokerAccount>>)>)>;
  static constexpr Duration kRefreshEvery = seconds(60);

  // `positions`: the workspace's positions; `onScreen`: the account of the workspace on screen.
  PortfolioRiskInputs(EventLoop& loop, RiskInputs& positions, std::function<std::optional<BrokerEnvKey>()> onScreen);
  ~PortfolioRiskInputs() override;
  PortfolioRiskInputs(const PortfolioRiskInputs&) = delete;
  PortfolioRiskInputs& operator=(const PortfolioRiskInputs&) = delete;

  // The reader of the signed-in user's rows; reading starts with it.
  void setRows(Rows rows);
  void refresh();
  // Signed out: no one's figures remain.
  void clear();
  const std::vector<LinkedBrokerAccount>& accounts() const { return accounts_; }
  Broadcast<int>& onAccountsChanged() { return accountsChanged_; }

  std::optional<DashboardStats> accountStats() const override;
  std::vector<OpenPositionData> openPositions() const override { return positions_.openPositions(); }
  Broadcast<int>& onChanged() override { return changed_; }

 private:
  void schedule();

  EventLoop& loop_;
  RiskInputs& positions_;
  std::function<std::optional<BrokerEnvKey>()> onScreen_;
  Rows rows_;
  std::vector<LinkedBrokerAccount> accounts_;
  TimerId timer_ = 0;
  std::uint64_t generation_ = 0;
  Subscription positionsChanged_;
  Broadcast<int> changed_;
  Broadcast<int> accountsChanged_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The runner-written figures of one row, none when it has not been synchronised.
std::optional<DashboardStats> statsOfAccount(const LinkedBrokerAccount& account);

}  // namespace zedevid
