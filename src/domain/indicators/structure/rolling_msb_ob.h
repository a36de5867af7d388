#pragma once

// The market-structure-break calculator: a zigzag of swing highs and lows, a market state that flips
// when a new swing breaks the previous one by a Fibonacci-style share of the last leg, and at every
// flip an "MSB" segment, an order-block box and a breaker or mitigation box. Boxes live while price
// has not closed through them, at most five of each kind.
//
// Candles are numbered by a serial that counts every candle the calculator has seen (0 for the
// first), so swing and block positions keep naming the same candle when a full feed drops its
// oldest one; the drawings convert serials to feed positions on the way out. The calculator keeps
// the direction and range of the candles its scans can still reach, so a feed that no longer holds
// an old candle draws what a pass over the whole series draws.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/plot.h"

namespace zedevid {

struct MsbObConfig {
  double fibFactor = 0.33;
  bool showZigzag = true;
  int zigzagLen = 9;
  bool operator==(const MsbObConfig&) const = default;
};

class RollingMsbOb {
 public:
  explicit RollingMsbOb(MsbObConfig config = {});

  // Advances by the candle at `index`; a live update (isNewCandle false) changes nothing, so every
  // candle counts with the values it had when it was first evaluated.
  void calculate(std::int64_t index, const CandlesFeed& feed, bool isNewCandle);
  // As `calculate` on each of the feed's candles, oldest first, all new.
  void calculateAll(const CandlesFeed& feed);
  // After `n` older candles were inserted at the old end of the feed.
  void shiftIndices(std::int64_t n);
  void reset();
  void clear() { reset(); }

  // Boxes and segments with serials in `startIndex` and `endIndex`; `positionOf` turns a serial into
  // the feed position (counted from the oldest candle of the feed).
  const std::vector<PlotBox>& boxes() const {
    // The boxes reach ten candles past the newest: extended when read rather than on every candle.
    if (boxesReachRight_ != boxesRight_) {
      for (PlotBox& b : boxes_) b.endIndex = boxesRight_;
      boxesReachRight_ = boxesRight_;
    }
    return boxes_;
  }
  const std::vector<PlotSegment>& segments() const { return segments_; }
  std::int64_t positionOf(std::int64_t serial) const { return serial - oldestSerial_; }
  // Changes with every change of the drawings or their positions.
  std::uint64_t version() const { return version_; }
  const MsbObConfig& config() const { return config_; }
  int market() const { return market_; }
  // Candles kept for the scans (bounded by the distance between the swings in use).
  std::size_t keptCandles() const { return kept_.size(); }

 private:
  struct Kept {
    double high;
    double low;
    signed char direction;  // 1 up (open < close), -1 down, 0 doji
  };
  struct Block {
    std::int64_t serial = 0;
    double high = 0.0;
    double low = 0.0;
    bool known = false;
  };
  // Ring of nullable serials: the value written `zigzagLen` calls before the latest. An empty slot
  // holds kNone, above every serial, so the ring's smallest serial is a plain minimum.
  struct SerialRing {
    static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> slots;
    std::size_t head = 0;
    explicit SerialRing(std::size_t size = 1) : slots(size, kNone) {}
    void add(std::int64_t v) {
      slots[head] = v;
      head = head + 1 == slots.size() ? 0 : head + 1;
    }
    std::optional<std::int64_t> ago() const {
      return slots[head] == kNone ? std::nullopt : std::optional<std::int64_t>(slots[head]);
    }
    // The values written are swing serials, which never go down: the smallest is the oldest kept
    // (the first slot until the ring has wrapped, the one at the head after).
    std::int64_t smallest() const { return slots[head] != kNone ? slots[head] : slots[0]; }
  };
  // A queue that appends at the back and drops from the front in one run of storage: read by index
  // and searched without a deque's chunk arithmetic. The dropped front is reclaimed when the storage
  // is full and the front is at least as long as what is kept; only then does the storage grow.
  template <typename T>
  class FrontQueue {
   public:
    std::size_t size() const { return end_ - head_; }
    bool empty() const { return end_ == head_; }
    const T& operator[](std::size_t i) const { return slots_[head_ + i]; }
    const T& front() const { return slots_[head_]; }
    const T* begin() const { return slots_.data() + head_; }
    const T* end() const { return slots_.data() + end_; }
    void push(const T& v) {
      room();
      slots_[end_++] = v;
    }
    // Appends `v` only when `take`, without a branch on it (a candle's direction is a coin toss).
    void pushIf(const T& v, bool take) {
      room();
      slots_[end_] = v;
      end_ += take ? 1 : 0;
    }
    // Drops the first `n` (at most `size()`).
    void popFront(std::size_t n) { head_ += n; }
    // Drops the front while `drop(front)` holds. The first test is a select: most candles drop
    // none or one, in an order a branch cannot foresee.
    template <typename Drop>
    void popFrontWhile(Drop drop) {
      head_ += !empty() && drop(front()) ? 1 : 0;
      while (!empty() && drop(front())) ++head_;
    }
    void clear() { head_ = end_ = 0; }

