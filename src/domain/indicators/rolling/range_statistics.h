#pragma once

// Calculators of range, momentum and position within a window: the average true range, Wilder's
// relative strength, the population standard deviation, the rate of change, the window extremes and
// two percentiles. They commit the newest bar when the next one arrives, as the averages do, and
// skip non-finite bars: such a bar gives no value and leaves the state as it was. The windowed ones
// hold that bar in a `FormingBar` whose first replacement opens the bar; none of them keeps running
// sums on the bar's clock, so their bars count no commits.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/shifted_squares.h"
#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid {

namespace rolling_detail {

// The forming bar of the windowed calculators below.
using UncountedBar = FormingBar<FirstReplacement::opensTheBar, ResyncCount::none>;

}  // namespace rolling_detail

struct AtrConfig {
  int length;
  std::optional<SmoothType> smoothType;
};

struct PercentileConfig {
  int length;
  double percentage;
};

// The true range of the candle at a newest-first index, smoothed by a switchable average (Wilder's
// by default). `add` returns the value, or NaN while there is none.
class AverageTrueRange {
 public:
  explicit AverageTrueRange(int length, SmoothType smoothType = SmoothType::rma);

  double add(const FeedIndexInput& input);
  // The candles from the newest-first index `from` down to `to` (inclusive, oldest first) as new
  // candles in one call; sink(index, candle, reading) sees each one's value as `add` gives it (see
  // `SmoothingSwitcher::addNewBars`), beside the candle it read.
  template <typename Sink>
  void addNewCandles(const CandlesFeed& feed, std::int64_t from, std::int64_t to, Sink&& sink);
  // As `addNewCandles` of `count` new candles whose true ranges (`trueRange`) an owner that read
  // them has already worked out: sink(i, reading) for the i-th.
  template <typename Sink>
  void addNewTrueRanges(const double* trueRanges, std::size_t count, Sink&& sink) {
    if (count == 0) return;
    RollingReading<double> last{};
    smoother_.addNewBarsOf(trueRanges, count, [&](std::size_t i, RollingReading<double> r) {
      last = r;
      sink(i, r);
    });
    value_ = last;
  }
  std::optional<double> currentValue() const { return value_; }
  // A present kind that differs is taken, an absent one keeps the current kind.
  void reconfigure(const AtrConfig& config);
  void clear();
  // A deep copy that continues exactly as this one.
  std::unique_ptr<AverageTrueRange> clone() const { return std::make_unique<AverageTrueRange>(*this); }

  int length() const { return length_; }
  SmoothType smoothType() const { return smoothType_; }

  // max(high - low, |high - previous close|, |low - previous close|); high - low for the oldest
  // candle; NaN when a price it needs is not finite.
  static double trueRange(const CandlesFeed& feed, std::int64_t index);
  // The same of a candle's high and low and the close before it, where the candle has one.
  static double trueRange(double high, double low, bool hasPrevious, double previousClose);

 private:
  int length_;
  SmoothType smoothType_;
  SmoothingSwitcher smoother_;
  rolling_detail::Maybe value_;
};

// Wilder's relative strength index; the first value comes on bar period + 1.
class RollingRsi final : public rolling_detail::CalculationBase<RollingRsi, ValueCalculation> {
 public:
  explicit RollingRsi(int period);

  void add(const ValueInput& input) override;
  // `count` new bars in one call, the i-th worth value(i); sink(i, reading) sees each one's value
  // as `add` gives it, and the state is that of the adds. Once both averages are past their seeds,
  // the change and the two recursions stay in registers; a bar where either is not finite goes
  // through `add`.
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);
  // Both averages are past their seeds: the next bars can go through `addPlainBars`.
  bool pastSeeds() const { return gains_.seeded().pastSeed() && losses_.seeded().pastSeed(); }
  // The new bars of `addNewBars` from the first on while each one's change and averages are
  // finite, once `pastSeeds`, with the RSI left to the caller: averages(i, gain, loss) for each,
  // whose RSI is rsiOf(gain, loss). Stops at the first other bar, whose value(i) it has read into
  // `stoppedAt` and not added, and returns how many bars it added.
  template <typename Value, typename Averages>
  std::size_t addPlainBars(std::size_t count, Value&& value, Averages&& averages, double& stoppedAt);
  // The RSI of two averages past their seeds. A flat window (no gains, no losses) gives 100.
  static double rsiOf(double gain, double loss) {
    return loss == 0.0 ? 100.0 : (gain == 0.0 ? 0.0 : 100.0 - 100.0 / (1.0 + gain / loss));
  }
  std::optional<double> currentValue() const override { return value_; }
  bool isInitialized() const { return gains_.isInitialized() && losses_.isInitialized(); }
  void reconfigure(const LengthConfig& config);
  void clear() override;

 private:
  int period_;
  RunningMovingAverage gains_;
  RunningMovingAverage losses_;
  rolling_detail::Maybe previousClose_;  // the close of the last finite bar before the newest
  rolling_detail::Maybe lastClose_;      // the newest bar's, when finite
  bool barOpen_ = false;
  rolling_detail::Maybe value_;
};

