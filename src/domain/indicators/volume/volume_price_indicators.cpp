/*
 * Connects four volume and price calculators to the chart engine: three give one curve each, and
 * the on-balance volume one adds a moving average and Bollinger bands. A changed input is stored
 * in the settings, and a hook passes it on if the calculator depends on it; colours and widths
 * have no hook, as they matter to drawing only. Candles then go through the calculator in order,
 * singly or in a bulk pass, and come out as rows whose values must stand in the same order as the
 * plots. The hooks work on settings_, while the plots are described from drawn_. Resetting an
 * indicator also empties its calculator, so the candles have to be fed again from the oldest.
 */
#include "domain/indicators/volume/volume_price_indicators.h"

#include "domain/indicators/volatility/length_inputs.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

// ---- ChaikinMoneyFlow ----

ChaikinMoneyFlow::ChaikinMoneyFlow(std::int64_t id, Settings settings,
                                   std::shared_ptr<RollingChaikinMoneyFlow> calculator)
    : IndicatorKind(IndicatorName::chaikinMoneyFlow, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<ChaikinMoneyFlow> ChaikinMoneyFlow::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  // 20 is only the starting window; the length hook below replaces it through reconfigure().
  return Indicator::create<ChaikinMoneyFlow>(inputs, id, Settings{}, std::make_shared<RollingChaikinMoneyFlow>(20));
}

std::vector<InputIndicator> ChaikinMoneyFlow::defaultInputs() { return default_inputs::chaikinMoneyFlow(); }

const ChaikinMoneyFlow::Bindings& ChaikinMoneyFlow::inputBindings() {
  // The table is static, built on the first call and shared by all instances, which is why the
  // hook receives the indicator as an argument and captures nothing.
  static const Bindings table{
      bind("length", &Settings::length,
           [](ChaikinMoneyFlow& k) {
             // The checked length is written back first, so the settings and the calculator are
             // given the same number.
             k.settings_.length = checkedLength("Chaikin Money Flow", "length", k.settings_.length);
             k.calculator_->reconfigure(LengthConfig{k.settings_.length});
           }),
      bind("color", &Settings::color),
      bind("strokeWidth", &Settings::strokeWidth),
  };
  return table;
}

SharedColor ChaikinMoneyFlow::getDefaultCurveColor(std::string_view name) const {
  return name == "CMF" ? SharedColor(0xFF43A047) : Indicator::getDefaultCurveColor(name);
}

// The calculator carries its window from candle to candle; without the clear a recompute would
// start on top of the old bars.
void ChaikinMoneyFlow::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

