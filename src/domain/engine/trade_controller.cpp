#include "domain/engine/trade_controller.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "domain/conditions/evaluating_ids.h"
#include "domain/core/event_loop.h"
#include "domain/core/number_text.h"
#include "domain/engine/simulation/live_virtual_trading.h"
#include "domain/logging/app_log.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

namespace {

constexpr std::string_view kTag = "TradeController";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// ---- Construction and set-up ----

TradeController::TradeController(const StrategyByMarket* strategy, IntraBarCollisionPolicy intraBarCollisionPolicy)
    : intraBarCollisionPolicy_(intraBarCollisionPolicy),
      ownFeed_(std::make_unique<CandlesFeed>()),
      ownHandler_(std::make_unique<IndicatorsHandler>()),
      feed_(ownFeed_.get()),
      handler_(ownHandler_.get()),
      parser_(std::make_unique<StrategyConditionParser>(*this)),
      onChange_(std::make_shared<Broadcast<ControllerChanged>>()),
      tradeRejections_(std::make_shared<Broadcast<std::string>>()) {
  if (strategy == nullptr) return;
  strategy_ = *strategy;
  broker_ = strategy->broker();
  epic_ = strategy->epic();
  resolution_ = strategy->resolutions().empty() ? Resolution::MINUTE : strategy->resolutions().front();
  contractSize_ = strategy->contractSize().toDouble();
  properties_ = strategy->properties();
  isRunning_ = strategy->status() == StrategyStatus::running;
  quoteCurrency_ = CurrencyInference::inferQuoteCurrency(epic_, broker_);

  if (const MarketDetail* detail = strategy->marketDetail()) {
    const Instrument& instrument = detail->instrument();
    const auto& currencies = instrument.currencies();
    if (!currencies.empty()) {
      const auto def = std::find_if(currencies.begin(), currencies.end(), [](const Currency& c) { return c.isDefault(); });
      quoteCurrency_ = (def != currencies.end() ? *def : currencies.front()).code();
    }
    std::string line("Parsing on ");
    line += strategy->id();
    line += " onePipMeans: '";
    line += instrument.onePipMeans();
    line += "'";
    AppLog::d(line, kTag);
    pipSizeOverride_ = tryParseDouble(instrument.onePipMeans());
    const DealingRules& rules = detail->dealingRules();
    minStepDistance_ = rules.minStepDistance() ? rules.minStepDistance()->value() : 1.0;
    minDealSize_ = rules.minDealSize() ? rules.minDealSize()->value() : 0.1;
  }
  if (!pipSizeOverride_) pipSizeOverride_ = CurrencyInference::inferPipSize(epic_, broker_);

  initNamesAndStrings(strategy->id(), strategy->indicatorSettings(), strategy->strategyReasonStringAndCompositeList(),
                      strategy->triggerFunctions());
}

TradeController::~TradeController() {
  if (handlerSubscription_ && handler_ != nullptr) handler_->onFeedUpdatedWithIndicators().cancel(*handlerSubscription_);
  unhookFeeds();
  // The rule set refers to this controller; it goes first.
  parser_.reset();
}

void TradeController::initNamesAndStrings(std::string strategyId, std::vector<IndicatorSettings> indicatorSettings,
                                          ReasonCompositeMap reasonStrings,
                                          std::vector<TriggerFunctionString> triggerFunctionStrings) {
  indicatorSettings_ = std::move(indicatorSettings);
  byMarketId_ = std::move(strategyId);
  parser_->setByMarketId(byMarketId_);
  parser_->setReasonStrings(std::move(reasonStrings));
  parser_->setTriggerFunctionStrings(std::move(triggerFunctionStrings));
}

void TradeController::init(CandlesFeed& feed, IndicatorsHandler& handler) {
  if (handlerSubscription_ && handler_ != nullptr) handler_->onFeedUpdatedWithIndicators().cancel(*handlerSubscription_);
  handlerSubscription_.reset();
  unhookFeeds();

  feed_ = &feed;
  handler_ = &handler;
  indicatorsToken_.reset();
  if (handler.isInitialized()) {
    handler.updateIndicators(indicatorSettings_);
  } else {
    handler.init(feed, indicatorSettings_);
  }
  handlerSubscription_ = handler.onFeedUpdatedWithIndicators().subscribe([this](const FeedChangeType& c) { onFeedTick(c); });
  hookFeed(feed);
  for (auto& [resolution, resolutionFeed] : handler.resolutionFeeds()) {
    if (resolutionFeed != nullptr) hookFeed(*resolutionFeed);
  }
  for (auto& [key, assetFeed] : assetFeeds_) hookFeed(*assetFeed);
  // The fresh ones are no longer needed.
  ownHandler_.reset();
  ownFeed_.reset();
  initStrategies();
}

void TradeController::initStrategies() {
  clearConditionCaches();
  // The parser rebuilds the lists and asks for the replay and the notification (`onRuleSetRebuilt`).
  parser_->initStrategies();
}

void TradeController::onRuleSetRebuilt() {
  refreshReasonLists();
  generateHistoricalTrades();
  notify();
}

void TradeController::refreshReasonLists() {
  buyList_.clear();
  sellList_.clear();
  closeList_.clear();
  for (const Reason& r : parser_->buyReasons()) buyList_.push_back(&r);
  for (const Reason& r : parser_->sellReasons()) sellList_.push_back(&r);
  for (const Reason& r : parser_->closeReasons()) closeList_.push_back(&r);
  for (const Reason& r : addedReasons_) {
    switch (r.category()) {
      case ReasonCategory::buy: buyList_.push_back(&r); break;
      case ReasonCategory::sell: sellList_.push_back(&r); break;
      case ReasonCategory::close: closeList_.push_back(&r); break;
      case ReasonCategory::trigger_function: break;
    }
  }
  // Answers name reasons of the old set.
  clearConditionCaches();
}

void TradeController::addStrategyReason(Reason reason) {
  if (reason.category() == ReasonCategory::trigger_function) return;
  addedReasons_.push_back(std::move(reason));
  const Reason* r = &addedReasons_.back();
  switch (r->category()) {
    case ReasonCategory::buy: buyList_.push_back(r); break;
    case ReasonCategory::sell: sellList_.push_back(r); break;
    case ReasonCategory::close: closeList_.push_back(r); break;
    case ReasonCategory::trigger_function: break;
  }
  // A memoised "nothing met" would hide the new reason.
  buyMemo_.clear();
  sellMemo_.clear();
  closeMemo_.clear();
}

void TradeController::hookFeed(CandlesFeed& feed) {
  for (const auto& [f, id] : tickHooks_) {
    if (f == &feed) return;
  }
  // Indexes shift and the newest candle changes: every answer by index is stale.
  tickHooks_.emplace_back(&feed, feed.addTickHook([this] { clearConditionCaches(); }));
}

void TradeController::unhookFeeds() {
  for (auto& [feed, id] : tickHooks_) feed->removeTickHook(id);
  tickHooks_.clear();
}

void TradeController::addAssetFeed(std::string key, CandlesFeed& feed) {
  assetFeeds_[std::move(key)] = &feed;
  // Before `init` the hooks are set there; afterwards at once.
  if (handlerSubscription_) hookFeed(feed);
}

void TradeController::setEpic(std::string epic) {
  epic_ = std::move(epic);
  pipSizeCache_.reset();
}

void TradeController::setBroker(std::optional<SupportedBroker> broker) {
  broker_ = broker;
  pipSizeCache_.reset();
}

void TradeController::setPipSizeOverride(std::optional<double> pipSize) {
  pipSizeOverride_ = pipSize;
  pipSizeCache_.reset();
}

void TradeController::setOnSaveTriggerFunctions(StrategyConditionParser::SaveTriggerFunctions save) {
  parser_->setOnSaveTriggerFunctions(std::move(save));
}

void TradeController::updateStrategyProperties(std::optional<StrategyProperties> properties) {
  if (properties == properties_) return;
  properties_ = std::move(properties);
  generateHistoricalTrades();
  notify();
}

void TradeController::replaceActiveTrades(TradeList trades) {
  activeTrades_ = std::move(trades);
  dealDirection_ = activeTrades_.empty() ? DealDirection::NO_DEAL : activeTrades_.back()->direction;
  directionMemo_.clear();
  notify();
}

void TradeController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (handlerSubscription_ && handler_ != nullptr) handler_->onFeedUpdatedWithIndicators().cancel(*handlerSubscription_);
  handlerSubscription_.reset();
  unhookFeeds();
  exposureCheck_ = nullptr;
  parser_->setOnSaveTriggerFunctions(nullptr);
  activeTrades_.clear();
  closedTrades_.clear();
  historicalClosedTrades_.clear();
  historicalRejectedTrades_.clear();
  for (auto& [key, feed] : assetFeeds_) feed->dispose();
  assetFeeds_.clear();
  buyList_.clear();
  sellList_.clear();
  closeList_.clear();
  addedReasons_.clear();
  parser_->setReasonStrings(std::nullopt);
  parser_->setTriggerFunctionStrings(std::nullopt);
  parser_->rebuild();
  clearConditionCaches();
  // A notification emitted in this turn is still delivered.
  if (eventLoop_ != nullptr) {
    eventLoop_->post([change = onChange_, rejections = tradeRejections_] {
      change->close();
      rejections->close();
    });
  } else {
    onChange_->close();
    tradeRejections_->close();
  }
}

