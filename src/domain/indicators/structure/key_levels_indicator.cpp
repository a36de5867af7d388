/*
 * Turns the direction changes of a Parabolic SAR into price zones and writes an upper and a lower
 * level for each candle. `add` feeds the SAR, tracks the extreme candle of the current run and, on
 * a turn, makes the ended run's extreme the zone that `currentValue` reports. Both calculation
 * methods drive the same calculator and pick a row number from the zone's type, and `rowPlots`
 * names the plots of that row, so the numbering in the three must agree. Candles have to come in
 * time order, as the state carries over from one to the next.
 */
#include "domain/indicators/structure/key_levels_indicator.h"

#include "domain/candles/candles_feed.h"

namespace zedevid {

RollingKeyLevels::RollingKeyLevels() { sar_.reconfigure(ParabolicSarConfig{0.02, 0.2, 0.02}); }

void RollingKeyLevels::clear() {
  sar_.clear();
  state_ = State{};
  committed_ = State{};
}

void RollingKeyLevels::add(const Candle& candle, bool isNewCandle) {
  if (isNewCandle) {
    // `committed_` holds the state from before the newest candle. Each live update starts again
    // from it, so a turn seen on one update and gone on the next leaves no zone behind.
    committed_ = state_;
  } else {
    state_ = committed_;
  }
  sar_.add(HighLowCloseInput{candle.close(), candle.high(), isNewCandle, candle.low()});
  // Nothing is tracked until the SAR has a finalized count of 2 and a direction. The first candle
  // past this check only starts a run, as `lastDirection` is still empty, and gives no zone.
  if (sar_.finalizedCount() < 2 || !sar_.isBullish()) return;
  const bool bullish = *sar_.isBullish();
  State& s = state_;
  // The comparisons are strict, so on equal highs or lows the earlier candle stays the extreme.
  if (!s.lastDirection || *s.lastDirection == bullish) {
    if (bullish && (!s.highestCandle || candle.high() > s.highestCandle->high())) s.highestCandle = candle;
    if (!bullish && (!s.lowestCandle || candle.low() < s.lowestCandle->low())) s.lowestCandle = candle;
  } else if (bullish) {
    // The bearish run that ended gives the zone: of candles with lows 10, 8 and 9 the one at 8 was
    // kept, and with a high of 8.6 it makes a support from 8 to 8.6. The candle that turned the
    // SAR is not part of that run; it becomes the first extreme of the next one.
    if (s.lowestCandle) {
      s.upperLevel = s.lowestCandle->high();
      s.lowerLevel = s.lowestCandle->low();
      s.type = KeyLevelType::lowerSupport;
    }
    s.highestCandle = candle;
    s.lowestCandle.reset();
  } else {
    if (s.highestCandle) {
      s.upperLevel = s.highestCandle->high();
      s.lowerLevel = s.highestCandle->low();
      s.type = KeyLevelType::upperResistance;
    }
    s.lowestCandle = candle;
    s.highestCandle.reset();
  }
  s.lastDirection = bullish;
}

KeyLevelsIndicator::KeyLevelsIndicator(std::int64_t id, std::shared_ptr<RollingKeyLevels> calculator)
    : IndicatorKind(IndicatorName::keyLevelsIndicator, IndicatorPosition::overlayOnTheChart, id, Settings{},
                    std::move(calculator)) {}

std::unique_ptr<KeyLevelsIndicator> KeyLevelsIndicator::make(std::int64_t id,
                                                             const std::vector<InputIndicator>& inputs) {
  return Indicator::create<KeyLevelsIndicator>(inputs, id, std::make_shared<RollingKeyLevels>());
}

const KeyLevelsIndicator::Bindings& KeyLevelsIndicator::inputBindings() {
  static const Bindings table{};
  return table;
}

std::vector<std::string> KeyLevelsIndicator::availableCurveNames() const {
  return {"Upper Levels", "Lower Levels", "upperResistance", "lowerResistance", "upperSupport", "lowerSupport"};
}

void KeyLevelsIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Rows: 0 levels of no type, 1 resistance, 2 support.
bool KeyLevelsIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                      RowValues& out) {
  RollingKeyLevels& k = *calculator_;
  k.add(feed[index], isNewCandle);
  const KeyLevelsValue v = k.currentValue();
  const std::uint32_t row = v.keyLevelType == KeyLevelType::upperResistance ? 1
                            : v.keyLevelType == KeyLevelType::lowerSupport  ? 2
                                                                            : 0;
  // Upper before lower, the order in which `rowPlots` lists its plots.
  out.set(row, {v.upperLevel, v.lowerLevel});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool KeyLevelsIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingKeyLevels& k = *calculator_;
  candleRunsPass<2>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<2>& runs) {
    k.add(c, true);
    const KeyLevelsValue v = k.currentValue();
    const std::uint32_t row = v.keyLevelType == KeyLevelType::upperResistance ? 1
                              : v.keyLevelType == KeyLevelType::lowerSupport  ? 2
                                                                              : 0;
    runs.add(row, {PlotHistory::bitsOf(v.upperLevel), PlotHistory::bitsOf(v.lowerLevel)});
  });
  return true;
}

PlotList KeyLevelsIndicator::rowPlots(std::uint32_t row) const {
  SharedText upper("Upper Levels"), lower("Lower Levels");
  if (row == 1) {
    upper = SharedText("upperResistance");
    lower = SharedText("lowerResistance");
  } else if (row == 2) {
    upper = SharedText("upperSupport");
    lower = SharedText("lowerSupport");
  }
  PlotList plots;
  plots.reserve(2);
  // No colour of their own: the curve style applies by title.
  plots.emplace_back(PlotLine(upper, std::nullopt, getDefaultCurveColor(upper), 1.0));
  plots.emplace_back(PlotLine(lower, std::nullopt, getDefaultCurveColor(lower), 1.0));
  return plots;
}

}  // namespace zedevid
