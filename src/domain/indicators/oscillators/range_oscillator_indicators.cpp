/*
 * Runs three range oscillators: the stochastic of the price, the stochastic of its RSI, and
 * Williams %R. Each hands its candles to one rolling calculator and writes the readings as a row,
 * either for a single candle, which may replace the newest, or for the whole feed in gathered
 * runs. The callbacks in the binding tables keep the calculator in line with the settings, by
 * reconfiguring it for a length and clearing it for a price source. A reset clears the calculator
 * along with the base state, so that a recalculation does not build on old bars.
 */
#include "domain/indicators/oscillators/range_oscillator_indicators.h"

#include "domain/candles/candles_feed.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kLevelGrey{0xFF787B86};
// The same grey at an alpha of 0x80, 128 of 255, so the middle level is about half as strong as
// the outer ones.
constexpr SharedColor kMiddleGrey{0x80787B86};

// The titles given here are the names by which `fills` refers to the levels, so a renamed level
// has to be renamed there too.
HLine dashedLevel(SharedColor color, SharedText title, double value) {
  return HLine(color, std::move(title), value, true, HLineStyle::dashed, 1);
}

}  // namespace

// ---- StochasticIndicator ----

StochasticIndicator::StochasticIndicator(std::int64_t id, Settings settings,
                                         std::shared_ptr<RollingStochastic> calculator)
    : IndicatorKind(IndicatorName::stochastic, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

// The calculator starts with fixed lengths and the settings with their defaults, and the two have
// to agree: until an input callback runs, nothing here brings them together.
std::unique_ptr<StochasticIndicator> StochasticIndicator::make(std::int64_t id,
                                                               const std::vector<InputIndicator>& inputs) {
  return Indicator::create<StochasticIndicator>(inputs, id, Settings{}, std::make_shared<RollingStochastic>(14, 1, 3));
}

std::vector<InputIndicator> StochasticIndicator::defaultInputs() { return default_inputs::stochastic(); }

const StochasticIndicator::Bindings& StochasticIndicator::inputBindings() {
  // The inputs have no bounds: a length below 1 is taken as 1, with the load warning.
  const After reconfigure = [](StochasticIndicator& k) {
    using setting_checks::checkedLength;
    // A reference, because the corrected lengths are written back: a `kLength` of 0 becomes 1 in
    // the settings as well as in the calculator. All three are checked whichever one changed.
    Settings& s = k.settings_;
    s.kLength = checkedLength(s.kLength, IndicatorName::stochastic, "kLength");
    s.kSmoothing = checkedLength(s.kSmoothing, IndicatorName::stochastic, "kSmoothing");
    s.dSmoothing = checkedLength(s.dSmoothing, IndicatorName::stochastic, "dSmoothing");
    // The fields go in by position with the %D smoothing first. They are taken from ints of like
    // meaning, so a wrong order would compile unnoticed.
    k.calculator_->reconfigure(StochasticConfig{s.dSmoothing, s.kLength, s.kSmoothing});
  };
  // One table for all instances, built on the first call; the callbacks get their indicator as an
  // argument.
  static const Bindings table{
      bindVisibility(),
      bind("kLength", &Settings::kLength, reconfigure),
      bind("kSmoothing", &Settings::kSmoothing, reconfigure),
      bind("dSmoothing", &Settings::dSmoothing, reconfigure),
  };
  return table;
}

// These are the colours `rowPlots` gives the two curves, so a change has to be made in both
// places. Other names go to the base class.
SharedColor StochasticIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "%K") return SharedColor(0xFF2962FF);
  if (curveName == "%D") return SharedColor(0xFFFF6D00);
  return Indicator::getDefaultCurveColor(curveName);
}

void StochasticIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

bool StochasticIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                       RowValues& out) {
  const Candle& c = feed[index];
  RollingStochastic& stochastic = *calculator_;
  // With `isNewCandle` false, the input stands for the newest bar again instead of adding one. `k`
  // and `d` are read after it, so they belong to this candle.
  stochastic.add(HighLowCloseInput{c.close(), c.high(), isNewCandle, c.low()});
  out.set(0, {stochastic.k(), stochastic.d()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool StochasticIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingStochastic& stochastic = *calculator_;
  // The template argument is the number of cells per row and has to match the values added and the
  // plots.
  candleRunsPass<2>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<2>& runs) {
    stochastic.add(HighLowCloseInput{c.close(), c.high(), true, c.low()});
    // `bitsOf` takes the optional itself, so a reading still missing during the warm-up goes into
    // the column as absent, not as zero.
    runs.add(0, {PlotHistory::bitsOf(stochastic.k()), PlotHistory::bitsOf(stochastic.d())});
  });
  return true;
}

