/*
 * Answers a simulator's questions about entries, exits and trailing stops from a trade
 * controller's reasons and deal tickets, and runs that simulator on the controller's behalf. A
 * replay looks at the last feed change to choose between continuing and starting over, lets the
 * simulator fill the controller's own trade lists, then stores the report on the controller. The
 * simulator is kept between calls, and the live methods reuse it while the settings match. A
 * background run sorts a payload's candles into private feeds, builds a controller on them and
 * takes the same replay path, in which the feed watcher must subscribe before the controller is
 * initialised.
 */
#include "domain/engine/simulation/controller_replay.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "domain/candles/candle_resampler.h"
#include "domain/conditions/reason.h"
#include "domain/engine/simulation/live_virtual_trading.h"
#include "domain/engine/simulation/strategy_simulation_worker.h"
#include "domain/indicators/indicator.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

void ControllerDecisions::beginBar(const BarRef& bar) {
  // The live methods build their decisions without a scope; there is then no walk to follow and no
  // position to move.
  if (scope_ == nullptr) return;
  // Signed, because the prefetch below is asked for position -1 when the bar stands at position 0.
  const auto position = static_cast<std::int64_t>(bar.position);
  scope_->setPosition(position);
  // The replay walks towards the newest candle: the next bar is one position lower.
  controller_.indicatorsHandler().prefetchPlots(position - 1);
}

// The search compares reason addresses, and null is a valid key. A first question stores a copy of
// the ticket for the lifetime of this object, so decisions must not be kept across a change of
// tickets. New entries go to the back of the deque, which leaves references handed out earlier
// valid.
const DealTicketSettings& ControllerDecisions::ticketOf(const Reason* reason) {
  for (const auto& [r, ticket] : tickets_) {
    if (r == reason) return ticket;
  }
  tickets_.emplace_back(reason, controller_.getDealTicketForReason(reason));
  return tickets_.back().second;
}

std::pair<ProtectiveLevel, ProtectiveLevel> ControllerDecisions::levels(DealDirection direction,
                                                                        std::int64_t position, const Reason* reason) {
  const DealTicketSettings& ticket = ticketOf(reason);
  const auto protective = [](const ProtectivePricing& priced) {
    // A level wins when both a level and a distance are set; with neither, that side of the trade
    // gets no protection.
    if (priced.level) return ProtectiveLevel::at(*priced.level);
    if (priced.distance) return ProtectiveLevel::away(*priced.distance);
    return ProtectiveLevel::none();
  };
  // Distances (fixed pips, risk/reward, the fall-back where an indicator gives no level) were
  // priced from the signal bar's close and are measured from the fill; indicator levels stay put.
  const ProtectivePair priced = controller_.priceProtection(direction, position, ticket);
  return {protective(priced.stop), protective(priced.target)};
}

std::optional<double> ControllerDecisions::atrAt(std::int64_t position) const {
  if (const Indicator* bands = controller_.getIndicatorByName(IndicatorName::atrBands)) {
    // Half the band width counts as the ATR: an upper band of 110 and a lower one of 104 give 3. A
    // missing band, or an upper band not above the lower, falls through to the candle ranges
    // below.
    const auto upper = bands->getValue(position, "ATR Upper Band");
    const auto lower = bands->getValue(position, "ATR Lower Band");
    if (upper && lower && *upper > *lower) return (*upper - *lower) / 2.0;
  }
  // The signal bar and older ones only: a replay must not read bars after its signal.
  const CandlesFeed& feed = controller_.candlesFeed();
  const auto count = static_cast<std::int64_t>(feed.length());
  // Positions count back from the newest candle, so a position at or past the length lies before
  // the oldest candle held.
  if (position >= count) return std::nullopt;
  double sum = 0.0;
  std::int64_t n = 0;
  // Covers at most 15 bars, the signal bar and 14 older ones, and stops at the oldest candle. With
  // 20 candles and position 10 it sums bars 10 to 19 and divides by 10. A bar's range is its high
  // less its low; gaps from the previous close do not enter.
  for (std::int64_t p = position; p < count && p <= position + 14; ++p, ++n) sum += std::abs(feed[p].high() - feed[p].low());
  // Flat bars sum to zero and give no value instead of a zero ATR. Written as a negation, the test
  // turns away a NaN sum as well.
  if (n == 0 || !(sum > 0.0)) return std::nullopt;
  return sum / static_cast<double>(n);
}

