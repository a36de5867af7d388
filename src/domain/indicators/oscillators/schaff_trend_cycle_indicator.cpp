/*
 * Feeds one price per candle to the rolling cycle calculator and turns each result into a drawn
 * row of one value. Settings reach the calculator through a single conversion, used when the
 * indicator is made and again whenever a bound calculation input changes. Candles arrive one at a
 * time or as a whole pass from the oldest; both paths must pick the same row and value for a
 * candle. The calculator keeps state between candles, so feeding order matters and a reset has to
 * empty it too.
 */
#include "domain/indicators/oscillators/schaff_trend_cycle_indicator.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// Filled by position: the three lengths are neighbouring ints, so a swapped pair would still
// compile and silently change the figures.
SchaffTrendCycleConfig schaffTrendCycleIndicatorConfigOf(const SchaffTrendCycleSettings& s) {
  return SchaffTrendCycleConfig{s.alertLookback, s.alertsOn, s.cycleLength, s.fastLength, s.slowLength,
                                s.smoothingType};
}

constexpr SharedColor kThresholdGrey{0xFF9E9E9E};

}  // namespace

SchaffTrendCycleIndicator::SchaffTrendCycleIndicator(std::int64_t id, Settings settings,
                                                     std::shared_ptr<RollingSchaffTrendCycle> calculator)
    : IndicatorKind(IndicatorName::schaffTrendCycle, IndicatorPosition::notOnTheChart, id, std::move(settings),
                    std::move(calculator)) {}

std::unique_ptr<SchaffTrendCycleIndicator> SchaffTrendCycleIndicator::make(std::int64_t id,
                                                                           const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::schaffTrendCycle);
  const Settings s = settingsFrom(inputs);
  // The calculator starts with the settings read from the inputs, so it needs no reconfigure
  // before its first candle.
  return Indicator::create<SchaffTrendCycleIndicator>(inputs, id, s,
                                                      std::make_shared<RollingSchaffTrendCycle>(schaffTrendCycleIndicatorConfigOf(s)));
}

std::vector<InputIndicator> SchaffTrendCycleIndicator::defaultInputs() { return default_inputs::schaffTrendCycle(); }

const SchaffTrendCycleIndicator::Bindings& SchaffTrendCycleIndicator::inputBindings() {
  // The calculator clears on each reconfigure, so an edit of any input bound to this starts its
  // warm-up again. The source is not part of its configuration; a plain clear drops the averages
  // built from the other price. The colours carry no callback because only `rowPlots` reads them.
  const After reconfigure = [](SchaffTrendCycleIndicator& k) { k.calculator_->reconfigure(schaffTrendCycleIndicatorConfigOf(k.settings_)); };
  static const Bindings table{
      bind("Cycle Length", &Settings::cycleLength, reconfigure),
      bind("Fast Length", &Settings::fastLength, reconfigure),
      bind("Slow Length", &Settings::slowLength, reconfigure),
      bind("Smoothing", &Settings::smoothingType, reconfigure),
      bind("source", &Settings::source, [](SchaffTrendCycleIndicator& k) { k.calculator_->clear(); }),
      bind("Enable Alerts", &Settings::alertsOn, reconfigure),
      bind("Alert Pattern Lookback", &Settings::alertLookback, reconfigure),
      bind("Bullish Color", &Settings::bullishColor),
      bind("Bearish Color", &Settings::bearishColor),
  };
  return table;
}

std::vector<HLine> SchaffTrendCycleIndicator::hlines() const {
  return {HLine(kThresholdGrey, "Lower Threshold", 25.0, true, HLineStyle::solid, 1),
          HLine(kThresholdGrey, "Upper Threshold", 75.0, true, HLineStyle::solid, 1)};
}

// The band is tied to its edges by the titles given in `hlines`; rename them in both places.
std::vector<Fill> SchaffTrendCycleIndicator::fills() const {
  return {Fill("Upper Threshold", "Lower Threshold", kThresholdGrey.withOpacity(0.05), std::nullopt, std::nullopt,
               false, true, "Neutral Zone")};
}

void SchaffTrendCycleIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Rows: 0 rising, 1 falling.
bool SchaffTrendCycleIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                             PlotHistory&, RowValues& out) {
  RollingSchaffTrendCycle& stc = *calculator_;
  stc.add(ValueInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  const SchaffTrendCycleOutput r = stc.currentValue();
  // `isRising` is also false while the raw stage or its signal has no value, so warm-up candles
  // take row 1.
  out.set(r.isRising ? 0 : 1, {r.stc});
  return true;
}

// As `calculateRow` on every candle. The two rows differ only in the line's colour, so blocks of
// candles go in at once whatever their rows.
bool SchaffTrendCycleIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  RollingSchaffTrendCycle& stc = *calculator_;
  const CandleSource source = drawn_.source;
  RowBlocks<1> blocks(rows);
  // Index 0 is the newest candle, so 500 candles start at index 499. An empty feed would start at
  // -1, hence the early return.
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  for (std::size_t i = feed.length(); i != 0; --i) {
    const Candle& c = candles.next();
    CandlesFeed::readAheadOf(c);
    // Each candle enters as a new bar, the newest included; a later replacement of that one is
    // then recomputed from the state committed before it.
    stc.add(ValueInput{true, c.getSourceValue(source)});
    const SchaffTrendCycleOutput r = stc.currentValue();
    blocks.add(r.isRising ? 0 : 1, {PlotHistory::bitsOf(r.stc)});
  }
  blocks.flush();
  return true;
}

PlotList SchaffTrendCycleIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("STC", std::nullopt, row == 0 ? drawn_.bullishColor : drawn_.bearishColor, 2.0));
  return plots;
}

}  // namespace zedevid
