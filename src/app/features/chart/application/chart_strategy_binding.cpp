/*
 * Runs one market strategy on one chart and keeps its trades, markers and indicators in step with
 * it. updateStrategy creates, refreshes or removes the trade controller. Replay requests are
 * gathered by requestSimulation into one posted task; runSimulation starts the work and
 * pollSimulations collects a background result. Changes the controller announces come back through
 * onControllerAnnounced, which decides between a repaint and a reassembly. Posted tasks hold a
 * weak token to the binding, and dispose ends the whole arrangement.
 */
#include "app/features/chart/application/chart_strategy_binding.h"

#include "app/features/chart/domain/strategy_indicator_merge.h"
#include "domain/engine/simulation/controller_replay.h"
#include "domain/logging/app_log.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

namespace {
constexpr const char* kTag = "ChartTradeControllerMixin";
// How often a running background simulation is looked at.
constexpr Duration kPollInterval = milliseconds(16);
}  // namespace

// Every replay the controller asks for is turned into one request per loop turn; the binding's own
// run goes through to the simulator.
class ChartStrategyBinding::CoalescedReplay final : public HistoricalReplay {
 public:
  CoalescedReplay(ChartStrategyBinding& binding, std::unique_ptr<SimulatorReplay> inner)
      : binding_(binding), inner_(std::move(inner)) {}
  void generateHistoricalTrades(TradeController& controller) override {
    // The flag is set only around the call in runSimulation. Without it that run would come back
    // here and post another request instead of simulating.
    if (binding_.inSimulation_) {
      inner_->generateHistoricalTrades(controller);
    } else {
      binding_.requestSimulation();
    }
  }
  void updateCurrentTradeMetrics(TradeController& controller) override { inner_->updateCurrentTradeMetrics(controller); }
  bool updateVirtualStateOnLiveTick(TradeController& controller) override {
    return inner_->updateVirtualStateOnLiveTick(controller);
  }
  StrategySimulationWorker::Simulate backgroundSimulation() const override { return inner_->backgroundSimulation(); }
  void listsReplaced() override { inner_->listsReplaced(); }

 private:
  ChartStrategyBinding& binding_;
  std::unique_ptr<SimulatorReplay> inner_;
};

ChartStrategyBinding::ChartStrategyBinding(ChartController& chart, EventLoop& loop, ChartStrategyContext context)
    : chart_(chart), loop_(loop), context_(std::move(context)) {
  // Until a strategy arrives the signals know the feed but no controller.
  signals_.bind(nullptr, &chart_.feed());
  // This callback and the listeners below capture the bare object, so dispose has to detach every
  // one of them before the binding goes away.
  chart_.setPriceOverlay([this](std::shared_ptr<const chart::ChartDataSource> data) { return overlayGraphs(std::move(data)); });
  disposing_ = chart_.onDisposing().listen([this](const bool&) { dispose(); });
  // A replay step or exit, or a repaired history: older-bar answers and the trades are stale.
  historyReplaced_ = chart_.onHistoryReplaced().listen([this](const bool&) {
    // Without a controller there are no simulated trades to refresh.
    if (!controller_) return;
    clearSignalCaches();
    requestSimulation();
  });
  // Refusals the live stream reports mark their bar until the next wholesale change.
  liveRejected_ = chart_.onLiveRejected().listen([this](const TradeMetrics& metrics) {
    signals_.addLiveRejected(metrics);
    chart_.requestRepaint();
  });
  positions_ = chart_.onOpenPositionsChanged().listen([this](const std::vector<BrokerPosition>& positions) {
    syncPositions(positions);
  });
}

ChartStrategyBinding::~ChartStrategyBinding() { dispose(); }

// Reached from the chart's disposing signal and again from the destructor, so the second call must
// do nothing.
void ChartStrategyBinding::dispose() {
  if (disposed_) return;
  // Set before the teardown so that removeController announces no change and no new simulation is
  // posted. A task that runs between here and destruction also stops at this flag.
  disposed_ = true;
  *alive_ = false;
  disposing_.close();
  historyReplaced_.close();
  liveRejected_.close();
  positions_.close();
  chart_.setPriceOverlay(nullptr);
  removeController();
  signals_.clearAll();
}

