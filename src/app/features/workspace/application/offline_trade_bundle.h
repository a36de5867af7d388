#pragma once

// The engine the workspace's builder edits a strategy on when no chart is open: one trade
// controller over an empty feed with its own indicators handler, so no history is simulated and
// the engine serves editing only. The same strategy loaded again is refreshed in place (the
// controller and its listeners stay); another strategy needs a new bundle.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/strategies/application/strategies_providers.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

class CandlesFeed;
class IndicatorsHandler;
class TradeController;

class OfflineTradeBundle {
 public:
  using SaveTriggerFunctions =
      std::function<void(const std::string& strategyId, const std::vector<TriggerFunctionString>& triggerFunctions)>;
  // The engine's broker is the strategy's, else the active workspace's, else the one its symbol names.
  // Throws what building the engine throws (nothing is left behind).
  OfflineTradeBundle(const OfflineStrategyInit& init, std::optional<SupportedBroker> workspaceBroker, SaveTriggerFunctions save);
  // Disposes the controller, the handler and the feed, in that order.
  ~OfflineTradeBundle();
  OfflineTradeBundle(const OfflineTradeBundle&) = delete;
  OfflineTradeBundle& operator=(const OfflineTradeBundle&) = delete;

  // The same strategy again: its text into the engine, the handler's indicators replaced and the
  // rules rebuilt.
  void refresh(const OfflineStrategyInit& init);

  TradeController& controller() const { return *controller_; }
  const std::string& strategyId() const { return strategyId_; }
  const StrategyByMarket& strategy() const { return strategy_; }

 private:
  std::unique_ptr<CandlesFeed> feed_;
  std::unique_ptr<IndicatorsHandler> handler_;
  std::unique_ptr<TradeController> controller_;
  std::string strategyId_;
  StrategyByMarket strategy_;
};

}  // namespace zedevid
