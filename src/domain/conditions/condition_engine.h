#pragma once

// What a condition sees of the engine that evaluates it. The trade controller implements it (and a
// replay, through its controller, answers with the replay's own trades and positions); the condition
// layer never includes the engine itself. Every answer is about the current evaluation context and
// never fails on missing data: it answers nothing, false, 0 or NO_DEAL.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"
#include "domain/models/conditions/condition_enums.h"
#include "domain/models/deal_enums.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

class CandlesFeed;
class CompositeCondition;
class ConditionMemo;
class EvaluatingIds;
class Indicator;
class IndicatorSettings;
class Reason;
class Trade;

class ConditionEngine {
 public:
  virtual ~ConditionEngine() = default;

  // ---- Candles and market ----

  // Index 0 is the newest (possibly forming) candle.
  virtual const CandlesFeed& candlesFeed() const = 0;
  virtual std::string_view epic() const = 0;
  virtual std::optional<Resolution> resolution() const = 0;
  // The indicators handler's feed of another resolution; nullptr when it has none.
  virtual const CandlesFeed* resolutionFeed(Resolution resolution) const = 0;
  // The feed of another symbol (the controller's resolution when `timeframe` is none); nullptr when
  // there is none.
  virtual const CandlesFeed* getAssetFeed(std::string_view symbol, std::optional<Resolution> timeframe) const = 0;

  // The moment the decision under evaluation is taken: the wall clock live; during a replay the
  // close of the bar being decided, so that time conditions meet in a replay what they would have
  // met live when that bar was decided.
  virtual DateTime decisionTime() const { return DateTime::now(); }

  // ---- Indicators ----

  virtual const Indicator* getIndicatorById(std::int64_t id) const = 0;
  // Names the engine's current set of indicators: a new token whenever an indicator is built,
  // replaced or removed, so a reader may keep the indicator it found while the token stays the same
  // (a weak reference to a token keeps its identity from being reused). Null when the engine keeps
  // none; readers then look up on every call.
  virtual const std::shared_ptr<const void>* indicatorsToken() const { return nullptr; }
  // The first indicator of that kind.
  virtual const Indicator* getIndicatorByName(IndicatorName name) const = 0;
  // The strategy's stored indicator settings, in order.
  virtual std::span<const IndicatorSettings> indicatorSettings() const = 0;

  // ---- Memo of the evaluator ----

  virtual ConditionMemo& conditionMemo() = 0;

  // ---- Reasons ----

  // The first switched-on reason of the buy, sell or close list met at candle `index` (no trade
  // context), or nullptr. `ids` carries the keys under evaluation; nullptr starts a fresh tree.
  virtual const Reason* firstMetReason(ReasonCategory category, std::int64_t index, EvaluatingIds* ids) = 0;
  // The composite a reference names (by reason category, composite name, reason name or id).
  virtual const CompositeCondition* getCompositeCondition(ReasonCategory category, std::string_view compositeName,
                                                          std::string_view reasonName,
                                                          std::optional<std::string_view> reasonId) = 0;
  // Whether the reason, composite or catalogue condition of that name is met at `index`.
  virtual bool isConditionMetByName(std::string_view name, std::int64_t index, const Trade* tradeContext) = 0;
  virtual bool allReasonsIsInverted() const = 0;
  virtual bool allReasonsIsNotInverted() const = 0;

  // ---- Trades and positions of the current evaluation context ----

  // Positions: the active trades followed by the projection (simulated, still open) trades.
  virtual std::size_t positionCount() const = 0;
  virtual const Trade& positionAt(std::size_t i) const = 0;
  virtual DealDirection getDealDirectionAtIndex(std::int64_t index) = 0;
  // A BUY trade with a sell reason met at `index`, a SELL trade with a buy reason met there.
  virtual bool isOppositeDealFor(const Trade& trade, std::int64_t index) = 0;
  // An active trade whose stop (target) the newest candle touches.
  virtual bool stopLossReached() const = 0;
  virtual bool takeProfitReached() const = 0;
  // The newest closed trade, or nullptr.
  virtual const Trade* lastClosedTrade() const = 0;
  virtual std::optional<std::string> lastDealReason() const = 0;
  virtual std::int64_t consecutiveLoss() const = 0;
  virtual std::int64_t consecutiveWin() const = 0;
  virtual std::int64_t consecutiveLostInBuy() const = 0;
  virtual std::int64_t consecutiveLostInSell() const = 0;
  virtual double balanceOnXLastTrades(std::int64_t count) const = 0;
  virtual std::int64_t attemptsDailyTradeRemaining() const = 0;
  virtual std::optional<double> currentRiskRewardRatio(double price) const = 0;
  virtual std::optional<double> lastTradeMinRiskReward() const = 0;
  virtual std::optional<double> lastTradeMaxRiskReward() const = 0;
  virtual std::optional<double> hypotheticalRiskRewardRatioFromLastDisableCondition() = 0;
  virtual std::optional<double> currentPips(double price) const = 0;
  virtual std::optional<double> valueInPips(double distance) const = 0;

  // ---- Rule set ----

  // The condition parser rebuilt the live rule set: re-simulate the history and announce it.
  virtual void onRuleSetRebuilt() {}
};

}  // namespace zedevid
