/*
 * Draws an average true range in two ways: as a single line away from the price chart, and as two
 * bands a multiple of it above and below a price of the candle. Inputs that shape the average
 * reconfigure the calculator when they change; the others alter settings only. The row code reads
 * its settings from `drawn_`, while the callbacks read `settings_`. Both indicators have one
 * layout, row 0, whose slots stay empty while the average is NaN, and their whole-feed passes
 * follow the same rules as `calculateRow`.
 */
#include "domain/indicators/volatility/atr_indicators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

// ---- ATRIndicator ----

ATRIndicator::ATRIndicator(std::int64_t id, Settings settings, std::shared_ptr<AverageTrueRange> calculator)
    : IndicatorKind(IndicatorName::atr, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<ATRIndicator> ATRIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  const Settings s = settingsFrom(inputs);
  return Indicator::create<ATRIndicator>(inputs, id, s, std::make_shared<AverageTrueRange>(s.length, s.smoothType));
}

std::vector<InputIndicator> ATRIndicator::defaultInputs() { return default_inputs::atr(); }

const ATRIndicator::Bindings& ATRIndicator::inputBindings() {
  // The average depends on length and smoothing together, so a change of either passes both.
  // Colour, width and visibility have no callback because they do not enter the calculation.
  const After reconfigure = [](ATRIndicator& k) {
    k.calculator_->reconfigure(AtrConfig{k.settings_.length, k.settings_.smoothType});
  };
  static const Bindings table{
      bind("length", &Settings::length, reconfigure),
      bind("smoothType", &Settings::smoothType, reconfigure),
      bind("atrColor", &Settings::color),
      bind("atrStrokeWidth", &Settings::strokeWidth),
      bind("atrIsVisible", &Settings::curveIsVisible),
  };
  return table;
}

SharedColor ATRIndicator::getDefaultCurveColor(std::string_view curveName) const {
  return curveName == "ATR" ? SharedColor(0xFFB71C1C) : Indicator::getDefaultCurveColor(curveName);
}

void ATRIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool ATRIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  const double atr = calculator_->add(FeedIndexInput{feed, index, isNewCandle});
  // The row is chosen even when there is no figure, so a candle in the warm-up still has its "ATR"
  // plot, only without a value.
  out.use(0);
  if (!std::isnan(atr)) out.setValue(0, atr);
  return true;
}

bool ATRIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RowRuns<1> runs(rows);
  calculator_->addNewCandles(feed, static_cast<std::int64_t>(feed.length()) - 1, 0,
                             [&runs](std::int64_t, const Candle&, RollingReading<double> r) {
                               // As `calculateRow` draws `add`'s figure: NaN is no value.
                               const bool drawn = r.present && !std::isnan(r.value);
                               runs.add(0, {drawn ? PlotHistory::bitsOf(r.value) : PlotHistory::bitsOf(std::nullopt)});
                             });
  runs.flush();
  return true;
}

// The row number is not needed, as row 0 is the only one in use. The look comes from `drawn_`, not
// from `settings_`.
PlotList ATRIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.emplace_back(
      PlotLine("ATR", std::nullopt, drawn_.color, drawn_.strokeWidth, PlotStyle::line, drawn_.curveIsVisible));
  return plots;
}

// ---- ATRBandsIndicator ----

ATRBandsIndicator::ATRBandsIndicator(std::int64_t id, Settings settings, std::shared_ptr<AverageTrueRange> calculator)
    : IndicatorKind(IndicatorName::atrBands, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<ATRBandsIndicator> ATRBandsIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  const Settings s = settingsFrom(inputs);
  return Indicator::create<ATRBandsIndicator>(inputs, id, s,
                                              std::make_shared<AverageTrueRange>(s.period, s.smoothType));
}

std::vector<InputIndicator> ATRBandsIndicator::defaultInputs() { return default_inputs::atrBands(); }

const ATRBandsIndicator::Bindings& ATRBandsIndicator::inputBindings() {
  // Only the period and the smoothing reach the calculator. The multiplier and the candle source
  // enter later, when the row code works out the bands from the average.
  const After reconfigure = [](ATRBandsIndicator& k) {
    k.calculator_->reconfigure(AtrConfig{k.settings_.period, k.settings_.smoothType});
  };
  static const Bindings table{
      bind("period", &Settings::period, reconfigure),
      bind("multiplier", &Settings::multiplier),
      bind("smoothType", &Settings::smoothType, reconfigure),
      bind("candleSource", &Settings::candleSource),
  };
  return table;
}

void ATRBandsIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool ATRBandsIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                     RowValues& out) {
  const auto length = static_cast<std::int64_t>(feed.length());
  // With 100 candles and a period of 14 the first index to pass below is 86, so the 13 candles
  // from 99 to 87 keep this row without values.
  out.use(0);
  // The oldest period - 1 candles of the feed stay empty and do not reach the calculator.
  if (index <= length - drawn_.period && index < length) {
    const double atr = calculator_->add(FeedIndexInput{feed, index, isNewCandle});
    const double centre = feed[index].getSourceValue(drawn_.candleSource);
    // The calculator has already taken the candle here, so a source price that is NaN or infinite
    // empties both bands for this candle without leaving a gap in the average's input.
    if (!std::isnan(atr) && std::isfinite(centre)) {
      // A centre of 100, an average of 4 and a multiplier of 2.5 put the bands at 110 and 90.
      out.setValue(0, centre + atr * drawn_.multiplier);
      out.setValue(1, centre - atr * drawn_.multiplier);
    }
  }
  return true;
}

bool ATRBandsIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  AverageTrueRange& calc = *calculator_;
  const auto length = static_cast<std::int64_t>(feed.length());
  const CandleSource source = drawn_.candleSource;
  const double multiplier = drawn_.multiplier;
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  static constexpr std::array<std::uint64_t, 2> none{absent, absent};
  // The oldest period - 1 candles stay empty and do not reach the calculator, as in `calculateRow`.
  const std::int64_t firstFed = std::min(length - 1, length - drawn_.period);
  RowRuns<2> runs(rows);
  // Each skipped candle still gets an empty row, which keeps rows and candles in step. The test
  // against 0 matters when the period exceeds the feed: 5 candles and a period of 14 make
  // `firstFed` -9, and the loop ends after index 0.
  for (std::int64_t index = length - 1; index > firstFed && index >= 0; --index) runs.add(0, none);
  // A negative start means the feed is empty or shorter than the period; the loop above has then
  // covered every candle and the calculator takes none.
  if (firstFed >= 0) {
    calc.addNewCandles(feed, firstFed, 0, [&](std::int64_t, const Candle& candle, RollingReading<double> r) {
      const double atr = r.value;
      const double centre = source == CandleSource::close ? candle.close() : candle.getSourceValue(source);
      if (r.present && !std::isnan(atr) && std::isfinite(centre)) {
        runs.add(0, {PlotHistory::bitsOf(centre + atr * multiplier), PlotHistory::bitsOf(centre - atr * multiplier)});
      } else {
        // A candle without bands adds an empty row instead of being left out, or the rows after it
        // would shift against their candles.
        runs.add(0, none);
      }
    });
  }
  runs.flush();
  return true;
}

// Upper comes before lower because the row code puts the sum in slot 0 and the difference in slot
// 1.
PlotList ATRBandsIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("ATR Upper Band", std::nullopt, SharedColor(), 1.0));
  plots.emplace_back(PlotLine("ATR Lower Band", std::nullopt, SharedColor(), 1.0));
  return plots;
}

}  // namespace zedevid
