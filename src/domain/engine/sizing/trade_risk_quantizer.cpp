#include "domain/engine/sizing/trade_risk_quantizer.h"

#include <algorithm>
#include <cmath>

#include "domain/engine/costs/notional.h"
#include "domain/engine/sizing/position_sizing_engine.h"
#include "domain/utils/financial_precision.h"

namespace zedevid {
namespace {

bool tradeRiskQuantizerPositive(double v) { return std::isfinite(v) && v > 0.0; }

double round8(double v) { return std::round(v * 100000000.0) / 100000000.0; }

}  // namespace

void WinStatistics::add(double profit) {
  ++count_;
  if (profit > 0.0) {
    ++winners_;
    sumWins_ += profit;
  } else if (profit < 0.0) {
    ++losers_;
    sumLosses_ += -profit;
  }
}

void WinStatistics::addAll(std::span<const Trade> closed) {
  for (const Trade& t : closed) add(t.profit.value_or(0.0));
}

std::optional<double> WinStatistics::winRate() const {
  if (count_ < 5) return std::nullopt;
  return static_cast<double>(winners_) / static_cast<double>(count_);
}

std::optional<double> WinStatistics::payoffRatio() const {
  if (count_ < 5 || losers_ == 0) return std::nullopt;
  const double meanWin = winners_ > 0 ? sumWins_ / static_cast<double>(winners_) : 0.0;
  const double meanLoss = sumLosses_ / static_cast<double>(losers_);
  if (!(meanLoss > 0.0)) return std::nullopt;
  return meanWin / meanLoss;
}

double TradeRiskQuantizer::stakeOfValue(double value, double price) const {
  // A position worth `value` holds value / price units; a stake per pip of that many units is
  // units × pip size.
  const double units = value / price;
  return tradeRiskQuantizerPositive(s_.pipSize) ? units * s_.pipSize : units;
}

double TradeRiskQuantizer::calculateRawOrderQuantity(DealDirection, const OrderSizingInputs& in, double equity,
                                                     double price) const {
  if (opensNothingAt(equity)) return 0.0;
  if (!tradeRiskQuantizerPositive(price)) return fallback();
  const double size = in.contractSize > 0.0 ? in.contractSize : 1.0;
  const StrategyProperties* p = properties();
  if (p == nullptr) return size;
  const OrderSizeType type = p->orderSizeType();
  const double pip = s_.pipSize;
  const auto stopPips = [&]() -> double {
    if (!in.stopPrice || !(pip > 0.0)) return 0.0;
    return std::round(std::abs(price - *in.stopPrice) / pip * 10000.0) / 10000.0;
  };

  double q = 0.0;
  const PositionSizingModel model = p->positionSizingModel();
  if (model == PositionSizingModel::volatilityTargetAtr || model == PositionSizingModel::halfKelly) {
    const double unit = pip > 0.0 ? pip : 1.0;
    double stopDistance = in.stopPrice ? std::abs(price - *in.stopPrice) / unit : 0.0;
    if (!(stopDistance > 0.0)) stopDistance = 20.0;
    PositionSizingParams params;
    params.model = model;
    params.equity = equity;
    params.riskPercent = in.contractSize > 0.0 ? in.contractSize
                                                : (p->defaultOrderSize() > 0.0 ? p->defaultOrderSize() : 1.0);
    params.stopDistancePips = stopDistance;
    params.pipValuePerUnit = 1.0;
    params.entryPrice = price;
    if (in.atr && *in.atr > 0.0) params.atrPips = *in.atr / unit;
    params.atrMultiplier = p->positionSizingAtrMultiplier().value_or(1.5);
    params.winRate = in.record.winRate();
    params.payoffRatio = in.record.payoffRatio();
    params.fixedUnits = in.contractSize > 0.0 ? in.contractSize : p->defaultOrderSize();
    params.minQuantity = step();
    params.maxQuantity = 100.0;
    params.quantityStep = s_.minStepDistance > 0.0 ? s_.minStepDistance : 0.01;
    params.marginPercent = p->marginLong() > 0.0 ? 100.0 / p->marginLong() : 3.333;
    params.maxMarginUsagePercent = 70.0;
    params.maxRiskPercent = 5.0;
    params.pipSize = unit;
    q = PositionSizingEngine::calculate(params).quantity;
  } else {
    switch (type) {
      case OrderSizeType::percentOfEquity:
        q = stakeOfValue(equity * size / 100.0, price);
        break;
      case OrderSizeType::usd:
        q = stakeOfValue(size, price);
        break;
      case OrderSizeType::contracts:
        q = size;
        break;
      case OrderSizeType::riskPercent: {
        // Money at risk over pips at risk is already a stake per pip.
        const double pips = stopPips();
        q = pips > 0.0 ? equity * size / 100.0 / std::max(pips, 0.1) : fallback();
        break;
      }
    }
  }
  return tradeRiskQuantizerPositive(q) ? q : fallback();
}

bool TradeRiskQuantizer::opensNothingAt(double equity) const {
  const StrategyProperties* p = properties();
  if (p == nullptr) return false;
  const OrderSizeType type = p->orderSizeType();
  return (type == OrderSizeType::percentOfEquity || type == OrderSizeType::riskPercent) && !(equity > 0.0);
}

TradeRiskQuantizer::TradeRiskQuantizer(TradeRiskQuantizerSettings settings)
    : s_(std::move(settings)), stepScale_(std::pow(10.0, getStepDecimals(step()))) {}

double TradeRiskQuantizer::calculateOrderQuantity(DealDirection direction, const OrderSizingInputs& inputs,
                                                  double equity, double price) const {
  if (opensNothingAt(equity)) return 0.0;
  return quantizeQuantity(calculateRawOrderQuantity(direction, inputs, equity, price));
}

double TradeRiskQuantizer::quantizeQuantity(double quantity) const {
  const double s = step();
  if (!tradeRiskQuantizerPositive(quantity) || quantity < s) return s;
  const double n = std::floor((quantity + 0.000001 * s) / s);
  const double result = std::round(n * s * stepScale_) / stepScale_;
  return result < s ? s : result;
}

int TradeRiskQuantizer::getStepDecimals(double step) {
  if (!tradeRiskQuantizerPositive(step) || std::floor(step) == step) return 0;
  return std::clamp(FinancialPrecision::decimalPlaces(step), 0, 18);
}

PartialCloseResolution TradeRiskQuantizer::resolvePartialClose(std::optional<double> reducePercent,
                                                               std::optional<double> requestedCloseQuantity,
                                                               double quantity) const {
  const double requested =
      requestedCloseQuantity ? *requestedCloseQuantity : reducePercent.value_or(0.0) / 100.0 * quantity;
  const double s = step();
  if (!tradeRiskQuantizerPositive(quantity) || !tradeRiskQuantizerPositive(requested)) {
    return {0.0, quantity > 0.0 && std::isfinite(quantity) ? quantity : 0.0, false};
  }
  const double rest = round8(quantity - requested);
  if (requested < quantity && rest >= s && rest > 0.0001) {
    const double toClose = quantizeQuantity(requested);
    const double remaining = round8(quantity - toClose);
    if (remaining >= s && remaining > 0.0001) return {toClose, remaining, false};
  }
  return {quantity, 0.0, true};
}

}  // namespace zedevid
