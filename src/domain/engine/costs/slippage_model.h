#pragma once

// Where an order fills once slippage has moved the quoted price against the trader: a BUY entry or a
// SELL exit fills higher, a SELL entry or a BUY exit lower, never at or below one pip. A fixed model
// moves every fill by the same pips; a market-impact model adds a move that grows with the order's
// share of the bar's volume.

#include <memory>

#include "domain/models/deal_enums.h"

namespace zedevid {

class StrategyProperties;

// One fill as the slippage models see it. `range` (high - low) and `volume` are the fill bar's.
struct SlippageOrder {
  DealDirection direction = DealDirection::BUY;
  bool isEntry = true;
  double price = 0.0;
  // Stake per pip; 1 when not positive.
  double quantity = 1.0;
  double range = 0.0;
  double volume = 0.0;
};

class SlippageModel {
 public:
  virtual ~SlippageModel() = default;
  // The fill price; an unusable price or pip size leaves the price as quoted.
  virtual double fillPrice(const SlippageOrder& order) const = 0;
};

// The strategy's slippage in pips on every fill.
class FixedSlippageModel final : public SlippageModel {
 public:
  FixedSlippageModel(double pips, double pipSize) : pips_(pips), pipSize_(pipSize) {}
  // The strategy's slippage; none without properties.
  FixedSlippageModel(const StrategyProperties* properties, double pipSize);

  double fillPrice(const SlippageOrder& order) const override;

 private:
  double pips_;
  double pipSize_;
};

// Fixed slippage plus coefficient × range in pips × √participation, where participation is the
// order's units over the bar's volume, capped. A bar without volume or range adds nothing.
class MarketImpactSlippageModel final : public SlippageModel {
 public:
  struct Settings {
    double pips = 0.0;
    double coefficient = 0.0;
    double participationCap = 1.0;
    // Off: the fixed part alone.
    bool enabled = true;
  };

  MarketImpactSlippageModel(Settings settings, double pipSize) : s_(settings), pipSize_(pipSize) {}
  // The strategy's slippage and market-impact settings; none without properties.
  MarketImpactSlippageModel(const StrategyProperties* properties, double pipSize);

  double fillPrice(const SlippageOrder& order) const override;

 private:
  Settings s_;
  double pipSize_;
};

// The model the strategy asks for: market impact when it switches it on, else fixed.
std::unique_ptr<SlippageModel> slippageModelFor(const StrategyProperties* properties, double pipSize);

}  // namespace zedevid