// ---- Feed changes ----

void TradeController::onFeedTick(FeedChangeType change) {
  // Bulk changes move every index without a tick.
  if (change == FeedChangeType::appendedMany || change == FeedChangeType::prependedMany) clearConditionCaches();
  if (LiveVirtualTrading::replayNeeded(change, simulationMode_)) generateHistoricalTrades();
  updateCurrentTradeMetrics();
  updateVirtualStateOnLiveTick();
  notify();
}

void TradeController::updateCurrentTradeMetrics() {
  if (replay_) replay_->updateCurrentTradeMetrics(*this);
}

void TradeController::updateVirtualStateOnLiveTick() {
  // Who holds which position at which candle may have changed.
  if (replay_ && replay_->updateVirtualStateOnLiveTick(*this)) directionMemo_.clear();
}

// ---- Reasons ----

std::uint64_t TradeController::metMask(ReasonMemo& memo, const std::vector<const Reason*>& list, std::int64_t index,
                                       EvaluatingIds* ids) {
  const auto at = static_cast<std::size_t>(index);
  if (memo.slots.size() <= at) memo.slots.resize(std::max(at + 1, feed_->length()));
  const std::int64_t version = feed_->version();
  {
    const ReasonMemo::Slot& slot = memo.slots[at];
    if (slot.epoch == memo.epoch && slot.version == version) return slot.met;
  }
  // Evaluated aside: a nested question may fill this very slot (or grow the table) meanwhile.
  std::uint64_t met = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i]->isEnable() && list[i]->isMetAt(index, ids)) met |= std::uint64_t{1} << i;
  }
  ReasonMemo::Slot& slot = memo.slots[at];
  if (!(slot.epoch == memo.epoch && slot.version == version)) {
    slot.epoch = memo.epoch;
    slot.version = version;
    slot.met = met;
  }
  return slot.met;
}

