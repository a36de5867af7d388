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

constexpr std::string_view kTradeControllerTag = "TradeController";

}  // namespace

// ---- Construction and set-up ----

TradeController::TradeController(const StrategyByMarket* strategy, IntraBarCollisionPolicy intraBarCollisionPolicy)
    : intraBarCollisionPolicy_(intraBarCollisionPolicy),
      // Placeholders until `init` hands the caller's: the feed never holds a candle, so a slot will do.
      ownFeed_(std::make_unique<CandlesFeed>(1)),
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
    AppLog::d(line, kTradeControllerTag);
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
  closeReadsTrade_ = -1;
  dropPlans();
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
  closeReadsTrade_ = -1;
  dropPlans();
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
  closeReadsTrade_ = -1;
  dropPlans();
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

// ---- Caches and notification ----

void TradeController::clearStoredConditionCaches() {
  buyMemo_.clear();
  sellMemo_.clear();
  closeMemo_.clear();
  if (!directionMemo_.empty()) directionMemo_.clear();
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
