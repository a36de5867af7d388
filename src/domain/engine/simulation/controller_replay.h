#pragma once

// The trade controller as the replay's source of decisions: its reasons say which entries and exits
// fire, its deal tickets price the stops and targets, and while the replay runs the controller's own
// simulated lists are the replay's lists, so that conditions about trades read the replay's trades as
// of the step being decided.

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/engine/simulation/historical_trade_simulator.h"
#include "domain/engine/simulation/simulation_decisions.h"
#include "domain/engine/simulation/strategy_simulation_worker.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

class ControllerDecisions final : public SimulationDecisions {
 public:
  // `scope`: the replay scope the caller holds over the pass; each bar moves it along.
  ControllerDecisions(TradeController& controller, TradeController::ReplayScope& scope)
      : controller_(controller), scope_(&scope) {}
  // The live context: questions stand on the forming candle and read the account's and the
  // simulated trades as they are now.
  explicit ControllerDecisions(TradeController& controller) : controller_(controller) {}

  void beginBar(const BarRef& bar) override;
  std::optional<EntrySignal> entrySignal(DealDirection direction, const BarRef& bar) override;
  std::optional<CloseSignal> closeSignal(const BarRef& bar, const Trade& trade) override;
  TrailingRule trailingRule(const Trade& trade) override;
  std::optional<double> indicatorStop(const Trade& trade, const BarRef& bar) override;

  // The stop and target of an entry by `reason` at feed position `position`: indicator levels as
  // read there; fixed-pip, risk/reward and fall-back distances to be measured from the fill.
  std::pair<ProtectiveLevel, ProtectiveLevel> levels(DealDirection direction, std::int64_t position,
                                                     const Reason* reason);
  // Average true range in price units at `position`: half the ATR band width, else the mean range
  // of that bar and up to 14 older ones.
  std::optional<double> atrAt(std::int64_t position) const;

 private:
  // The signals of a met reason, out of line so that the bars that meet nothing stay short.
  [[gnu::noinline]] std::optional<EntrySignal> entryOf(DealDirection direction, std::int64_t position,
                                                       const Reason& reason);
  [[gnu::noinline]] static std::optional<CloseSignal> closeOf(const Reason& reason);
  // The questions of a bar the replay's block of answers does not settle at once.
  [[gnu::noinline]] std::optional<EntrySignal> entryAsked(DealDirection direction, std::int64_t position);
  [[gnu::noinline]] std::optional<CloseSignal> closeAsked(std::int64_t position, const Trade& trade);
  // The trailing settings of a trade when the tickets do not all trail alike (or before that is known).
  [[gnu::noinline]] TrailingRule trailingRuleOf(const Trade& trade);
  // The deal ticket of an entry reason, looked up once: the tickets stay as they are while one
  // replay runs.
  const DealTicketSettings& ticketOf(const Reason* reason);

  TradeController& controller_;
  TradeController::ReplayScope* scope_ = nullptr;
  std::deque<std::pair<const Reason*, DealTicketSettings>> tickets_;  // keeps the addresses it hands out
  // The trailing settings found so far, by opening reason.
  std::vector<std::pair<std::string, TrailingRule>> trailingRules_;
  // The settings every trade has when all reasons' tickets (and the default ticket) trail alike, as
  // with one ticket for the whole strategy; looked for at the first question of a replay.
  std::optional<TrailingRule> uniformTrailing_;
  bool uniformSought_ = false;
};

// Installs the simulator as the controller's replay (`TradeController::setHistoricalReplay`). A
// replay right after one new candle or a replaced forming candle continues the last one instead of
// starting over; anything else (an edit, new properties, a longer history) replays in full.
class SimulatorReplay final : public HistoricalReplay {
 public:
  // `costs`: the cost model (the broker table model when null).
  explicit SimulatorReplay(std::unique_ptr<ExecutionCostModel> costs = nullptr) : costs_(std::move(costs)) {}

  void generateHistoricalTrades(TradeController& controller) override;
  void updateCurrentTradeMetrics(TradeController& controller) override;
  bool updateVirtualStateOnLiveTick(TradeController& controller) override;
  // Replays a payload with a copy of this replay's cost model.
  StrategySimulationWorker::Simulate backgroundSimulation() const override;
  void listsReplaced() override { simulator_.reset(); }

  // Subscribes to the handler's feed changes so that the next replay knows what changed; call
  // before `TradeController::init`, whose own subscription must come after this one.
  void watch(IndicatorsHandler& handler);

  const HistoricalTradeSimulator* simulator() const { return simulator_.get(); }
  // What stops this replay's runs (see `HistoricalTradeSimulator::setStop`).
  void setStop(std::shared_ptr<const std::atomic<bool>> stop) { stop_ = std::move(stop); }

 private:
  SimulationSettings settingsOf(const TradeController& controller) const;
  // The last replay's simulator when the controller's settings still match it, else a fresh one.
  const HistoricalTradeSimulator& liveSimulator(const TradeController& controller);

  std::unique_ptr<ExecutionCostModel> costs_;
  std::unique_ptr<HistoricalTradeSimulator> simulator_;
  FeedChangeType lastChange_ = FeedChangeType::none;
  std::shared_ptr<const std::atomic<bool>> stop_;
};

// The work of one background replay, on whichever thread runs it: a private feed per timeframe
// (sorted by open time, sized to its candles plus 100), handler and controller built from the
// payload's copies, with the conservative intra-bar policy and no other-symbol feeds; one replay
// (`replayStrategy`); copies of its lists and its report, with the broker table cost model.
StrategySimulationResult simulateStrategyPayload(const StrategySimulationPayload& payload);

// One replay of the controller's strategy over `feed`: the handler set up on it and on the feeds of
// the other timeframes the strategy reads, `replay` installed, the controller initialised, which
// replays. The background replay and the headless tool both run through here.
void replayStrategy(TradeController& controller, IndicatorsHandler& handler, CandlesFeed& feed,
                    const IndicatorsHandler::ResolutionFeeds& otherTimeframes, std::unique_ptr<SimulatorReplay> replay);

// The timeframes other than `base` that `strategy` reads when `base` takes the place of its own
// resolution: its further resolutions, its indicators' timeframes and those of its candle values,
// in the strategy's order.
std::vector<Resolution> otherTimeframesRead(const StrategyByMarket& strategy, Resolution base);

// The candles of a coarser timeframe built from `candles` (oldest first) as a download derives them:
// whole buckets only, none that the candles begin inside of or that is still forming at the close of
// the newest candle.
std::vector<Candle> resampledTimeframe(std::span<const Candle> candles, Resolution timeframe, bool isForexOrCfd);

}  // namespace zedevid
