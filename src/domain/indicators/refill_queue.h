#pragma once

// Shared objects handed out in turn (a candle's map, a view of a log), kept so that the oldest is
// refilled once no one else holds it instead of making a new one. A full plot history lets go of
// its candles oldest first, so the objects its candles held come free in the order they were
// handed out. One that someone keeps for good (a reader's copy) is let go of once a newer one is
// free, so the queue never outgrows what is held; and what live ticks made and let go of again, at
// the new end, is refilled too. One thread, like its owner; a copy starts empty,
// since the objects are its source's to refill.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zedevid {

template <typename T>
class RefillQueue {
 public:
  RefillQueue() = default;
  RefillQueue(const RefillQueue&) {}
  RefillQueue& operator=(const RefillQueue&) {
    clear();
    return *this;
  }

  void push(std::shared_ptr<T> object) {
    if (count_ == ring_.size()) grow();
    ring_[(head_ + count_) & (ring_.size() - 1)] = std::move(object);
    ++count_;
  }
  // The oldest object if no one else holds it, taken out of the queue; else one of the newest few
  // that is free (what live ticks made and dropped again); else null.
  std::shared_ptr<T> takeFree() {
    if (count_ == 0) return nullptr;
    if (ring_[head_].use_count() == 1) return pop();
    if (count_ >= 2 && at(1).use_count() == 1) {
      // Held past a newer one that is free: its holder keeps it.
      pop().reset();
      return pop();
    }
    for (std::size_t k = 1; k <= std::min(kNewest, count_); ++k) {
      if (at(count_ - k).use_count() != 1) continue;
      std::swap(at(count_ - k), at(count_ - 1));
      --count_;
      return std::move(at(count_));
    }
    return nullptr;
  }
  // An object of `value`: the oldest free one refilled, or a new one; queued in its turn.
  template <typename V>
  std::shared_ptr<T> make(V&& value) {
    std::shared_ptr<T> object = takeFree();
    if (object) {
      *object = std::forward<V>(value);
    } else {
      object = std::make_shared<T>(std::forward<V>(value));
    }
    push(object);
    return object;
  }
  void clear() {
    ring_.clear();
    head_ = 0;
    count_ = 0;
  }

 private:
  std::shared_ptr<T>& at(std::size_t k) { return ring_[(head_ + k) & (ring_.size() - 1)]; }
  std::shared_ptr<T> pop() {
    std::shared_ptr<T> out = std::move(ring_[head_]);
    head_ = (head_ + 1) & (ring_.size() - 1);
    --count_;
    return out;
  }
  void grow() {
    std::vector<std::shared_ptr<T>> next(std::max<std::size_t>(64, 2 * ring_.size()));
    for (std::size_t k = 0; k < count_; ++k) next[k] = std::move(ring_[(head_ + k) & (ring_.size() - 1)]);
    ring_ = std::move(next);
    head_ = 0;
  }

  // How many of the newest a take looks at: a tick's own object, the one before it that its owner
  // still keeps, and the one they replaced.
  static constexpr std::size_t kNewest = 3;
  std::vector<std::shared_ptr<T>> ring_;  // a power of two long
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace zedevid
