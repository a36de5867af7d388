#include "domain/indicators/oscillators/macd_indicator.h"

#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

// The histogram of the candle before the one being calculated: the newest stored list for a new
// candle, the one before it for a live update (the newest still holds this candle's old plots).
std::optional<double> previousHistogram(const PlotHistory& history, bool isNewCandle) {
  const std::size_t position = isNewCandle ? 0 : 1;
  if (history.length() <= position) return std::nullopt;
  const auto at = static_cast<std::int64_t>(position);
  return history.value(at, history.curveAt(at, "Histogram"));
}

}  // namespace

MACDIndicator::MACDIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingMacd> calculator)
    : Indicator(IndicatorName::macd, IndicatorPosition::notOnTheChart, id, true),
      settings_(settings),
      drawn_(settings),
      calculator_(std::move(calculator)) {}

std::unique_ptr<MACDIndicator> MACDIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<MACDIndicator>(inputs, id, Settings{}, std::make_shared<RollingMacd>(12, 9, 26));
}

std::vector<InputIndicator> MACDIndicator::defaultInputs() { return default_inputs::macd(); }

std::vector<InputIndicator> MACDIndicator::createDefaultInputs() {
  auto reconfigure = [this] {
    calculator_->reconfigure(MacdConfig{settings_.fastLength, settings_.signalSmoothing, settings_.slowLength});
  };
  auto length = [this, reconfigure](int Settings::*field) {
    return [this, reconfigure, field](const InputValue& v) {
      settings_.*field = saved_inputs::lengthOf(v);
      reconfigure();
    };
  };
  auto color = [this](SharedColor Settings::*field) {
    return [this, field](const InputValue& v) { settings_.*field = std::get<SharedColor>(v); };
  };
  std::vector<InputIndicator> out;
  for (const InputIndicator& row : defaultInputs()) {
    const std::string& t = row.title();
    if (t == "isVisible") {
      out.push_back(row.copyWith(isVisible(), [this](const InputValue& v) { setVisible(std::get<bool>(v)); }));
    } else if (t == "fastLength") {
      out.push_back(row.copyWith(std::int64_t{settings_.fastLength}, length(&Settings::fastLength)));
    } else if (t == "slowLength") {
      out.push_back(row.copyWith(std::int64_t{settings_.slowLength}, length(&Settings::slowLength)));
    } else if (t == "signalSmoothing") {
      out.push_back(row.copyWith(std::int64_t{settings_.signalSmoothing}, length(&Settings::signalSmoothing)));
    } else if (t == "Hist Growing Positive") {
      out.push_back(row.copyWith(settings_.histGrowingPositiveColor, color(&Settings::histGrowingPositiveColor)));
    } else if (t == "Hist Falling Positive") {
      out.push_back(row.copyWith(settings_.histFallingPositiveColor, color(&Settings::histFallingPositiveColor)));
    } else if (t == "Hist Growing Negative") {
      out.push_back(row.copyWith(settings_.histGrowingNegativeColor, color(&Settings::histGrowingNegativeColor)));
    } else if (t == "Hist Falling Negative") {
      out.push_back(row.copyWith(settings_.histFallingNegativeColor, color(&Settings::histFallingNegativeColor)));
    } else if (t == "histogramIsVisible") {
      out.push_back(row.copyWith(settings_.histogramIsVisible,
                                 [this](const InputValue& v) { settings_.histogramIsVisible = std::get<bool>(v); }));
    } else if (t == "Hist Stroke Width") {
      out.push_back(row.copyWith(settings_.histStrokeWidth, [this](const InputValue& v) {
        settings_.histStrokeWidth = saved_inputs::numberOf(v);
      }));
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::unique_ptr<Indicator> MACDIndicator::copyWith() const {
  std::unique_ptr<MACDIndicator> copy(new MACDIndicator(*this));
  copy->drawn_ = settings_;
  return finishCopy(std::move(copy));
}

std::unique_ptr<Indicator> MACDIndicator::deepClone() const {
  std::unique_ptr<MACDIndicator> clone(new MACDIndicator(*this));
  clone->calculator_ = std::make_shared<RollingMacd>(*calculator_);
  return finishDeepClone(std::move(clone));
}

std::vector<std::string> MACDIndicator::availableCurveNames() const { return {"MACD", "Signal"}; }

std::vector<std::string> MACDIndicator::styleCurveNames() const { return {"MACD", "Signal", "Histogram"}; }

SharedColor MACDIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "MACD") return SharedColor(0xFF2196F3);
  if (curveName == "Signal") return SharedColor(0xFFFF6D00);
  return Indicator::getDefaultCurveColor(curveName);
}

void MACDIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

SharedColor MACDIndicator::histogramColor(const Settings& s, const std::optional<double>& histogram,
                                          const std::optional<double>& previous) {
  if (!histogram) return SharedColor(0xFF26A69A);
  // An equal bar counts as falling; NaN takes the negative side.
  const bool growing = previous && *histogram > *previous;
  if (*histogram >= 0) return growing ? s.histGrowingPositiveColor : s.histFallingPositiveColor;
  return growing ? s.histGrowingNegativeColor : s.histFallingNegativeColor;
}

PlotList MACDIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                  PlotHistory& history) {
  RollingMacd& macd = *calculator_;
  macd.add(ValueInput{isNewCandle, feed[index].close()});
  const std::optional<double> histogram = macd.histogram();
  const SharedColor color = histogramColor(drawn_, histogram, previousHistogram(history, isNewCandle));

  PlotList plots;
  plots.reserve(3);
  plots.emplace_back(PlotLine("MACD", macd.macdLine(), SharedColor(0xFF2196F3), 1.0));
  plots.emplace_back(PlotLine("Signal", macd.signalLine(), SharedColor(0xFFFF6D00), 1.0));
  plots.emplace_back(PlotLine("Histogram", histogram, color, drawn_.histStrokeWidth, PlotStyle::histogram,
                              drawn_.histogramIsVisible));
  return plots;
}

}  // namespace zedevid
