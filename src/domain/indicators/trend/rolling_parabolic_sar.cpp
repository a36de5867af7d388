/*
 * Holds the newest bar as current and commits it only when the next new bar arrives, while each
 * update shows what the held bar would give from the committed state. The first two completed bars
 * seed that state and later ones go through project and advance. A changed configuration starts
 * again from no bars.
 */
#include "domain/indicators/trend/rolling_parabolic_sar.h"

namespace zedevid {

void RollingParabolicSar::add(const HighLowCloseInput& input) {
  // An update that comes before any new candle has no bar to change and is dropped.
  if (!hasCurrent_) {
    if (input.isNewCandle) {
      hasCurrent_ = true;
      currentHigh_ = input.high;
      currentLow_ = input.low;
      currentClose_ = input.close;
    }
    return;
  }
  if (input.isNewCandle) {
    // Commits before the previous fields are overwritten, because finalize compares the held bar
    // with the one before it.
    finalize(currentHigh_, currentLow_, currentClose_);
    previousHigh_ = currentHigh_;
    previousLow_ = currentLow_;
    previousClose_ = currentClose_;
  }
  currentHigh_ = input.high;
  currentLow_ = input.low;
  currentClose_ = input.close;
  liveValue();
}

void RollingParabolicSar::finalize(double h, double l, double c) {
  const int k = finalizedCount_++;
  if (k == 0) {
    committed_ = Committed{l, h, start_, false, false};
    return;
  }
  if (k == 1) {
    const bool bullish = c > previousClose_;
    // If the first bar had low 10 and close 11 and the second closes at 12 with high 13, the trend
    // is up with SAR 10 and extreme point 13; an equal close counts as down. The last flag makes
    // the next advance leave extreme point and acceleration alone unless the trend reverses.
    committed_ = Committed{bullish ? previousLow_ : previousHigh_, bullish ? h : l, start_, bullish, true};
    return;
  }
  advance(committed_, project(committed_, previousLow_, previousHigh_, h, l), h, l);
}

void RollingParabolicSar::liveValue() {
  if (finalizedCount_ == 0) {
    // Only a live update of the very first bar gets here; a history pass shows no SAR for that
    // bar, so neither does live.
    hasSar_ = false;
  } else if (finalizedCount_ == 1) {
    const bool bullish = currentClose_ > previousClose_;
    hasSar_ = true;
    isBullish_ = bullish;
    sar_ = bullish ? previousLow_ : previousHigh_;
  } else {
    const Step step = project(committed_, previousLow_, previousHigh_, currentHigh_, currentLow_);
    hasSar_ = true;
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
  hasSar_ = false;
  sar_ = 0.0;
  isBullish_ = false;
  finalizedCount_ = 0;
  committed_ = Committed{};
  previousHigh_ = previousLow_ = previousClose_ = 0.0;
  hasCurrent_ = false;
  currentHigh_ = currentLow_ = currentClose_ = 0.0;
}

}  // namespace zedevid
