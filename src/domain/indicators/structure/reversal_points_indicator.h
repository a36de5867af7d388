#pragma once

// Reversal points: a buy dot under the candle where a SuperTrend turns up after price made a new low
// during its downtrend, a sell dot over the candle where it turns down after a new high during its
// uptrend, optionally only while the RSI was recently oversold or overbought. The carried state has
// a committed copy per candle, so live updates of the newest candle repeat freely; a clear also
// resets the SuperTrend and the RSI, so that a history never depends on how often it was computed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/extreme_window.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/trend/rolling_super_trend.h"

namespace zedevid {

struct ReversalPointsConfig {
  double atrMultiplier = 2.0;
  int atrPeriods = 10;
  CandleSource candleSource = CandleSource::hl2;
  bool changeAtrCalculationMethod = true;
  int lookbackForBottom = 10;
  int lookbackForTop = 10;
  int newHighSensitivity = 50;
  int rsiFilterBottom = 30;
  bool rsiFilterEnable = true;
  int rsiFilterTop = 70;
  int rsiLength = 14;
};

class RollingReversalPoints {
 public:
  RollingReversalPoints();
  void add(const CandlesFeed& feed, std::int64_t index, bool isNewCandle);
  // A history pass on a cleared calculator: every candle of `feed`, oldest first, as a new one;
  // sink(candle, buy, sell) with each one's signals, in order. The SuperTrend goes over the whole
  // feed in one call and the RSI a block of its candles at a time; the state is that of the adds.
  template <typename Sink>
  void addHistory(const CandlesFeed& feed, Sink&& sink);
  void reconfigure(const ReversalPointsConfig& config);
  void clear();
  bool isBuySignal() const { return isBuySignal_; }
  bool isSellSignal() const { return isSellSignal_; }
  const ReversalPointsConfig& config() const { return config_; }

 private:
  struct Carried {
    int barsSinceRsiLow = 1000000;
    int barsSinceRsiHigh = 1000000;
    int newHighFlag = 0;
    int newLowFlag = 0;
    int topSetup = 0;
    int bottomSetup = 0;
  };
  // The SuperTrend's trend and turns on a candle.
  struct Turn {
    int trend;
    bool up;
    bool down;
  };
  void rebuildRings();
  // `add` past the SuperTrend and the RSI, with what they gave.
  void settle(const Candle& candle, bool isNewCandle, Turn turn, RollingReading<double> rsi);

  ReversalPointsConfig config_;
  RollingSuperTrend superTrend_{2.0};
  RollingRsi rsi_{14};
  HighestWindow highs_{50};
  LowestWindow lows_{50};
  RollingBuffer higherHistory_{6};
  RollingBuffer lowerHistory_{6};
  Carried current_;
  Carried committed_;
  bool isBuySignal_ = false;
  bool isSellSignal_ = false;
};

template <typename Sink>
void RollingReversalPoints::addHistory(const CandlesFeed& feed, Sink&& sink) {
  constexpr std::size_t kBlock = 256;
  struct Bar {
    const Candle* candle;
    Turn turn;
  };
  std::array<Bar, kBlock> bars;
  std::size_t held = 0;
  auto flush = [&] {
    rsi_.addNewBars(
        held, [&](std::size_t i) { return bars[i].candle->close(); },
        [&](std::size_t i, RollingReading<double> rsi) {
          settle(*bars[i].candle, true, bars[i].turn, rsi);
          sink(*bars[i].candle, isBuySignal_, isSellSignal_);
        });
    held = 0;
  };
  superTrend_.addHistory(feed, [&](const Candle& candle) {
    bars[held++] = Bar{&candle, Turn{superTrend_.trend(), superTrend_.isBuySignal(), superTrend_.isSellSignal()}};
    if (held == kBlock) flush();
  });
  if (held != 0) flush();
}

struct ReversalPointsSettings {
  int newHighSensitivity = 50;
  int atrPeriods = 10;
  CandleSource candleSource = CandleSource::hl2;
  double atrMultiplier = 2.0;
  bool changeAtrCalculationMethod = true;
  bool rsiFilterEnable = true;
  int rsiLength = 14;
  int rsiFilterBottom = 30;
  int lookbackForBottom = 10;
  int rsiFilterTop = 70;
  int lookbackForTop = 10;
};

class ReversalPoints final : public IndicatorKind<ReversalPoints, RollingReversalPoints, ReversalPointsSettings> {
 public:
  using Settings = ReversalPointsSettings;
  static std::unique_ptr<ReversalPoints> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();
  std::vector<std::string> availableCurveNames() const override { return {"buyReversalPoints", "sellReversalPoints"}; }
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  ReversalPoints(std::int64_t id, std::shared_ptr<RollingReversalPoints> calculator);
  ReversalPoints(const ReversalPoints&) = default;
  void reconfigureCalculator();
};

}  // namespace zedevid
