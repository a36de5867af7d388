/*
 * Stores a parabolic SAR for each candle as a dot plus a hidden direction value, 1.0 for bullish
 * and -1.0 for bearish. `calculateRow` handles single candles and live updates,
 * `calculateRowsPass` a whole feed; both use the same row numbers, from which `rowPlots` picks the
 * colours and widths. The two stop-loss tests calculate no SAR: they walk back through the stored
 * directions to where the current run began and measure a target from there.
 */
#include "domain/indicators/trend/parabolic_sar_indicator.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

ParabolicSarIndicator::ParabolicSarIndicator(std::int64_t id, Settings settings,
                                             std::shared_ptr<RollingParabolicSar> calculator)
    : IndicatorKind(IndicatorName::parabolicSar, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {
  setMarkerSizes(2.0, 2.0);
}

// The settings and the calculator start from their defaults; the saved inputs are only handed on
// to `create`.
std::unique_ptr<ParabolicSarIndicator> ParabolicSarIndicator::make(std::int64_t id,
                                                                   const std::vector<InputIndicator>& inputs) {
  return Indicator::create<ParabolicSarIndicator>(inputs, id, Settings{}, std::make_shared<RollingParabolicSar>());
}

std::vector<InputIndicator> ParabolicSarIndicator::defaultInputs() { return default_inputs::parabolicSar(); }

const ParabolicSarIndicator::Bindings& ParabolicSarIndicator::inputBindings() {
  // One callback serves all three inputs because the calculator takes them as a single
  // configuration. The fields are positional, in the order increment, maximum, start, which
  // differs from the table below.
  const After reconfigure = [](ParabolicSarIndicator& k) {
    const Settings& s = k.settings_;
    k.calculator_->reconfigure(ParabolicSarConfig{s.increment, s.maximum, s.start});
  };
  static const Bindings table{
      bindVisibility(),
      bind("start", &Settings::start, reconfigure),
      bind("increment", &Settings::increment, reconfigure),
      bind("maximum", &Settings::maximum, reconfigure),
      bind("dotBullishColor", &Settings::dotBullishColor),
      bind("dotBearishColor", &Settings::dotBearishColor),
      bind("dotBullishWidth", &Settings::dotBullishWidth),
      bind("dotBearishWidth", &Settings::dotBearishWidth),
      bind("curveType", &Settings::curveType),
      bind("sarIsVisible", &Settings::sarIsVisible),
      bind("lookBackPeriod", &Settings::lookBackPeriod),
  };
  return table;
}

void ParabolicSarIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Rows: 0 no SAR yet (an empty list), 1 bearish, 2 bullish.
bool ParabolicSarIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                         RowValues& out) {
  RollingParabolicSar& sar = *calculator_;
  // A recompute from the oldest candle starts from scratch. Only a new candle there restarts: a
  // live update of the only candle of a feed is that candle again, and must not empty the state.
  if (isNewCandle && index == static_cast<std::int64_t>(feed.length()) - 1) sar.clear();
  const Candle& c = feed[index];
  // The fields here run close, high, new-candle flag, low, while `HighLowClose` in the pass below
  // runs high, low, close. Both are filled by position.
  sar.add(HighLowCloseInput{c.close(), c.high(), isNewCandle, c.low()});
  if (!sar.sar()) {
    out.use(0);
    return true;
  }
  // A SAR without a known direction counts as bearish. The row number and the stored direction
  // come from the same flag, so colour and direction agree.
  const bool bullish = sar.isBullish().value_or(false);
  out.set(bullish ? 2 : 1, {sar.sar(), bullish ? 1.0 : -1.0});
  return true;
}

bool ParabolicSarIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  // The first callback supplies prices and ignores its index, so it must be called once per candle
  // in time order. The second writes one row per candle, also for those without a SAR, which keeps
  // rows and candles aligned.
  calculator_->addNewBars(
      feed.length(),
      [&candles](std::size_t) {
        const Candle& c = candles.next();
        return HighLowClose{c.high(), c.low(), c.close()};
      },
      [&rows](std::size_t, bool hasSar, double sar, bool bullish) {
        if (!hasSar) {
          rows.add(0, {});
          return;
        }
        const std::array<std::uint64_t, 2> values{PlotHistory::bitsOf(sar), PlotHistory::bitsOf(bullish ? 1.0 : -1.0)};
        rows.add(bullish ? 2 : 1, values);
      });
  return true;
}

