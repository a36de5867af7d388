/*
 * Draws four price channels over the chart: Bollinger, Keltner, Donchian and Turtle Trade. Each
 * kind wraps a rolling calculator that takes one candle at a time; `calculateRow` adds or updates
 * the newest candle, while `calculateRowsPass` runs the whole history and writes the rows in bulk.
 * The first three share the helpers for three curves and one fill, and the Turtle kind builds a
 * wider row of lines, fill edges and markers. In each kind the cells of a row must follow the
 * order of `rowPlots`, and the fills find their edges by plot title. Input callbacks check the
 * lengths before handing them to the calculator.
 */
#include "domain/indicators/volatility/channel_indicators.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "domain/indicators/volatility/length_inputs.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// Works for any settings type with these three colour fields; the rest of the settings keep the
// type's own defaults.
template <typename S>
S withColors(std::uint32_t upper, std::uint32_t basis, std::uint32_t lower) {
  S s;
  s.upperColor = SharedColor(upper);
  s.basisColor = SharedColor(basis);
  s.lowerColor = SharedColor(lower);
  return s;
}

// The three curves of a band kind, as the instance was built.
PlotList bandPlots(const BandStyle& s, SharedText upper, SharedText basis, SharedText lower) {
  // The plots carry no value of their own: the numbers come from the row cells, which
  // `setBandValues` and the bulk passes fill in this same order of upper, basis, lower.
  PlotList plots;
  plots.reserve(3);
  plots.emplace_back(PlotLine(upper, std::nullopt, s.upperColor, s.upperStrokeWidth, PlotStyle::line, s.upperIsVisible));
  plots.emplace_back(PlotLine(basis, std::nullopt, s.basisColor, s.basisStrokeWidth, PlotStyle::line, s.basisIsVisible));
  plots.emplace_back(PlotLine(lower, std::nullopt, s.lowerColor, s.lowerStrokeWidth, PlotStyle::line, s.lowerIsVisible));
  return plots;
}

// Writes from cell 0 on, in the order of `bandPlots`. A band that has no value yet leaves its cell
// empty.
void setBandValues(Indicator::RowValues& out, const BandsResult& r) { out.set(0, {r.upper, r.basis, r.lower}); }

// The two titles must be spelled exactly as in the `rowPlots` of the same kind: Donchian uses
// "Upper" and "Lower", the other two kinds "upper" and "lower".
Fill bandFill(SharedText upper, SharedText lower, const BandStyle& s) {
  return Fill(upper, lower, s.backgroundColor, std::nullopt, std::nullopt, false, s.backgroundIsVisible, "Background");
}

}  // namespace

// The style rows every band kind binds, by the titles of its style inputs.
#define ZEDEVID_BAND_STYLE_BINDINGS                                                                               \
  bind<SharedColor>("upperColor", &Settings::upperColor), bind<SharedColor>("basisColor", &Settings::basisColor), \
      bind<SharedColor>("lowerColor", &Settings::lowerColor),                                                     \
      bind<double>("upperStrokeWidth", &Settings::upperStrokeWidth),                                              \
      bind<double>("basisStrokeWidth", &Settings::basisStrokeWidth),                                              \
      bind<double>("lowerStrokeWidth", &Settings::lowerStrokeWidth),                                              \
      bind<bool>("upperIsVisible", &Settings::upperIsVisible),                                                    \
      bind<bool>("basisIsVisible", &Settings::basisIsVisible),                                                    \
      bind<bool>("lowerIsVisible", &Settings::lowerIsVisible),                                                    \
      bind<SharedColor>("backgroundColor", &Settings::backgroundColor),                                           \
      bind<bool>("backgroundIsVisible", &Settings::backgroundIsVisible)

// ---- BollingerBandsIndicator ----

