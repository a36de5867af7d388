#pragma once

// The simple average and the population standard deviation of one window computed together, for
// the bands that draw both (Bollinger's): one ring of committed values, one forming bar, and the
// sums of both statistics following the same commits. The arithmetic is that of `RollingSum` and
// `RollingStDev` (whose `ShiftedSquares` it shares), so the figures are theirs bit for bit, re-adds
// included: the plain sum is re-added on the forming bar's clock, the shifted sums every `length`
// commits or when their rounding bound grows. One owner, one thread; copies are deep.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/shifted_squares.h"

namespace zedevid {

namespace rolling_detail {
// values[k] = sqrt(values[k]) for k < n, eight or two at a time where the machine has them: the
// compiler keeps a scalar root for errno, which the variances never need.
void squareRoots(double* values, std::size_t n);
// Whether this machine runs the wide form of the full-window run (32 vector registers, 8 lanes).
bool wideVectors();
// Makes `wideVectors()` answer no while `plain` is set, so a machine with the wide unit checks the
// plain form too.
void keepToPlainVectors(bool plain);
}  // namespace rolling_detail

// As a `RollingSMA` and a `RollingStDev` of the same length fed the same values give them.
// The average has a value once the window is full, the deviation from the first bar.
class RollingMeanStDev {
 public:
  explicit RollingMeanStDev(int length);

  void add(const ValueInput& input);
  std::optional<double> mean() const { return mean_; }
  std::optional<double> deviation() const { return deviation_; }
  // The same values as plain pairs, for owners reading them right after the add.
  rolling_detail::Maybe meanReading() const { return mean_; }
  rolling_detail::Maybe deviationReading() const { return deviation_; }
  bool isInitialized() const { return bar_.count() == static_cast<std::size_t>(length_); }
  void clear();
  // A block of new bars' readings as arrays, for owners that finish the bars in loops of their
  // own: each bar's mean and deviation, and which of them it has.
  struct Block {
    // 128 bars: a block's arrays (about 12 KB with its window and sums) stay within a first-level
    // cache beside the values read and written.
    static constexpr std::size_t kSize = 128;
    static constexpr std::uint8_t kMean = 1;
    static constexpr std::uint8_t kDeviation = 2;

    bool hasMean(std::size_t k) const { return dense || (present[k] & kMean) != 0; }
    bool hasDeviation(std::size_t k) const { return dense || (present[k] & kDeviation) != 0; }

    std::size_t size = 0;
    // Every bar has both (a full window of numbers throughout), and `present` is not written.
    bool dense = false;
    std::array<double, kSize> mean;
    std::array<double, kSize> deviation;
    std::array<std::uint8_t, kSize> present;
  };
  // `count` new bars in blocks of up to `Block::kSize`, the i-th worth value(i) (each read once,
  // in order, up to a block ahead of the sinks); sink(start, block) after each block. Bit for bit
  // the figures of `add`, with the sums in registers for the whole run (see
  // `RollingSum::addNewBars`).
  template <typename Value, typename BlockSink>
  void addNewBlocks(std::size_t count, Value&& value, BlockSink&& sink);
  // The same bars one by one: sink(i, meanReading(), deviationReading()) after each.
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink) {
    addNewBlocks(count, value, [&sink](std::size_t start, const Block& b) {
      for (std::size_t k = 0; k < b.size; ++k) {
        const rolling_detail::Maybe mean = b.hasMean(k) ? rolling_detail::Maybe(b.mean[k]) : rolling_detail::Maybe();
        const rolling_detail::Maybe deviation =
            b.hasDeviation(k) ? rolling_detail::Maybe(b.deviation[k]) : rolling_detail::Maybe();
        sink(start + k, mean, deviation);
      }
    });
  }

  int length() const { return length_; }

 private:
  using Bar = rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar>;

  // What an add changes besides the bar (the runs in `addNewBlocks` do the same on locals).
  struct Fields {
    double& sum;
    double& current;
    rolling_detail::ShiftedSquares& squares;
    rolling_detail::Maybe& mean;
    rolling_detail::Maybe& deviation;
  };
  // `keep(sum)` stores a newly committed plain sum, as in `RollingSum::step`.
  template <typename Keep>
  void step(Fields& s, bool isNewCandle, double x, Keep&& keep);

