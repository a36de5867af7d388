#pragma once

// Wilder's parabolic stop-and-reverse, one bar at a time. Completed bars advance a committed state
// (SAR, extreme point, acceleration factor, trend); the live bar's SAR and trend are recomputed
// from that state on every update without committing anything, so the SAR a completed bar keeps
// is the one last shown for it. The trend is set from the second completed bar (its close against
// the first); the full stepping runs from the third.

#include <optional>

#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

struct ParabolicSarConfig {
  double increment;
  double maximum;
  double start;
};

class RollingParabolicSar {
 public:
  RollingParabolicSar() = default;

  void add(const HighLowCloseInput& input);
  // Any difference (NaN counts as one) stores all three and clears.
  void reconfigure(const ParabolicSarConfig& config);
  // Back to no bars; the configuration stays.
  void clear();

  std::optional<double> sar() const { return sar_; }
  std::optional<bool> isBullish() const { return isBullish_; }
  // The committed acceleration factor and extreme point (absent before the first completed bar).
  std::optional<double> accelerationFactor() const { return accelerationFactor_; }
  std::optional<double> extremePoint() const { return extremePoint_; }
  int finalizedCount() const { return finalizedCount_; }

 private:
  struct Step {
    double sar;
    bool bullish;
    double extremePoint;
    bool reversed;
  };
  // Steps 1, 2 and 4: the projected, reversal-tested and limited SAR of bar (h, l).
  Step project(double h, double l) const;
  void finalize(double h, double l, double c);
  void liveValue();

  double start_ = 0.02;
  double increment_ = 0.02;
  double maximum_ = 0.2;
  std::optional<double> sar_;
  std::optional<bool> isBullish_;
  int finalizedCount_ = 0;
  std::optional<double> committedSar_;
  std::optional<double> extremePoint_;
  std::optional<double> accelerationFactor_;
  std::optional<bool> committedIsBullish_;
  bool isFirstTrendBar_ = false;
  std::optional<double> previousHigh_;
  std::optional<double> previousLow_;
  std::optional<double> previousClose_;
  std::optional<double> currentHigh_;
  std::optional<double> currentLow_;
  std::optional<double> currentClose_;
};

}  // namespace zedevid
