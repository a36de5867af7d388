#include "domain/indicators/structure/candles_ratios_indicator.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "domain/candles/candles_feed.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// A period below 1 smooths over one candle.
int usable(int period) { return std::max(period, 1); }

std::pair<double, double> shares(double a, double b) {
  const double sum = a + b;
  if (sum == 0.0) return {0.5, 0.5};
  return {a / sum, b / sum};
}

}  // namespace

RollingCandlesRatios::RollingCandlesRatios(int period, SmoothType smoothType)
    : period_(usable(period)),
      smoothType_(smoothType),
      upper_(period_, smoothType),
      lower_(period_, smoothType),
      bullish_(period_, smoothType),
      bearish_(period_, smoothType) {}

void RollingCandlesRatios::add(const Candle& candle, bool isNewCandle) {
  if (isNewCandle) {
    committedCount_ = candleCount_;
    ++candleCount_;
  } else {
    candleCount_ = committedCount_ + 1;
  }
  const double o = candle.open(), c = candle.close();
  const double body = std::abs(o - c);
  upper_.addValue(isNewCandle, candle.high() - std::max(o, c));
  lower_.addValue(isNewCandle, std::min(o, c) - candle.low());
  bullish_.addValue(isNewCandle, c > o ? body : 0.0);
  bearish_.addValue(isNewCandle, o > c ? body : 0.0);
}

std::optional<CandlesRatiosValue> RollingCandlesRatios::currentValue() const {
  if (candleCount_ < period_) return std::nullopt;
  const auto u = upper_.currentValue(), l = lower_.currentValue();
  const auto b = bullish_.currentValue(), s = bearish_.currentValue();
  if (!u || !l || !b || !s) return std::nullopt;
  CandlesRatiosValue v;
  std::tie(v.upperWickRatio, v.lowerWickRatio) = shares(*u, *l);
  std::tie(v.bullishBodyRatio, v.bearishBodyRatio) = shares(*b, *s);
  return v;
}

void RollingCandlesRatios::reconfigure(int period, SmoothType smoothType) {
  period = usable(period);
  if (period == period_ && smoothType == smoothType_) return;
  period_ = period;
  smoothType_ = smoothType;
  for (SmoothingSwitcher* s : {&upper_, &lower_, &bullish_, &bearish_}) s->reconfigure(period, smoothType);
  clear();
}

void RollingCandlesRatios::clear() {
  for (SmoothingSwitcher* s : {&upper_, &lower_, &bullish_, &bearish_}) s->clear();
  candleCount_ = 0;
  committedCount_ = 0;
}

CandlesRatiosIndicator::CandlesRatiosIndicator(std::int64_t id, Settings settings,
                                               std::shared_ptr<RollingCandlesRatios> calculator)
    : IndicatorKind(IndicatorName::candlesRatios, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<CandlesRatiosIndicator> CandlesRatiosIndicator::make(std::int64_t id,
                                                                     const std::vector<InputIndicator>& inputs) {
  const Settings s = settingsFrom(inputs);
  return Indicator::create<CandlesRatiosIndicator>(inputs, id, s,
                                                   std::make_shared<RollingCandlesRatios>(s.period, s.smoothType));
}

std::vector<InputIndicator> CandlesRatiosIndicator::defaultInputs() { return default_inputs::candlesRatios(); }

const CandlesRatiosIndicator::Bindings& CandlesRatiosIndicator::inputBindings() {
  static const Bindings table{
      bind("period", &Settings::period,
           [](CandlesRatiosIndicator& k) { k.calculator_->reconfigure(k.settings_.period, k.settings_.smoothType); }),
      bind("smoothType", &Settings::smoothType,
           [](CandlesRatiosIndicator& k) { k.calculator_->reconfigure(k.settings_.period, k.settings_.smoothType); }),
  };
  return table;
}

void CandlesRatiosIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Rows: 0 before the first value (an empty list); else 1 plus a bit per line drawn green (upper
// wick, lower wick, bullish body, bearish body).
bool CandlesRatiosIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                          PlotHistory&, RowValues& out) {
  RollingCandlesRatios& ratios = *calculator_;
  ratios.add(feed[index], isNewCandle);
  const auto v = ratios.currentValue();
  if (!v) {
    out.use(0);
    return true;
  }
  const std::uint32_t greens = (v->upperWickRatio > 0.5 ? 1U : 0U) | (v->lowerWickRatio > 0.5 ? 2U : 0U) |
                               (v->bullishBodyRatio > v->bearishBodyRatio ? 4U : 0U) |
                               (v->bullishBodyRatio < v->bearishBodyRatio ? 8U : 0U);
  out.set(1 + greens, {v->upperWickRatio, v->lowerWickRatio, v->bullishBodyRatio, v->bearishBodyRatio});
  return true;
}

PlotList CandlesRatiosIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  if (row == 0) return plots;
  const std::uint32_t greens = row - 1;
  const auto colorOf = [greens](std::uint32_t bit) {
    return (greens & bit) != 0 ? SharedColor{0xFF4CAF50} : SharedColor{0xFFFF0000};
  };
  plots.reserve(4);
  plots.emplace_back(PlotLine("Upper Wick Ratio", std::nullopt, colorOf(1U)));
  plots.emplace_back(PlotLine("Lower Wick Ratio", std::nullopt, colorOf(2U)));
  plots.emplace_back(PlotLine("Bullish Body Ratio", std::nullopt, colorOf(4U)));
  plots.emplace_back(PlotLine("Bearish Body Ratio", std::nullopt, colorOf(8U)));
  return plots;
}

bool CandlesRatiosIndicator::greater(std::int64_t index, std::string_view a, std::string_view b) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0 || index >= static_cast<std::int64_t>(history->length())) return false;
  const auto x = getValue(index, a);
  const auto y = getValue(index, b);
  return x && y && *x > *y;
}

bool CandlesRatiosIndicator::upperWickRatioIsGreaterThanLowerWickRatio(std::int64_t index) const {
  return greater(index, "Upper Wick Ratio", "Lower Wick Ratio");
}
bool CandlesRatiosIndicator::lowerWickRatioIsGreaterThanUpperWickRatio(std::int64_t index) const {
  return greater(index, "Lower Wick Ratio", "Upper Wick Ratio");
}
bool CandlesRatiosIndicator::bullishBodyRatioIsGreaterThanBearishBodyRatio(std::int64_t index) const {
  return greater(index, "Bullish Body Ratio", "Bearish Body Ratio");
}
bool CandlesRatiosIndicator::bearishBodyRatioIsGreaterThanBullishBodyRatio(std::int64_t index) const {
  return greater(index, "Bearish Body Ratio", "Bullish Body Ratio");
}

}  // namespace zedevid
