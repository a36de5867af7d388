#pragma once

// Wilder's directional movement system, one candle at a time: the directional indicators +DI and
// -DI (smoothed up and down moves over the smoothed true range) and the average directional index
// (the smoothed |+DI - -DI| / (+DI + -DI)). The ADX and DMI kinds own one; the directional logistic
// oscillator and trend overlays build their own.
//
// Every average is Wilder's (weight 1 / period, seeded with the simple average of its first
// `period` values). The first candle only records its prices; movements start with the second.
// A new candle commits the previous one; a live update recomputes the newest candle against the
// same previous one. A candle with a high, low or close that is not finite is a gap: it has no
// values and leaves the state as it was, so the next candle compares with the last finite one.
// Single-threaded; copies are deep.

#include <optional>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct AdxConfig {
  int adxSmoothing;
  int diLength;
};

struct AdxOutput {
  std::optional<double> adx;
  std::optional<double> minusDi;
  std::optional<double> plusDi;
};

class RollingAdx {
 public:
  RollingAdx(int adxSmoothing, int diLength);

  void add(const HighLowCloseInput& input);
  AdxOutput currentValue() const { return AdxOutput{adx_, minusDi_, plusDi_}; }
  std::optional<double> adx() const { return adx_; }
  std::optional<double> plusDi() const { return plusDi_; }
  std::optional<double> minusDi() const { return minusDi_; }
  // Each of the four averages has taken its own length of values.
  bool isInitialized() const;
  // A changed length resets its averages and clears everything; unchanged lengths do nothing.
  void reconfigure(const AdxConfig& config);
  void clear();

  int adxSmoothing() const { return dxAverage_.period(); }
  int diLength() const { return trueRangeAverage_.period(); }

 private:
  struct Prices {
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
  };

  RunningMovingAverage trueRangeAverage_;
  RunningMovingAverage plusDmAverage_;
  RunningMovingAverage minusDmAverage_;
  RunningMovingAverage dxAverage_;
  // Committed at each new candle: the last finite candle before the newest one and the outputs as
  // they stood after it.
  std::optional<Prices> previous_;
  rolling_detail::Maybe committedAdx_;
  rolling_detail::Maybe committedPlusDi_;
  rolling_detail::Maybe committedMinusDi_;
  // The newest candle as last seen (absent while it is a gap).
  std::optional<Prices> last_;
  bool barOpen_ = false;
  bool movesFed_ = false;  // the three movement averages took the newest candle
  bool dxFed_ = false;     // the directional-index average took it
  rolling_detail::Maybe adx_;
  rolling_detail::Maybe plusDi_;
  rolling_detail::Maybe minusDi_;
};

}  // namespace zedevid