bool ChaikinMoneyFlow::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                    RowValues& out) {
  calculator_->add(CandleInput{feed[index], isNewCandle});
  // While the calculator has no value the optional is empty, and the candle still gets a row.
  out.set(0, {calculator_->currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool ChaikinMoneyFlow::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  // Whole candles only, so each is passed as new and none replaces the one before it.
  oneValuePass(*calculator_, feed, rows, [](const Candle& c) { return CandleInput{c, true}; });
  return true;
}

PlotList ChaikinMoneyFlow::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  // Colour and width come from drawn_, not from settings_, which the input hooks write to.
  plots.emplace_back(PlotLine("CMF", std::nullopt, drawn_.color, drawn_.strokeWidth));
  return plots;
}

// ---- ChaikinOscillatorIndicator ----

ChaikinOscillatorIndicator::ChaikinOscillatorIndicator(std::int64_t id, Settings settings,
                                                       std::shared_ptr<RollingChaikinOscillator> calculator)
    : IndicatorKind(IndicatorName::chaikinOscillator, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<ChaikinOscillatorIndicator> ChaikinOscillatorIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  // The calculator starts with a fast length of 3 and a slow one of 10, in that order.
  return Indicator::create<ChaikinOscillatorIndicator>(inputs, id, Settings{},
                                                       std::make_shared<RollingChaikinOscillator>(3, 10));
}

std::vector<InputIndicator> ChaikinOscillatorIndicator::defaultInputs() { return default_inputs::chaikinOscillator(); }

const ChaikinOscillatorIndicator::Bindings& ChaikinOscillatorIndicator::inputBindings() {
  // Shared by both lengths: whichever changes, the two are checked and sent together, so the
  // calculator is not left with one new and one old length.
  const After reconfigure = [](ChaikinOscillatorIndicator& k) {
    Settings& s = k.settings_;
    s.fastLength = checkedLength("Chaikin Oscillator", "fastLength", s.fastLength);
    s.slowLength = checkedLength("Chaikin Oscillator", "slowLength", s.slowLength);
    k.calculator_->reconfigure(ChaikinOscillatorConfig{s.fastLength, s.slowLength});
  };
  static const Bindings table{
      bind("fastLength", &Settings::fastLength, reconfigure),
      bind("slowLength", &Settings::slowLength, reconfigure),
      bind("color", &Settings::color),
      bind("strokeWidth", &Settings::strokeWidth),
  };
  return table;
}

SharedColor ChaikinOscillatorIndicator::getDefaultCurveColor(std::string_view name) const {
  return name == "Chaikin Oscillator" ? SharedColor(0xFFEC407A) : Indicator::getDefaultCurveColor(name);
}

// A fixed reference level for an oscillator that moves to both sides of zero; no input changes it.
std::vector<HLine> ChaikinOscillatorIndicator::hlines() const {
  return {HLine(SharedColor(0xFF787B86), "Zero", 0.0, true, HLineStyle::dashed)};
}

void ChaikinOscillatorIndicator::resetState() {
  // Both averages depend on the bars before them, so they must be emptied before the candles are
  // fed again.
  calculator_->clear();
  Indicator::resetState();
}

bool ChaikinOscillatorIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                              PlotHistory&, RowValues& out) {
  // The flag tells the calculator whether this candle follows the newest one or replaces it, so it
  // has to be passed on unchanged.
  calculator_->add(CandleInput{feed[index], isNewCandle});
  out.set(0, {calculator_->currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool ChaikinOscillatorIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  oneValuePass(*calculator_, feed, rows, [](const Candle& c) { return CandleInput{c, true}; });
  return true;
}

PlotList ChaikinOscillatorIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  // The name is the same text that getDefaultCurveColor compares with; renaming one without the
  // other loses the default colour.
  plots.emplace_back(PlotLine("Chaikin Oscillator", std::nullopt, drawn_.color, drawn_.strokeWidth));
  return plots;
}

// ---- RollingVWAP ----

RollingVWAP::RollingVWAP(std::int64_t id, Settings settings, std::shared_ptr<RollingVwap> calculator)
    : IndicatorKind(IndicatorName::rollingVwap, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<RollingVWAP> RollingVWAP::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  // Starts with a window of 60 bars until the length hook sets another.
  return Indicator::create<RollingVWAP>(inputs, id, Settings{}, std::make_shared<RollingVwap>(60));
}

std::vector<InputIndicator> RollingVWAP::defaultInputs() { return default_inputs::rollingVwap(); }

const RollingVWAP::Bindings& RollingVWAP::inputBindings() {
  static const Bindings table{
      bind("rvwapLength", &Settings::rvwapLength,
           [](RollingVWAP& k) {
             // Drawn without a value; the calculator keeps its window.
             if (!isUsableLength("Rolling VWAP", "rvwapLength", k.settings_.rvwapLength)) return;
             // Unlike the other length hooks here, nothing is written back to the settings. The
             // length stays as entered, and calculateRow and calculateRowsPass test the drawn one
             // for themselves.
             k.calculator_->reconfigure(LengthConfig{k.settings_.rvwapLength});
           }),
      bind("rvwapStrokeWidth", &Settings::rvwapStrokeWidth),
      bind("rvwapColor", &Settings::rvwapColor),
  };
  return table;
}

void RollingVWAP::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

bool RollingVWAP::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                               RowValues& out) {
  std::optional<double> value;
  // The index is tested before the feed is touched. With a length of 0 or an index outside the
  // feed the calculator is not fed, and the row is written without a value.
  if (drawn_.rvwapLength >= 1 && index >= 0 && index < static_cast<std::int64_t>(feed.length())) {
    // Takes the feed and an index where the two Chaikin calculators take a single candle.
    calculator_->add(FeedIndexInput{feed, index, isNewCandle});
    value = calculator_->currentValue();
  }
  out.set(0, {value});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool RollingVWAP::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingVwap& vwap = *calculator_;
  // The length is the same for the whole pass, so it is tested once. The index needs no test here
  // because the pass itself walks the feed.
  const bool fed = drawn_.rvwapLength >= 1;
  candleRunsPass<1>(feed, rows, [&](std::int64_t index, const Candle&, RowRuns<1>& runs) {
    std::optional<double> value;
    if (fed) {
      vwap.add(FeedIndexInput{feed, index, true});
      value = vwap.currentValue();
    }
    // A row is added even when nothing was fed, so a length below 1 still gives one empty row per
    // candle, as calculateRow does.
    runs.add(0, {PlotHistory::bitsOf(value)});
  });
  return true;
}

