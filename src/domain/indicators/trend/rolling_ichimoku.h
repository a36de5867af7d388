#pragma once

// The Ichimoku lines of one candle: midpoints of the highest high and lowest low over the
// conversion, base and leading-span-B windows, and span A as the average of the first two. The
// values stay at the candle they are computed on; the chart shifts the spans when it draws them.

#include <optional>

#include "domain/indicators/rolling/extreme_window.h"
#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

struct IchimokuConfig {
  int basePeriod;
  int conversionPeriod;
  int leadingSpanBPeriod;
};

class RollingIchimoku {
 public:
  RollingIchimoku(int conversionPeriod = 9, int basePeriod = 26, int leadingSpanBPeriod = 52);

  // A new candle appends to all six windows, a live update replaces their newest values; the
  // first values ever are appended whatever the flag says.
  void add(const HighLowInput& input);
  // Each period that differs resizes its two windows, keeping their newest values; nothing is
  // cleared.
  void reconfigure(const IchimokuConfig& config);
  void clear();

  std::optional<double> conversionLine() const { return midpoint(conversionHighs_, conversionLows_); }
  std::optional<double> baseLine() const { return midpoint(baseHighs_, baseLows_); }
  std::optional<double> leadingSpanA() const;
  std::optional<double> leadingSpanB() const { return midpoint(spanBHighs_, spanBLows_); }
  // The four lines at once, each window read once.
  struct Lines {
    std::optional<double> conversion, base, spanA, spanB;
  };
  Lines lines() const;

  int conversionPeriod() const { return conversionPeriod_; }
  int basePeriod() const { return basePeriod_; }
  int leadingSpanBPeriod() const { return leadingSpanBPeriod_; }

 private:
  using Highs = HighestWindow;
  using Lows = LowestWindow;

  static std::optional<double> midpoint(const Highs& highs, const Lows& lows);

  int conversionPeriod_;
  int basePeriod_;
  int leadingSpanBPeriod_;
  Highs conversionHighs_;
  Lows conversionLows_;
  Highs baseHighs_;
  Lows baseLows_;
  Highs spanBHighs_;
  Lows spanBLows_;
};

}  // namespace zedevid
