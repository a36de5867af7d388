#include "domain/indicators/oscillators/directional_movement.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

RollingAdx::RollingAdx(int adxSmoothing, int diLength)
    : trueRangeAverage_(diLength), plusDmAverage_(diLength), minusDmAverage_(diLength), dxAverage_(adxSmoothing) {}

bool RollingAdx::isInitialized() const {
  return trueRangeAverage_.isInitialized() && plusDmAverage_.isInitialized() && minusDmAverage_.isInitialized() &&
         dxAverage_.isInitialized();
}

void RollingAdx::add(const HighLowCloseInput& input) {
  if (input.isNewCandle) {
    if (barOpen_) {
      if (last_) previous_ = last_;
      committedAdx_ = adx_;
      committedPlusDi_ = plusDi_;
      committedMinusDi_ = minusDi_;
    }
    barOpen_ = true;
    movesFed_ = false;
    dxFed_ = false;
  } else if (!barOpen_) {
    // A live update before any candle was taken.
    return;
  }
  const bool finite = std::isfinite(input.high) && std::isfinite(input.low) && std::isfinite(input.close);
  if (!finite) {
    last_.reset();
    // The averages forget what an earlier version of this candle gave them.
    if (movesFed_) {
      trueRangeAverage_.add(ValueInput{false, kNaN});
      plusDmAverage_.add(ValueInput{false, kNaN});
      minusDmAverage_.add(ValueInput{false, kNaN});
    }
    if (dxFed_) dxAverage_.add(ValueInput{false, kNaN});
    adx_.reset();
    plusDi_.reset();
    minusDi_.reset();
    return;
  }
  last_ = Prices{input.high, input.low, input.close};
  adx_ = committedAdx_;
  plusDi_ = committedPlusDi_;
  minusDi_ = committedMinusDi_;
  if (!previous_) return;

  const Prices& p = *previous_;
  const double upMove = input.high - p.high;
  const double downMove = p.low - input.low;
  const double plusDm = upMove > downMove && upMove > 0.0 ? upMove : 0.0;
  const double minusDm = downMove > upMove && downMove > 0.0 ? downMove : 0.0;
  const double trueRange =
      std::max(input.high - input.low, std::max(std::abs(input.high - p.close), std::abs(input.low - p.close)));
  trueRangeAverage_.add(ValueInput{!movesFed_, trueRange});
  plusDmAverage_.add(ValueInput{!movesFed_, plusDm});
  minusDmAverage_.add(ValueInput{!movesFed_, minusDm});
  movesFed_ = true;
  const std::optional<double> tr = trueRangeAverage_.currentValue();
  if (!tr) return;
  const double plus = plusDmAverage_.currentValue().value_or(0.0);
  const double minus = minusDmAverage_.currentValue().value_or(0.0);
  const double plusDi = *tr == 0.0 ? 0.0 : 100.0 * plus / *tr;
  const double minusDi = *tr == 0.0 ? 0.0 : 100.0 * minus / *tr;
  plusDi_ = plusDi;
  minusDi_ = minusDi;
  const double sum = plusDi + minusDi;
  const double dx = sum == 0.0 ? 0.0 : std::abs(plusDi - minusDi) / sum;
  dxAverage_.add(ValueInput{!dxFed_, dx});
  dxFed_ = true;
  const std::optional<double> average = dxAverage_.currentValue();
  if (average) adx_ = 100.0 * *average;
}

void RollingAdx::reconfigure(const AdxConfig& config) {
  const bool diChanged = clampLength(config.diLength) != trueRangeAverage_.period();
  const bool adxChanged = clampLength(config.adxSmoothing) != dxAverage_.period();
  if (!diChanged && !adxChanged) return;
  if (diChanged) {
    trueRangeAverage_.reconfigure(LengthConfig{config.diLength});
    plusDmAverage_.reconfigure(LengthConfig{config.diLength});
    minusDmAverage_.reconfigure(LengthConfig{config.diLength});
  }
  if (adxChanged) dxAverage_.reconfigure(LengthConfig{config.adxSmoothing});
  clear();
}

void RollingAdx::clear() {
  trueRangeAverage_.clear();
  plusDmAverage_.clear();
  minusDmAverage_.clear();
  dxAverage_.clear();
  previous_.reset();
  last_.reset();
  committedAdx_.reset();
  committedPlusDi_.reset();
  committedMinusDi_.reset();
  barOpen_ = false;
  movesFed_ = false;
  dxFed_ = false;
  adx_.reset();
  plusDi_.reset();
  minusDi_.reset();
}

}  // namespace zedevid
