#pragma once

// QQE Mod: a smoothed RSI with a trailing level that follows it at a multiple of the smoothed RSI's
// own change ("QQE"), and a Bollinger window over that level. The QQE Mod kind runs two, a primary
// one with a wide factor and a secondary one with a narrow factor, and draws the secondary smoothed
// RSI as a column coloured by whether both point the same way.
//
// The rolling protocol holds: a new bar commits the previous one's smoothed RSI, bands and trend;
// a replacement recomputes the newest bar from them. A close that is no number is a gap: no value,
// and nothing of it enters the state. Single-threaded; copies are deep.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "domain/indicators/oscillators/lane_windows.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/seeded_averages.h"

namespace zedevid {

struct QQEModInput {
  double close;
  bool isNewCandle;
};

struct QQEModConfig {
  int bollingerBandLength;
  double bollingerBandMultiplier;
  double fastQQEFactor;
  int rsiLength;
  int rsiSmoothing;
};

struct QQEModOutput {
  std::optional<double> fastAtrRsiTL;
  std::optional<double> rsiMa;
};

// What a run of new candles gives, a candle per slot: the smoothed RSI and the level, with `has`
// telling whether the candle has a level (then a smoothed RSI too), and whether it also has the
// Bollinger figures in `hasBands`: the window's sum (the average times the length) and its variance
// (the deviation squared), which the owner finishes in a loop of its own. The figures a candle does
// not have are no reading of it.
struct QQEModRun {
  double* rsiMa;
  double* fastAtrRsiTL;
  double* bollingerSum;
  double* bollingerVariance;
  std::uint8_t* has;
  std::uint8_t* hasBands;
  // When not null: per candle, the smoothed RSI and the average of its change, for a calculator
  // of the same lengths that runs along (`addNewClosesAlong`).
  rolling_detail::Maybe* smoothed = nullptr;
};

class RollingQQEMod {
 public:
  // Without bands, the Bollinger window takes nothing: `basis` and `dev` stay absent.
  explicit RollingQQEMod(double fastQQEFactor, bool withBands = true);

  void add(const QQEModInput& input);
  // `add` of `count` new candles with the closes `closes`, their readings into `out`.
  void addNewCloses(const double* closes, std::size_t count, const QQEModRun& out);
  // Same RSI length and smoothing as `other`: over the same closes, the same smoothed RSI.
  bool smoothsAs(const RollingQQEMod& other) const;
  // `addNewCloses` for a calculator that `smoothsAs(other)` and, as of the run's start, holds the
  // averages `other` did: `smoothed` is what `other`'s run over these closes gave, and the
  // calculator ends with `other`'s averages.
  void addNewClosesAlong(const RollingQQEMod& other, const double* closes, std::size_t count,
                         const rolling_detail::Maybe* smoothed, const QQEModRun& out);
  QQEModOutput currentValue() const { return QQEModOutput{fastAtrRsiTL_, rsiMa_}; }
  std::optional<double> fastAtrRsiTL() const { return fastAtrRsiTL_; }
  std::optional<double> rsiMa() const { return rsiMa_; }
  // The Bollinger average of fastAtrRsiTL - 50 over `bollingerBandLength` candles.
  std::optional<double> basis() const { return basis_; }
  // The population deviation of the newest `bollingerBandLength` of those values about `basis`.
  std::optional<double> dev() const {
    if (bollingerCount_ < static_cast<std::size_t>(bollingerBandLength_) || !basis_) return std::nullopt;
    return deviation_;
  }
  // Every reconfiguration clears the whole state, a changed factor alone included.
  void reconfigure(const QQEModConfig& config);
  void clear();

  double fastQQEFactor() const { return fastQQEFactor_; }
  int rsiLength() const { return rsiLength_; }
  int rsiSmoothing() const { return rsiSmoothing_; }
  int bollingerBandLength() const { return bollingerBandLength_; }
  std::size_t bollingerInputCount() const { return bollingerCount_; }

 private:
  // True when the Bollinger window took the newest level; with `figures`, `basis_` and `deviation_`
  // follow it (a run leaves them to its end).
  // `smoothed`, when not null, gives the smoothed RSI and the average of its change instead.
  bool step(double close, bool isNewCandle, bool withBands, bool figures, const rolling_detail::Maybe* smoothed);
  template <bool kWithBands, bool kGiven>
  void run(const double* closes, std::size_t count, const rolling_detail::Maybe* given, const QQEModRun& out);

  int rsiLength_ = 6;
  int rsiSmoothing_ = 5;
  double fastQQEFactor_;
  int bollingerBandLength_ = 50;
  // Wilder's RSI in place: its gains and losses as two lanes of one average, each lane the
  // arithmetic of `RollingRsi`'s own averages.
  rolling_detail::SeededAverages<2> rsiGainsLosses_{6, 1.0 / 6};
  rolling_detail::Maybe previousClose_;  // the close of the last finite bar before the newest
  rolling_detail::Maybe lastClose_;      // the newest bar's, when finite
  // Both are always exponential: plain averages, without the switcher's history and dispatch,
  // committed at every new candle with the Bollinger window.
  oscillator_detail::SeededLane rsiAverage_{5, 2.0 / 6};
  oscillator_detail::SeededLane bandAverage_{11, 2.0 / 12};
  // The Bollinger average and deviation over one ring: running sums, so that `dev` does not walk
  // the window at every bar. Committed at every new candle; `basis_` and `deviation_` are its
  // figures as of the last candle that fed it.
  oscillator_detail::MeanDeviationLane bollinger_;
  rolling_detail::Maybe basis_;
  rolling_detail::Maybe deviation_;
  bool barOpen_ = false;
  bool bollingerFed_ = false;  // the Bollinger window took the newest bar
  // As of the end of the last candle that was no gap.
  rolling_detail::Maybe previousRsiMa_;
  rolling_detail::Maybe previousLongBand_;
  rolling_detail::Maybe previousShortBand_;
  int previousTrend_ = 1;
  // The newest candle's.
  bool gap_ = true;
  rolling_detail::Maybe rsiMa_;
  rolling_detail::Maybe longBand_;
  rolling_detail::Maybe shortBand_;
  int trend_ = 1;
  rolling_detail::Maybe fastAtrRsiTL_;
  rolling_detail::Maybe maAtrRsi_;  // the average of the smoothed RSI's change, on the newest candle
  // How many values of fastAtrRsiTL - 50 the Bollinger window has taken, cut back to
  // `bollingerBandLength` once it passes twice that: bounded, and at least the length once reached.
  std::size_t bollingerCount_ = 0;
  bool withBands_;
};

}  // namespace zedevid
