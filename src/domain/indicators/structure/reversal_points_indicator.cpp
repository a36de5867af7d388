/*
 * Marks candles where a SuperTrend turn follows a fresh price extreme. A candle passes through the
 * SuperTrend and the RSI first, then through settle, which moves two setups: one armed by new
 * highs in an uptrend and fired by a turn down, the other its mirror. Single candles arrive by add
 * and whole feeds by addHistory, and both end in settle, so they share one set of state rules. The
 * indicator class hands its settings to the calculator and turns the two signals into dot prices,
 * in two columns of one row.
 */
#include "domain/indicators/structure/reversal_points_indicator.h"

#include <algorithm>
#include <array>

#include "domain/candles/candles_feed.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// Raised to 1 before the cast, as a negative int would wrap to a huge size.
std::size_t sensitivityRing(int n) { return static_cast<std::size_t>(std::max(1, n)); }

}  // namespace

RollingReversalPoints::RollingReversalPoints() { clear(); }

void RollingReversalPoints::rebuildRings() {
  // A sensitivity below 1 leaves rings of one value: the flags never rise.
  const std::size_t n = sensitivityRing(config_.newHighSensitivity);
  // Integer division: 50 keeps 6 extremes, so the oldest is from five candles back. Sensitivities
  // 1 to 9 keep a single one, which is then compared with itself, so the flags stay down there
  // too.
  const std::size_t history = static_cast<std::size_t>(std::max(0, config_.newHighSensitivity) / 10) + 1;
  highs_ = HighestWindow(n);
  lows_ = LowestWindow(n);
  higherHistory_ = RollingBuffer(history);
  lowerHistory_ = RollingBuffer(history);
}

void RollingReversalPoints::clear() {
  rebuildRings();
  current_ = Carried{};
  committed_ = Carried{};
  isBuySignal_ = false;
  isSellSignal_ = false;
  superTrend_.clear();
  rsi_.clear();
}

void RollingReversalPoints::reconfigure(const ReversalPointsConfig& c) {
  // Compared before the assignment below overwrites the old value.
  const bool clearAll = c.newHighSensitivity != config_.newHighSensitivity;
  config_.newHighSensitivity = c.newHighSensitivity;
  if (c.atrPeriods != config_.atrPeriods || c.atrMultiplier != config_.atrMultiplier ||
      c.changeAtrCalculationMethod != config_.changeAtrCalculationMethod || c.candleSource != config_.candleSource) {
    config_.atrPeriods = c.atrPeriods;
    config_.atrMultiplier = c.atrMultiplier;
    config_.changeAtrCalculationMethod = c.changeAtrCalculationMethod;
    config_.candleSource = c.candleSource;
    // The config keeps the raw period, so later comparisons are raw against raw; only the
    // SuperTrend gets the value raised to 1.
    superTrend_.reconfigure(
        SuperTrendConfig{c.candleSource, c.changeAtrCalculationMethod, std::max(1, c.atrPeriods), c.atrMultiplier});
  }
  if (c.rsiLength != config_.rsiLength) {
    config_.rsiLength = c.rsiLength;
    rsi_.reconfigure(LengthConfig{std::max(1, c.rsiLength)});
  }
  // Thresholds and lookbacks are read afresh on each candle, so a change needs no restart and
  // counts from the next candle settled.
  config_.rsiFilterEnable = c.rsiFilterEnable;
  config_.rsiFilterBottom = c.rsiFilterBottom;
  config_.lookbackForBottom = c.lookbackForBottom;
  config_.rsiFilterTop = c.rsiFilterTop;
  config_.lookbackForTop = c.lookbackForTop;
  // Comes last because the rings are sized from the sensitivity stored above.
  if (clearAll) clear();
}

void RollingReversalPoints::add(const CandlesFeed& feed, std::int64_t index, bool isNewCandle) {
  const Candle& candle = feed[index];
  superTrend_.add(FeedIndexInput{feed, index, isNewCandle});
  rsi_.add(ValueInput{isNewCandle, candle.close()});
  const std::optional<double> rsi = rsi_.currentValue();
  settle(candle, isNewCandle, Turn{superTrend_.trend(), superTrend_.isBuySignal(), superTrend_.isSellSignal()},
         RollingReading<double>{rsi.value_or(0.0), rsi.has_value()});
}

