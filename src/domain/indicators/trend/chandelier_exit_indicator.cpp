#include "domain/indicators/trend/chandelier_exit_indicator.h"

#include <cmath>

#include "domain/indicators/trend/trailing_stop_marks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

using trailing_stop_marks::kLineWidth;
using trailing_stop_marks::label;
using trailing_stop_marks::marker;

constexpr std::string_view kSignal = "Chandelier Exit Signal";

}  // namespace

ChandelierExitIndicator::ChandelierExitIndicator(std::int64_t id, Settings settings,
                                                 std::shared_ptr<RollingChandelierExit> calculator)
    : Indicator(IndicatorName::chandelierExit, IndicatorPosition::overlayOnTheChart, id, true),
      settings_(settings),
      calculator_(std::move(calculator)) {}

std::unique_ptr<ChandelierExitIndicator> ChandelierExitIndicator::make(std::int64_t id,
                                                                       const std::vector<InputIndicator>& inputs) {
  return Indicator::create<ChandelierExitIndicator>(inputs, id, Settings{},
                                                    std::make_shared<RollingChandelierExit>(22, 3.0));
}

std::vector<InputIndicator> ChandelierExitIndicator::defaultInputs() { return default_inputs::chandelierExit(); }

std::vector<InputIndicator> ChandelierExitIndicator::createDefaultInputs() {
  auto reconfigure = [this] {
    calculator_->reconfigure(ChandelierExitConfig{settings_.length, settings_.multiplier});
  };
  std::vector<InputIndicator> out;
  for (const InputIndicator& row : defaultInputs()) {
    const std::string& t = row.title();
    if (t == "isVisible") {
      out.push_back(row.copyWith(isVisible(), [this](const InputValue& v) { setVisible(std::get<bool>(v)); }));
    } else if (t == "length") {
      out.push_back(row.copyWith(std::int64_t{settings_.length}, [this, reconfigure](const InputValue& v) {
        settings_.length = saved_inputs::lengthOf(v);
        reconfigure();
      }));
    } else if (t == "multiplier") {
      out.push_back(row.copyWith(settings_.multiplier, [this, reconfigure](const InputValue& v) {
        settings_.multiplier = saved_inputs::numberOf(v);
        reconfigure();
      }));
    } else if (t == "smoothType") {
      out.push_back(row.copyWith(settings_.smoothType,
                                 [this](const InputValue& v) { settings_.smoothType = std::get<SmoothType>(v); }));
    } else if (t == "candleSource") {
      out.push_back(row.copyWith(settings_.candleSource,
                                 [this](const InputValue& v) { settings_.candleSource = std::get<CandleSource>(v); }));
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::unique_ptr<Indicator> ChandelierExitIndicator::copyWith() const {
  return finishCopy(std::unique_ptr<ChandelierExitIndicator>(new ChandelierExitIndicator(*this)));
}

std::unique_ptr<Indicator> ChandelierExitIndicator::deepClone() const {
  std::unique_ptr<ChandelierExitIndicator> clone(new ChandelierExitIndicator(*this));
  clone->calculator_ = std::make_shared<RollingChandelierExit>(*calculator_);
  return finishDeepClone(std::move(clone));
}

std::vector<std::string> ChandelierExitIndicator::availableCurveNames() const {
  return {"Long Stop", "Short Stop", "Long Stop Start", "Buy Label", "Short Stop Start", "Sell Label"};
}

std::vector<Fill> ChandelierExitIndicator::fills() const {
  const SharedColor longColor(0x264CAF50);
  const SharedColor shortColor(0x26F44336);
  return {Fill("midPricePlot", "Long Stop", std::nullopt, longColor, longColor, false, true, "Long State Filling"),
          Fill("midPricePlot", "Short Stop", std::nullopt, shortColor, shortColor, false, true,
               "Short State Filling")};
}

void ChandelierExitIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

PlotList ChandelierExitIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                            PlotHistory&) {
  RollingChandelierExit& ce = *calculator_;
  ce.add(FeedIndexInput{feed, index, isNewCandle});
  const Candle& candle = feed[index];
  const int direction = ce.direction();
  const bool buy = direction == 1 && ce.previousDirection() == -1;
  const bool sell = direction == -1 && ce.previousDirection() == 1;
  const std::optional<double> longStop = trailing_stop_marks::warmValue(ce.longStop());
  const std::optional<double> shortStop = trailing_stop_marks::warmValue(ce.shortStop());

  PlotList plots;
  plots.reserve(buy || sell ? 6 : 4);
  plots.emplace_back(PlotLine("midPricePlot", (candle.open() + candle.high() + candle.low() + candle.close()) / 4,
                              SharedColor(), 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Long Stop", direction == 1 ? longStop : std::nullopt, colors::green, kLineWidth));
  plots.emplace_back(PlotLine("Short Stop", direction == -1 ? shortStop : std::nullopt, colors::red, kLineWidth));

  PlotLine signal("Chandelier Exit Signal", static_cast<double>(direction), buy ? colors::green : colors::red, 0.0,
                  PlotStyle::line, false);
  const double atr = ce.atr();
  signal.data = PlotData(std::make_shared<const PlotDataMap>(PlotDataMap{
      {SharedText("atr"), std::isnan(atr) ? PlotData() : PlotData(atr)}, {SharedText("dir"), PlotData(std::int64_t{direction})}}));
  plots.emplace_back(std::move(signal));

  // A stop that is still warming up has no marker.
  if (buy && longStop) {
    plots.emplace_back(marker("Long Stop Start", *longStop, LabelShape::circle, colors::green));
    plots.emplace_back(label("Buy Label", "Buy", *longStop, LabelShape::labelUp, colors::green));
  }
  if (sell && shortStop) {
    plots.emplace_back(marker("Short Stop Start", *shortStop, LabelShape::circle, colors::red));
    plots.emplace_back(label("Sell Label", "Sell", *shortStop, LabelShape::labelDown, colors::red));
  }
  return plots;
}

double ChandelierExitIndicator::ceLongStopValue(std::int64_t index) const {
  return getValue(index, "Long Stop").value_or(0.0);
}

double ChandelierExitIndicator::ceShortStopValue(std::int64_t index) const {
  return getValue(index, "Short Stop").value_or(0.0);
}

std::optional<std::int64_t> ChandelierExitIndicator::directionAt(std::int64_t index) const {
  const PlotData* data = findData(kSignal, index);
  if (data == nullptr) return std::nullopt;
  const PlotDataMap* map = data->asMap();
  if (map == nullptr) return std::nullopt;
  const PlotData* dir = map->find("dir");
  return dir ? dir->asInt() : std::nullopt;
}

std::optional<double> ChandelierExitIndicator::priceLevelOfLastSwitch(std::int64_t index) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0) return std::nullopt;
  const auto stored = static_cast<std::int64_t>(history->length());
  for (std::int64_t a = index; a < stored - 1; ++a) {
    const std::optional<std::int64_t> newer = directionAt(a);
    const std::optional<std::int64_t> older = directionAt(a + 1);
    if (!newer || !older) continue;
    if (*newer == 1 && *older == -1) return ceShortStopValue(a + 1);
    if (*newer == -1 && *older == 1) return ceLongStopValue(a + 1);
  }
  return std::nullopt;
}

bool ChandelierExitIndicator::ceCloseIsAbovePriceLevelOfLastSwitch(const CandlesFeed& candlesFeed,
                                                                   std::int64_t index) const {
  const std::optional<double> level = priceLevelOfLastSwitch(index);
  if (!level || index >= static_cast<std::int64_t>(candlesFeed.length())) return false;
  return candlesFeed[index].close() > *level;
}

bool ChandelierExitIndicator::ceCloseIsBelowPriceLevelOfLastSwitch(const CandlesFeed& candlesFeed,
                                                                   std::int64_t index) const {
  const std::optional<double> level = priceLevelOfLastSwitch(index);
  if (!level || index >= static_cast<std::int64_t>(candlesFeed.length())) return false;
  return candlesFeed[index].close() < *level;
}

Duration ChandelierExitIndicator::getCurrentTrendDuration(const CandlesFeed& candlesFeed, std::int64_t index) const {
  const auto length = static_cast<std::int64_t>(candlesFeed.length());
  if (index < 0 || index >= length || !hasPlot(kSignal, index)) return Duration::zero();
  const std::optional<std::int64_t> direction = directionAt(index);
  std::int64_t i = index;
  while (i < length - 1) {
    const std::optional<std::int64_t> d = directionAt(i);
    if (!d || d != direction) break;
    ++i;
  }
  return candlesFeed[index].openTime().difference(candlesFeed[i].openTime());
}

double ChandelierExitIndicator::getDefaultCurveStrokeWidth(std::string_view curveName) const {
  if (curveName == "Long Stop" || curveName == "Short Stop") return kLineWidth;
  return Indicator::getDefaultCurveStrokeWidth(curveName);
}

}  // namespace zedevid
