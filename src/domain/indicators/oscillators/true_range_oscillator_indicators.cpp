/*
 * Connects two calculators, vortex and choppiness, to panes of their own, with their levels,
 * colours and inputs. In both, a candle goes in as the feed and an index, not as prices, so the
 * calculator itself can read the neighbouring candles. One path writes a single row and takes live
 * updates; the other runs over the feed and treats each candle as new. Only the length reaches a
 * calculator, while colours, widths and visibility are read when the plots are built.
 */
#include "domain/indicators/oscillators/true_range_oscillator_indicators.h"

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

// ---- VortexIndicator ----

VortexIndicator::VortexIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingVortex> calculator)
    : IndicatorKind(IndicatorName::vortexIndicator, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<VortexIndicator> VortexIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::vortexIndicator);
  // The settings come first because the calculator is built with their length. The check above
  // gets the inputs, not these settings, so the length goes on as it was read.
  const Settings s = settingsFrom(inputs);
  return Indicator::create<VortexIndicator>(inputs, id, s, std::make_shared<RollingVortex>(s.length));
}

std::vector<InputIndicator> VortexIndicator::defaultInputs() { return default_inputs::vortexIndicator(); }

const VortexIndicator::Bindings& VortexIndicator::inputBindings() {
  // Built once and shared by all instances, so the callback takes the indicator as its argument
  // and captures nothing. It runs for the length alone; the other inputs change nothing that was
  // calculated.
  static const Bindings table{
      bind("length", &Settings::length,
           [](VortexIndicator& k) { k.calculator_->reconfigure(LengthConfig{k.settings_.length}); }),
      bind("vipColor", &Settings::vipColor),
      bind("vipStrokeWidth", &Settings::vipStrokeWidth),
      bind("vipIsVisible", &Settings::vipIsVisible),
      bind("vimColor", &Settings::vimColor),
      bind("vimStrokeWidth", &Settings::vimStrokeWidth),
      bind("vimIsVisible", &Settings::vimIsVisible),
  };
  return table;
}

SharedColor VortexIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "VI+") return SharedColor(0xFF2962FF);
  if (curveName == "VI-") return SharedColor(0xFFE91E63);
  // Titles other than the two curves fall back to the base class.
  return Indicator::getDefaultCurveColor(curveName);
}

std::vector<HLine> VortexIndicator::hlines() const {
  // A fixed level at 1.0, which no input moves.
  return {HLine(SharedColor(0x80787B86), "Middle Level", 1.0, true, HLineStyle::dashed, 1)};
}

void VortexIndicator::resetState() {
  Indicator::resetState();
  // The calculator is shared state outside the base class, so it has to be cleared here; otherwise
  // the next candles would continue the old windows.
  calculator_->clear();
}