   private:
    void room() {
      if (end_ < slots_.size()) return;
      if (head_ > 0 && head_ >= size()) {
        std::copy(slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.begin() + static_cast<std::ptrdiff_t>(end_),
                  slots_.begin());
        end_ -= head_;
        head_ = 0;
      } else {
        slots_.resize(std::max<std::size_t>(64, 2 * slots_.size()));
      }
    }
    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t end_ = 0;
  };
  // The newest `zigzagLen` values of a series, oldest first, always in one run of storage: each
  // value is written twice, `zigzagLen` apart, so the window is the run ending at the newest.
  struct RecentWindow {
    std::vector<double> values;
    std::size_t window = 1;
    std::size_t next = 0;
    std::size_t count = 0;
    void reset(std::size_t w) {
      window = w;
      values.assign(2 * w, 0.0);
      next = 0;
      count = 0;
    }
    void push(double v) {
      values[next] = v;
      values[next + window] = v;
      next = next + 1 == window ? 0 : next + 1;
      count = std::min(count + 1, window);
    }
    // Oldest first.
    const double* begin() const { return values.data() + (count < window ? 0 : next); }
    const double* end() const { return begin() + count; }
    // As max_element and min_element pick them (the first that no later value beats, NaN never
    // beating), as selects: a branch per value mispredicts on the prices' random order.
    double largest() const {
      const double* v = begin();
      double m = v[0];
      for (std::size_t i = 1; i < count; ++i) m = m < v[i] ? v[i] : m;
      return m;
    }
    double smallest() const {
      const double* v = begin();
      double m = v[0];
      for (std::size_t i = 1; i < count; ++i) m = v[i] < m ? v[i] : m;
      return m;
    }
  };

  const Kept* keptAt(std::int64_t serial) const;
  // The last candle of the walk from `from` to `to` (both included) with the asked direction.
  // Answered by reference into the asker's remembered walk: a block returned by value went through
  // the stack, and the caller's wide reads of the narrow writes stalled on every candle.
  const Block& filtered(std::size_t asker, std::int64_t from, std::int64_t to, bool bearish) const;
  // Writes what it finds into `out`, field by field (an unknown block when nothing).
  void searchFiltered(std::int64_t from, std::int64_t to, bool bearish, Block& out) const;
  void addLimitBox(PlotBox box);
  // After any change of the boxes.
  void boundCloses();
  void trimKept();
  void step(const Candle& candle, std::int64_t oldestSerial);

  MsbObConfig config_;
  int trend_ = 1;
  int market_ = 1;
  bool previousToUp_ = false;
  bool previousToDown_ = false;
  double trackedLow_;
  std::int64_t trackedLowSerial_ = 0;
  double trackedHigh_;
  std::int64_t trackedHighSerial_ = 0;
  // The two newest swings of each side (index 0 the newest); missing ones read as 0 at serial 0.
  double highPoints_[2] = {0.0, 0.0};
  std::int64_t highSerials_[2] = {0, 0};
  double lowPoints_[2] = {0.0, 0.0};
  std::int64_t lowSerials_[2] = {0, 0};
  SerialRing l0History_;
  SerialRing h0History_;
  double lastMarketLow_ = 0.0;
  double lastMarketHigh_ = 0.0;
  Block bullishOb_;
  Block bearishOb_;
  Block bullishBreaker_;
  Block bearishBreaker_;
  RecentWindow recentHighs_;
  RecentWindow recentLows_;
  mutable std::vector<PlotBox> boxes_;
  // The serial every box reaches, and the one their `endIndex` was last set to.
  std::int64_t boxesRight_ = 0;
  mutable std::int64_t boxesReachRight_ = 0;
  // A close below `below` leaves the bullish box with that bottom, one above `above` the bearish box
  // with that top; a close between them leaves none.
  struct CloseBounds {
    double below = -std::numeric_limits<double>::infinity();
    double above = std::numeric_limits<double>::infinity();
  };
  CloseBounds closeBounds_;
  std::vector<PlotSegment> segments_;

  std::int64_t newestSerial_ = -1;
  std::int64_t oldestSerial_ = 0;
  FrontQueue<Kept> kept_;
  std::int64_t keptBase_ = 0;  // serial of kept_.front()
  // The walks asked last (four a candle) and what they found, with the newest serial then.
  struct FilteredWalk {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::int64_t newest = -1;
    Block found;
    bool bearish = false;
    bool known = false;
  };
  // One a place that asks (each asks mostly what it asked the candle before).
  mutable std::array<FilteredWalk, 4> walks_{};
  // The serials of the kept candles that closed up, and down, oldest first.
  FrontQueue<std::int64_t> upSerials_;
  FrontQueue<std::int64_t> downSerials_;
  std::uint64_t version_ = 0;
};

}  // namespace zedevid
