#include "domain/indicators/trend/rolling_chandelier_exit.h"

#include "domain/candles/candles_feed.h"
#include "domain/indicators/trend/nan_extremes.h"

namespace zedevid {

using rolling_detail::nanMax;
using rolling_detail::nanMin;

RollingChandelierExit::RollingChandelierExit(int length, double multiplier)
    : length_(clampLength(length)),
      multiplier_(multiplier),
      averageTrueRange_(length_, SmoothType::rma),
      highestClose_(length_),
      lowestClose_(length_) {}

void RollingChandelierExit::add(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const std::int64_t index = input.index;
  const Candle& candle = feed[index];
  const bool oldest = index >= static_cast<std::int64_t>(feed.length()) - 1;
  const double previousClose = oldest ? candle.close() : feed[index + 1].close();

  if (input.isNewCandle) {
    previousLongStop_ = longStop_;
    previousShortStop_ = shortStop_;
    previousDirection_ = direction_;
  }

  const double close = candle.close();
  highestClose_.add(ValueInput{input.isNewCandle, close});
  lowestClose_.add(ValueInput{input.isNewCandle, close});
  atr_ = averageTrueRange_.add(input);

  const double highest = highestClose_.currentValue().value_or(close);
  const double lowest = lowestClose_.currentValue().value_or(close);
  const double distance = atr_ * multiplier_;

  const double rawLong = highest - distance;
  const double longPrev = previousLongStop_.value_or(rawLong);
  longStop_ = previousClose > longPrev ? nanMax(rawLong, longPrev) : rawLong;

  const double rawShort = lowest + distance;
  const double shortPrev = previousShortStop_.value_or(rawShort);
  shortStop_ = previousClose < shortPrev ? nanMin(rawShort, shortPrev) : rawShort;

  if (close > shortPrev) {
    direction_ = 1;
  } else if (close < longPrev) {
    direction_ = -1;
  } else {
    direction_ = previousDirection_;
  }
}

void RollingChandelierExit::reconfigure(const ChandelierExitConfig& config) {
  bool changed = false;
  // NaN on either side counts as a change.
  if (!(config.multiplier == multiplier_)) {
    multiplier_ = config.multiplier;
    changed = true;
  }
  const int length = clampLength(config.length);
  if (length != length_) {
    length_ = length;
    averageTrueRange_.reconfigure(AtrConfig{length_, std::nullopt});
    highestClose_.reconfigure(LengthConfig{length_});
    lowestClose_.reconfigure(LengthConfig{length_});
    changed = true;
  }
  if (changed) clear();
}

void RollingChandelierExit::clear() {
  averageTrueRange_.clear();
  highestClose_.clear();
  lowestClose_.clear();
  previousLongStop_.reset();
  previousShortStop_.reset();
  previousDirection_ = 1;
  longStop_.reset();
  shortStop_.reset();
  direction_ = 1;
  atr_ = 0.0;
}

}  // namespace zedevid
