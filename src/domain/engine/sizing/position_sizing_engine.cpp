#include "domain/engine/sizing/position_sizing_engine.h"

#include <algorithm>
#include <cmath>

#include "domain/core/number_text.h"
#include "domain/utils/financial_precision.h"

namespace zedevid {
namespace {

// Down to a whole number of steps, written with the step's decimals and read back.
double floorToStep(double raw, double step, int decimals) {
  const double h = 1.0 / step;
  const double q = std::floor(raw * h + 0.000000001) / h;
  return tryParseDouble(toStringAsFixed(q, decimals)).value_or(q);
}

}  // namespace

PositionSizingResult PositionSizingEngine::calculate(const PositionSizingParams& p) {
  if (!(p.equity > 0.0) || !(p.entryPrice > 0.0)) return {0.0};
  const double risk = std::clamp(p.riskPercent, 0.01, std::max(0.01, p.maxRiskPercent));
  double stop = std::max(std::abs(p.stopDistancePips), 0.0001);

  double raw = 0.0;
  switch (p.model) {
    case PositionSizingModel::fixedUnits:
      raw = p.fixedUnits;
      break;
    case PositionSizingModel::fixedRiskFraction:
      raw = risk / 100.0 * p.equity / (stop * p.pipValuePerUnit);
      break;
    case PositionSizingModel::volatilityTargetAtr:
      if (p.atrPips && *p.atrPips > 0.0) stop = *p.atrPips * p.atrMultiplier;
      raw = risk / 100.0 * p.equity / (stop * p.pipValuePerUnit);
      break;
    case PositionSizingModel::halfKelly: {
      const double w = std::clamp(p.winRate.value_or(0.5), 0.0, 1.0);
      const double r = std::clamp(p.payoffRatio.value_or(1.5), 0.01, 100.0);
      const double fraction = std::clamp((w - (1.0 - w) / r) / 2.0, 0.0, 0.05);
      raw = fraction > 0.0 ? p.equity * fraction / (stop * p.pipValuePerUnit) : p.minQuantity;
      break;
    }
  }

  const double step = p.quantityStep > 0.0 ? p.quantityStep : 0.01;
  const int decimals = std::min(FinancialPrecision::decimalPlaces(step), 8);
  double q = floorToStep(raw, step, decimals);

  const double unitsPerStake = p.pipSize > 0.0 && std::isfinite(p.pipSize) ? 1.0 / p.pipSize : 1.0;
  const double marginPerStake = p.entryPrice * unitsPerStake * p.marginPercent / 100.0;
  if (marginPerStake > 0.0) {
    const double maximum = p.equity * p.maxMarginUsagePercent / 100.0 / marginPerStake;
    if (q > maximum) q = floorToStep(maximum, step, decimals);
  }

  if (q < p.minQuantity) {
    q = p.minQuantity;
  } else if (q > p.maxQuantity) {
    q = p.maxQuantity;
  }
  return {FinancialPrecision::clampOrderSize(q, p.minQuantity, step, p.maxQuantity)};
}

}  // namespace zedevid
