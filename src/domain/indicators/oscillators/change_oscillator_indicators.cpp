#include "domain/indicators/oscillators/change_oscillator_indicators.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/one_line_pass.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kGrey{0xFF787B86};
constexpr SharedColor kHalfGrey{0x80787B86};

}  // namespace

// ---- TSIIndicator ----

TSIIndicator::TSIIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingTsi> calculator)
    : IndicatorKind(IndicatorName::tsi, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<TSIIndicator> TSIIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::tsi);
  const Settings s = settingsFrom(inputs);
  return Indicator::create<TSIIndicator>(
      inputs, id, s, std::make_shared<RollingTsi>(s.longLength, s.shortLength, s.signalLength));
}

std::vector<InputIndicator> TSIIndicator::defaultInputs() { return default_inputs::tsi(); }

const TSIIndicator::Bindings& TSIIndicator::inputBindings() {
  const After reconfigure = [](TSIIndicator& k) {
    const Settings& s = k.settings_;
    k.calculator_->reconfigure(TsiConfig{s.longLength, s.shortLength, s.signalLength});
  };
  static const Bindings table{
      bind("longLength", &Settings::longLength, reconfigure),
      bind("shortLength", &Settings::shortLength, reconfigure),
      bind("signalLength", &Settings::signalLength, reconfigure),
      bind("source", &Settings::source, [](TSIIndicator& k) { k.calculator_->clear(); }),
      bind("tsiColor", &Settings::tsiColor),
      bind("signalColor", &Settings::signalColor),
      bind("tsiStrokeWidth", &Settings::tsiStrokeWidth),
      bind("signalStrokeWidth", &Settings::signalStrokeWidth),
      bind("tsiIsVisible", &Settings::tsiIsVisible),
      bind("signalIsVisible", &Settings::signalIsVisible),
  };
  return table;
}

SharedColor TSIIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "TSI") return SharedColor(0xFF2962FF);
  if (curveName == "Signal") return SharedColor(0xFFE91E63);
  return Indicator::getDefaultCurveColor(curveName);
}

std::vector<HLine> TSIIndicator::hlines() const {
  return {HLine(SharedColor(0xFF00796B), "Overbought Level", 40.0, true, HLineStyle::dotted, 1),
          HLine(SharedColor(0xFF989898), "Zero Level", 0.0, true, HLineStyle::dotted, 1),
          HLine(SharedColor(0xFFF57F17), "Oversold Level", -40.0, true, HLineStyle::dotted, 1)};
}

std::vector<Fill> TSIIndicator::fills() const {
  return {Fill("Overbought Level", "Oversold Level", SharedColor(0x0D9C27B0), std::nullopt, std::nullopt, false, true,
               "Middle Zone"),
          Fill("TSI", "Signal", SharedColor(0x2B2196F3), std::nullopt, std::nullopt, false, true, "Ribbon")};
}

void TSIIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool TSIIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  RollingTsi& tsi = *calculator_;
  tsi.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  out.set(0, {tsi.tsi(), tsi.signal()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool TSIIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingTsi& tsi = *calculator_;
  const CandleSource source = drawn_.source;
  candleRunsPass<2>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<2>& runs) {
    tsi.add(ValueInput{true, c.getSourceValue(source)});
    runs.add(0, {PlotHistory::bitsOf(tsi.tsi()), PlotHistory::bitsOf(tsi.signal())});
  });
  return true;
}

PlotList TSIIndicator::rowPlots(std::uint32_t) const {
  const Settings& d = drawn_;
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("TSI", std::nullopt, d.tsiColor, d.tsiStrokeWidth, PlotStyle::line, d.tsiIsVisible));
  plots.emplace_back(
      PlotLine("Signal", std::nullopt, d.signalColor, d.signalStrokeWidth, PlotStyle::line, d.signalIsVisible));
  return plots;
}

// ---- ChandeMOIndicator ----

ChandeMOIndicator::ChandeMOIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingChandeMO> calculator)
    : IndicatorKind(IndicatorName::chandeMo, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<ChandeMOIndicator> ChandeMOIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::chandeMo);
  const Settings s = settingsFrom(inputs);
  return Indicator::create<ChandeMOIndicator>(inputs, id, s, std::make_shared<RollingChandeMO>(s.length));
}

