#pragma once

// The two-pole oscillator: the line "Two-Pole Oscillator" (coloured by whether it is above its value
// four candles before, the hidden "TwoPP") in its pane between levels at -1 .. 1, with dots at its
// signals; on the price chart the dashed target lines ("Buy Target <n>", "Sell Target <n>"), the
// signal arrows and the crosses where price breaks a target ("Buy MSB", "Sell MSB"). Nothing is
// drawn for a candle before the line has a value. The "length" input is offered at 15 and changes
// nothing: the filter's windows are fixed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/two_pole_oscillator.h"

namespace zedevid {

struct TwoPoleSettings {
  int length = RollingTwoPoleOscillator::kLength;
};

class TwoPoleOscillatorIndicator final
    : public IndicatorKind<TwoPoleOscillatorIndicator, RollingTwoPoleOscillator, TwoPoleSettings> {
 public:
  using Settings = TwoPoleSettings;

  static std::unique_ptr<TwoPoleOscillatorIndicator> make(std::int64_t id,
                                                          const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  // The two target curves carry the numbers of the current targets ("null" without one).
  std::vector<std::string> availableCurveNames() const override;
  // The line follows its direction and the targets keep their side's colour, whatever their number.
  bool isColorOverridden(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  TwoPoleOscillatorIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingTwoPoleOscillator> calculator);
  TwoPoleOscillatorIndicator(const TwoPoleOscillatorIndicator&) = default;
  static const Bindings& inputBindings();

  // The title of a target line, made once per target rather than once per candle.
  struct TargetTitle {
    std::optional<int> id;
    SharedText text;
  };
  static const SharedText& titleOf(TargetTitle& title, const char* prefix, int id);
  TargetTitle buyTitle_;
  TargetTitle sellTitle_;
};

}  // namespace zedevid
