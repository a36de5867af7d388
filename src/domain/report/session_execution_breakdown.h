#pragma once

// Execution costs of the trades opened in one market session: how much spread, commission and
// financing the session's fills cost and what its trades made after them.

#include <cstdint>

#include "domain/models/engine/market_session.h"
#include "domain/models/engine/trade.h"

namespace zedevid {

class SessionExecutionBreakdown {
 public:
  explicit SessionExecutionBreakdown(MarketSession session) : session_(session) {}

  MarketSession session() const { return session_; }
  std::int64_t tradeCount() const { return tradeCount_; }
  double spreadCostCash() const { return spreadCostCash_; }
  double commission() const { return commission_; }
  double swapCost() const { return swapCost_; }
  double netPnl() const { return netPnl_; }
  // (spread + commission + financing) / trades; 0 without trades.
  double avgCostPerTrade() const;

  // A breakdown with this trade added.
  SessionExecutionBreakdown addTrade(const Trade& trade) const;

 private:
  MarketSession session_;
  std::int64_t tradeCount_ = 0;
  double spreadCostCash_ = 0.0;
  double commission_ = 0.0;
  double swapCost_ = 0.0;
  double netPnl_ = 0.0;
};

}  // namespace zedevid
