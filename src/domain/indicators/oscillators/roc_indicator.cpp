#include "domain/indicators/oscillators/roc_indicator.h"

#include <cmath>

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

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
    : IndicatorKind(IndicatorName::roc, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<ROCIndicator> ROCIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::roc);
  return Indicator::create<ROCIndicator>(inputs, id, Settings{}, std::make_shared<RollingROC>(9));
}

std::vector<InputIndicator> ROCIndicator::defaultInputs() { return default_inputs::roc(); }

const ROCIndicator::Bindings& ROCIndicator::inputBindings() {
  static const Bindings table{
      bindVisibility(),
      // A new length resizes the window and keeps its newest prices.
      bind("length", &Settings::length,
           [](ROCIndicator& k) { k.calculator_->reconfigure(LengthConfig{k.settings_.length}); }),
      // Prices of another source cannot be compared with the held ones.
      bind("source", &Settings::source, [](ROCIndicator& k) { k.calculator_->clear(); }),
      bind("rocColor", &Settings::rocColor),
      bind("zeroLineColor", &Settings::zeroLineColor),
      bind("rocStrokeWidth", &Settings::rocStrokeWidth),
      bind("zeroLineStrokeWidth", &Settings::zeroLineStrokeWidth),
      bind("zeroLineLevel", &Settings::zeroLineLevel),
      bind("rocIsVisible", &Settings::rocIsVisible),
      bind("zeroLineIsVisible", &Settings::zeroLineIsVisible),
      bind("zeroLineStyle", &Settings::zeroLineStyle),
  };
  return table;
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

bool ROCIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  RollingROC& roc = *calculator_;
  roc.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  out.set(0, {roc.currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool ROCIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const CandleSource source = drawn_.source;
  oneValuePass(*calculator_, feed, rows,
               [source](const Candle& c) { return ValueInput{true, c.getSourceValue(source)}; });
  return true;
}

PlotList ROCIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("ROC", std::nullopt, drawn_.rocColor, drawn_.rocStrokeWidth, PlotStyle::line,
                              drawn_.rocIsVisible));
  return plots;
}

}  // namespace zedevid
