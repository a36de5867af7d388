#pragma once

// The highest (or lowest) of the newest `window` values of a series that a history pass takes once
// each, oldest first. The series is cut into chunks of `window` values: the extreme of every tail of
// the last whole chunk is worked out when it completes (one backward loop a chunk), and the chunk
// being filled keeps a running extreme, so a window is one tail and one running extreme whatever
// the values do. No branch on the values, no queue to pop.
// It answers as `ExtremeWindow` does once full: a NaN oldest value stays the result; otherwise the
// first (oldest) of the most extreme values, a NaN never winning.

#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid::rolling_detail {

template <typename Better>
class ChunkedExtreme {
 public:
  explicit ChunkedExtreme(std::size_t window)
      : window_(window < 1 ? 1 : window), older_(window_, 0.0), newer_(window_, 0.0), tails_(window_, kNeverWins) {}

  // Takes the next value and answers the extreme of the newest `window` values taken, this one
  // included (meaningless until `window` values were taken).
  double push(double v) {
    const Better better;
    const double t = v != v ? kNeverWins : v;
    newer_[at_] = v;
    running_ = at_ == 0 || better(t, running_) ? t : running_;
    if (at_ + 1 == window_) {
      // The window is this whole chunk, which becomes the older one.
      const double oldest = newer_[0];
      const double out = oldest != oldest ? oldest : running_;
      double e = kNeverWins;
      for (std::size_t k = window_; k-- > 0;) {
        const double u = newer_[k] != newer_[k] ? kNeverWins : newer_[k];
        e = k + 1 == window_ || !better(e, u) ? u : e;  // the older value wins ties
        tails_[k] = e;
      }
      older_.swap(newer_);
      at_ = 0;
      return out;
    }
    // The older chunk's values after this position, then this chunk's up to it.
    const double oldest = older_[at_ + 1];
    const double tail = tails_[at_ + 1];
    ++at_;
    const double e = better(running_, tail) ? running_ : tail;
    return oldest != oldest ? oldest : e;
  }

 private:
  static constexpr double kNeverWins = std::is_same_v<Better, Greater> ? -std::numeric_limits<double>::infinity()
                                                                       : std::numeric_limits<double>::infinity();
  std::size_t window_;
  std::vector<double> older_;  // the last whole chunk, as taken
  std::vector<double> newer_;  // the chunk being filled, as taken
  std::vector<double> tails_;  // extreme from each position of the older chunk to its end
  std::size_t at_ = 0;         // position of the next value in the chunk being filled
  double running_ = kNeverWins;
};

}  // namespace zedevid::rolling_detail
