#pragma once

// The questions trade-state conditions ask about trades: the deal direction in force at a candle,
// stop and target touches, streaks of wins and losses, risk/reward, pips, trades opened today and
// the profits of the last trades. Read-only; nothing here throws on missing data.
//
// The answers come from one evaluation context. Live, the positions are the account's active trades
// followed by the simulated open ones, and the closed trades are the account's followed (further
// back) by the simulated ones. During a historical replay the replay's own open and closed trades
// take the place of the account's, and the "present" candle is the replay's step, so nothing reads
// a newer candle than the one being decided.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/engine/trade_list.h"
#include "domain/models/deal_enums.h"

namespace zedevid {

// Deal direction by candle close time (milliseconds since the epoch).
using DirectionMemo = std::unordered_map<std::int64_t, DealDirection>;

struct TradeStateContext {
  const CandlesFeed* feed = nullptr;
  // Positions: `active` first (account trades live, the replay's open trades in a replay), then
  // `projection`.
  TradeRange active;
  TradeRange projection;
  // Closing order, newest last: `closed` is walked first, then `simulatedClosed`.
  TradeRange closed;
  TradeRange simulatedClosed;
  double pipSize = 0.0;
  // The candle the evaluation stands on: 0 live, the step's position in a replay.
  std::int64_t presentIndex = 0;
};

class TradeStateQueries {
 public:
  // `memo` may be null (no memoisation).
  TradeStateQueries(TradeStateContext context, DirectionMemo* memo) : c_(context), memo_(memo) {}

  // The direction of the trade in force at candle `index`: at the present candle the first running
  // position; at an older candle the first position opened by its close, else the newest closed
  // trade opened by then and closed after the next candle opened. NO_DEAL outside the feed and for
  // candles newer than the present one.
  DealDirection getDealDirectionAtIndex(std::int64_t index) const;

  // Whether `candle` (the present candle when absent) touches the trade's stop or target.
  bool stopLossReachedForTrade(const Trade& trade, const Candle* candle = nullptr) const;
  bool takeProfitReachedForTrade(const Trade& trade, const Candle* candle = nullptr) const;
  // Any active trade touched by the present candle (projection trades do not count).
  bool stopLossReached() const;
  bool takeProfitReached() const;

  // The newest closed trade (account first, then simulated), or null.
  const Trade* lastClosedTrade() const;
  std::optional<std::string> lastDealReason() const;
  std::optional<double> lastTradeProfit() const;

  std::int64_t consecutiveLoss() const;
  std::int64_t consecutiveWin() const;
  // Account closed trades only (the replay's own in a replay).
  std::int64_t consecutiveLostInBuy() const;
  std::int64_t consecutiveLostInSell() const;

  // A distance in pips; none without a positive pip size.
  std::optional<double> valueInPips(double distance) const;
  // The first active trade's move to `price` in pips.
  std::optional<double> currentPips(double price) const;
  // The first active trade's move to `price` in multiples of its risk.
  std::optional<double> currentRiskRewardRatio(double price) const;
  // Extremes reached by the newest active trade.
  std::optional<double> lastTradeMinRiskReward() const;
  std::optional<double> lastTradeMaxRiskReward() const;

  // 2 minus the account trades (closed and active) opened on the present candle's UTC date (today
  // when the feed is empty); negative after a third.
  std::int64_t attemptsDailyTradeRemaining() const;

  // Profits of the simulated closed trades then the account's, each in closing order.
  std::vector<double> lastTradesProfits() const;
  // Sum of the last `count` of those; 0 for none or `count` < 1.
  double balanceOnXLastTrades(std::int64_t count) const;

  // Number of positions and the i-th (active first, then projection).
  std::size_t positionCount() const { return c_.active.size() + c_.projection.size(); }
  const Trade& positionAt(std::size_t i) const;
  // Direction of the first running position, NO_DEAL when flat.
  DealDirection openDirection() const;

  const TradeStateContext& context() const { return c_; }

 private:
  const Candle* presentCandle() const;
  const Trade* firstActive() const { return c_.active.empty() ? nullptr : &c_.active.front(); }

  TradeStateContext c_;
  DirectionMemo* memo_;
};

}  // namespace zedevid