void RollingReversalPoints::settle(const Candle& candle, bool isNewCandle, Turn turn, RollingReading<double> rsi) {
  // A new candle freezes the previous one's final state. Live updates skip this and start again
  // from the same committed state, so a signal can come and go while the candle moves.
  if (isNewCandle) committed_ = current_;
  const double close = candle.close(), high = candle.high(), low = candle.low();
  const int trend = turn.trend;
  const bool turnedUp = turn.up;
  const bool turnedDown = turn.down;

  current_.barsSinceRsiLow = committed_.barsSinceRsiLow + 1;
  current_.barsSinceRsiHigh = committed_.barsSinceRsiHigh + 1;
  // Until the RSI has a value, add passes 0.0, which without this test would count as oversold.
  if (rsi.present) {
    if (rsi.value < config_.rsiFilterBottom) current_.barsSinceRsiLow = 0;
    if (rsi.value > config_.rsiFilterTop) current_.barsSinceRsiHigh = 0;
  }
  // With a lookback of 10 the filter passes on the candle of the low RSI (count 0) and the nine
  // after it. A lookback of 0 blocks every buy while the filter is on.
  const bool buyFilter = !config_.rsiFilterEnable || current_.barsSinceRsiLow < config_.lookbackForBottom;
  const bool sellFilter = !config_.rsiFilterEnable || current_.barsSinceRsiHigh < config_.lookbackForTop;

  // A live update overwrites the newest slot, so a ring advances once per candle.
  const auto put = [isNewCandle](auto& ring, double v) {
    if (isNewCandle) {
      ring.push(v);
    } else {
      ring.replaceLast(v);
    }
  };
  put(highs_, high);
  put(lows_, low);
  const double highest = highs_.extreme();
  const double lowest = lows_.extreme();
  put(higherHistory_, highest);
  put(lowerHistory_, lowest);

  current_.newHighFlag = committed_.newHighFlag;
  // If the oldest kept extreme is 120, a highest of 125 with a close of 121 raises the flag, while
  // a close of 119 leaves it as it was. It falls once the highest equals the oldest again.
  if (higherHistory_.isFull()) {
    const double r = higherHistory_.first();
    if (highest == r) {
      current_.newHighFlag = 0;
    } else if (close > r) {
      current_.newHighFlag = 1;
    }
  }
  // The turn is tested first, so it disarms even when the flag is up. An armed setup outlives its
  // flag and waits for the turn.
  if (turnedDown) {
    current_.topSetup = 0;
  } else if (current_.newHighFlag == 1 && trend == 1) {
    current_.topSetup = 1;
  } else {
    current_.topSetup = committed_.topSetup;
  }
  // Only a turn down takes the setup from 1 to 0, so the signal belongs to that candle; the next
  // one commits the 0 and cannot repeat it.
  isSellSignal_ = sellFilter && committed_.topSetup == 1 && current_.topSetup == 0;

  current_.newLowFlag = committed_.newLowFlag;
  if (lowerHistory_.isFull()) {
    const double r = lowerHistory_.first();
    if (lowest == r) {
      current_.newLowFlag = 0;
    } else if (close < r) {
      current_.newLowFlag = 1;
    }
  }
  // Mirrors the top setup: armed by a new low in a downtrend, fired by the turn up.
  if (turnedUp) {
    current_.bottomSetup = 0;
  } else if (current_.newLowFlag == 1 && trend == -1) {
    current_.bottomSetup = 1;
  } else {
    current_.bottomSetup = committed_.bottomSetup;
  }
  isBuySignal_ = buyFilter && committed_.bottomSetup == 1 && current_.bottomSetup == 0;
}

// ---- Indicator ----

ReversalPoints::ReversalPoints(std::int64_t id, std::shared_ptr<RollingReversalPoints> calculator)
    : IndicatorKind(IndicatorName::reversalPoints, IndicatorPosition::overlayOnTheChart, id, Settings{},
                    std::move(calculator)) {}

