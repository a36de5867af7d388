#pragma once

// The pivot test on any value series: the value at a candle is a pivot high when it is strictly
// above the values of `leftBars` older and `rightBars` newer candles (a pivot low: strictly below).
// The series is not stored here; callers pass a reader from a newest-first candle index of their
// feed to a value. A pivot exists only once its newer candles have been seen: a test "as of" candle
// q answers false for a candidate whose newer side would reach past q, without remembering that
// answer, so no test reads a candle newer than the one asking.
//
// Answers are cached per candle open time (ms), since every later candle and several queries ask
// about the same candles again. A live update of the newest candle forgets the answers of the
// candles whose window reaches it; at each new candle a cache above 1,500 answers is cut to the
// 1,000 newest. The caches are arrays in key order, so a steady stream of candles allocates nothing
// once they have grown to their working size.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/structure/pivot_point.h"

namespace zedevid {

// One cached answer: the series value at the candle (NaN when it had none) and the pivot type found
// there, absent when the candle is no pivot of the cache's kind.
struct PivotPointValue {
  double value = 0.0;
  std::optional<PivotPointType> type;
};

// Answers keyed by open time, in key order: two arrays from `begin_` on. Candles arrive oldest
// first, so an answer is mostly appended, the oldest are cut from the front by moving `begin_`, and
// the searches of the tests walk to neighbouring keys, which a find tries first (`hint_`) before it
// searches the keys.
class PivotAnswerCache {
 public:
  PivotAnswerCache();

  std::size_t size() const { return keys_.size() - begin_; }
  const PivotPointValue* find(std::int64_t key) const;
  void put(std::int64_t key, const PivotPointValue& value);
  void erase(std::int64_t key);
  // Keeps the `count` largest keys (the newest open times).
  void keepNewest(std::size_t count);
  void clear();

 private:
  // The index of `key`, or keys_.size() when it is not held.
  std::size_t indexOf(std::int64_t key) const;
  // Moves the held answers to the front of the arrays, so that room behind them is used again
  // before the arrays grow.
  void compact();

  std::vector<std::int64_t> keys_;
  std::vector<PivotPointValue> values_;
  std::size_t begin_ = 0;
  // Where the last find landed.
  mutable std::size_t hint_ = 0;
};

struct PivotValueConfig {
  std::int64_t leftBars = 5;
  std::int64_t rightBars = 5;
};

class RollingPivotPointValue {
 public:
  static constexpr std::size_t kPruneAbove = 1500;
  static constexpr std::size_t kPruneKeep = 1000;

  RollingPivotPointValue() : RollingPivotPointValue(PivotValueConfig{}) {}
  explicit RollingPivotPointValue(const PivotValueConfig& config);

  // One candle of the series; `value` is not used (the tests read the series through the reader).
  void add(bool isNewCandle, std::int64_t openTimeMs, double value) {
    // A new candle once the ring is full and no cache needs cutting: one slot of the ring.
    if (isNewCandle && recentCount_ == recent_.size() && highs_.size() <= kPruneAbove && lows_.size() <= kPruneAbove) {
      recent_[recentStart_] = openTimeMs;
      if (++recentStart_ == recent_.size()) recentStart_ = 0;
      return;
    }
    // A live update with no answer cached: nothing to forget, only the newest open time to keep.
    if (!isNewCandle && recentCount_ != 0 && highs_.size() == 0 && lows_.size() == 0) {
      recent_[ringSlot(recentCount_ - 1)] = openTimeMs;
      return;
    }
    addSlow(isNewCandle, openTimeMs, value);
  }

  // `valueAt(i)` gives the series at newest-first index i as a std::optional<double>. `asOf` is the
  // newest candle the test may read (0 = the newest of the feed).
  template <typename ValueAt>
  bool isPivotHigh(const CandlesFeed& feed, const ValueAt& valueAt, std::int64_t index, std::int64_t asOf = 0) {
    return isPivot<true>(feed, valueAt, index, asOf);
  }
  template <typename ValueAt>
  bool isPivotLow(const CandlesFeed& feed, const ValueAt& valueAt, std::int64_t index, std::int64_t asOf = 0) {
    return isPivot<false>(feed, valueAt, index, asOf);
  }

  // The newest pivot among index + minGap + 1 .. index + maxGap + 1 that the feed holds, or none.
  template <typename ValueAt>
  std::optional<std::int64_t> findPreviousPivotHighIndex(const CandlesFeed& feed, const ValueAt& valueAt,
                                                         std::int64_t index, std::int64_t minGap, std::int64_t maxGap,
                                                         std::int64_t asOf = 0) {
    return findPrevious<true>(feed, valueAt, index, minGap, maxGap, asOf);
  }
  template <typename ValueAt>
  std::optional<std::int64_t> findPreviousPivotLowIndex(const CandlesFeed& feed, const ValueAt& valueAt,
                                                        std::int64_t index, std::int64_t minGap, std::int64_t maxGap,
                                                        std::int64_t asOf = 0) {
    return findPrevious<false>(feed, valueAt, index, minGap, maxGap, asOf);
  }

