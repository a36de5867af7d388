/*
 * Wraps eight moving-average calculators as chart indicators that each draw one overlay line.
 * make() warns about inputs outside their bounds and builds the calculator, and the binding table
 * ties input titles to settings, with a callback where the calculator or a limit is concerned.
 * Values flow from a candle through the calculator into slot 0 of a row, one candle at a time in
 * calculateRow() or over the whole feed in calculateRowsPass(); the two have to agree. rowPlots()
 * supplies only the look of the line. Callbacks work on settings_, while calculation and drawing
 * read drawn_.
 */
#include "domain/indicators/trend/single_line_average_indicators.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "domain/indicators/one_line_pass.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

using setting_checks::atLeast;

// Builds the one-element list that every rowPlots() here returns. They all pass an empty value, as
// the numbers travel through the row slots; style and visibility fall back to a plain visible line
// for indicators without such settings.
PlotList oneLine(SharedText title, std::optional<double> value, SharedColor color, double strokeWidth,
                 PlotStyle style = PlotStyle::line, bool isVisible = true) {
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine(std::move(title), value, color, strokeWidth, style, isVisible));
  return plots;
}

}  // namespace

// ---- WMAIndicator ----

WMAIndicator::WMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingWMA> calculator)
    : IndicatorKind(IndicatorName::wma, IndicatorPosition::overlayOnTheChart, id, settings, std::move(calculator)) {}

// Limits the length before the calculator is built, so that the settings and the window start out
// with the same value. The warning comes first and looks at the inputs as given.
std::unique_ptr<WMAIndicator> WMAIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::wma);
  Settings s = settingsFrom(inputs);
  s.length = atLeast(s.length, 1, IndicatorName::wma, "length");
  auto calculator = std::make_shared<RollingWMA>(s.length);
  return Indicator::create<WMAIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> WMAIndicator::defaultInputs() { return default_inputs::wma(); }

// The table is static and its callbacks capture nothing, so one copy serves all instances and each
// callback receives its own indicator as k.
const WMAIndicator::Bindings& WMAIndicator::inputBindings() {
  static const Bindings table{
      bind("length", &Settings::length,
           [](WMAIndicator& k) {
             // The limited length is written back first, so the calculator is never given a length
             // that the settings do not show.
             k.settings_.length = atLeast(k.settings_.length, 1, IndicatorName::wma, "length");
             k.calculator_->reconfigure(LengthConfig{k.settings_.length});
           }),
      // Prices of another source cannot share a window with the held ones.
      bind("source", &Settings::source, [](WMAIndicator& k) { k.calculator_->clear(); }),
      bind("offset", &Settings::offset),
      bind("wmaColor", &Settings::color),
      bind("wmaStrokeWidth", &Settings::strokeWidth),
      bind("wmaIsVisible", &Settings::isVisible),
      bind("wmaStyle", &Settings::style),
  };
  return table;
}

// The offset does not enter the calculator, which is why its binding has no callback; it is
// reported here for one curve. With an offset of 3, "WMA" gives 3 and "wma" gives 0, since the
// comparison is case-sensitive.
std::int64_t WMAIndicator::getOffsetForCurve(std::string_view curveName) const {
  return curveName == "WMA" ? settings_.offset : 0;
}

// Resetting the base state alone would leave the old window in the calculator, and the first
// values of the next run would mix in earlier prices.
void WMAIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool WMAIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                               RowValues& out) {
  RollingWMA& wma = *calculator_;
  // The flag is passed on as it came, so the calculator can tell a live update of the newest
  // candle from a new candle.
  wma.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  out.set(0, {wma.currentValue()});
  return true;
}

// Has to match calculateRow() candle for candle, so it uses the same calculator and the same drawn
// source.
bool WMAIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  oneLinePass(*calculator_, feed, drawn_.source, rows);
  return true;
}

// The unnamed argument is ignored because the look does not vary from row to row.
PlotList WMAIndicator::rowPlots(std::uint32_t) const {
  return oneLine("WMA", std::nullopt, drawn_.color, drawn_.strokeWidth, drawn_.style, drawn_.isVisible);
}

// ---- LSMAIndicator ----

