#pragma once

// Squeeze momentum: Bollinger bands against Keltner channels tell whether the market is in a
// squeeze (the bands inside the channels), has fired (outside) or neither, and a linear-regression
// momentum of the close against the middle of its range and mean is drawn beside them.
//
// Every part follows the rolling protocol with the input's flag, so a live update replaces the
// newest value everywhere; a price that is no number is a gap in every part. Single-threaded;
// copies are deep.

#include <optional>

#include "domain/indicators/rolling/mean_deviation.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct SqueezeMomentumInput {
  double close;
  double high;
  bool isNewCandle;
  double low;
  double open;
  std::optional<double> prevClose;
};

struct SqueezeMomentumConfig {
  int bbLength;
  double bbMult;
  int kcLength;
  double kcMult;
  bool useTrueRange;
};

// Exactly one of the three states holds.
struct SqueezeMomentumOutput {
  bool noSqz;
  bool sqzOff;
  bool sqzOn;
  std::optional<double> value;
};

class RollingSqueezeMomentum {
 public:
  explicit RollingSqueezeMomentum(const SqueezeMomentumConfig& config);

  void add(const SqueezeMomentumInput& input);
  SqueezeMomentumOutput currentValue() const;
  // Stores the configuration and clears, even when nothing changed.
  void reconfigure(const SqueezeMomentumConfig& config);
  void clear();

  const SqueezeMomentumConfig& config() const { return config_; }

 private:
  SqueezeMomentumConfig config_;
  // The channel's basis and the momentum's midline of closes: the Bollinger average when both
  // lengths agree (the same average of the same closes, so `kcBasis_` is then not fed).
  std::optional<double> kcMean() const { return sharedBasis_ ? bb_.mean() : kcBasis_.currentValue(); }

  // The Bollinger basis and deviation over one ring.
  RollingMeanStDev bb_;
  RollingSMA kcBasis_;
  RollingSMA kcRange_;
  RollingHighestHigh highest_;
  RollingLowestLow lowest_;
  RollingLsma momentum_;
  rolling_detail::GatedFeed momentumGate_;
  bool sharedBasis_;
};

}  // namespace zedevid
