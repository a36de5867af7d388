#pragma once

// WaveTrend: how far the typical price is from its channel average in units of its average
// deviation (the channel index), smoothed into WT1, with WT2 the mean of the last four WT1 values.
// Each stage is fed once the one before it has a value; the rolling protocol holds throughout.
// A price that is no number is a gap in every stage. Single-threaded; copies are deep.

#include <optional>

#include "domain/indicators/oscillators/lane_windows.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct WaveTrendOutput {
  std::optional<double> wt1;
  std::optional<double> wt2;
};

class RollingWaveTrend {
 public:
  RollingWaveTrend(int averageLength, int channelLength);

  void add(const FeedIndexInput& input);
  WaveTrendOutput currentValue() const { return WaveTrendOutput{wt1_, wt2_}; }
  std::optional<double> wt1() const { return wt1_; }
  std::optional<double> wt2() const { return wt2_; }
  // Both lines have had values; stays set until `clear`.
  bool isReady() const { return isReady_; }
  void clear();

  int averageLength() const { return waveEma_.period(); }
  int channelLength() const { return esaEma_.period(); }

 private:
  static oscillator_detail::SeededLane ema(int length) {
    const int period = clampLength(length);
    return oscillator_detail::SeededLane(period, rolling_detail::EmaWeight::of(period));
  }

  // The stages as lanes committed together when a candle opens, each fed once the one before it
  // has a value: what the gated averages give, without a gate and a bar flag per stage.
  oscillator_detail::SeededLane esaEma_;
  oscillator_detail::SeededLane deviationEma_;
  oscillator_detail::SeededLane waveEma_;
  oscillator_detail::SumLane wt2Sum_;
  bool barOpen_ = false;
  bool isReady_ = false;
  rolling_detail::Maybe wt1_;
  rolling_detail::Maybe wt2_;
};

}  // namespace zedevid
