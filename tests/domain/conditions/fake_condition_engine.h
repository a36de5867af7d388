#pragma once

// A small engine for condition tests: a feed, indicators built from settings, positions and trade
// figures set by the test, and the reasons of a condition parser (evaluated without the
// controller's own reason memo). Trade-state answers that depend on a candle are given per candle
// open time, so that a feed cut at a candle sees the same answers as the full feed.
//
// By default the indicators are computed once over the feed. `followFeedLive` switches to live
// trading's path: an indicators handler keeps them current through the feed's changes, and every
// live tick empties the answers cached by candle index, as the trade controller does.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/condition_memo.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/indicators_handler.h"
#include "domain/indicators/indicator.h"
#include "domain/models/engine/trade.h"
#include "domain/models/indicators/indicator_settings.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid::testing {

// Hourly candles from 2024-01-01 00:00 UTC, oldest first, each given as open, high, low, close.
struct Ohlc {
  double open, high, low, close;
};
std::vector<Candle> hourlyCandles(const std::vector<Ohlc>& bars, double volume = 100.0);
// A deterministic wandering series of `count` hourly candles.
std::vector<Candle> syntheticCandles(std::size_t count, std::uint32_t seed = 7);

Trade makeTrade(std::string id, DealDirection direction, double entry, std::optional<double> stop = std::nullopt,
                std::optional<double> target = std::nullopt);

class FakeConditionEngine : public ConditionEngine {
 public:
  FakeConditionEngine();
  explicit FakeConditionEngine(const std::vector<Candle>& candlesOldestFirst,
                               std::size_t capacity = CandlesFeed::kDefaultCapacity);
  ~FakeConditionEngine() override;
  FakeConditionEngine(const FakeConditionEngine&) = delete;
  FakeConditionEngine& operator=(const FakeConditionEngine&) = delete;

  CandlesFeed& feed() { return feed_; }
  ConditionMemo& memo() { return memo_; }
  StrategyConditionParser& parser() { return parser_; }
  // Replaces the candles (oldest first) and forgets every memo.
  void setCandles(const std::vector<Candle>& candlesOldestFirst);
  // Builds and computes the indicators of `settings` over the feed.
  void setIndicators(std::vector<IndicatorSettings> settings);
  // Builds the rule set from the reason rows.
  void setReasons(ReasonCompositeMap rows);
  // From now on the indicators follow the feed through a handler and live ticks clear the caches.
  void followFeedLive();
  // A live tick of the hourly stream.
  void onNewCandle(const Candle& tick) { feed_.onNewCandle(tick, Resolution::HOUR); }
  // Empties every answer cached by candle index, as a live tick does.
  void clearCaches();

  // ---- What the test sets ----
  std::vector<Trade> positions;
  std::vector<Trade> closedTrades;  // closing order, newest last
  std::map<std::int64_t, DealDirection> directionByOpenMs;  // absent: NO_DEAL
  bool stopReached = false;
  bool targetReached = false;
  std::int64_t lossStreak = 0, winStreak = 0, buyLossStreak = 0, sellLossStreak = 0;
  std::int64_t attemptsLeft = 2;
  std::optional<double> hypotheticalRatio;
  double pipSize = 0.0001;
  std::string epicName = "EURUSD";
  std::optional<Resolution> ownResolution = Resolution::HOUR;
  std::map<std::string, const CandlesFeed*> assetFeeds;
  std::map<Resolution, const CandlesFeed*> timeframeFeeds;
  int isConditionMetByNameCalls = 0;
  // The moment of the decision; absent, the base's wall clock.
  std::optional<DateTime> decisionClock;

  // ---- ConditionEngine ----
  const CandlesFeed& candlesFeed() const override { return feed_; }
  std::string_view epic() const override { return epicName; }
  std::optional<Resolution> resolution() const override { return ownResolution; }
  const CandlesFeed* resolutionFeed(Resolution r) const override;
  const CandlesFeed* getAssetFeed(std::string_view symbol, std::optional<Resolution> timeframe) const override;
  const Indicator* getIndicatorById(std::int64_t id) const override;
  const Indicator* getIndicatorByName(IndicatorName name) const override;
  std::span<const IndicatorSettings> indicatorSettings() const override { return settings_; }
  DateTime decisionTime() const override { return decisionClock ? *decisionClock : ConditionEngine::decisionTime(); }
  ConditionMemo& conditionMemo() override { return memo_; }
  const Reason* firstMetReason(ReasonCategory category, std::int64_t index, EvaluatingIds* ids) override;
  const CompositeCondition* getCompositeCondition(ReasonCategory category, std::string_view compositeName,
                                                  std::string_view reasonName,
                                                  std::optional<std::string_view> reasonId) override;
  bool isConditionMetByName(std::string_view name, std::int64_t index, const Trade* tradeContext) override;
  bool allReasonsIsInverted() const override;
  bool allReasonsIsNotInverted() const override;
  std::size_t positionCount() const override { return positions.size(); }
  const Trade& positionAt(std::size_t i) const override { return positions[i]; }
  DealDirection getDealDirectionAtIndex(std::int64_t index) override;
  bool isOppositeDealFor(const Trade& trade, std::int64_t index) override;
  bool stopLossReached() const override { return stopReached; }
  bool takeProfitReached() const override { return targetReached; }
  const Trade* lastClosedTrade() const override { return closedTrades.empty() ? nullptr : &closedTrades.back(); }
  std::optional<std::string> lastDealReason() const override;
  std::int64_t consecutiveLoss() const override { return lossStreak; }
  std::int64_t consecutiveWin() const override { return winStreak; }
  std::int64_t consecutiveLostInBuy() const override { return buyLossStreak; }
  std::int64_t consecutiveLostInSell() const override { return sellLossStreak; }
  double balanceOnXLastTrades(std::int64_t count) const override;
  std::int64_t attemptsDailyTradeRemaining() const override { return attemptsLeft; }
  std::optional<double> currentRiskRewardRatio(double price) const override;
  std::optional<double> lastTradeMinRiskReward() const override;
  std::optional<double> lastTradeMaxRiskReward() const override;
  std::optional<double> hypotheticalRiskRewardRatioFromLastDisableCondition() override { return hypotheticalRatio; }
  std::optional<double> currentPips(double price) const override;
  std::optional<double> valueInPips(double distance) const override;
  void onRuleSetRebuilt() override { ++rebuilds; }
  int rebuilds = 0;

 private:
  const std::vector<Reason>& list(ReasonCategory category) const;

  CandlesFeed feed_;
  ConditionMemo memo_;
  StrategyConditionParser parser_;
  std::vector<IndicatorSettings> settings_;
  std::vector<std::unique_ptr<Indicator>> indicators_;
  // Live mode: the handler owns the indicators instead.
  std::unique_ptr<IndicatorsHandler> handler_;
  std::optional<SubscriptionId> tickHook_;
};

// The strategy of tests/fixtures/strategies/ema_cross_rsi_filter_atr.json.
StrategyByMarket loadFixtureStrategy();

// Row builders.
AtomicConditionsString atomicRow(std::string name, ConditionParams params = {}, std::optional<bool> isOpposite = false,
                                 std::optional<std::int64_t> previousIndex = std::nullopt);
CompositeConditionString compositeRow(std::string id, std::string expression,
                                      std::vector<std::pair<std::string, AtomicConditionsString>> children,
                                      std::string name = "composite");
ReasonString reasonRow(std::string id, std::string name, ReasonCategory category, bool enabled = true,
                       InvertedType inverted = InvertedType::isNotInverted);

}  // namespace zedevid::testing
