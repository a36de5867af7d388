#include "domain/indicators/trend/rolling_parabolic_sar.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace {

// NaN in, NaN out, as the floating-point rules give.
double rollingParabolicSarNanMin(double a, double b) { return std::isnan(a) || std::isnan(b) ? kNaN : std::min(a, b); }
double rollingParabolicSarNanMax(double a, double b) { return std::isnan(a) || std::isnan(b) ? kNaN : std::max(a, b); }

}  // namespace

void RollingParabolicSar::add(const HighLowCloseInput& input) {
  if (!currentHigh_) {
    if (input.isNewCandle) {
      currentHigh_ = input.high;
      currentLow_ = input.low;
      currentClose_ = input.close;
    }
    return;
  }
  if (input.isNewCandle) {
    finalize(*currentHigh_, *currentLow_, *currentClose_);
    previousHigh_ = currentHigh_;
    previousLow_ = currentLow_;
    previousClose_ = currentClose_;
  }
  currentHigh_ = input.high;
  currentLow_ = input.low;
  currentClose_ = input.close;
  liveValue();
}

RollingParabolicSar::Step RollingParabolicSar::project(double h, double l) const {
  const double s = *committedSar_;
  const double e = *extremePoint_;
  const double next = s + *accelerationFactor_ * (e - s);
  const bool bull = *committedIsBullish_;
  Step step{next, bull, e, false};
  if (bull && l < next) {
    step = Step{rollingParabolicSarNanMax(h, e), false, l, true};
  } else if (!bull && h > next) {
    step = Step{rollingParabolicSarNanMin(l, e), true, h, true};
  }
  step.sar = step.bullish ? rollingParabolicSarNanMin(rollingParabolicSarNanMin(step.sar, l), *previousLow_) : rollingParabolicSarNanMax(rollingParabolicSarNanMax(step.sar, h), *previousHigh_);
  return step;
}

void RollingParabolicSar::finalize(double h, double l, double c) {
  const int k = finalizedCount_++;
  if (k == 0) {
    committedIsBullish_ = false;
    committedSar_ = l;
    extremePoint_ = h;
    accelerationFactor_ = start_;
    isFirstTrendBar_ = false;
    return;
  }
  if (k == 1) {
    const bool bullish = c > *previousClose_;
    extremePoint_ = bullish ? h : l;
    committedSar_ = bullish ? *previousLow_ : *previousHigh_;
    accelerationFactor_ = start_;
    committedIsBullish_ = bullish;
    isFirstTrendBar_ = true;
    return;
  }
  Step step = project(h, l);
  double a = *accelerationFactor_;
  if (step.reversed) {
    a = start_;
  } else if (!isFirstTrendBar_) {
    if (step.bullish && h > step.extremePoint) {
      a = std::min(a + increment_, maximum_);
      step.extremePoint = h;
    } else if (!step.bullish && l < step.extremePoint) {
      a = std::min(a + increment_, maximum_);
      step.extremePoint = l;
    }
  }
  committedSar_ = step.sar;
  extremePoint_ = step.extremePoint;
  accelerationFactor_ = a;
  committedIsBullish_ = step.bullish;
  isFirstTrendBar_ = false;
}

void RollingParabolicSar::liveValue() {
  if (finalizedCount_ == 0) {
    // Only a live update of the very first bar gets here; a history pass shows no SAR for that
    // bar, so neither does live.
    sar_.reset();
    isBullish_.reset();
  } else if (finalizedCount_ == 1) {
    const bool bullish = *currentClose_ > *previousClose_;
    isBullish_ = bullish;
    sar_ = bullish ? *previousLow_ : *previousHigh_;
  } else {
    const Step step = project(*currentHigh_, *currentLow_);
    sar_ = step.sar;
    isBullish_ = step.bullish;
  }
}

void RollingParabolicSar::reconfigure(const ParabolicSarConfig& config) {
  // Written so that a NaN on either side counts as a change.
  const bool same = config.start == start_ && config.increment == increment_ && config.maximum == maximum_;
  if (same) return;
  start_ = config.start;
  increment_ = config.increment;
  maximum_ = config.maximum;
  clear();
}

void RollingParabolicSar::clear() {
  sar_.reset();
  isBullish_.reset();
  finalizedCount_ = 0;
  committedSar_.reset();
  extremePoint_.reset();
  accelerationFactor_.reset();
  committedIsBullish_.reset();
  isFirstTrendBar_ = false;
  previousHigh_.reset();
  previousLow_.reset();
  previousClose_.reset();
  currentHigh_.reset();
  currentLow_.reset();
  currentClose_.reset();
}

}  // namespace zedevid
