#pragma once

// Running sums of several values per bar over one window, for calculators that would otherwise
// keep one `RollingSum` per value: one ring of slots holding a bar's values side by side, one
// commit and one re-add clock for all of them. A bar is finite in every lane or a gap in all, so
// the lanes always hold the same bars. Each lane does exactly the arithmetic of a `RollingSum` fed
// its values (the same additions in the same order, the same re-adds every max(capacity, 1024)
// committed bars), so its sums are bit for bit a `RollingSum`'s. Internal to the calculators;
// single-threaded; copies are deep.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid::rolling_detail {

template <std::size_t N>
class WindowSums {
 public:
  using Values = std::array<double, N>;

  explicit WindowSums(std::size_t capacity) : slots_(std::max<std::size_t>(capacity, 1), Values{}) {}

  // A new bar (or a replacement while no bar is open) commits the held bar. Values of which one is
  // not finite make the bar a gap in every lane.
  void add(bool isNewCandle, const Values& x) {
    open(isNewCandle);
    bool finite = true;
    for (std::size_t k = 0; k < N; ++k) finite &= std::isfinite(x[k]);
    if (!finite) [[unlikely]] {
      pending_ = false;
      return;
    }
    const bool full = size_ == slots_.size();
    const Values& oldest = slots_[start_];
    for (std::size_t k = 0; k < N; ++k) current_[k] = full ? x[k] + (sums_[k] - oldest[k]) : sums_[k] + x[k];
    held_ = x;
    pending_ = true;
  }
  // New bars, value(i) the i-th, while each leaves a full window whose newest bar is finite:
  // sink(i, sums) after each, with what `current` gives then. The first bar that does not is
  // taken too, without a sink; how many bars had one. The same arithmetic as `add`, with the
  // sums in registers for the run instead of a store and a reload per bar.
  template <typename Value, typename Sink>
  std::size_t addFullBars(std::size_t bars, Value&& value, Sink&& sink) {
    const std::size_t capacity = slots_.size();
    std::size_t i = 0;
    // Until the ring itself is full (the held bar may be the window's last), bar by bar.
    for (; i < bars && !(barOpen_ && pending_ && size_ == capacity); ++i) {
      add(true, value(i));
      if (!(pending_ && count() == capacity)) return i;
      sink(i, current_);
    }
    if (i == bars) return i;
    const std::size_t interval = std::max(capacity, ResyncClock::kMinInterval);
    Values* const slots = slots_.data();
    std::size_t start = start_;
    std::size_t since = sinceResync_;
    Values held = held_;
    Values sums = sums_;
    Values current = current_;
    for (; i < bars; ++i) {
      const Values x = value(i);
      // The open: the held bar takes the oldest's slot.
      slots[start] = held;
      start = start + 1 == capacity ? 0 : start + 1;
      if (++since >= interval) [[unlikely]] {
        since = 0;
        start_ = start;
        resync();
        sums = sums_;
      } else {
        sums = current;
      }
      bool finite = true;
      for (std::size_t k = 0; k < N; ++k) finite &= std::isfinite(x[k]);
      if (!finite) [[unlikely]] {
        pending_ = false;
        break;
      }
      const Values& oldest = slots[start];
      for (std::size_t k = 0; k < N; ++k) current[k] = x[k] + (sums[k] - oldest[k]);
      held = x;
      sink(i, current);
    }
    start_ = start;
    sinceResync_ = since;
    sums_ = sums;
    held_ = held;
    current_ = current;
    return i;
  }
  void addGap(bool isNewCandle) {
    open(isNewCandle);
    pending_ = false;
  }

  // The newest bar is finite: `current` is its window's sum.
  bool pending() const { return pending_; }
  double current(std::size_t lane) const { return current_[lane]; }
  // Bars in the window, the newest included when it is finite.
  std::size_t count() const { return pending_ && size_ < slots_.size() ? size_ + 1 : size_; }
  std::size_t capacity() const { return slots_.size(); }

  void clear() {
    start_ = 0;
    size_ = 0;
    sinceResync_ = 0;
    barOpen_ = false;
    pending_ = false;
    sums_ = Values{};
    current_ = Values{};
    std::fill(slots_.begin(), slots_.end(), Values{});
  }

 private:
  void open(bool isNewCandle) {
    if (!isNewCandle && barOpen_) return;
    barOpen_ = true;
    if (!pending_) return;
    pending_ = false;
    if (size_ < slots_.size()) {
      slots_[slot(size_)] = held_;
      ++size_;
    } else {
      slots_[start_] = held_;
      start_ = start_ + 1 == slots_.size() ? 0 : start_ + 1;
    }
    if (++sinceResync_ >= std::max(slots_.size(), ResyncClock::kMinInterval)) {
      sinceResync_ = 0;
      resync();
    } else {
      sums_ = current_;
    }
  }
  // Oldest to newest from 0.0, as `ValueRing::sum`.
  void resync() {
    Values total{};
    for (std::size_t i = 0; i < size_; ++i) {
      const Values& v = slots_[slot(i)];
      for (std::size_t k = 0; k < N; ++k) total[k] += v[k];
    }
    sums_ = total;
  }
  std::size_t slot(std::size_t i) const {
    const std::size_t s = start_ + i;
    return s >= slots_.size() ? s - slots_.size() : s;
  }

  std::vector<Values> slots_;
  std::size_t start_ = 0;
  std::size_t size_ = 0;
  std::size_t sinceResync_ = 0;
  bool barOpen_ = false;
  bool pending_ = false;
  Values held_{};
  Values sums_{};     // of the committed bars
  Values current_{};  // with the newest bar
};

}  // namespace zedevid::rolling_detail