std::vector<chart::Graph> ChartStrategyBinding::overlayGraphs(std::shared_ptr<const chart::ChartDataSource> data) {
  signals_.rebuildLookupMaps();
  // A disposed binding, or a context without a workspace, passes no panel state, and the gate
  // decides on showSignals_ and that absence.
  const std::optional<chart::SignalPanels> panels =
      disposed_ || !context_.panels ? std::nullopt : context_.panels();
  if (!chart::tradesOverlayGateOpen(showSignals_, panels)) return {};
  return signals_.buildGraphs(std::move(data));
}

std::vector<IndicatorSettings> ChartStrategyBinding::mergedIndicators(const std::vector<IndicatorSettings>& strategy) const {
  std::vector<IndicatorSettings> chartSettings;
  // The workspace's list wins even when it is empty, since only a missing workspace falls through.
  // Next come the handler's settings, if the chart is loaded and has some, and last the chart's
  // own list.
  if (auto active = context_.activeIndicators ? context_.activeIndicators() : std::nullopt) {
    chartSettings = std::move(*active);
  } else if (chart_.isInitialized() && !chart_.indicatorsHandler().indicatorSettings().empty()) {
    chartSettings = chart_.indicatorsHandler().indicatorSettings();
  } else {
    chartSettings = chart_.indicatorList();
  }
  return chart::mergeStrategyIndicators(chartSettings, strategy);
}

// Takes every new value of the market's strategy. The id "none" removes the controller, a
// different id replaces it, and the same id updates it in place.
void ChartStrategyBinding::updateStrategy(const StrategyByMarket& strategy) {
  if (disposed_ || chart_.isDisposed()) return;
  if (strategy.id() == "none") {
    removeController();
    chart_.requestReassembly();
    return;
  }
  if (controller_ && controller_->byMarketId() != strategy.id()) removeController();
  if (!controller_) {
    createController(strategy);
    return;
  }
  // The same strategy: every value re-applies the rules and indicators, and replays.
  TradeController& c = *controller_;
  if (context_.pipSize) {
    const auto pip = context_.pipSize();
    // A missing or non-positive pip size leaves the earlier override standing.
    if (pip && *pip > 0 && c.pipSizeOverride() != pip) c.setPipSizeOverride(*pip);
  }
  const auto merged = mergedIndicators(strategy.indicatorSettings());
  // The same merged list goes to the controller and to the chart, so the rules and the drawn
  // indicators refer to one set. The rules are initialised again only after both have it.
  c.initNamesAndStrings(strategy.id(), merged, strategy.strategyReasonStringAndCompositeList(), strategy.triggerFunctions());
  chart_.updateIndicators(merged);
  c.initStrategies();
  const StrategyProperties* current = c.properties();
  if (current == nullptr || !(*current == strategy.properties())) c.updateStrategyProperties(strategy.properties());
  const bool running = strategy.status() == StrategyStatus::running;
  // Listeners are notified only when the running state really flips, not on each strategy value.
  if (running != c.tradingActive()) {
    c.setTradingActive(running);
    c.notify();
  }
  clearSignalCaches();
  if (chart_.isInitialized()) {
    requestSimulation();
    chart_.requestReassembly();
  }
}

