#pragma once

// Calculators of volume weighed by price: the accumulation/distribution line, Chaikin money flow
// and the Chaikin oscillator (volume weighed by where the close lies in the candle's range), the
// rolling volume-weighted average price, and on-balance volume (volume signed by the close's
// direction) with its smoothing and bands.
//
// All follow the rolling protocol: a new candle commits the previous one, a live update replaces
// the newest candle and recomputes it from the committed state, so live updates never accumulate.
// Windowed sums are re-added exactly from their windows at regular intervals, so a long live
// session does not drift. Each calculator belongs to one indicator (shared with its copies) and
// one thread.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid {

struct CandleInput {
  const Candle& candle;
  bool isNewCandle;
};

// ((close - low) - (high - close)) / (high - low), 0 for a candle without range; times the volume.
double moneyFlowMultiplier(const Candle& candle);
inline double moneyFlowVolume(const Candle& candle) { return moneyFlowMultiplier(candle) * candle.volume(); }

// The running total of money flow volume; always has a value.
class RollingADL {
 public:
  void add(const CandleInput& input);
  double currentValue() const { return value_; }
  void clear();

 private:
  double value_ = 0.0;
  std::optional<double> previousValue_;  // the line as of the candle before the newest
};

class RollingChaikinMoneyFlow {
 public:
  explicit RollingChaikinMoneyFlow(int length = 20);

  void add(const CandleInput& input);
  bool isInitialized() const;
  // Money flow volume over volume in the window; none while it fills and for a window without volume.
  std::optional<double> currentValue() const;
  void reconfigure(const LengthConfig& config);
  void clear();

 private:
  int length_;
  RollingSum moneyFlowVolumeSum_;
  RollingSum volumeSum_;
};

struct ChaikinOscillatorConfig {
  int fastLength;
  int slowLength;
};

class RollingChaikinOscillator {
 public:
  RollingChaikinOscillator(int fastLength = 3, int slowLength = 10);

  void add(const CandleInput& input);
  bool isInitialized() const { return fastEma_.isInitialized() && slowEma_.isInitialized(); }
  std::optional<double> currentValue() const;
  // Other lengths restart the accumulation line from 0.
  void reconfigure(const ChaikinOscillatorConfig& config);
  void clear();

  double adl() const { return adl_.currentValue(); }

 private:
  int fastLength_;
  int slowLength_;
  RollingEMA fastEma_;
  RollingEMA slowEma_;
  RollingADL adl_;
};

// The volume-weighted average of the typical price over the last `length` candles. A window whose
// volumes sum to 0 or less has no value.
class RollingVwap {
 public:
  explicit RollingVwap(int length = 60);

  void add(const FeedIndexInput& input);
  std::optional<double> currentValue() const { return value_.get(); }
  // Keeps the newest candles of the windows and answers at once from them; nothing is cleared.
  void reconfigure(const LengthConfig& config);
  void clear();

  int length() const { return length_; }

 private:
  void commit();
  void resync();
  void evaluate();

  // Running sums may carry rounding up to this share of what went through them.
  static constexpr double kSpreadLimit = 64.0;

  int length_;
  // The newest length - 1 committed candles; with the forming one they make the window.
  rolling_detail::ValueRing priceVolumes_;
  rolling_detail::ValueRing volumes_;
  double priceVolumeSum_ = 0.0;  // over the values the rings hold
  double volumeSum_ = 0.0;
  double priceVolumeSpread_ = 0.0;  // magnitudes added to or taken from the sums since the last re-add
  double volumeSpread_ = 0.0;
  std::size_t sinceResync_ = 0;
  bool barOpen_ = false;
  bool pending_ = false;  // the forming candle has finite figures
  double pendingPriceVolume_ = 0.0;
  double pendingVolume_ = 0.0;
  rolling_detail::Maybe value_;  // written on every candle (see `Maybe`)
};

struct ObvResult {
  std::optional<double> bbLower;
  std::optional<double> bbUpper;
  double obv = 0.0;
  std::optional<double> smoothingMa;
};

class RollingOBV {
 public:
  RollingOBV(int maLength, std::string maType, double bbMult);

