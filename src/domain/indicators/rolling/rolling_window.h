#pragma once

// Building blocks the calculators share: the ring of committed window values, the sliding window
// extreme and the gate of a sub-calculator that is fed on some bars only. Internal to the
// calculators; indicators use `RollingBuffer`.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid::rolling_detail {

// The committed values of a window, oldest first, in a fixed ring (capacity at least 1). The
// newest, still forming bar is never stored here: calculators hold it beside the ring and write it
// only when the next bar arrives.
//
// A push writes the slot at `next_` and steps it on by a compare, not a modulo. Until the ring is
// full its values sit in slots 0 to size - 1 and every later slot holds +0.0, so the slot the next
// push writes is the oldest value of a full ring and +0.0 of a filling one (`nextOut`): running sums
// take `x + (sum - nextOut())` on every bar without a branch on the warm-up.
class ValueRing {
 public:
  explicit ValueRing(std::size_t capacity) : slots_(std::max<std::size_t>(capacity, 1), 0.0), capacity_(slots_.size()) {}

  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == capacity_; }

  double oldest() const { return slots_[start()]; }
  // What the next push overwrites: the oldest value when the ring is full, else +0.0.
  double nextOut() const { return slots_[next_]; }
  double fromOldest(std::size_t i) const { return slots_[slot(i)]; }
  double fromNewest(std::size_t i) const { return slots_[slot(size_ - 1 - i)]; }
  // The slot that holds the i-th oldest value.
  std::size_t slotOf(std::size_t i) const { return slot(i); }
  // Every slot, in slot order: for a reader to which the order does not matter (a count), which
  // then takes one run of slots and no wrap (the +0.0 of the slots a filling ring has not written
  // are its to discount).
  std::span<const double> slots() const { return slots_; }

  void push(double v) {
    slots_[next_] = v;
    next_ = next_ + 1 == capacity_ ? 0 : next_ + 1;
    size_ += size_ < capacity_ ? 1 : 0;
  }

  void clear() {
    next_ = 0;
    size_ = 0;
    std::fill(slots_.begin(), slots_.end(), 0.0);
  }

  // Keeps the newest min(size, capacity) values.
  void resize(std::size_t capacity) {
    capacity = std::max<std::size_t>(capacity, 1);
    if (capacity == capacity_) return;
    std::vector<double> next(capacity, 0.0);
    const std::size_t k = std::min(size_, capacity);
    for (std::size_t i = 0; i < k; ++i) next[i] = fromOldest(size_ - k + i);
    slots_ = std::move(next);
    capacity_ = capacity;
    size_ = k;
    next_ = k == capacity ? 0 : k;
  }

  // Calls f(value) for the values from the i-th oldest to the newest, oldest first: one loop over
  // each of the (at most two) runs of adjacent slots, with no wrap test per value.
  template <typename F>
  void forEachFromOldest(std::size_t i, F&& f) const {
    if (i >= size_) return;
    const double* data = slots_.data();
    const std::size_t first = slot(i);
    const std::size_t count = size_ - i;
    const std::size_t firstRun = std::min(count, capacity_ - first);
    for (std::size_t k = 0; k < firstRun; ++k) f(data[first + k]);
    for (std::size_t k = 0; k < count - firstRun; ++k) f(data[k]);
  }

  // The ring's positions as plain values, for a loop of many pushes: held in locals they stay in
  // registers, where the ring's own fields would be stored and reloaded around every write the loop
  // makes through a pointer. `store` writes them back.
  struct Cursor {
    double* slots;
    std::size_t capacity;
    std::size_t next;
    std::size_t size;

    bool full() const { return size == capacity; }
    double nextOut() const { return slots[next]; }
    double oldest() const { return slots[size == capacity ? next : 0]; }
    void push(double v) {
      slots[next] = v;
      next = next + 1 == capacity ? 0 : next + 1;
      size += size < capacity ? 1 : 0;
    }
    // Oldest to newest from 0.0, as `ValueRing::sum`.
    double sum() const {
      double total = 0.0;
      forEachFromOldest([&total](std::size_t, double v) { total += v; });
      return total;
    }
    // f(i, value) for the values oldest first, as `fromOldest(i)` gives them.
    template <typename F>
    void forEachFromOldest(F&& f) const {
      std::size_t at = size == capacity ? next : 0;
      for (std::size_t i = 0; i < size; ++i) {
        f(i, slots[at]);
        at = at + 1 == capacity ? 0 : at + 1;
      }
    }
    // f(value) from the i-th oldest to the newest, as `ValueRing::forEachFromOldest` calls it.
    template <typename F>
    void forEachFromOldest(std::size_t i, F&& f) const {
      if (i >= size) return;
      const std::size_t start = size == capacity ? next : 0;
      const std::size_t first = start + i >= capacity ? start + i - capacity : start + i;
      const std::size_t count = size - i;
      const std::size_t firstRun = std::min(count, capacity - first);
      for (std::size_t k = 0; k < firstRun; ++k) f(slots[first + k]);
      for (std::size_t k = 0; k < count - firstRun; ++k) f(slots[k]);
    }
  };
  Cursor cursor() { return Cursor{slots_.data(), capacity_, next_, size_}; }
  void store(const Cursor& c) {
    next_ = c.next;
    size_ = c.size;
  }

  // Oldest to newest from 0.0.
  double sum() const {
    double total = 0.0;
    forEachFromOldest(0, [&total](double v) { total += v; });
    return total;
  }

 private:
  // A ring that is not full starts at slot 0.
  std::size_t start() const { return size_ == capacity_ ? next_ : 0; }
  std::size_t slot(std::size_t i) const {
    const std::size_t s = start() + i;
    return s >= capacity_ ? s - capacity_ : s;
  }

  std::vector<double> slots_;
  std::size_t capacity_;
  std::size_t next_ = 0;  // the slot the next push writes
  std::size_t size_ = 0;
};

