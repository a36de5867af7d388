#pragma once

// The Ichimoku lines of one candle: midpoints of the highest high and lowest low over the
// conversion, base and leading-span-B windows, and span A as the average of the first two. The
// values stay at the candle they are computed on; the chart shifts the spans when it draws them.

#include <cstddef>
#include <limits>
#include <optional>
#include <type_traits>

#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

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

 private:
  // One window of highs or lows: its values, and the extreme of its committed ones kept as they
  // come (in blocks, without a branch on the values), so that a candle reads the window's extreme
  // without a scan. The extreme is the one a scan from the oldest value finds when it replaces only
  // on strictly better values: a NaN oldest value stays the result; another NaN never wins, so it
  // is kept as the value that never wins (the oldest value, a number, is then in the window).
  template <typename Better>
  class Window {
   public:
    explicit Window(std::size_t capacity) : values_(capacity), committed_(capacity - 1) {}
    const RollingBuffer& values() const { return values_; }
    void push(double v) {
      if (values_.isNotEmpty()) commit(values_.last());
      values_.push(v);
    }
    void replaceLast(double v) { values_.replaceLast(v); }
    // The window's extreme; the window must not be empty.
    double extreme() const {
      const double oldest = values_.first();
      if (oldest != oldest) return oldest;
      return committed_.with(values_.last());
    }
    void resize(std::size_t capacity);
    void clear() {
      values_.clear();
      committed_.clear();
    }

   private:
    void commit(double v) {
      constexpr double kNeverWins = std::is_same_v<Better, rolling_detail::Greater>
                                        ? -std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::infinity();
      committed_.push(v != v ? kNeverWins : v);
    }

    RollingBuffer values_;
    rolling_detail::BlockExtreme<Better> committed_;
  };
  using Highs = Window<rolling_detail::Greater>;
  using Lows = Window<rolling_detail::Less>;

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