LSMAIndicator::LSMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingLsma> calculator)
    : IndicatorKind(IndicatorName::lsma, IndicatorPosition::overlayOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<LSMAIndicator> LSMAIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::lsma);
  Settings s = settingsFrom(inputs);
  s.length = atLeast(s.length, 1, IndicatorName::lsma, "length");
  // The offset goes in beside the length because this calculator applies it itself, unlike the
  // WMA, where it only reaches getOffsetForCurve().
  auto calculator = std::make_shared<RollingLsma>(s.length, s.offset);
  return Indicator::create<LSMAIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> LSMAIndicator::defaultInputs() { return default_inputs::lsma(); }

// Three inputs reach the calculator, each in its own way: a length reconfigures it, a source
// clears it, and an offset is set in place. The other four only change how the line looks.
const LSMAIndicator::Bindings& LSMAIndicator::inputBindings() {
  static const Bindings table{
      bind("length", &Settings::length,
           [](LSMAIndicator& k) {
             k.settings_.length = atLeast(k.settings_.length, 1, IndicatorName::lsma, "length");
             k.calculator_->reconfigure(LengthConfig{k.settings_.length});
           }),
      bind("source", &Settings::source, [](LSMAIndicator& k) { k.calculator_->clear(); }),
      // Moves the next value along the current regression without restarting it.
      bind("offset", &Settings::offset, [](LSMAIndicator& k) { k.calculator_->setOffset(k.settings_.offset); }),
      bind("lsmaColor", &Settings::color),
      bind("lsmaStrokeWidth", &Settings::strokeWidth),
      bind("lsmaIsVisible", &Settings::isVisible),
      bind("lsmaStyle", &Settings::style),
  };
  return table;
}

void LSMAIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool LSMAIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  RollingLsma& lsma = *calculator_;
  lsma.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  out.set(0, {lsma.currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool LSMAIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  // Copied into a local so that the lambda holds the source by value and need not reach through
  // this for each candle.
  const CandleSource source = drawn_.source;
  // The lambda marks each candle as new, because the pass goes through the feed once and has no
  // live update to tell apart.
  oneValuePass(*calculator_, feed, rows,
               [source](const Candle& c) { return ValueInput{true, c.getSourceValue(source)}; });
  return true;
}

PlotList LSMAIndicator::rowPlots(std::uint32_t) const {
  return oneLine("LSMA", std::nullopt, drawn_.color, drawn_.strokeWidth, drawn_.style, drawn_.isVisible);
}

// ---- TEMAIndicator ----

TEMAIndicator::TEMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingTEMA> calculator)
    : IndicatorKind(IndicatorName::tema, IndicatorPosition::overlayOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<TEMAIndicator> TEMAIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::tema);
  Settings s = settingsFrom(inputs);
  s.length = atLeast(s.length, 1, IndicatorName::tema, "length");
  // Built from the limited s.length and not from the raw input, which could be zero or negative.
  auto calculator = std::make_shared<RollingTEMA>(s.length);
  return Indicator::create<TEMAIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> TEMAIndicator::defaultInputs() { return default_inputs::tema(); }

// A new length or source makes the calculator's held values useless, so both have callbacks;
// colour, width, visibility and style leave it untouched.
const TEMAIndicator::Bindings& TEMAIndicator::inputBindings() {
  static const Bindings table{
      bind("length", &Settings::length,
           [](TEMAIndicator& k) {
             k.settings_.length = atLeast(k.settings_.length, 1, IndicatorName::tema, "length");
             k.calculator_->reconfigure(LengthConfig{k.settings_.length});
           }),
      bind("source", &Settings::source, [](TEMAIndicator& k) { k.calculator_->clear(); }),
      bind("temaColor", &Settings::color),
      bind("temaStrokeWidth", &Settings::strokeWidth),
      bind("temaIsVisible", &Settings::isVisible),
      bind("temaStyle", &Settings::style),
  };
  return table;
}

void TEMAIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Ignores the plot history, since everything that carries from candle to candle lives in the
// calculator.
bool TEMAIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  RollingTEMA& tema = *calculator_;
  tema.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  out.set(0, {tema.currentValue()});
  return true;
}

bool TEMAIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  oneLinePass(*calculator_, feed, drawn_.source, rows);
  return true;
}

PlotList TEMAIndicator::rowPlots(std::uint32_t) const {
  return oneLine("TEMA", std::nullopt, drawn_.color, drawn_.strokeWidth, drawn_.style, drawn_.isVisible);
}

// ---- ALMAIndicator ----

