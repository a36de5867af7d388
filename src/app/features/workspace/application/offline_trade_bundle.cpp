/*
 * Assembles the engine in local pointers, starts it, and moves it into the members only when the
 * start succeeded. The controller is given the address of strategy_, so refresh rewrites that
 * member in place, and it must outlive the controller, which the destructor arranges by hand.
 */
#include "app/features/workspace/application/offline_trade_bundle.h"

#include "domain/candles/candles_feed.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

OfflineTradeBundle::OfflineTradeBundle(const OfflineStrategyInit& init, std::optional<SupportedBroker> workspaceBroker,
                                       SaveTriggerFunctions save)
    : strategyId_(init.strategy.id()), strategy_(init.strategy) {
  auto feed = std::make_unique<CandlesFeed>();
  auto handler = std::make_unique<IndicatorsHandler>();
  auto controller = std::make_unique<TradeController>(&strategy_);
  std::optional<SupportedBroker> broker = strategy_.broker();
  if (!broker) broker = workspaceBroker;
  if (!broker) broker = tryDetectFromEpic(strategy_.epic());
  controller->setBroker(broker);
  controller->setQuoteCurrency(CurrencyInference::inferQuoteCurrency(strategy_.epic(), broker));
  controller->setPipSizeOverride(CurrencyInference::inferPipSize(strategy_.epic(), broker));
  controller->initNamesAndStrings(strategyId_, strategy_.indicatorSettings(), init.logic, strategy_.triggerFunctions());
  try {
    controller->init(*feed, *handler);
  } catch (...) {
    // A constructor that throws never reaches the destructor, so the parts are disposed here
    // before the unwinding frees them.
    controller->dispose();
    handler->dispose();
    throw;
  }
  if (save) controller->setOnSaveTriggerFunctions(std::move(save));
  feed_ = std::move(feed);
  handler_ = std::move(handler);
  controller_ = std::move(controller);
}

OfflineTradeBundle::~OfflineTradeBundle() {
  controller_->dispose();
  handler_->dispose();
  // strategy_ is declared after controller_ and would be destroyed first if left to the members'
  // own order; these resets end the controller while the strategy it was given still exists.
  controller_.reset();
  handler_.reset();
  feed_.reset();
}

void OfflineTradeBundle::refresh(const OfflineStrategyInit& init) {
  strategy_ = init.strategy;
  controller_->initNamesAndStrings(strategyId_, strategy_.indicatorSettings(), init.logic, strategy_.triggerFunctions());
  handler_->updateIndicators(strategy_.indicatorSettings());
  controller_->initStrategies();
}

}  // namespace zedevid
