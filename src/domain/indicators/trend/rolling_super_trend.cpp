#include "domain/indicators/trend/rolling_super_trend.h"

#include "domain/candles/candles_feed.h"
#include "domain/indicators/trend/nan_extremes.h"

namespace zedevid {

using rolling_detail::nanMax;
using rolling_detail::nanMin;

RollingSuperTrend::RollingSuperTrend(double multiplier) : multiplier_(multiplier) {}

void RollingSuperTrend::add(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const std::int64_t index = input.index;
  const bool first = index >= static_cast<std::int64_t>(feed.length()) - 1;
  const Candle& candle = feed[index];

  if (input.isNewCandle) {
    previousUp_ = up_;
    previousDn_ = dn_;
    previousTrend_ = trend_;
    previousClose_ = first ? candle.close() : feed[index + 1].close();
  }

  const double src = candle.getSourceValue(candleSource_);
  atr_ = averageTrueRange_.add(input);
  const double close = candle.close();
  const double reference = first ? close : previousClose_;

  const double rawUp = src - multiplier_ * atr_;
  const double up1 = first || !previousUp_ ? rawUp : *previousUp_;
  up_ = reference > up1 ? nanMax(rawUp, up1) : rawUp;

  const double rawDn = src + multiplier_ * atr_;
  const double dn1 = first || !previousDn_ ? rawDn : *previousDn_;
  dn_ = reference < dn1 ? nanMin(rawDn, dn1) : rawDn;

  // The flip compares with the bands before this candle's ratchet.
  int trend = first ? 1 : previousTrend_;
  if (trend == -1 && close > dn1) {
    trend = 1;
  } else if (trend == 1 && close < up1) {
    trend = -1;
  }
  trend_ = trend;
  isBuySignal_ = trend_ == 1 && previousTrend_ == -1;
  isSellSignal_ = trend_ == -1 && previousTrend_ == 1;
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
  trend_ = 1;
  atr_ = 0.0;
  isBuySignal_ = false;
  isSellSignal_ = false;
}

}  // namespace zedevid
