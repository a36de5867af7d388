/*
 * Holds one price bar with its times, optional quotes and a pattern worked out from its prices.
 * The constructor classifies the pattern, and both `copyWith` and `fromMap` build through it, so
 * the pattern cannot drift from the prices. Quotes are kept as a plain number plus a presence flag
 * and are read back as optionals, which keeps a missing quote apart from one of 0. Equality, hash
 * and the stored map leave the pattern out, as it follows from the prices.
 */
#include "domain/candles/candle.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/hash_combine.h"
#include "domain/core/json.h"
#include "domain/core/map_reader.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

std::size_t hashOptional(const std::optional<double>& v) {
  // A missing quote gets its own constant; hashing the stored number instead would make it collide
  // with a quote of 0.
  return v ? std::hash<double>{}(*v) : 0x51ed270b27cbe7d9ULL;
}

Json optionalNumber(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// A date-time text is parsed; any other present value is read through its text form. Whatever
// cannot be read becomes the current local time.
DateTime readTime(const Json& map, std::string_view key) {
  auto it = map.find(key);
  if (it != map.end() && !it->is_null()) {
    std::string text;
    if (it->is_string()) {
      text = it->get<std::string>();
    } else {
      try {
        text = encodeJson(*it);
      } catch (const FormatException&) {
        // A non-finite number has no text form; it is as unreadable as any other non-date.
      }
    }
    if (auto t = DateTime::tryParse(text)) return *t;
  }
  // Reading the same map twice can therefore give unequal candles when a time is missing or
  // unreadable.
  return DateTime::now();
}

}  // namespace

// Prices are taken as given, without checking that the high and low enclose the open and close.
Candle::Candle(DateTime openTime, DateTime closeTime, double open, double high, double low, double close,
               double volume, std::optional<double> ask, std::optional<double> bid)
    : openTime_(openTime),
      closeTime_(closeTime),
      ask_(ask.value_or(0.0)),
      bid_(bid.value_or(0.0)),
      high_(high),
      low_(low),
      open_(open),
      close_(close),
      volume_(volume),
      type_(calculateType(open, close, high, low)),
      hasAsk_(ask.has_value()),
      hasBid_(bid.has_value()) {}

// An absent change keeps the current value, so a quote can be replaced but not cleared this way.
// The open price is carried over, and the pattern is classified anew from the resulting prices.
Candle Candle::copyWith(const CandleChanges& c) const {
  return Candle(c.openTime.value_or(openTime_), c.closeTime.value_or(closeTime_), open_, c.high.value_or(high_),
                c.low.value_or(low_), c.close.value_or(close_), c.volume.value_or(volume_),
                c.ask ? c.ask : ask(), c.bid ? c.bid : bid());
}

double Candle::bodySize() const { return std::abs(open_ - close_); }

// Measured from the top of the body, which is the open when the candle fell or stood still. Open
// 10, close 12, high 13 and low 9 give an upper wick of 1, a lower wick of 1 and a body of 2.
double Candle::wickSizeUp() const { return open_ >= close_ ? std::abs(high_ - open_) : std::abs(high_ - close_); }

double Candle::wickSizeDown() const { return open_ >= close_ ? std::abs(close_ - low_) : std::abs(open_ - low_); }

// Equals high minus low as long as those enclose the body; the absolute values in the parts make
// it larger otherwise.
double Candle::totalSize() const { return wickSizeUp() + wickSizeDown() + bodySize(); }

// A candle whose four prices are equal gives 0 / 0, which is NaN.
double Candle::bodySizeRatio() const { return bodySize() / (wickSizeUp() + wickSizeDown() + bodySize()); }

// The share of the wicks alone, with the body left out: an upper wick of 3 and a lower one of 1
// give 0.75 whatever the body. Without wicks the result is NaN.
double Candle::upperWickSizeRatio() const {
  const double u = high_ - std::max(open_, close_);
  const double d = std::min(open_, close_) - low_;
  return u / (u + d);
}

// The complement of `upperWickSizeRatio`: the two add up to 1 when there is a wick.
double Candle::lowerWickSizeRatio() const {
  const double u = high_ - std::max(open_, close_);
  const double d = std::min(open_, close_) - low_;
  return d / (u + d);
}

// The longer wick decides, whatever the direction of the body; equal wicks are neutral.
WickIndicator Candle::wickIndicator() const {
  const double up = wickSizeUp();
  const double down = wickSizeDown();
  if (up > down) return WickIndicator::bearish;
  if (down > up) return WickIndicator::bullish;
  return WickIndicator::neutral;
}

// The middle is this candle's, and touching it is enough: for a range of 10 to 20, another candle
// from 15 to 18 counts.
bool Candle::reachedMiddleOfCandle(const Candle& other) const {
  const double mid = (high_ + low_) / 2;
  return other.high_ >= mid && other.low_ <= mid;
}

