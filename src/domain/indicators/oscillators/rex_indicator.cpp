#include "domain/indicators/oscillators/rex_indicator.h"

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
    : Indicator(IndicatorName::rex, IndicatorPosition::notOnTheChart, id, true),
      settings_(settings),
      calculator_(std::move(calculator)) {}

std::unique_ptr<RexIndicator> RexIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<RexIndicator>(inputs, id, Settings{}, std::make_shared<RollingRex>());
}

std::vector<InputIndicator> RexIndicator::defaultInputs() { return default_inputs::rex(); }

std::vector<InputIndicator> RexIndicator::createDefaultInputs() {
  // Every input hands the calculator the whole configuration; each average replays its own window
  // when its kind or length changes.
  auto reconfigure = [this] {
    calculator_->reconfigure(
        RexConfig{settings_.rexMaType, settings_.sigMaType, settings_.smoothing, settings_.smoothingSig});
  };
  auto length = [this, reconfigure](int Settings::*field) {
    return [this, reconfigure, field](const InputValue& v) {
      settings_.*field = saved_inputs::lengthOf(v);
      reconfigure();
    };
  };
  auto kind = [this, reconfigure](SmoothType Settings::*field) {
    return [this, reconfigure, field](const InputValue& v) {
      settings_.*field = std::get<SmoothType>(v);
      reconfigure();
    };
  };
  std::vector<InputIndicator> out;
  for (const InputIndicator& row : defaultInputs()) {
    const std::string& t = row.title();
    if (t == "isVisible") {
      out.push_back(row.copyWith(isVisible(), [this](const InputValue& v) { setVisible(std::get<bool>(v)); }));
    } else if (t == "REX MA type") {
      out.push_back(row.copyWith(settings_.rexMaType, kind(&Settings::rexMaType)));
    } else if (t == "Smoothing length") {
      out.push_back(row.copyWith(std::int64_t{settings_.smoothing}, length(&Settings::smoothing)));
    } else if (t == "Signal MA type") {
      out.push_back(row.copyWith(settings_.sigMaType, kind(&Settings::sigMaType)));
    } else if (t == "Signal smoothing length") {
      out.push_back(row.copyWith(std::int64_t{settings_.smoothingSig}, length(&Settings::smoothingSig)));
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::unique_ptr<Indicator> RexIndicator::copyWith() const {
  std::unique_ptr<RexIndicator> copy(new RexIndicator(*this));
  return finishCopy(std::move(copy));
}

std::unique_ptr<Indicator> RexIndicator::deepClone() const {
  std::unique_ptr<RexIndicator> clone(new RexIndicator(*this));
  clone->calculator_ = std::make_shared<RollingRex>(*calculator_);
  return finishDeepClone(std::move(clone));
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

PlotList RexIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&) {
  RollingRex& rex = *calculator_;
  const Candle& candle = feed[index];
  rex.add(RexInput{candle.close(), candle.high(), isNewCandle, candle.low(), candle.open()});
  // Both lines appear together, once the signal average has its first value.
  const std::optional<double> sig = rex.sig();
  const std::optional<double> value = sig ? rex.rex() : std::nullopt;
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("REX", value, SharedColor(kRexColor), kRexWidth));
  plots.emplace_back(PlotLine("Signal", sig, SharedColor(kSignalColor), kSignalWidth));
  return plots;
}

}  // namespace zedevid
