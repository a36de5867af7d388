/*
 * Caches the answers of pivot tests and keeps them in step with a newest candle that still
 * changes. Each cache is a pair of parallel arrays whose held part starts at `begin_`, so cutting
 * old answers is a move of that start. The rolling class keeps a ring of the newest open times
 * beside a high and a low cache. A live update walks the ring to drop the answers it may have
 * changed, while a new candle moves the ring and trims the caches.
 */
#include "domain/indicators/structure/rolling_pivot_point_value.h"

#include <algorithm>

namespace zedevid {

namespace {

// Room for the answers a cache holds between two cuts (see `RollingPivotPointValue::kPruneAbove`).
constexpr std::size_t kInitialRoom = 2048;

}  // namespace

PivotAnswerCache::PivotAnswerCache() {
  keys_.reserve(kInitialRoom);
  values_.reserve(kInitialRoom);
}

std::size_t PivotAnswerCache::indexOf(std::int64_t key) const {
  const std::size_t end = keys_.size();
  // The empty test comes first: with nothing held, the back key may not exist or may be one
  // already cut.
  if (begin_ == end || key > keys_.back() || key < keys_[begin_]) return end;
  // The newest key, and the neighbours of the last find: a test's search walks key after key.
  if (keys_.back() == key) return end - 1;
  // Inserting and erasing do not adjust the hint, so it is only a guess whose range and key are
  // checked before use.
  const std::size_t h = hint_;
  if (h >= begin_ && h < end) {
    if (keys_[h] == key) return h;
    if (h > begin_ && keys_[h - 1] == key) return h - 1;
    if (h + 1 < end && keys_[h + 1] == key) return h + 1;
  }
  const auto it = std::lower_bound(keys_.begin() + static_cast<std::ptrdiff_t>(begin_), keys_.end(), key);
  return it != keys_.end() && *it == key ? static_cast<std::size_t>(it - keys_.begin()) : end;
}

const PivotPointValue* PivotAnswerCache::find(std::int64_t key) const {
  const std::size_t i = indexOf(key);
  if (i == keys_.size()) return nullptr;
  hint_ = i;
  return &values_[i];
}

void PivotAnswerCache::compact() {
  if (begin_ == 0) return;
  const auto from = static_cast<std::ptrdiff_t>(begin_);
  keys_.erase(keys_.begin(), keys_.begin() + from);
  values_.erase(values_.begin(), values_.begin() + from);
  hint_ = hint_ >= begin_ ? hint_ - begin_ : 0;
  begin_ = 0;
}

void PivotAnswerCache::put(std::int64_t key, const PivotPointValue& value) {
  // Reclaims the cut front before a push would grow the arrays: with 2,048 slots of which 548 are
  // cut, the 1,500 held answers move down and 548 slots open up. This must precede the search
  // below, whose iterator it would invalidate.
  if (keys_.size() == keys_.capacity()) compact();
  // Mostly the newest candle's: appended.
  if (begin_ == keys_.size() || keys_.back() < key) {
    keys_.push_back(key);
    values_.push_back(value);
    return;
  }
  const auto it = std::lower_bound(keys_.begin() + static_cast<std::ptrdiff_t>(begin_), keys_.end(), key);
  const auto at = it - keys_.begin();
  // The last held key is not below `key` here, so the search cannot have reached the end.
  if (*it == key) {
    values_[static_cast<std::size_t>(at)] = value;
    return;
  }
  keys_.insert(it, key);
  values_.insert(values_.begin() + at, value);
}

void PivotAnswerCache::erase(std::int64_t key) {
  // Every live tick forgets the recent candles' answers, mostly from caches nothing has asked.
  const std::size_t i = indexOf(key);
  if (i == keys_.size()) return;
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
}

void PivotAnswerCache::keepNewest(std::size_t count) {
  if (size() <= count) return;
  if (count == 0) {
    clear();
    return;
  }
  begin_ = keys_.size() - count;
}

void PivotAnswerCache::clear() {
  keys_.clear();
  values_.clear();
  begin_ = 0;
  hint_ = 0;
}

RollingPivotPointValue::RollingPivotPointValue(const PivotValueConfig& config)
    : leftBars_(std::max<std::int64_t>(config.leftBars, 0)), rightBars_(std::max<std::int64_t>(config.rightBars, 0)) {
  // One slot more than `rightBars_`, so never zero: with 5 newer candles, the candidates at index
  // 0 to 5 are those whose window includes the live candle.
  recent_.assign(static_cast<std::size_t>(rightBars_ + 1), 0);
}

void RollingPivotPointValue::addSlow(bool isNewCandle, std::int64_t openTimeMs, double) {
  const std::size_t capacity = recent_.size();
  if (isNewCandle || recentCount_ == 0) {
    if (recentCount_ < capacity) {
      recent_[ringSlot(recentCount_)] = openTimeMs;
      ++recentCount_;
    } else {
      // Overwrites the oldest time; moving the start then makes this slot the newest.
      recent_[recentStart_] = openTimeMs;
      if (++recentStart_ == capacity) recentStart_ = 0;
    }
    if (isNewCandle) {
      if (highs_.size() > kPruneAbove) highs_.keepNewest(kPruneKeep);
      if (lows_.size() > kPruneAbove) lows_.keepNewest(kPruneKeep);
      return;
    }
  } else {
    std::int64_t& newest = recent_[ringSlot(recentCount_ - 1)];
    // The live candle took another open time. Once the slot is overwritten the ring no longer
    // knows the old key, so its answers go first.
    if (newest != openTimeMs) {
      highs_.erase(newest);
      lows_.erase(newest);
    }
    newest = openTimeMs;
  }
  forgetRecent();
}

void RollingPivotPointValue::forgetRecent() {
  // The candles at or after the oldest recent one are exactly the recent ones: their windows reach
  // the live candle.
  if (highs_.size() == 0 && lows_.size() == 0) return;
  for (std::size_t k = 0; k < recentCount_; ++k) {
    const std::int64_t key = recent_[ringSlot(k)];
    highs_.erase(key);
    lows_.erase(key);
  }
}

void RollingPivotPointValue::reconfigure(const PivotValueConfig& config) {
  leftBars_ = std::max<std::int64_t>(config.leftBars, 0);
  rightBars_ = std::max<std::int64_t>(config.rightBars, 0);
  recent_.assign(static_cast<std::size_t>(rightBars_ + 1), 0);
  clear();
}

void RollingPivotPointValue::clear() {
  highs_.clear();
  lows_.clear();
  recentStart_ = 0;
  recentCount_ = 0;
}

}  // namespace zedevid
