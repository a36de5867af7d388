#include "domain/indicators/oscillators/roc_indicator.h"

#include <cmath>

#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

HLineStyle zeroLineStyleOf(PlotStyle style) {
  switch (style) {
    case PlotStyle::scatter: return HLineStyle::dashed;
    case PlotStyle::cross: return HLineStyle::dotted;
    case PlotStyle::line:
    case PlotStyle::histogram: return HLineStyle::solid;
  }
  return HLineStyle::solid;
}

// Half away from zero; a width that is no number at all draws as 1 rather than as whatever a
// conversion of NaN or infinity happens to give.
std::int64_t zeroLineWidthOf(double strokeWidth) {
  if (!std::isfinite(strokeWidth) || std::abs(strokeWidth) > 1e6) return 1;
  return static_cast<std::int64_t>(std::llround(strokeWidth));
}

}  // namespace

ROCIndicator::ROCIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingROC> calculator)
    : Indicator(IndicatorName::roc, IndicatorPosition::notOnTheChart, id, true),
      settings_(settings),
      drawn_(settings),
      calculator_(std::move(calculator)) {}

std::unique_ptr<ROCIndicator> ROCIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<ROCIndicator>(inputs, id, Settings{}, std::make_shared<RollingROC>(9));
}

std::vector<InputIndicator> ROCIndicator::defaultInputs() { return default_inputs::roc(); }

std::vector<InputIndicator> ROCIndicator::createDefaultInputs() {
  auto color = [this](SharedColor Settings::*field) {
    return [this, field](const InputValue& v) { settings_.*field = std::get<SharedColor>(v); };
  };
  auto number = [this](double Settings::*field) {
    return [this, field](const InputValue& v) { settings_.*field = saved_inputs::numberOf(v); };
  };
  auto flag = [this](bool Settings::*field) {
    return [this, field](const InputValue& v) { settings_.*field = std::get<bool>(v); };
  };
  std::vector<InputIndicator> out;
  for (const InputIndicator& row : defaultInputs()) {
    const std::string& t = row.title();
    if (t == "isVisible") {
      out.push_back(row.copyWith(isVisible(), [this](const InputValue& v) { setVisible(std::get<bool>(v)); }));
    } else if (t == "length") {
      // A new length resizes the window and keeps its newest prices.
      out.push_back(row.copyWith(std::int64_t{settings_.length}, [this](const InputValue& v) {
        settings_.length = saved_inputs::lengthOf(v);
        calculator_->reconfigure(LengthConfig{settings_.length});
      }));
    } else if (t == "source") {
      // Prices of another source cannot be compared with the held ones.
      out.push_back(row.copyWith(settings_.source, [this](const InputValue& v) {
        settings_.source = std::get<CandleSource>(v);
        calculator_->clear();
      }));
    } else if (t == "rocColor") {
      out.push_back(row.copyWith(settings_.rocColor, color(&Settings::rocColor)));
    } else if (t == "zeroLineColor") {
      out.push_back(row.copyWith(settings_.zeroLineColor, color(&Settings::zeroLineColor)));
    } else if (t == "rocStrokeWidth") {
      out.push_back(row.copyWith(settings_.rocStrokeWidth, number(&Settings::rocStrokeWidth)));
    } else if (t == "zeroLineStrokeWidth") {
      out.push_back(row.copyWith(settings_.zeroLineStrokeWidth, number(&Settings::zeroLineStrokeWidth)));
    } else if (t == "zeroLineLevel") {
      out.push_back(row.copyWith(settings_.zeroLineLevel, number(&Settings::zeroLineLevel)));
    } else if (t == "rocIsVisible") {
      out.push_back(row.copyWith(settings_.rocIsVisible, flag(&Settings::rocIsVisible)));
    } else if (t == "zeroLineIsVisible") {
      out.push_back(row.copyWith(settings_.zeroLineIsVisible, flag(&Settings::zeroLineIsVisible)));
    } else if (t == "zeroLineStyle") {
      out.push_back(row.copyWith(settings_.zeroLineStyle,
                                 [this](const InputValue& v) { settings_.zeroLineStyle = std::get<PlotStyle>(v); }));
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::unique_ptr<Indicator> ROCIndicator::copyWith() const {
  std::unique_ptr<ROCIndicator> copy(new ROCIndicator(*this));
  copy->drawn_ = settings_;
  return finishCopy(std::move(copy));
}

std::unique_ptr<Indicator> ROCIndicator::deepClone() const {
  std::unique_ptr<ROCIndicator> clone(new ROCIndicator(*this));
  clone->calculator_ = std::make_shared<RollingROC>(*calculator_);
  return finishDeepClone(std::move(clone));
}

std::vector<HLine> ROCIndicator::hlines() const {
  const Settings& s = settings_;
  return {HLine(s.zeroLineColor, "Zero Line", s.zeroLineLevel, s.zeroLineIsVisible, zeroLineStyleOf(s.zeroLineStyle),
                zeroLineWidthOf(s.zeroLineStrokeWidth))};
}

void ROCIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

PlotList ROCIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&) {
  RollingROC& roc = *calculator_;
  roc.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("ROC", roc.currentValue(), drawn_.rocColor, drawn_.rocStrokeWidth, PlotStyle::line,
                              drawn_.rocIsVisible));
  return plots;
}

}  // namespace zedevid