PlotList RollingVWAP::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("VWAP", std::nullopt, drawn_.rvwapColor, drawn_.rvwapStrokeWidth));
  return plots;
}

// ---- OBVIndicator ----

namespace {

// Must equal the text of the input option exactly: the fill and both band plots compare maType
// with it, and a different spelling would hide them.
constexpr const char* kVolumePriceIndicatorsWithBands = "SMA + Bollinger Bands";

}  // namespace

OBVIndicator::OBVIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingOBV> calculator)
    : IndicatorKind(IndicatorName::onBalanceVolume, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<OBVIndicator> OBVIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  // The settings are read before the calculator exists, because its constructor takes the length,
  // kind and multiplier. The other indicators in this file start from fixed lengths instead.
  Settings s = settingsFrom(inputs);
  s.maLength = checkedLength("On Balance Volume", "maLength", s.maLength);
  auto calculator = std::make_shared<RollingOBV>(s.maLength, s.maType, s.bbMult);
  return Indicator::create<OBVIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> OBVIndicator::defaultInputs() { return default_inputs::onBalanceVolume(); }

const OBVIndicator::Bindings& OBVIndicator::inputBindings() {
  // Kind, length and multiplier go to the calculator as one set, whichever of the three changed.
  const After smoothing = [](OBVIndicator& k) {
    Settings& s = k.settings_;
    s.maLength = checkedLength("On Balance Volume", "maLength", s.maLength);
    k.calculator_->updateSmoothing(s.maLength, s.maType, s.bbMult);
  };
  // Only the three smoothing inputs have the hook; visibility, like colour and width, does not
  // alter the calculated values, so switching a curve off keeps its numbers.
  static const Bindings table{
      bind("maType", &Settings::maType, smoothing),
      bind("maLength", &Settings::maLength, smoothing),
      bind("bbMult", &Settings::bbMult, smoothing),
      bind("obvColor", &Settings::obvColor),
      bind("maColor", &Settings::maColor),
      bind("bbUpperColor", &Settings::bbUpperColor),
      bind("bbLowerColor", &Settings::bbLowerColor),
      bind("obvStrokeWidth", &Settings::obvStrokeWidth),
      bind("maStrokeWidth", &Settings::maStrokeWidth),
      bind("bbUpperStrokeWidth", &Settings::bbUpperStrokeWidth),
      bind("bbLowerStrokeWidth", &Settings::bbLowerStrokeWidth),
      bind("obvIsVisible", &Settings::obvIsVisible),
      bind("maIsVisible", &Settings::maIsVisible),
      bind("bbUpperIsVisible", &Settings::bbUpperIsVisible),
      bind("bbLowerIsVisible", &Settings::bbLowerIsVisible),
      bind("bbBgFillIsVisible", &Settings::bbBgFillIsVisible),
  };
  return table;
}

SharedColor OBVIndicator::getDefaultCurveColor(std::string_view name) const {
  // Only the moving average has its own default here; the other curves, the OBV line included,
  // fall back to the base class.
  return name == "OBV-based MA" ? SharedColor(0xFFFFEB3B) : Indicator::getDefaultCurveColor(name);
}

std::vector<Fill> OBVIndicator::fills() const {
  // The switch alone is not enough: with a plain average there are no bands to fill between. The
  // fill is returned even then, marked as not visible.
  const bool visible = settings_.bbBgFillIsVisible && settings_.maType == kVolumePriceIndicatorsWithBands;
  // The first two names must match the band plots in rowPlots.
  return {Fill("Upper Bollinger Band", "Lower Bollinger Band", SharedColor(0x194CAF50), std::nullopt, std::nullopt,
               false, visible, "Bollinger Bands Background Fill")};
}

void OBVIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool OBVIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  const ObvResult& r = calculator_->add(FeedIndexInput{feed, index, isNewCandle});
  // Column order is OBV, average, upper band, lower band, the same as in the bulk pass and in
  // rowPlots.
  out.set(0, {r.obv, r.smoothingMa, r.bbUpper, r.bbLower});
  return true;
}