double Candle::getSourceValue(CandleSource source) const {
  switch (source) {
    case CandleSource::open:
      return open_;
    case CandleSource::high:
      return high_;
    case CandleSource::low:
      return low_;
    case CandleSource::close:
      return close_;
    case CandleSource::hl2:
      return (high_ + low_) / 2;
    case CandleSource::hlc3:
      return (close_ + (high_ + low_)) / 3;
    case CandleSource::ohlc4:
      return (close_ + ((open_ + high_) + low_)) / 4;
    case CandleSource::hlcc4:
      return (high_ + low_ + close_ + close_) / 4;
  }
  // Reached only with a value outside the enumerators above.
  return close_;
}

// The close comes second here but after the high and low in the constructor; all four are doubles,
// so a mixed-up order would compile unnoticed.
CandlePattern Candle::calculateType(double open, double close, double high, double low) {
  const double body = std::abs(open - close);
  const double upper = std::abs(high - std::max(open, close));
  const double lower = std::abs(std::min(open, close) - low);
  const double range = upper + lower + body;
  const bool bearish = open >= close;

  // Has to precede the divisions below, which would otherwise be by zero.
  if (range == 0) return CandlePattern::unknown;
  // Wicks under 5 % of the range: open 100, close 110, high 110.2 and low 99.9 leave 0.3 of 10.3,
  // about 3 %.
  if ((upper + lower) / range < 0.05) return CandlePattern::marubozu;

  const double b = body / range;
  const double u = upper / range;
  const double l = lower / range;
  // Bodies under a tenth of the range end in this block, so the tests after it only meet larger
  // ones. Shares of 0.05 body, 0.85 lower and 0.1 upper wick make a dragonfly.
  if (b < 0.1) {
    if (l > 0.8) return CandlePattern::dragonflyDoji;
    if (u > 0.8) return CandlePattern::gravestoneDoji;
    return CandlePattern::doji;
  }
  // NaN shares fail every test below and end as unknown.
  if (l > 0.6 && b < 0.2) return bearish ? CandlePattern::hangingMan : CandlePattern::hammer;
  // Open 100, close 101.5, high 109 and low 99 give a body share of 0.15 and an upper share of
  // 0.75: an inverted hammer, as the candle rose. An equal open and close counts as bearish.
  if (u > 0.6 && b < 0.2) return bearish ? CandlePattern::shootingStar : CandlePattern::invertedHammer;
  if (u > 0.3 && l > 0.3 && b < 0.4) return CandlePattern::spinningTop;
  return CandlePattern::unknown;
}

Json Candle::toMap() const {
  Json m = Json::object();
  m["open_time"] = openTime_.toIso8601String();
  m["close_time"] = closeTime_.toIso8601String();
  m["ask"] = optionalNumber(ask());
  m["bid"] = optionalNumber(bid());
  m["high"] = high_;
  m["low"] = low_;
  m["open"] = open_;
  m["close"] = close_;
  m["volume"] = volume_;
  return m;
}

// Missing times do not fail the read, they fall back to the current time; prices and volume are
// required, quotes are optional.
Candle Candle::fromMap(const Json& map) {
  const MapReader r(map, "Candle");
  const double high = r.requireDouble({"high"});
  const double low = r.requireDouble({"low"});
  const double open = r.requireDouble({"open"});
  const double close = r.requireDouble({"close"});
  const double volume = r.requireDouble({"volume"});
  const std::optional<double> ask = r.optDouble({"ask"});
  const std::optional<double> bid = r.optDouble({"bid"});
  return Candle(readTime(map, "open_time"), readTime(map, "close_time"), open, high, low, close, volume, ask, bid);
}

// Quotes are compared as optionals, so a missing ask differs from an ask of 0. A candle holding a
// NaN is not equal even to itself.
bool Candle::operator==(const Candle& o) const {
  return openTime_ == o.openTime_ && closeTime_ == o.closeTime_ && ask() == o.ask() && bid() == o.bid() &&
         high_ == o.high_ && low_ == o.low_ && open_ == o.open_ && close_ == o.close_ && volume_ == o.volume_;
}

// Has to draw on no field that equality ignores, or equal candles could hash differently.
std::size_t Candle::hash() const {
  const std::hash<double> h;
  std::size_t seed = openTime_.hash();
  hashCombine(seed, closeTime_.hash());
  hashCombine(seed, hashOptional(ask()));
  hashCombine(seed, hashOptional(bid()));
  hashCombine(seed, h(high_));
  hashCombine(seed, h(low_));
  hashCombine(seed, h(open_));
  hashCombine(seed, h(close_));
  hashCombine(seed, h(volume_));
  return seed;
}

// Leaves out the close time and the quotes, so unequal candles can print the same text.
std::string Candle::toString() const {
  return "Candle{date: " + openTime_.toString() + ", high: " + formatDouble(high_) + ", low: " + formatDouble(low_) +
         ", open: " + formatDouble(open_) + ", close: " + formatDouble(close_) + ", volume: " + formatDouble(volume_) +
         "}";
}

}  // namespace zedevid
