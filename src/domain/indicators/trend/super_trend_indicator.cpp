#include "domain/indicators/trend/super_trend_indicator.h"

#include <cmath>

#include "domain/core/text.h"
#include "domain/indicators/trend/trailing_stop_marks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

using trailing_stop_marks::kLineWidth;
using trailing_stop_marks::label;
using trailing_stop_marks::marker;

constexpr std::string_view kGroup = "SuperTrend Settings";

}  // namespace

SuperTrendIndicator::SuperTrendIndicator(std::int64_t id, Settings settings,
                                         std::shared_ptr<RollingSuperTrend> calculator)
    : Indicator(IndicatorName::superTrend, IndicatorPosition::overlayOnTheChart, id, true),
      settings_(settings),
      calculator_(std::move(calculator)) {}

std::unique_ptr<SuperTrendIndicator> SuperTrendIndicator::make(std::int64_t id,
                                                               const std::vector<InputIndicator>& inputs) {
  return Indicator::create<SuperTrendIndicator>(inputs, id, Settings{}, std::make_shared<RollingSuperTrend>(2.5));
}

std::vector<InputIndicator> SuperTrendIndicator::defaultInputs() { return default_inputs::superTrend(); }

void SuperTrendIndicator::reconfigureCalculator() {
  calculator_->reconfigure(
      SuperTrendConfig{settings_.candleSource, settings_.changeATR, settings_.length, settings_.multiplier});
}