BollingerBandsIndicator::BollingerBandsIndicator(std::int64_t id, Settings settings,
                                                 std::shared_ptr<RollingBollingerBands> calculator)
    : IndicatorKind(IndicatorName::bollingerBands, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

// The calculator is built with a length of 20 and a deviation of 2 before any input is read. Saved
// values reach it afterwards, through the callbacks in `inputBindings`.
std::unique_ptr<BollingerBandsIndicator> BollingerBandsIndicator::make(std::int64_t id,
                                                                       const std::vector<InputIndicator>& inputs) {
  return Indicator::create<BollingerBandsIndicator>(inputs, id,
                                                    withColors<Settings>(0xFFFF0000, 0xFF2196F3, 0xFF4CAF50),
                                                    std::make_shared<RollingBollingerBands>(20, 2));
}

std::vector<InputIndicator> BollingerBandsIndicator::defaultInputs() { return default_inputs::bollingerBands(); }

const BollingerBandsIndicator::Bindings& BollingerBandsIndicator::inputBindings() {
  // The checked length is stored back into the settings, so the settings and the calculator hold
  // the same number. Both inputs share this callback, and it passes on both values whichever of
  // them changed.
  const After reconfigure = [](BollingerBandsIndicator& k) {
    k.settings_.length = checkedLength("Bollinger Bands", "length", k.settings_.length);
    k.calculator_->reconfigure(BollingerConfig{k.settings_.length, static_cast<double>(k.settings_.stdDev)});
  };
  // Built once, on first use, and shared by all instances, which is why the callbacks take the
  // instance as an argument. The style rows have no callback, so a new colour or width does not
  // reconfigure the calculator.
  static const Bindings table{
      bind("length", &Settings::length, reconfigure),
      bind("stdDev", &Settings::stdDev, reconfigure),
      ZEDEVID_BAND_STYLE_BINDINGS,
  };
  return table;
}

std::vector<Fill> BollingerBandsIndicator::fills() const { return {bandFill("upper", "lower", settings_)}; }

// The calculator keeps its window between calls, so it has to be emptied along with the rows;
// otherwise the next history would start from the closes of the last one.
void BollingerBandsIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// When `isNewCandle` is false, the close replaces the one given earlier for the same candle, so
// repeated ticks do not fill the window with copies of one bar.
bool BollingerBandsIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                           RowValues& out) {
  calculator_->add(ValueInput{isNewCandle, feed[index].close()});
  setBandValues(out, calculator_->result());
  return true;
}

bool BollingerBandsIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  // Without this return, the position computed below would be -1 for an empty feed.
  if (feed.isEmpty()) return true;
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  // The whole history in one run of the bands. Their full blocks go into the rows straight from
  // the bands' arrays, with no copy of their own on the way; the bars of the other blocks (the
  // warm-up, gaps) gather into runs first.
  RowRuns<3> held(rows);
  // Takes three callbacks: the first supplies the next close, the second receives a full block of
  // finished bands, and the third receives a single bar outside such a block.
  calculator_->addNewBandBlocks(
      feed.length(),
      [&candles](std::size_t) {
        // The reader moves on by one candle at each call and the bar number is ignored, so this
        // relies on being called once per bar, from the oldest to the newest.
        const Candle& c = candles.next();
        readAheadOf(c);
        return c.close();
      },
      [&](std::size_t, std::size_t n, const std::uint64_t* upper, const std::uint64_t* basis,
          const std::uint64_t* lower) {
        // The held bars are older than this block and must be written first, or the rows would
        // land out of order. If 19 warm-up bars are held when a block of 64 arrives, the 19 go in
        // before the 64.
        held.flush();
        // Only three pointers are gathered here, one per column in the order of `rowPlots`; the
        // numbers stay in the bands' arrays.
        const std::array<const std::uint64_t*, 3> cells{upper, basis, lower};
        rows.addRun(0, n, cells);
      },
      [&held](std::size_t, const BandsReading& r) {
        held.add(0, {PlotHistory::bitsOf(r.upper.get()), PlotHistory::bitsOf(r.basis.get()),
                     PlotHistory::bitsOf(r.lower.get())});
      });
  // Bars that came after the last full block are still held at this point. Leaving this out would
  // lose the newest rows.
  held.flush();
  return true;
}

PlotList BollingerBandsIndicator::rowPlots(std::uint32_t) const { return bandPlots(drawn_, "upper", "basis", "lower"); }

// ---- KeltnerChannelsIndicator ----