std::unique_ptr<ReversalPoints> ReversalPoints::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<ReversalPoints>(inputs, id, std::make_shared<RollingReversalPoints>());
}

std::vector<InputIndicator> ReversalPoints::defaultInputs() { return default_inputs::reversalPoints(); }

void ReversalPoints::reconfigureCalculator() {
  const Settings& s = settings_;
  // Filled by position, in the config's field order, which differs from that of Settings. Swapping
  // two int fields would still compile.
  calculator_->reconfigure(ReversalPointsConfig{s.atrMultiplier, s.atrPeriods, s.candleSource,
                                                s.changeAtrCalculationMethod, s.lookbackForBottom, s.lookbackForTop,
                                                s.newHighSensitivity, s.rsiFilterBottom, s.rsiFilterEnable,
                                                s.rsiFilterTop, s.rsiLength});
}

const ReversalPoints::Bindings& ReversalPoints::inputBindings() {
  const After reconfigure = [](ReversalPoints& k) { k.reconfigureCalculator(); };
  // One sensitivity sizes both the high and the low windows, whatever its label says.
  static const Bindings table{
      bind("New Low Sensitivity", &Settings::newHighSensitivity, reconfigure),
      bind("ATR Period", &Settings::atrPeriods, reconfigure),
      bind("Source", &Settings::candleSource, reconfigure),
      bind("ATR Multiplier", &Settings::atrMultiplier, reconfigure),
      bind("Change ATR Calculation Method ?", &Settings::changeAtrCalculationMethod, reconfigure),
      bind("RSI filter enable", &Settings::rsiFilterEnable, reconfigure),
      bind("RSI length", &Settings::rsiLength, reconfigure),
      bind("RSI filter for bottom", &Settings::rsiFilterBottom, reconfigure),
      bind("RSI lookback for bottom", &Settings::lookbackForBottom, reconfigure),
      bind("RSI filter for top", &Settings::rsiFilterTop, reconfigure),
      bind("RSI lookback for top", &Settings::lookbackForTop, reconfigure),
  };
  return table;
}

void ReversalPoints::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

bool ReversalPoints::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                  RowValues& out) {
  RollingReversalPoints& c = *calculator_;
  c.add(feed, index, isNewCandle);
  const Candle& candle = feed[index];
  const double range = candle.high() - candle.low();
  // The row is used even without a signal; its cells are set only when one fires. With a high of
  // 110 and a low of 100, a buy dot sits at 99 and a sell dot at 111.
  out.use(0);
  if (c.isBuySignal()) out.setValue(0, candle.low() - range * 0.1);
  if (c.isSellSignal()) out.setValue(1, candle.high() + range * 0.1);
  return true;
}

bool ReversalPoints::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  // A block of candles at a time, written as one run of the only row.
  constexpr std::size_t kBlock = 512;
  constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
  std::array<std::array<std::uint64_t, kBlock>, 2> block;
  // These pointers stay valid for the whole pass, as the block is refilled in place.
  const std::array<const std::uint64_t*, 2> cells{block[0].data(), block[1].data()};
  std::size_t held = 0;
  calculator_->addHistory(feed, [&](const Candle& candle, bool buy, bool sell) {
    const double range = candle.high() - candle.low();
    block[0][held] = buy ? PlotHistory::bitsOf(candle.low() - range * 0.1) : kAbsent;
    block[1][held] = sell ? PlotHistory::bitsOf(candle.high() + range * 0.1) : kAbsent;
    if (++held == kBlock) {
      rows.addRun(0, held, cells);
      held = 0;
    }
  });
  // Writes the remainder: 1000 candles give a run of 512, then one of 488.
  if (held != 0) rows.addRun(0, held, cells);
  return true;
}

// The order must match the columns written above: buy is 0, sell is 1.
PlotList ReversalPoints::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotDot("buyReversalPoints", std::nullopt, SharedColor(0xFF4CAF50), 2.0));
  plots.emplace_back(PlotDot("sellReversalPoints", std::nullopt, SharedColor(0xFFFF0000), 2.0));
  return plots;
}

}  // namespace zedevid