PlotList StochasticIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("%K", std::nullopt, SharedColor(0xFF2962FF), 0.0));
  plots.emplace_back(PlotLine("%D", std::nullopt, SharedColor(0xFFFF6D00), 0.0));
  return plots;
}

// ---- StochasticRSIIndicator ----

StochasticRSIIndicator::StochasticRSIIndicator(std::int64_t id, Settings settings,
                                               std::shared_ptr<RollingStochasticRsi> calculator)
    : IndicatorKind(IndicatorName::stochasticRsi, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

// The settings are read from the saved inputs before the calculator is built, so it starts with
// the right lengths and does not depend on a later callback for them.
std::unique_ptr<StochasticRSIIndicator> StochasticRSIIndicator::make(std::int64_t id,
                                                                     const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::stochasticRsi);
  const Settings s = settingsFrom(inputs);
  // The four lengths go in by position: %D smoothing, %K smoothing, RSI length, stochastic length.
  auto calculator = std::make_shared<RollingStochasticRsi>(s.dSmoothing, s.kSmoothing, s.rsiLength, s.stochLength);
  return Indicator::create<StochasticRSIIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> StochasticRSIIndicator::defaultInputs() { return default_inputs::stochasticRsi(); }

const StochasticRSIIndicator::Bindings& StochasticRSIIndicator::inputBindings() {
  // A change of any one length passes on all four, so the calculator is configured as a whole.
  const After reconfigure = [](StochasticRSIIndicator& k) {
    const Settings& s = k.settings_;
    k.calculator_->reconfigure(StochasticRsiConfig{s.dSmoothing, s.kSmoothing, s.rsiLength, s.stochLength});
  };
  static const Bindings table{
      bind("rsiLength", &Settings::rsiLength, reconfigure),
      bind("stochLength", &Settings::stochLength, reconfigure),
      bind("kSmoothing", &Settings::kSmoothing, reconfigure),
      bind("dSmoothing", &Settings::dSmoothing, reconfigure),
      // RSI values of another price cannot be ranged with the held ones.
      bind("source", &Settings::source, [](StochasticRSIIndicator& k) { k.calculator_->clear(); }),
      bind("kColor", &Settings::kColor),
      bind("dColor", &Settings::dColor),
      bind("kStrokeWidth", &Settings::kStrokeWidth),
      bind("dStrokeWidth", &Settings::dStrokeWidth),
      bind("kIsVisible", &Settings::kIsVisible),
      bind("dIsVisible", &Settings::dIsVisible),
  };
  return table;
}

SharedColor StochasticRSIIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "K") return SharedColor(0xFF2962FF);
  if (curveName == "D") return SharedColor(0xFFFF6D00);
  return Indicator::getDefaultCurveColor(curveName);
}

// The levels lie on a scale of 0 to 100, with the outer two equally far, 30, from the middle.
std::vector<HLine> StochasticRSIIndicator::hlines() const {
  return {dashedLevel(kLevelGrey, "Upper Band", 80.0), dashedLevel(kMiddleGrey, "Middle Band", 50.0),
          dashedLevel(kLevelGrey, "Lower Band", 20.0)};
}

// Shades the area between the two outer levels, found by title. The alpha 0x19 is 25 of 255, about
// a tenth, so the curves stay visible through it.
std::vector<Fill> StochasticRSIIndicator::fills() const {
  return {Fill("Upper Band", "Lower Band", SharedColor(0x192196F3), std::nullopt, std::nullopt, false, true,
               "Background")};
}

void StochasticRSIIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool StochasticRSIIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                          PlotHistory&, RowValues& out) {
  RollingStochasticRsi& stochastic = *calculator_;
  // The candle enters as one price, without its high and low: the range is taken over RSI values.
  // The flag comes first in `ValueInput`.
  stochastic.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  out.set(0, {stochastic.k(), stochastic.d()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool StochasticRSIIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingStochasticRsi& stochastic = *calculator_;
  // Read once, as the source is the same for the whole pass; it comes from `drawn_`, as in
  // `calculateRow`, so both ways use the same price.
  const CandleSource source = drawn_.source;
  candleRunsPass<2>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<2>& runs) {
    stochastic.add(ValueInput{true, c.getSourceValue(source)});
    runs.add(0, {PlotHistory::bitsOf(stochastic.k()), PlotHistory::bitsOf(stochastic.d())});
  });
  return true;
}

// K comes before D, as in the rows.
PlotList StochasticRSIIndicator::rowPlots(std::uint32_t) const {
  const Settings& d = drawn_;
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("K", std::nullopt, d.kColor, d.kStrokeWidth, PlotStyle::line, d.kIsVisible));
  plots.emplace_back(PlotLine("D", std::nullopt, d.dColor, d.dStrokeWidth, PlotStyle::line, d.dIsVisible));
  return plots;
}

// ---- WilliamsRIndicator ----

WilliamsRIndicator::WilliamsRIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingWilliamsR> calculator)
    : IndicatorKind(IndicatorName::williamsR, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

// As for the stochastic RSI, the saved length is known before the calculator is made.
std::unique_ptr<WilliamsRIndicator> WilliamsRIndicator::make(std::int64_t id,
                                                             const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::williamsR);
  const Settings s = settingsFrom(inputs);
  return Indicator::create<WilliamsRIndicator>(inputs, id, s, std::make_shared<RollingWilliamsR>(s.length));
}

std::vector<InputIndicator> WilliamsRIndicator::defaultInputs() { return default_inputs::williamsR(); }

const WilliamsRIndicator::Bindings& WilliamsRIndicator::inputBindings() {
  // A new length needs a new configuration. A new source leaves the length as it is, but readings
  // of the old price must not be continued, so the calculator is only cleared.
  static const Bindings table{
      bind("length", &Settings::length,
           [](WilliamsRIndicator& k) { k.calculator_->reconfigure(LengthConfig{k.settings_.length}); }),
      bind("source", &Settings::source, [](WilliamsRIndicator& k) { k.calculator_->clear(); }),
      bind("rColor", &Settings::rColor),
      bind("rStrokeWidth", &Settings::rStrokeWidth),
      bind("rIsVisible", &Settings::rIsVisible),
  };
  return table;
}

// Williams %R runs from -100 at the window's low to 0 at its high, so the upper level is the one
// nearer zero. With a high of 110, a low of 100 and a price of 108 it is -(110 - 108) / 10 * 100 =
// -20, right on the upper level.
std::vector<HLine> WilliamsRIndicator::hlines() const {
  return {dashedLevel(kLevelGrey, "Upper Band", -20.0), dashedLevel(kMiddleGrey, "Middle Band", -50.0),
          dashedLevel(kLevelGrey, "Lower Band", -80.0)};
}

std::vector<Fill> WilliamsRIndicator::fills() const {
  return {Fill("Upper Band", "Lower Band", SharedColor(0x197E57C2), std::nullopt, std::nullopt, false, true,
               "Background")};
}

void WilliamsRIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool WilliamsRIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                      RowValues& out) {
  const Candle& c = feed[index];
  // The chosen source takes the place of the close only; the range still comes from the candle's
  // high and low. `add` returns the reading for this candle, so no getter is called afterwards.
  out.set(0, {calculator_->add(HighLowCloseInput{c.getSourceValue(drawn_.source), c.high(), isNewCandle, c.low()})});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool WilliamsRIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const CandleSource source = drawn_.source;
  candleRunsPass<1>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<1>& runs) {
    // The flag is true throughout, since the pass gives the calculator each candle as a new bar.
    const std::optional<double> r = calculator_->add(HighLowCloseInput{c.getSourceValue(source), c.high(), true, c.low()});
    runs.add(0, {PlotHistory::bitsOf(r)});
  });
  return true;
}

// One plot for the single cell of a row; its colour, width and visibility come from `drawn_`.
PlotList WilliamsRIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(
      PlotLine("%R", std::nullopt, drawn_.rColor, drawn_.rStrokeWidth, PlotStyle::line, drawn_.rIsVisible));
  return plots;
}

}  // namespace zedevid
