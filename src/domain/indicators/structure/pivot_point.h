#pragma once

// Swing highs and lows of a candle series and what market-structure readers derive from them:
// trend lines through consecutive pivots of one kind and markers of pivots that revisit the price
// zone of an earlier one. All of these are immutable values; a candle's structure shares them with
// the candles before it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/candles/candle.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

enum class PivotPointType : std::uint8_t { high, low };
enum class PivotPointSubType : std::uint8_t { higherHigh, lowerHigh, newHigh, higherLow, lowerLow, newLow };
enum class TrendLineType : std::uint8_t { fromHighToHigh, fromLowToLow };
enum class EqualHighsLowsType : std::uint8_t { high, low };

template <>
struct EnumTraits<PivotPointType> {
  static constexpr std::string_view typeName = "PivotPointType";
  static constexpr std::array<std::string_view, 2> names{"high", "low"};
};
template <>
struct EnumTraits<PivotPointSubType> {
  static constexpr std::string_view typeName = "PivotPointSubType";
  static constexpr std::array<std::string_view, 6> names{"higherHigh", "lowerHigh", "newHigh",
                                                         "higherLow",  "lowerLow",  "newLow"};
};
template <>
struct EnumTraits<TrendLineType> {
  static constexpr std::string_view typeName = "TrendLineType";
  static constexpr std::array<std::string_view, 2> names{"fromHighToHigh", "fromLowToLow"};
};
template <>
struct EnumTraits<EqualHighsLowsType> {
  static constexpr std::string_view typeName = "EqualHighsLowsType";
  static constexpr std::array<std::string_view, 2> names{"high", "low"};
};

// Candles are keyed by their open time in whole milliseconds since the epoch, rounded down, so that
// sets from different indicators compare like with like.
inline std::int64_t openTimeKey(const Candle& candle) { return candle.openTime().millisecondsSinceEpoch(); }

// Whether the ranges [low, high] of two candles overlap; ranges that only touch do not. Symmetric; a
// NaN price gives false.
inline bool rangesOverlap(const Candle& a, const Candle& b) { return b.high() > a.low() && b.low() < a.high(); }

struct PivotPoint {
  Candle candle;
  PivotPointType type = PivotPointType::high;
  PivotPointSubType subType = PivotPointSubType::newHigh;

  // The candle's high for a high pivot, its low for a low pivot.
  double price() const { return type == PivotPointType::high ? candle.high() : candle.low(); }
  std::int64_t openTimeMs() const { return openTimeKey(candle); }

  // Whether the pivot candle's range and `other`'s overlap (strictly).
  bool containsPartiallyCandle(const Candle& other) const { return rangesOverlap(candle, other); }
  // Whether `other` covers the middle of the pivot candle.
  bool reachedMiddleOfCandle(const Candle& other) const { return candle.reachedMiddleOfCandle(other); }

  // "Price: " followed by the price.
  std::string toString() const;
};

struct TrendLine {
  TrendLineType type = TrendLineType::fromHighToHigh;
  // Price change per millisecond of candle open time.
  double slope = 0.0;
  // The line's price at open time 0 (the epoch).
  double intercept = 0.0;

  // slope x t + intercept, t the open time in milliseconds as a double.
  double priceAt(std::int64_t openTimeMs) const { return slope * static_cast<double>(openTimeMs) + intercept; }
  // Strict comparisons of the close with the line's price at the candle; NaN gives false.
  bool candleCloseIsAboveTrendLine(const Candle& candle) const {
    return candle.close() > priceAt(openTimeKey(candle));
  }
  bool candleCloseIsBelowTrendLine(const Candle& candle) const {
    return candle.close() < priceAt(openTimeKey(candle));
  }

  // "TrendLine{type: TrendLineType.x, slope: s, intercept: i}".
  std::string toString() const;
};

struct EqualHighsLows {
  EqualHighsLowsType type = EqualHighsLowsType::high;
  // The newer pivot of the matching pair, the one that revisits the earlier price zone.
  PivotPoint pivotPoint;
};

}  // namespace zedevid