  // As the tests above, without the caches: for a caller that keeps its own answers, over candles
  // whose open times are all distinct (the caches key answers by open time), so that the answers
  // are those the cached tests give.
  template <bool kHigh, typename ValueAt>
  bool isPivotUncached(const CandlesFeed& feed, const ValueAt& valueAt, std::int64_t index, std::int64_t asOf) const {
    if (!confirmable(feed, index, asOf)) return false;
    const std::optional<double> v = valueAt(index);
    return v && beatsNeighbours<kHigh>(valueAt, index, *v);
  }

  // Takes both counts (negative ones as 0) and forgets every answer, also when they are unchanged.
  void reconfigure(const PivotValueConfig& config);
  void clear();

  std::int64_t leftBars() const { return leftBars_; }
  std::int64_t rightBars() const { return rightBars_; }
  const PivotAnswerCache& highCache() const { return highs_; }
  const PivotAnswerCache& lowCache() const { return lows_; }

 private:
  template <bool kHigh, typename ValueAt>
  bool isPivot(const CandlesFeed& feed, const ValueAt& valueAt, std::int64_t index, std::int64_t asOf);
  // Whether the candle has its newer side as of `asOf` and its older side in the feed.
  bool confirmable(const CandlesFeed& feed, std::int64_t index, std::int64_t asOf) const {
    if (index - rightBars_ < asOf || index < 0) return false;
    return index < static_cast<std::int64_t>(feed.length()) - leftBars_;
  }
  // An equal or missing neighbour disqualifies; a NaN one does not (the comparison is false).
  template <bool kHigh, typename ValueAt>
  bool beatsNeighbours(const ValueAt& valueAt, std::int64_t index, double v) const {
    const auto beaten = [&](std::int64_t i) {
      const std::optional<double> n = valueAt(i);
      if (!n) return false;
      return kHigh ? !(*n >= v) : !(*n <= v);
    };
    for (std::int64_t k = 1; k <= rightBars_; ++k) {
      if (!beaten(index - k)) return false;
    }
    for (std::int64_t k = 1; k <= leftBars_; ++k) {
      if (!beaten(index + k)) return false;
    }
    return true;
  }
  template <bool kHigh, typename ValueAt>
  std::optional<std::int64_t> findPrevious(const CandlesFeed& feed, const ValueAt& valueAt, std::int64_t index,
                                           std::int64_t minGap, std::int64_t maxGap, std::int64_t asOf);
  void addSlow(bool isNewCandle, std::int64_t openTimeMs, double value);
  void forgetRecent();
  // The ring position of the k-th oldest recent candle (k below the ring's size): a compare, not a
  // division, on every candle.
  std::size_t ringSlot(std::size_t k) const {
    const std::size_t s = recentStart_ + k;
    return s >= recent_.size() ? s - recent_.size() : s;
  }

  std::int64_t leftBars_;   // older values the candidate must beat
  std::int64_t rightBars_;  // newer values the candidate must beat
  PivotAnswerCache highs_;
  PivotAnswerCache lows_;
  // Open times of the newest rightBars + 1 candles, a ring read from `recentStart_`.
  std::vector<std::int64_t> recent_;
  std::size_t recentStart_ = 0;
  std::size_t recentCount_ = 0;
};

template <bool kHigh, typename ValueAt>
bool RollingPivotPointValue::isPivot(const CandlesFeed& feed, const ValueAt& valueAt, std::int64_t index,
                                     std::int64_t asOf) {
  // Not yet confirmed as of `asOf` (or not enough newer candles at all), or too few older ones.
  if (!confirmable(feed, index, asOf)) return false;

  PivotAnswerCache& cache = kHigh ? highs_ : lows_;
  const std::int64_t key = openTimeKey(feed[index]);
  if (const PivotPointValue* cached = cache.find(key)) return cached->type.has_value();

  const std::optional<double> v = valueAt(index);
  if (!v) {
    cache.put(key, PivotPointValue{std::numeric_limits<double>::quiet_NaN(), std::nullopt});
    return false;
  }
  const bool pivot = beatsNeighbours<kHigh>(valueAt, index, *v);
  PivotPointValue answer{*v, std::nullopt};
  if (pivot) answer.type = kHigh ? PivotPointType::high : PivotPointType::low;
  cache.put(key, answer);
  return pivot;
}

template <bool kHigh, typename ValueAt>
std::optional<std::int64_t> RollingPivotPointValue::findPrevious(const CandlesFeed& feed, const ValueAt& valueAt,
                                                                 std::int64_t index, std::int64_t minGap,
                                                                 std::int64_t maxGap, std::int64_t asOf) {
  const auto length = static_cast<std::int64_t>(feed.length());
  for (std::int64_t i = index + minGap + 1; i <= index + maxGap + 1 && i < length; ++i) {
    if (isPivot<kHigh>(feed, valueAt, i, asOf)) return i;
  }
  return std::nullopt;
}

}  // namespace zedevid