std::vector<const Reason*> TradeController::metReasons(ReasonMemo& memo, const std::vector<const Reason*>& list,
                                                       std::int64_t index, EvaluatingIds* ids) {
  std::vector<const Reason*> out;
  const auto length = static_cast<std::int64_t>(feed_->length());
  if (index < 0 || index >= length || list.empty()) return out;
  if (list.size() > ReasonMemo::kMaxReasons) {
    for (const Reason* r : list) {
      if (r->isEnable() && r->isMetAt(index, ids)) out.push_back(r);
    }
    return out;
  }
  const std::uint64_t met = metMask(memo, list, index, ids);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if ((met >> i) & 1U) out.push_back(list[i]);
  }
  return out;
}

const Reason* TradeController::firstMet(ReasonMemo& memo, const std::vector<const Reason*>& list,
                                              std::int64_t index, EvaluatingIds* ids) {
  const auto length = static_cast<std::int64_t>(feed_->length());
  if (index < 0 || index >= length || list.empty()) return nullptr;
  if (list.size() > ReasonMemo::kMaxReasons) {
    const std::vector<const Reason*> met = metReasons(memo, list, index, ids);
    return met.empty() ? nullptr : met.front();
  }
  const std::uint64_t met = metMask(memo, list, index, ids);
  return met == 0 ? nullptr : list[static_cast<std::size_t>(std::countr_zero(met))];
}

