/*
 * Steps the calculator one candle at a time: `add` commits, then settles, while `reconfigure`
 * stores new settings and drops all state built under the old ones, so the candles have to be
 * added again.
 */
#include "domain/indicators/trend/rolling_super_trend.h"

#include "domain/candles/candles_feed.h"
#include "domain/indicators/trend/nan_extremes.h"

namespace zedevid {

RollingSuperTrend::RollingSuperTrend(double multiplier) : multiplier_(multiplier) {}

void RollingSuperTrend::add(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const std::int64_t index = input.index;
  const bool first = index >= static_cast<std::int64_t>(feed.length()) - 1;
  const Candle& candle = feed[index];
  // Runs before `settle`, which overwrites the bands and trend copied here. Index + 1 is the next
  // older candle; the oldest has none and uses its own close.
  if (input.isNewCandle) commitCandle(first ? candle.close() : feed[index + 1].close());
  settle(candle, first, averageTrueRange_.add(input));
}

void RollingSuperTrend::reconfigure(const SuperTrendConfig& config) {
  bool changed = false;
  // NaN on either side counts as a change.
  if (!(config.multiplier == multiplier_)) {
    multiplier_ = config.multiplier;
    changed = true;
  }
  if (config.changeATR != changeATR_) {
    changeATR_ = config.changeATR;
    changed = true;
  }
  if (config.candleSource != candleSource_) {
    candleSource_ = config.candleSource;
    changed = true;
  }
  // Compared after clamping, so a request that clamps to the current length clears nothing.
  const int length = clampLength(config.length);
  if (length != length_) {
    length_ = length;
    averageTrueRange_.reconfigure(AtrConfig{length_, std::nullopt});
    changed = true;
  }
  if (changed) clear();
}

void RollingSuperTrend::clear() {
  averageTrueRange_.clear();
  previousUp_.reset();
  previousDn_.reset();
  previousTrend_ = 1;
  previousClose_ = 0.0;
  up_.reset();
  dn_.reset();
  // Were -1 left here, the next first candle would commit it and raise a buy signal.
  trend_ = 1;
  atr_ = 0.0;
  isBuySignal_ = false;
  isSellSignal_ = false;
}

}  // namespace zedevid
