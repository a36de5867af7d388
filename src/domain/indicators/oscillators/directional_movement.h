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

#include <algorithm>
#include <cmath>
#include <optional>

#include "domain/indicators/oscillators/branch_free_selects.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/seeded_averages.h"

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

  // The prices read one by one into the scalar form: the callers build the input just before the
  // call, and reading two of its fields at once waited for their stores to reach the cache.
  void add(const HighLowCloseInput& input) { add(input.high, input.low, input.close, input.isNewCandle); }
  void add(double high, double low, double close, bool isNewCandle);
  // `count` new bars in one call, the i-th with the prices bar(i); sink(i, adx, plusDi, minusDi)
  // after each, as `add` gives them and with the state it leaves. Past the warm-up the bars step
  // in registers, the same operations in the same order; a gap, or an average that stops being a
  // number, goes through `add`.
  template <typename Bar, typename Sink>
  void addNewBars(std::size_t count, Bar&& bar, Sink&& sink);
  AdxOutput currentValue() const { return AdxOutput{adx_, minusDi_, plusDi_}; }
  std::optional<double> adx() const { return adx_; }
  std::optional<double> plusDi() const { return plusDi_; }
  std::optional<double> minusDi() const { return minusDi_; }
  // Each of the four averages has taken its own length of values.
  bool isInitialized() const { return moves_.isInitialized() && dxAverage_.isInitialized(); }
  // All three values of the newest bar once every average is initialised, in one call: the
  // owners' per-bar loops read them without optionals.
  bool complete() const { return adx_ && plusDi_ && minusDi_ && isInitialized(); }
  double adxValue() const { return *adx_; }
  double plusDiValue() const { return *plusDi_; }
  double minusDiValue() const { return *minusDi_; }
  // A changed length resets its averages and clears everything; unchanged lengths do nothing.
  void reconfigure(const AdxConfig& config);
  void clear();

  int adxSmoothing() const { return dxAverage_.period(); }
  int diLength() const { return moves_.period(); }

 private:
  struct Prices {
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
  };

  // The newest candle is a gap: what an earlier version of it gave the averages is forgotten.
  void gap();
  // The run's steps past the warm-up hold once the newest bar is a finite one with every average.
  bool steady() const { return barOpen_ && hasLast_ && moves_.hasValue() && dxAverage_.hasValue(); }

  // Wilder's averages of the true range, +DM and -DM (lanes 0, 1, 2): one period, fed together.
  rolling_detail::SeededAverages<3> moves_;
  // Wilder's average of the directional index, a lane of its own.
  rolling_detail::SeededAverages<1> dxAverage_;
  // Committed at each new candle: the last finite candle before the newest one and the outputs as
  // they stood after it.
  Prices previous_;
  bool hasPrevious_ = false;
  rolling_detail::Maybe committedAdx_;
  rolling_detail::Maybe committedPlusDi_;
  rolling_detail::Maybe committedMinusDi_;
  // The newest candle as last seen (absent while it is a gap).
  Prices last_;
  bool hasLast_ = false;
  bool barOpen_ = false;
  bool movesFed_ = false;  // the three movement averages took the newest candle
  bool dxFed_ = false;     // the directional-index average took it
  rolling_detail::Maybe adx_;
  rolling_detail::Maybe plusDi_;
  rolling_detail::Maybe minusDi_;
};

// Inline: the kinds, the logistic oscillator and the trend overlays call it on every bar.
inline void RollingAdx::add(double high, double low, double close, bool isNewCandle) {
  if (isNewCandle) {
    if (barOpen_) {
      if (hasLast_) {
        previous_ = last_;
        hasPrevious_ = true;
      }
      committedAdx_ = adx_;
      committedPlusDi_ = plusDi_;
      committedMinusDi_ = minusDi_;
    }
    barOpen_ = true;
    movesFed_ = false;
    dxFed_ = false;
  } else if (!barOpen_) {
    // A live update before any candle was taken.
    return;
  }
  if (!(std::isfinite(high) && std::isfinite(low) && std::isfinite(close))) [[unlikely]] {
    gap();
    return;
  }
  last_ = Prices{high, low, close};
  hasLast_ = true;
  // Until the averages have values the candle shows the committed outputs; past that every output
  // is written below, so the restores sit on the warm-up paths only.
  if (!hasPrevious_) [[unlikely]] {
    adx_ = committedAdx_;
    plusDi_ = committedPlusDi_;
    minusDi_ = committedMinusDi_;
    return;
  }

  const Prices& p = previous_;
  const double upMove = high - p.high;
  const double downMove = p.low - low;
  // Selects: which move wins is a coin toss on most bars. For finite moves, a > b && a > 0 is
  // a > max(b, 0).
  const double plusDm = rolling_detail::keptAbove(upMove, rolling_detail::greaterOf(downMove, 0.0));
  const double minusDm = rolling_detail::keptAbove(downMove, rolling_detail::greaterOf(upMove, 0.0));
  const double trueRange = std::max(high - low, std::max(std::abs(high - p.close), std::abs(low - p.close)));
  rolling_detail::SeededAverages<3>::Values averages;
  const bool averaged = moves_.add(!movesFed_, {trueRange, plusDm, minusDm}, averages);
  movesFed_ = true;
  if (!averaged) [[unlikely]] {
    adx_ = committedAdx_;
    plusDi_ = committedPlusDi_;
    minusDi_ = committedMinusDi_;
    return;
  }
  const double tr = averages[0];
  const double plus = averages[1];
  const double minus = averages[2];
  // Wilder's own divisions, kept as they are: the live scans compare them bit for bit.
  const double plusDi = tr == 0.0 ? 0.0 : 100.0 * plus / tr;
  const double minusDi = tr == 0.0 ? 0.0 : 100.0 * minus / tr;
  plusDi_ = plusDi;
  minusDi_ = minusDi;
  const double sum = plusDi + minusDi;
  const double dx = sum == 0.0 ? 0.0 : std::abs(plusDi - minusDi) / sum;
  rolling_detail::SeededAverages<1>::Values average;
  const bool present = dxAverage_.add(!dxFed_, {dx}, average);
  dxFed_ = true;
  if (present) {
    adx_ = 100.0 * average[0];
  } else {
    adx_ = committedAdx_;
  }
}