std::vector<const Reason*> TradeController::buyConditions(std::int64_t index, EvaluatingIds* ids) {
  return metReasons(buyMemo_, buyList_, index, ids);
}

std::vector<const Reason*> TradeController::sellConditions(std::int64_t index, EvaluatingIds* ids) {
  return metReasons(sellMemo_, sellList_, index, ids);
}

std::vector<const Reason*> TradeController::closeConditions(std::int64_t index, EvaluatingIds* ids) {
  return metReasons(closeMemo_, closeList_, index, ids);
}

const Reason* TradeController::firstBuyCondition(std::int64_t index, EvaluatingIds* ids) {
  return firstMet(buyMemo_, buyList_, index, ids);
}

const Reason* TradeController::firstSellCondition(std::int64_t index, EvaluatingIds* ids) {
  return firstMet(sellMemo_, sellList_, index, ids);
}

const Reason* TradeController::firstCloseCondition(std::int64_t index, EvaluatingIds* ids) {
  return firstMet(closeMemo_, closeList_, index, ids);
}

const Reason* TradeController::metReasonsAt(std::int64_t index, std::span<const Reason* const> reasons,
                                            const Trade* tradeContext) {
  for (const Reason* r : reasons) {
    if (r->isEnable() && r->isMetAt(index, nullptr, tradeContext)) return r;
  }
  return nullptr;
}

const Reason* TradeController::getReasonByName(std::string_view name) const {
  for (const auto* list : {&buyList_, &sellList_, &closeList_}) {
    for (const Reason* r : *list) {
      if (r->reason() == name) return r;
    }
  }
  return nullptr;
}

std::optional<std::int64_t> TradeController::lastSignalIndex(ReasonCategory category,
                                                              std::optional<std::int64_t> from) {
  const auto length = static_cast<std::int64_t>(feed_->length());
  for (std::int64_t n = std::max<std::int64_t>(from.value_or(presentIndex()), 0); n < length; ++n) {
    const Reason* met = category == ReasonCategory::buy ? firstBuyCondition(n) : firstSellCondition(n);
    if (met != nullptr) return n;
  }
  return std::nullopt;
}

std::optional<std::int64_t> TradeController::getLastBuyConditionIndex(std::optional<std::int64_t> atOrOlderThan) {
  return lastSignalIndex(ReasonCategory::buy, atOrOlderThan);
}

std::optional<std::int64_t> TradeController::getLastSellConditionIndex(std::optional<std::int64_t> atOrOlderThan) {
  return lastSignalIndex(ReasonCategory::sell, atOrOlderThan);
}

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
  for (Trade& t : result.closedTrades) historicalClosedTrades_.push_back(std::make_unique<Trade>(std::move(t)));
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
  controller_.replayPosition_ = std::max<std::int64_t>(static_cast<std::int64_t>(controller_.feed_->length()) - 1, 0);
}

