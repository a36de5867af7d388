#pragma once

// The trade-state half of the engine interface of the condition layer: every question about open
// and closed trades answered by a `TradeStateQueries` over the engine's present evaluation context,
// so an engine supplies the context and nothing else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "domain/conditions/condition_engine.h"
#include "domain/engine/trade_state_queries.h"

namespace zedevid {

class TradeStateEngine : public ConditionEngine {
 public:
  // The queries over the present context, with the engine's deal-direction memo.
  virtual TradeStateQueries tradeState() = 0;

  std::size_t positionCount() const override { return constTradeState().positionCount(); }
  DealDirection getDealDirectionAtIndex(std::int64_t index) override { return tradeState().getDealDirectionAtIndex(index); }
  bool stopLossReached() const override { return constTradeState().stopLossReached(); }
  bool takeProfitReached() const override { return constTradeState().takeProfitReached(); }
  const Trade* lastClosedTrade() const override { return constTradeState().lastClosedTrade(); }
  std::optional<std::string> lastDealReason() const override { return constTradeState().lastDealReason(); }
  std::int64_t consecutiveLoss() const override { return constTradeState().consecutiveLoss(); }
  std::int64_t consecutiveWin() const override { return constTradeState().consecutiveWin(); }
  std::int64_t consecutiveLostInBuy() const override { return constTradeState().consecutiveLostInBuy(); }
  std::int64_t consecutiveLostInSell() const override { return constTradeState().consecutiveLostInSell(); }
  double balanceOnXLastTrades(std::int64_t count) const override {
    return constTradeState().balanceOnXLastTrades(count);
  }
  std::int64_t attemptsDailyTradeRemaining() const override {
    return constTradeState().attemptsDailyTradeRemaining();
  }
  std::optional<double> currentRiskRewardRatio(double price) const override {
    return constTradeState().currentRiskRewardRatio(price);
  }
  std::optional<double> lastTradeMinRiskReward() const override { return constTradeState().lastTradeMinRiskReward(); }
  std::optional<double> lastTradeMaxRiskReward() const override { return constTradeState().lastTradeMaxRiskReward(); }
  std::optional<double> currentPips(double price) const override { return constTradeState().currentPips(price); }
  std::optional<double> valueInPips(double distance) const override {
    return constTradeState().valueInPips(distance);
  }

 protected:
  // The same queries without the memo, for the const questions.
  virtual TradeStateQueries constTradeState() const = 0;
};

}  // namespace zedevid