ALMAIndicator::ALMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingALMA> calculator)
    : IndicatorKind(IndicatorName::alma, IndicatorPosition::overlayOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<ALMAIndicator> ALMAIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::alma);
  // The numbers are length, offset and sigma, in the order of AlmaConfig. They have to equal the
  // defaults in Settings, or the calculator would start with a window that its settings do not
  // describe.
  return Indicator::create<ALMAIndicator>(inputs, id, Settings{}, std::make_shared<RollingALMA>(9, 0.85, 6.0));
}

std::vector<InputIndicator> ALMAIndicator::defaultInputs() { return default_inputs::alma(); }

const ALMAIndicator::Bindings& ALMAIndicator::inputBindings() {
  // One callback serves all three inputs because the calculator takes them together: a change of
  // sigma alone still passes the current length and offset. Of the three, only the length is
  // limited here.
  const After reconfigure = [](ALMAIndicator& k) {
    Settings& s = k.settings_;
    s.length = atLeast(s.length, 1, IndicatorName::alma, "length");
    k.calculator_->reconfigure(AlmaConfig{s.length, s.offset, s.sigma});
  };
  static const Bindings table{
      bind("length", &Settings::length, reconfigure),
      bind("offset", &Settings::offset, reconfigure),
      bind("sigma", &Settings::sigma, reconfigure),
  };
  return table;
}

void ALMAIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

// Feeds the close, as there is no source setting to choose another price; the pass below has to
// use the same one.
bool ALMAIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  RollingALMA& alma = *calculator_;
  alma.add(ValueInput{isNewCandle, feed[index].close()});
  out.set(0, {alma.currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool ALMAIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  oneValuePass(*calculator_, feed, rows, [](const Candle& c) { return ValueInput{true, c.close()}; });
  return true;
}

PlotList ALMAIndicator::rowPlots(std::uint32_t) const {
  // Colour and width are fixed here since no binding exposes them; style and visibility come from
  // the defaults of oneLine().
  return oneLine("ALMA", std::nullopt, SharedColor(0xFF2196F3), 1.5);
}

// ---- ZEMAIndicator ----

ZEMAIndicator::ZEMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingZema> calculator)
    : IndicatorKind(IndicatorName::zema, IndicatorPosition::overlayOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<ZEMAIndicator> ZEMAIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::zema);
  // Both sides are default-constructed, so the defaults of Settings and of RollingZema have to
  // describe the same length.
  return Indicator::create<ZEMAIndicator>(inputs, id, Settings{}, std::make_shared<RollingZema>());
}

std::vector<InputIndicator> ZEMAIndicator::defaultInputs() { return default_inputs::zema(); }

// The length callback passes its result on to the calculator, while the width callback only
// corrects the setting, as the calculator has no part in drawing.
const ZEMAIndicator::Bindings& ZEMAIndicator::inputBindings() {
  static const Bindings table{
      bind("length", &Settings::length,
           [](ZEMAIndicator& k) {
             k.settings_.length = atLeast(k.settings_.length, 1, IndicatorName::zema, "length");
             k.calculator_->reconfigure(LengthConfig{k.settings_.length});
           }),
      bind("color", &Settings::color),
      // A line needs some width to be seen; no width at all is refused.
      bind("strokeWidth", &Settings::strokeWidth,
           [](ZEMAIndicator& k) {
             k.settings_.strokeWidth = atLeast(k.settings_.strokeWidth, 0.5, IndicatorName::zema, "strokeWidth");
           }),
  };
  return table;
}

// Answers for the curve name used in rowPlots() and leaves other names to the base class, so
// renaming the line there means renaming it here.
SharedColor ZEMAIndicator::getDefaultCurveColor(std::string_view curveName) const {
  return curveName == "ZEMA" ? SharedColor(0xFF2196F3) : Indicator::getDefaultCurveColor(curveName);
}

void ZEMAIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

bool ZEMAIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  RollingZema& zema = *calculator_;
  zema.add(ValueInput{isNewCandle, feed[index].close()});
  out.set(0, {zema.currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool ZEMAIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  oneValuePass(*calculator_, feed, rows, [](const Candle& c) { return ValueInput{true, c.close()}; });
  return true;
}

PlotList ZEMAIndicator::rowPlots(std::uint32_t) const {
  return oneLine("ZEMA", std::nullopt, drawn_.color, drawn_.strokeWidth);
}

// ---- ZLSMAIndicator ----

ZLSMAIndicator::ZLSMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingZlsma> calculator)
    : IndicatorKind(IndicatorName::zlsma, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<ZLSMAIndicator> ZLSMAIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::zlsma);
  return Indicator::create<ZLSMAIndicator>(inputs, id, Settings{}, std::make_shared<RollingZlsma>());
}