// An optional double held as two plain fields. Owners read a calculator's value right after the
// add that wrote it; copying a std::optional member as a whole then reads 16 bytes that were
// written piecewise, which stalls the store buffer for a dozen cycles. This type is written, copied
// and read field by field, and converts to std::optional<double> for callers.
class Maybe {
 public:
  Maybe() = default;
  Maybe(std::nullopt_t) {}
  Maybe(double v) : value_(v), present_(true) {}
  Maybe(const std::optional<double>& v) : value_(v ? *v : 0.0), present_(v.has_value()) {}
  Maybe(const RollingReading<double>& r) : value_(r.present ? r.value : 0.0), present_(r.present) {}
  Maybe(const Maybe& o) : value_(o.value_), present_(o.present_) {}
  Maybe& operator=(const Maybe& o) {
    value_ = o.value_;
    present_ = o.present_;
    return *this;
  }

  bool has_value() const { return present_; }
  explicit operator bool() const { return present_; }
  double operator*() const { return value_; }
  double value_or(double fallback) const { return present_ ? value_ : fallback; }
  void reset() { present_ = false; }
  std::optional<double> get() const { return present_ ? std::optional<double>(value_) : std::nullopt; }
  operator std::optional<double>() const { return get(); }

 private:
  double value_ = 0.0;
  bool present_ = false;
};

// Running sums corrected by differences lose the low bits of small values while a far larger one
// is in the window, and keep that error after it has left. Re-adding the window exactly every
// max(capacity, 1024) committed bars bounds that at a cost of about one addition per bar or less;
// it depends on the committed bars only, so a history pass and the live path stay identical.
class ResyncClock {
 public:
  static constexpr std::size_t kMinInterval = 1024;

  // Counts one committed bar; true when the sums are due to be re-added.
  bool tick(std::size_t capacity) {
    if (++count_ < std::max(capacity, kMinInterval)) return false;
    count_ = 0;
    return true;
  }
  void reset() { count_ = 0; }
  // How many ticks from here answer false, and one of them.
  std::size_t ticksBeforeDue(std::size_t capacity) const { return std::max(capacity, kMinInterval) - 1 - count_; }
  void tickBeforeDue() { ++count_; }
  // `ticks` of `tickBeforeDue` at once, no more than `ticksBeforeDue` gave.
  void advanceBeforeDue(std::size_t ticks) { count_ += ticks; }

 private:
  std::size_t count_ = 0;
};

// What a replacing add does when no bar is open yet (the calculator's first add, or the first
// after `clear`): drop it, or take it as the first bar.
enum class FirstReplacement { ignored, opensTheBar };

// Whether a forming bar counts commits for the re-adds of running sums; owners that keep no such
// sums (or re-add them on a clock of their own) spare the count on every bar.
enum class ResyncCount { counted, none };

// The forming bar of a windowed calculator: the ring of committed values and the newest, still
// forming value beside it, which the next new bar commits. A value that is not finite is never
// held, so its bar commits nothing.
template <FirstReplacement kFirst, ResyncCount kCount = ResyncCount::counted>
class FormingBar {
 public:
  explicit FormingBar(std::size_t capacity) : ring_(capacity) {}

