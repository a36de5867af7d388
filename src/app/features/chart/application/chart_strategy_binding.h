#pragma once

// The market's active strategy run live on one chart: a `TradeController` over the chart's own feed
// and indicators, made, updated in place, replaced or removed as the strategy's value changes, with
// the chart's indicators merged with the strategy's, its signals and trades drawn on the price
// panel, and the broker's open positions handed to it.
//
// Simulations are coalesced: however many replays a change asks for within one loop turn, one runs,
// on a worker thread, and its result is applied on the loop (a result older than one already
// applied is dropped). Reassemblies coalesce the same way through the chart.
//
// Loop thread only. The binding is kept by its chart (`ChartController::keepAttachment`) and lets
// its trade controller go when the chart is disposed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/chart/application/chart_controller.h"
#include "app/features/chart/domain/chart_trade_signals.h"
#include "domain/engine/trade_controller.h"
#include "domain/models/ig/account_response.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

// The portfolio's risk manager as a chart sees it: it counts the running strategies' exposure.
// A false answer is a failure (logged; the chart goes on).
class ChartRiskRegistry {
 public:
  virtual ~ChartRiskRegistry() = default;
  virtual bool registerController(TradeController& controller) = 0;
  virtual bool unregisterController(TradeController& controller) = 0;
};

// What the window tells a chart's strategy: its workspace, when it has one.
struct ChartStrategyContext {
  // The workspace's strategy panels; absent without a workspace.
  std::function<std::optional<chart::SignalPanels>()> panels;
  // The workspace's active indicators; absent without a workspace.
  std::function<std::optional<std::vector<IndicatorSettings>>()> activeIndicators;
  std::function<std::optional<SupportedBroker>()> broker;
  // The active instrument's pip size ("onePipMeans"), absent when unknown.
  std::function<std::optional<double>()> pipSize;
  // Where edited trigger functions of a strategy are stored; none keeps them in memory.
  StrategyConditionParser::SaveTriggerFunctions saveTriggerFunctions;
  std::shared_ptr<ChartRiskRegistry> risk;
};

class ChartStrategyBinding {
 public:
  ChartStrategyBinding(ChartController& chart, EventLoop& loop, ChartStrategyContext context);
  ~ChartStrategyBinding();
  ChartStrategyBinding(const ChartStrategyBinding&) = delete;
  ChartStrategyBinding& operator=(const ChartStrategyBinding&) = delete;

  // Every loaded value of the market's active strategy (the placeholder id "none" removes it).
  void updateStrategy(const StrategyByMarket& strategy);
  // The broker's open positions on the chart's market. An empty list leaves the live virtual trades
  // alone (the position source may simply know none); a list of other ids replaces them.
  void syncPositions(const std::vector<BrokerPosition>& positions);
  void toggleSignalsVisibility();
  // Runs the strategy over the chart's candles again (the report's "Run strategy").
  void rerun() { requestSimulation(); }
  bool signalsVisible() const { return showSignals_; }

  TradeController* tradeController() const { return controller_.get(); }
  chart::TradeSignals& signals() { return signals_; }
  // Announced whenever the trade controller is made, replaced or removed.
  Broadcast<bool>& onControllerChanged() { return controllerChanged_; }

  // For tests and benchmarks: simulations started, and waiting for the worker's result.
  int simulationsStarted() const { return simulationsStarted_; }
  // Applies finished results (waiting for them when `wait`); true when one was applied.
  bool pollSimulations(bool wait);

  void dispose();

 private:
  class CoalescedReplay;

  std::vector<IndicatorSettings> mergedIndicators(const std::vector<IndicatorSettings>& strategy) const;
  void createController(const StrategyByMarket& strategy);
  void removeController();
  void setTradeController();
  void onControllerAnnounced();
  void requestSimulation();
  void runSimulation();
  void schedulePoll();
  void clearSignalCaches() { signals_.clearCaches(); }
  std::vector<chart::Graph> overlayGraphs(std::shared_ptr<const chart::ChartDataSource> data);

  ChartController& chart_;
  EventLoop& loop_;
  ChartStrategyContext context_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<TradeController> controller_;
  chart::TradeSignals signals_;
  Subscription controllerSubscription_;
  Subscription disposing_;
  Subscription historyReplaced_;
  Subscription liveRejected_;
  Subscription positions_;
  std::vector<const Reason*> knownBuy_, knownSell_, knownClose_;
  std::int64_t knownRunCount_ = -1;
  bool showSignals_ = true;
  bool simulationPosted_ = false;
  bool pollScheduled_ = false;
  bool inSimulation_ = false;
  bool disposed_ = false;
  int simulationsStarted_ = 0;
  Broadcast<bool> controllerChanged_;
};

}  // namespace zedevid
