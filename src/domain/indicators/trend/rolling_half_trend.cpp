/*
 * Computes the HalfTrend line, its channel and its turn signals candle by candle. Each add updates
 * the ATR, averages and extremes first, then open restores the state left by the previous candle,
 * and settle moves the trend and the line on from there. Because the state is carried forward, new
 * candles must come oldest first, while the newest may be replaced repeatedly.
 */
#include "domain/indicators/trend/rolling_half_trend.h"

#include <algorithm>
#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

namespace {

constexpr int kAtrLength = 100;

// Inside the class a line without a value is NaN; the accessors report it as absent.
std::optional<double> rollingHalfTrendUnlessNaN(double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); }

}  // namespace

RollingHalfTrend::RollingHalfTrend(int amplitude, int channelDeviation)
    : amplitude_(clampLength(amplitude)),
      channelDeviation_(channelDeviation),
      atr_(kAtrLength, SmoothType::rma),
      highSma_(amplitude_),
      lowSma_(amplitude_),
      highestHigh_(amplitude_),
      lowestLow_(amplitude_) {}

void RollingHalfTrend::add(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const Candle& candle = feed[input.index];
  const bool isNew = input.isNewCandle;
  atr_.add(input);
  highSma_.add(ValueInput{isNew, candle.high()});
  highestHigh_.add(ValueInput{isNew, candle.high()});
  lowSma_.add(ValueInput{isNew, candle.low()});
  lowestLow_.add(ValueInput{isNew, candle.low()});
  // Must run before the early return below, so that a candle without figures shows no channel or
  // signal from the one before.
  open(isNew, candle);
  const std::optional<double> atr = atr_.currentValue();
  const std::optional<double> highMa = highSma_.currentValue();
  const std::optional<double> lowMa = lowSma_.currentValue();
  if (!atr || !highSma_.isInitialized() || !lowSma_.isInitialized() || !highMa || !lowMa) return;
  // The oldest candle stands in as its own previous one; a close within its own range can then
  // break neither its high nor its low, so it cannot turn the trend.
  const bool oldest = input.index + 1 >= static_cast<std::int64_t>(feed.length());
  settle(candle, oldest ? candle : feed[input.index + 1], *atr, *highMa, *lowMa);
}

void RollingHalfTrend::open(bool isNew, const Candle& candle) {
  if (isNew) {
    committedMaxLow_ = maxLow_;
    committedMinHigh_ = minHigh_;
    committedTrend_ = trend_;
    committedNextTrend_ = nextTrend_;
    committedUpLine_ = upLine_;
    committedDownLine_ = downLine_;
  }
  trend_ = committedTrend_;
  nextTrend_ = committedNextTrend_;
  // Seeded from the first candle with its latest prices, so that its live updates seed as its
  // final prices do.
  maxLow_ = committedMaxLow_ ? committedMaxLow_ : std::optional<double>(candle.low());
  minHigh_ = committedMinHigh_ ? committedMinHigh_ : std::optional<double>(candle.high());
  upLine_ = committedUpLine_;
  downLine_ = committedDownLine_;
  buySignal_ = sellSignal_ = false;
  upperChannel_.reset();
  lowerChannel_.reset();
  ht_.reset();
}

void RollingHalfTrend::settle(const Candle& candle, const Candle& previous, double atr, double highMa, double lowMa) {
  const std::optional<double> highPrice = highestHigh_.currentValue();
  const std::optional<double> lowPrice = lowestLow_.currentValue();
  if (!highestHigh_.isInitialized() || !lowestLow_.isInitialized() || !highPrice || !lowPrice) return;
  initialized_ = true;
  double upArrow = kNaN;
  double downArrow = kNaN;
  const double half = atr / 2.0;
  const double dev = channelDeviation_ * half;
  const double close = candle.close();

  if (!maxLow_) maxLow_ = *lowPrice;
  if (!minHigh_) minHigh_ = *highPrice;
  // nextTrend_ names the turn being watched for: 1 a turn down, 0 a turn up. While waiting for a
  // turn down, maxLow_ only rises. With maxLow_ at 100, a high average of 99 and a close under the
  // previous low turn the trend down, and minHigh_ restarts from the current highest high.
  if (nextTrend_ == 1) {
    maxLow_ = std::max(*lowPrice, *maxLow_);
    if (highMa < *maxLow_ && close < previous.low()) {
      trend_ = 1;
      nextTrend_ = 0;
      minHigh_ = *highPrice;
    }
  } else {
    minHigh_ = std::min(*highPrice, *minHigh_);
    if (lowMa > *minHigh_ && close > previous.high()) {
      trend_ = 0;
      nextTrend_ = 1;
      maxLow_ = *lowPrice;
    }
  }

  double line;
  // On a turn the new line takes over where the opposite line ended, so the line does not jump.
  // The committed trend decides what counts as a turn, which keeps live updates of the turning
  // candle consistent.
  if (trend_ == 0) {
    if (committedTrend_ != 0) {
      upLine_ = committedDownLine_;
      upArrow = upLine_ - half;
    } else {
      // The up line never falls within a trend: from 100, a maxLow_ of 98 leaves it there and 103
      // lifts it to 103. A NaN line, as at the start, takes maxLow_ directly.
      upLine_ = !std::isnan(committedUpLine_) && committedUpLine_ > *maxLow_ ? committedUpLine_ : *maxLow_;
    }
    line = upLine_;
  } else {
    if (committedTrend_ != 1) {
      downLine_ = committedUpLine_;
      downArrow = downLine_ + half;
    } else {
      downLine_ = !std::isnan(committedDownLine_) && committedDownLine_ < *minHigh_ ? committedDownLine_ : *minHigh_;
    }
    line = downLine_;
  }
  // With an ATR of 4 and a deviation of 3, dev is 6, so a line at 100 has its channel at 106 and
  // 94.
  upperChannel_ = rollingHalfTrendUnlessNaN(line + dev);
  lowerChannel_ = rollingHalfTrendUnlessNaN(line - dev);
  ht_ = rollingHalfTrendUnlessNaN(line);
  // The arrow is a number only on a turn whose inherited line has a value, so a turn without one
  // gives no signal.
  buySignal_ = !std::isnan(upArrow) && trend_ == 0 && committedTrend_ == 1;
  sellSignal_ = !std::isnan(downArrow) && trend_ == 1 && committedTrend_ == 0;
}

// The current fields matter as much as the committed ones, since the next new candle commits them
// first. The trend restarts as up, with a turn up being watched for.
void RollingHalfTrend::clear() {
  atr_.clear();
  highSma_.clear();
  lowSma_.clear();
  highestHigh_.clear();
  lowestLow_.clear();
  initialized_ = false;
  trend_ = nextTrend_ = committedTrend_ = committedNextTrend_ = 0;
  maxLow_.reset();
  minHigh_.reset();
  committedMaxLow_.reset();
  committedMinHigh_.reset();
  upLine_ = downLine_ = committedUpLine_ = committedDownLine_ = kNaN;
  upperChannel_.reset();
  lowerChannel_.reset();
  ht_.reset();
  buySignal_ = sellSignal_ = false;
}

}  // namespace zedevid