std::optional<EntrySignal> ControllerDecisions::entrySignal(DealDirection direction, const BarRef& bar) {
  const auto position = static_cast<std::int64_t>(bar.position);
  // Most bars meet nothing, as the replay's block of answers mostly tells at once; the rest is
  // asked aside, so that this path keeps no registers.
  const ReasonCategory category = direction == DealDirection::BUY ? ReasonCategory::buy : ReasonCategory::sell;
  // True settles the bar. False means just that the answer is still open, and entryAsked then
  // evaluates the reasons.
  if (controller_.knownUnmet(category, position)) return std::nullopt;
  return entryAsked(direction, position);
}

// One reason per direction and bar: the first one met, as the controller orders them, supplies the
// name, the ticket and the protection of the entry.
std::optional<EntrySignal> ControllerDecisions::entryAsked(DealDirection direction, std::int64_t position) {
  const Reason* reason = direction == DealDirection::BUY ? controller_.firstBuyCondition(position)
                                                         : controller_.firstSellCondition(position);
  if (reason == nullptr) return std::nullopt;
  return entryOf(direction, position, *reason);
}

std::optional<EntrySignal> ControllerDecisions::entryOf(DealDirection direction, std::int64_t position,
                                                        const Reason& reason) {
  // Built in place and filled through a reference, so the signal is not assembled first and then
  // moved into the optional.
  std::optional<EntrySignal> out(std::in_place);
  EntrySignal& signal = *out;
  signal.reason = reason.reason();
  std::tie(signal.stop, signal.target) = levels(direction, position, &reason);
  // Pricing the levels has just cached this reason's ticket, so this lookup does not go back to
  // the controller.
  const double size = ticketOf(&reason).contractSize();
  // A size of zero or below, or NaN, becomes one contract.
  signal.contractSize = size > 0.0 ? size : 1.0;
  const StrategyProperties* p = controller_.properties();
  // The ATR costs an indicator lookup or a walk over up to 15 candles, so it is read for these two
  // sizing models and left at its default for the others.
  if (p != nullptr && (p->positionSizingModel() == PositionSizingModel::volatilityTargetAtr ||
                       p->positionSizingModel() == PositionSizingModel::halfKelly)) {
    signal.atr = atrAt(position);
  }
  return out;
}

std::optional<CloseSignal> ControllerDecisions::closeSignal(const BarRef& bar, const Trade& trade) {
  const auto position = static_cast<std::int64_t>(bar.position);
  // This check takes no trade; what depends on the trade itself is decided in closeAsked, which
  // passes it to the close conditions.
  if (controller_.knownUnmetClose(position)) return std::nullopt;
  return closeAsked(position, trade);
}

std::optional<CloseSignal> ControllerDecisions::closeAsked(std::int64_t position, const Trade& trade) {
  const Reason* reason = controller_.firstCloseConditionFor(position, trade);
  if (reason == nullptr) return std::nullopt;
  return closeOf(*reason);
}

std::optional<CloseSignal> ControllerDecisions::closeOf(const Reason& reason) {
  return CloseSignal{reason.reason(), reason.closePercentage(), reason.moveToBreakevenOnPartialClose()};
}

namespace {

// Reduces a ticket to the settings that matter for trailing, which lets tickets that differ
// elsewhere compare equal. The pip distance is filled in for a fixed-pip stop; other stop types
// leave it at the rule's default.
TrailingRule controllerReplayTrailingRule(const DealTicketSettings& ticket) {
  TrailingRule rule;
  rule.ticketTrailing = ticket.isTrailingStopEnabled();
  if (ticket.stopLossType() == StopLossType::fixedPips) rule.fixedStopPips = ticket.fixedStopLossPips();
  return rule;
}

}  // namespace

TrailingRule ControllerDecisions::trailingRule(const Trade& trade) {
  // Asked for every open trade on every bar; the tickets stay as they are while one replay runs.
  if (uniformTrailing_) return *uniformTrailing_;
  return trailingRuleOf(trade);
}

