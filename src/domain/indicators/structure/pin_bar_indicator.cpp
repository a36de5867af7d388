/*
 * Measures a candle's wicks and body against the candle before it and stores the resulting pin-bar
 * type with that candle's plot. Each calculated candle goes through the rolling calculator, which
 * holds the pair being compared, and comes out as a row number; rowPlots turns that number back
 * into a type and a colour. Lookups read the type from the recorded history, not from the
 * calculator, so they also answer for older candles.
 */
#include "domain/indicators/structure/pin_bar_indicator.h"

#include <algorithm>
#include <cmath>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/plot_history.h"

namespace zedevid {

// A previous candle that closed where it opened is neither rising nor falling, so no rule can
// match. After a candle from 10 to 14, one with open 14, high 18, low 13.5 and close 14.5 has an
// upper wick of 3.5, a lower wick of 0.5 and a body of 0.5, which makes it bearish.
std::optional<PinBarType> classifyPinBar(const Candle& previous, const Candle& current) {
  const double o = current.open(), c = current.close(), h = current.high(), l = current.low();
  const double upper = h - std::max(o, c);
  const double lower = std::min(o, c) - l;
  const double body = std::abs(o - c);
  const double total = upper + lower + body;
  // No range: no ratio, and comparisons with NaN fail.
  const double bodyRatio = total == 0.0 ? std::nan("") : body / total;
  const double prevBody = std::abs(previous.open() - previous.close());
  const bool rising = previous.close() > previous.open();
  const bool falling = previous.open() > previous.close();
  if (rising && prevBody > body && upper > 0.5 * body && upper > 2 * lower) return PinBarType::bearish;
  if (falling && prevBody > body && lower > 0.5 * body && lower > 2 * upper) return PinBarType::bullish;
  if (rising && bodyRatio < 0.2 && lower > 2 * upper && upper > 0.5 * body) return PinBarType::inverseBearish;
  if (falling && bodyRatio < 0.2 && upper > 2 * lower && lower > 0.5 * body) return PinBarType::inverseBullish;
  return std::nullopt;
}

void RollingPinBar::add(const Candle& candle, bool isNewCandle) {
  // A live update must leave previous_ alone: shifting on each call would compare the candle with
  // its own earlier state.
  if (isNewCandle) {
    previous_ = current_;
  }
  current_ = candle;
  type_ = previous_ ? classifyPinBar(*previous_, candle) : std::nullopt;
}

void RollingPinBar::clear() {
  current_.reset();
  previous_.reset();
  type_.reset();
}

PinBarIndicator::PinBarIndicator(std::int64_t id, std::shared_ptr<RollingPinBar> calculator)
    : IndicatorKind(IndicatorName::pinBarIndicator, IndicatorPosition::overlayOnTheChart, id, Settings{},
                    std::move(calculator)) {}

std::unique_ptr<PinBarIndicator> PinBarIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<PinBarIndicator>(inputs, id, std::make_shared<RollingPinBar>());
}

const PinBarIndicator::Bindings& PinBarIndicator::inputBindings() {
  static const Bindings table{};
  return table;
}

void PinBarIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

std::optional<PinBarType> PinBarIndicator::pinBarTypeAt(std::int64_t index) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0 || index >= static_cast<std::int64_t>(history->length())) return std::nullopt;
  const PlotData* data = history->frontData(index);
  return data ? data->asEnum<PinBarType>() : std::nullopt;
}

// Rows: 0 no pin bar, else its type plus one.
bool PinBarIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                   RowValues& out) {
  RollingPinBar& pins = *calculator_;
  pins.add(feed[index], isNewCandle);
  const auto type = pins.pinBarType();
  out.set(type ? static_cast<std::uint32_t>(*type) + 1 : 0, {std::nullopt});
  return true;
}

PlotList PinBarIndicator::rowPlots(std::uint32_t row) const {
  std::optional<PinBarType> type;
  // Undoes the shift made in calculateRow: row 3 becomes 2, which is inverseBullish and gets the
  // green colour.
  if (row != 0) type = static_cast<PinBarType>(row - 1);
  SharedColor color{0xFF000000};
  if (type == PinBarType::bearish || type == PinBarType::inverseBearish) color = SharedColor{0xFFFF0000};
  if (type == PinBarType::bullish || type == PinBarType::inverseBullish) color = SharedColor{0xFF00FF00};
  PlotLine line("pinBarType", std::nullopt, color, 1.0, PlotStyle::line, true);
  if (type) line.data = PlotData(*type);
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(std::move(line));
  return plots;
}

}  // namespace zedevid
