#pragma once

// Keeps a strategy's simulated trades in step with the forming candle. Everything decided on the
// forming candle is provisional: each change undoes the live entries and live closes of the last
// change and decides the candle again, until a new candle starts and a replay settles the history.
//
// Live closes carry a close reason that begins with "LIVE_"; live entries have an id that contains
// "_live_entry_" and the trade type `live`.

#include <cstddef>
#include <memory>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/engine/simulation/historical_trade_simulator.h"
#include "domain/engine/simulation/simulation_decisions.h"
#include "domain/models/engine/trade.h"

namespace zedevid {

class LiveVirtualTrading {
 public:
  // Prices, sizes and trails like the replay of `simulator`, which must outlive this object.
  explicit LiveVirtualTrading(const HistoricalTradeSimulator& simulator) : sim_(simulator) {}

  // Whether a change of the feed replays the whole history: many candles at either end always, one
  // new candle unless the controller is a worker's (which replays on its own), a replaced forming
  // candle never.
  static bool replayNeeded(FeedChangeType change, bool simulationMode);

  // Values the live and the simulated open trades at the newest close (spread from its quotes, 0
  // without them), then trails their stops and takes partial profits.
  using TradeList = zedevid::TradeList;

  void updateCurrentTradeMetrics(TradeList& activeTrades, TradeList& projectionTrades,
                                 const Candle& newest, double contractSize, SimulationDecisions& decisions) const;

  // Re-decides the forming candle `newest` (the feed's position 0 of `count` candles): undoes the
  // last change's live entries and closes, closes trades it touches by stop, target or close
  // reason, and opens the entries its reasons meet. A trade the replay opened at this candle's
  // close is not tested against the candle, and no side opens twice on it. Returns whether the
  // trade lists changed.
  bool updateVirtualStateOnLiveTick(TradeList& projectionTrades, TradeList& closedTrades,
                                    const Candle& newest, std::size_t count, SimulationDecisions& decisions) const;

 private:
  void trailAndTakePartial(Trade& trade, const Candle& newest, double spread, const BarRef& bar,
                           SimulationDecisions& decisions) const;

  const HistoricalTradeSimulator& sim_;
};

}  // namespace zedevid