std::vector<InputIndicator> ChandeMOIndicator::defaultInputs() { return default_inputs::chandeMo(); }

const ChandeMOIndicator::Bindings& ChandeMOIndicator::inputBindings() {
  static const Bindings table{
      bind("length", &Settings::length,
           [](ChandeMOIndicator& k) { k.calculator_->reconfigure(LengthConfig{k.settings_.length}); }),
      bind("source", &Settings::source, [](ChandeMOIndicator& k) { k.calculator_->clear(); }),
      bind("cmoColor", &Settings::cmoColor),
      bind("cmoStrokeWidth", &Settings::cmoStrokeWidth),
      bind("cmoIsVisible", &Settings::cmoIsVisible),
  };
  return table;
}

SharedColor ChandeMOIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "Chande MO") return SharedColor(0xFF2962FF);
  return Indicator::getDefaultCurveColor(curveName);
}

std::vector<HLine> ChandeMOIndicator::hlines() const {
  return {HLine(kHalfGrey, "Zero Line", 0.0, true, HLineStyle::dashed, 1)};
}

void ChandeMOIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool ChandeMOIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                     RowValues& out) {
  out.set(0, {calculator_->add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)})});
  return true;
}

bool ChandeMOIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  oneLinePass(*calculator_, feed, drawn_.source, rows);
  return true;
}

PlotList ChandeMOIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("Chande MO", std::nullopt, drawn_.cmoColor, drawn_.cmoStrokeWidth, PlotStyle::line,
                              drawn_.cmoIsVisible));
  return plots;
}

// ---- FisherTransformIndicator ----

FisherTransformIndicator::FisherTransformIndicator(std::int64_t id, Settings settings,
                                                   std::shared_ptr<RollingFisherTransform> calculator)
    : IndicatorKind(IndicatorName::fisherTransform, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<FisherTransformIndicator> FisherTransformIndicator::make(std::int64_t id,
                                                                         const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::fisherTransform);
  const Settings s = settingsFrom(inputs);
  return Indicator::create<FisherTransformIndicator>(inputs, id, s,
                                                     std::make_shared<RollingFisherTransform>(s.length));
}

std::vector<InputIndicator> FisherTransformIndicator::defaultInputs() { return default_inputs::fisherTransform(); }

const FisherTransformIndicator::Bindings& FisherTransformIndicator::inputBindings() {
  static const Bindings table{
      bindVisibility(),
      bind("length", &Settings::length,
           [](FisherTransformIndicator& k) { k.calculator_->reconfigure(LengthConfig{k.settings_.length}); }),
      bind("source", &Settings::source, [](FisherTransformIndicator& k) { k.calculator_->clear(); }),
      bind("Color Bars", &Settings::colorBars),
  };
  return table;
}

SharedColor FisherTransformIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "FisherTransform") return SharedColor(0xFF4CAF50);
  if (curveName == "Signal") return kGrey;
  return Indicator::getDefaultCurveColor(curveName);
}

std::vector<HLine> FisherTransformIndicator::hlines() const {
  return {HLine(kHalfGrey, "Upper Level", 1.5, true, HLineStyle::dashed, 1),
          HLine(kHalfGrey, "Zero Line", 0.0, true, HLineStyle::dashed, 1),
          HLine(kHalfGrey, "Lower Level", -1.5, true, HLineStyle::dashed, 1)};
}

void FisherTransformIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Rows: 0 neither above nor below its trigger (grey), 1 above (green), 2 below (red).
bool FisherTransformIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                            PlotHistory&, RowValues& out) {
  // The candle being computed: a newer one would put the next bar's price into this bar's value.
  RollingFisherTransform& fisher = *calculator_;
  fisher.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  const std::optional<double> f = fisher.fisher();
  const std::optional<double> t = fisher.trigger();
  std::uint32_t row = 0;
  if (f && t) {
    if (*f > *t) row = 1;
    if (*f < *t) row = 2;
  }
  out.set(row, {f, t, std::nullopt});
  return true;
}

