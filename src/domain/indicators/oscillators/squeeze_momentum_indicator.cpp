/*
 * Turns candles into rows of two curves, the momentum histogram and the squeeze crosses, with one
 * row number standing for the pair of colours. Both calculation paths feed a candle to the shared
 * calculator and then call `rowOfNewest`, which reads the result back, so the add has to come
 * first. `rowPlots` later splits the row number into the two colours again, and its arithmetic
 * must mirror the encoding. The momenta of the newest two candles are kept here between calls,
 * because a histogram colour depends on the candle before.
 */
#include "domain/indicators/oscillators/squeeze_momentum_indicator.h"

#include "domain/candles/candles_feed.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

SqueezeMomentumConfig squeezeMomentumIndicatorConfigOf(const SqueezeMomentumSettings& s) {
  // Filled by position: the two lengths, like the two multipliers, have the same type, so a
  // swapped pair would still compile.
  return SqueezeMomentumConfig{s.bbLength, s.bbMult, s.kcLength, s.kcMult, s.useTrueRange};
}

}  // namespace

SqueezeMomentumIndicator::SqueezeMomentumIndicator(std::int64_t id, Settings settings,
                                                   std::shared_ptr<RollingSqueezeMomentum> calculator)
    : IndicatorKind(IndicatorName::squeezeMomentum, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<SqueezeMomentumIndicator> SqueezeMomentumIndicator::make(std::int64_t id,
                                                                         const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::squeezeMomentum);
  // Read before the calculator is built, so that it starts with the saved lengths and multipliers.
  const Settings s = settingsFrom(inputs);
  return Indicator::create<SqueezeMomentumIndicator>(inputs, id, s,
                                                     std::make_shared<RollingSqueezeMomentum>(squeezeMomentumIndicatorConfigOf(s)));
}

std::vector<InputIndicator> SqueezeMomentumIndicator::defaultInputs() { return default_inputs::squeezeMomentum(); }

const SqueezeMomentumIndicator::Bindings& SqueezeMomentumIndicator::inputBindings() {
  // Shared by the five inputs that change the arithmetic. The calculator is cleared even when the
  // value is the same, so its windows must be fed again afterwards. The colour inputs have no
  // callback, since the calculator never sees them.
  const After reconfigure = [](SqueezeMomentumIndicator& k) { k.calculator_->reconfigure(squeezeMomentumIndicatorConfigOf(k.settings_)); };
  static const Bindings table{
      bind("BB Length", &Settings::bbLength, reconfigure),
      bind("BB MultFactor", &Settings::bbMult, reconfigure),
      bind("KC Length", &Settings::kcLength, reconfigure),
      bind("KC MultFactor", &Settings::kcMult, reconfigure),
      bind("Use TrueRange (KC)", &Settings::useTrueRange, reconfigure),
      bind("Hist Growing Positive", &Settings::histGrowingPositiveColor),
      bind("Hist Falling Positive", &Settings::histFallingPositiveColor),
      bind("Hist Growing Negative", &Settings::histGrowingNegativeColor),
      bind("Hist Falling Negative", &Settings::histFallingNegativeColor),
      bind("No Squeeze Color", &Settings::noSqueezeColor),
      bind("Squeeze On Color", &Settings::squeezeOnColor),
      bind("Squeeze Off Color", &Settings::squeezeOffColor),
  };
  return table;
}

PlotStyle SqueezeMomentumIndicator::getDefaultCurveStyle(std::string_view curveName) const {
  if (curveName == "Squeeze Momentum") return PlotStyle::histogram;
  if (curveName == "Squeeze State") return PlotStyle::cross;
  return PlotStyle::line;
}

void SqueezeMomentumIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
  // Without these two resets the first candle after a reset would be coloured against a momentum
  // from before it.
  newestMomentum_.reset();
  previousMomentum_.reset();
}