KeltnerChannelsIndicator::KeltnerChannelsIndicator(std::int64_t id, Settings settings,
                                                   std::shared_ptr<RollingKeltnerChannels> calculator)
    : IndicatorKind(IndicatorName::keltnerChannels, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

// Unlike the Bollinger kind, this one reads the settings from the inputs first, because the
// calculator's constructor needs the lengths, the price source and the band style. The lengths are
// checked before they are used to build it.
std::unique_ptr<KeltnerChannelsIndicator> KeltnerChannelsIndicator::make(std::int64_t id,
                                                                         const std::vector<InputIndicator>& inputs) {
  Settings s = settingsFrom(inputs, withColors<Settings>(0xFF2962FF, 0xFF2962FF, 0xFF2962FF));
  s.length = checkedLength("Keltner Channels", "length", s.length);
  s.atrLength = checkedLength("Keltner Channels", "atrLength", s.atrLength);
  auto calculator =
      std::make_shared<RollingKeltnerChannels>(s.atrLength, s.bandsStyle, s.source, s.length, s.useEma, s.multiplier);
  return Indicator::create<KeltnerChannelsIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> KeltnerChannelsIndicator::defaultInputs() { return default_inputs::keltnerChannels(); }

const KeltnerChannelsIndicator::Bindings& KeltnerChannelsIndicator::inputBindings() {
  // Passes on everything except the price source, which `KeltnerConfig` does not hold and which
  // therefore has its own callback below.
  const After reconfigure = [](KeltnerChannelsIndicator& k) {
    Settings& s = k.settings_;
    s.length = checkedLength("Keltner Channels", "length", s.length);
    s.atrLength = checkedLength("Keltner Channels", "atrLength", s.atrLength);
    k.calculator_->reconfigure(KeltnerConfig{s.atrLength, s.bandsStyle, s.length, s.multiplier, s.useEma});
  };
  static const Bindings table{
      bind("length", &Settings::length, reconfigure),
      bind("multiplier", &Settings::multiplier, reconfigure),
      bind("source", &Settings::source,
           [](KeltnerChannelsIndicator& k) {
             // Values gathered so far came from the previous price source, so the calculator is
             // emptied after the switch. Mixing the two would distort the averages until the old
             // prices had faded out.
             k.calculator_->setSource(k.settings_.source);
             k.calculator_->clear();
           }),
      bind("useEma", &Settings::useEma, reconfigure),
      bind("bandsStyle", &Settings::bandsStyle, reconfigure),
      bind("atrLength", &Settings::atrLength, reconfigure),
      ZEDEVID_BAND_STYLE_BINDINGS,
  };
  return table;
}

std::vector<Fill> KeltnerChannelsIndicator::fills() const { return {bandFill("upper", "lower", settings_)}; }

void KeltnerChannelsIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Hands over the feed and the index instead of a single price, since the calculator itself holds
// the choice of source.
bool KeltnerChannelsIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                            RowValues& out) {
  calculator_->add(FeedIndexInput{feed, index, isNewCandle});
  setBandValues(out, calculator_->result());
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool KeltnerChannelsIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingKeltnerChannels& keltner = *calculator_;
  candleRunsPass<3>(feed, rows, [&](std::int64_t index, const Candle&, RowRuns<3>& runs) {
    // Each candle comes up once in this pass, so each is marked as new. The index is the one
    // `candleRunsPass` gives for the current candle.
    keltner.add(FeedIndexInput{feed, index, true});
    const BandsResult& r = keltner.result();
    runs.add(0, {PlotHistory::bitsOf(r.upper), PlotHistory::bitsOf(r.basis), PlotHistory::bitsOf(r.lower)});
  });
  return true;
}

PlotList KeltnerChannelsIndicator::rowPlots(std::uint32_t) const { return bandPlots(drawn_, "upper", "basis", "lower"); }

// ---- DonchianChannelsIndicator ----

DonchianChannelsIndicator::DonchianChannelsIndicator(std::int64_t id, Settings settings,
                                                     std::shared_ptr<RollingDonchianChannels> calculator)
    : IndicatorKind(IndicatorName::donchianChannels, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

// The length is checked before the calculator is built from it, so the window and the stored
// setting start out equal.
std::unique_ptr<DonchianChannelsIndicator> DonchianChannelsIndicator::make(std::int64_t id,
                                                                           const std::vector<InputIndicator>& inputs) {
  Settings s = settingsFrom(inputs, withColors<Settings>(0xFF2962FF, 0xFFFF6D00, 0xFF2962FF));
  s.length = checkedLength("Donchian Channels", "length", s.length);
  return Indicator::create<DonchianChannelsIndicator>(inputs, id, s,
                                                      std::make_shared<RollingDonchianChannels>(s.length));
}

std::vector<InputIndicator> DonchianChannelsIndicator::defaultInputs() { return default_inputs::donchianChannels(); }

// Only `length` touches the calculator. `offset` is bound without a callback, so changing it keeps
// the window of highs and lows.
const DonchianChannelsIndicator::Bindings& DonchianChannelsIndicator::inputBindings() {
  static const Bindings table{
      bind("length", &Settings::length,
           [](DonchianChannelsIndicator& k) {
             k.settings_.length = checkedLength("Donchian Channels", "length", k.settings_.length);
             k.calculator_->reconfigure(LengthConfig{k.settings_.length});
           }),
      bind("offset", &Settings::offset),
      ZEDEVID_BAND_STYLE_BINDINGS,
  };
  return table;
}

// The same blue and orange are given to `withColors` in `make`; change them in both places. The
// comparison is case-sensitive, and any other title goes to the base class.
SharedColor DonchianChannelsIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "Upper" || curveName == "Lower") return SharedColor(0xFF2962FF);
  if (curveName == "Basis") return SharedColor(0xFFFF6D00);
  return Indicator::getDefaultCurveColor(curveName);
}