// Three stages: the first question of a replay tests whether the tickets all trail alike; if they
// do, that one rule answers for every trade; otherwise rules are cached by the name of the opening
// reason.
TrailingRule ControllerDecisions::trailingRuleOf(const Trade& trade) {
  // Sought in a replay, which asks on every bar; a live step asks for its few open trades only.
  if (!uniformSought_ && scope_ != nullptr) {
    // Set before the comparison, so that a strategy whose tickets differ is not compared again on
    // each later question.
    uniformSought_ = true;
    // A trade's reason is found by name among the lists, or not at all (the default ticket).
    const TrailingRule common = controllerReplayTrailingRule(controller_.getDealTicketForReason(nullptr));
    bool uniform = true;
    for (const auto* list : {&controller_.buyReasons(), &controller_.sellReasons(), &controller_.closeReasons()}) {
      for (const Reason* r : *list) {
        // One differing ticket is enough to drop the shared rule. If the default has trailing off
        // and a single buy reason has it on, the result is false, and the remaining tickets are no
        // longer fetched because of the short circuit.
        uniform = uniform && controllerReplayTrailingRule(controller_.getDealTicketForReason(r)) == common;
      }
    }
    if (uniform) uniformTrailing_ = common;
  }
  if (uniformTrailing_) return *uniformTrailing_;
  for (const auto& [reason, rule] : trailingRules_) {
    if (reason == trade.openReason) return rule;
  }
  const TrailingRule rule =
      controllerReplayTrailingRule(controller_.getDealTicketForReason(controller_.getReasonByName(trade.openReason)));
  // The rule is stored under the trade's text, whether or not a reason of that name was found, so
  // the name lookup is not repeated for it.
  trailingRules_.emplace_back(trade.openReason, rule);
  return rule;
}

// Nothing is cached here, since the level depends on the bar: the opening reason is looked up by
// name and its stop read at this bar's position.
std::optional<double> ControllerDecisions::indicatorStop(const Trade& trade, const BarRef& bar) {
  return controller_.getStopLoss(trade.direction, static_cast<std::int64_t>(bar.position),
                                 controller_.getReasonByName(trade.openReason));
}

void SimulatorReplay::watch(IndicatorsHandler& handler) {
  // The callback holds this object, which therefore has to be alive whenever the handler reports a
  // change. A later change overwrites an earlier one that no replay has read yet.
  handler.onFeedUpdatedWithIndicators().subscribe([this](const FeedChangeType& change) { lastChange_ = change; });
}

// These settings build the simulator and also decide whether it may be kept: a field added here
// needs its comparison in sameSetup, or a change to it would go unnoticed. Without properties the
// defaults stay.
SimulationSettings SimulatorReplay::settingsOf(const TradeController& c) const {
  SimulationSettings s;
  if (c.properties() != nullptr) s.properties = *c.properties();
  s.broker = c.broker();
  s.epic = std::string(c.epic());
  s.expiry = c.expiry();
  s.pipSize = c.pipSize();
  s.minDealSize = c.minDealSize();
  s.minStepDistance = c.minStepDistance();
  s.intraBarCollisionPolicy = c.intraBarCollisionPolicy();
  s.exposureCheck = c.exposureCheck();
  s.tradingStart = c.tradingStart();
  return s;
}

namespace {

// Whether a simulator built with `a` prices, sizes and fills like one built with `b`; the exposure
// gate aside, which is a function and cannot be compared.
bool sameSetup(const SimulationSettings& a, const SimulationSettings& b) {
  return a.properties == b.properties && a.broker == b.broker && a.epic == b.epic && a.expiry == b.expiry &&
         a.pipSize == b.pipSize && a.minDealSize == b.minDealSize && a.minStepDistance == b.minStepDistance &&
         a.intraBarCollisionPolicy == b.intraBarCollisionPolicy && a.tradingStart == b.tradingStart;
}

// Declared ahead because backgroundSimulation calls it before its definition below.
StrategySimulationResult simulatePayload(const StrategySimulationPayload& payload, const ExecutionCostModel* costs);

}  // namespace

