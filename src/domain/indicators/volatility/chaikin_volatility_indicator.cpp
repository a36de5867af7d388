/*
 * Feeds each candle's high and low to a rolling calculator and turns its three readings into five
 * plot columns, the last two being the edges of a shaded band. Live updates go through
 * `calculateRow` and a whole history through `calculateRowsPass`; both drive the same calculator
 * and have to give the same row for the same candles. A changed input reaches the calculator
 * through the callback in `inputBindings`, which empties it, so the candles must then be fed
 * again.
 */
#include "domain/indicators/volatility/chaikin_volatility_indicator.h"

#include <algorithm>

#include "domain/indicators/volatility/length_inputs.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

// ---- RollingChaikinVolatility ----

RollingChaikinVolatility::RollingChaikinVolatility()
    : rangeAverage_(length_), rocBar_(static_cast<std::size_t>(rocLength_)), volatilityAverage_(rocLength_) {}

// Lengths are clamped before the comparison, so a request that clamps to the lengths in use keeps
// the history. A new threshold alone still empties the calculator, although the averages do not
// depend on it.
void RollingChaikinVolatility::reconfigure(const ChaikinVolatilityConfig& config) {
  const int length = clampLength(config.length);
  const int rocLength = clampLength(config.rocLength);
  if (length == length_ && rocLength == rocLength_ && config.threshold == threshold_) return;
  length_ = length;
  rocLength_ = rocLength;
  threshold_ = config.threshold;
  rangeAverage_ = RollingEMA(length_);
  rocBar_ = RocBar(static_cast<std::size_t>(rocLength_));
  volatilityAverage_ = RollingSMA(rocLength_);
  // The three parts above are new, but the held changes and the fed flags still belong to the old
  // lengths, and `clear` drops those too.
  clear();
}

void RollingChaikinVolatility::clear() {
  rangeAverage_.clear();
  rocBar_.clear();
  rocCommitted_.reset();
  rocValue_.reset();
  volatilityAverage_.clear();
  // With both flags down, `currentValue` gives three empty values until a candle feeds the stages
  // again.
  rocFed_ = averageFed_ = false;
}

// ---- ChainkinVolatilityIndicator ----

ChainkinVolatilityIndicator::ChainkinVolatilityIndicator(std::int64_t id, Settings settings,
                                                         std::shared_ptr<RollingChaikinVolatility> calculator)
    : IndicatorKind(IndicatorName::chaikinVolatility, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

// The calculator's own starting values (10, 12 and 0.2) equal the defaults in `Settings`, so both
// agree even when no input is saved. Keep the two sets alike.
std::unique_ptr<ChainkinVolatilityIndicator> ChainkinVolatilityIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<ChainkinVolatilityIndicator>(inputs, id, Settings{},
                                                        std::make_shared<RollingChaikinVolatility>());
}

std::vector<InputIndicator> ChainkinVolatilityIndicator::defaultInputs() {
  return default_inputs::chaikinVolatility();
}

const ChainkinVolatilityIndicator::Bindings& ChainkinVolatilityIndicator::inputBindings() {
  const After reconfigure = [](ChainkinVolatilityIndicator& k) {
    Settings& s = k.settings_;
    s.length = checkedLength("Chaikin Volatility", "length", s.length);
    s.rocLength = checkedLength("Chaikin Volatility", "rocLength", s.rocLength);
    k.calculator_->reconfigure(ChaikinVolatilityConfig{s.length, s.rocLength, s.threshold});
  };
  static const Bindings table{
      bind("length", &Settings::length, reconfigure),
      bind("rocLength", &Settings::rocLength, reconfigure),
      bind("threshold", &Settings::threshold, reconfigure),
  };
  return table;
}

SharedColor ChainkinVolatilityIndicator::getDefaultCurveColor(std::string_view name) const {
  if (name == "Chaikin Volatility") return SharedColor(0xFF2196F3);
  if (name == "Average Volatility") return SharedColor(0xFFFF9800);
  if (name == "High Volatility Threshold") return SharedColor(0xFF4CAF50);
  return Indicator::getDefaultCurveColor(name);
}

std::vector<Fill> ChainkinVolatilityIndicator::fills() const {
  return {Fill("Bg Upper", "Bg Lower", SharedColor(0x33F44336), std::nullopt, std::nullopt, false, true,
               "Background Color")};
}

void ChainkinVolatilityIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

bool ChainkinVolatilityIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                               PlotHistory&, RowValues& out) {
  const Candle& candle = feed[index];
  calculator_->add(HighLowInput{candle.high(), isNewCandle, candle.low()});
  const ChaikinVolatilityValue v = calculator_->currentValue();
  std::optional<double> bgUpper;
  std::optional<double> bgLower;
  // With a threshold of 0.2 and an average of 10, the volatility must exceed 12; at 15 the band
  // spans 10 to 15. Taking the extremes of all three values keeps the edges in order for a
  // negative average too, where the threshold line lies below the average.
  if (v.volatility && v.average && v.threshold && *v.volatility > (1 + drawn_.threshold) * *v.average) {
    bgUpper = std::max({*v.volatility, *v.average, *v.threshold});
    bgLower = std::min({*v.volatility, *v.average, *v.threshold});
  }
  // The values stand in the order of the titles in `rowPlots`.
  out.set(0, {v.volatility, v.average, v.threshold, bgUpper, bgLower});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool ChainkinVolatilityIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingChaikinVolatility& chaikin = *calculator_;
  const double threshold = drawn_.threshold;
  candleRunsPass<5>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<5>& runs) {
    chaikin.add(HighLowInput{c.high(), true, c.low()});
    const ChaikinVolatilityValue v = chaikin.currentValue();
    std::optional<double> bgUpper;
    std::optional<double> bgLower;
    // The same test and edges as in `calculateRow`; change both together, or a recalculated
    // history will differ from the rows drawn live.
    if (v.volatility && v.average && v.threshold && *v.volatility > (1 + threshold) * *v.average) {
      bgUpper = std::max({*v.volatility, *v.average, *v.threshold});
      bgLower = std::min({*v.volatility, *v.average, *v.threshold});
    }
    runs.add(0, {PlotHistory::bitsOf(v.volatility), PlotHistory::bitsOf(v.average), PlotHistory::bitsOf(v.threshold),
                 PlotHistory::bitsOf(bgUpper), PlotHistory::bitsOf(bgLower)});
  });
  return true;
}

PlotList ChainkinVolatilityIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(5);
  plots.emplace_back(PlotLine("Chaikin Volatility", std::nullopt, SharedColor(0xFF2196F3)));
  plots.emplace_back(PlotLine("Average Volatility", std::nullopt, SharedColor(0xFFFF9800)));
  plots.emplace_back(PlotLine("High Volatility Threshold", std::nullopt, SharedColor(0xFF4CAF50)));
  // These two are hidden and serve only as the edges that `fills` names, so their titles must
  // match the ones there.
  plots.emplace_back(PlotLine("Bg Upper", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Bg Lower", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  return plots;
}

}  // namespace zedevid
