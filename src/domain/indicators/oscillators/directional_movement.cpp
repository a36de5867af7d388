/*
 * Builds, retunes and empties the two Wilder averaging stages, and withdraws a newest candle whose
 * prices stop being finite; the per-bar arithmetic is inline in the header.
 */
#include "domain/indicators/oscillators/directional_movement.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

RollingAdx::RollingAdx(int adxSmoothing, int diLength)
    : moves_(clampLength(diLength), rolling_detail::WilderWeight::of(clampLength(diLength))),
      dxAverage_(clampLength(adxSmoothing), rolling_detail::WilderWeight::of(clampLength(adxSmoothing))) {}

// Passing false replaces this candle's earlier contribution instead of adding one. The fed flags
// stay set, so a later finite update replaces again.
void RollingAdx::gap() {
  hasLast_ = false;
  if (movesFed_) moves_.add(false, {kNaN, kNaN, kNaN});
  if (dxFed_) dxAverage_.add(false, {kNaN});
  adx_.reset();
  plusDi_.reset();
  minusDi_.reset();
}

void RollingAdx::reconfigure(const AdxConfig& config) {
  // Compared after clamping, as the stored periods are, so a request that clamps to the current
  // period keeps the history.
  const bool diChanged = clampLength(config.diLength) != moves_.period();
  const bool adxChanged = clampLength(config.adxSmoothing) != dxAverage_.period();
  if (!diChanged && !adxChanged) return;
  if (diChanged) {
    const int period = clampLength(config.diLength);
    moves_.reset(period, rolling_detail::WilderWeight::of(period));
  }
  if (adxChanged) {
    const int period = clampLength(config.adxSmoothing);
    dxAverage_.reset(period, rolling_detail::WilderWeight::of(period));
  }
  // Even one changed length restarts both stages, since the second averages what the first
  // produced.
  clear();
}

void RollingAdx::clear() {
  moves_.clear();
  dxAverage_.clear();
  previous_ = Prices{};
  hasPrevious_ = false;
  last_ = Prices{};
  hasLast_ = false;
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
