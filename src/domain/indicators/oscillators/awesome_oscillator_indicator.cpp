#include "domain/indicators/oscillators/awesome_oscillator_indicator.h"

#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

AwesomeOscillatorIndicator::AwesomeOscillatorIndicator(std::int64_t id, Settings settings,
                                                       std::shared_ptr<RollingAwesomeOscillator> calculator)
    : Indicator(IndicatorName::awesomeOscillator, IndicatorPosition::notOnTheChart, id, true),
      settings_(settings),
      drawn_(settings),
      calculator_(std::move(calculator)) {}

std::unique_ptr<AwesomeOscillatorIndicator> AwesomeOscillatorIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  using namespace saved_inputs;
  Settings s;
  for (const InputIndicator& in : inputs) {
    const std::string& t = in.title();
    if (t == "fastLength") {
      s.fastLength = readInt(in);
    } else if (t == "slowLength") {
      s.slowLength = readInt(in);
    } else if (t == "AO Growing") {
      s.aoGrowingColor = readColor(in);
    } else if (t == "AO Falling") {
      s.aoFallingColor = readColor(in);
    } else if (t == "aoIsVisible") {
      s.aoIsVisible = readBool(in);
    } else if (t == "AO Stroke Width") {
      s.aoStrokeWidth = readNumber(in);
    }
  }
  return Indicator::create<AwesomeOscillatorIndicator>(
      inputs, id, s, std::make_shared<RollingAwesomeOscillator>(s.fastLength, s.slowLength));
}

std::vector<InputIndicator> AwesomeOscillatorIndicator::defaultInputs() { return default_inputs::awesomeOscillator(); }

std::vector<InputIndicator> AwesomeOscillatorIndicator::createDefaultInputs() {
  auto reconfigure = [this] {
    calculator_->reconfigure(AwesomeOscillatorConfig{settings_.fastLength, settings_.slowLength});
  };
  std::vector<InputIndicator> out;
  for (const InputIndicator& row : defaultInputs()) {
    const std::string& t = row.title();
    if (t == "isVisible") {
      out.push_back(row.copyWith(isVisible(), [this](const InputValue& v) { setVisible(std::get<bool>(v)); }));
    } else if (t == "fastLength") {
      out.push_back(row.copyWith(std::int64_t{settings_.fastLength}, [this, reconfigure](const InputValue& v) {
        settings_.fastLength = saved_inputs::lengthOf(v);
        reconfigure();
      }));
    } else if (t == "slowLength") {
      out.push_back(row.copyWith(std::int64_t{settings_.slowLength}, [this, reconfigure](const InputValue& v) {
        settings_.slowLength = saved_inputs::lengthOf(v);
        reconfigure();
      }));
    } else if (t == "AO Growing") {
      out.push_back(row.copyWith(settings_.aoGrowingColor,
                                 [this](const InputValue& v) { settings_.aoGrowingColor = std::get<SharedColor>(v); }));
    } else if (t == "AO Falling") {
      out.push_back(row.copyWith(settings_.aoFallingColor,
                                 [this](const InputValue& v) { settings_.aoFallingColor = std::get<SharedColor>(v); }));
    } else if (t == "aoIsVisible") {
      out.push_back(row.copyWith(settings_.aoIsVisible,
                                 [this](const InputValue& v) { settings_.aoIsVisible = std::get<bool>(v); }));
    } else if (t == "AO Stroke Width") {
      out.push_back(row.copyWith(settings_.aoStrokeWidth, [this](const InputValue& v) {
        settings_.aoStrokeWidth = saved_inputs::numberOf(v);
      }));
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::unique_ptr<Indicator> AwesomeOscillatorIndicator::copyWith() const {
  std::unique_ptr<AwesomeOscillatorIndicator> copy(new AwesomeOscillatorIndicator(*this));
  copy->drawn_ = settings_;
  return finishCopy(std::move(copy));
}

std::unique_ptr<Indicator> AwesomeOscillatorIndicator::deepClone() const {
  std::unique_ptr<AwesomeOscillatorIndicator> clone(new AwesomeOscillatorIndicator(*this));
  clone->calculator_ = std::make_shared<RollingAwesomeOscillator>(*calculator_);
  return finishDeepClone(std::move(clone));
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

PlotList AwesomeOscillatorIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                               PlotHistory&) {
  RollingAwesomeOscillator& ao = *calculator_;
  const Candle& candle = feed[index];
  ao.add(HighLowInput{candle.high(), isNewCandle, candle.low()});
  const std::optional<double> value = ao.currentValue();
  const std::optional<double> previous = ao.previousValue();
  const bool growing = value && previous && *value > *previous;
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("AO", value, growing ? drawn_.aoGrowingColor : drawn_.aoFallingColor,
                              drawn_.aoStrokeWidth, PlotStyle::histogram, drawn_.aoIsVisible));
  return plots;
}

}  // namespace zedevid