TradeController::ReplayScope::~ReplayScope() {
  --controller_.replayDepth_;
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

// ---- Stops, targets, deal tickets ----

double TradeController::pipSize() const {
  if (!pipSizeCache_) pipSizeCache_ = resolvePipSize(pipSizeOverride_, epic_, broker_);
  return *pipSizeCache_;
}

DealTicketContext TradeController::ticketContext() const {
  DealTicketContext c;
  c.properties = properties();
  c.contractSize = contractSize_;
  c.pipSize = pipSize();
  c.feed = feed_;
  c.indicators = handler_;
  return c;
}

DealTicketSettings TradeController::getDealTicketForReason(const Reason* reason) const {
  return zedevid::getDealTicketForReason(ticketContext(),
                                         reason != nullptr ? reason->dealTicketId() : std::optional<std::string>());
}

std::optional<double> TradeController::getStopLoss(DealDirection direction, std::int64_t index, const Reason* reason,
                                                   const DealTicketSettings* dealTicket) {
  const DealTicketContext c = ticketContext();
  if (dealTicket != nullptr) return zedevid::getStopLoss(c, direction, index, *dealTicket);
  return zedevid::getStopLoss(c, direction, index, getDealTicketForReason(reason));
}

std::optional<double> TradeController::getTakeProfit(DealDirection direction, std::int64_t index, const Reason* reason) {
  return zedevid::getTakeProfit(ticketContext(), direction, index, getDealTicketForReason(reason));
}

ProtectivePricing TradeController::priceStopLoss(DealDirection direction, std::int64_t index,
                                                const DealTicketSettings& ticket) const {
  return zedevid::priceStopLoss(ticketContext(), direction, index, ticket);
}

ProtectivePricing TradeController::priceTakeProfit(DealDirection direction, std::int64_t index,
                                                  const DealTicketSettings& ticket) const {
  return zedevid::priceTakeProfit(ticketContext(), direction, index, ticket);
}

// ---- Trade-state queries ----

TradeStateContext TradeController::stateContext() const {
  TradeStateContext c;
  c.feed = feed_;
  c.pipSize = pipSize();
  c.presentIndex = presentIndex();
  if (replayDepth_ > 0) {
    // The replay's own trades stand in for the account's.
    if (replayOpen_ != nullptr) {
      c.active = *replayOpen_;
      c.closed = *replayClosed_;
    } else {
      c.active = projectionTrades_;
      c.closed = historicalClosedTrades_;
    }
  } else {
    c.active = activeTrades_;
    c.projection = projectionTrades_;
    c.closed = closedTrades_;
    c.simulatedClosed = historicalClosedTrades_;
  }
  return c;
}

TradeStateQueries TradeController::tradeState() { return TradeStateQueries(stateContext(), &directionMemo_); }

const Trade& TradeController::positionAt(std::size_t i) const {
  const TradeStateContext c = stateContext();
  return i < c.active.size() ? c.active[i] : c.projection[i - c.active.size()];
}

bool TradeController::isOppositeDealFor(const Trade& trade, std::int64_t index) {
  switch (trade.direction) {
    case DealDirection::BUY: return firstSellCondition(index) != nullptr;
    case DealDirection::SELL: return firstBuyCondition(index) != nullptr;
    case DealDirection::NO_DEAL: return false;
  }
  return false;
}

std::optional<double> TradeController::hypotheticalRiskRewardRatioFromLastDisableCondition() {
  const std::int64_t present = presentIndex();
  const auto length = static_cast<std::int64_t>(feed_->length());
  if (present >= length) return std::nullopt;
  const DealDirection open = replayDepth_ > 0 ? constTradeState().openDirection() : dealDirection_;
  if (open != DealDirection::NO_DEAL) return std::nullopt;
  const auto b = getLastBuyConditionIndex(present);
  const auto s = getLastSellConditionIndex(present);
  if (!b || !s) return std::nullopt;
  // The newer signal (the smaller index) decides; a tie counts as a sell.
  const bool isBuy = *b < *s;
  const std::int64_t m = isBuy ? *b : *s;
  const Indicator* bands = handler_->getIndicatorByName(IndicatorName::atrBands);
  if (bands == nullptr) return std::nullopt;
  const auto stop = bands->getValue(m, isBuy ? "ATR Lower Band" : "ATR Upper Band");
  if (!stop) return std::nullopt;
  const double entry = (*feed_)[m].close();
  const double price = (*feed_)[present].close();
  const double risk = std::abs(entry - *stop);
  if (!(risk > 0)) return std::nullopt;
  return (isBuy ? price - entry : entry - price) / risk;
}

// ---- Engine interface ----

const CandlesFeed* TradeController::resolutionFeed(Resolution resolution) const {
  const auto& feeds = handler_->resolutionFeeds();
  const auto it = feeds.find(resolution);
  return it == feeds.end() ? nullptr : it->second;
}

const CandlesFeed* TradeController::getAssetFeed(std::string_view symbol, std::optional<Resolution> timeframe) const {
  std::string key(symbol);
  key += "_";
  key += enumName(timeframe.value_or(resolution_));
  if (const auto it = assetFeeds_.find(key); it != assetFeeds_.end()) return it->second;
  if (const auto it = assetFeeds_.find(std::string(symbol)); it != assetFeeds_.end()) return it->second;
  return nullptr;
}

const Indicator* TradeController::getIndicatorById(std::int64_t id) const { return handler_->getIndicatorById(id); }

const std::shared_ptr<const void>* TradeController::indicatorsToken() const {
  if (handler_ == nullptr) return nullptr;
  if (!indicatorsToken_ || tokenHandler_ != handler_ || tokenVersion_ != handler_->version()) {
    indicatorsToken_ = std::make_shared<const int>(0);
    tokenHandler_ = handler_;
    tokenVersion_ = handler_->version();
  }
  return &indicatorsToken_;
}

const Indicator* TradeController::getIndicatorByName(IndicatorName name) const {
  return handler_->getIndicatorByName(name);
}

const Reason* TradeController::firstMetReason(ReasonCategory category, std::int64_t index, EvaluatingIds* ids) {
  switch (category) {
    case ReasonCategory::buy: return firstBuyCondition(index, ids);
    case ReasonCategory::sell: return firstSellCondition(index, ids);
    case ReasonCategory::close: return firstCloseCondition(index, ids);
    case ReasonCategory::trigger_function: return nullptr;
  }
  return nullptr;
}

const CompositeCondition* TradeController::getCompositeCondition(ReasonCategory category,
                                                                 std::string_view compositeName,
                                                                 std::string_view reasonName,
                                                                 std::optional<std::string_view> reasonId) {
  const auto matches = [&](const Reason& r) { return (reasonId && r.id() == *reasonId) || r.reason() == reasonName; };
  std::vector<const CompositeCondition*> candidates;
  const auto collect = [&](const Reason& r) {
    for (const auto& c : r.compositeConditions()) candidates.push_back(c.get());
  };
  const auto fromList = [&](const std::vector<const Reason*>& list, bool notInvertedOnly) {
    for (const Reason* r : list) {
      if (matches(*r) && (!notInvertedOnly || r->invertedType() == InvertedType::isNotInverted)) {
        collect(*r);
        return;
      }
    }
  };
  switch (category) {
    case ReasonCategory::buy: fromList(buyList_, true); break;
    case ReasonCategory::sell: fromList(sellList_, true); break;
    case ReasonCategory::close: fromList(closeList_, false); break;
    case ReasonCategory::trigger_function:
      for (const TriggerFunction& f : parser_->triggerFunctions()) {
        if ((reasonId && f.id == *reasonId) || f.id == reasonName) {
          for (const Reason& r : f.reasons) collect(r);
          break;
        }
      }
      break;
  }
  for (const CompositeCondition* c : candidates) {
    if (c->name() == compositeName) return c;
  }
  for (const CompositeCondition* c : candidates) {
    if (equalsIgnoringCase(c->name(), compositeName)) return c;
  }
  return nullptr;
}

bool TradeController::isConditionMetByName(std::string_view name, std::int64_t index, const Trade* tradeContext) {
  return parser_->isConditionMetByName(name, index, tradeContext);
}

bool TradeController::allReasonsIsInverted() const {
  for (const auto* list : {&buyList_, &sellList_, &closeList_}) {
    for (const Reason* r : *list) {
      if (r->invertedType() != InvertedType::isInverted) return false;
    }
  }
  return true;
}

bool TradeController::allReasonsIsNotInverted() const {
  for (const auto* list : {&buyList_, &sellList_, &closeList_}) {
    for (const Reason* r : *list) {
      if (r->invertedType() != InvertedType::isNotInverted) return false;
    }
  }
  return true;
}

// ---- Caches and notification ----

void TradeController::clearConditionCaches() {
  buyMemo_.clear();
  sellMemo_.clear();
  closeMemo_.clear();
  directionMemo_.clear();
  if (parser_) parser_->clearCaches();
  memo_.clear();
}

void TradeController::notify() {
  buyMemo_.clear();
  sellMemo_.clear();
  emitChange();
}

void TradeController::emitChange() {
  if (onChange_->isClosed()) return;
  if (eventLoop_ != nullptr) {
    eventLoop_->post([change = onChange_] { change->emit(ControllerChanged{}); });
  } else {
    onChange_->emit(ControllerChanged{});
  }
}

}  // namespace zedevid