std::vector<Fill> DonchianChannelsIndicator::fills() const { return {bandFill("Upper", "Lower", settings_)}; }

void DonchianChannelsIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// The window takes the high and the low, not the close, and a later tick of the same candle
// updates that candle's pair rather than adding another.
bool DonchianChannelsIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                             PlotHistory&, RowValues& out) {
  const Candle& candle = feed[index];
  calculator_->add(HighLowInput{candle.high(), isNewCandle, candle.low()});
  setBandValues(out, calculator_->result());
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool DonchianChannelsIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingDonchianChannels& donchian = *calculator_;
  candleRunsPass<3>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<3>& runs) {
    // The flag is fixed to true because a history pass meets no candle twice; apart from that, the
    // input is the one `calculateRow` builds.
    donchian.add(HighLowInput{c.high(), true, c.low()});
    const BandsResult& r = donchian.result();
    runs.add(0, {PlotHistory::bitsOf(r.upper), PlotHistory::bitsOf(r.basis), PlotHistory::bitsOf(r.lower)});
  });
  return true;
}

PlotList DonchianChannelsIndicator::rowPlots(std::uint32_t) const { return bandPlots(drawn_, "Upper", "Basis", "Lower"); }

#undef ZEDEVID_BAND_STYLE_BINDINGS

// ---- TurtleTradeChannelsIndicator ----

TurtleTradeChannelsIndicator::TurtleTradeChannelsIndicator(std::int64_t id, Settings settings,
                                                           std::shared_ptr<RollingTurtleTradeChannels> calculator)
    : IndicatorKind(IndicatorName::turtleTradeChannels, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

// Settings and calculator both start from their defaults here, and the saved lengths arrive later
// through the callback, so no check is needed before construction.
std::unique_ptr<TurtleTradeChannelsIndicator> TurtleTradeChannelsIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<TurtleTradeChannelsIndicator>(inputs, id, Settings{},
                                                         std::make_shared<RollingTurtleTradeChannels>());
}

std::vector<InputIndicator> TurtleTradeChannelsIndicator::defaultInputs() {
  return default_inputs::turtleTradeChannels();
}

const TurtleTradeChannelsIndicator::Bindings& TurtleTradeChannelsIndicator::inputBindings() {
  // Both lengths go to the calculator together, so a change of either one passes on the current
  // value of the other as well.
  const After reconfigure = [](TurtleTradeChannelsIndicator& k) {
    Settings& s = k.settings_;
    s.entryLength = checkedLength("Turtle Trade Channels", "entryLength", s.entryLength);
    s.exitLength = checkedLength("Turtle Trade Channels", "exitLength", s.exitLength);
    k.calculator_->reconfigure(TurtleConfig{s.entryLength, s.exitLength});
  };
  // The title "showsignals" is all lower case, unlike the field it sets, and renaming it would cut
  // off inputs saved under it. The last two rows only decide which cells `rowOfNewest` fills, so
  // they need no callback.
  static const Bindings table{
      bind("entryLength", &Settings::entryLength, reconfigure),
      bind("exitLength", &Settings::exitLength, reconfigure),
      bind("showsignals", &Settings::showSignals),
      bind("highlighting", &Settings::highlighting),
  };
  return table;
}