// Sets up a controller fully before the chart gets to see it. There must be no controller yet;
// updateStrategy removes an old one first.
void ChartStrategyBinding::createController(const StrategyByMarket& strategy) {
  auto controller = std::make_unique<TradeController>(&strategy);
  TradeController& c = *controller;
  if (context_.saveTriggerFunctions) c.setOnSaveTriggerFunctions(context_.saveTriggerFunctions);
  // The broker comes from the workspace, then from the strategy, and only then is guessed from the
  // epic. Quote currency and the fallback pip size are inferred from the result, so it must be
  // settled first.
  std::optional<SupportedBroker> broker = context_.broker ? context_.broker() : std::nullopt;
  if (!broker) broker = strategy.broker();
  if (!broker) broker = tryDetectFromEpic(strategy.epic());
  c.setBroker(broker);
  c.setQuoteCurrency(CurrencyInference::inferQuoteCurrency(strategy.epic(), broker));
  const auto pip = context_.pipSize ? context_.pipSize() : std::nullopt;
  c.setPipSizeOverride(pip && *pip > 0 ? *pip : CurrencyInference::inferPipSize(strategy.epic(), broker));
  // The strategy runs on this chart's bars.
  c.setResolution(chart_.params().resolution);
  c.setTradingActive(strategy.status() == StrategyStatus::running);

  // The handler gets the other timeframes' feeds before the controller attaches to it, also while
  // the first load is still running.
  const auto merged = mergedIndicators(strategy.indicatorSettings());
  chart_.updateIndicators(merged);
  chart_.attachIndicators();
  auto simulator = std::make_unique<SimulatorReplay>();
  // The simulator is told which handler to watch before it is moved into the wrapper, which offers
  // no access to it.
  simulator->watch(chart_.indicatorsHandler());
  c.setHistoricalReplay(std::make_unique<CoalescedReplay>(*this, std::move(simulator)));
  c.initNamesAndStrings(strategy.id(), merged, strategy.strategyReasonStringAndCompositeList(), strategy.triggerFunctions());
  // The move hands over ownership only; the object stays where it is, so c remains valid.
  controller_ = std::move(controller);
  c.init(chart_.strategyFeed(), chart_.indicatorsHandler());
  // A refused registration is logged and the strategy still runs.
  if (context_.risk && !context_.risk->registerController(c)) {
    AppLog::e("Failed to register tradeController with PortfolioRiskManager", kTag);
  }
  // This only posts a task, so setTradeController below records its baseline before the run
  // begins.
  if (chart_.isInitialized()) requestSimulation();
  setTradeController();
  controllerChanged_.emit(true);
}

// The listener is closed first so that the teardown cannot call back into onControllerAnnounced.
// Unregistering and disposing need the live object and therefore come before reset; the signals
// are then bound to no controller, so they keep no pointer to the destroyed one.
void ChartStrategyBinding::removeController() {
  if (!controller_) return;
  controllerSubscription_.close();
  // Nobody is handed the controller once it is going.
  chart_.setTradeController(nullptr);
  if (context_.risk && !context_.risk->unregisterController(*controller_)) {
    AppLog::w("Failed to unregister tradeController from PortfolioRiskManager", kTag);
  }
  controller_->dispose();
  controller_.reset();
  signals_.bind(nullptr, &chart_.feed());
  signals_.clearCaches();
  knownBuy_.clear();
  knownSell_.clear();
  knownClose_.clear();
  knownRunCount_ = -1;
  if (!disposed_) controllerChanged_.emit(true);
}

void ChartStrategyBinding::setTradeController() {
  TradeController& c = *controller_;
  controllerSubscription_.close();
  signals_.bind(&c, &chart_.feed());
  signals_.rebuildLookupMaps();
  // These copies are the baseline for onControllerAnnounced, so the rules the controller starts
  // with do not count as a replacement.
  knownBuy_ = c.buyReasons();
  knownSell_ = c.sellReasons();
  knownClose_ = c.closeReasons();
  knownRunCount_ = c.simulationRunCount();
  controllerSubscription_ = c.onChange().listen([this](const ControllerChanged&) { onControllerAnnounced(); });
  clearSignalCaches();
  // Open positions are taken over before the chart receives the controller.
  syncPositions(chart_.openPositions());
  chart_.setTradeController(&c);
  if (chart_.isInitialized()) chart_.requestReassembly();
}

// Compares the reason lists and the run count with the last known ones. New reasons clear the
// caches and reassemble the chart; a new run alone clears the caches and repaints; any other
// change only repaints. The baseline is updated even before the chart is loaded.
void ChartStrategyBinding::onControllerAnnounced() {
  if (!controller_ || disposed_) return;
  TradeController& c = *controller_;
  const bool replaced = c.buyReasons() != knownBuy_ || c.sellReasons() != knownSell_ || c.closeReasons() != knownClose_;
  if (replaced) {
    knownBuy_ = c.buyReasons();
    knownSell_ = c.sellReasons();
    knownClose_ = c.closeReasons();
  }
  const bool resimulated = c.simulationRunCount() != knownRunCount_;
  knownRunCount_ = c.simulationRunCount();
  if (replaced || resimulated) clearSignalCaches();
  if (!chart_.isInitialized()) return;
  if (replaced) {
    chart_.requestReassembly();
  } else {
    // The markers read the controller's lists at paint time: a repaint is enough, and one live
    // candle's repaint already covers it.
    chart_.requestRepaint();
  }
}

