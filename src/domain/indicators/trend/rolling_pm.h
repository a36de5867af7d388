#pragma once

// The Profit Maximizer stops: a moving average of a price source with a long stop below and a short
// stop above it, `atrMultiplier` ATRs away (optionally in units of the close), each ratcheting while
// the average stays on its side. The direction turns to buy when the average crosses above the
// previous short stop and to sell when it crosses below the previous long stop. Each new candle
// commits the previous candle's average, stops and direction; live updates recompute from them.
//
// A stop that is not a number (the ATR still warming while the average has a value) counts as no
// stop, so the stops start once the ATR has a value. `clear` empties the average and the ATRs as
// well, so that a recompute starts from nothing.

#include <optional>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/smoothing_switcher.h"
#include "domain/indicators/trend/trend_signals.h"
#include "domain/candles/candle.h"

namespace zedevid {

struct PmConfig {
  int atrLength;
  double atrMultiplier;
  CandleSource candleSource;
  bool changeAtrCalculationMethod;
  bool normalizeAtr;
  int smoothLength;
  SmoothType smoothType;
};

class RollingPM {
 public:
  RollingPM();

  void add(const FeedIndexInput& input);
  bool isInitialized() const;
  // Stores what differs; when anything did, the stops and directions restart (the average and the
  // ATRs keep their history, a changed kind or length replays it).
  void reconfigure(const PmConfig& config);
  void clear();

  const PmConfig& config() const { return config_; }
  std::optional<double> maVg() const { return ma_; }
  std::optional<double> longStop() const { return longStop_; }
  std::optional<double> shortStop() const { return shortStop_; }
  TradingSignal dir() const { return dir_; }
  TradingSignal committedDir() const { return committedDir_; }
  // The stop of the current direction.
  std::optional<double> pMax() const { return dir_ == TradingSignal::buy ? longStop_ : shortStop_; }

 private:
  void clearStops();

  PmConfig config_;
  SmoothingSwitcher maVgSmoother_;
  AverageTrueRange atrCalculator_;
  RollingSMA atrSmaCalculator_;
  std::optional<double> ma_;
  std::optional<double> committedMa_;
  std::optional<double> longStop_;
  std::optional<double> committedLongStop_;
  std::optional<double> shortStop_;
  std::optional<double> committedShortStop_;
  TradingSignal dir_ = TradingSignal::buy;
  TradingSignal committedDir_ = TradingSignal::buy;
};

}  // namespace zedevid
