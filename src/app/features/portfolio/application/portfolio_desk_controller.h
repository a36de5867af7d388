#pragma once

// The portfolio desk's state holder: the user's selections (currency group, account, timeframe,
// table tab, blotter filter) and the desk state recomputed from the latest account snapshot and
// exposure book. A new snapshot or a risk tick recomputes the figures and keeps every selection.
// Loop thread only.

#include <functional>
#include <memory>
#include <optional>

#include "app/features/portfolio/application/portfolio_risk_manager.h"
#include "app/features/portfolio/domain/portfolio_desk.h"
#include "domain/core/broadcast.h"
#include "domain/core/subscription.h"

namespace zedevid {

class PortfolioDeskController {
 public:
  struct Inputs {
    // The last snapshot (none before the first read) and its announcements.
    std::function<std::optional<AccountSnapshot>()> snapshot;
    Broadcast<AccountSnapshot>* snapshots = nullptr;
    // Reads the accounts and deals again.
    std::function<void()> refresh;
    // The live exposure book; none without the guard.
    std::shared_ptr<PortfolioRiskManager> risk;
    std::function<DateTime()> now;
  };

  explicit PortfolioDeskController(Inputs inputs);
  PortfolioDeskController(const PortfolioDeskController&) = delete;
  PortfolioDeskController& operator=(const PortfolioDeskController&) = delete;

  const PortfolioDeskState& state() const { return state_; }
  Broadcast<PortfolioDeskState>& onChanged() { return changed_; }
  bool hasSnapshot() const { return snapshot_.has_value(); }

  void setCurrency(const std::string& currency);
  void setAccountFilter(const std::string& filter);
  void setTimeframe(const std::string& timeframe);
  void setTableTab(const std::string& tab);
  void refresh();

  const TradesFilter& filter() const { return filter_; }
  Broadcast<TradesFilter>& onFilterChanged() { return filterChanged_; }
  void setFilter(TradesFilter filter);

 private:
  void recompute();

  Inputs inputs_;
  std::optional<AccountSnapshot> snapshot_;
  DeskSelections selections_;
  TradesFilter filter_;
  PortfolioDeskState state_;
  Subscription snapshotChanges_;
  Subscription riskChanges_;
  Broadcast<PortfolioDeskState> changed_;
  Broadcast<TradesFilter> filterChanged_;
};

}  // namespace zedevid
