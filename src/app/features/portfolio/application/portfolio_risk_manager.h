#pragma once

// The live exposure guard of the charts' running strategies. Each chart registers its strategy's
// trade controller; the manager follows the controllers' announcements, keeps the book (open trades
// of running strategies plus the positions source, each deal once, per account in its currency),
// and installs in each registered controller the check its simulator asks before an entry.
// Backtests are never registered, so what runs live never changes a backtest's trades.
//
// The book and the rates are on the loop; the check a controller holds may run on a simulation
// worker, so it reads a copy of the last book under a lock. A refused entry leaves its reason in
// the state (posted to the loop) and in the log.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/chart/application/chart_strategy_binding.h"
#include "app/features/portfolio/domain/portfolio_risk.h"
#include "domain/core/broadcast.h"
#include "domain/core/subscription.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

class EventLoop;
class TradeController;

// The account a broker's strategies trade on, as the book names it.
struct RiskAccount {
  std::string name;
  // Empty until the runner has written the account's figures.
  std::string currency;
};

class PortfolioRiskManager final : public ChartRiskRegistry {
 public:
  struct Sources {
    // The account of a controller's broker; by default the broker's name without a currency.
    std::function<RiskAccount(std::optional<SupportedBroker>)> account;
    // The broker's open positions; none in a system without a broker route.
    std::function<std::vector<ExposureTrade>()> positions;
    // Rates beyond those the registered charts' own feeds give.
    std::function<void(RateBook&)> rates;
  };

  // Without a loop, a refusal's reason reaches the state at the next recomputation.
  explicit PortfolioRiskManager(EventLoop* loop = nullptr, Sources sources = {});
  ~PortfolioRiskManager() override;
  PortfolioRiskManager(const PortfolioRiskManager&) = delete;
  PortfolioRiskManager& operator=(const PortfolioRiskManager&) = delete;

  bool registerController(TradeController& controller) override;
  bool unregisterController(TradeController& controller) override;
  bool isRegistered(const TradeController& controller) const;

  // Counts the book again (the accounts or the positions changed).
  void recompute();
  const PortfolioRiskState& state() const { return state_; }
  Broadcast<PortfolioRiskState>& onChanged() { return changed_; }
  // The check a controller of `broker` quoted in `quote` holds.
  ExposureDecision judge(std::optional<SupportedBroker> broker, const std::string& epic, const std::string& quote,
                         DealDirection direction, double quantity, double price) const;

 private:
  struct Shared;
  struct Entry {
    TradeController* controller;
    Subscription changes;
  };

  RiskAccount accountOf(std::optional<SupportedBroker> broker) const;
  void publish(PortfolioRiskState next);

  EventLoop* loop_;
  Sources sources_;
  std::vector<Entry> entries_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::map<std::string, double> lowest_;
  PortfolioRiskState state_;
  Broadcast<PortfolioRiskState> changed_;
};

}  // namespace zedevid