  // Starts an add. A new bar (or, under `opensTheBar`, a replacement while no bar is open) commits
  // the held value into the ring and then calls `onCommit(value, resyncDue)`, where `resyncDue`
  // says that running sums are due to be re-added from the ring (never under `ResyncCount::none`).
  // False when the add is dropped.
  template <typename OnCommit>
  bool open(bool isNewCandle, OnCommit&& onCommit) {
    if (isNewCandle || (kFirst == FirstReplacement::opensTheBar && !barOpen_)) {
      if (pending_) {
        pending_ = false;
        const double v = pendingValue_;
        ring_.push(v);
        onCommit(v, kCount == ResyncCount::counted && resync_.tick(ring_.capacity()));
      }
      barOpen_ = true;
      return true;
    }
    return barOpen_;
  }
  bool open(bool isNewCandle) {
    return open(isNewCandle, [](double, bool) {});
  }

  // Holds the newest bar's value; a value that is not finite holds nothing.
  void hold(double v) {
    pendingValue_ = v;
    pending_ = std::isfinite(v);
  }
  // `hold` of a value the caller has found finite.
  void holdFinite(double v) {
    pendingValue_ = v;
    pending_ = true;
  }
  void drop() { pending_ = false; }
  bool pending() const { return pending_; }
  double pendingValue() const { return pendingValue_; }

  // The bar and its ring as plain values for a run of new bars (see `ValueRing::Cursor`): each bar
  // `commit`s, then holds or drops its value, as `open(true)`, `holdFinite` and `drop` would;
  // `endRun` writes the state back after at least one bar (a run of new bars opens the bar).
  struct Run {
    ValueRing::Cursor ring;
    ResyncClock resync;
    bool pending;
    double held;

    // The held value into the ring; false when there was none. `resyncDue` as in `open`.
    bool commit(bool& resyncDue) {
      if (!pending) return false;
      pending = false;
      ring.push(held);
      resyncDue = kCount == ResyncCount::counted && resync.tick(ring.capacity);
      return true;
    }
    void holdFinite(double v) {
      held = v;
      pending = true;
    }
    void drop() { pending = false; }
  };
  Run beginRun() { return Run{ring_.cursor(), resync_, pending_, pendingValue_}; }
  void endRun(const Run& run) {
    barOpen_ = true;
    ring_.store(run.ring);
    resync_ = run.resync;
    pending_ = run.pending;
    pendingValue_ = run.held;
  }

  const ValueRing& ring() const { return ring_; }
  // For reconfigurations that resize the window in place.
  ValueRing& ring() { return ring_; }
  // Committed values plus the held one, at most the ring's capacity.
  std::size_t count() const { return pending_ && !ring_.full() ? ring_.size() + 1 : ring_.size(); }

  void clear() {
    ring_.clear();
    resync_.reset();
    barOpen_ = false;
    pending_ = false;
  }

 private:
  ValueRing ring_;
  ResyncClock resync_;
  bool barOpen_ = false;
  bool pending_ = false;
  double pendingValue_ = 0.0;
};

struct Greater {
  bool operator()(double a, double b) const { return a > b; }
};
struct Less {
  bool operator()(double a, double b) const { return a < b; }
};

// The extreme of the newest `window` pushed values in O(1) per push: a monotonic queue of
// (sequence, value) in a fixed ring. `Better(a, b)` is "a is strictly more extreme than b". Of equal
// values the oldest is kept (as a scan from the oldest that replaces only on strictly better
// values) unless `kNewestWinsTies`, which keeps the newest (a scan from the newest). A window of 0
// holds nothing.
template <typename Better, bool kNewestWinsTies = false>
class SlidingExtreme {
 public:
  explicit SlidingExtreme(std::size_t window) : window_(window), entries_(std::max<std::size_t>(window, 1)) {}

  std::size_t window() const { return window_; }
  bool empty() const { return size_ == 0; }
  double extreme() const { return entries_[head_].value; }

  void push(double v) {
    if (window_ == 0) return;
    const Better better;
    // Entries that leave the window with this push.
    while (size_ != 0 && entries_[head_].seq + static_cast<std::int64_t>(window_) <= seq_) popFront();
    if constexpr (kNewestWinsTies) {
      while (size_ != 0 && !better(back().value, v)) --size_;
    } else {
      while (size_ != 0 && better(v, back().value)) --size_;
    }
    entries_[slot(size_)] = Entry{seq_, v};
    ++size_;
    ++seq_;
  }