  const ObvResult& add(const FeedIndexInput& input);
  // `count` new candles in one call, the i-th candleAt(i); sink(i, obv, ma, upper, lower) after
  // each, as `add` gives them and with the state it leaves. Without an average the line runs in
  // locals; an average (and its bands) steps bar by bar as `add` steps it.
  template <typename CandleAt, typename Sink>
  void addNewBars(std::size_t count, CandleAt&& candleAt, Sink&& sink);
  // Other values restart the on-balance volume from 0.
  void updateSmoothing(int maLength, const std::string& maType, double bbMult);
  void clear();

  const ObvResult& lastResult() const { return lastResult_; }
  // The average kind of a smoothing option; any unlisted text gives a simple average.
  static SmoothType smoothTypeOf(const std::string& maType);

 private:
  // Reads the smoothing option once, not at every bar.
  void takeOptions();
  // `add` on a candle's close and volume.
  const ObvResult& step(bool isNewCandle, double close, double volume);
  // The line after `previous` on a close that follows `lastClose`.
  static double next(double previous, double lastClose, double close, double volume) {
    // The three outcomes picked by masks on their bits: whether a close rises or falls is a coin
    // toss, and branches on it mispredicted on half the candles.
    const std::uint64_t up = -static_cast<std::uint64_t>(close > lastClose);
    const std::uint64_t down = -static_cast<std::uint64_t>(close < lastClose);
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(previous + volume) & up) |
                                 (std::bit_cast<std::uint64_t>(previous - volume) & down) |
                                 (std::bit_cast<std::uint64_t>(previous) & ~(up | down)));
  }

  // The candle's line with its close and volume (bytes 64 to 87).
  static constexpr std::size_t kCloseAndVolume = 64;

  std::string maType_;
  int maLength_;
  double bbMult_;
  bool smoothed_ = false;   // an average is drawn
  bool withBands_ = false;  // and bands around it
  double obv_ = 0.0;
  std::optional<double> previousClose_;
  std::optional<double> lastClose_;
  std::optional<double> previousObv_;
  SmoothingSwitcher smoothing_;
  RollingStDev deviation_;
  ObvResult lastResult_;
};

template <typename CandleAt, typename Sink>
inline void RollingOBV::addNewBars(std::size_t count, CandleAt&& candleAt, Sink&& sink) {
  using rolling_detail::Maybe;
  if (count == 0) return;
  if (smoothed_) {
    for (std::size_t i = 0; i < count; ++i) {
      const Candle& candle = candleAt(i);
      CandlesFeed::readAheadOf(candle, 0, kCloseAndVolume);
      const ObvResult& r = step(true, candle.close(), candle.volume());
      sink(i, r.obv, Maybe(r.smoothingMa), Maybe(r.bbUpper), Maybe(r.bbLower));
    }
    return;
  }
  double obv = obv_;
  double before = obv;
  std::size_t i = 0;
  double last = 0.0;
  if (lastClose_) {
    last = *lastClose_;
  } else {
    // The first bar ever has no close to follow: the line starts at 0 and the bar's close is kept.
    const Candle& candle = candleAt(0);
    last = candle.close();
    obv = 0.0;
    sink(std::size_t{0}, obv, Maybe(), Maybe(), Maybe());
    i = 1;
  }
  double lastButOne = previousClose_ ? *previousClose_ : 0.0;
  const bool followed = i < count;
  for (; i < count; ++i) {
    const Candle& candle = candleAt(i);
    CandlesFeed::readAheadOf(candle, 0, kCloseAndVolume);
    const double close = candle.close();
    before = obv;
    obv = next(before, last, close, candle.volume());
    lastButOne = last;
    last = close;
    sink(i, obv, Maybe(), Maybe(), Maybe());
  }
  // What the adds leave: the newest bar's close and the line before it, for its replacements.
  obv_ = obv;
  previousObv_ = before;
  lastClose_ = last;
  if (followed) previousClose_ = lastButOne;
  lastResult_ = ObvResult{};
  lastResult_.obv = obv;
}

}  // namespace zedevid