bool OBVIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  // Without this an empty feed would ask the reader below for index -1.
  if (feed.isEmpty()) return true;
  // The last index is included, so 500 candles are read up to index 499.
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  // The rows a block at a time, in one run each.
  RowRuns<4> runs(rows);
  calculator_->addNewBars(
      feed.length(), [&candles](std::size_t) -> const Candle& { return candles.next(); },
      [&runs](std::size_t, double obv, rolling_detail::Maybe ma, rolling_detail::Maybe upper,
              rolling_detail::Maybe lower) {
        // OBV is a plain number on each bar, while the other three may be absent and are unwrapped
        // to optionals first.
        runs.add(0, {PlotHistory::bitsOf(obv), PlotHistory::bitsOf(ma.get()), PlotHistory::bitsOf(upper.get()),
                     PlotHistory::bitsOf(lower.get())});
      });
  // Writes out the rows still gathered after the last bar. The passes above get their runs from a
  // helper, but here they are made by hand.
  runs.flush();
  return true;
}

PlotList OBVIndicator::rowPlots(std::uint32_t) const {
  const Settings& s = drawn_;
  // The four plots are listed whatever the kind, and those that do not apply are hidden, not left
  // out, so the columns keep their places. With "None" only the OBV line can show; with another
  // kind without bands the average can show too.
  const bool bands = s.maType == kVolumePriceIndicatorsWithBands;
  PlotList plots;
  plots.reserve(4);
  plots.emplace_back(PlotLine("OBV", std::nullopt, s.obvColor, s.obvStrokeWidth, PlotStyle::line, s.obvIsVisible));
  plots.emplace_back(PlotLine("OBV-based MA", std::nullopt, s.maColor, s.maStrokeWidth, PlotStyle::line,
                              s.maIsVisible && s.maType != "None"));
  plots.emplace_back(PlotLine("Upper Bollinger Band", std::nullopt, s.bbUpperColor, s.bbUpperStrokeWidth,
                              PlotStyle::line, s.bbUpperIsVisible && bands));
  plots.emplace_back(PlotLine("Lower Bollinger Band", std::nullopt, s.bbLowerColor, s.bbLowerStrokeWidth,
                              PlotStyle::line, s.bbLowerIsVisible && bands));
  return plots;
}

}  // namespace zedevid
