#pragma once

// Shared objects handed out in turn (a candle's map, a view of a log), kept so that the oldest is
// refilled once no one else holds it instead of making a new one. A full plot history lets go of
// its candles oldest first, so the objects its candles held come free in the order they were
// handed out. One that someone keeps for good (a reader's copy) is let go of once a newer one is
// free, so the queue never outgrows what is held; and what live ticks made and let go of again, at
// the new end, is refilled too. Spares made ahead (`reserveSpares`) serve a take that finds none
// free, and are made up again from the free ones the oldest end gives beyond what is taken. One
// thread, like its owner; a copy starts empty, since the objects are its source's to refill.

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
  // that is free (what live ticks made and dropped again); else a spare made ahead; else null.
  std::shared_ptr<T> takeFree() {
    if (count_ == 0) return spare();
    if (ring_[head_].use_count() == 1) {
      if (sparesMissing_ != 0) [[unlikely]] return popMakingUpSpares();
      return pop();
    }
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
    return spare();
  }
  // `count` objects made now for the takes that find none free, with room in the queue for them
  // all to be handed out: a run whose holders come to hold more than they did allocates nothing.
  void reserveSpares(std::size_t count) {
    spares_.reserve(count);
    while (spares_.size() < count) spares_.push_back(std::make_shared<T>());
    sparesMissing_ = 0;
    sparesWanted_ = count;
    while (ring_.size() < count_ + spares_.size()) grow();
  }
  std::size_t size() const { return count_; }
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
    spares_.clear();
    sparesWanted_ = 0;
    sparesMissing_ = 0;
  }

 private:
  std::shared_ptr<T>& at(std::size_t k) { return ring_[(head_ + k) & (ring_.size() - 1)]; }
  std::shared_ptr<T> spare() { return spares_.empty() ? nullptr : takeSpare(); }
  // Out of line: the takes of a queue without spares stay small enough to inline.
  [[gnu::noinline]] std::shared_ptr<T> takeSpare() {
    std::shared_ptr<T> out = std::move(spares_.back());
    spares_.pop_back();
    if (spares_.size() < sparesWanted_) sparesMissing_ = sparesWanted_ - spares_.size();
    return out;
  }
  // The free oldest; where the one after it is free as well (the holders shrank), that one makes
  // up the spares.
  [[gnu::noinline]] std::shared_ptr<T> popMakingUpSpares() {
    std::shared_ptr<T> out = pop();
    if (count_ > 0 && ring_[head_].use_count() == 1) {
      spares_.push_back(pop());
      --sparesMissing_;
    }
    return out;
  }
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
  std::vector<std::shared_ptr<T>> spares_;  // no one else holds them
  std::size_t sparesWanted_ = 0;
  std::size_t sparesMissing_ = 0;  // how many fewer than wanted, read on every take
};

}  // namespace zedevid