// Lists twelve of the sixteen plots. The four left out are the hidden fill bounds, which are not
// curves of their own.
std::vector<std::string> TurtleTradeChannelsIndicator::availableCurveNames() const {
  return {"Turtle Trade Channels Upper",
          "Turtle Trade Channels Lower",
          "TTCI Trend Line",
          "TTCI Exit Line",
          "Long Entry",
          "Long Entry Label",
          "Short Entry",
          "Short Entry Label",
          "Long Exit",
          "Long Exit Label",
          "Short Exit",
          "Short Exit Label"};
}

SharedColor TurtleTradeChannelsIndicator::getDefaultCurveColor(std::string_view name) const {
  for (std::string_view blue : {"Turtle Trade Channels Upper", "Turtle Trade Channels Lower", "TTCI Exit Line",
                                "Long Exit", "Long Exit Label", "Short Exit", "Short Exit Label"}) {
    if (name == blue) return SharedColor(0xFF0094FF);
  }
  if (name == "TTCI Trend Line" || name == "Short Entry" || name == "Short Entry Label") return SharedColor(0xFFFF1100);
  if (name == "Long Entry" || name == "Long Entry Label") return SharedColor(0xFF4CAF50);
  return Indicator::getDefaultCurveColor(name);
}

// The first fill shades a long phase, between the upper line and `k2`, and the second a short
// phase, between the lower line and `k2`. `rowOfNewest` leaves the bounds empty outside these
// phases.
std::vector<Fill> TurtleTradeChannelsIndicator::fills() const {
  const SharedColor green(0x1E4CAF50);
  const SharedColor red(0x1EF44336);
  return {Fill("Upper Fill Bound", "Exit Fill Bound 1", std::nullopt, green, green, false, true, "Background Upper"),
          Fill("Lower Fill Bound", "Exit Fill Bound 2", std::nullopt, red, red, false, true, "Background Lower")};
}

void TurtleTradeChannelsIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

namespace {

// The pattern is created once and its pointer shared, so building the plots for a row does not
// allocate the same two numbers again.
const DashPattern& exitLineDash() {
  static const DashPattern dash = std::make_shared<const std::vector<double>>(std::vector<double>{2.0, 4.0});
  return dash;
}

PlotShape channelIndicatorsMarker(SharedText title, std::optional<double> value, SharedColor color) {
  return PlotShape(title, value, LabelShape::circle, LabelPosition::absolute, color, 2.0);
}

// Placed and sized like the plain circle marker, but with a chosen shape and a text in white.
PlotShape label(SharedText title, std::optional<double> value, LabelShape shape, SharedText text, SharedColor color) {
  PlotShape s(title, value, shape, LabelPosition::absolute, color, 2.0);
  s.text = text;
  s.textColor = SharedColor(0xFFFFFFFF);
  return s;
}

}  // namespace

// Every candle draws the same sixteen plots: one row, its values in the order of `rowPlots`.
TurtleTradeChannelsIndicator::RowBits TurtleTradeChannelsIndicator::rowOfNewest() const {
  const RollingTurtleTradeChannels& c = *calculator_;
  // Stands in for the bar count of an event that has not happened, so that it compares as longer
  // ago than any real count.
  constexpr std::int64_t kNever = 99999999;
  const auto bl = c.barsSinceLongEntry();
  const auto bs = c.barsSinceShortEntry();
  const std::int64_t xl = c.barsSinceLongExit().value_or(kNever);
  const std::int64_t xs = c.barsSinceShortExit().value_or(kNever);
  // A long phase lasts while its entry is at least as recent as the last short entry and the last
  // long exit. With a long entry 3 bars ago, a short entry 8 bars ago and no long exit, it is
  // active, as 3 <= 8 and 3 <= 99999999. Once a long exit is 1 bar old, 3 <= 1 fails and the
  // shading stops. An exit on the entry candle itself does not end the phase, since equal counts
  // pass.
  const bool longActive = drawn_.highlighting && bl && *bl <= bs.value_or(kNever) && *bl <= xl;
  const bool shortActive = drawn_.highlighting && bs && *bs <= bl.value_or(kNever) && *bs <= xs;
  const bool show = drawn_.showSignals;
  // An empty cell means that the plot draws nothing on this candle, so a marker is switched off by
  // dropping its value.
  const auto bits = [](bool drawn, const std::optional<double>& v) {
    return PlotHistory::bitsOf(drawn ? v : std::nullopt);
  };
  const std::optional<double> upper = c.upper(), lower = c.lower(), k2 = c.k2();
  // Cells 4 to 7 are the fill bounds and the last eight are the markers, as circle and label
  // pairs. Long entries and short exits sit on the lower line, short entries and long exits on the
  // upper one. Turning the signals off removes the labels but keeps the circles.
  return {bits(true, upper),
          bits(true, lower),
          bits(true, c.k1()),
          bits(true, k2),
          bits(longActive, upper),
          bits(longActive, k2),
          bits(shortActive, lower),
          bits(shortActive, k2),
          bits(c.longEntry(), lower),
          bits(c.longEntry() && show, lower),
          bits(c.shortEntry(), upper),
          bits(c.shortEntry() && show, upper),
          bits(c.longExit(), upper),
          bits(c.longExit() && show, upper),
          bits(c.shortExit(), lower),
          bits(c.shortExit() && show, lower)};
}