// Population standard deviation of the window (divisor: the values held), from the first bar.
// O(1) per bar on the shifted running sums of `ShiftedSquares`.
class RollingStDev final : public rolling_detail::CalculationBase<RollingStDev, ValueCalculation> {
 public:
  explicit RollingStDev(int length);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  bool isInitialized() const;
  void reconfigure(const LengthConfig& config);
  void clear() override;

 private:
  using Bar = rolling_detail::UncountedBar;

  int length_;
  double perValue_;  // 1 / length
  Bar bar_;
  rolling_detail::ShiftedSquares sums_;
  rolling_detail::Maybe value_;
};

// Percentage change against the value `period` bars back (0 for a base of 0). Until the window is
// full the value stays what it was.
class RollingROC final : public rolling_detail::CalculationBase<RollingROC, ValueCalculation> {
 public:
  explicit RollingROC(int period);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return bar_.pending() ? value_.get() : std::nullopt; }
  bool isInitialized() const;
  void reconfigure(const LengthConfig& config);
  void clear() override;

 private:
  int period_;
  // Its ring holds the `period` committed values before the newest bar; nothing pending is a gap.
  rolling_detail::UncountedBar bar_;
  rolling_detail::Maybe committedValue_;
  rolling_detail::Maybe value_;
};

namespace rolling_detail {

// The extreme of the last `length` values once the window is full; until then the value stays what
// it was. Block extremes give the same result as a scan from the oldest value.
template <typename Better>
class WindowExtremeCalculation {
 public:
  explicit WindowExtremeCalculation(int length);

  void add(const ValueInput& input);
  std::optional<double> currentValue() const { return bar_.pending() ? value_.get() : std::nullopt; }
  bool isInitialized() const;
  void reconfigure(const LengthConfig& config);
  void clear();

 private:
  int length_;
  UncountedBar bar_;  // nothing pending is a gap
  BlockExtreme<Better> extreme_;  // over the newest length - 1 committed values
  rolling_detail::Maybe committedValue_;
  rolling_detail::Maybe value_;
};

extern template class WindowExtremeCalculation<Greater>;
extern template class WindowExtremeCalculation<Less>;

}  // namespace rolling_detail

class RollingHighestHigh final : public rolling_detail::CalculationBase<RollingHighestHigh, ValueCalculation> {
 public:
  explicit RollingHighestHigh(int length) : core_(length) {}

  void add(const ValueInput& input) override { core_.add(input); }
  std::optional<double> currentValue() const override { return core_.currentValue(); }
  bool isInitialized() const { return core_.isInitialized(); }
  void reconfigure(const LengthConfig& config) { core_.reconfigure(config); }
  void clear() override { core_.clear(); }

 private:
  rolling_detail::WindowExtremeCalculation<rolling_detail::Greater> core_;
};

class RollingLowestLow final : public rolling_detail::CalculationBase<RollingLowestLow, ValueCalculation> {
 public:
  explicit RollingLowestLow(int length) : core_(length) {}

  void add(const ValueInput& input) override { core_.add(input); }
  std::optional<double> currentValue() const override { return core_.currentValue(); }
  bool isInitialized() const { return core_.isInitialized(); }
  void reconfigure(const LengthConfig& config) { core_.reconfigure(config); }
  void clear() override { core_.clear(); }

 private:
  rolling_detail::WindowExtremeCalculation<rolling_detail::Less> core_;
};

