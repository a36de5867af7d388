#pragma once

// The volume oscillator ("Volume Oscillator": the percentage by which a short EMA of volume exceeds
// a long one) and the percentage volume oscillator ("PVO" with its "Signal line" and a "Histogram"
// coloured by sign and direction), each in its own pane. Calculators are shared with the kinds'
// copies; everything runs on the engine's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/moving_averages.h"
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
  // Rebuilds only the averages whose parameters changed, from their retained windows.
  void reconfigure(const PvoConfig& config);
  void clear();

 private:
  int fastLength_ = 12;
  int slowLength_ = 26;
  int signalLength_ = 9;
  SmoothType oscType_ = SmoothType::ema;
  SmoothType sigType_ = SmoothType::ema;
  SmoothingSwitcher fastMa_;
  SmoothingSwitcher slowMa_;
  SmoothingSwitcher signalMa_;
  // Plain pairs: written on every candle and read right after (see `Maybe`).
  rolling_detail::Maybe histogram_, pvo_, signal_;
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
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) override;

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
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  PercentageVolumeOscillatorIndicator(std::int64_t id, Settings settings,
                                      std::shared_ptr<RollingPercentageVolumeOscillator> calculator);
  PercentageVolumeOscillatorIndicator(const PercentageVolumeOscillatorIndicator&) = default;
};

}  // namespace zedevid
