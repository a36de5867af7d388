#include "domain/indicators/oscillators/awesome_oscillator_indicator.h"

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

AwesomeOscillatorIndicator::AwesomeOscillatorIndicator(std::int64_t id, Settings settings,
                                                       std::shared_ptr<RollingAwesomeOscillator> calculator)
    : IndicatorKind(IndicatorName::awesomeOscillator, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<AwesomeOscillatorIndicator> AwesomeOscillatorIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::awesomeOscillator);
  const Settings s = settingsFrom(inputs);
  return Indicator::create<AwesomeOscillatorIndicator>(
      inputs, id, s, std::make_shared<RollingAwesomeOscillator>(s.fastLength, s.slowLength));
}

std::vector<InputIndicator> AwesomeOscillatorIndicator::defaultInputs() { return default_inputs::awesomeOscillator(); }

const AwesomeOscillatorIndicator::Bindings& AwesomeOscillatorIndicator::inputBindings() {
  const After reconfigure = [](AwesomeOscillatorIndicator& k) {
    k.calculator_->reconfigure(AwesomeOscillatorConfig{k.settings_.fastLength, k.settings_.slowLength});
  };
  static const Bindings table{
      bindVisibility(),
      bind("fastLength", &Settings::fastLength, reconfigure),
      bind("slowLength", &Settings::slowLength, reconfigure),
      bind("AO Growing", &Settings::aoGrowingColor),
      bind("AO Falling", &Settings::aoFallingColor),
      bind("aoIsVisible", &Settings::aoIsVisible),
      bind("AO Stroke Width", &Settings::aoStrokeWidth),
  };
  return table;
}

PlotStyle AwesomeOscillatorIndicator::getDefaultCurveStyle(std::string_view curveName) const {
  return curveName == "AO" ? PlotStyle::histogram : PlotStyle::line;
}

std::string_view AwesomeOscillatorIndicator::resolvePlotName(std::string_view name) const {
  if (name == "Awesome Oscillator" || name == "AO") return "AO";
  return name;
}

void AwesomeOscillatorIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool AwesomeOscillatorIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                              PlotHistory&, RowValues& out) {
  RollingAwesomeOscillator& ao = *calculator_;
  const Candle& candle = feed[index];
  ao.add(HighLowInput{candle.high(), isNewCandle, candle.low()});
  const std::optional<double> value = ao.currentValue();
  const std::optional<double> previous = ao.previousValue();
  const bool growing = value && previous && *value > *previous;
  out.set(growing ? 1 : 0, {value});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into blocks that go into the columns at once.
bool AwesomeOscillatorIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingAwesomeOscillator& ao = *calculator_;
  // Growing and falling turn every few candles.
  candleRunsPass<1, RowBlocks>(feed, rows, [&](std::int64_t, const Candle& c, RowBlocks<1>& runs) {
    ao.add(HighLowInput{c.high(), true, c.low()});
    const std::optional<double> value = ao.currentValue();
    const std::optional<double> previous = ao.previousValue();
    runs.add(value && previous && *value > *previous ? 1 : 0, {PlotHistory::bitsOf(value)});
  });
  return true;
}

// Row 1 is a growing bar, row 0 a falling one.
PlotList AwesomeOscillatorIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("AO", std::nullopt, row == 1 ? drawn_.aoGrowingColor : drawn_.aoFallingColor,
                              drawn_.aoStrokeWidth, PlotStyle::histogram, drawn_.aoIsVisible));
  return plots;
}

}  // namespace zedevid
