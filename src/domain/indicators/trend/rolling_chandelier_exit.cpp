/*
 * Feeds one candle at a time into the ATR and the window of closes, then has settle derive the
 * stops and the direction. What one candle ends with is the base for the next, so new candles must
 * come oldest first. A changed setting discards all of it.
 */
#include "domain/indicators/trend/rolling_chandelier_exit.h"

namespace zedevid {

RollingChandelierExit::RollingChandelierExit(int length, double multiplier)
    : length_(clampLength(length)),
      multiplier_(multiplier),
      averageTrueRange_(length_, SmoothType::rma),
      closes_(length_) {}

void RollingChandelierExit::add(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const std::int64_t index = input.index;
  const Candle& candle = feed[index];
  const bool oldest = index >= static_cast<std::int64_t>(feed.length()) - 1;
  // The feed counts back from the newest candle, so index + 1 is the candle before; the oldest has
  // none and uses its own close.
  const double previousClose = oldest ? candle.close() : feed[index + 1].close();

  // A replacement skips this, so repeated updates of one candle ratchet from the same stops and a
  // passing high close leaves no trace.
  if (input.isNewCandle) {
    previousLongStop_ = longStop_;
    previousShortStop_ = shortStop_;
    previousDirection_ = direction_;
  }

  const double close = candle.close();
  closes_.add(input.isNewCandle, close, close);
  settle(close, previousClose, averageTrueRange_.add(input));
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
    closes_ = RollingWindowRange(length_);
    changed = true;
  }
  // A new multiplier alone also clears, because the held stops were ratcheted at the old distance.
  if (changed) clear();
}

void RollingChandelierExit::clear() {
  averageTrueRange_.clear();
  closes_.clear();
  previousLongStop_.reset();
  previousShortStop_.reset();
  previousDirection_ = 1;
  longStop_.reset();
  shortStop_.reset();
  direction_ = 1;
  atr_ = 0.0;
}

}  // namespace zedevid