// As `calculateRow` on every candle. The rows differ only in their colours, so blocks of candles go
// in at once whatever their rows.
bool FisherTransformIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  RollingFisherTransform& fisher = *calculator_;
  const CandleSource source = drawn_.source;
  constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
  RowBlocks<3> blocks(rows);
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  for (std::size_t i = feed.length(); i != 0; --i) {
    const Candle& c = candles.next();
    CandlesFeed::readAheadOf(c);
    fisher.add(ValueInput{true, c.getSourceValue(source)});
    const std::optional<double> f = fisher.fisher();
    const std::optional<double> t = fisher.trigger();
    std::uint32_t row = 0;
    if (f && t) {
      if (*f > *t) row = 1;
      if (*f < *t) row = 2;
    }
    blocks.add(row, {PlotHistory::bitsOf(f), PlotHistory::bitsOf(t), kAbsent});
  }
  blocks.flush();
  return true;
}

PlotList FisherTransformIndicator::rowPlots(std::uint32_t row) const {
  const SharedColor color = row == 1 ? SharedColor(0xFF4CAF50) : row == 2 ? SharedColor(0xFFFF5252) : kGrey;
  PlotList plots;
  plots.reserve(3);
  plots.emplace_back(PlotLine("FisherTransform", std::nullopt, color, 2.0));
  plots.emplace_back(PlotLine("Signal", std::nullopt, kGrey, 1.0));
  plots.emplace_back(
      PlotLine("Bar Color", std::nullopt, drawn_.colorBars ? color : SharedColor(), 1.0, PlotStyle::line, false));
  return plots;
}

// ---- AroonIndicator ----

AroonIndicator::AroonIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingAroon> calculator)
    : IndicatorKind(IndicatorName::aroon, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<AroonIndicator> AroonIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::aroon);
  const Settings s = settingsFrom(inputs);
  return Indicator::create<AroonIndicator>(inputs, id, s, std::make_shared<RollingAroon>(s.length));
}

std::vector<InputIndicator> AroonIndicator::defaultInputs() { return default_inputs::aroon(); }

const AroonIndicator::Bindings& AroonIndicator::inputBindings() {
  static const Bindings table{
      bindVisibility(),
      bind("length", &Settings::length,
           [](AroonIndicator& k) { k.calculator_->reconfigure(LengthConfig{k.settings_.length}); }),
      bind("aroonUpStrokeWidth", &Settings::aroonUpStrokeWidth),
      bind("aroonDownStrokeWidth", &Settings::aroonDownStrokeWidth),
      bind("aroonUpColor", &Settings::aroonUpColor),
      bind("aroonDownColor", &Settings::aroonDownColor),
  };
  return table;
}

SharedColor AroonIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "Aroon Up") return SharedColor(0xFFFB8C00);
  if (curveName == "Aroon Down") return SharedColor(0xFF2962FF);
  return Indicator::getDefaultCurveColor(curveName);
}

std::vector<HLine> AroonIndicator::hlines() const {
  return {HLine(kGrey, "Upper Band", 70.0, true, HLineStyle::dashed, 1),
          HLine(kGrey, "Lower Band", 30.0, true, HLineStyle::dashed, 1)};
}

void AroonIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool AroonIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                  RowValues& out) {
  const Candle& c = feed[index];
  RollingAroon& aroon = *calculator_;
  aroon.add(HighLowInput{c.high(), isNewCandle, c.low()});
  out.set(0, {aroon.aroonUp(), aroon.aroonDown()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool AroonIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingAroon& aroon = *calculator_;
  candleRunsPass<2>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<2>& runs) {
    aroon.add(HighLowInput{c.high(), true, c.low()});
    runs.add(0, {PlotHistory::bitsOf(aroon.aroonUp()), PlotHistory::bitsOf(aroon.aroonDown())});
  });
  return true;
}

PlotList AroonIndicator::rowPlots(std::uint32_t) const {
  const Settings& d = drawn_;
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("Aroon Up", std::nullopt, d.aroonUpColor, d.aroonUpStrokeWidth));
  plots.emplace_back(PlotLine("Aroon Down", std::nullopt, d.aroonDownColor, d.aroonDownStrokeWidth));
  return plots;
}

}  // namespace zedevid
