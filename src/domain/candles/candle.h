#pragma once

// The bar record of the system: prices, volume and the derived measures that indicators and
// conditions read. Immutable; the shape class is computed once, because conditions test it on every
// candle of every evaluation, while the other measures are computed on demand.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

// Price source of a calculation; stored by name in indicator inputs.
enum class CandleSource { open, high, low, close, hl2, hlc3, ohlc4, hlcc4 };

enum class CandlePattern {
  doji,
  dragonflyDoji,
  gravestoneDoji,
  hammer,
  hangingMan,
  invertedHammer,
  marubozu,
  shootingStar,
  spinningTop,
  unknown,
};

enum class WickIndicator { bullish, bearish, neutral };

// The price side a candle stream is built from.
enum class CandleType { bid, ask, mid };

template <>
struct EnumTraits<CandleSource> {
  static constexpr std::string_view typeName = "CandleSource";
  static constexpr std::array<std::string_view, 8> names{"open", "high", "low", "close",
                                                         "hl2",  "hlc3", "ohlc4", "hlcc4"};
};

template <>
struct EnumTraits<CandlePattern> {
  static constexpr std::string_view typeName = "CandlePattern";
  static constexpr std::array<std::string_view, 10> names{
      "doji",           "dragonflyDoji", "gravestoneDoji", "hammer",      "hangingMan",
      "invertedHammer", "marubozu",      "shootingStar",   "spinningTop", "unknown"};
};

template <>
struct EnumTraits<WickIndicator> {
  static constexpr std::string_view typeName = "WickIndicator";
  static constexpr std::array<std::string_view, 3> names{"bullish", "bearish", "neutral"};
};

template <>
struct EnumTraits<CandleType> {
  static constexpr std::string_view typeName = "CandleType";
  static constexpr std::array<std::string_view, 3> names{"bid", "ask", "mid"};
};

// The fields `Candle::copyWith` replaces; an absent field keeps the candle's value (so an ask or
// bid cannot be cleared through it). The open price is not replaceable.
struct CandleChanges {
  std::optional<DateTime> openTime;
  std::optional<DateTime> closeTime;
  std::optional<double> high;
  std::optional<double> low;
  std::optional<double> close;
  std::optional<double> volume;
  std::optional<double> ask;
  std::optional<double> bid;
};

class Candle {
 public:
  // An empty slot value: epoch times, zero prices, `unknown` shape.
  Candle() = default;

  Candle(DateTime openTime, DateTime closeTime, double open, double high, double low, double close, double volume,
         std::optional<double> ask = std::nullopt, std::optional<double> bid = std::nullopt);

  const DateTime& openTime() const { return openTime_; }
  const DateTime& closeTime() const { return closeTime_; }
  std::optional<double> ask() const { return hasAsk_ ? std::optional<double>(ask_) : std::nullopt; }
  std::optional<double> bid() const { return hasBid_ ? std::optional<double>(bid_) : std::nullopt; }
  double high() const { return high_; }
  double low() const { return low_; }
  double open() const { return open_; }
  double close() const { return close_; }
  double volume() const { return volume_; }
  CandlePattern type() const { return type_; }

  Candle copyWith(const CandleChanges& changes) const;

  double bodySize() const;
  double wickSizeUp() const;
  double wickSizeDown() const;
  double totalSize() const;
  double bodySizeRatio() const;
  // Shares of the two wicks in both wicks together (not in the whole range).
  double upperWickSizeRatio() const;
  double lowerWickSizeRatio() const;
  WickIndicator wickIndicator() const;
  bool isWickIndicateBullish() const { return wickIndicator() == WickIndicator::bullish; }
  bool isWickIndicateBearish() const { return wickIndicator() == WickIndicator::bearish; }
  // Whether `other`'s range covers this candle's middle.
  bool reachedMiddleOfCandle(const Candle& other) const;
  double getSourceValue(CandleSource source) const;

  // The shape class of a bar with these prices.
  static CandlePattern calculateType(double open, double close, double high, double low);

  // The window-message form; keys in the stored order, absent ask and bid written as null.
  Json toMap() const;
  // Prices and volume are required numbers (`TypeError` otherwise). A missing or unreadable time
  // becomes the current local time, as the message peers expect.
  static Candle fromMap(const Json& map);

  // Field equality (times with their UTC flag); a NaN price is never equal. `type` is derived and
  // not compared.
  bool operator==(const Candle& other) const;
  std::size_t hash() const;

  // Log form: "Candle{date: ..., high: ..., low: ..., open: ..., close: ..., volume: ...}".
  std::string toString() const;

 private:
  DateTime openTime_;
  DateTime closeTime_;
  // The quotes' flags sit beside the shape rather than in two std::optionals: a candle takes 96
  // bytes instead of 112, in every feed and on every pass over one.
  double ask_ = 0.0;
  double bid_ = 0.0;
  double high_ = 0.0;
  double low_ = 0.0;
  double open_ = 0.0;
  double close_ = 0.0;
  double volume_ = 0.0;
  CandlePattern type_ = CandlePattern::unknown;
  bool hasAsk_ = false;
  bool hasBid_ = false;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::Candle> {
  std::size_t operator()(const zedevid::Candle& c) const noexcept { return c.hash(); }
};
