#include "domain/indicators/structure/rolling_pivot_point_value.h"

#include <algorithm>

namespace zedevid {

namespace {

constexpr std::size_t kInitialSlots = 4096;

}  // namespace

PivotAnswerCache::PivotAnswerCache() : slots_(kInitialSlots), mask_(kInitialSlots - 1) {}

std::size_t PivotAnswerCache::home(std::int64_t key) const {
  // splitmix64 finaliser: open times are multiples of the resolution, so their low bits repeat.
  auto z = static_cast<std::uint64_t>(key);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<std::size_t>(z) & mask_;
}

std::size_t PivotAnswerCache::slotOf(std::int64_t key) const {
  for (std::size_t i = home(key);; i = (i + 1) & mask_) {
    if (!slots_[i].used) return slots_.size();
    if (slots_[i].key == key) return i;
  }
}

const PivotPointValue* PivotAnswerCache::find(std::int64_t key) const {
  const std::size_t i = slotOf(key);
  return i < slots_.size() ? &slots_[i].value : nullptr;
}

void PivotAnswerCache::insertFresh(const Slot& slot) {
  std::size_t i = home(slot.key);
  while (slots_[i].used) i = (i + 1) & mask_;
  slots_[i] = slot;
  ++size_;
}

void PivotAnswerCache::put(std::int64_t key, const PivotPointValue& value) {
  const std::size_t existing = slotOf(key);
  if (existing < slots_.size()) {
    slots_[existing].value = value;
    return;
  }
  // At most half full, so that probes stay short.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  insertFresh(Slot{key, value, true});
  // Mostly the newest candle's: appended.
  if (order_.empty() || order_.back() < key) {
    order_.push_back(key);
  } else {
    order_.insert(std::lower_bound(order_.begin(), order_.end(), key), key);
  }
}

void PivotAnswerCache::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  size_ = 0;
  for (const Slot& s : old) {
    if (s.used) insertFresh(s);
  }
}

void PivotAnswerCache::erase(std::int64_t key) {
  // Every live tick forgets the recent candles' answers, mostly from caches nothing has asked.
  if (size_ == 0) return;
  const std::size_t hole = slotOf(key);
  if (hole >= slots_.size()) return;
  removeSlot(hole);
  order_.erase(std::lower_bound(order_.begin(), order_.end(), key));
}

void PivotAnswerCache::removeSlot(std::size_t hole) {
  slots_[hole].used = false;
  --size_;
  // Backward shift: move up every later entry of the run that may not sit behind the hole.
  for (std::size_t j = (hole + 1) & mask_; slots_[j].used; j = (j + 1) & mask_) {
    const std::size_t k = home(slots_[j].key);
    const bool stays = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    slots_[j].used = false;
    hole = j;
  }
}

void PivotAnswerCache::keepNewest(std::size_t count) {
  if (size_ <= count) return;
  if (count == 0) {
    clear();
    return;
  }
  // Every few hundred candles: the keys in order are the oldest ones, each erased where it lies
  // without a search of the table for them.
  const auto drop = static_cast<std::ptrdiff_t>(size_ - count);
  for (auto it = order_.begin(); it != order_.begin() + drop; ++it) removeSlot(slotOf(*it));
  order_.erase(order_.begin(), order_.begin() + drop);
}

void PivotAnswerCache::clear() {
  for (Slot& s : slots_) s.used = false;
  size_ = 0;
  order_.clear();
}

RollingPivotPointValue::RollingPivotPointValue(const PivotValueConfig& config)
    : leftBars_(std::max<std::int64_t>(config.leftBars, 0)), rightBars_(std::max<std::int64_t>(config.rightBars, 0)) {
  recent_.assign(static_cast<std::size_t>(rightBars_ + 1), 0);
}

void RollingPivotPointValue::addSlow(bool isNewCandle, std::int64_t openTimeMs, double) {
  const std::size_t capacity = recent_.size();
  if (isNewCandle || recentCount_ == 0) {
    if (recentCount_ < capacity) {
      recent_[ringSlot(recentCount_)] = openTimeMs;
      ++recentCount_;
    } else {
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