void SimulatorReplay::generateHistoricalTrades(TradeController& c) {
  // The change is used up by one replay. A second replay with no feed change in between reads none
  // and runs in full.
  const FeedChangeType change = lastChange_;
  lastChange_ = FeedChangeType::none;
  // Counted before the empty-feed exit, so replayStrategy can tell that a replay was asked for
  // even when there was nothing to simulate.
  c.incrementSimulationRunCount();
  const CandlesFeed& feed = c.candlesFeed();
  if (feed.isEmpty()) {
    c.projectionTrades().clear();
    c.historicalClosedTrades().clear();
    c.historicalRejectedTrades().clear();
    c.clearConditionCaches();
    return;
  }

  SimulationSettings settings = settingsOf(c);
  // A gate may answer differently from one replay to the next: never continue with one.
  const bool same = simulator_ && sameSetup(simulator_->settings(), settings) && !settings.exposureCheck &&
                    !simulator_->settings().exposureCheck;
  if (!same) {
    // Settings are moved from here, so the comparison above has to come first. The simulator gets
    // its own clone of the cost model, leaving costs_ for later simulators and background runs.
    simulator_ = std::make_unique<HistoricalTradeSimulator>(std::move(settings), costs_ ? costs_->clone() : nullptr);
  }
  // Set on every run, as a simulator that was kept may still hold an earlier stop flag.
  simulator_->setStop(stop_);

  const ReplayTradeLists lists{&c.projectionTrades(), &c.historicalClosedTrades(), &c.historicalRejectedTrades()};
  // Only a new candle or a replaced forming one leaves the settled history as it was.
  const bool continues =
      same && (change == FeedChangeType::appendedOne || change == FeedChangeType::onlyLastReplaced);
  std::optional<BacktestReport> report;
  {
    // The scope is open for the simulation alone and closes with this block, before the report is
    // stored.
    TradeController::ReplayScope scope(c);
    ControllerDecisions decisions(c, scope);
    report = continues ? simulator_->extend(feed, decisions, lists) : simulator_->run(feed, decisions, lists);
  }
  // An empty result leaves the controller's last report in place.
  if (report) c.setLastReport(std::move(*report));
}

// The reference holds until the simulator is replaced by a later call or dropped by listsReplaced,
// so callers use it at once.
const HistoricalTradeSimulator& SimulatorReplay::liveSimulator(const TradeController& c) {
  SimulationSettings settings = settingsOf(c);
  if (!simulator_ || !sameSetup(simulator_->settings(), settings)) {
    simulator_ = std::make_unique<HistoricalTradeSimulator>(std::move(settings), costs_ ? costs_->clone() : nullptr);
  }
  return *simulator_;
}

void SimulatorReplay::updateCurrentTradeMetrics(TradeController& c) {
  const std::optional<Candle> newest = c.lastCandle();
  // Without a candle there is no price, and without active or projected trades there is nothing to
  // measure.
  if (!newest || (c.activeTrades().empty() && c.projectionTrades().empty())) return;
  ControllerDecisions decisions(c);
  LiveVirtualTrading(liveSimulator(c))
      .updateCurrentTradeMetrics(c.activeTrades(), c.projectionTrades(), *newest, c.contractSize(), decisions);
}

bool SimulatorReplay::updateVirtualStateOnLiveTick(TradeController& c) {
  const std::optional<Candle> newest = c.lastCandle();
  // False when no candle exists yet; otherwise the answer comes from the live step, which may work
  // on the projected and closed lists.
  if (!newest) return false;
  ControllerDecisions decisions(c);
  return LiveVirtualTrading(liveSimulator(c))
      .updateVirtualStateOnLiveTick(c.projectionTrades(), c.historicalClosedTrades(), *newest,
                                    c.candlesFeed().length(), decisions);
}

StrategySimulationWorker::Simulate SimulatorReplay::backgroundSimulation() const {
  // Each run copies the model again on its own thread: a model keeps caches.
  std::shared_ptr<const ExecutionCostModel> model(costs_ ? costs_->clone() : nullptr);
  return [model](const StrategySimulationPayload& payload) { return simulatePayload(payload, model.get()); };
}

namespace {

// `costs`: the model to copy, the broker table model when null.
StrategySimulationResult simulatePayload(const StrategySimulationPayload& payload, const ExecutionCostModel* costs) {
  StrategySimulationResult result;
  if (payload.candles.empty()) return result;
  const auto byOpenTime = [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); };
  std::vector<Candle> candles = payload.candles;
  // The sort runs on a copy, as the payload is const, and is stable: candles with equal open times
  // keep the payload's order.
  std::stable_sort(candles.begin(), candles.end(), byOpenTime);
  CandlesFeed feed(candles.size() + 100);
  feed.addAll(candles);