// The highest and the lowest value of one window, as a `RollingHighestHigh` and a `RollingLowestLow`
// of the same length fed the same values give them, over one forming bar and one block pair. The
// pair form takes a candle's high and low: the highest of the highs and the lowest of the lows, as
// the two calculators fed them give them when both are finite; a bar where either is not is a gap
// for both. Only the count of committed values matters besides the blocks, so no ring is kept.
class RollingWindowRange {
 public:
  explicit RollingWindowRange(int length);

  void add(const ValueInput& input) { add(input.isNewCandle, input.value, input.value); }
  void add(bool isNewCandle, double high, double low);
  std::optional<double> highest() const { return ready() ? std::optional<double>(highest_) : std::nullopt; }
  std::optional<double> lowest() const { return ready() ? std::optional<double>(lowest_) : std::nullopt; }
  // Both extremes exist for the newest bar; then `highestValue` and `lowestValue` hold them.
  bool ready() const { return pending_ && committed_ + 1 >= window_; }
  double highestValue() const { return highest_; }
  double lowestValue() const { return lowest_; }
  void clear();

 private:
  std::size_t window_;     // the length
  std::size_t committed_ = 0;  // committed bars, counted up to length - 1
  rolling_detail::BlockRange block_;  // over the newest length - 1 committed bars
  bool barOpen_ = false;
  bool pending_ = false;  // the newest bar is finite and is committed by the next new bar
  double pendingHigh_ = 0.0;
  double pendingLow_ = 0.0;
  double highest_ = 0.0;
  double lowest_ = 0.0;
};

// Share of the window's values strictly below the newest value, in percent.
class RollingPercentileRank final : public rolling_detail::CalculationBase<RollingPercentileRank, ValueCalculation> {
 public:
  explicit RollingPercentileRank(int length);

  void add(const ValueInput& input) override;
  // `count` new bars, the i-th worth values[i]: out[i] is `currentValue` after it, as `add` of each
  // one after the other gives it. A full window's bars go round its ring in registers.
  void addNewBars(std::size_t count, const double* values, rolling_detail::Maybe* out);
  std::optional<double> currentValue() const override { return value_; }
  void clear() override;

  // Windows up to this long are counted by a scan of the ring, which the processor runs several
  // values a step, faster than keeping a sorted copy (a search and a shift on every bar).
  static constexpr int kScanUpTo = 128;
  // The most bars of a run counted from one copy of the window's series.
  static constexpr std::size_t kRankBlock = 128;

 private:
  int length_;
  bool scans_;
  rolling_detail::UncountedBar bar_;
  // The committed values in order, for longer windows: the newest bar's count is a search, not a
  // scan of the window. Empty where the window is scanned.
  rolling_detail::SortedWindow sorted_;
  rolling_detail::Maybe value_;
};

// The nearest-rank percentile of a full window: the smallest value that at least `percentage`
// percent of the window do not exceed, the ceil(percentage / 100 x length)-th smallest (at least
// the first). A sorted copy of the window follows the committed bars; the newest bar is ranked
// against it in O(1) without changing it. `add` returns the value, or NaN while there is none.
class RollingPercentileNearestRank {
 public:
  RollingPercentileNearestRank(int length, double percentage);

  double add(const ValueInput& input);
  std::optional<double> currentValue() const { return value_; }
  bool isInitialized() const;
  void clear();
  std::unique_ptr<RollingPercentileNearestRank> clone() const {
    return std::make_unique<RollingPercentileNearestRank>(*this);
  }

 private:
  int length_;
  std::size_t rank_;  // from 0
  rolling_detail::UncountedBar bar_;
  rolling_detail::SortedWindow sorted_;
  rolling_detail::Maybe value_;
};

// Two nearest-rank percentiles of one window (a lower and an upper band), as two
// `RollingPercentileNearestRank` of the same length fed the same values give them, over a single
// sorted copy of the window.
class RollingPercentileBands {
 public:
  RollingPercentileBands(int length, double lowerPercentage, double upperPercentage);

  void add(const ValueInput& input);
  // `a.add(inputA)` and `b.add(inputB)`, with the searches of the two windows side by side.
  static void addPair(RollingPercentileBands& a, const ValueInput& inputA, RollingPercentileBands& b,
                      const ValueInput& inputB);
  // `add` of values[0 .. count - 1] as new bars, each bar's bands into lowerOut[i] and upperOut[i]
  // (NaN where absent).
  void addNewBars(const double* values, std::size_t count, double* lowerOut, double* upperOut);
  std::optional<double> lower() const { return lower_; }
  std::optional<double> upper() const { return upper_; }
  void clear();

