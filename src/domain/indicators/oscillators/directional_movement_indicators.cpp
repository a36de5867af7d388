/*
 * Two indicator kinds run candles through a shared kind of calculator and write its three values
 * as one row: ADX, then plus, then minus. Candles arrive either one at a time through
 * `calculateRow` or as the whole history through `calculateRowsPass`, and both paths end in the
 * same file-local helpers. Input callbacks push changed lengths into the calculator, while
 * `rowPlots` supplies the plots the row's values belong to. The calculator carries state from
 * candle to candle, so candles must come oldest first and a reset has to clear it.
 */
#include "domain/indicators/oscillators/directional_movement_indicators.h"

#include <array>
#include <cstdint>
#include <utility>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// The constants below fill this by position, so reordering the members would swap curve colours
// without a compile error.
struct CurveColors {
  SharedColor adx;
  SharedColor plusDi;
  SharedColor minusDi;
};

constexpr CurveColors kAdxColors{SharedColor(0xFFFF0000), SharedColor(0xFF2196F3), SharedColor(0xFFFF9800)};
constexpr CurveColors kDmiColors{SharedColor(0xFFF50057), SharedColor(0xFF2962FF), SharedColor(0xFFFF6D00)};

// A candle with a price that is no number reaches the calculator as it is: it becomes a gap there
// rather than a candle at 0.
void addDirectional(RollingAdx& calculator, const CandlesFeed& feed, std::int64_t index, bool isNewCandle,
                    Indicator::RowValues& out) {
  const Candle& c = feed[index];
  // The fields here go close, high, flag, low, unlike the high, low, close of `HighLowClose` in
  // the pass below; swapped prices would still compile.
  calculator.add(HighLowCloseInput{c.close(), c.high(), isNewCandle, c.low()});
  // The position of each value is its only link to a curve, so this order must match the plots in
  // `directionalPlots`.
  out.set(0, {calculator.adx(), calculator.plusDi(), calculator.minusDi()});
}

// The whole history through the calculator's run, oldest first, as `addDirectional` on each, into
// `runs` (a kind's `RowRuns<3>`, which its caller flushes).
template <typename Runs>
void addDirectionalPass(RollingAdx& calculator, const CandlesFeed& feed, Runs& runs) {
  // With no candles the start index below would be -1.
  if (feed.isEmpty()) return;
  // Indices count back from the newest candle: in a feed of 5, reading starts at index 4.
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  calculator.addNewBars(
      feed.length(),
      [&candles](std::size_t) {
        // The bar number is ignored because the reader moves itself on; this relies on one call
        // per bar, in order.
        const Candle& c = candles.next();
        return HighLowClose{c.high(), c.low(), c.close()};
      },
      [&runs](std::size_t, rolling_detail::Maybe adx, rolling_detail::Maybe plusDi, rolling_detail::Maybe minusDi) {
        // The values go over as raw bits, in the same order and under the same row 0 as in
        // `addDirectional`.
        runs.add(0, {PlotHistory::bitsOf(adx.get()), PlotHistory::bitsOf(plusDi.get()), PlotHistory::bitsOf(minusDi.get())});
      });
}

// Builds the only row either kind uses. The titles are parameters because the two kinds spell the
// directional curves differently.
PlotList directionalPlots(const CurveColors& colors, SharedText plusTitle, SharedText minusTitle) {
  PlotList plots;
  plots.reserve(3);
  plots.emplace_back(PlotLine("ADX", std::nullopt, colors.adx));
  plots.emplace_back(PlotLine(std::move(plusTitle), std::nullopt, colors.plusDi));
  plots.emplace_back(PlotLine(std::move(minusTitle), std::nullopt, colors.minusDi));
  return plots;
}

// Matches the exact spelling only: with the titles "DIPlus" and "DIMinus", the name "DI Plus" gets
// the fallback.
SharedColor colorOf(std::string_view curve, const CurveColors& colors, const char* plusTitle, const char* minusTitle,
                    SharedColor fallback) {
  if (curve == "ADX") return colors.adx;
  if (curve == plusTitle) return colors.plusDi;
  if (curve == minusTitle) return colors.minusDi;
  return fallback;
}

// Wilder's averages have no seed for a period below 1: such a stored length is taken as 1, with the
// load warning under the kind's own titles.
void reconfigure(DirectionalMovementSettings& s, RollingAdx& calculator, IndicatorName kind,
                 std::string_view smoothingTitle, std::string_view lengthTitle) {
  // The checked lengths are written back before the calculator is configured, so the settings and
  // the calculator hold the same numbers: a stored 0 becomes 1 in both.
  s.adxSmoothing = setting_checks::checkedLength(s.adxSmoothing, kind, smoothingTitle);
  s.diLength = setting_checks::checkedLength(s.diLength, kind, lengthTitle);
  calculator.reconfigure(AdxConfig{s.adxSmoothing, s.diLength});
}

}  // namespace

// ---- AverageDirectionalIndex ----