  const Resolution base = payload.strategy.resolutions().front();
  std::vector<std::unique_ptr<CandlesFeed>> others;
  IndicatorsHandler::ResolutionFeeds resolutionFeeds;
  for (const auto& [resolution, list] : payload.timeframeCandles) {
    // The base timeframe already has the main feed, so its entry among the timeframe candles is
    // skipped.
    if (resolution == base) continue;
    std::vector<Candle> sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), byOpenTime);
    auto other = std::make_unique<CandlesFeed>(sorted.size() + 100);
    other->addAll(sorted);
    // The map holds plain pointers while others owns the feeds. Moving the owner into the vector
    // does not move the feed, so the pointer stays good until this function returns.
    resolutionFeeds[resolution] = other.get();
    others.push_back(std::move(other));
  }

  IndicatorsHandler handler;
  TradeController controller(&payload.strategy);
  // The payload's broker goes before the strategy's own.
  controller.setBroker(payload.broker ? payload.broker : payload.strategy.broker());
  controller.setQuoteCurrency(payload.quoteCurrency);
  if (payload.pipSize) controller.setPipSizeOverride(payload.pipSize);
  controller.setExpiry(payload.expiry);
  controller.setEpic(payload.epic);
  controller.setSimulationMode(true);
  // Every setter has to come before this call, because the controller replays while it is being
  // initialised.
  replayStrategy(controller, handler, feed, resolutionFeeds,
                 std::make_unique<SimulatorReplay>(costs != nullptr ? costs->clone() : nullptr));

  // Taken before dispose below, since the lists belong to the controller.
  result.projectionTrades = copyTrades(controller.projectionTrades());
  result.closedTrades = copyTrades(controller.historicalClosedTrades());
  result.rejectedTrades = controller.historicalRejectedTrades();
  result.report = controller.lastReport();
  result.generation = payload.generation;
  controller.dispose();
  return result;
}

}  // namespace

StrategySimulationResult simulateStrategyPayload(const StrategySimulationPayload& payload) {
  return simulatePayload(payload, nullptr);
}

void replayStrategy(TradeController& controller, IndicatorsHandler& handler, CandlesFeed& feed,
                    const IndicatorsHandler::ResolutionFeeds& otherTimeframes, std::unique_ptr<SimulatorReplay> replay) {
  replay->watch(handler);
  // The feeds only: the controller's `init` builds and computes the indicators, once.
  handler.init(feed, {}, otherTimeframes);
  // The pointer is given away here, which is why watch was called on it at the top.
  controller.setHistoricalReplay(std::move(replay));
  controller.init(feed, handler);
  // Initialising normally replays and raises the count; a count still at zero means it did not,
  // and the replay is then asked for explicitly, so the strategy is not replayed twice.
  if (controller.simulationRunCount() == 0) controller.generateHistoricalTrades();
}

std::vector<Resolution> otherTimeframesRead(const StrategyByMarket& strategy, Resolution base) {
  // The strategy's own resolution is the one `base` stands for.
  StrategyByMarketChanges onBase;
  std::vector<Resolution> resolutions = strategy.resolutions();
  if (resolutions.empty()) {
    resolutions.push_back(base);
  } else {
    // Only the first entry is replaced. A strategy on one-minute and hourly candles, run on a
    // five-minute base, is read as five-minute and hourly, which leaves hourly in the result.
    resolutions.front() = base;
  }
  onBase.resolutions = std::move(resolutions);
  std::vector<Resolution> out = strategy.copyWith(onBase).allActiveResolutions();
  std::erase(out, base);
  return out;
}

std::vector<Candle> resampledTimeframe(std::span<const Candle> candles, Resolution timeframe, bool isForexOrCfd) {
  // The newest close time is read below, which needs at least one candle.
  if (candles.empty()) return {};
  // For one-minute candles opening from 10:02 to 10:12 and a five-minute timeframe, the 10:00
  // bucket lacks its start and the 10:10 one its end, which leaves the bucket from 10:05.
  return CandleResampler::resampleWholeBuckets(candles, timeframe, isForexOrCfd, candles.back().closeTime());
}

}  // namespace zedevid
