#pragma once

// The Schaff trend cycle: the difference of a fast and a slow EMA of the price through two
// stochastic stages over `cycleLength` (the first smoothed by an EMA of 3) and a final smoothing
// ("ema", "sigmoid", "digital" or none), between 0 and 100; and alerts for a turn of the cycle at
// an extreme (a top above 75, a bottom below 25).
//
// The rolling protocol holds: a new bar commits the previous cycle value into the history the
// alerts read, a replacement recomputes every stage from the committed state. A stage is fed only
// once the stage before it has a value. Single-threaded; copies are deep.
//
// The stages are plain state in this one class rather than a chain of calculators behind gates: a
// new bar commits every stage at once, and a stage the bar does not reach is marked empty, which
// is what a gated calculator's commit on its next feed would give. Each stage does the arithmetic
// of the calculator it stands for (`RollingEMA` and `RollingWindowRange`, as `lane_windows.h`'s
// `SeededLane` and `RangeLane`), so the figures are theirs bit for bit.

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/oscillators/lane_windows.h"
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
  SchaffTrendCycleOutput currentValue() const {
    const bool rising = stcRaw_ && signal_ && *stcRaw_ > *signal_;
    return SchaffTrendCycleOutput{bearishAlert_, bullishAlert_, signal_, rising, stc_, stcRaw_};
  }
  // Stores the configuration and clears, even when nothing changed.
  void reconfigure(const SchaffTrendCycleConfig& config);
  void clear();

  const SchaffTrendCycleConfig& config() const { return config_; }

 private:
  void resetOutputs();
  // Commits the newest bar into every stage.
  void commitStages();
  void commit(double stc);
  // The bar through every stage from the committed values given; false, with nothing changed,
  // where a stage would have no value.
  bool throughStages(double x, double fastCommitted, double slowCommitted, double firstCommitted,
                     double signalCommitted, double finalCommitted);
  // The bar stage by stage, for every case.
  void addStages(double x);
  void alerts(double stc);

  enum class Smoothing { ema, sigmoid, digital, none };
  static Smoothing smoothingOf(const std::string& kind);

  SchaffTrendCycleConfig config_;
  // The kind's text read once, not at every bar.
  Smoothing smoothing_;
  bool barOpen_ = false;
  // Every stage has a value on the newest bar, so that the next new bar commits every stage past
  // its warm-up; and whether that held for the bar the newest one was committed from, which lets
  // every add of the newest bar go through `throughStages`.
  bool steady_ = false;
  bool steadyCommitted_ = false;
  // Every average has committed its seed: a commit of a steady bar is then a plain copy.
  bool seeded_ = false;
  oscillator_detail::SeededLane fastEma_;
  oscillator_detail::SeededLane slowEma_;
  oscillator_detail::RangeLane macdRange_;
  oscillator_detail::SeededLane firstSmoother_;
  oscillator_detail::RangeLane stochRange_;
  oscillator_detail::SeededLane finalSmoother_;
  oscillator_detail::SeededLane signalEma_;
  // The two newest committed cycle values and how many there are (counted up to the lookback + 2).
  double newest_ = 0.0;
  double beforeNewest_ = 0.0;
  std::size_t committedCount_ = 0;
  std::size_t alertCount_;  // the committed values the alerts need
  // Extremes of the alertLookback - 1 committed values before the newest one: whether the newest
  // committed value is the highest (lowest) of the lookback is settled once, at its commit.
  oscillator_detail::PairExtremes recent_;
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