bool VortexIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                   RowValues& out) {
  RollingVortex& vortex = *calculator_;
  vortex.add(FeedIndexInput{feed, index, isNewCandle});
  // Read only after the add, which brings both lines up to this candle. An absent value is passed
  // on as absent.
  out.set(0, {vortex.vip(), vortex.vim()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool VortexIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingVortex& vortex = *calculator_;
  candleRunsPass<2>(feed, rows, [&](std::int64_t index, const Candle&, RowRuns<2>& runs) {
    vortex.add(FeedIndexInput{feed, index, true});
    // The order, VI+ then VI-, must match `calculateRow` and `rowPlots`: the values carry no
    // titles, so a swap would exchange the two lines unnoticed.
    runs.add(0, {PlotHistory::bitsOf(vortex.vip()), PlotHistory::bitsOf(vortex.vim())});
  });
  return true;
}

PlotList VortexIndicator::rowPlots(std::uint32_t) const {
  // Colours, widths and visibility come from `drawn_`, not from `settings_`. One look serves all
  // candles, so the row is always 0 and the parameter is unused.
  const Settings& d = drawn_;
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("VI+", std::nullopt, d.vipColor, d.vipStrokeWidth, PlotStyle::line, d.vipIsVisible));
  plots.emplace_back(PlotLine("VI-", std::nullopt, d.vimColor, d.vimStrokeWidth, PlotStyle::line, d.vimIsVisible));
  return plots;
}

// ---- ChoppinessIndicator ----

ChoppinessIndicator::ChoppinessIndicator(std::int64_t id, Settings settings,
                                         std::shared_ptr<RollingChoppiness> calculator)
    : IndicatorKind(IndicatorName::choppinessIndex, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<ChoppinessIndicator> ChoppinessIndicator::make(std::int64_t id,
                                                               const std::vector<InputIndicator>& inputs) {
  Settings s = settingsFrom(inputs);
  // log10(1) = 0 would divide: a stored length below 2 is taken as 2, with a load warning.
  s.length = setting_checks::atLeast(s.length, RollingChoppiness::kMinLength, IndicatorName::choppinessIndex, "length");
  // Built with the raised length, so a stored 1 gives settings and a calculator that both hold 2.
  return Indicator::create<ChoppinessIndicator>(inputs, id, s, std::make_shared<RollingChoppiness>(s.length));
}

std::vector<InputIndicator> ChoppinessIndicator::defaultInputs() { return default_inputs::choppinessIndex(); }

const ChoppinessIndicator::Bindings& ChoppinessIndicator::inputBindings() {
  static const Bindings table{
      bind("length", &Settings::length,
           [](ChoppinessIndicator& k) {
             // The same floor as in `make`, needed again because a later input change does not
             // pass through there. The raised value is written back before the calculator reads
             // it.
             k.settings_.length = setting_checks::atLeast(k.settings_.length, RollingChoppiness::kMinLength,
                                                          IndicatorName::choppinessIndex, "length");
             k.calculator_->reconfigure(LengthConfig{k.settings_.length});
           }),
      bind("chopColor", &Settings::chopColor),
      bind("chopStrokeWidth", &Settings::chopStrokeWidth),
      bind("chopIsVisible", &Settings::chopIsVisible),
  };
  return table;
}

SharedColor ChoppinessIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "CHOP") return SharedColor(0xFF2962FF);
  return Indicator::getDefaultCurveColor(curveName);
}

std::vector<HLine> ChoppinessIndicator::hlines() const {
  // The outer levels lie 11.8 either side of 50. The titles of the two bands are also used by
  // `fills`, so renaming one here means renaming it there.
  return {HLine(SharedColor(0xFF787B86), "Upper Band", 61.8, true, HLineStyle::dashed, 1),
          HLine(SharedColor(0x80787B86), "Middle Band", 50.0, true, HLineStyle::solid, 1),
          HLine(SharedColor(0xFF787B86), "Lower Band", 38.2, true, HLineStyle::dashed, 1)};
}

std::vector<Fill> ChoppinessIndicator::fills() const {
  // The edges are the two outer levels, not the curve, so the background stays the same whatever
  // the index does.
  return {Fill("Upper Band", "Lower Band", SharedColor(0x1A2196F3), std::nullopt, std::nullopt, false, true,
               "Background")};
}

void ChoppinessIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool ChoppinessIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                       RowValues& out) {
  // Here the add itself returns the newest value, so no separate read is needed as with the
  // vortex.
  out.set(0, {calculator_->add(FeedIndexInput{feed, index, isNewCandle})});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool ChoppinessIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingChoppiness& choppiness = *calculator_;
  candleRunsPass<1>(feed, rows, [&](std::int64_t index, const Candle&, RowRuns<1>& runs) {
    // The flag is always true: each step opens a new bar and commits the one before. This must
    // give the same values as `calculateRow` called candle by candle from the oldest.
    runs.add(0, {PlotHistory::bitsOf(choppiness.add(FeedIndexInput{feed, index, true}))});
  });
  return true;
}

PlotList ChoppinessIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  // The only plot, in line with the single value written to each row.
  plots.emplace_back(PlotLine("CHOP", std::nullopt, drawn_.chopColor, drawn_.chopStrokeWidth, PlotStyle::line,
                              drawn_.chopIsVisible));
  return plots;
}

}  // namespace zedevid