  void clear() {
    head_ = 0;
    size_ = 0;
    seq_ = 0;
  }

  // The window extreme combined with a newer value `v`, as the matching scan would find it.
  double with(double v) const {
    if (size_ == 0) return v;
    const Better better;
    const double e = extreme();
    if constexpr (kNewestWinsTies) {
      return better(e, v) ? e : v;
    } else {
      return better(v, e) ? v : e;
    }
  }

 private:
  struct Entry {
    std::int64_t seq = 0;
    double value = 0.0;
  };
  std::size_t slot(std::size_t i) const {
    const std::size_t s = head_ + i;
    return s >= entries_.size() ? s - entries_.size() : s;
  }
  const Entry& back() const { return entries_[slot(size_ - 1)]; }
  void popFront() {
    head_ = head_ + 1 == entries_.size() ? 0 : head_ + 1;
    --size_;
  }

  std::size_t window_;
  std::vector<Entry> entries_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  std::int64_t seq_ = 0;
};

// The same extreme as `SlidingExtreme` (oldest kept of equal values) without data-dependent
// branches, for windows fed at every bar: the window splits into an older block, whose suffix
// extremes were worked out when it was last rebuilt, and a newer block with a running extreme. When
// the older block has left the window entirely, the newer one (then the whole window) is rebuilt as
// the older one, a loop over the window once every `window` pushes: amortised O(1), and the per-bar
// work is two stores and two selections whatever the values do.
template <typename Better>
class BlockExtreme {
 public:
  explicit BlockExtreme(std::size_t window)
      : window_(window), values_(std::max<std::size_t>(window, 1)), suffix_(std::max<std::size_t>(window, 1)) {}

  std::size_t window() const { return window_; }
  bool empty() const { return olderCount_ + newerCount_ == 0; }
  // The window's extreme; the window must not be empty.
  double extreme() const {
    if (olderCount_ == 0) return newer_;
    const double older = suffix_[olderStart_];
    const bool newer = (newerCount_ != 0) & Better{}(newer_, older);
    return newer ? newer_ : older;
  }

  void push(double v) {
    if (window_ == 0) return;
    if (olderCount_ + newerCount_ == window_) {
      if (olderCount_ == 0) rebuild();
      olderStart_ = next(olderStart_);
      --olderCount_;
    }
    values_[newerEnd_] = v;
    newerEnd_ = next(newerEnd_);
    newer_ = newerCount_ == 0 || Better{}(v, newer_) ? v : newer_;
    ++newerCount_;
  }

  void clear() {
    olderStart_ = 0;
    olderCount_ = 0;
    newerEnd_ = 0;
    newerCount_ = 0;
  }

  // The window extreme combined with a newer value `v`, as the matching scan would find it.
  double with(double v) const {
    if (empty()) return v;
    const double e = extreme();
    return Better{}(v, e) ? v : e;
  }

 private:
  std::size_t next(std::size_t i) const { return i + 1 == values_.size() ? 0 : i + 1; }

  // The newer block, the whole window now, becomes the older one.
  void rebuild() {
    const Better better;
    std::size_t i = newerEnd_ == 0 ? values_.size() - 1 : newerEnd_ - 1;
    double e = values_[i];
    suffix_[i] = e;
    for (std::size_t k = 1; k < newerCount_; ++k) {
      i = i == 0 ? values_.size() - 1 : i - 1;
      const double v = values_[i];
      e = better(e, v) ? e : v;  // the older value wins ties
      suffix_[i] = e;
    }
    olderStart_ = i;
    olderCount_ = newerCount_;
    newerCount_ = 0;
  }

  std::size_t window_;
  std::vector<double> values_;  // ring of the window's values
  std::vector<double> suffix_;  // extreme from each older value to the older block's end
  std::size_t olderStart_ = 0;  // ring slot of the oldest value held
  std::size_t olderCount_ = 0;
  std::size_t newerEnd_ = 0;    // ring slot the next value goes to
  std::size_t newerCount_ = 0;
  double newer_ = 0.0;          // extreme of the newer block
};

// The highest and the lowest of one window at once, as a `BlockExtreme<Greater>` fed the highs and
// a `BlockExtreme<Less>` fed the lows give them, bit for bit: both sides share the block counts,
// the ring positions and the rebuild, so a push costs one set of index updates for the two. The
// two sides may take different values (a candle's high and low) or the same one.
class BlockRange {
 public:
  explicit BlockRange(std::size_t window)
      : window_(window),
        highs_(std::max<std::size_t>(window, 1)),
        lows_(std::max<std::size_t>(window, 1)),
        highSuffix_(std::max<std::size_t>(window, 1)),
        lowSuffix_(std::max<std::size_t>(window, 1)) {}