bool TurtleTradeChannelsIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                                PlotHistory&, RowValues& out) {
  // The candle must be added first, because `rowOfNewest` reads only what the calculator holds at
  // that moment.
  calculator_->add(TurtleInput{feed[index], isNewCandle});
  out.setBits(0, rowOfNewest());
  return true;
}

// As `calculateRow` on every candle, the rows gathered into blocks that go into the columns at once.
bool TurtleTradeChannelsIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  // The row width must equal the number of cells `rowOfNewest` returns and of plots in `rowPlots`,
  // so a new plot means changing all three.
  candleRunsPass<kRowPlots>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<kRowPlots>& runs) {
    calculator_->add(TurtleInput{c, true});
    runs.add(0, rowOfNewest());
  });
  return true;
}

// Titles, colours and shapes only; the values come from the cells of `rowOfNewest`, matched by
// position. Inserting or moving a plot here without doing the same there would shift every later
// value onto the wrong plot.
PlotList TurtleTradeChannelsIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(kRowPlots);
  plots.emplace_back(PlotLine("Turtle Trade Channels Upper", std::nullopt, SharedColor(0xFF0094FF), 1.0));
  plots.emplace_back(PlotLine("Turtle Trade Channels Lower", std::nullopt, SharedColor(0xFF0094FF), 1.0));
  plots.emplace_back(PlotLine("TTCI Trend Line", std::nullopt, SharedColor(0xFFFF1100), 2.0));
  // Held in a variable because the dash pattern is set after construction, before the line moves
  // into the list.
  PlotLine exitLine("TTCI Exit Line", std::nullopt, SharedColor(0xFF0094FF), 1.0);
  exitLine.dashArray = exitLineDash();
  plots.emplace_back(std::move(exitLine));
  // The four bounds are invisible lines whose only task is to give `fills` its edges, so their
  // titles have to match those used there.
  plots.emplace_back(PlotLine("Upper Fill Bound", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Exit Fill Bound 1", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Lower Fill Bound", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Exit Fill Bound 2", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  const SharedColor green(0xFF4CAF50);
  const SharedColor red(0xFFF44336);
  const SharedColor blue(0xFF2196F3);
  plots.emplace_back(channelIndicatorsMarker("Long Entry", std::nullopt, green));
  // The title identifies the plot, while the text is what the label shows; for exits the two
  // differ, as with "Long Exit Label" and "Exit Long". Labels on the lower line use `labelUp` and
  // those on the upper line `labelDown`.
  plots.emplace_back(label("Long Entry Label", std::nullopt, LabelShape::labelUp, "Long Entry", green));
  plots.emplace_back(channelIndicatorsMarker("Short Entry", std::nullopt, red));
  plots.emplace_back(label("Short Entry Label", std::nullopt, LabelShape::labelDown, "Short Entry", red));
  plots.emplace_back(channelIndicatorsMarker("Long Exit", std::nullopt, blue));
  plots.emplace_back(label("Long Exit Label", std::nullopt, LabelShape::labelDown, "Exit Long", blue));
  plots.emplace_back(channelIndicatorsMarker("Short Exit", std::nullopt, blue));
  plots.emplace_back(label("Short Exit Label", std::nullopt, LabelShape::labelUp, "Exit Short", blue));
  return plots;
}

}  // namespace zedevid
