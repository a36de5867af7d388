/*
 * Shows the smoothed stiffness of the candles' closes as a histogram with a threshold line and an
 * optional shading between the two. The settings and the calculator start from equal defaults, and
 * a changed length reaches the calculator through the input bindings, which first raise it to at
 * least 1. The threshold and the shading switch affect only the line and the fill, not the
 * calculated rows.
 */
#include "domain/indicators/oscillators/stiffness_indicator.h"

#include "domain/candles/candles_feed.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kStiffnessColor{0xFFF5C75E};

// The stored lengths, each at least 1.
StiffnessConfig checkedConfig(StiffnessSettings& s) {
  using setting_checks::atLeast;
  constexpr IndicatorName kind = IndicatorName::stiffness;
  // `s` is a reference to the indicator's own settings, so the raised length is stored there too
  // and the settings agree with what the calculator uses. A length of 0 becomes 1 in both.
  s.movingAverageLength = atLeast(s.movingAverageLength, 1, kind, "movingAverageLength");
  s.stiffnessLength = atLeast(s.stiffnessLength, 1, kind, "stiffnessLength");
  s.stiffnessSmoothingLength = atLeast(s.stiffnessSmoothingLength, 1, kind, "stiffnessSmoothingLength");
  return StiffnessConfig{s.movingAverageLength, s.stiffnessLength, s.stiffnessSmoothingLength};
}

}  // namespace

StiffnessIndicator::StiffnessIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingStiffness> calculator)
    : IndicatorKind(IndicatorName::stiffness, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<StiffnessIndicator> StiffnessIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  // Both sides begin with lengths 100, 60 and 3, so they match even when no input changes them.
  return Indicator::create<StiffnessIndicator>(inputs, id, Settings{}, std::make_shared<RollingStiffness>());
}

std::vector<InputIndicator> StiffnessIndicator::defaultInputs() { return default_inputs::stiffness(); }

const StiffnessIndicator::Bindings& StiffnessIndicator::inputBindings() {
  // All three lengths go in together whichever one changed; the calculator compares them with its
  // own and rebuilds only the parts that differ.
  const After reconfigure = [](StiffnessIndicator& k) { k.calculator_->reconfigure(checkedConfig(k.settings_)); };
  static const Bindings table{
      bind("movingAverageLength", &Settings::movingAverageLength, reconfigure),
      bind("stiffnessLength", &Settings::stiffnessLength, reconfigure),
      bind("stiffnessSmoothingLength", &Settings::stiffnessSmoothingLength, reconfigure),
      bind("threshold", &Settings::threshold),
      bind("highlightThresholdCrossovers", &Settings::highlightThresholdCrossovers),
  };
  return table;
}

SharedColor StiffnessIndicator::getDefaultCurveColor(std::string_view curveName) const {
  return curveName == "Stiffness" ? kStiffnessColor : Indicator::getDefaultCurveColor(curveName);
}

PlotStyle StiffnessIndicator::getDefaultCurveStyle(std::string_view curveName) const {
  return curveName == "Stiffness" ? PlotStyle::histogram : PlotStyle::line;
}

std::vector<HLine> StiffnessIndicator::hlines() const {
  return {HLine(SharedColor(0xFFFF0000), "Threshold", settings_.threshold, true, HLineStyle::solid, 1)};
}

std::vector<Fill> StiffnessIndicator::fills() const {
  // The fill finds its edges by title, so these must stay the same as the curve's title in
  // `rowPlots` and the line's in `hlines`.
  return {Fill("Stiffness", "Threshold", std::nullopt, SharedColor(0x1A0EBB23), SharedColor(0x1AFF0000), false,
               settings_.highlightThresholdCrossovers, "Background Color")};
}

void StiffnessIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

bool StiffnessIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                      RowValues& out) {
  RollingStiffness& stiffness = *calculator_;
  stiffness.add(ValueInput{isNewCandle, feed[index].close()});
  // The value is absent while the windows fill, and the row is written all the same. With the
  // default lengths and no gaps, nothing can appear before candle 159: 100 closes for the first
  // bound and 59 more candles for the other bounds.
  out.set(0, {stiffness.currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool StiffnessIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  // Each candle is passed as a new one, since a pass over the history has no live updates.
  oneValuePass(*calculator_, feed, rows, [](const Candle& c) { return ValueInput{true, c.close()}; });
  return true;
}

PlotList StiffnessIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  // The same constant as the default curve colour, so the two cannot drift apart. There is a
  // single look, so the row number is not used.
  PlotLine line("Stiffness", std::nullopt, kStiffnessColor, 1.0, PlotStyle::histogram);
  line.barWidthRatio = 0.2;
  plots.emplace_back(std::move(line));
  return plots;
}

}  // namespace zedevid