  std::size_t window() const { return window_; }
  bool empty() const { return olderCount_ + newerCount_ == 0; }

  void push(double high, double low) {
    if (window_ == 0) return;
    if (olderCount_ + newerCount_ == window_) {
      if (olderCount_ == 0) rebuild();
      olderStart_ = next(olderStart_);
      --olderCount_;
    }
    highs_[newerEnd_] = high;
    lows_[newerEnd_] = low;
    newerEnd_ = next(newerEnd_);
    const bool first = newerCount_ == 0;
    newerHigh_ = first || high > newerHigh_ ? high : newerHigh_;
    newerLow_ = first || low < newerLow_ ? low : newerLow_;
    ++newerCount_;
  }

  void clear() {
    olderStart_ = 0;
    olderCount_ = 0;
    newerEnd_ = 0;
    newerCount_ = 0;
  }

  // The window's highest (lowest) combined with a newer value, as the matching scan would find it.
  double highestWith(double v) const {
    if (empty()) return v;
    const double e = highest();
    return v > e ? v : e;
  }
  double lowestWith(double v) const {
    if (empty()) return v;
    const double e = lowest();
    return v < e ? v : e;
  }

 private:
  std::size_t next(std::size_t i) const { return i + 1 == highs_.size() ? 0 : i + 1; }

  // As `BlockExtreme::extreme`; the window must not be empty.
  double highest() const {
    if (olderCount_ == 0) return newerHigh_;
    const double older = highSuffix_[olderStart_];
    const bool newer = (newerCount_ != 0) & (newerHigh_ > older);
    return newer ? newerHigh_ : older;
  }
  double lowest() const {
    if (olderCount_ == 0) return newerLow_;
    const double older = lowSuffix_[olderStart_];
    const bool newer = (newerCount_ != 0) & (newerLow_ < older);
    return newer ? newerLow_ : older;
  }

  // As `BlockExtreme::rebuild`, both sides in one walk.
  void rebuild() {
    std::size_t i = newerEnd_ == 0 ? highs_.size() - 1 : newerEnd_ - 1;
    double high = highs_[i];
    double low = lows_[i];
    highSuffix_[i] = high;
    lowSuffix_[i] = low;
    for (std::size_t k = 1; k < newerCount_; ++k) {
      i = i == 0 ? highs_.size() - 1 : i - 1;
      const double h = highs_[i];
      const double l = lows_[i];
      high = high > h ? high : h;  // the older value wins ties
      low = low < l ? low : l;
      highSuffix_[i] = high;
      lowSuffix_[i] = low;
    }
    olderStart_ = i;
    olderCount_ = newerCount_;
    newerCount_ = 0;
  }

  std::size_t window_;
  std::vector<double> highs_;  // rings of the window's values
  std::vector<double> lows_;
  std::vector<double> highSuffix_;  // extremes from each older value to the older block's end
  std::vector<double> lowSuffix_;
  std::size_t olderStart_ = 0;
  std::size_t olderCount_ = 0;
  std::size_t newerEnd_ = 0;
  std::size_t newerCount_ = 0;
  double newerHigh_ = 0.0;  // extremes of the newer block
  double newerLow_ = 0.0;
};

// A window's committed values in ascending order, beside the ring that holds them in arrival
// order, for order statistics of a window with the newest bar in it. A commit moves only the
// values between the leaving one and the arriving one, in one shift; the place of the value due to
// leave next is kept, so that the forming bar ranks against the window in O(1). The searches are
// branch-free: which half holds a price is a coin toss the predictor cannot learn.
class SortedWindow {
 public:
  explicit SortedWindow(std::size_t capacity) { sorted_.reserve(std::max<std::size_t>(capacity, 1)); }
  // Copies keep room for a full window, so that their commits allocate nothing either.
  SortedWindow(const SortedWindow& other) : removed_(other.removed_) {
    sorted_.reserve(other.sorted_.capacity());
    sorted_.assign(other.sorted_.begin(), other.sorted_.end());
  }
  SortedWindow& operator=(const SortedWindow& other) {
    if (this == &other) return *this;
    sorted_.reserve(other.sorted_.capacity());
    sorted_.assign(other.sorted_.begin(), other.sorted_.end());
    removed_ = other.removed_;
    return *this;
  }