std::vector<InputIndicator> SuperTrendIndicator::createDefaultInputs() {
  std::vector<InputIndicator> out;
  for (const InputIndicator& row : defaultInputs()) {
    const std::string& t = row.title();
    if (t == "isVisible") {
      out.push_back(row.copyWith(isVisible(), [this](const InputValue& v) { setVisible(std::get<bool>(v)); }));
    } else if (t == "length") {
      out.push_back(row.copyWith(std::int64_t{settings_.length}, [this](const InputValue& v) {
        settings_.length = saved_inputs::lengthOf(v);
        reconfigureCalculator();
      }));
    } else if (t == "multiplier") {
      out.push_back(row.copyWith(settings_.multiplier, [this](const InputValue& v) {
        settings_.multiplier = saved_inputs::numberOf(v);
        reconfigureCalculator();
      }));
    } else if (t == "changeATR") {
      out.push_back(row.copyWith(settings_.changeATR, [this](const InputValue& v) {
        settings_.changeATR = std::get<bool>(v);
        reconfigureCalculator();
      }));
    } else if (t == "candleSource") {
      out.push_back(row.copyWith(settings_.candleSource, [this](const InputValue& v) {
        settings_.candleSource = std::get<CandleSource>(v);
        reconfigureCalculator();
      }));
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::unique_ptr<Indicator> SuperTrendIndicator::copyWith() const {
  return finishCopy(std::unique_ptr<SuperTrendIndicator>(new SuperTrendIndicator(*this)));
}

std::unique_ptr<Indicator> SuperTrendIndicator::deepClone() const {
  std::unique_ptr<SuperTrendIndicator> clone(new SuperTrendIndicator(*this));
  clone->calculator_ = std::make_shared<RollingSuperTrend>(*calculator_);
  return finishDeepClone(std::move(clone));
}

std::vector<std::string> SuperTrendIndicator::availableCurveNames() const {
  return {"Up Trend", "Down Trend", "UpTrend Begins", "Buy", "DownTrend Begins", "Sell"};
}

std::vector<Fill> SuperTrendIndicator::fills() const {
  const SharedColor up(0x264CAF50);
  const SharedColor down(0x26F44336);
  return {Fill("midPricePlot", "Up Trend", std::nullopt, up, up, false, true, "UpTrend Highlighter"),
          Fill("midPricePlot", "Down Trend", std::nullopt, down, down, false, true, "DownTrend Highlighter")};
}

void SuperTrendIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

std::string_view SuperTrendIndicator::resolvePlotName(std::string_view name) const {
  if (name == "SuperTrend Upper") return "Up Trend";
  if (name == "SuperTrend Lower") return "Down Trend";
  return name;
}

std::string SuperTrendIndicator::translateInputTitle(const std::string& title) const {
  // Titles of older saved settings.
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
      {"period", "length"},         {"atrperiod", "length"},       {"atr_period", "length"},
      {"length", "length"},         {"factor", "multiplier"},      {"multiplier", "multiplier"},
      {"mult", "multiplier"},       {"changeatr", "changeATR"},    {"change_atr", "changeATR"},
      {"candlesource", "candleSource"}, {"candle_source", "candleSource"}, {"source", "candleSource"},
  };
  const std::string lower = toLowerAscii(title);
  for (const auto& [alias, canonical] : kAliases) {
    if (lower == alias) return std::string(canonical);
  }
  return title;
}

std::optional<std::string> SuperTrendIndicator::translateInputGroup(const std::optional<std::string>& group) const {
  if (!group || group->empty()) return std::string(kGroup);
  return group;
}

InputValue SuperTrendIndicator::migrateInputValue(const std::string& title, const InputValue& value) const {
  const std::optional<double> n = inputValueNumber(value);
  if (!n) return value;
  if (title == "multiplier") return *n;
  if (title == "length") return static_cast<std::int64_t>(saved_inputs::lengthOf(value));
  return value;
}

PlotList SuperTrendIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&) {
  RollingSuperTrend& st = *calculator_;
  st.add(FeedIndexInput{feed, index, isNewCandle});
  const Candle& candle = feed[index];
  const std::optional<double> up = trailing_stop_marks::warmValue(st.up());
  const std::optional<double> dn = trailing_stop_marks::warmValue(st.dn());
  const bool upTrend = st.trend() == 1;
  const bool buy = st.isBuySignal() && up;
  const bool sell = st.isSellSignal() && dn;

  PlotList plots;
  plots.reserve(buy || sell ? 9 : 7);

  plots.emplace_back(PlotLine("midPricePlot", (candle.open() + candle.high() + candle.low() + candle.close()) / 4,
                              SharedColor(), 1.0, PlotStyle::line, false));
  PlotLine upLine("Up Trend", upTrend ? up : std::nullopt, colors::green, kLineWidth);
  if (st.isBuySignal()) upLine.data = SuperTrendSignal::buySignal;
  plots.emplace_back(std::move(upLine));
  PlotLine downLine("Down Trend", upTrend ? std::nullopt : dn, colors::red, kLineWidth);
  if (st.isSellSignal()) downLine.data = SuperTrendSignal::sellSignal;
  plots.emplace_back(std::move(downLine));
  if (buy) {
    plots.emplace_back(marker("UpTrend Begins", *up, LabelShape::circle, colors::green));
    plots.emplace_back(label("Buy", "Buy", *up, LabelShape::labelUp, colors::green));
  }
  if (sell) {
    plots.emplace_back(marker("DownTrend Begins", *dn, LabelShape::circle, colors::red));
    plots.emplace_back(label("Sell", "Sell", *dn, LabelShape::labelDown, colors::red));
  }
  PlotLine trendLine("SuperTrend Trend", std::nullopt, colors::red, 1.0);
  trendLine.data = upTrend ? SuperTrendSignal::buyTrend : SuperTrendSignal::sellTrend;
  plots.emplace_back(std::move(trendLine));
  PlotLine atrLine("atr", std::nullopt, colors::red, 1.0);
  if (!std::isnan(st.atr())) atrLine.data = st.atr();
  plots.emplace_back(std::move(atrLine));
  return plots;
}

bool SuperTrendIndicator::wickCrossedAndBodyIsBelowLowerTrend(const CandlesFeed& candlesFeed,
                                                              std::int64_t index) const {
  const std::optional<double> v = getValue(index, "Down Trend");
  if (!v || index < 0 || index >= static_cast<std::int64_t>(candlesFeed.length())) return false;
  const Candle& c = candlesFeed[index];
  return c.high() > *v && c.close() < *v && c.open() < *v;
}

bool SuperTrendIndicator::wickCrossedAndBodyIsAboveUpperTrend(const CandlesFeed& candlesFeed,
                                                              std::int64_t index) const {
  const std::optional<double> v = getValue(index, "Up Trend");
  if (!v || index < 0 || index >= static_cast<std::int64_t>(candlesFeed.length())) return false;
  const Candle& c = candlesFeed[index];
  return c.low() < *v && c.close() > *v && c.open() > *v;
}

double SuperTrendIndicator::getDefaultCurveStrokeWidth(std::string_view curveName) const {
  if (curveName == "Up Trend" || curveName == "Down Trend") return kLineWidth;
  return Indicator::getDefaultCurveStrokeWidth(curveName);
}

}  // namespace zedevid