 private:
  // The newest bar's bands, once the window took what the add committed.
  void rank(double x);

  int length_;
  std::size_t lowerRank_;
  std::size_t upperRank_;
  rolling_detail::UncountedBar bar_;
  rolling_detail::SortedWindow sorted_;
  rolling_detail::SortedWindow::RunScratch scratch_;
  rolling_detail::Maybe lower_;
  rolling_detail::Maybe upper_;
};

// ---- Hot paths, inline for the owners' per-bar loops ----

inline double AverageTrueRange::trueRange(double high, double low, bool hasPrevious, double previousClose) {
  if (!std::isfinite(high) || !std::isfinite(low)) return kNaN;
  if (!hasPrevious) return high - low;
  if (!std::isfinite(previousClose)) return kNaN;
  return std::max(high - low, std::max(std::abs(high - previousClose), std::abs(low - previousClose)));
}

inline double AverageTrueRange::trueRange(const CandlesFeed& feed, std::int64_t index) {
  const Candle& c = feed[index];
  const bool hasPrevious = index < static_cast<std::int64_t>(feed.length()) - 1;
  return trueRange(c.high(), c.low(), hasPrevious, hasPrevious ? feed[index + 1].close() : kNaN);
}

inline double AverageTrueRange::add(const FeedIndexInput& input) {
  // A non-finite true range is a gap for the smoother.
  value_ = smoother_.addValue(input.isNewCandle, trueRange(input.candlesFeed, input.index));
  return value_ ? *value_ : kNaN;
}

template <typename Sink>
inline void AverageTrueRange::addNewCandles(const CandlesFeed& feed, std::int64_t from, std::int64_t to,
                                            Sink&& sink) {
  if (from < to) return;
  RollingReading<double> last{};
  // The candles in storage order, each one's close kept for the next true range.
  bool hasPrevious = from < static_cast<std::int64_t>(feed.length()) - 1;
  double previousClose = hasPrevious ? feed[from + 1].close() : kNaN;
  auto candles = feed.readFromOldest(from);
  static_cast<void>(feed[to]);  // the newest candle of the run is held
  // A block's true ranges first, then the average over them: the switcher then keeps only the
  // inputs a rebuild needs once a block, instead of pushing each one into its ring. The next
  // block's true ranges are worked out beside each bar of the average, so that the candles' loads
  // and that arithmetic overlap the average's recursion rather than wait for it.
  constexpr std::size_t kBlock = 256;
  std::array<std::array<double, kBlock>, 2> ranges;
  std::array<std::array<const Candle*, kBlock>, 2> read;
  std::size_t filled = 0;
  // The next candle's true range, into block `b`.
  const auto fill = [&](std::size_t b) __attribute__((always_inline)) {
    const Candle& candle = candles.next();
    CandlesFeed::readAheadOf(candle);
    read[b][filled] = &candle;
    ranges[b][filled] = trueRange(candle.high(), candle.low(), hasPrevious, previousClose);
    hasPrevious = true;
    previousClose = candle.close();
    ++filled;
  };
  const auto count = static_cast<std::size_t>(from - to + 1);
  std::size_t n = std::min(kBlock, count);
  while (filled < n) fill(0);
  std::size_t b = 0;
  for (std::size_t start = 0; n > 0; b ^= 1) {
    const std::size_t next = std::min(kBlock, count - start - n);
    filled = 0;
    const std::int64_t newestFirst = from - static_cast<std::int64_t>(start);
    // Inlined wherever the average calls it: out of line, its captures would live in memory.
    const auto bar = [&](std::size_t k, RollingReading<double> r) __attribute__((always_inline)) {
      if (filled < next) fill(b ^ 1);
      last = r;
      sink(newestFirst - static_cast<std::int64_t>(k), *read[b][k], r);
    };
    smoother_.addNewBarsOf(ranges[b].data(), n, bar);
    // The average calls `bar` once a bar, so this is only for safety.
    while (filled < next) fill(b ^ 1);
    start += n;
    n = next;
  }
  value_ = last;
}

