#pragma once

// The SuperTrend stop-and-reverse calculator: a support band (`up`) a multiple of the average true
// range below a candle price and a resistance band (`dn`) the same distance above it, each ratcheted
// so that it never moves against the trend while the previous close stays on its side, and a trend
// that flips when the close crosses the band of the previous candle.
//
// A new candle commits the previous candle's bands and trend; a replacement recomputes the newest
// candle from them, so a flip raised by one live update vanishes when a later update of the same
// candle no longer crosses. While the ATR warms up both bands are NaN: no ratchet and no flip happen.
// Other indicators build it with their own multiplier.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/core/enum_traits.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/trend/nan_extremes.h"

namespace zedevid {

// Carried as the data of the SuperTrend plots.
enum class SuperTrendSignal { buySignal, buyTrend, sellSignal, sellTrend };

template <>
struct EnumTraits<SuperTrendSignal> {
  static constexpr std::string_view typeName = "SuperTrendSignal";
  static constexpr std::array<std::string_view, 4> names{"buySignal", "buyTrend", "sellSignal", "sellTrend"};
};

struct SuperTrendConfig {
  CandleSource candleSource;
  bool changeATR;
  int length;
  double multiplier;
};

class RollingSuperTrend {
 public:
  explicit RollingSuperTrend(double multiplier);

  void add(const FeedIndexInput& input);
  // A history pass on a cleared calculator: every candle of `feed`, oldest first, as a new one;
  // sink(candle) after each, the accessors reading as `add` leaves them.
  template <typename Sink>
  void addHistory(const CandlesFeed& feed, Sink&& sink);
  // Stores the values; any change (a length change always counts) clears the calculator.
  void reconfigure(const SuperTrendConfig& config);
  void clear();

  // Lower (support) and upper (resistance) band of the newest candle; NaN while the ATR warms up.
  std::optional<double> up() const { return up_; }
  std::optional<double> dn() const { return dn_; }
  int trend() const { return trend_; }
  int previousTrend() const { return previousTrend_; }
  // NaN while the ATR warms up.
  double atr() const { return atr_; }
  bool isBuySignal() const { return isBuySignal_; }
  bool isSellSignal() const { return isSellSignal_; }

  int length() const { return length_; }
  double multiplier() const { return multiplier_; }
  bool changeATR() const { return changeATR_; }
  CandleSource candleSource() const { return candleSource_; }

 private:
  // A new candle takes the previous one's bands and trend as its starting point.
  void commitCandle(double previousClose) {
    previousUp_ = up_;
    previousDn_ = dn_;
    previousTrend_ = trend_;
    previousClose_ = previousClose;
  }
  // The newest candle's bands, trend and signals from the committed ones and its ATR.
  void settle(const Candle& candle, bool first, double atr);

  int length_ = 10;
  double multiplier_;
  // Stored and compared only: the ATR keeps Wilder's smoothing whatever it says.
  bool changeATR_ = true;
  CandleSource candleSource_ = CandleSource::hl2;
  AverageTrueRange averageTrueRange_{10, SmoothType::rma};

  std::optional<double> previousUp_;
  std::optional<double> previousDn_;
  int previousTrend_ = 1;
  double previousClose_ = 0.0;
  std::optional<double> up_;
  std::optional<double> dn_;
  int trend_ = 1;
  double atr_ = 0.0;
  bool isBuySignal_ = false;
  bool isSellSignal_ = false;
};

inline void RollingSuperTrend::settle(const Candle& candle, bool first, double atr) {
  using rolling_detail::nanMax;
  using rolling_detail::nanMin;
  const double src = candle.getSourceValue(candleSource_);
  atr_ = atr;
  const double close = candle.close();
  const double reference = first ? close : previousClose_;

  const double rawUp = src - multiplier_ * atr_;
  const double up1 = first || !previousUp_ ? rawUp : *previousUp_;
  up_ = reference > up1 ? nanMax(rawUp, up1) : rawUp;

  const double rawDn = src + multiplier_ * atr_;
  const double dn1 = first || !previousDn_ ? rawDn : *previousDn_;
  dn_ = reference < dn1 ? nanMin(rawDn, dn1) : rawDn;

  // The flip compares with the bands before this candle's ratchet.
  int trend = first ? 1 : previousTrend_;
  if (trend == -1 && close > dn1) {
    trend = 1;
  } else if (trend == 1 && close < up1) {
    trend = -1;
  }
  trend_ = trend;
  isBuySignal_ = trend_ == 1 && previousTrend_ == -1;
  isSellSignal_ = trend_ == -1 && previousTrend_ == 1;
}

template <typename Sink>
void RollingSuperTrend::addHistory(const CandlesFeed& feed, Sink&& sink) {
  if (feed.isEmpty()) return;
  const auto oldest = static_cast<std::int64_t>(feed.length()) - 1;
  double previousClose = 0.0;
  averageTrueRange_.addNewCandles(feed, oldest, 0,
                                  [&](std::int64_t index, const Candle& candle, RollingReading<double> reading) {
                                    const bool first = index == oldest;
                                    commitCandle(first ? candle.close() : previousClose);
                                    settle(candle, first, reading.present ? reading.value : kNaN);
                                    previousClose = candle.close();
                                    sink(candle);
                                  });
}

}  // namespace zedevid
