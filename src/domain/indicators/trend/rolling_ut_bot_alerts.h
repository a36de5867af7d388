#pragma once

// The trailing stop of the UT Bot alerts: `keyValue` average true ranges from the close, ratcheting
// while the close stays on one side and flipping when it crosses; a buy alert when the close ends
// above the new stop after the previous close was not above the old one, a sell alert mirrored.
// Each new candle commits the previous candle's stop and position; live updates recompute from them.

#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

class RollingUtBotAlerts {
 public:
  RollingUtBotAlerts(int atrPeriod, double keyValue);

  void add(const FeedIndexInput& input);
  // Back to the state after construction; the parameters stay.
  void clear();

  double xAtrTrailingStop() const { return stop_; }
  int pos() const { return pos_; }
  bool isBuySignal() const { return isBuySignal_; }
  bool isSellSignal() const { return isSellSignal_; }

 private:
  double keyValue_;
  AverageTrueRange atr_;
  double previousStop_ = 0.0;
  int previousPos_ = 0;
  double previousClose_ = 0.0;
  double stop_ = 0.0;
  int pos_ = 0;
  bool isBuySignal_ = false;
  bool isSellSignal_ = false;
};

}  // namespace zedevid