inline void RollingRsi::add(const ValueInput& input) {
  // No close yet: a replacement has no bar to replace.
  if (!input.isNewCandle && !barOpen_) return;
  if (input.isNewCandle) {
    if (lastClose_) previousClose_ = lastClose_;
    lastClose_.reset();
    barOpen_ = true;
  }
  const double x = input.value;
  lastClose_ = std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
  if (!previousClose_) {
    value_.reset();
    return;
  }
  const double change = x - *previousClose_;
  if (!std::isfinite(change)) {
    gains_.add(ValueInput{input.isNewCandle, kNaN});
    losses_.add(ValueInput{input.isNewCandle, kNaN});
    value_.reset();
    return;
  }
  // Branch-free: closes move up and down at random. Both are +0.0 for no change.
  gains_.add(ValueInput{input.isNewCandle, std::max(0.0, change)});
  losses_.add(ValueInput{input.isNewCandle, std::max(0.0, -change)});
  // An average has a value exactly when it has seen its seed inputs.
  const auto gain = gains_.currentValue();
  const auto loss = losses_.currentValue();
  if (!gain || !loss) {
    value_.reset();
    return;
  }
  value_ = rsiOf(*gain, *loss);
}

template <typename Value, typename Sink>
inline void RollingRsi::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  std::size_t i = 0;
  while (i < count) {
    // Both averages are fed on the same bars, from the bar after the first finite close on; one
    // whose seed sum overflowed may still be seeding.
    if (!pastSeeds()) {
      add(ValueInput{true, value(i)});
      sink(i, reading());
      ++i;
      continue;
    }
    const std::size_t from = i;
    double odd = 0.0;
    i += addPlainBars(
        count - from, [&](std::size_t k) { return value(from + k); },
        [&](std::size_t k, double g, double l) { sink(from + k, RollingReading<double>{rsiOf(g, l), true}); }, odd);
    if (i < count) {
      add(ValueInput{true, odd});
      sink(i, reading());
      ++i;
    }
  }
}

template <typename Value, typename Averages>
inline std::size_t RollingRsi::addPlainBars(std::size_t count, Value&& value, Averages&& averages,
                                            double& stoppedAt) {
  rolling_detail::SeededAverage& gains = gains_.seeded();
  rolling_detail::SeededAverage& losses = losses_.seeded();
  // The change and the two recursions stay in registers.
  auto gain = gains.lane();
  auto loss = losses.lane();
  // A seeded average has had a close before its bars.
  double previous = lastClose_ ? *lastClose_ : *previousClose_;
  double before = previous;  // the previous close of the newest bar stepped
  std::size_t i = 0;
  for (; i < count; ++i) {
    const double x = value(i);
    const double change = x - previous;
    const double g = gain.step(std::max(0.0, change));
    const double l = loss.step(std::max(0.0, -change));
    // A non-finite change (and so close) or average; the sum of finite ones can only overflow,
    // which `add` then works out exactly.
    if (!std::isfinite(change + g + l)) [[unlikely]] {
      stoppedAt = x;
      break;
    }
    gain.take(g);
    loss.take(l);
    averages(i, g, l);
    before = previous;
    previous = x;
  }
  if (i > 0) {
    gains.endLane(gain);
    losses.endLane(loss);
    previousClose_ = before;
    lastClose_ = previous;
    barOpen_ = true;
    value_ = rsiOf(gain.current, loss.current);
  }
  return i;
}

inline void RollingStDev::add(const ValueInput& input) {
  bar_.open(input.isNewCandle, [this](double v, bool) { sums_.commit(bar_.ring(), length_, v); });
  const double x = input.value;
  bar_.hold(x);
  if (!bar_.pending()) [[unlikely]] {
    value_.reset();
    return;
  }
  value_ = sums_.deviation(bar_.ring(), length_, perValue_, x);
}

inline void RollingWindowRange::add(bool isNewCandle, double high, double low) {
  // A replacement before any bar opens it, as the forming bar of the single calculators does.
  if (isNewCandle || !barOpen_) {
    if (pending_) {
      pending_ = false;
      block_.push(pendingHigh_, pendingLow_);
      committed_ += committed_ + 1 < window_ ? 1 : 0;
    }
    barOpen_ = true;
  }
  pendingHigh_ = high;
  pendingLow_ = low;
  pending_ = std::isfinite(high) && std::isfinite(low);
  // Until the window is full there is no value, and `ready` says so.
  highest_ = block_.highestWith(high);
  lowest_ = block_.lowestWith(low);
}

}  // namespace zedevid
