/*
 * Connects the saved inputs, the rolling calculator and the plotted pane of this indicator. `make`
 * turns the inputs into settings and builds the calculator from them; later changes of the length
 * or the source reach it through the callbacks in the bindings table. Both the row-by-row path and
 * the whole-feed pass push candles into that one calculator, which carries state from candle to
 * candle, so they have to arrive in feed order. The levels and the fill come from the settings
 * alone and need no candles.
 */
#include "domain/indicators/oscillators/mfi_indicator.h"

#include "domain/indicators/oscillators/oscillator_levels.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

MFIIndicator::MFIIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingMoneyFlowIndex> calculator)
    : IndicatorKind(IndicatorName::mfi, IndicatorPosition::notOnTheChart, id, std::move(settings),
                    std::move(calculator)) {}

std::unique_ptr<MFIIndicator> MFIIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  // Checks the inputs as they were stored, before the length is clamped below.
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::mfi);
  Settings s = settingsFrom(inputs);
  // A stored length below 1 would size an empty window; the calculator takes 1, and so does the field.
  s.length = clampLength(s.length);
  // Built from the clamped settings, so the window and `s.length` agree from the start.
  auto calculator = std::make_shared<RollingMoneyFlowIndex>(s.source, s.length);
  return Indicator::create<MFIIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> MFIIndicator::defaultInputs() { return default_inputs::mfi(); }

const MFIIndicator::Bindings& MFIIndicator::inputBindings() {
  // Built once on the first call and shared by every instance, so the callbacks capture nothing
  // and get their indicator as `k`. They read the new value from `settings_`, which must be stored
  // before they run.
  static const Bindings table{
      bindVisibility(),
      bind("length", &Settings::length,
           [](MFIIndicator& k) { k.calculator_->reconfigure(LengthConfig{k.settings_.length}); }),
      bind("source", &Settings::source,
           [](MFIIndicator& k) {
             // Flows already in the window were priced from the old source and must not mix with
             // new ones, hence the clear after the switch.
             k.calculator_->setSource(k.settings_.source);
             k.calculator_->clear();
           }),
      bind("mfiColor", &Settings::mfiColor),
      bind("mfiStrokeWidth", &Settings::mfiStrokeWidth),
      bind("mfiIsVisible", &Settings::mfiIsVisible),
      bind("mfiStyle", &Settings::mfiStyle),
      bind("overboughtColor", &Settings::overboughtColor),
      bind("middleBandColor", &Settings::middleBandColor),
      bind("oversoldColor", &Settings::oversoldColor),
      bind("overboughtLevel", &Settings::overboughtLevel),
      bind("middleBandLevel", &Settings::middleBandLevel),
      bind("oversoldLevel", &Settings::oversoldLevel),
      bind("overboughtIsVisible", &Settings::overboughtIsVisible),
      bind("middleBandIsVisible", &Settings::middleBandIsVisible),
      bind("oversoldIsVisible", &Settings::oversoldIsVisible),
      bind("overboughtStrokeWidth", &Settings::overboughtStrokeWidth),
      bind("middleBandStrokeWidth", &Settings::middleBandStrokeWidth),
      bind("oversoldStrokeWidth", &Settings::oversoldStrokeWidth),
      bind("overboughtStyle", &Settings::overboughtStyle),
      bind("middleBandStyle", &Settings::middleBandStyle),
      bind("oversoldStyle", &Settings::oversoldStyle),
      bind("bgFillColor", &Settings::bgFillColor),
      bind("bgFillIsVisible", &Settings::bgFillIsVisible),
  };
  return table;
}

std::vector<HLine> MFIIndicator::hlines() const {
  using oscillator_levels::level;
  const Settings& s = settings_;
  return {level(s.overboughtColor, "Overbought", s.overboughtLevel, s.overboughtIsVisible, s.overboughtStyle,
                s.overboughtStrokeWidth),
          level(s.middleBandColor, "Middle Band", s.middleBandLevel, s.middleBandIsVisible, s.middleBandStyle,
                s.middleBandStrokeWidth),
          level(s.oversoldColor, "Oversold", s.oversoldLevel, s.oversoldIsVisible, s.oversoldStyle,
                s.oversoldStrokeWidth)};
}

std::vector<Fill> MFIIndicator::fills() const {
  const Settings& s = settings_;
  // The two names are the titles given in `hlines`; renaming a level there means renaming it here.
  return {Fill("Overbought", "Oversold", s.bgFillColor, std::nullopt, std::nullopt, false, s.bgFillIsVisible,
               "Background")};
}

void MFIIndicator::resetState() {
  // The calculator has to be emptied along with the base state, or the next run would start with
  // the old window and reference price.
  Indicator::resetState();
  calculator_->clear();
}

bool MFIIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  // With `isNewCandle` false the calculator replaces its newest candle instead of adding one.
  // Flows totalling 400, of which 300 came on rises, give 75; a full window that neither rose nor
  // fell gives 50.
  out.set(0, {calculator_->add(FeedIndexInput{feed, index, isNewCandle})});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool MFIIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  candleRunsPass<1>(feed, rows, [&](std::int64_t index, const Candle&, RowRuns<1>& runs) {
    // Each candle is fed once, as a new one. Column 0 is the same column that `calculateRow` sets.
    runs.add(0, {PlotHistory::bitsOf(calculator_->add(FeedIndexInput{feed, index, true}))});
  });
  return true;
}

PlotList MFIIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  // The title has to match the one in `availableCurveNames`. The row number is ignored because all
  // rows share one look.
  plots.emplace_back(PlotLine("MFI", std::nullopt, drawn_.mfiColor, drawn_.mfiStrokeWidth, drawn_.mfiStyle, drawn_.mfiIsVisible));
  return plots;
}

}  // namespace zedevid