  // A block's bars one by one, from any state; `xs` holds their values.
  template <typename Run>
  void barsOf(Block& block, const double* xs, Run& run, double& sum, double& carried,
              rolling_detail::ShiftedSquares& squares) const;
  // Whether a block's values hold one that is no number: x * 0 is a zero for a number and a NaN
  // (all ones in the exponent) otherwise, so one OR per value and a test per block.
  struct Gaps {
    std::uint64_t bits = 0;
    void add(double x) { bits |= std::bit_cast<std::uint64_t>(x * 0.0); }
    bool any() const { return (bits & 0x7ff0'0000'0000'0000) != 0; }
  };
  // A block's bars past the warm-up with no gap among them: the held value and the full ring's
  // values are in `win` oldest first, the block's values after them. Beside the bars, the next
  // `aheadCount` values (at most the block's count) from value(nextStart) into `nextXs`, and
  // their gaps as the result. Out of line: the run's loop then has the registers to itself.
  template <typename Clock, typename Value>
  [[gnu::noinline]] Gaps fullWindowBarsOf(Block& block, const double* win, Clock& clock, double& sum, double& carried,
                                          rolling_detail::ShiftedSquares& squares, Value& value, std::size_t nextStart,
                                          double* nextXs, std::size_t aheadCount) const {
    return fullWindowBarsIn(block, win, clock, sum, carried, squares, value, nextStart, nextXs, aheadCount);
  }
#if defined(__x86_64__)
  // The same compiled for the wider vector unit where the machine has one: with twice the
  // registers the run's sums and constants stay in them, and the finishing loop takes 8 lanes.
  // Lanes round as scalars do, so the figures are the same.
  template <typename Clock, typename Value>
  [[gnu::noinline, gnu::target("avx512f")]] Gaps fullWindowBarsWide(Block& block, const double* win, Clock& clock,
                                                                    double& sum, double& carried,
                                                                    rolling_detail::ShiftedSquares& squares,
                                                                    Value& value, std::size_t nextStart,
                                                                    double* nextXs, std::size_t aheadCount) const {
    return fullWindowBarsIn(block, win, clock, sum, carried, squares, value, nextStart, nextXs, aheadCount);
  }
#endif
  template <typename Clock, typename Value>
  [[gnu::always_inline]] Gaps fullWindowBarsIn(Block& block, const double* win, Clock& clock, double& sum,
                                               double& carried, rolling_detail::ShiftedSquares& squares, Value& value,
                                               std::size_t nextStart, double* nextXs, std::size_t aheadCount) const;
  // A full block's averages and variances from its sums, then the roots.
  [[gnu::always_inline]] void finishFullBars(Block& block, const double* win, const double* sumsWith,
                                             const double* squaresWith, const double* spreadsWith) const;

  int length_;
  double divisor_;  // the length
  double perValue_;
  Bar bar_;
  // The average's sums over the ring, as `RollingSum` keeps them.
  double sum_ = 0.0;
  double current_ = 0.0;
  // The deviation's sums, as `RollingStDev` keeps them.
  rolling_detail::ShiftedSquares squares_;
  rolling_detail::Maybe mean_;
  rolling_detail::Maybe deviation_;
};

// ---- Hot path, inline for the owners' per-bar loops ----

template <typename Keep>
inline void RollingMeanStDev::step(Fields& s, bool isNewCandle, double x, Keep&& keep) {
  bar_.open(isNewCandle, [&](double v, bool resyncDue) {
    s.sum = resyncDue ? bar_.ring().sum() : s.current;
    keep(s.sum);
    s.squares.commit(bar_.ring(), length_, v);
  });
  if (!std::isfinite(x)) [[unlikely]] {
    bar_.drop();
    s.mean.reset();
    s.deviation.reset();
    return;
  }
  const rolling_detail::ValueRing& window = bar_.ring();
  // As `RollingSum::add`: a filling ring gives +0.0 for the value that leaves.
  s.current = x + (s.sum - window.nextOut());
  bar_.holdFinite(x);
  // A full window: the held value and the committed ones make `length`.
  if (window.size() + 1 >= window.capacity()) {
    s.mean = s.current / divisor_;
  } else {
    s.mean.reset();
  }
  s.deviation = s.squares.deviation(window, length_, perValue_, x);
}

inline void RollingMeanStDev::add(const ValueInput& input) {
  // The committed sum in a register, as in `RollingSum::add`.
  double sum = sum_;
  Fields s{sum, current_, squares_, mean_, deviation_};
  step(s, input.isNewCandle, input.value, [this](double committed) { sum_ = committed; });
}

// A run's window arrays: the full ring's values oldest first at [kSize - length, kSize), the
// held value at kSize and the block's values from kSize + 1. Two of them, as each block's values
// are read while the block before is worked out: a read per bar beside the sums overlaps the
// wait for memory, where a loop of reads alone would stall on it.
template <typename Value, typename BlockSink>
inline void RollingMeanStDev::addNewBlocks(std::size_t count, Value&& value, BlockSink&& sink) {
  if (count == 0) return;
  constexpr std::size_t kSize = Block::kSize;
  // Between bars only one plain sum is live, the held bar's while a value is held (the next commit
  // takes it) and the committed one otherwise, so the run carries one.
  double carried = bar_.pending() ? current_ : sum_;
  double sum = sum_;
  rolling_detail::ShiftedSquares squares = squares_;
  auto run = bar_.beginRun();
  const std::size_t capacity = run.ring.capacity;
  std::array<std::array<double, 2 * kSize + 1>, 2> wins;
  std::array<double*, 2> bases{wins[0].data(), wins[1].data()};
  // A window longer than a block takes its arrays from the heap, laid out the same from the
  // ring's oldest slot.
  std::vector<double> longWins;
  if (capacity > kSize) {
    const std::size_t span = capacity + kSize + 1;
    longWins.assign(2 * span, 0.0);
    bases = {longWins.data() + (capacity - kSize), longWins.data() + span + (capacity - kSize)};
  }
  Block block;
  // The block from `first` into `xs`, with the test of its values for one that is no number.
  const auto read = [&value](double* xs, std::size_t first, std::size_t n) {
    Gaps gaps;
    for (std::size_t k = 0; k < n; ++k) {
      const double x = value(first + k);
      xs[k] = x;
      gaps.add(x);
    }
    return gaps;
  };
  std::size_t n = std::min(kSize, count);
  Gaps gaps = read(bases[0] + kSize + 1, 0, n);
  std::size_t side = 0;
  for (std::size_t start = 0; start < count; start += kSize) {
    double* const win = bases[side];
    const std::size_t nextStart = start + n;
    const std::size_t nextCount = std::min(kSize, count - nextStart);
    double* const nextXs = bases[side ^ 1] + kSize + 1;
    block.size = n;
    block.dense = !gaps.any() && run.pending && run.ring.full();
    Gaps nextGaps;
    if (block.dense) {
      // The ring comes into the array and goes back after the block, its oldest in slot 0.
      double* const ring = win + kSize - capacity;
      run.ring.forEachFromOldest([ring](std::size_t i, double v) { ring[i] = v; });
      win[kSize] = run.held;
      // The next block's values are read beside the bars (at most as many as this block has).
#if defined(__x86_64__)
      if (rolling_detail::wideVectors()) {
        nextGaps = fullWindowBarsWide(block, win, run.resync, sum, carried, squares, value, nextStart, nextXs, nextCount);
      } else
#endif
      {
        nextGaps = fullWindowBarsOf(block, win, run.resync, sum, carried, squares, value, nextStart, nextXs, nextCount);
      }
      std::copy(ring + n, ring + n + capacity, run.ring.slots);
      run.ring.next = 0;
      run.held = win[kSize + n];
    } else {
      barsOf(block, win + kSize + 1, run, sum, carried, squares);
      nextGaps = read(nextXs, nextStart, nextCount);
    }
    sink(start, static_cast<const Block&>(block));
    n = nextCount;
    gaps = nextGaps;
    side ^= 1;
  }
  bar_.endRun(run);
  sum_ = sum;
  if (run.pending) current_ = carried;
  squares_ = squares;
  const std::size_t last = block.size - 1;
  mean_ = block.hasMean(last) ? rolling_detail::Maybe(block.mean[last]) : rolling_detail::Maybe();
  deviation_ = block.hasDeviation(last) ? rolling_detail::Maybe(block.deviation[last]) : rolling_detail::Maybe();
}

template <typename Run>
inline void RollingMeanStDev::barsOf(Block& block, const double* xs, Run& run, double& sum, double& carried,
                                     rolling_detail::ShiftedSquares& squares) const {
  // `step` of a new bar with the bar, its ring and both sets of sums in registers: the ring's
  // positions come in as a cursor, which the shifted sums read as they read the ring.
  for (std::size_t k = 0; k < block.size; ++k) {
    const double x = xs[k];
    bool resyncDue = false;
    sum = carried;
    if (run.commit(resyncDue)) {
      if (resyncDue) sum = run.ring.sum();
      squares.commit(run.ring, length_, run.held);
    }
    if (!std::isfinite(x)) [[unlikely]] {
      run.drop();
      carried = sum;
      block.present[k] = 0;
      continue;
    }
    carried = x + (sum - run.ring.nextOut());
    run.holdFinite(x);
    std::uint8_t present = Block::kDeviation;
    if (run.ring.size + 1 >= run.ring.capacity) {
      block.mean[k] = carried / divisor_;
      present |= Block::kMean;
    }
    block.deviation[k] = squares.deviation(run.ring, length_, perValue_, x);
    block.present[k] = present;
  }
}

template <typename Clock, typename Value>
inline RollingMeanStDev::Gaps RollingMeanStDev::fullWindowBarsIn(Block& block, const double* win, Clock& clock,
                                                                 double& sum, double& carried,
                                                                 rolling_detail::ShiftedSquares& squares, Value& value,
                                                                 std::size_t nextStart, double* nextXs,
                                                                 std::size_t aheadCount) const {
  constexpr std::size_t kSize = Block::kSize;
  using Squares = rolling_detail::ShiftedSquares;
  // Every bar commits the value held before it and holds its own: bar k commits win[kSize + k],
  // and the value that leaves the sums (the full ring's oldest once it is pushed) is the one
  // `length` - 1 commits older. Counts are constant, and the ring is read only by a re-add or a
  // two-pass bar, as the array of its values.
  const std::size_t capacity = static_cast<std::size_t>(length_);
  const int length = length_;
  const auto heldCount = static_cast<double>(static_cast<std::int64_t>(capacity) - 1);
  const double* const oldest = win + kSize - capacity + 1;
  double* const means = block.mean.data();
  const std::size_t n = block.size;
  // The chain of sums runs first, bar after bar, and leaves each bar's sums with its forming value
  // in; the centred sums, variances and averages come after, in a loop with nothing carried from
  // one bar to the next.
  std::array<double, kSize> sumsWith;
  std::array<double, kSize> squaresWith;
  std::array<double, kSize> spreadsWith;
  // The state in locals: the stores into the block could alias it in the caller's frame.
  Clock ticks = clock;
  double committed = sum;
  double next = carried;
  Squares sums = squares;
  Squares::Offset offset = sums.offsetOf(win[kSize]);
  Gaps gaps;
  for (std::size_t k = 0; k < n; ++k) {
    if (k < aheadCount) {
      const double y = value(nextStart + k);
      nextXs[k] = y;
      gaps.add(y);
    }
    const double v = win[kSize + k];
    const double x = win[kSize + k + 1];
    const double out = oldest[k];
    const auto ring = [oldest, capacity, k] { return rolling_detail::LinearWindow{oldest + k, capacity}; };
    committed = next;
    if (ticks.tick(capacity)) [[unlikely]] {
      // As `ValueRing::sum`: oldest to newest from 0.0.
      double total = 0.0;
      for (std::size_t j = 0; j < capacity; ++j) total += oldest[k + j];
      committed = total;
    }
    next = x + (committed - out);
    means[k] = next;
    const Squares::WithForming w = sums.fullBarSums(heldCount, length, v, offset, out, x, ring);
    sumsWith[k] = w.sum;
    squaresWith[k] = w.squares;
    spreadsWith[k] = w.spread;
  }
  clock = ticks;
  sum = committed;
  carried = next;
  squares = sums;
  finishFullBars(block, win, sumsWith.data(), squaresWith.data(), spreadsWith.data());
  return gaps;
}

inline void RollingMeanStDev::finishFullBars(Block& block, const double* win, const double* sumsWith,
                                             const double* squaresWith, const double* spreadsWith) const {
  using Squares = rolling_detail::ShiftedSquares;
  const std::size_t n = block.size;
  double* const means = block.mean.data();
  // The variances, whose roots are taken last.
  double* const variances = block.deviation.data();
  const double perValue = perValue_;
  const double divisor = divisor_;
  std::uint32_t unvouched = 0;
  for (std::size_t k = 0; k < n; ++k) {
    means[k] = means[k] / divisor;
    double variance = 0.0;
    const bool vouched = Squares::fullVariance(sumsWith[k], squaresWith[k], spreadsWith[k], perValue, variance);
    variances[k] = variance;
    unvouched += vouched ? 0 : 1;
  }
  if (unvouched != 0) [[unlikely]] {
    const std::size_t capacity = static_cast<std::size_t>(length_);
    const double* const oldest = win + Block::kSize - capacity + 1;
    for (std::size_t k = 0; k < n; ++k) {
      double variance = 0.0;
      if (Squares::fullVariance(sumsWith[k], squaresWith[k], spreadsWith[k], perValue, variance)) continue;
      variances[k] =
          Squares::twoPassVariance(rolling_detail::LinearWindow{oldest + k, capacity}, length_, win[Block::kSize + k + 1]);
    }
  }
  rolling_detail::squareRoots(variances, n);
}

}  // namespace zedevid
