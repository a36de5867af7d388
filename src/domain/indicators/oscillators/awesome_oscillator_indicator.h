#pragma once

// The Awesome Oscillator in its own pane: a fast minus a slow simple average of the median price
// (high + low) / 2, one histogram coloured by whether the bar grew against the previous candle's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/momentum_calculators.h"

namespace zedevid {

struct AwesomeOscillatorSettings {
  int fastLength = 5;
  int slowLength = 34;
  SharedColor aoGrowingColor{0xFF009688};
  SharedColor aoFallingColor{0xFFF44336};
  bool aoIsVisible = true;
  double aoStrokeWidth = 1.5;
};

class AwesomeOscillatorIndicator final : public IndicatorKind<AwesomeOscillatorIndicator, RollingAwesomeOscillator, AwesomeOscillatorSettings> {
 public:
  using Settings = AwesomeOscillatorSettings;

  // Takes its six settings from the saved inputs by exact title (a later entry wins); a value of
  // another kind fails with a `TypeError`.
  static std::unique_ptr<AwesomeOscillatorIndicator> make(std::int64_t id,
                                                          const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"AO"}; }
  PlotStyle getDefaultCurveStyle(std::string_view curveName) const override;
  // The colour of "AO" follows the growing and falling colours, not a colour input of its own.
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "AO"; }
  std::string_view resolvePlotName(std::string_view name) const override;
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
  AwesomeOscillatorIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingAwesomeOscillator> calculator);
  AwesomeOscillatorIndicator(const AwesomeOscillatorIndicator&) = default;
};

}  // namespace zedevid