std::vector<InputIndicator> ZLSMAIndicator::defaultInputs() { return default_inputs::zlsma(); }

const ZLSMAIndicator::Bindings& ZLSMAIndicator::inputBindings() {
  // Length and offset are both limited whichever of the two changed, because the calculator takes
  // them in one ZlsmaConfig.
  const After reconfigure = [](ZLSMAIndicator& k) {
    Settings& s = k.settings_;
    s.length = atLeast(s.length, 1, IndicatorName::zlsma, "length");
    // The offset delays the output by that many bars; there is no negative delay.
    s.offset = atLeast(s.offset, 0, IndicatorName::zlsma, "offset");
    k.calculator_->reconfigure(ZlsmaConfig{s.length, s.offset});
  };
  static const Bindings table{
      bind("length", &Settings::length, reconfigure),
      bind("offset", &Settings::offset, reconfigure),
  };
  return table;
}

// The colour has to stay equal to the constant in rowPlots(), or the reported default would differ
// from the line as drawn.
SharedColor ZLSMAIndicator::getDefaultCurveColor(std::string_view curveName) const {
  return curveName == "ZLSMA" ? SharedColor(0xFFFFEB3B) : Indicator::getDefaultCurveColor(curveName);
}

void ZLSMAIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

// An index without a value gives 0.0, so a caller cannot tell a line that is still warming up from
// one that is really at zero.
double ZLSMAIndicator::getZLSMAValue(std::int64_t index) const { return getValue(index, "ZLSMA").value_or(0.0); }

// Tells whether the line passes strictly inside the candle's body; the wicks do not count. A
// missing value reads as 0.0, which lies outside the body when prices are positive, so the answer
// is then false.
bool ZLSMAIndicator::zlsmaThroughCloseCandle(const CandlesFeed& candlesFeed, std::int64_t index) const {
  const double z = getZLSMAValue(index);
  const Candle& c = candlesFeed[index];
  // For open 100 and close 104, a line at 102 gives true, while 104 gives false because touching
  // an edge does not count.
  if (c.open() < c.close()) return c.open() < z && z < c.close();
  if (c.open() > c.close()) return c.close() < z && z < c.open();
  // Equal open and close leave no body for the line to pass through.
  return false;
}

