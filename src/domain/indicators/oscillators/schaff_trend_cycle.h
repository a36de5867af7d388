#pragma once

// The Schaff trend cycle: the difference of a fast and a slow EMA of the price through two
// stochastic stages over `cycleLength` (the first smoothed by an EMA of 3) and a final smoothing
// ("ema", "sigmoid", "digital" or none), between 0 and 100; and alerts for a turn of the cycle at
// an extreme (a top above 75, a bottom below 25).
//
// The rolling protocol holds: a new bar commits the previous cycle value into the history the
// alerts read, a replacement recomputes every stage from the committed state. A stage is fed only
// once the stage before it has a value. Single-threaded; copies are deep.

#include <optional>
#include <string>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct SchaffTrendCycleConfig {
  int alertLookback;
  bool alertsOn;
  int cycleLength;
  int fastLength;
  int slowLength;
  std::string smoothingType;
};

struct SchaffTrendCycleOutput {
  bool bearishAlert;
  bool bullishAlert;
  std::optional<double> signal;
  bool isRising;
  std::optional<double> stc;
  std::optional<double> stcRaw;
};

class RollingSchaffTrendCycle {
 public:
  explicit RollingSchaffTrendCycle(const SchaffTrendCycleConfig& config);

  void add(const ValueInput& input);
  SchaffTrendCycleOutput currentValue() const;
  // Stores the configuration and clears, even when nothing changed.
  void reconfigure(const SchaffTrendCycleConfig& config);
  void clear();

  const SchaffTrendCycleConfig& config() const { return config_; }

 private:
  void resetOutputs();
  void commit(double stc);

  enum class Smoothing { ema, sigmoid, digital, none };
  static Smoothing smoothingOf(const std::string& kind);

  SchaffTrendCycleConfig config_;
  // The kind's text read once, not at every bar.
  Smoothing smoothing_;
  RollingEMA fastEma_;
  RollingEMA slowEma_;
  // Each stage's highest and lowest share one window.
  RollingWindowRange macdRange_;
  RollingEMA firstSmoother_;
  RollingWindowRange stochRange_;
  RollingEMA finalSmoother_;
  RollingEMA signalEma_;
  rolling_detail::GatedFeed macdGate_;
  rolling_detail::GatedFeed firstGate_;
  rolling_detail::GatedFeed stochGate_;
  rolling_detail::GatedFeed finalGate_;
  rolling_detail::GatedFeed signalGate_;
  // Committed cycle values, newest last.
  rolling_detail::ValueRing history_;
  // Extremes of the alertLookback - 1 committed values before the newest one: whether the newest
  // committed value is the highest (lowest) of the lookback is settled once, at its commit.
  rolling_detail::BlockRange recent_;
  bool newestIsTop_ = false;
  bool newestIsBottom_ = false;
  rolling_detail::Maybe prevStc_;
  rolling_detail::Maybe stc_;
  rolling_detail::Maybe stcRaw_;
  rolling_detail::Maybe signal_;
  bool bullishAlert_ = false;
  bool bearishAlert_ = false;
};

}  // namespace zedevid