// Requests made while a task is waiting are absorbed: three in one loop turn start one simulation.
void ChartStrategyBinding::requestSimulation() {
  if (simulationPosted_ || disposed_) return;
  simulationPosted_ = true;
  loop_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    // The token must be tested before any member is touched, because the binding may already be
    // destroyed.
    if (alive.expired()) return;
    // Cleared before the run, so a request made during it posts a fresh task and is not lost.
    simulationPosted_ = false;
    runSimulation();
  });
}

void ChartStrategyBinding::runSimulation() {
  if (!controller_ || disposed_) return;
  ++simulationsStarted_;
  inSimulation_ = true;
  controller_->generateHistoricalTradesAsync();
  inSimulation_ = false;
  if (controller_->hasPendingSimulation()) {
    schedulePoll();
  } else {
    // Ran here (an empty feed): the lists are new.
    onControllerAnnounced();
    // onControllerAnnounced clears the caches only when its comparison finds a difference; here
    // they are cleared in any case.
    clearSignalCaches();
  }
}

// At most one timer is outstanding. A simulation of 40 ms is picked up at about the third look,
// near 48 ms.
void ChartStrategyBinding::schedulePoll() {
  if (pollScheduled_) return;
  pollScheduled_ = true;
  loop_.schedule(kPollInterval, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    pollScheduled_ = false;
    pollSimulations(false);
  });
}

// Returns whether a result was applied; the timer passes false for wait.
bool ChartStrategyBinding::pollSimulations(bool wait) {
  if (!controller_ || disposed_) return false;
  // The result's announcement clears the caches and repaints.
  const bool applied = controller_->pollSimulationResult(wait);
  // The controller is tested again because applying a result runs listeners, which may have
  // removed it. Polling goes on while a simulation is pending.
  if (controller_ && controller_->hasPendingSimulation()) schedulePoll();
  return applied;
}

void ChartStrategyBinding::syncPositions(const std::vector<BrokerPosition>& positions) {
  if (!controller_) return;
  // No positions known is not "every position closed": the live virtual trades stay.
  if (positions.empty()) return;
  TradeController& c = *controller_;
  const TradeList& active = c.activeTrades();
  // Ids are compared in order, so the same positions in another order count as a change. The size
  // test comes first and keeps the index inside both lists.
  bool same = active.size() == positions.size();
  for (std::size_t i = 0; same && i < positions.size(); ++i) same = active[i]->id == positions[i].dealId;
  if (same) return;
  TradeList trades;
  // The position's real opening time is not read here; a new trade gets the newest candle's open
  // time, or the loop's clock on an empty feed.
  const DateTime opened = chart_.feed().last() ? chart_.feed().last()->openTime() : loop_.now();
  for (const BrokerPosition& p : positions) {
    // A position already known keeps its trade (and what it knows of its opening).
    std::unique_ptr<Trade> kept;
    // With trades A and B active and positions B and C reported, B is copied, C is created and A
    // drops out. Copies are needed because the old list still belongs to the controller until it
    // is replaced.
    for (const auto& t : active) {
      if (t->id == p.dealId) kept = std::make_unique<Trade>(*t);
    }
    if (kept) {
      trades.push_back(std::move(kept));
      continue;
    }
    trades.push_back(std::make_unique<Trade>(p.dealId, p.dealId, p.epic, "", p.level, p.direction, p.size, opened,
                                             "", TradeType::live));
  }
  c.replaceActiveTrades(std::move(trades));
}

// The flag takes effect when overlayGraphs next runs; the controller and its trades are not
// touched.
void ChartStrategyBinding::toggleSignalsVisibility() {
  showSignals_ = !showSignals_;
  chart_.requestReassembly();
}

}  // namespace zedevid
