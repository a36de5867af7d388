#pragma once

// Two window extremes of different lengths over the same pushed values, as two `BlockExtreme`s of
// those lengths give them bit for bit: a push moves both windows at once. For owners that keep a
// long and a short extreme of one price (entry and exit channels). One owner, one thread; copies
// are deep.

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <vector>

namespace zedevid::rolling_detail {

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
  // Every value is at least as good: the empty parts of a window hold it.
  static double worst() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return Better{}(0.0, 1.0) ? inf : -inf;
  }

  // One window in blocks of `window` pushes: a value goes to the slot of its place in its block,
  // so the slots not yet overwritten hold the rest of the previous block, whose suffix extremes
  // were worked out when it was complete, and the newer block keeps a running extreme. Which
  // value wins is a coin toss on prices, so it is a selection, never a branch; only the place in
  // the block (which follows the window's clock) steers a branch.
  struct Block {
    explicit Block(std::size_t window)
        : window(window),
          values(std::max<std::size_t>(window, 1)),
          suffix(std::max<std::size_t>(window, 1), worst()),
          newer(worst()) {}

    void push(double v) {
      if (window == 0) return;
      values[at] = v;
      // The older value wins ties, as in a scan from the oldest.
      newer = Better{}(v, newer) ? v : newer;
      if (++at == window) rebuild();
    }
    // The newer block, complete now, becomes the older one.
    void rebuild() {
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

    std::size_t window;
    std::vector<double> values;  // by place in the block
    std::vector<double> suffix;  // by place: extreme from that value to the older block's end
    std::size_t at = 0;          // place of the next push
    double newer;
  };

  std::array<Block, 2> blocks_;
};

}  // namespace zedevid::rolling_detail
