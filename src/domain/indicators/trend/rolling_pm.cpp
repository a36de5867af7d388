/*
 * Places a stop on each side of a moving average, ratchets both against the committed candle's
 * stops and flips the direction when the average crosses a committed stop. On a new candle the
 * live fields are copied to the committed ones before anything is recomputed. Each later update of
 * that candle starts from the same committed values, so repeated ticks do not add up.
 */
#include "domain/indicators/trend/rolling_pm.h"

#include <algorithm>
#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

namespace {

// Filled by position, so the order has to follow the fields of PmConfig.
constexpr PmConfig kDefaults{10, 3.0, CandleSource::hl2, true, false, 10, SmoothType::ema};

std::optional<double> rollingPmUnlessNaN(double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); }

}  // namespace

RollingPM::RollingPM()
    : config_(kDefaults),
      maVgSmoother_(kDefaults.smoothLength, kDefaults.smoothType),
      atrCalculator_(kDefaults.atrLength, SmoothType::rma),
      atrSmaCalculator_(kDefaults.atrLength) {}

void RollingPM::add(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const Candle& candle = feed[input.index];
  if (input.isNewCandle) {
    // A missing value leaves the older committed one in place instead of erasing it.
    if (longStop_) committedLongStop_ = longStop_;
    if (shortStop_) committedShortStop_ = shortStop_;
    if (ma_) committedMa_ = ma_;
    committedDir_ = dir_;
  }
  dir_ = committedDir_;
  // Reset ahead of the early return below, so a candle without an average shows no stops left from
  // an earlier tick.
  longStop_.reset();
  shortStop_.reset();
  ma_ = maVgSmoother_.addValue(input.isNewCandle, candle.getSourceValue(config_.candleSource));

  double atr;
  if (config_.changeAtrCalculationMethod) {
    atr = atrCalculator_.add(input);
  } else {
    atrSmaCalculator_.add(ValueInput{input.isNewCandle, AverageTrueRange::trueRange(feed, input.index)});
    atr = atrSmaCalculator_.currentValue().value_or(0.0);
  }
  if (!ma_) return;

  double distance = config_.atrMultiplier * atr;
  // With an ATR of 2 and a multiplier of 3 the distance is 6; normalized at a close of 100 it
  // becomes 0.06.
  if (config_.normalizeAtr) distance /= candle.close();
  const double ma = *ma_;
  const bool withCommitted = committedMa_.has_value();
  longStop_ = rollingPmUnlessNaN(ma - distance);
  if (longStop_ && committedLongStop_ && withCommitted) {
    // With the committed average at 100 and the committed stop at 94, a new candidate of 93 is
    // refused and 94 stays, while 95 is taken.
    longStop_ = *committedMa_ > *committedLongStop_ ? std::max(*longStop_, *committedLongStop_)
                                                    : std::min(*longStop_, *committedLongStop_);
  }
  shortStop_ = rollingPmUnlessNaN(ma + distance);
  if (shortStop_ && committedShortStop_ && withCommitted) {
    // Mirrors the long side: with the committed average below a committed stop of 106, a candidate
    // of 107 is refused and 105 is taken.
    shortStop_ = *committedMa_ < *committedShortStop_ ? std::min(*shortStop_, *committedShortStop_)
                                                      : std::max(*shortStop_, *committedShortStop_);
  }
  // Crossings are judged against the committed stops, not those just computed, so the direction
  // cannot turn before both sides have been committed once.
  if (!committedLongStop_ || !committedShortStop_) return;
  if (dir_ == TradingSignal::sell && ma > *committedShortStop_) {
    dir_ = TradingSignal::buy;
  } else if (dir_ == TradingSignal::buy && ma < *committedLongStop_) {
    dir_ = TradingSignal::sell;
  }
}

bool RollingPM::isInitialized() const {
  if (!ma_) return false;
  return config_.changeAtrCalculationMethod ? atrCalculator_.currentValue().has_value()
                                            : atrSmaCalculator_.isInitialized();
}

void RollingPM::reconfigure(const PmConfig& config) {
  // Clamping comes first so that the comparisons and the stored config see the lengths actually
  // used.
  const PmConfig c{clampLength(config.atrLength), config.atrMultiplier, config.candleSource,
                   config.changeAtrCalculationMethod, config.normalizeAtr, clampLength(config.smoothLength),
                   config.smoothType};
  bool changed = false;
  if (c.candleSource != config_.candleSource || c.atrMultiplier != config_.atrMultiplier ||
      c.changeAtrCalculationMethod != config_.changeAtrCalculationMethod || c.normalizeAtr != config_.normalizeAtr) {
    changed = true;
  }
  if (c.smoothType != config_.smoothType || c.smoothLength != config_.smoothLength) {
    maVgSmoother_.reconfigure(c.smoothLength, c.smoothType);
    changed = true;
  }
  // Both range averages take the new length, whichever one the flag selects.
  if (c.atrLength != config_.atrLength) {
    atrCalculator_.reconfigure(AtrConfig{c.atrLength, std::nullopt});
    atrSmaCalculator_.reconfigure(LengthConfig{c.atrLength});
    changed = true;
  }
  config_ = c;
  if (changed) clearStops();
}

void RollingPM::clearStops() {
  ma_.reset();
  committedMa_.reset();
  longStop_.reset();
  committedLongStop_.reset();
  shortStop_.reset();
  committedShortStop_.reset();
  dir_ = committedDir_ = TradingSignal::buy;
}

void RollingPM::clear() {
  clearStops();
  maVgSmoother_.clear();
  atrCalculator_.clear();
  atrSmaCalculator_.clear();
}

}  // namespace zedevid