AverageDirectionalIndex::AverageDirectionalIndex(std::int64_t id, Settings settings,
                                                 std::shared_ptr<RollingAdx> calculator)
    : IndicatorKind(IndicatorName::ADX, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

// The calculator starts at 14 and 14, equal to the defaults in `Settings`, so the two agree even
// if no input callback changes a length.
std::unique_ptr<AverageDirectionalIndex> AverageDirectionalIndex::make(std::int64_t id,
                                                                       const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::ADX);
  return Indicator::create<AverageDirectionalIndex>(inputs, id, Settings{}, std::make_shared<RollingAdx>(14, 14));
}

std::vector<InputIndicator> AverageDirectionalIndex::defaultInputs() { return default_inputs::adx(); }

const AverageDirectionalIndex::Bindings& AverageDirectionalIndex::inputBindings() {
  // Attached to both length inputs, and each run checks and applies both lengths, so the order in
  // which they are set does not matter to the final configuration.
  const After after = [](AverageDirectionalIndex& k) {
    reconfigure(k.settings_, *k.calculator_, IndicatorName::ADX, "ADX Smoothing", "DI Length");
  };
  // Built once and shared by all instances, which is why the callback captures nothing and takes
  // its instance as an argument.
  static const Bindings table{
      bindVisibility(),
      bind("ADX Smoothing", &Settings::adxSmoothing, after),
      bind("DI Length", &Settings::diLength, after),
  };
  return table;
}

SharedColor AverageDirectionalIndex::getDefaultCurveColor(std::string_view curveName) const {
  return colorOf(curveName, kAdxColors, "DIPlus", "DIMinus", Indicator::getDefaultCurveColor(curveName));
}

// Turns the other kind's spelling into this one's; other names pass through unchanged.
std::string_view AverageDirectionalIndex::resolvePlotName(std::string_view name) const {
  if (name == "DI Plus") return "DIPlus";
  if (name == "DI Minus") return "DIMinus";
  return name;
}

void AverageDirectionalIndex::resetState() {
  Indicator::resetState();
  // Without this the averages of the previous history would run on into the next one.
  calculator_->clear();
}

// Leaves the plot history unread, since everything needed from earlier candles is in the
// calculator.
bool AverageDirectionalIndex::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                           PlotHistory&, RowValues& out) {
  addDirectional(*calculator_, feed, index, isNewCandle, out);
  return true;
}

bool AverageDirectionalIndex::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RowRuns<3> runs(rows);
  addDirectionalPass(*calculator_, feed, runs);
  // The runs are local to this call, so what they have gathered must go to `rows` before
  // returning.
  runs.flush();
  return true;
}

// The row number can be ignored because both calculation paths write row 0 only.
PlotList AverageDirectionalIndex::rowPlots(std::uint32_t) const {
  return directionalPlots(kAdxColors, "DIPlus", "DIMinus");
}

// ---- DirectionalMovementIndex ----

DirectionalMovementIndex::DirectionalMovementIndex(std::int64_t id, Settings settings,
                                                   std::shared_ptr<RollingAdx> calculator)
    : IndicatorKind(IndicatorName::DMI, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<DirectionalMovementIndex> DirectionalMovementIndex::make(std::int64_t id,
                                                                         const std::vector<InputIndicator>& inputs) {
  return Indicator::create<DirectionalMovementIndex>(inputs, id, Settings{}, std::make_shared<RollingAdx>(14, 14));
}

std::vector<InputIndicator> DirectionalMovementIndex::defaultInputs() { return default_inputs::dmi(); }

const DirectionalMovementIndex::Bindings& DirectionalMovementIndex::inputBindings() {
  // The titles given here are the ones the load warning shows, so they should stay equal to those
  // bound below.
  const After after = [](DirectionalMovementIndex& k) {
    reconfigure(k.settings_, *k.calculator_, IndicatorName::DMI, "adxSmoothing", "diLength");
  };
  static const Bindings table{
      bindVisibility(),
      bind("adxSmoothing", &Settings::adxSmoothing, after),
      bind("diLength", &Settings::diLength, after),
  };
  return table;
}

SharedColor DirectionalMovementIndex::getDefaultCurveColor(std::string_view curveName) const {
  return colorOf(curveName, kDmiColors, "DI Plus", "DI Minus", Indicator::getDefaultCurveColor(curveName));
}

// The reverse mapping of the ADX kind's: here the spelling with a space is the one the plots
// carry.
std::string_view DirectionalMovementIndex::resolvePlotName(std::string_view name) const {
  if (name == "DIPlus") return "DI Plus";
  if (name == "DIMinus") return "DI Minus";
  return name;
}

void DirectionalMovementIndex::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool DirectionalMovementIndex::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                            PlotHistory&, RowValues& out) {
  addDirectional(*calculator_, feed, index, isNewCandle, out);
  return true;
}

bool DirectionalMovementIndex::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RowRuns<3> runs(rows);
  addDirectionalPass(*calculator_, feed, runs);
  runs.flush();
  return true;
}

// These titles must equal those in `getDefaultCurveColor` and the results of `resolvePlotName`, or
// a curve would lose its colour or its lookup.
PlotList DirectionalMovementIndex::rowPlots(std::uint32_t) const {
  return directionalPlots(kDmiColors, "DI Plus", "DI Minus");
}

}  // namespace zedevid