// The order of the plots matches the two stored values: the SAR, then its direction. The second
// line is never visible; it is there so that `hasDirection` can read the direction back by name.
PlotList ParabolicSarIndicator::rowPlots(std::uint32_t row) const {
  if (row == 0) return {};
  const bool bullish = row == 2;
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotDot("SAR", std::nullopt, bullish ? drawn_.dotBullishColor : drawn_.dotBearishColor,
                             bullish ? drawn_.dotBullishWidth : drawn_.dotBearishWidth, drawn_.sarIsVisible));
  plots.emplace_back(PlotLine("SAR Direction", std::nullopt, SharedColor(), 0.0, PlotStyle::line, false));
  return plots;
}

// Exact comparison works because only 1.0 and -1.0 are stored. A candle outside the history has
// neither direction, so "not bearish" does not mean "bullish".
bool ParabolicSarIndicator::hasDirection(std::int64_t index, double direction) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0 || index >= static_cast<std::int64_t>(history->length())) return false;
  const std::optional<double> d = getValue(index, "SAR Direction");
  return d && *d == direction;
}

// Indices grow towards older candles. The result is not the first candle of the run but the one
// just before it, with its SAR: for directions 1, 1, 1, -1 at indices 0 to 3, a start at 0 and
// direction 1 gives index 3. There is no result when the run reaches the oldest candle held, or
// when the candle before it has no SAR.
std::optional<std::pair<std::int64_t, double>> ParabolicSarIndicator::runStart(const CandlesFeed& feed,
                                                                               std::int64_t index,
                                                                               double direction) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0) return std::nullopt;
  // A full feed drops candles its history still holds: the walk stays on candles both hold.
  const auto length = std::min(static_cast<std::int64_t>(history->length()), static_cast<std::int64_t>(feed.length()));
  std::int64_t a = index;
  while (a < length && hasDirection(a, direction)) ++a;
  if (a >= length) return std::nullopt;
  const PlotList plots = (*history)[a];
  for (const Plot& p : plots) {
    if (const PlotDot* dot = p.as<PlotDot>()) {
      if (!dot->value) return std::nullopt;
      return std::make_pair(a, *dot->value);
    }
  }
  return std::nullopt;
}

bool ParabolicSarIndicator::sarBullishStopLossReachedCoefficientValue(const CandlesFeed& candlesFeed,
                                                                      std::int64_t index,
                                                                      double coefficient) const {
  // Needed because `runStart` does not require `index` itself to have the direction: on a bearish
  // candle it would stop at once and return that same candle.
  if (hasDirection(index, -1.0)) return false;
  const auto start = runStart(candlesFeed, index, 1.0);
  if (!start) return false;
  const double s = start->second;
  // The distance from the last bearish SAR to that candle's low, times the coefficient, is added
  // to the SAR. With a SAR of 100, a low of 96 and a coefficient of 1.5 the target is 106, and the
  // high must exceed it, not just touch it.
  const double target = s + (s - candlesFeed[start->first].low()) * coefficient;
  // `runStart` has already shown that `index` lies within the feed, since it is not negative and
  // not beyond the candle found.
  return candlesFeed[index].high() > target;
}

bool ParabolicSarIndicator::sarBearishStopLossReachedCoefficientValue(const CandlesFeed& candlesFeed,
                                                                      std::int64_t index,
                                                                      double coefficient) const {
  if (hasDirection(index, 1.0)) return false;
  const auto start = runStart(candlesFeed, index, -1.0);
  if (!start) return false;
  const double s = start->second;
  // The mirror image: with a SAR of 100, a high of 103 and a coefficient of 2 the target is 94,
  // and the low must fall below it.
  const double target = s - (candlesFeed[start->first].high() - s) * coefficient;
  return candlesFeed[index].low() < target;
}

}  // namespace zedevid
