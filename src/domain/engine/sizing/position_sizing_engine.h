#pragma once

// The stateless calculator behind the adaptive sizing models: fixed units, a fixed fraction of equity
// at risk over the stop, a volatility target over the ATR, and half-Kelly from the strategy's own
// record. Quantities are stakes per pip, like every quantity of the engine.

#include <optional>

#include "domain/models/trading_enums.h"

namespace zedevid {

struct PositionSizingParams {
  PositionSizingModel model = PositionSizingModel::fixedRiskFraction;
  double equity = 0.0;
  double riskPercent = 1.0;
  double stopDistancePips = 20.0;
  double pipValuePerUnit = 1.0;
  double entryPrice = 0.0;
  std::optional<double> atrPips;
  double atrMultiplier = 1.5;
  std::optional<double> winRate;
  std::optional<double> payoffRatio;
  double fixedUnits = 1.0;
  double minQuantity = 0.01;
  double maxQuantity = 100.0;
  double quantityStep = 0.01;
  double marginPercent = 3.333;
  double maxMarginUsagePercent = 70.0;
  double maxRiskPercent = 5.0;
  // Price move of one pip. A stake of q per pip holds q / pipSize units of the instrument, which is
  // what the margin cap weighs; 1 counts the quantity as units.
  double pipSize = 1.0;
};

struct PositionSizingResult {
  double quantity = 0.0;
};

struct PositionSizingEngine {
  static PositionSizingResult calculate(const PositionSizingParams& params);
};

}  // namespace zedevid
