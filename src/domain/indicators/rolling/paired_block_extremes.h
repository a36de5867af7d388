#pragma once

// Two window extremes of different lengths over the same pushed values, as two `BlockExtreme`s of
// those lengths give them bit for bit: a push moves both windows at once. For owners that keep a
// long and a short extreme of one price (entry and exit channels); `PairedBlockRange` keeps them
// for two prices, the highest highs and the lowest lows. One owner, one thread; copies are deep.

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid::rolling_detail {

// One window of one price in blocks of `window` pushes: a value goes to the slot of its place in its
// block, so the slots not yet overwritten hold the rest of the previous block, whose suffix
// extremes were worked out when it was complete, and the newer block keeps a running extreme.
// Which value wins is a coin toss on prices, so it is a selection, never a branch; only the place
// in the block (which follows the window's clock) steers a branch. The owner keeps the window.
template <typename Better>
struct BlockSide {
  static double worst() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return Better{}(0.0, 1.0) ? inf : -inf;
  }

  explicit BlockSide(std::size_t window)
      : values(std::max<std::size_t>(window, 1)), suffix(std::max<std::size_t>(window, 1), worst()), newer(worst()) {}

  void push(std::size_t window, double v) {
    if (window == 0) return;
    values[at] = v;
    newer = Better{}(v, newer) ? v : newer;  // the older value wins ties
    if (++at == window) rebuild(window);
  }
  void rebuild(std::size_t window) {
    const Better better;
    std::size_t i = window - 1;
    double e = values[i];
    suffix[i] = e;
    while (i-- > 0) {
      const double x = values[i];
      e = better(e, x) ? e : x;
      suffix[i] = e;
    }
    at = 0;
    newer = worst();
  }
  double with(double v) const {
    const double older = suffix[at];
    const double e = Better{}(newer, older) ? newer : older;
    return Better{}(v, e) ? v : e;
  }
  void clear() {
    std::fill(suffix.begin(), suffix.end(), worst());
    at = 0;
    newer = worst();
  }

  std::vector<double> values;  // by place in the block
  std::vector<double> suffix;  // by place: extreme from that value to the older block's end
  std::size_t at = 0;          // place of the next push
  double newer;
};

template <typename Better>
class PairedBlockExtremes {
 public:
  PairedBlockExtremes(std::size_t firstWindow, std::size_t secondWindow)
      : blocks_{Block(firstWindow), Block(secondWindow)} {}

  void push(double v) {
    for (Block& b : blocks_) b.push(v);
  }

  // Window 0 or 1's extreme combined with a newer value `v`, as the matching scan would find it.
  double with(std::size_t window, double v) const { return blocks_[window].with(v); }

  void clear() {
    for (Block& b : blocks_) b.clear();
  }

 private:
  struct Block {
    explicit Block(std::size_t window) : window(window), side(window) {}
    void push(double v) { side.push(window, v); }
    double with(double v) const { return side.with(v); }
    void clear() { side.clear(); }

    std::size_t window;
    BlockSide<Better> side;
  };

  std::array<Block, 2> blocks_;
};

// The highest of the highs and the lowest of the lows over two windows of different lengths, as a
// `PairedBlockExtremes<Greater>` fed the highs and a `PairedBlockExtremes<Less>` fed the lows give
// them, bit for bit. A push takes both prices or one of them (the other was no number). While
// every push took both, the two prices share each window's place in its block and are rebuilt in
// one walk, so a candle costs one set of block steps for the four windows; the first push of one
// price alone parts the places until `clear`.
class PairedBlockRange {
 public:
  PairedBlockRange(std::size_t firstWindow, std::size_t secondWindow) : blocks_{Block(firstWindow), Block(secondWindow)} {}

  void push(double high, double low) {
    if (!joint_) [[unlikely]] {
      for (Block& b : blocks_) {
        b.high.push(b.window, high);
        b.low.push(b.window, low);
      }
      return;
    }
    for (Block& b : blocks_) b.pushBoth(high, low);
  }
  void pushHigh(double high) {
    joint_ = false;
    for (Block& b : blocks_) b.high.push(b.window, high);
  }
  void pushLow(double low) {
    joint_ = false;
    for (Block& b : blocks_) b.low.push(b.window, low);
  }

  // Window 0 or 1's extreme combined with a newer value `v`, as the matching scan would find it.
  double highestWith(std::size_t window, double v) const { return blocks_[window].high.with(v); }
  double lowestWith(std::size_t window, double v) const { return blocks_[window].low.with(v); }

  void clear() {
    for (Block& b : blocks_) {
      b.high.clear();
      b.low.clear();
    }
    joint_ = true;
  }

 private:
  struct Block {
    explicit Block(std::size_t window) : window(window), high(window), low(window) {}

    // Both sides' pushes with one place: the same steps and selections as apart.
    void pushBoth(double h, double l) {
      if (window == 0) return;
      const std::size_t at = high.at;
      high.values[at] = h;
      low.values[at] = l;
      high.newer = h > high.newer ? h : high.newer;
      low.newer = l < low.newer ? l : low.newer;
      const std::size_t next = at + 1;
      if (next == window) {
        rebuildBoth();
      } else {
        high.at = next;
        low.at = next;
      }
    }
    // Both sides' rebuilds in one walk.
    void rebuildBoth() {
      std::size_t i = window - 1;
      double eh = high.values[i];
      double el = low.values[i];
      high.suffix[i] = eh;
      low.suffix[i] = el;
      while (i-- > 0) {
        const double xh = high.values[i];
        const double xl = low.values[i];
        eh = eh > xh ? eh : xh;
        el = el < xl ? el : xl;
        high.suffix[i] = eh;
        low.suffix[i] = el;
      }
      high.at = low.at = 0;
      high.newer = BlockSide<Greater>::worst();
      low.newer = BlockSide<Less>::worst();
    }

    std::size_t window;
    BlockSide<Greater> high;
    BlockSide<Less> low;
  };

  std::array<Block, 2> blocks_;
  bool joint_ = true;  // every push so far took both prices: both sides' places are equal
};

}  // namespace zedevid::rolling_detail
