#pragma once

// The volume oscillator ("Volume Oscillator": the percentage by which a short EMA of volume exceeds
// a long one) and the percentage volume oscillator ("PVO" with its "Signal line" and a "Histogram"
// coloured by sign and direction), each in its own pane. Calculators are shared with the kinds'
// copies; everything runs on the engine's thread.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid {

struct VolumeInput {
  bool isNewCandle;
  double volume;
};

struct VolumeOscillatorConfig {
  int longLength;
  int shortLength;
};

class RollingVolumeOscillator {
 public:
  RollingVolumeOscillator(int shortLength = 5, int longLength = 10);

  void add(const VolumeInput& input);
  std::optional<double> currentValue() const { return value_; }
  // Other lengths empty the calculator.
  void reconfigure(const VolumeOscillatorConfig& config);
  void clear();

 private:
  int shortLength_;
  int longLength_;
  RollingEMA shortEma_;
  RollingEMA longEma_;
  std::optional<double> value_;
  // Candles counted; a live update keeps the count of the candle it replaces.
  std::int64_t barCount_ = 0;
};

struct PvoConfig {
  int fastLength;
  SmoothType oscType;
  SmoothType sigType;
  int signalLength;
  int slowLength;
};

// A moving average whose kind and length follow the inputs, as a `SmoothingSwitcher` fed the same
// values gives it, bit for bit, reconfigurations included. It keeps the switcher's history of
// committed inputs itself: the recursive kinds (EMA, SMMA and RMA, the oscillator's defaults) run
// their seeded average directly beside it, without the switcher's kind dispatch and volume
// bookkeeping, which cost more per candle than the average; any other kind runs a switcher built
// from that history. No volumes: every bar weighs 1.
class SmoothingLine {
 public:
  SmoothingLine(int length, SmoothType smoothType);

  // One bar; the value, if there is one.
  RollingReading<double> add(bool isNewCandle, double value);
  void reconfigure(int length, SmoothType smoothType);
  void clear();

 private:
  static bool isRecursive(SmoothType t) { return t == SmoothType::ema || t == SmoothType::smma || t == SmoothType::rma; }
  static rolling_detail::SeededAverage seededFor(SmoothType smoothType, int length);
  // The switcher's rebuild: a fresh average of the current kind fed the history and the newest bar.
  void rebuild();

  SmoothType smoothType_;
  int length_;
  // Committed finite inputs, oldest first, as the switcher keeps them; the newest bar beside them.
  RollingBuffer history_;
  bool barOpen_ = false;
  bool pending_ = false;
  double pendingValue_ = 0.0;
  rolling_detail::SeededAverage recursive_;  // runs while the kind is recursive
  std::optional<SmoothingSwitcher> other_;   // runs while it is not
};

struct PvoValue {
  std::optional<double> histogram;
  std::optional<double> pvo;
  std::optional<double> signal;
};

class RollingPercentageVolumeOscillator {
 public:
  RollingPercentageVolumeOscillator();

  void add(const VolumeInput& input);
  PvoValue currentValue() const { return PvoValue{histogram_.get(), pvo_.get(), signal_.get()}; }
  // The histogram of the candle before the newest as its history reads it (0 where it holds none):
  // the newest bar's colour follows the change from it. Kept here, it is no lookup of the curve.
  double previousHistogram() const { return previousHistogram_; }
  // Rebuilds only the averages whose parameters changed, from their retained windows.
  void reconfigure(const PvoConfig& config);
  void clear();

 private:
  int fastLength_ = 12;
  int slowLength_ = 26;
  int signalLength_ = 9;
  SmoothType oscType_ = SmoothType::ema;
  SmoothType sigType_ = SmoothType::ema;
  SmoothingLine fastMa_;
  SmoothingLine slowMa_;
  SmoothingLine signalMa_;
  // Plain pairs: written on every candle and read right after (see `Maybe`).
  rolling_detail::Maybe histogram_, pvo_, signal_;
  double newestHistogram_ = 0.0;
  double previousHistogram_ = 0.0;
};

struct VolumeOscillatorSettings {
  int shortLength = 5;
  int longLength = 10;
};

class VolumeOscillatorIndicator final
    : public IndicatorKind<VolumeOscillatorIndicator, RollingVolumeOscillator, VolumeOscillatorSettings> {
 public:
  using Settings = VolumeOscillatorSettings;

  static std::unique_ptr<VolumeOscillatorIndicator> make(std::int64_t id,
                                                         const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Volume Oscillator"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  VolumeOscillatorIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingVolumeOscillator> calculator);
  VolumeOscillatorIndicator(const VolumeOscillatorIndicator&) = default;
};

struct PercentageVolumeOscillatorSettings {
  int fastLength = 12;
  int slowLength = 26;
  int signalLength = 9;
  SmoothType oscType = SmoothType::ema;
  SmoothType sigType = SmoothType::ema;
};

class PercentageVolumeOscillatorIndicator final
    : public IndicatorKind<PercentageVolumeOscillatorIndicator, RollingPercentageVolumeOscillator,
                           PercentageVolumeOscillatorSettings> {
 public:
  using Settings = PercentageVolumeOscillatorSettings;

  static std::unique_ptr<PercentageVolumeOscillatorIndicator> make(std::int64_t id,
                                                                   const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  // No colour input for the histogram: it keeps its own colours by sign and direction.
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "Histogram"; }
  std::vector<std::string> availableCurveNames() const override { return {"Histogram", "PVO", "Signal line"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  PercentageVolumeOscillatorIndicator(std::int64_t id, Settings settings,
                                      std::shared_ptr<RollingPercentageVolumeOscillator> calculator);
  PercentageVolumeOscillatorIndicator(const PercentageVolumeOscillatorIndicator&) = default;
};

// ---- Hot path, inline for the oscillator's per-bar loop ----

inline RollingReading<double> SmoothingLine::add(bool isNewCandle, double value) {
  if (isNewCandle || !barOpen_) {
    if (pending_) {
      pending_ = false;
      history_.push(pendingValue_);
    }
    barOpen_ = true;
  }
  // A non-finite value never enters the history, as in the switcher.
  pending_ = std::isfinite(value);
  pendingValue_ = value;
  if (other_) [[unlikely]] {
    const std::optional<double> v = other_->addValue(isNewCandle, value);
    return RollingReading<double>{v.value_or(0.0), v.has_value()};
  }
  recursive_.add(ValueInput{isNewCandle, value});
  return recursive_.reading();
}

}  // namespace zedevid