  // Where a commit puts the arriving value and finds the next leaving one: a place is the count of
  // smaller values in the window as it was.
  struct Places {
    std::size_t below = 0;
    std::size_t nextBelow = 0;
  };

  // Follows `ring` after it took `v`; `left` says the push pushed its oldest value out. Both
  // places (the arriving value's and the next leaving one's) come from one pair of searches side by
  // side on the window as it was: a place is the count of smaller values, so removing one value and
  // inserting another moves it by known amounts.
  void commit(double v, bool left, const ValueRing& ring) { apply(v, left, ring, places(v, ring)); }
  // Two windows' commits at once, their four searches side by side when the windows hold as many
  // values: each search is a chain of dependent loads, and four chains take the time of one.
  static void commitPair(SortedWindow& a, double va, bool leftA, const ValueRing& ringA, SortedWindow& b, double vb,
                         bool leftB, const ValueRing& ringB) {
    Places pa;
    Places pb;
    if (a.sorted_.size() == b.sorted_.size()) {
      lowerBounds4(a.sorted_.data(), b.sorted_.data(), a.sorted_.size(), {va, nextLeaving(va, ringA), vb, nextLeaving(vb, ringB)},
                   pa, pb);
    } else {
      pa = a.places(va, ringA);
      pb = b.places(vb, ringB);
    }
    a.apply(va, leftA, ringA, pa);
    b.apply(vb, leftB, ringB, pb);
  }

  // The k-th smallest (from 0) of the committed values and x, without the ring's oldest when the
  // ring is full (it leaves with the next commit); k is at most the number of those values - 1.
  double rankedWith(double x, std::size_t k) const {
    const std::size_t size = removed_ < sorted_.size() ? sorted_.size() - 1 : sorted_.size();
    const double* a = sorted_.data();
    auto at = [a, this](std::size_t j) { return a[j + (j >= removed_ ? 1 : 0)]; };
    // x clamped between the (k-1)-th and the k-th value without it: selects, no branches on prices.
    const double above = k < size ? at(k) : std::numeric_limits<double>::infinity();
    const double below = k == 0 ? -std::numeric_limits<double>::infinity() : at(k - 1);
    const double capped = above < x ? above : x;
    return below < capped ? capped : below;
  }

  // How many of the committed values, without the ring's oldest when the ring is full (as
  // `rankedWith`), are strictly below x.
  std::size_t countBelow(double x) const {
    std::size_t at = 0;
    std::size_t unused = 0;
    lowerBounds(sorted_.data(), sorted_.size(), x, x, at, unused);
    // Values below x are a prefix, so the leaving one is among them exactly when it sits before `at`.
    return at - (removed_ < at ? 1 : 0);
  }

  // `commit(v, left, ring)`, then `countBelow(x)`, with the count's search beside the commit's on
  // the window as it was: a count is additive, so the commit's changes to it are known from the
  // values that arrive and leave.
  std::size_t commitAndCount(double v, bool left, const ValueRing& ring, double x) {
    const std::size_t size = sorted_.size();
    const double next = nextLeaving(v, ring);
    Places p;
    std::size_t at = 0;
    lowerBounds3(sorted_.data(), size, {v, next, x}, p.below, p.nextBelow, at);
    // The value leaving with this commit sits at `removed_`: below x exactly when before `at`.
    const std::size_t leaving = left && size != 0 && removed_ < at ? 1 : 0;
    apply(v, left, ring, p);
    // The ring's new oldest, when full, leaves with the next commit and is not counted.
    const std::size_t excluded = ring.full() && next < x ? 1 : 0;
    return at + (v < x ? 1 : 0) - leaving - excluded;
  }

  // Working arrays of `rankRun`, kept by the owner so that runs allocate once, and where each
  // ring slot's value sits in the window after the last run (while `tracked`: a commit of any other
  // kind clears it). A copy starts empty.
  struct RunScratch {
    RunScratch() = default;
    RunScratch(const RunScratch&) {}
    RunScratch& operator=(const RunScratch&) {
      tracked = false;
      return *this;
    }

