#pragma once

// Two window extremes of different lengths over the same pushed values, as two `BlockExtreme`s of
// those lengths give them bit for bit, with one ring of values between them: a push stores the
// value once and moves both windows. For owners that keep a long and a short extreme of one price
// (entry and exit channels). One owner, one thread; copies are deep.

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace zedevid::rolling_detail {

template <typename Better>
class PairedBlockExtremes {
 public:
  PairedBlockExtremes(std::size_t firstWindow, std::size_t secondWindow)
      : values_(std::max<std::size_t>(std::max(firstWindow, secondWindow), 1)),
        blocks_{Block(firstWindow, values_.size()), Block(secondWindow, values_.size())} {}

  void push(double v) {
    // A window as long as the ring still reads the slot the value goes to while it rebuilds.
    for (Block& b : blocks_) b.dropOldest(*this);
    values_[end_] = v;
    end_ = next(end_);
    for (Block& b : blocks_) b.take(v);
  }

  // Window 0 or 1's extreme combined with a newer value `v`, as the matching scan would find it.
  double with(std::size_t window, double v) const { return blocks_[window].with(v); }

  void clear() {
    end_ = 0;
    for (Block& b : blocks_) b.clear();
  }

 private:
  struct Block {
    Block(std::size_t window, std::size_t capacity) : window(window), suffix(capacity) {}

    void dropOldest(const PairedBlockExtremes& owner) {
      if (window == 0 || olderCount + newerCount != window) return;
      if (olderCount == 0) rebuild(owner);
      olderStart = owner.next(olderStart);
      --olderCount;
    }
    // Which value wins is a coin toss on prices, so it is a selection, never a branch; only the
    // counts (which follow the window's clock) steer branches.
    void take(double v) {
      if (window == 0) return;
      const double best = Better{}(v, newer) ? v : newer;
      newer = newerCount == 0 ? v : best;
      ++newerCount;
    }
    // The newer block, the whole window now, becomes the older one; the older value wins ties.
    void rebuild(const PairedBlockExtremes& owner) {
      const Better better;
      const std::vector<double>& values = owner.values_;
      std::size_t i = owner.previous(owner.end_);
      double e = values[i];
      suffix[i] = e;
      for (std::size_t k = 1; k < newerCount; ++k) {
        i = owner.previous(i);
        const double x = values[i];
        e = better(e, x) ? e : x;
        suffix[i] = e;
      }
      olderStart = i;
      olderCount = newerCount;
      newerCount = 0;
    }
    double with(double v) const {
      if (olderCount + newerCount == 0) return v;
      double e = newer;
      if (olderCount != 0) {
        const double older = suffix[olderStart];
        const double best = Better{}(newer, older) ? newer : older;
        e = newerCount != 0 ? best : older;
      }
      return Better{}(v, e) ? v : e;
    }
    void clear() {
      olderStart = olderCount = newerCount = 0;
    }

    std::size_t window;
    std::vector<double> suffix;  // by ring slot: extreme from that value to the older block's end
    std::size_t olderStart = 0;
    std::size_t olderCount = 0;
    std::size_t newerCount = 0;
    double newer = 0.0;
  };

  std::size_t next(std::size_t i) const { return i + 1 == values_.size() ? 0 : i + 1; }
  std::size_t previous(std::size_t i) const { return i == 0 ? values_.size() - 1 : i - 1; }

  std::vector<double> values_;  // ring of the longer window's values
  std::size_t end_ = 0;         // slot the next value goes to
  std::array<Block, 2> blocks_;
};

}  // namespace zedevid::rolling_detail