template <typename Bar, typename Sink>
inline void RollingAdx::addNewBars(std::size_t count, Bar&& bar, Sink&& sink) {
  using Moves = rolling_detail::SeededAverages<3>::Values;
  const double alpha = moves_.alpha();
  const double oneMinusAlpha = moves_.oneMinusAlpha();
  const double dxAlpha = dxAverage_.alpha();
  const double dxOneMinusAlpha = dxAverage_.oneMinusAlpha();
  // The steady state in locals: the newest bar's prices, averages and outputs, and the same as of
  // the bar before (what a new bar commits, and what a replacement starts from).
  Prices last;
  Prices previous;
  Moves moves{};
  Moves committedMoves{};
  double dx = 0.0;
  double committedDx = 0.0;
  double adx = 0.0, plusDi = 0.0, minusDi = 0.0;
  double committedAdx = 0.0, committedPlusDi = 0.0, committedMinusDi = 0.0;
  auto load = [&] {
    last = last_;
    moves = moves_.values();
    dx = dxAverage_.values()[0];
    adx = *adx_;
    plusDi = *plusDi_;
    minusDi = *minusDi_;
  };
  auto store = [&] {
    previous_ = previous;
    hasPrevious_ = true;
    last_ = last;
    committedAdx_ = committedAdx;
    committedPlusDi_ = committedPlusDi;
    committedMinusDi_ = committedMinusDi;
    adx_ = adx;
    plusDi_ = plusDi;
    minusDi_ = minusDi;
    movesFed_ = true;
    dxFed_ = true;
    moves_.endSteps(committedMoves, moves);
    dxAverage_.endSteps({committedDx}, {dx});
  };
  bool fast = steady();
  if (fast) load();
  // Whether a bar stepped in registers since the last load: then the members are behind.
  bool stepped = false;
  for (std::size_t i = 0; i < count; ++i) {
    const HighLowClose p = bar(i);
    if (fast) {
      const double high = p.high;
      const double low = p.low;
      const double close = p.close;
      // The commit of the newest bar and this bar's steps, as `add` makes them, into temporaries:
      // a bar that leaves the steady path goes through `add` from the state before it.
      if (std::isfinite(high) && std::isfinite(low) && std::isfinite(close)) [[likely]] {
        const Prices& q = last;
        const double upMove = high - q.high;
        const double downMove = q.low - low;
        const double plusDm = rolling_detail::keptAbove(upMove, rolling_detail::greaterOf(downMove, 0.0));
        const double minusDm = rolling_detail::keptAbove(downMove, rolling_detail::greaterOf(upMove, 0.0));
        const double trueRange = std::max(high - low, std::max(std::abs(high - q.close), std::abs(low - q.close)));
        const Moves x{trueRange, plusDm, minusDm};
        Moves v;
        bool finite = true;
        for (std::size_t k = 0; k < 3; ++k) {
          v[k] = alpha * x[k] + oneMinusAlpha * moves[k];
          finite &= std::isfinite(v[k]);
        }
        if (finite) [[likely]] {
          const double tr = v[0];
          const double plusDiNew = tr == 0.0 ? 0.0 : 100.0 * v[1] / tr;
          const double minusDiNew = tr == 0.0 ? 0.0 : 100.0 * v[2] / tr;
          const double sum = plusDiNew + minusDiNew;
          const double directional = sum == 0.0 ? 0.0 : std::abs(plusDiNew - minusDiNew) / sum;
          const double d = dxAlpha * directional + dxOneMinusAlpha * dx;
          if (std::isfinite(d)) [[likely]] {
            previous = last;
            last = Prices{high, low, close};
            committedMoves = moves;
            moves = v;
            committedDx = dx;
            dx = d;
            committedAdx = adx;
            committedPlusDi = plusDi;
            committedMinusDi = minusDi;
            adx = 100.0 * d;
            plusDi = plusDiNew;
            minusDi = minusDiNew;
            stepped = true;
            sink(i, rolling_detail::Maybe(adx), rolling_detail::Maybe(plusDi), rolling_detail::Maybe(minusDi));
            continue;
          }
        }
      }
      if (stepped) store();
    }
    add(HighLowCloseInput{p.close, p.high, true, p.low});
    sink(i, adx_, plusDi_, minusDi_);
    fast = steady();
    stepped = false;
    if (fast) load();
  }
  if (stepped) store();
}

}  // namespace zedevid