    bool tracked = false;
    std::vector<std::uint32_t> indexOf;         // per ring slot: its value's index in the window
    std::vector<std::uint32_t> ringOf;          // per window index: the ring slot of its value
    std::vector<double> arrivals;               // the run's values, `held` first
    std::vector<double> merged;                 // the window's and the run's values, ascending
    std::vector<std::uint32_t> slotRing;        // per place of `merged`: its value's ring slot
    std::vector<std::uint32_t> owner;           // per place of a run value: which one
    std::vector<std::uint64_t> bits;            // the places in the ranked window
    std::vector<std::uint32_t> gaps;            // per run value: the committed values below it
    std::vector<std::uint32_t> starts;          // per gap: its first place
    std::vector<std::uint32_t> filled;          // per gap: run values in it
    std::vector<std::uint32_t> committedPlace;  // per window index: its place
    std::vector<std::uint32_t> newSlots;        // per run value: its place
    struct Arrival {
      double value;
      std::uint32_t index;
    };
    std::vector<Arrival> sorting;               // a gap's run values, being sorted
    std::vector<std::uint32_t> shared;          // the gaps that take more than one run value
  };

  // A run of m new bars on a full window (the ring's capacity, as many values as here) that holds
  // `held`: bar j commits the value before it (`held` for bar 0) and ranks values[j] against the
  // window, as `commit` then `rankedWith` do; out0[j], out1[j] are its rank0-th and rank1-th
  // smallest. The window and the run's values are merged into one order, where each bar sets the
  // place of the value it ranks and clears that of the one leaving: no bar searches or moves
  // values. False, with nothing changed, where that order could give other bits than the bars'
  // own: a value that is not finite, a zero (-0 and +0 compare equal), or, before the ring's
  // places are tracked, two equal values in the window. The caller then pushes `held` and
  // values[0 .. m - 2] into the ring and holds values[m - 1].
  // Needs 1 <= m < the capacity and ranks below it.
  bool rankRun(const ValueRing& ring, double held, const double* values, std::size_t m, std::size_t rank0,
               std::size_t rank1, double* out0, double* out1, RunScratch& scratch);

  std::size_t size() const { return sorted_.size(); }
  void clear() {
    sorted_.clear();
    removed_ = 0;
  }

 private:
  // The value due to leave with the next commit once the ring is full, else `v` (whose place is
  // then unused).
  static double nextLeaving(double v, const ValueRing& ring) { return ring.full() ? ring.oldest() : v; }

  Places places(double v, const ValueRing& ring) const {
    Places p;
    lowerBounds(sorted_.data(), sorted_.size(), v, nextLeaving(v, ring), p.below, p.nextBelow);
    return p;
  }

  void apply(double v, bool left, const ValueRing& ring, const Places& p) {
    const std::size_t size = sorted_.size();
    double* a = sorted_.data();
    const bool full = ring.full();
    const double next = nextLeaving(v, ring);
    const std::size_t arrivesBefore = v < next ? 1 : 0;
    if (left && size != 0) {
      const std::size_t e = removed_;
      const std::size_t leftBefore = a[e] < next ? 1 : 0;
      // The arriving value's place once the leaving one is out.
      const std::size_t i = p.below - (e < p.below ? 1 : 0);
      if (i >= e) {
        std::copy(a + e + 1, a + i + 1, a + e);
      } else {
        std::copy_backward(a + i, a + e, a + e + 1);
      }
      a[i] = v;
      removed_ = p.nextBelow - leftBefore + arrivesBefore;
    } else {
      sorted_.insert(sorted_.begin() + static_cast<std::ptrdiff_t>(p.below), v);
      removed_ = full ? p.nextBelow + arrivesBefore : sorted_.size();
    }
  }