bool ZLSMAIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                 RowValues& out) {
  RollingZlsma& zlsma = *calculator_;
  zlsma.add(ValueInput{isNewCandle, feed[index].close()});
  out.set(0, {zlsma.currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool ZLSMAIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  oneValuePass(*calculator_, feed, rows, [](const Candle& c) { return ValueInput{true, c.close()}; });
  return true;
}

PlotList ZLSMAIndicator::rowPlots(std::uint32_t) const {
  return oneLine("ZLSMA", std::nullopt, SharedColor(0xFFFFEB3B), 3.0);
}

// ---- McGinleyDynamicIndicator ----

McGinleyDynamicIndicator::McGinleyDynamicIndicator(std::int64_t id, Settings settings,
                                                   std::shared_ptr<RollingMcGinley> calculator)
    : IndicatorKind(IndicatorName::mcginleyDynamic, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<McGinleyDynamicIndicator> McGinleyDynamicIndicator::make(std::int64_t id,
                                                                         const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::mcginleyDynamic);
  Settings s = settingsFrom(inputs);
  s.length = atLeast(s.length, 1, IndicatorName::mcginleyDynamic, "length");
  auto calculator = std::make_shared<RollingMcGinley>(LengthConfig{s.length});
  return Indicator::create<McGinleyDynamicIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> McGinleyDynamicIndicator::defaultInputs() { return default_inputs::mcginleyDynamic(); }

const McGinleyDynamicIndicator::Bindings& McGinleyDynamicIndicator::inputBindings() {
  static const Bindings table{
      bind("length", &Settings::length,
           [](McGinleyDynamicIndicator& k) {
             k.settings_.length = atLeast(k.settings_.length, 1, IndicatorName::mcginleyDynamic, "length");
             k.calculator_->reconfigure(LengthConfig{k.settings_.length});
           }),
      bind("source", &Settings::source, [](McGinleyDynamicIndicator& k) { k.calculator_->clear(); }),
      bind("mdColor", &Settings::mdColor),
      bind("mdStrokeWidth", &Settings::mdStrokeWidth),
      bind("mdIsVisible", &Settings::mdIsVisible),
  };
  return table;
}

SharedColor McGinleyDynamicIndicator::getDefaultCurveColor(std::string_view curveName) const {
  return curveName == "McGinley" ? SharedColor(0xFFFF9800) : Indicator::getDefaultCurveColor(curveName);
}

// Each McGinley value builds on the previous one, so a value left in the calculator would bend the
// start of the next run.
void McGinleyDynamicIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool McGinleyDynamicIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                           RowValues& out) {
  RollingMcGinley& md = *calculator_;
  // A new candle has to be added exactly once, since a second add with the flag set would move the
  // average on by another step.
  md.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  out.set(0, {md.currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool McGinleyDynamicIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const CandleSource source = drawn_.source;
  oneValuePass(*calculator_, feed, rows,
               [source](const Candle& c) { return ValueInput{true, c.getSourceValue(source)}; });
  return true;
}

PlotList McGinleyDynamicIndicator::rowPlots(std::uint32_t) const {
  // The style is spelled out only to reach the visibility argument after it; no setting exists for
  // the style of this line.
  return oneLine("McGinley", std::nullopt, drawn_.mdColor, drawn_.mdStrokeWidth, PlotStyle::line,
                 drawn_.mdIsVisible);
}

// ---- TRAMAIndicator ----

TRAMAIndicator::TRAMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingTrama> calculator)
    : IndicatorKind(IndicatorName::trama, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

// Picks out its one input by hand and keeps the default length when that input is absent or holds
// no usable number.
std::unique_ptr<TRAMAIndicator> TRAMAIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::trama);
  Settings s;
  for (const InputIndicator& in : inputs) {
    // The title is matched with a capital L, as in the binding table; "length" would be passed
    // over.
    if (in.title() != "Length") continue;
    const std::optional<double> n = inputValueNumber(in.value());
    // Text and non-finite numbers leave the default in place; a finite number goes through
    // lengthOf() and the limits 1 to 500.
    if (n && std::isfinite(*n)) s.length = setting_checks::within(saved_inputs::lengthOf(in.value()), 1, 500,
                                                                   IndicatorName::trama, "Length");
    // Only the first input with this title counts, even if its value was unusable.
    break;
  }
  auto calculator = std::make_shared<RollingTrama>(s.length);
  return Indicator::create<TRAMAIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> TRAMAIndicator::defaultInputs() { return default_inputs::trama(); }

const TRAMAIndicator::Bindings& TRAMAIndicator::inputBindings() {
  static const Bindings table{
      bind("Length", &Settings::length,
           [](TRAMAIndicator& k) {
             k.settings_.length = atLeast(k.settings_.length, 1, IndicatorName::trama, "Length");
             k.calculator_->reconfigure(k.settings_.length);
           }),
  };
  return table;
}

SharedColor TRAMAIndicator::getDefaultCurveColor(std::string_view curveName) const {
  return curveName == "TRAMA" ? SharedColor(0xFFFF1100) : Indicator::getDefaultCurveColor(curveName);
}

void TRAMAIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool TRAMAIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                 RowValues& out) {
  RollingTrama& trama = *calculator_;
  const Candle& c = feed[index];
  // The fields go in as close, high, flag, low. High and low are both doubles, so swapping them
  // would compile and quietly change the result.
  trama.add(HighLowCloseInput{c.close(), c.high(), isNewCandle, c.low()});
  std::optional<double> value = trama.currentValue();
  // A NaN becomes an empty value, so the row holds no value where the average is undefined. The
  // pass below repeats this step to give the same rows.
  if (value && std::isnan(*value)) value.reset();
  out.set(0, {value});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool TRAMAIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingTrama& trama = *calculator_;
  // Spelled out as a loop body because each value needs the NaN step before it is stored; the
  // template argument 1 matches the single slot written.
  candleRunsPass<1>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<1>& runs) {
    trama.add(HighLowCloseInput{c.close(), c.high(), true, c.low()});
    std::optional<double> value = trama.currentValue();
    if (value && std::isnan(*value)) value.reset();
    // The runs take encoded bits, so the optional goes through PlotHistory::bitsOf(), and a NaN
    // has to be gone before that.
    runs.add(0, {PlotHistory::bitsOf(value)});
  });
  return true;
}

// This line has no look settings, so its colour and width are constants and drawn_ is not
// consulted.
PlotList TRAMAIndicator::rowPlots(std::uint32_t) const {
  return oneLine("TRAMA", std::nullopt, SharedColor(0xFFFF1100), 2.0);
}

}  // namespace zedevid
