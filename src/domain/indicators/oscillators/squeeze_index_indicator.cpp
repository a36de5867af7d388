/*
 * Runs each candle's source price through the rolling squeeze calculator and stores the result as
 * one "PSI" value with a row number that selects the line's look. A NaN from the calculator
 * becomes an absent value on both the single-candle and the whole-feed path, so the rows and the
 * rising test see one kind of gap. The calculator carries its envelopes from candle to candle,
 * which is why candles go in from the oldest and a reset clears it.
 */
#include "domain/indicators/oscillators/squeeze_index_indicator.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

SqueezeIndexIndicator::SqueezeIndexIndicator(std::int64_t id, Settings settings,
                                             std::shared_ptr<RollingSqueezeIndex> calculator)
    : IndicatorKind(IndicatorName::squeezeIndex, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<SqueezeIndexIndicator> SqueezeIndexIndicator::make(std::int64_t id,
                                                                   const std::vector<InputIndicator>& inputs) {
  // Settings and calculator start from separate defaults, 50 and 20 in both; change them together.
  return Indicator::create<SqueezeIndexIndicator>(inputs, id, Settings{}, std::make_shared<RollingSqueezeIndex>());
}

std::vector<InputIndicator> SqueezeIndexIndicator::defaultInputs() { return default_inputs::squeezeIndex(); }

const SqueezeIndexIndicator::Bindings& SqueezeIndexIndicator::inputBindings() {
  // The inputs have no bounds: a factor or length below 1 is taken as 1, with the load warning.
  const After reconfigure = [](SqueezeIndexIndicator& k) {
    using setting_checks::checkedLength;
    // The checked figures are written back, so that the settings and the calculator hold the same
    // numbers. A changed factor or length replaces the calculator with an empty one.
    Settings& s = k.settings_;
    s.convergenceFactor = checkedLength(s.convergenceFactor, IndicatorName::squeezeIndex, "convergenceFactor");
    s.length = checkedLength(s.length, IndicatorName::squeezeIndex, "length");
    k.calculator_->reconfigure(SqueezeIndexConfig{s.convergenceFactor, s.length});
  };
  static const Bindings table{
      bindVisibility(),
      bind("convergenceFactor", &Settings::convergenceFactor, reconfigure),
      bind("length", &Settings::length, reconfigure),
      bind("source", &Settings::source, reconfigure),
  };
  return table;
}

void SqueezeIndexIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Both comparisons are strict: 40, 45, 52 from older to newer is a rise, 40, 45, 45 is not. A
// candle whose PSI was NaN is stored without a value and makes the answer false.
bool SqueezeIndexIndicator::squeezeIndexIsIncreasing(std::int64_t index) const {
  const std::optional<double> now = getValue(index, "PSI");
  const std::optional<double> before = getValue(index + 1, "PSI");
  const std::optional<double> earlier = getValue(index + 2, "PSI");
  return now && before && earlier && *now > *before && *before > *earlier;
}

// Rows: 0 no value, 1 above 80 (dashed), 2 above 40, 3 below.
bool SqueezeIndexIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                         PlotHistory&, RowValues& out) {
  RollingSqueezeIndex& squeeze = *calculator_;
  squeeze.add(SqueezeIndexInput{isNewCandle, feed[index].getSourceValue(drawn_.source)});
  std::optional<double> psi = squeeze.currentValue();
  // NaN means the window's log distances do not vary or are not all numbers. Left in, it would
  // fail both comparisons in `rowOf` and land in row 3.
  if (psi && std::isnan(*psi)) psi.reset();
  out.set(rowOf(psi), {psi});
  return true;
}

std::uint32_t SqueezeIndexIndicator::rowOf(const std::optional<double>& psi) {
  if (!psi) return 0;
  // The limits belong to the lower row: exactly 80 gives row 2, exactly 40 gives row 3. `rowPlots`
  // relies on these numbers.
  return *psi > 80.0 ? 1 : *psi > 40.0 ? 2 : 3;
}

// As `calculateRow` on every candle. The rows differ only in the line's look, so blocks of candles
// go in at once whatever their rows.
bool SqueezeIndexIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  RollingSqueezeIndex& squeeze = *calculator_;
  const CandleSource source = drawn_.source;
  RowBlocks<1> blocks(rows);
  // Starts at the highest index, the oldest candle: 300 candles begin at 299.
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  for (std::size_t i = feed.length(); i != 0; --i) {
    const Candle& c = candles.next();
    CandlesFeed::readAheadOf(c);
    // Every candle is a new bar here, so each one commits the envelopes of the candle before it.
    squeeze.add(SqueezeIndexInput{true, c.getSourceValue(source)});
    std::optional<double> psi = squeeze.currentValue();
    if (psi && std::isnan(*psi)) psi.reset();
    blocks.add(rowOf(psi), {PlotHistory::bitsOf(psi)});
  }
  blocks.flush();
  return true;
}

PlotList SqueezeIndexIndicator::rowPlots(std::uint32_t row) const {
  // Row 0 keeps the default colour, and only row 1 sets a dash. The plot is still made for row 0,
  // so every row has the same single curve.
  SharedColor color;
  DashPattern dash;
  if (row == 1) {
    color = SharedColor(0xFFFF1100);
    dash = makeDashPattern({2.0, 4.0});
  } else if (row == 2) {
    color = SharedColor(0xFFFF5D00);
  } else if (row == 3) {
    color = SharedColor(0xFFFFEB3B);
  }
  PlotLine line("PSI", std::nullopt, color, 2.0);
  line.dashArray = dash;
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(std::move(line));
  return plots;
}

}  // namespace zedevid