// Rows: the histogram's colour (0 growing positive, 1 falling positive, 2 growing negative, 3 falling
// negative) times 3, plus the squeeze state's (0 on, 1 off, 2 none).
std::uint32_t SqueezeMomentumIndicator::rowOfNewest(bool isNewCandle, RowBits& values) {
  const SqueezeMomentumOutput r = calculator_->currentValue();
  // A live update of the newest candle compares with the same candle before as a new one does.
  if (isNewCandle) previousMomentum_ = newestMomentum_;
  // Overwritten only after the shift above. With momenta 2, then 3, then a live update to 1, the
  // previous one stays 2, so the bar goes from growing to falling.
  newestMomentum_ = r.value;
  const std::optional<double> previous = previousMomentum_;
  // An absent momentum counts as 0 for the colour and takes the second branch. Zero itself is
  // grouped with the negatives, and a candle with nothing to compare with gets the falling colour
  // of its side.
  const double m = r.value.value_or(0.0);
  std::uint32_t histogram = 0;
  if (m > 0) {
    histogram = previous && m > *previous ? 0 : 1;
  } else {
    histogram = previous && m < *previous ? 2 : 3;
  }
  const std::uint32_t cross = r.sqzOn ? 0 : r.sqzOff ? 1 : 2;
  // The crosses lie at 0, but only where the momentum has a value; otherwise both curves have a
  // gap, whatever the squeeze state. The order is that of the plots in `rowPlots`.
  values = {PlotHistory::bitsOf(r.value), PlotHistory::bitsOf(r.value ? std::optional<double>(0.0) : std::nullopt)};
  // The squeeze state first: "no squeeze" is the rare one, and the history writes rows 0 to 7 the
  // fast way.
  return cross * 4 + histogram;
}

bool SqueezeMomentumIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                            PlotHistory&, RowValues& out) {
  const Candle& c = feed[index];
  std::optional<double> prevClose;
  // Index 0 is the newest candle, so the one before is at index + 1; the oldest candle has none.
  if (index + 1 < static_cast<std::int64_t>(feed.length())) prevClose = feed[index + 1].close();
  calculator_->add(SqueezeMomentumInput{c.close(), c.high(), isNewCandle, c.low(), c.open(), prevClose});
  RowBits values;
  const std::uint32_t row = rowOfNewest(isNewCandle, values);
  out.setBits(row, values);
  return true;
}

// As `calculateRow` on every candle. The rows differ only in their colours, so blocks of candles
// go in at once whatever their rows.
bool SqueezeMomentumIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  // An empty feed has no oldest candle, and length - 1 below would be -1.
  if (feed.isEmpty()) return true;
  RowBlocks<kRowPlots> blocks(rows);
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  std::optional<double> prevClose;
  RowBits values;
  for (std::size_t i = feed.length(); i != 0; --i) {
    const Candle& c = candles.next();
    readAheadOf(c);
    calculator_->add(SqueezeMomentumInput{c.close(), c.high(), true, c.low(), c.open(), prevClose});
    // Set after the add, so each candle sees the close of the one before it and the first sees
    // none.
    prevClose = c.close();
    const std::uint32_t row = rowOfNewest(true, values);
    blocks.add(row, values);
  }
  blocks.flush();
  return true;
}

PlotList SqueezeMomentumIndicator::rowPlots(std::uint32_t row) const {
  const Settings& d = drawn_;
  const SharedColor histograms[] = {d.histGrowingPositiveColor, d.histFallingPositiveColor, d.histGrowingNegativeColor,
                                    d.histFallingNegativeColor};
  const SharedColor crosses[] = {d.squeezeOnColor, d.squeezeOffColor, d.noSqueezeColor};
  // Row 5 is squeeze off with a falling positive momentum: 5 % 4 = 1 picks the histogram colour
  // and 5 / 4 = 1 the cross colour. Both arrays must keep the order in which `rowOfNewest` numbers
  // them.
  PlotLine momentum("Squeeze Momentum", std::nullopt, histograms[row % 4], 4.0, PlotStyle::histogram);
  momentum.barWidthRatio = 0.35;
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(std::move(momentum));
  plots.emplace_back(PlotLine("Squeeze State", std::nullopt, crosses[(row / 4) % 3], 2.0, PlotStyle::cross));
  return plots;
}

}  // namespace zedevid
