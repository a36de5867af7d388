#include "domain/indicators/oscillators/rex_indicator.h"

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

constexpr std::uint32_t kRexColor = 0xFF3342C1;
constexpr std::uint32_t kSignalColor = 0xFFD2A344;
constexpr double kRexWidth = 2.0;
constexpr double kSignalWidth = 1.0;

}  // namespace

RexIndicator::RexIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingRex> calculator)
    : IndicatorKind(IndicatorName::rex, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<RexIndicator> RexIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<RexIndicator>(inputs, id, Settings{}, std::make_shared<RollingRex>());
}

std::vector<InputIndicator> RexIndicator::defaultInputs() { return default_inputs::rex(); }

const RexIndicator::Bindings& RexIndicator::inputBindings() {
  // Every input hands the calculator the whole configuration; each average replays its own window
  // when its kind or length changes. A length below 1 is taken as 1, with the load warning.
  const After reconfigure = [](RexIndicator& k) {
    using setting_checks::checkedLength;
    Settings& s = k.settings_;
    s.smoothing = checkedLength(s.smoothing, IndicatorName::rex, "Smoothing length");
    s.smoothingSig = checkedLength(s.smoothingSig, IndicatorName::rex, "Signal smoothing length");
    k.calculator_->reconfigure(RexConfig{s.rexMaType, s.sigMaType, s.smoothing, s.smoothingSig});
  };
  static const Bindings table{
      bindVisibility(),
      bind("REX MA type", &Settings::rexMaType, reconfigure),
      bind("Smoothing length", &Settings::smoothing, reconfigure),
      bind("Signal MA type", &Settings::sigMaType, reconfigure),
      bind("Signal smoothing length", &Settings::smoothingSig, reconfigure),
  };
  return table;
}

std::vector<HLine> RexIndicator::hlines() const { return {HLine(SharedColor(0x80FFFFFF), "Zero line", 0.0)}; }

SharedColor RexIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "REX") return SharedColor(kRexColor);
  if (curveName == "Signal") return SharedColor(kSignalColor);
  return Indicator::getDefaultCurveColor(curveName);
}

double RexIndicator::getDefaultCurveStrokeWidth(std::string_view curveName) const {
  if (curveName == "REX") return kRexWidth;
  return Indicator::getDefaultCurveStrokeWidth(curveName);
}

void RexIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

bool RexIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  RollingRex& rex = *calculator_;
  const Candle& candle = feed[index];
  rex.add(RexInput{candle.close(), candle.high(), isNewCandle, candle.low(), candle.open()});
  // Both lines appear together, once the signal average has its first value.
  const std::optional<double> sig = rex.sig();
  out.set(0, {sig ? rex.rex() : std::nullopt, sig});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool RexIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingRex& rex = *calculator_;
  candleRunsPass<2>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<2>& runs) {
    rex.add(RexInput{c.close(), c.high(), true, c.low(), c.open()});
    // Both lines appear together, once the signal average has its first value.
    const std::optional<double> sig = rex.sig();
    runs.add(0, {PlotHistory::bitsOf(sig ? rex.rex() : std::nullopt), PlotHistory::bitsOf(sig)});
  });
  return true;
}

PlotList RexIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("REX", std::nullopt, SharedColor(kRexColor), kRexWidth));
  plots.emplace_back(PlotLine("Signal", std::nullopt, SharedColor(kSignalColor), kSignalWidth));
  return plots;
}

}  // namespace zedevid
