#pragma once

// The HalfTrend line: the trend turns up when the average of the last `amplitude` lows rises above
// the lowest `amplitude`-bar highest high seen since it turned down and the close breaks above the
// previous candle's high, and down the other way round; in between the line only moves with the
// trend. The channel lies `channelDeviation` half ATRs (Wilder, 100 bars) around the line.
// Each new candle commits the previous candle's trend and lines; live updates recompute from them.

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "domain/candles/candles_feed.h"

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

class RollingHalfTrend {
 public:
  RollingHalfTrend(int amplitude, int channelDeviation);

  void add(const FeedIndexInput& input);
  // A history pass on a cleared calculator: every candle of `feed`, oldest first, as a new one;
  // sink(candle) after each, the accessors reading as `add` leaves them. The ATR goes over the
  // whole feed in one call, the averages a block of candles at a time where their windows are full
  // and the block's prices are numbers.
  template <typename Sink>
  void addHistory(const CandlesFeed& feed, Sink&& sink);
  void clear();

  bool isInitialized() const { return initialized_; }
  int trend() const { return trend_; }                       // 0 up, 1 down
  std::optional<double> ht() const { return ht_; }
  std::optional<double> upperChannel() const { return upperChannel_; }
  std::optional<double> lowerChannel() const { return lowerChannel_; }
  bool isBuySignal() const { return buySignal_; }
  bool isSellSignal() const { return sellSignal_; }

 private:
  // `add` around its calculators: `open` before the candle's figures, `settle` with those that
  // have values (the channels stay absent without them).
  void open(bool isNew, const Candle& candle);
  void settle(const Candle& candle, const Candle& previous, double atr, double highMa, double lowMa);

  int amplitude_;
  int channelDeviation_;
  AverageTrueRange atr_;
  RollingSMA highSma_;
  RollingSMA lowSma_;
  RollingHighestHigh highestHigh_;
  RollingLowestLow lowestLow_;
  bool initialized_ = false;
  // The candle being computed.
  int trend_ = 0;
  int nextTrend_ = 0;
  std::optional<double> maxLow_;
  std::optional<double> minHigh_;
  double upLine_ = kNaN;
  double downLine_ = kNaN;
  std::optional<double> upperChannel_;
  std::optional<double> lowerChannel_;
  std::optional<double> ht_;
  bool buySignal_ = false;
  bool sellSignal_ = false;
  // As of the end of the previous candle.
  int committedTrend_ = 0;
  int committedNextTrend_ = 0;
  std::optional<double> committedMaxLow_;
  std::optional<double> committedMinHigh_;
  double committedUpLine_ = kNaN;
  double committedDownLine_ = kNaN;
};

template <typename Sink>
void RollingHalfTrend::addHistory(const CandlesFeed& feed, Sink&& sink) {
  if (feed.isEmpty()) return;
  constexpr std::size_t kBlock = 256;
  std::array<const Candle*, kBlock> candles;
  std::array<RollingReading<double>, kBlock> atr;
  std::array<double, kBlock> highs;
  std::array<double, kBlock> lows;
  std::array<double, kBlock> highMa;
  std::array<double, kBlock> lowMa;
  const Candle* previous = nullptr;
  std::size_t held = 0;
  auto flush = [&] {
    // Full windows stay full over prices that are numbers: every bar of the run then has both
    // averages, as `add` would find them.
    bool steady = highSma_.isInitialized() && lowSma_.isInitialized();
    for (std::size_t k = 0; k < held; ++k) steady &= std::isfinite(highs[k] + lows[k]);
    if (steady) {
      highSma_.addNewBarsOf(highs.data(), held, [&](std::size_t i, RollingReading<double> r) { highMa[i] = r.value; });
      lowSma_.addNewBarsOf(lows.data(), held, [&](std::size_t i, RollingReading<double> r) { lowMa[i] = r.value; });
    }
    for (std::size_t k = 0; k < held; ++k) {
      const Candle& candle = *candles[k];
      bool averages = steady;
      if (!steady) {
        highSma_.add(ValueInput{true, highs[k]});
        lowSma_.add(ValueInput{true, lows[k]});
        const std::optional<double> h = highSma_.currentValue();
        const std::optional<double> l = lowSma_.currentValue();
        averages = highSma_.isInitialized() && lowSma_.isInitialized() && h && l;
        highMa[k] = h.value_or(0.0);
        lowMa[k] = l.value_or(0.0);
      }
      highestHigh_.add(ValueInput{true, highs[k]});
      lowestLow_.add(ValueInput{true, lows[k]});
      open(true, candle);
      if (atr[k].present && averages) settle(candle, previous ? *previous : candle, atr[k].value, highMa[k], lowMa[k]);
      sink(candle);
      previous = &candle;
    }
    held = 0;
  };
  atr_.addNewCandles(feed, static_cast<std::int64_t>(feed.length()) - 1, 0,
                     [&](std::int64_t, const Candle& candle, RollingReading<double> reading) {
                       candles[held] = &candle;
                       atr[held] = reading;
                       highs[held] = candle.high();
                       lows[held] = candle.low();
                       if (++held == kBlock) flush();
                     });
  if (held != 0) flush();
}

}  // namespace zedevid
