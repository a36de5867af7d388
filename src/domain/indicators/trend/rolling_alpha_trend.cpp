/*
 * Steps the line candle by candle: `add` shifts the history when a new candle opens, refreshes the
 * averages, picks and ratchets a band, then derives trend and signals from the older values.
 * Everything after the shift starts from committed values, so repeated updates of the open candle
 * replace its result.
 */
#include "domain/indicators/trend/rolling_alpha_trend.h"

#include <algorithm>
#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

// `config_` is declared before the calculators and so initialized first; they read its clamped
// length.
RollingAlphaTrend::RollingAlphaTrend(const AlphaTrendConfig& config)
    : config_{clampLength(config.ap), config.coeff, config.noVolumeData},
      average_(config_.ap),
      rsi_(config_.ap),
      mfi_(CandleSource::hlc3, config_.ap) {}

void RollingAlphaTrend::add(const FeedIndexInput& input) {
  add(input.candlesFeed[input.index], input.isNewCandle);
}

void RollingAlphaTrend::add(const Candle& candle, bool isNewCandle) {
  const double high = candle.high();
  const double low = candle.low();
  const double close = candle.close();
  // The first candle has nothing to commit, and its true range is just high minus low.
  if (isNewCandle && lastClose_) {
    previousClose_ = lastClose_;
    // Oldest first, or one value would overwrite the whole history.
    threeBack_ = twoBack_;
    twoBack_ = oneBack_;
    oneBack_ = value_;
    committedDirection_ = direction_;
  }
  lastClose_ = close;
  double tr = high - low;
  // High 12, low 10 and a previous close of 8 give max(2, 4, 2) = 4.
  if (previousClose_) tr = std::max({tr, std::abs(high - *previousClose_), std::abs(low - *previousClose_)});
  average_.add(ValueInput{isNewCandle, tr});
  // Only the measure of pressure in use: a change of it empties the state (`reconfigure`).
  if (config_.noVolumeData) {
    rsi_.add(ValueInput{isNewCandle, close});
  } else {
    mfi_.add(candle, isNewCandle);
  }
  buy_ = sell_ = false;
  // Back to the committed direction, so a signal vanishes again if a live update undoes its
  // crossing.
  direction_ = committedDirection_;
  if (!average_.isInitialized()) return;

  const double atr = average_.currentValue().value_or(0.0);
  const std::optional<double> pressure = config_.noVolumeData ? rsi_.currentValue() : mfi_.currentValue();
  const bool buying = pressure.value_or(0.0) >= 50.0;
  const double upT = low - atr * config_.coeff;
  const double downT = high + atr * config_.coeff;
  double v;
  if (oneBack_) {
    // With buying, a previous value of 99 holds against a band at 98 and rises to one at 101.
    v = buying ? (upT < *oneBack_ ? *oneBack_ : upT) : (downT > *oneBack_ ? *oneBack_ : downT);
  } else {
    v = buying ? upT : downT;
  }
  value_ = v;

  // Missing values make every comparison false.
  const auto greater = [](std::optional<double> a, std::optional<double> b) { return a && b && *a > *b; };
  const auto less = [](std::optional<double> a, std::optional<double> b) { return a && b && *a < *b; };
  const auto atMost = [](std::optional<double> a, std::optional<double> b) { return a && b && *a <= *b; };
  const auto atLeast = [](std::optional<double> a, std::optional<double> b) { return a && b && *a >= *b; };
  // A tie or a missing value falls back on the previous candle's comparison.
  if (greater(value_, twoBack_)) {
    bullish_ = true;
  } else if (less(value_, twoBack_)) {
    bullish_ = false;
  } else {
    bullish_ = greater(oneBack_, threeBack_);
  }
  // Values 100, 99, 100, 101, oldest first, are a buy: 100 was not above 100, but 101 is above 99.
  const bool buyCross = atMost(oneBack_, threeBack_) && greater(value_, twoBack_);
  const bool sellCross = atLeast(oneBack_, threeBack_) && less(value_, twoBack_);
  if (buyCross && direction_ != 1) {
    buy_ = true;
    direction_ = 1;
  } else if (sellCross && direction_ != -1) {
    sell_ = true;
    direction_ = -1;
  }
}

void RollingAlphaTrend::reconfigure(const AlphaTrendConfig& config) {
  // Clamped before comparing, so a length that clamps to the current one keeps the state.
  const AlphaTrendConfig c{clampLength(config.ap), config.coeff, config.noVolumeData};
  if (c.ap == config_.ap && c.coeff == config_.coeff && c.noVolumeData == config_.noVolumeData) return;
  config_ = c;
  average_.reconfigure(LengthConfig{c.ap});
  rsi_.reconfigure(LengthConfig{c.ap});
  mfi_.reconfigure(LengthConfig{c.ap});
  clear();
}

void RollingAlphaTrend::clear() {
  average_.clear();
  rsi_.clear();
  mfi_.clear();
  previousClose_.reset();
  lastClose_.reset();
  value_.reset();
  oneBack_.reset();
  twoBack_.reset();
  threeBack_.reset();
  committedDirection_ = direction_ = 0;
  buy_ = sell_ = bullish_ = false;
}

}  // namespace zedevid
