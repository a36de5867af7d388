#pragma once

// Wilder's parabolic stop-and-reverse, one bar at a time. Completed bars advance a committed state
// (SAR, extreme point, acceleration factor, trend); the live bar's SAR and trend are recomputed
// from that state on every update without committing anything, so the SAR a completed bar keeps
// is the one last shown for it. The trend is set from the second completed bar (its close against
// the first); the full stepping runs from the third.
//
// The state is plain fields: which of them hold a value follows from the bars seen (a current bar
// once one arrived, the committed state and the previous bar once one completed), so no flag per
// field is kept.

#include <algorithm>
#include <cmath>
#include <cstddef>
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
  // `count` new bars in one call, the i-th with the prices bar(i); sink(i, hasSar, sar, bullish)
  // after each, as `sar()` and `isBullish()` read after an `add` of it, and the same state after.
  // Each bar is projected once: the step that shows it is the one its commit takes.
  template <typename Bar, typename Sink>
  void addNewBars(std::size_t count, Bar&& bar, Sink&& sink);
  // Any difference (NaN counts as one) stores all three and clears.
  void reconfigure(const ParabolicSarConfig& config);
  // Back to no bars; the configuration stays.
  void clear();

  std::optional<double> sar() const { return hasSar_ ? std::optional<double>(sar_) : std::nullopt; }
  std::optional<bool> isBullish() const { return hasSar_ ? std::optional<bool>(isBullish_) : std::nullopt; }
  // The committed acceleration factor and extreme point (absent before the first completed bar).
  std::optional<double> accelerationFactor() const {
    return finalizedCount_ > 0 ? std::optional<double>(committed_.accelerationFactor) : std::nullopt;
  }
  std::optional<double> extremePoint() const {
    return finalizedCount_ > 0 ? std::optional<double>(committed_.extremePoint) : std::nullopt;
  }
  int finalizedCount() const { return finalizedCount_; }

 private:
  struct Step {
    double sar;
    bool bullish;
    double extremePoint;
    bool reversed;
  };
  // What the completed bars leave, once one has completed.
  struct Committed {
    double sar = 0.0;
    double extremePoint = 0.0;
    double accelerationFactor = 0.0;
    bool bullish = false;
    bool firstTrendBar = false;
  };
  // Steps 1, 2 and 4: the projected, reversal-tested and limited SAR of bar (h, l) from the
  // committed state and the previous bar's low and high.
  static Step project(const Committed& c, double previousLow, double previousHigh, double h, double l);
  // Step 3 and the commit of a bar projected as `step` (from the third completed bar on).
  void advance(Committed& c, Step step, double h, double l) const;
  void finalize(double h, double l, double c);
  void liveValue();

  double start_ = 0.02;
  double increment_ = 0.02;
  double maximum_ = 0.2;
  // The live bar's reading; the trend is read only with a SAR.
  bool hasSar_ = false;
  double sar_ = 0.0;
  bool isBullish_ = false;
  int finalizedCount_ = 0;
  Committed committed_;
  // The last completed bar, once one has completed.
  double previousHigh_ = 0.0;
  double previousLow_ = 0.0;
  double previousClose_ = 0.0;
  // The newest bar, once one has arrived.
  bool hasCurrent_ = false;
  double currentHigh_ = 0.0;
  double currentLow_ = 0.0;
  double currentClose_ = 0.0;
};

// ---- Hot path, inline for the owners' per-bar loops ----

namespace parabolic_sar_detail {

// NaN in, NaN out, as the floating-point rules give.
inline double nanMin(double a, double b) { return std::isnan(a) || std::isnan(b) ? kNaN : std::min(a, b); }
inline double nanMax(double a, double b) { return std::isnan(a) || std::isnan(b) ? kNaN : std::max(a, b); }

}  // namespace parabolic_sar_detail

inline RollingParabolicSar::Step RollingParabolicSar::project(const Committed& c, double previousLow,
                                                              double previousHigh, double h, double l) {
  using parabolic_sar_detail::nanMax;
  using parabolic_sar_detail::nanMin;
  const double s = c.sar;
  const double e = c.extremePoint;
  const double next = s + c.accelerationFactor * (e - s);
  const bool bull = c.bullish;
  Step step{next, bull, e, false};
  if (bull && l < next) {
    step = Step{nanMax(h, e), false, l, true};
  } else if (!bull && h > next) {
    step = Step{nanMin(l, e), true, h, true};
  }
  step.sar = step.bullish ? nanMin(nanMin(step.sar, l), previousLow) : nanMax(nanMax(step.sar, h), previousHigh);
  return step;
}

inline void RollingParabolicSar::advance(Committed& c, Step step, double h, double l) const {
  double a = c.accelerationFactor;
  if (step.reversed) {
    a = start_;
  } else if (!c.firstTrendBar) {
    if (step.bullish && h > step.extremePoint) {
      a = std::min(a + increment_, maximum_);
      step.extremePoint = h;
    } else if (!step.bullish && l < step.extremePoint) {
      a = std::min(a + increment_, maximum_);
      step.extremePoint = l;
    }
  }
  c.sar = step.sar;
  c.extremePoint = step.extremePoint;
  c.accelerationFactor = a;
  c.bullish = step.bullish;
  c.firstTrendBar = false;
}

template <typename Bar, typename Sink>
inline void RollingParabolicSar::addNewBars(std::size_t count, Bar&& bar, Sink&& sink) {
  std::size_t i = 0;
  // Up to the third completed bar, and while no bar is held, bar by bar as `add` goes.
  for (; i < count && finalizedCount_ < 2; ++i) {
    const HighLowClose p = bar(i);
    add(HighLowCloseInput{p.close, p.high, true, p.low});
    sink(i, hasSar_, sar_, isBullish_);
  }
  if (i == count) return;
  // From here each new bar commits the held one with the step that showed it: the same committed
  // state and previous bar project it at its commit as they did live.
  const std::size_t first = i;
  Committed c = committed_;
  double previousHigh = previousHigh_;
  double previousLow = previousLow_;
  double high = currentHigh_;
  double low = currentLow_;
  double close = currentClose_;
  double previousClose = previousClose_;
  Step shown = project(c, previousLow, previousHigh, high, low);
  for (; i < count; ++i) {
    const HighLowClose p = bar(i);
    advance(c, shown, high, low);
    previousHigh = high;
    previousLow = low;
    previousClose = close;
    high = p.high;
    low = p.low;
    close = p.close;
    shown = project(c, previousLow, previousHigh, high, low);
    sink(i, true, shown.sar, shown.bullish);
  }
  finalizedCount_ += static_cast<int>(count - first);
  committed_ = c;
  previousHigh_ = previousHigh;
  previousLow_ = previousLow;
  previousClose_ = previousClose;
  currentHigh_ = high;
  currentLow_ = low;
  currentClose_ = close;
  hasSar_ = true;
  sar_ = shown.sar;
  isBullish_ = shown.bullish;
}

}  // namespace zedevid
