#pragma once

// The sizing questions of the engine: how large an order is and how a requested partial close splits
// a position (where it fills and what it pays are the slippage and commission models'). Quantities are stakes
// per pip. Sizes that brokers state in money or as a share of equity (percent of equity, a cash
// amount) name a position's value, so they go through the pip size and the price: 10 % of equity in
// EURUSD is a stake whose position is worth 10 % of equity, and it gains or loses what that position
// would.

#include <cstddef>
#include <optional>
#include <span>

#include "domain/models/deal_enums.h"
#include "domain/models/engine/trade.h"
#include "domain/models/strategy/strategy_properties.h"

namespace zedevid {

// Win rate and payoff of the closed trades so far, kept as running sums so that sizing an entry does
// not walk the whole history.
class WinStatistics {
 public:
  void add(double profit);
  void addAll(std::span<const Trade> closed);
  std::size_t count() const { return count_; }
  // Absent with fewer than five trades.
  std::optional<double> winRate() const;
  // Mean win over mean loss; absent with fewer than five trades or without a loss.
  std::optional<double> payoffRatio() const;

 private:
  std::size_t count_ = 0;
  std::size_t winners_ = 0;
  std::size_t losers_ = 0;
  double sumWins_ = 0.0;
  double sumLosses_ = 0.0;
};

// What sizing reads about the signal: the entry reason's deal ticket, its stop and the volatility at
// the signal bar.
struct OrderSizingInputs {
  // The ticket's contract size (1 when not positive).
  double contractSize = 1.0;
  // The ticket's stop level priced at the signal bar.
  std::optional<double> stopPrice;
  // Average true range in price units at the signal bar.
  std::optional<double> atr;
  WinStatistics record;
};

struct TradeRiskQuantizerSettings {
  // Absent: a stake of the ticket's contract size.
  std::optional<StrategyProperties> properties;
  double pipSize = 0.0;
  // Quantity step of orders; 0.01 when not positive.
  double minDealSize = 0.0;
  // Quantity step of the sizing engine; 0.01 when not positive.
  double minStepDistance = 0.0;
};

class TradeRiskQuantizer {
 public:
  explicit TradeRiskQuantizer(TradeRiskQuantizerSettings settings);

  const TradeRiskQuantizerSettings& settings() const { return s_; }
  const StrategyProperties* properties() const { return s_.properties ? &*s_.properties : nullptr; }
  double step() const { return s_.minDealSize > 0.0 ? s_.minDealSize : 0.01; }

  // 0 when the account is exhausted (`opensNothingAt`): the entry is not taken.
  double calculateOrderQuantity(DealDirection direction, const OrderSizingInputs& inputs, double equity,
                                double price) const;
  // 0 when the account is exhausted, else the size before the step; an unusable price or result
  // gives the fallback size.
  double calculateRawOrderQuantity(DealDirection direction, const OrderSizingInputs& inputs, double equity,
                                   double price) const;
  // Sizing on equity (percent of equity, risk percent) with equity not above zero: a ruined account
  // opens nothing, rather than the fallback size, which may be far larger than any position before.
  bool opensNothingAt(double equity) const;
  // Down to the order step, never below one step.
  double quantizeQuantity(double quantity) const;
  // Decimals of a quantity step, 0..18.
  static int getStepDecimals(double step);

  // Exactly one of `reducePercent` and `requestedCloseQuantity` should be given; the quantity wins.
  PartialCloseResolution resolvePartialClose(std::optional<double> reducePercent,
                                             std::optional<double> requestedCloseQuantity, double quantity) const;

 private:
  double fallback() const { return s_.properties ? s_.properties->fallbackOrderSize() : 1.0; }
  double stakeOfValue(double value, double price) const;

  TradeRiskQuantizerSettings s_;
  // 10^(decimals of the order step): the step is fixed, and its decimals are read from its text.
  double stepScale_ = 1.0;
};

}  // namespace zedevid
