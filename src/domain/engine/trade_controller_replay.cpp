#include "domain/engine/trade_controller.h"

// The controller's replays, here and in the background, and the scope a replay decides in.

#include <chrono>
#include <utility>

namespace zedevid {

// ---- Replay ----

void TradeController::generateHistoricalTrades() {
  // Outranks every background run started before it.
  generations_.tryApply(generations_.begin());
  if (replay_) {
    replay_->generateHistoricalTrades(*this);
    return;
  }
  projectionTrades_.clear();
  historicalClosedTrades_.clear();
  historicalRejectedTrades_.clear();
  clearConditionCaches();
  ++simulationRunCount_;
}

StrategySimulationPayload TradeController::simulationPayload() const {
  // The rules as they stand now, edits included, so that the background run replays what a
  // replay here would.
  StrategyByMarketChanges changes;
  changes.indicatorSettings = indicatorSettings_;
  changes.properties = properties_.value_or(StrategyProperties());
  changes.strategyReasonStringAndLogicalList = parser_->reasonStrings().value_or(ReasonCompositeMap());
  changes.contractSize = NumberValue::real(contractSize_);
  StrategyByMarket record = [&] {
    if (strategy_) return strategy_->copyWith(changes);
    StrategyByMarket::Fields f;
    f.id = byMarketId_;
    f.contractSize = NumberValue::real(contractSize_);
    f.indicatorSettings = indicatorSettings_;
    f.properties = properties_.value_or(StrategyProperties());
    f.resolutions = {resolution_};
    f.strategyReasonStringAndCompositeList = parser_->reasonStrings().value_or(ReasonCompositeMap());
    f.triggerFunctions = parser_->triggerFunctionStrings().value_or(std::vector<TriggerFunctionString>());
    f.broker = broker_;
    return StrategyByMarket(std::move(f));
  }();
  StrategySimulationPayload payload(std::move(record));
  payload.candles = feed_->candles();
  for (const auto& [resolution, other] : handler_->resolutionFeeds()) {
    if (other != nullptr) payload.timeframeCandles[resolution] = other->candles();
  }
  payload.broker = broker_;
  payload.epic = epic_;
  payload.expiry = expiry_;
  payload.pipSize = pipSizeOverride_;
  payload.quoteCurrency = quoteCurrency_;
  payload.biasDirection = BiasDirection::neutral;
  return payload;
}

void TradeController::generateHistoricalTradesAsync() {
  StrategySimulationWorker::Simulate simulate = replay_ ? replay_->backgroundSimulation() : nullptr;
  if (feed_->isEmpty() || !simulate) {
    generateHistoricalTrades();
    return;
  }
  StrategySimulationPayload payload = simulationPayload();
  payload.generation = generations_.begin();
  pendingSimulations_.push_back(StrategySimulationWorker(std::move(simulate)).start(std::move(payload)));
}

bool TradeController::pollSimulationResult(bool wait) {
  bool applied = false;
  for (auto it = pendingSimulations_.begin(); it != pendingSimulations_.end();) {
    // A run that could not get a thread is deferred: it runs here on `get`.
    if (!wait && it->wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
      ++it;
      continue;
    }
    StrategySimulationResult result = it->get();
    it = pendingSimulations_.erase(it);
    if (disposed_ || onChange_->isClosed() || !generations_.tryApply(result.generation)) continue;
    applySimulationResult(std::move(result));
    applied = true;
  }
  return applied;
}

void TradeController::applySimulationResult(StrategySimulationResult result) {
  // The same list objects, refilled.
  projectionTrades_.clear();
  for (Trade& t : result.projectionTrades) projectionTrades_.push_back(std::make_unique<Trade>(std::move(t)));
  historicalClosedTrades_.clear();
  // The report's trades are the closed list's: the list takes them from the report's store rather
  // than keeping a second copy.
  const std::shared_ptr<const std::vector<Trade>> reported = result.report ? result.report->sharedTrades() : nullptr;
  const auto sameTrades = [&] {
    if (!reported || reported->size() != result.closedTrades.size()) return false;
    for (std::size_t i = 0; i < reported->size(); ++i) {
      if ((*reported)[i].id != result.closedTrades[i].id) return false;
    }
    return true;
  };
  if (sameTrades()) {
    historicalClosedTrades_.reserve(reported->size());
    for (std::size_t i = 0; i < reported->size(); ++i) historicalClosedTrades_.push_back(storedTrade(reported, i));
    result.closedTrades = {};
  } else {
    for (Trade& t : result.closedTrades) historicalClosedTrades_.push_back(std::make_unique<Trade>(std::move(t)));
  }
  historicalRejectedTrades_ = std::move(result.rejectedTrades);
  lastReport_ = std::move(result.report);
  if (replay_) replay_->listsReplaced();
  clearConditionCaches();
  ++simulationRunCount_;
  notify();
}

TradeController::ReplayScope::ReplayScope(TradeController& controller) : controller_(controller) {
  // Answers given for the live context must not serve the replay, and the reverse.
  controller_.clearConditionCaches();
  ++controller_.replayDepth_;
  controller_.plans_.hold();
  controller_.dropReplayBlocks();
  controller_.replayPosition_ = std::max<std::int64_t>(static_cast<std::int64_t>(controller_.feed_->length()) - 1, 0);
}

TradeController::ReplayScope::~ReplayScope() {
  --controller_.replayDepth_;
  controller_.plans_.release();
  controller_.dropReplayBlocks();
  if (controller_.replayDepth_ == 0) {
    controller_.replayOpen_ = nullptr;
    controller_.replayClosed_ = nullptr;
  }
  controller_.clearConditionCaches();
}

DateTime TradeController::decisionTime() const {
  const DateTime now = DateTime::now();
  if (replayDepth_ == 0 || feed_ == nullptr || replayPosition_ < 0 ||
      replayPosition_ >= static_cast<std::int64_t>(feed_->length())) {
    return now;
  }
  const DateTime close = (*feed_)[replayPosition_].closeTime();
  return replayPosition_ > 0 || !now.isBefore(close) ? close : now;
}

void TradeController::ReplayScope::setTrades(const std::vector<Trade>& open, const std::vector<Trade>& closed) {
  controller_.replayOpen_ = &open;
  controller_.replayClosed_ = &closed;
}

void TradeController::ReplayScope::setPosition(std::int64_t position) {
  if (position == controller_.replayPosition_) return;
  controller_.replayPosition_ = position;
  // Each bar is decided with what is known at that bar, as live trading decides each new candle
  // after its tick has emptied the caches: an answer about a trade given at an earlier bar would
  // describe the trade as it was then.
  controller_.clearConditionCaches();
}

}  // namespace zedevid