  // Both first positions at once, so that the two chains of dependent loads overlap.
  static void lowerBounds(const double* a, std::size_t n, double v, double w, std::size_t& atV, std::size_t& atW) {
    if (n == 0) {
      atV = atW = 0;
      return;
    }
    const double* baseV = a;
    const double* baseW = a;
    while (n > 1) {
      const std::size_t half = n / 2;
      baseV = baseV[half] < v ? baseV + half : baseV;
      baseW = baseW[half] < w ? baseW + half : baseW;
      n -= half;
    }
    atV = static_cast<std::size_t>(baseV - a) + (*baseV < v ? 1 : 0);
    atW = static_cast<std::size_t>(baseW - a) + (*baseW < w ? 1 : 0);
  }
  // The first positions of three values in one window, side by side.
  static void lowerBounds3(const double* a, std::size_t n, const std::array<double, 3>& x, std::size_t& at0,
                           std::size_t& at1, std::size_t& at2) {
    if (n == 0) {
      at0 = at1 = at2 = 0;
      return;
    }
    const double* base0 = a;
    const double* base1 = a;
    const double* base2 = a;
    while (n > 1) {
      const std::size_t half = n / 2;
      base0 = base0[half] < x[0] ? base0 + half : base0;
      base1 = base1[half] < x[1] ? base1 + half : base1;
      base2 = base2[half] < x[2] ? base2 + half : base2;
      n -= half;
    }
    at0 = static_cast<std::size_t>(base0 - a) + (*base0 < x[0] ? 1 : 0);
    at1 = static_cast<std::size_t>(base1 - a) + (*base1 < x[1] ? 1 : 0);
    at2 = static_cast<std::size_t>(base2 - a) + (*base2 < x[2] ? 1 : 0);
  }
  // The same over two windows of n values each: x[0], x[1] in `a`, x[2], x[3] in `b`.
  static void lowerBounds4(const double* a, const double* b, std::size_t n, const std::array<double, 4>& x, Places& pa,
                           Places& pb) {
    if (n == 0) {
      pa = pb = Places{};
      return;
    }
    const double* base0 = a;
    const double* base1 = a;
    const double* base2 = b;
    const double* base3 = b;
    while (n > 1) {
      const std::size_t half = n / 2;
      base0 = base0[half] < x[0] ? base0 + half : base0;
      base1 = base1[half] < x[1] ? base1 + half : base1;
      base2 = base2[half] < x[2] ? base2 + half : base2;
      base3 = base3[half] < x[3] ? base3 + half : base3;
      n -= half;
    }
    pa.below = static_cast<std::size_t>(base0 - a) + (*base0 < x[0] ? 1 : 0);
    pa.nextBelow = static_cast<std::size_t>(base1 - a) + (*base1 < x[1] ? 1 : 0);
    pb.below = static_cast<std::size_t>(base2 - b) + (*base2 < x[2] ? 1 : 0);
    pb.nextBelow = static_cast<std::size_t>(base3 - b) + (*base3 < x[3] ? 1 : 0);
  }

  std::vector<double> sorted_;
  std::size_t removed_ = 0;  // where the ring's oldest sits while the ring is full, else size()
};

// A sub-calculator that is fed on some bars only (once its source has a value) must still see one
// new bar per outer bar and replacements after it. Once fed on a bar, it is fed on every later add
// of that bar: with NaN when the source has no value any more, which turns its bar into a gap. Its
// value may be read only when `opened()`.
class GatedFeed {
 public:
  void newBar() { opened_ = false; }
  void reset() { opened_ = false; }
  bool opened() const { return opened_; }

  template <typename Calc>
  void pass(Calc& calc, double v) {
    calc.add(ValueInput{!opened_, v});
    opened_ = true;
  }

  template <typename Calc>
  void skip(Calc& calc) {
    if (opened_) calc.add(ValueInput{false, kNaN});
  }
  // The input `pass` would give, for an owner that feeds the calculator itself.
  ValueInput take(double v) {
    const ValueInput input{!opened_, v};
    opened_ = true;
    return input;
  }
  // After a run of new bars fed by the owner: as `pass` or `skip` on the run's last bar left it.
  void endRun(bool fedLastBar) { opened_ = fedLastBar; }

 private:
  bool opened_ = false;
};

// Readings of a block of new bars, for composed averages that run their parts a block at a time:
// each part runs its own `addNewBars` over the block, so its state stays in registers for the block
// instead of a store and a reload per bar and part.
struct BlockReadings {
  static constexpr std::size_t kBars = 256;
  std::array<double, kBars> value;
  std::array<bool, kBars> present;

  // A run's sink that keeps each bar's reading at its place in the block.
  auto store() {
    return [this](std::size_t k, RollingReading<double> r) {
      value[k] = r.value;
      present[k] = r.present;
    };
  }
};

// `part` fed through `gate` on `n` new bars where `from` has a value, as `pass` and `skip` feed it
// bar by bar: it runs over those values alone. `to` gets its reading on the bars it was fed and
// none on the others; the gate ends as the last bar left it.
template <typename Part>
void runGated(Part& part, GatedFeed& gate, std::size_t n, const BlockReadings& from, BlockReadings& to) {
  std::array<std::uint16_t, BlockReadings::kBars> fedAt;
  std::size_t fed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    to.value[i] = 0.0;
    to.present[i] = false;
    fedAt[fed] = static_cast<std::uint16_t>(i);
    fed += from.present[i] ? 1 : 0;
  }
  part.addNewBars(
      fed, [&](std::size_t k) { return from.value[fedAt[k]]; },
      [&](std::size_t k, RollingReading<double> r) {
        to.value[fedAt[k]] = r.value;
        to.present[fedAt[k]] = r.present;
      });
  if (n > 0) gate.endRun(from.present[n - 1]);
}

}  // namespace zedevid::rolling_detail
