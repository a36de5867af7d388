#include "domain/engine/costs/slippage_model.h"

#include <algorithm>
#include <cmath>

#include "domain/engine/costs/notional.h"
#include "domain/models/strategy/strategy_properties.h"

namespace zedevid {
namespace {

bool slippageModelPositive(double v) { return std::isfinite(v) && v > 0.0; }

double moved(const SlippageOrder& order, double pips, double pipSize) {
  const double shift = pips * pipSize;
  const bool up = (order.direction == DealDirection::BUY) == order.isEntry;
  const double result = up ? order.price + shift : order.price - shift;
  return result > pipSize ? result : pipSize;
}

}  // namespace

FixedSlippageModel::FixedSlippageModel(const StrategyProperties* properties, double pipSize)
    : FixedSlippageModel(properties ? static_cast<double>(properties->slippage()) : 0.0, pipSize) {}

double FixedSlippageModel::fillPrice(const SlippageOrder& order) const {
  if (!slippageModelPositive(order.price) || !(pips_ > 0.0) || !(pipSize_ > 0.0)) return order.price;
  return moved(order, pips_, pipSize_);
}

MarketImpactSlippageModel::MarketImpactSlippageModel(const StrategyProperties* properties, double pipSize)
    : s_(properties ? Settings{static_cast<double>(properties->slippage()), properties->marketImpactCoefficient(),
                               properties->maxParticipationRateCap(), properties->isMarketImpactEnabled()}
                    : Settings{0.0, 0.0, 1.0, false}),
      pipSize_(pipSize) {}

double MarketImpactSlippageModel::fillPrice(const SlippageOrder& order) const {
  if (!slippageModelPositive(order.price) || !(pipSize_ > 0.0)) return order.price;
  const double quantity = order.quantity > 0.0 ? order.quantity : 1.0;
  double pips = s_.pips;
  if (s_.enabled && order.volume > 0.0 && order.range > 0.0) {
    // The bar's volume counts units of the instrument, and so must the order.
    const double participation = std::min(notionalUnits(quantity, pipSize_) / order.volume, s_.participationCap);
    pips += s_.coefficient * (order.range / pipSize_) * std::sqrt(std::max(participation, 0.0));
  }
  if (!(pips > 0.0)) return order.price;
  return moved(order, pips, pipSize_);
}

std::unique_ptr<SlippageModel> slippageModelFor(const StrategyProperties* properties, double pipSize) {
  if (properties != nullptr && properties->isMarketImpactEnabled()) {
    return std::make_unique<MarketImpactSlippageModel>(properties, pipSize);
  }
  return std::make_unique<FixedSlippageModel>(properties, pipSize);
}

}  // namespace zedevid
