#pragma once

// The incremental moving averages that every overlay, oscillator and channel is built from:
// windowed sums and averages, recursive averages, and averages composed of other averages.
//
// Windowed calculators keep a ring of committed values, running sums of it and the newest bar
// beside the ring; every add recomputes the newest bar from the committed sums, and the next new
// bar commits it. The running sums are re-added exactly from the ring every thousand bars or so
// (`ResyncClock`). A non-finite value is never committed: its bar gives no value and the window
// goes on from the last finite values.
//
// Recursive averages commit their state at each new bar and recompute the newest bar from it; a
// bar whose result is not finite (a non-finite input, or an overflow) is a gap and the recursion
// goes on from the last finite state.
//
// Composed averages forward the flag to their parts; a part that is fed only once its source has a
// value is fed through a gate, so that it still sees one new bar per bar. A non-finite input turns
// every part's bar into a gap.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct AlmaConfig {
  int length;
  double offset;
  double sigma;
};

struct ZlsmaConfig {
  int length;
  int offset;
};

// Sum of the last `period` values; a partial window gives a partial sum. A replacing add before
// any new bar is taken as the first value.
class RollingSum final : public rolling_detail::CalculationBase<RollingSum, ValueCalculation> {
 public:
  explicit RollingSum(int period);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override {
    return bar_.pending() ? std::optional<double>(current_) : std::nullopt;
  }
  void reconfigure(const LengthConfig& config);
  void clear() override;

  int period() const { return period_; }
  // Values in the window, the newest bar included when it is finite.
  std::size_t count() const { return bar_.count(); }
  // `currentValue` as a pair, which stays in registers where a call is not inlined.
  RollingReading<double> sumReading() const { return RollingReading<double>{current_, bar_.pending()}; }
  // The newest bar is finite and completes a window of `period` values.
  bool holdsFullWindow() const;

  // `count` new bars in one call, the i-th worth value(i): sink(i, sumReading(), holdsFullWindow())
  // sees each bar as an add of it would leave them. A history pass gets its figures bit for bit as
  // through `add`, with the sums in registers for the whole run instead of a store and a reload per
  // bar; live replacement goes on from where the run ends.
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);
  // `addNewBars` of the `count` values from `values` on. Bar j commits bar j - 1, so once the
  // `period` values before j are finite values of the run, the one leaving at j is
  // values[j - period]: the run reads it there and steps no ring.
  template <typename Sink>
  void addNewBarsOf(const double* values, std::size_t count, Sink&& sink);
  // New bars stepped inside another run whose values its owner keeps in order, as `addNewBarsOf`
  // steps them: only while the `period` values before each bar are finite values the sum was given.
  class Beside;

 private:
  // One add: `sum` is the committed sum in a register, `current` the sum with the newest bar;
  // `keep(sum)` stores a newly committed sum (a run keeps it in its register until the end).
  template <typename Keep>
  void step(double& sum, double& current, bool isNewCandle, double x, Keep&& keep);

  int period_;
  rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar> bar_;
  double sum_ = 0.0;
  double current_ = 0.0;
};

class RollingSMA final : public rolling_detail::CalculationBase<RollingSMA, ValueCalculation> {
 public:
  explicit RollingSMA(int period);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override;
  bool isInitialized() const { return sum_.count() == static_cast<std::size_t>(period_); }
  void reconfigure(const LengthConfig& config);
  void clear() override { sum_.clear(); }
  // `currentValue` as a pair: an owner reading it on every bar gets it without a std::optional
  // through the stack.
  RollingReading<double> meanReading() const;
  // `count` new bars in one call, the i-th worth value(i); sink(i, meanReading()) after each (see
  // `RollingSum::addNewBars`).
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);
  // `addNewBars` of the `count` values from `values` on (see `RollingSum::addNewBarsOf`).
  template <typename Sink>
  void addNewBarsOf(const double* values, std::size_t count, Sink&& sink);
  // The sum for bars stepped inside its owner's run (see `RollingSum::Beside`); the mean of a step
  // is its sum / `divisor()`.
  RollingSum& sum() { return sum_; }
  double divisor() const { return divisor_; }

  int period() const { return period_; }

 private:
  RollingSum sum_;
  int period_;
  double divisor_;  // the period
};

// Weights 1 (oldest) to length (newest). A replacing add before any new bar is ignored.
class RollingWMA final : public rolling_detail::CalculationBase<RollingWMA, ValueCalculation> {
 public:
  explicit RollingWMA(int length);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void reconfigure(const LengthConfig& config);
  void clear() override;

  int length() const { return length_; }
  // `count` new bars in one call, the i-th worth value(i); sink(i, reading) after each, the reading
  // `currentValue` gives then. The sums stay in registers for the run (see `RollingSum::addNewBars`).
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);

  // The state of a run of new bars as plain values (see `FormingBar::Run`): `step` is `add` of a
  // new bar and gives its reading. Runs of several averages side by side (Hull's) step one lane of
  // each per bar; `endLane` writes the state back after at least one bar.
  class Lane;
  Lane lane();
  void endLane(const Lane& lane, RollingReading<double> last);

 private:
  // `add`'s body, inline where Hull's average takes three of them on every add.
  template <class>
  friend class RollingHullAverage;
  inline void addHere(const ValueInput& input);
  // The committed sums once the held value is in the ring.
  void commitSums(bool resyncDue);
  struct Sums {
    double sum;
    double weighted;
  };
  // The exact sums of the ring, plain and weighted 1 (oldest) to size (newest). Inline and by
  // value: a run holding its sums in registers neither hands out their address nor makes a call
  // that would clobber them.
  static Sums ringSums(const rolling_detail::ValueRing::Cursor& ring) {
    double s = 0.0;
    double w = 0.0;
    ring.forEachFromOldest([&](std::size_t i, double v) {
      s += v;
      w += static_cast<double>(i + 1) * v;
    });
    return Sums{s, w};
  }

  int length_;
  double denominator_;
  rolling_detail::FormingBar<rolling_detail::FirstReplacement::ignored> bar_;
  double sum_ = 0.0;
  double weightedSum_ = 0.0;
  double currentSum_ = 0.0;
  double currentWeightedSum_ = 0.0;
  rolling_detail::Maybe value_;
};

// Sum of price x volume over sum of volume; a bar without volume weighs 1. No value while the
// volume sum is 0.
class RollingVWMA final : public rolling_detail::CalculationBase<RollingVWMA, VolumeValueCalculation> {
 public:
  explicit RollingVWMA(int length);

  void add(const VolumeValueInput& input) override;
  std::optional<double> currentValue() const override;
  bool isInitialized() const;
  void reconfigure(const LengthConfig& config);
  void clear() override;

 private:
  int length_;
  RollingSum priceVolume_;
  RollingSum volume_;
};

// Gaussian weights peaking at offset x (length - 1) from the oldest value.
class RollingALMA final : public rolling_detail::CalculationBase<RollingALMA, ValueCalculation> {
 public:
  explicit RollingALMA(int length, double offset = 0.85, double sigma = 6.0);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  bool isInitialized() const { return count() == static_cast<std::size_t>(length_); }
  void reconfigure(const AlmaConfig& config);
  void clear() override;

  const std::vector<double>& weights() const { return weights_; }

 private:
  std::size_t count() const { return bar_.count(); }
  void computeWeights();
  void computeValue();

  int length_;
  double offset_;
  double sigma_;
  rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar> bar_;
  std::vector<double> weights_;
  double weightSum_ = 0.0;
  rolling_detail::Maybe value_;
};

namespace rolling_detail {

// The exact sums a least-squares line over `window` keeps: of the values, and of each value times
// its index from the oldest. The running sums are reset to these now and then.
inline void indexWeightedSums(const ValueRing& window, double& sumValues, double& sumIndexValues) {
  double s = 0.0;
  double w = 0.0;
  for (std::size_t i = 0; i < window.size(); ++i) {
    const double v = window.fromOldest(i);
    s += v;
    w += static_cast<double>(i) * v;
  }
  sumValues = s;
  sumIndexValues = w;
}

}  // namespace rolling_detail

// Least-squares line through the window (x = index from the oldest), read at count - 1 - offset;
// regressed over the bars seen so far until the window is full.
class RollingLsma final : public rolling_detail::CalculationBase<RollingLsma, ValueCalculation> {
 public:
  explicit RollingLsma(int length, int offset = 0);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void reconfigure(const LengthConfig& config);
  // Read the line elsewhere from the next add on; the window and its sums stay.
  void setOffset(int offset) { offset_ = offset; }
  void clear() override;

 private:
  // The committed sums once the held value is in the ring.
  void commitSums(bool resyncDue);

  int length_;
  int offset_;
  rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar> bar_;
  double sumValues_ = 0.0;
  double sumIndexValues_ = 0.0;
  double fullSumIndexes_;
  double fullDenominator_;
  double currentSumValues_ = 0.0;
  double currentSumIndexValues_ = 0.0;
  rolling_detail::Maybe value_;
};

// Midpoint of the window's extremes.
class RollingTenkan final : public rolling_detail::CalculationBase<RollingTenkan, ValueCalculation> {
 public:
  explicit RollingTenkan(int length);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void reconfigure(const LengthConfig& config);
  void clear() override;

 private:
  void rebuildExtremes();

  int length_;
  rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar> bar_;
  rolling_detail::SlidingExtreme<rolling_detail::Greater> highest_;
  rolling_detail::SlidingExtreme<rolling_detail::Less> lowest_;
  rolling_detail::Maybe value_;
};

namespace rolling_detail {

// An exponential average seeded with the simple average of its first `period` values. A replacing
// add before any new bar is ignored.
class SeededAverage {
 public:
  SeededAverage(int period, double alpha) : period_(period), alpha_(alpha), oneMinusAlpha_(1.0 - alpha) {}

  void add(const ValueInput& input) {
    // The committed value in a register: read back from the field after a store on one path only,
    // it would cost a second store-to-load round trip on every bar.
    double committed;
    if (!input.isNewCandle) {
      if (!barOpen_) return;
      committed = committedValue_;
    } else {
      committed = gap_ ? committedValue_ : value_;
      committedValue_ = committed;
      // The seed fields stop changing once the seed is complete.
      if (!gap_ && committedSeedCount_ < period_) {
        committedSeedSum_ = seedSum_;
        committedSeedCount_ = seedCount_;
      }
      barOpen_ = true;
    }
    if (committedSeedCount_ < period_) [[unlikely]] {
      seed(input.value);
      return;
    }
    const double v = alpha_ * input.value + oneMinusAlpha_ * committed;
    gap_ = !std::isfinite(v);
    if (!gap_) value_ = v;
  }
  // `count` new bars in one call, the i-th worth value(i); sink(i, reading()) after each. The
  // figures are bit for bit those of `add`; past the seed the recursion runs in registers, where an
  // add per bar stores its state and reads it back (see `RollingSum::addNewBars`).
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink) {
    std::size_t i = 0;
    // The seed bars through `add`: a seed, once committed, stays complete until a clear.
    for (; i < count && committedSeedCount_ < period_; ++i) {
      add(ValueInput{true, value(i)});
      sink(i, reading());
    }
    if (i == count) return;
    // `add` of a new bar past the seed, whose reading is present exactly when the bar is no gap.
    double committed = committedValue_;
    double current = value_;
    bool gap = gap_;
    for (; i < count; ++i) {
      committed = gap ? committed : current;
      const double v = alpha_ * value(i) + oneMinusAlpha_ * committed;
      gap = !std::isfinite(v);
      current = gap ? current : v;
      sink(i, RollingReading<double>{current, !gap});
    }
    committedValue_ = committed;
    value_ = current;
    gap_ = gap;
    barOpen_ = true;
  }
  // Past the seed, a new bar that is no gap is one step of the recursion from the bar before. A
  // `Lane` takes that state into an owner's loop that steps several averages side by side (their
  // recursions then overlap instead of running one block after another); `endLane` takes it back
  // after at least one bar. A bar whose value is not finite must not be taken into a lane.
  struct Lane {
    double alpha;
    double oneMinusAlpha;
    double committed;
    double current;

    // The value a new bar of `x` gets, as `add` computes it.
    double step(double x) const { return alpha * x + oneMinusAlpha * current; }
    void take(double v) {
      committed = current;
      current = v;
    }
  };
  bool pastSeed() const { return committedSeedCount_ >= period_; }
  Lane lane() const { return Lane{alpha_, oneMinusAlpha_, committedValue_, gap_ ? committedValue_ : value_}; }
  void endLane(const Lane& lane) {
    committedValue_ = lane.committed;
    value_ = lane.current;
    gap_ = false;
    barOpen_ = true;
  }
  std::optional<double> currentValue() const {
    return !gap_ && seedCount_ >= period_ ? std::optional<double>(value_) : std::nullopt;
  }
  // `currentValue` as a pair; its value is meaningful only when present.
  RollingReading<double> reading() const { return RollingReading<double>{value_, !gap_ && seedCount_ >= period_}; }
  bool isInitialized() const { return (gap_ ? committedSeedCount_ : seedCount_) >= period_; }
  int period() const { return period_; }
  void reset(int period, double alpha);
  void clear();

 private:
  void seed(double x);

  int period_;
  double alpha_;
  double oneMinusAlpha_;
  // As of the end of the previous bar.
  double committedValue_ = 0.0;
  double committedSeedSum_ = 0.0;
  int committedSeedCount_ = 0;
  // With the newest bar.
  double value_ = 0.0;
  double seedSum_ = 0.0;
  int seedCount_ = 0;
  bool barOpen_ = false;
  bool gap_ = true;
};

}  // namespace rolling_detail

namespace rolling_detail {

// The weight of the newest value in a recursive average of `period` values.
struct EmaWeight {
  static double of(int period) { return 2.0 / (period + 1); }
};
struct WilderWeight {
  static double of(int period) { return 1.0 / period; }
};

}  // namespace rolling_detail

// An exponential average seeded with the simple average of its first `period` values; `Weight`
// gives the weight of the newest value.
template <typename Weight>
class RecursiveAverage final : public rolling_detail::CalculationBase<RecursiveAverage<Weight>, ValueCalculation> {
 public:
  explicit RecursiveAverage(int period) : core_(clampLength(period), Weight::of(clampLength(period))) {}

  void add(const ValueInput& input) override { core_.add(input); }
  std::optional<double> currentValue() const override { return core_.currentValue(); }
  // `count` new bars in one call (see `SeededAverage::addNewBars`).
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink) {
    core_.addNewBars(count, value, sink);
  }
  bool isInitialized() const { return core_.isInitialized(); }
  void reconfigure(const LengthConfig& config) {
    const int period = clampLength(config.length);
    if (period != core_.period()) core_.reset(period, Weight::of(period));
  }
  void clear() override { core_.clear(); }

  int period() const { return core_.period(); }
  // The average whatever its weight, for owners that hold either kind and add through one call.
  rolling_detail::SeededAverage& seeded() { return core_; }
  const rolling_detail::SeededAverage& seeded() const { return core_; }

 private:
  rolling_detail::SeededAverage core_;
};

// Alpha 2 / (period + 1).
using RollingEMA = RecursiveAverage<rolling_detail::EmaWeight>;
// Wilder's average: alpha 1 / period.
using RunningMovingAverage = RecursiveAverage<rolling_detail::WilderWeight>;

// McGinley's dynamic; the first bar's value is its input.
class RollingMcGinley final : public rolling_detail::CalculationBase<RollingMcGinley, ValueCalculation> {
 public:
  explicit RollingMcGinley(const LengthConfig& config);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return gap_ ? std::nullopt : current_; }
  void reconfigure(const LengthConfig& config);
  void clear() override;

 private:
  int length_;
  rolling_detail::Maybe previous_;
  rolling_detail::Maybe current_;
  bool barOpen_ = false;
  bool gap_ = true;
};

// 2 x EMA - EMA(EMA); the second EMA takes the input while the first has no value.
class RollingDema final : public rolling_detail::CalculationBase<RollingDema, ValueCalculation> {
 public:
  explicit RollingDema(const LengthConfig& config);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void clear() override;

 private:
  RollingEMA ema1_;
  RollingEMA ema2_;
  rolling_detail::Maybe value_;
};

// 3 x (e1 - e2) + e3 with each EMA fed from the one before once that has a value.
class RollingTEMA final : public rolling_detail::CalculationBase<RollingTEMA, ValueCalculation> {
 public:
  explicit RollingTEMA(int length);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  // Even an unchanged length leaves the value absent until the next add.
  void reconfigure(const LengthConfig& config);
  void clear() override;
  // `count` new bars in one call, the i-th worth value(i); sink(i, reading) after each, bit for bit
  // as `add`. The three averages run a block of bars at a time.
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);

 private:
  RollingEMA ema1_;
  RollingEMA ema2_;
  RollingEMA ema3_;
  rolling_detail::GatedFeed gate2_;
  rolling_detail::GatedFeed gate3_;
  rolling_detail::Maybe value_;
};

// SMA(floor(n / 2) + 1) of SMA(ceil(n / 2)); the outer SMA takes the input while the inner has no
// value.
class RollingTma final : public rolling_detail::CalculationBase<RollingTma, ValueCalculation> {
 public:
  explicit RollingTma(const LengthConfig& config);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void clear() override;

 private:
  RollingSMA sma1_;
  RollingSMA sma2_;
  rolling_detail::Maybe value_;
};

// 2 x e1 - e2 where e2 averages e1 but is fed zeros until bar `length`.
class RollingZema final : public rolling_detail::CalculationBase<RollingZema, ValueCalculation> {
 public:
  RollingZema();

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void reconfigure(const LengthConfig& config);
  void clear() override;

 private:
  int length_ = 30;
  RollingEMA ema1_;
  RollingEMA ema2_;
  std::int64_t committedBars_ = 0;
  bool counted_ = false;  // the newest bar is finite and counts
  bool barOpen_ = false;
  rolling_detail::Maybe value_;
};

// 2 x l1 - l2 with l2 the least-squares average of l1, started after `offset` bars.
class RollingZlsma final : public rolling_detail::CalculationBase<RollingZlsma, ValueCalculation> {
 public:
  RollingZlsma();

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void reconfigure(const ZlsmaConfig& config);
  void clear() override;

 private:
  int length_ = 32;
  int offset_ = 0;
  RollingLsma lsma1_;
  RollingLsma lsma2_;
  rolling_detail::GatedFeed gate2_;
  std::int64_t committedBars_ = 0;
  bool counted_ = false;
  bool barOpen_ = false;
  rolling_detail::Maybe value_;
};

// Average_s(2 x Average_(n / 2) - Average_n), s = round(sqrt(n)).
template <class Average>
class RollingHullAverage final
    : public rolling_detail::CalculationBase<RollingHullAverage<Average>, ValueCalculation> {
 public:
  explicit RollingHullAverage(int length);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override;
  // `reading` inline, for owners that read it after every add.
  RollingReading<double> inlineReading() const {
    const std::optional<double> v = gate_.opened() ? smooth_.currentValue() : std::nullopt;
    return RollingReading<double>{v.value_or(0.0), v.has_value()};
  }
  void reconfigure(const LengthConfig& config);
  void clear() override;
  // `count` new bars in one call (see `RollingTEMA::addNewBars`).
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);
  // `addNewBars` of N averages over weighted averages side by side, average m over values[m][i]
  // into out[m][i], as each run alone would give them. A run's sums wait on the bar before;
  // stepped together, one average computes while another waits.
  template <std::size_t N>
  static void addNewBarsSideBySide(const std::array<RollingHullAverage*, N>& averages,
                                   const std::array<const double*, N>& values,
                                   const std::array<RollingReading<double>*, N>& out, std::size_t count);

 private:
  int length_;
  int smoothLength_;
  Average half_;
  Average full_;
  Average smooth_;
  rolling_detail::GatedFeed gate_;
};

// Hull's average over weighted averages, and its exponential variant.
using RollingHMA = RollingHullAverage<RollingWMA>;
using RollingEHMA = RollingHullAverage<RollingEMA>;
extern template class RollingHullAverage<RollingWMA>;
extern template class RollingHullAverage<RollingEMA>;

// WMA_n(3 x WMA_(n / 3) - WMA_(n / 2) - WMA_n).
class RollingTHMA final : public rolling_detail::CalculationBase<RollingTHMA, ValueCalculation> {
 public:
  explicit RollingTHMA(int length);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override;
  void reconfigure(const LengthConfig& config);
  void clear() override;

 private:
  int length_;
  RollingWMA third_;
  RollingWMA half_;
  RollingWMA full_;
  RollingWMA smooth_;
  rolling_detail::GatedFeed gate_;
};

// The value itself: the smoothing kind "none".
class RollingIdentity final : public rolling_detail::CalculationBase<RollingIdentity, ValueCalculation> {
 public:
  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void clear() override { value_.reset(); }

 private:
  rolling_detail::Maybe value_;
};

// Symmetric weighted average of the last four values, weights 1, 2, 2, 1 (oldest to newest) over
// 6: the smoothing kind "swma".
class RollingSwma final : public rolling_detail::CalculationBase<RollingSwma, ValueCalculation> {
 public:
  RollingSwma() = default;

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void clear() override;

 private:
  rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar> bar_{3};
  rolling_detail::Maybe value_;
};

// ---- Hot paths, inline for the owners' per-bar loops ----

template <typename Keep>
inline void RollingSum::step(double& sum, double& current, bool isNewCandle, double x, Keep&& keep) {
  bar_.open(isNewCandle, [&](double, bool resyncDue) {
    sum = resyncDue ? bar_.ring().sum() : current;
    keep(sum);
  });
  if (!std::isfinite(x)) [[unlikely]] {
    bar_.drop();
    return;
  }
  // The oldest value leaves a full window; a filling one gives +0.0 here, and x + (sum - 0.0) is
  // sum + x bit for bit, so the warm-up needs no branch of its own.
  current = x + (sum - bar_.ring().nextOut());
  bar_.holdFinite(x);
}

inline void RollingSum::add(const ValueInput& input) {
  // The committed sum in a register, stored only when a bar commits: read back from the field
  // after a store on one path only, it would cost a store-to-load round trip on every bar.
  double sum = sum_;
  step(sum, current_, input.isNewCandle, input.value, [this](double committed) { sum_ = committed; });
}

template <typename Value, typename Sink>
inline void RollingSum::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  if (count == 0) return;
  // `step` of a new bar with the bar and its ring in registers too (see `FormingBar::Run`).
  double sum = sum_;
  double current = current_;
  auto run = bar_.beginRun();
  for (std::size_t i = 0; i < count; ++i) {
    const double x = value(i);
    bool resyncDue = false;
    if (run.commit(resyncDue)) sum = resyncDue ? run.ring.sum() : current;
    if (!std::isfinite(x)) [[unlikely]] {
      run.drop();
      sink(i, RollingReading<double>{current, false}, false);
      continue;
    }
    current = x + (sum - run.ring.nextOut());
    run.holdFinite(x);
    sink(i, RollingReading<double>{current, true}, run.ring.size + 1 >= run.ring.capacity);
  }
  bar_.endRun(run);
  sum_ = sum;
  current_ = current;
}

template <typename Sink>
inline void RollingSum::addNewBarsOf(const double* values, std::size_t count, Sink&& sink) {
  const std::size_t window = bar_.ring().capacity();
  const auto rest = [&](std::size_t from) {
    addNewBars(
        count - from, [values, from](std::size_t i) { return values[from + i]; },
        [&sink, from](std::size_t i, RollingReading<double> sum, bool full) { sink(from + i, sum, full); });
  };
  const std::size_t head = std::min(count, window);
  addNewBars(head, [values](std::size_t i) { return values[i]; }, sink);
  if (head == count) return;
  bool finite = true;
  for (std::size_t i = 0; i < head; ++i) finite = finite && std::isfinite(values[i]);
  if (!finite) {
    rest(head);
    return;
  }
  // From here the window's values are the run's own: the ring is written once at the end.
  double sum = sum_;
  double current = current_;
  auto run = bar_.beginRun();
  std::size_t j = head;
  for (; j < count; ++j) {
    const double x = values[j];
    // A gap commits nothing: the ring takes over from the bar before it.
    if (!std::isfinite(x)) [[unlikely]] break;
    if (run.resync.tick(window)) [[unlikely]] {
      // The ring's sum, oldest first from 0.0.
      sum = 0.0;
      for (std::size_t k = j - window; k < j; ++k) sum += values[k];
    } else {
      sum = current;
    }
    current = x + (sum - values[j - window]);
    sink(j, RollingReading<double>{current, true}, true);
  }
  if (j == head) {
    rest(j);
    return;
  }
  // The ring as the bars' commits leave it (the same slots too): the `window` values before the
  // newest, which stays held. It held at least window - 1 values, so it is full now.
  const std::size_t commits = j - head;
  run.ring.next = (run.ring.next + commits % window) % window;
  run.ring.size = window;
  for (std::size_t k = j - 1 - window; k + 1 < j; ++k) run.ring.push(values[k]);
  run.holdFinite(values[j - 1]);
  bar_.endRun(run);
  sum_ = sum;
  current_ = current;
  if (j < count) rest(j);
}

class RollingSum::Beside {
 public:
  // Of no sum: steps nothing.
  Beside() = default;
  explicit Beside(RollingSum& owner)
      : owner_(&owner), run_(owner.bar_.beginRun()), sum_(owner.sum_), current_(owner.current_),
        window_(run_.ring.capacity) {}

  std::size_t window() const { return window_; }
  // `add` of a new bar worth x (finite), where back(k) is the value k bars before it, k = 1 ..
  // window: its sum (a full window's).
  template <typename Back>
  [[gnu::always_inline]] double step(double x, const Back& back) {
    if (run_.resync.tick(window_)) [[unlikely]] {
      // The ring's sum, oldest first from 0.0.
      sum_ = 0.0;
      for (std::size_t k = window_; k >= 1; --k) sum_ += back(k);
    } else {
      sum_ = current_;
    }
    current_ = x + (sum_ - back(window_));
    return current_;
  }
  // The state back into the sum after `steps` steps (at least one), newest(k) being the value k bars
  // before the newest stepped, k = 0 .. window. The ring takes the slots the bars' commits would
  // have written.
  template <typename Newest>
  void end(std::size_t steps, const Newest& newest) {
    run_.ring.next = (run_.ring.next + steps % window_) % window_;
    run_.ring.size = window_;
    for (std::size_t k = window_; k >= 1; --k) run_.ring.push(newest(k));
    run_.holdFinite(newest(0));
    owner_->bar_.endRun(run_);
    owner_->sum_ = sum_;
    owner_->current_ = current_;
  }

 private:
  RollingSum* owner_ = nullptr;
  rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar>::Run run_{};
  double sum_ = 0.0;
  double current_ = 0.0;
  std::size_t window_ = 1;
};

inline bool RollingSum::holdsFullWindow() const {
  return bar_.pending() && bar_.ring().size() + 1 >= bar_.ring().capacity();
}

inline void RollingSMA::add(const ValueInput& input) { sum_.add(input); }

inline std::optional<double> RollingSMA::currentValue() const {
  if (!sum_.holdsFullWindow()) return std::nullopt;
  return sum_.sumReading().value / divisor_;
}

inline RollingReading<double> RollingSMA::meanReading() const {
  return RollingReading<double>{sum_.sumReading().value / divisor_, sum_.holdsFullWindow()};
}

class RollingWMA::Lane {
 public:
  Lane(const RollingWMA& owner, rolling_detail::FormingBar<rolling_detail::FirstReplacement::ignored>::Run run)
      : run_(run),
        sum_(owner.sum_),
        weightedSum_(owner.weightedSum_),
        currentSum_(owner.currentSum_),
        currentWeightedSum_(owner.currentWeightedSum_),
        newestWeight_(owner.length_),
        denominator_(owner.denominator_) {}

  // Inlined into every run: a call would take the lane's state out of registers.
  [[gnu::always_inline]] RollingReading<double> step(double x) {
    bool resyncDue = false;
    if (run_.commit(resyncDue)) {
      if (resyncDue) [[unlikely]] {
        const Sums exact = ringSums(run_.ring);
        sum_ = exact.sum;
        weightedSum_ = exact.weighted;
      } else {
        sum_ = currentSum_;
        weightedSum_ = currentWeightedSum_;
      }
    }
    if (!std::isfinite(x)) [[unlikely]] {
      run_.drop();
      return RollingReading<double>{0.0, false};
    }
    const bool full = run_.ring.full();
    if (full) {
      currentWeightedSum_ = weightedSum_ - sum_ + newestWeight_ * x;
      currentSum_ = sum_ - run_.ring.oldest() + x;
    } else {
      currentSum_ = sum_ + x;
      currentWeightedSum_ = weightedSum_ + static_cast<double>(run_.ring.size + 1) * x;
    }
    run_.holdFinite(x);
    // The ring's capacity is the length.
    return RollingReading<double>{currentWeightedSum_ / denominator_, full || run_.ring.size + 1 == run_.ring.capacity};
  }
  // The bars from here that `steadyStep` may take: while the ring is full and holds a newest value
  // and the sums are not due to be re-added, a new bar's step is the same few operations.
  std::size_t steadyBars() const {
    return run_.pending && run_.ring.full() ? run_.resync.ticksBeforeDue(run_.ring.capacity) : 0;
  }
  // `step(x)` of a finite x on one of the `steadyBars`: its value, present. The same operations in
  // the same order, without the checks that are known to pass.
  [[gnu::always_inline]] double steadyStep(double x) {
    rolling_detail::ValueRing::Cursor& ring = run_.ring;
    ring.slots[ring.next] = run_.held;
    ring.next = ring.next + 1 == ring.capacity ? 0 : ring.next + 1;
    run_.resync.tickBeforeDue();
    sum_ = currentSum_;
    weightedSum_ = currentWeightedSum_;
    currentWeightedSum_ = weightedSum_ - sum_ + newestWeight_ * x;
    // The ring is full: its oldest is the next out.
    currentSum_ = sum_ - ring.slots[ring.next] + x;
    run_.held = x;
    return currentWeightedSum_ / denominator_;
  }

  // `steadyStep`s as plain values over a copy of the ring laid out oldest first in `values`, for
  // a stretch of them: each step's commit goes on after the copy, so no ring index is advanced and
  // wrapped, and the oldest of step i is values[i + 1].
  struct Straight {
    double* values;
    std::size_t capacity;
    double sum;
    double weighted;
    double newestWeight;
    double denominator;

    // The i-th step of the stretch, of x after `held`: `steadyStep(x)`'s operations in its order.
    [[gnu::always_inline]] double step(std::size_t i, double held, double x) {
      add(i, held, x);
      return weighted / denominator;
    }
    // `step` but for its reading, weighted / denominator.
    [[gnu::always_inline]] void add(std::size_t i, double held, double x) {
      values[capacity + i] = held;
      const double s = sum;
      weighted = weighted - s + newestWeight * x;
      sum = s - values[i + 1] + x;
    }
  };
  // Two lanes' readings in one division: the divider paces the halves' steps, and it divides a
  // pair of values as fast as one (each as the scalar division rounds it).
  typedef double Pair __attribute__((vector_size(16)));
  // Two stretches side by side, their sums as pairs: each step is both stretches' `add` in their
  // order, lane by lane in one instruction.
  struct StraightPair {
    double* first;
    double* second;
    std::size_t firstCapacity;
    std::size_t secondCapacity;
    Pair sum;
    Pair weighted;
    Pair newestWeight;
    Pair denominator;

    StraightPair(const Straight& a, const Straight& b)
        : first(a.values),
          second(b.values),
          firstCapacity(a.capacity),
          secondCapacity(b.capacity),
          sum{a.sum, b.sum},
          weighted{a.weighted, b.weighted},
          newestWeight{a.newestWeight, b.newestWeight},
          denominator{a.denominator, b.denominator} {}
    // Step i of the first of held[0] then x[0], and of the second of held[1] then x[1]: their
    // readings.
    [[gnu::always_inline]] Pair step(std::size_t i, Pair held, Pair x) {
      first[firstCapacity + i] = held[0];
      second[secondCapacity + i] = held[1];
      const Pair s = sum;
      weighted = weighted - s + newestWeight * x;
      sum = s - Pair{first[i + 1], second[i + 1]} + x;
      return weighted / denominator;
    }
    // Both stretches over one input.
    [[gnu::always_inline]] Pair step(std::size_t i, double held, double x) {
      return step(i, Pair{held, held}, Pair{x, x});
    }
    // Where the stretches ended, back into `a` and `b`.
    void end(Straight& a, Straight& b) const {
      a.sum = sum[0];
      a.weighted = weighted[0];
      b.sum = sum[1];
      b.weighted = weighted[1];
    }
  };
  // The longest ring a stretch copies, and the room for it and a block's steps.
  static constexpr std::size_t kStraightCapacity = 128;
  static constexpr std::size_t kStraightRoom = kStraightCapacity + rolling_detail::BlockReadings::kBars;
  bool straightFits() const { return run_.ring.capacity <= kStraightCapacity; }
  // std::isfinite(x) for the straight steps' loops: x - x is 0 for a finite x and NaN for the rest,
  // so no constant takes a register there.
  static bool finite(double x) {
    const double z = x - x;
    return z == z;
  }
  // From a lane on its `steadyBars` whose ring `straightFits`, into `room` (kStraightRoom values);
  // the stretch takes at most kStraightRoom - capacity steps.
  Straight straight(double* room) const {
    const rolling_detail::ValueRing::Cursor& ring = run_.ring;
    const std::size_t tail = ring.capacity - ring.next;
    std::copy_n(ring.slots + ring.next, tail, room);
    std::copy_n(ring.slots, ring.next, room + tail);
    return Straight{room, ring.capacity, currentSum_, currentWeightedSum_, newestWeight_, denominator_};
  }
  // After `steps` steps of `s` (at most `steadyBars`), the last of `held`: the ring takes the
  // newest values back, oldest first from slot 0. The committed sums are left behind: a lane's
  // next step commits, and sets them, before it reads them, so a stretch is followed by a step of
  // this lane before `endLane`.
  void endStraight(const Straight& s, std::size_t steps, double held) {
    if (steps == 0) return;
    rolling_detail::ValueRing::Cursor& ring = run_.ring;
    std::copy_n(s.values + steps, ring.capacity, ring.slots);
    ring.next = 0;
    run_.resync.advanceBeforeDue(steps);
    currentSum_ = s.sum;
    currentWeightedSum_ = s.weighted;
    run_.held = held;
  }

 private:
  friend class RollingWMA;

  rolling_detail::FormingBar<rolling_detail::FirstReplacement::ignored>::Run run_;
  double sum_;
  double weightedSum_;
  double currentSum_;
  double currentWeightedSum_;
  double newestWeight_;  // the length
  double denominator_;
};

inline RollingWMA::Lane RollingWMA::lane() { return Lane(*this, bar_.beginRun()); }

inline void RollingWMA::endLane(const Lane& lane, RollingReading<double> last) {
  bar_.endRun(lane.run_);
  sum_ = lane.sum_;
  weightedSum_ = lane.weightedSum_;
  currentSum_ = lane.currentSum_;
  currentWeightedSum_ = lane.currentWeightedSum_;
  value_ = last.present ? rolling_detail::Maybe(last.value) : rolling_detail::Maybe();
}

template <typename Value, typename Sink>
inline void RollingWMA::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  if (count == 0) return;
  // The sums, the bar and its ring in registers: the sink's writes cannot make them reload.
  Lane run = lane();
  RollingReading<double> last{0.0, false};
  // Where the straight steps copy the ring.
  std::array<double, Lane::kStraightRoom> room;
  for (std::size_t i = 0; i < count;) {
    last = run.step(value(i));
    sink(i, last);
    ++i;
    // The steady bars after, short of the run's last and of the stretch's, take straight steps:
    // the ring's index is not wrapped each bar. A plain step follows them, which commits the sums
    // they leave. `value` is read once per bar: a bar that is not finite goes on with the value read.
    if (!run.straightFits()) continue;
    const std::size_t steady = std::min(run.steadyBars(), count - i);
    if (steady < 2) continue;
    const std::size_t steps = std::min(steady - 1, Lane::kStraightRoom - run.run_.ring.capacity);
    Lane::Straight s = run.straight(room.data());
    double held = run.run_.held;
    double x = 0.0;
    std::size_t k = 0;
    for (; k < steps; ++k) {
      x = value(i + k);
      if (!Lane::finite(x)) [[unlikely]] break;
      last = RollingReading<double>{s.step(k, held, x), true};
      sink(i + k, last);
      held = x;
    }
    run.endStraight(s, k, held);
    i += k;
    if (k != steps) {
      last = run.step(x);
      sink(i, last);
      ++i;
    }
  }
  endLane(run, last);
}

template <typename Value, typename Sink>
inline void RollingTEMA::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  rolling_detail::BlockReadings x;
  rolling_detail::BlockReadings e1;
  rolling_detail::BlockReadings e2;
  rolling_detail::BlockReadings e3;
  for (std::size_t start = 0; start < count; start += rolling_detail::BlockReadings::kBars) {
    const std::size_t n = std::min(rolling_detail::BlockReadings::kBars, count - start);
    for (std::size_t k = 0; k < n; ++k) x.value[k] = value(start + k);
    std::size_t k = 0;
    // Past the seeds and while every average gets a finite value, each bar feeds the next average
    // at once: the three recursions step side by side.
    if (ema1_.seeded().pastSeed() && ema2_.seeded().pastSeed() && ema3_.seeded().pastSeed()) {
      auto l1 = ema1_.seeded().lane();
      auto l2 = ema2_.seeded().lane();
      auto l3 = ema3_.seeded().lane();
      double last = 0.0;
      for (; k < n; ++k) {
        const double v1 = l1.step(x.value[k]);
        const double v2 = l2.step(v1);
        const double v3 = l3.step(v2);
        if (!std::isfinite(v1) || !std::isfinite(v2) || !std::isfinite(v3)) [[unlikely]] break;
        l1.take(v1);
        l2.take(v2);
        l3.take(v3);
        last = 3 * (v1 - v2) + v3;
        sink(start + k, RollingReading<double>{last, true});
      }
      if (k > 0) {
        ema1_.seeded().endLane(l1);
        ema2_.seeded().endLane(l2);
        ema3_.seeded().endLane(l3);
        gate2_.endRun(true);
        gate3_.endRun(true);
        value_ = last;
      }
    }
    if (k == n) continue;
    // The rest of the block average by average, each fed where the one before has a value.
    const std::size_t from = k;
    const std::size_t m = n - from;
    ema1_.addNewBars(m, [&](std::size_t j) { return x.value[from + j]; }, e1.store());
    rolling_detail::runGated(ema2_, gate2_, m, e1, e2);
    rolling_detail::runGated(ema3_, gate3_, m, e2, e3);
    for (std::size_t j = 0; j < m; ++j) {
      const bool present = e1.present[j] && e2.present[j] && e3.present[j];
      const double v = 3 * (e1.value[j] - e2.value[j]) + e3.value[j];
      value_ = present ? rolling_detail::Maybe(v) : rolling_detail::Maybe();
      sink(start + from + j, RollingReading<double>{v, present});
    }
  }
}

template <class Average>
template <typename Value, typename Sink>
inline void RollingHullAverage<Average>::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  if constexpr (std::is_same_v<Average, RollingWMA>) {
    if (count == 0) return;
    // A block at a time: the two halves step side by side, then the smoothing steps over the
    // block's differences where both halves have one (as the gate feeds it bar by bar). Two lanes
    // to a loop keep every sum in a register.
    RollingWMA::Lane half = half_.lane();
    RollingWMA::Lane full = full_.lane();
    RollingWMA::Lane smooth = smooth_.lane();
    RollingReading<double> h{0.0, false};
    RollingReading<double> f{0.0, false};
    RollingReading<double> smoothed{0.0, false};
    bool fedAny = false;
    rolling_detail::BlockReadings d;
    // Where the straight steps copy the rings.
    std::array<double, RollingWMA::Lane::kStraightRoom> halfRoom;
    std::array<double, RollingWMA::Lane::kStraightRoom> fullRoom;
    std::array<double, RollingWMA::Lane::kStraightRoom> smoothRoom;
    for (std::size_t start = 0; start < count; start += rolling_detail::BlockReadings::kBars) {
      const std::size_t n = std::min(rolling_detail::BlockReadings::kBars, count - start);
      // The steady steps leave each bar present; a bar without both halves also has NaN for its
      // value, so the smoothing's straight steps test the value alone.
      std::fill_n(d.present.begin(), n, true);
      // Where both halves are steady, their bars up to the next re-add of a sum take the steady
      // step in a loop of their own; a bar that is not finite, and the bars before they are steady,
      // the plain one. `value` is read once per bar (it may read a feed on): a bar that ends a
      // steady loop goes on with the value read.
      for (std::size_t k = 0; k < n;) {
        const std::size_t steady = std::min({half.steadyBars(), full.steadyBars(), n - k});
        bool read = false;
        double x = 0.0;
        if (steady != 0) {
          double hv = 0.0;
          double fv = 0.0;
          std::size_t j = k;
          const std::size_t end = k + steady;
          while (j < end) {
            x = value(start + j);
            if (!std::isfinite(x)) [[unlikely]] {
              read = true;
              break;
            }
            hv = half.steadyStep(x);
            fv = full.steadyStep(x);
            d.value[j] = 2 * hv - fv;
            ++j;
            // The bars after, short of the stretch's last, with x held by both: straight steps.
            // The last bar's steady step sets the sums they leave.
            if (end - j < 2 || !half.straightFits() || !full.straightFits()) continue;
            RollingWMA::Lane::Straight hs = half.straight(halfRoom.data());
            RollingWMA::Lane::Straight fs = full.straight(fullRoom.data());
            const std::size_t first = j;
            const std::size_t steps = end - 1 - j;
            double held = x;
            std::size_t i = 0;
            for (; i < steps; ++i) {
              x = value(start + first + i);
              if (!RollingWMA::Lane::finite(x)) [[unlikely]] break;
              hs.add(i, held, x);
              fs.add(i, held, x);
              const RollingWMA::Lane::Pair q =
                  RollingWMA::Lane::Pair{hs.weighted, fs.weighted} / RollingWMA::Lane::Pair{hs.denominator, fs.denominator};
              d.value[first + i] = 2 * q[0] - q[1];
              held = x;
            }
            half.endStraight(hs, i, held);
            full.endStraight(fs, i, held);
            j += i;
            if (i != 0) {
              hv = hs.weighted / hs.denominator;
              fv = fs.weighted / fs.denominator;
            }
            if (i != steps) {
              read = true;
              break;
            }
          }
          if (j != k) {
            h = RollingReading<double>{hv, true};
            f = RollingReading<double>{fv, true};
            k = j;
            if (!read) continue;
          }
        }
        if (!read) x = value(start + k);
        h = half.step(x);
        f = full.step(x);
        const bool present = h.present && f.present;
        d.present[k] = present;
        d.value[k] = present ? 2 * h.value - f.value : std::numeric_limits<double>::quiet_NaN();
        ++k;
      }
      for (std::size_t k = 0; k < n;) {
        if (d.present[k]) {
          const std::size_t steady = std::min(smooth.steadyBars(), n - k);
          std::size_t j = k;
          double sv = 0.0;
          const std::size_t end = k + steady;
          while (j < end) {
            const double v = d.value[j];
            if (!d.present[j] || !std::isfinite(v)) [[unlikely]] break;
            sv = smooth.steadyStep(v);
            sink(start + j, RollingReading<double>{sv, true});
            ++j;
            // The bars after, short of the stretch's last, as the halves take them.
            if (end - j < 2 || !smooth.straightFits()) continue;
            RollingWMA::Lane::Straight ss = smooth.straight(smoothRoom.data());
            const std::size_t first = j;
            const std::size_t steps = end - 1 - j;
            double held = v;
            std::size_t i = 0;
            for (; i < steps; ++i) {
              // A bar without both halves holds NaN.
              const double y = d.value[first + i];
              if (!RollingWMA::Lane::finite(y)) [[unlikely]] break;
              sink(start + first + i, RollingReading<double>{ss.step(i, held, y), true});
              held = y;
            }
            smooth.endStraight(ss, i, held);
            j += i;
            if (i != 0) sv = ss.weighted / ss.denominator;
            if (i != steps) break;
          }
          if (j != k) {
            smoothed = RollingReading<double>{sv, true};
            fedAny = true;
            k = j;
            continue;
          }
        }
        RollingReading<double> s{0.0, false};
        if (d.present[k]) {
          s = smooth.step(d.value[k]);
          smoothed = s;
          fedAny = true;
        }
        sink(start + k, s);
        ++k;
      }
      gate_.endRun(d.present[n - 1]);
    }
    half_.endLane(half, h);
    full_.endLane(full, f);
    // An average never fed keeps its state: its bar stays as it was.
    if (fedAny) smooth_.endLane(smooth, smoothed);
    return;
  }
  rolling_detail::BlockReadings h;
  rolling_detail::BlockReadings f;
  rolling_detail::BlockReadings d;
  rolling_detail::BlockReadings s;
  rolling_detail::BlockReadings x;
  for (std::size_t start = 0; start < count; start += rolling_detail::BlockReadings::kBars) {
    const std::size_t n = std::min(rolling_detail::BlockReadings::kBars, count - start);
    // Both halves read the same input: it is read once per bar.
    for (std::size_t k = 0; k < n; ++k) x.value[k] = value(start + k);
    const auto input = [&x](std::size_t k) { return x.value[k]; };
    half_.addNewBars(n, input, h.store());
    full_.addNewBars(n, input, f.store());
    for (std::size_t k = 0; k < n; ++k) {
      d.value[k] = 2 * h.value[k] - f.value[k];
      d.present[k] = h.present[k] && f.present[k];
    }
    rolling_detail::runGated(smooth_, gate_, n, d, s);
    for (std::size_t k = 0; k < n; ++k) sink(start + k, RollingReading<double>{s.value[k], s.present[k]});
  }
}

template <class Average>
template <std::size_t N>
inline void RollingHullAverage<Average>::addNewBarsSideBySide(const std::array<RollingHullAverage*, N>& averages,
                                                              const std::array<const double*, N>& values,
                                                              const std::array<RollingReading<double>*, N>& out,
                                                              std::size_t count) {
  static_assert(std::is_same_v<Average, RollingWMA>);
  if (count == 0) return;
  using Lane = RollingWMA::Lane;
  // Each part of each average takes the steps its own run would, bar by bar: the plain, steady and
  // straight steps give the same values. Here the smoothing steps on each bar right after the
  // halves, rather than over a block after them, so that its sums and theirs go side by side.
  const auto lanesOf = [&averages](auto part) {
    return [&]<std::size_t... m>(std::index_sequence<m...>) {
      return std::array<Lane, N>{(averages[m]->*part).lane()...};
    }(std::make_index_sequence<N>{});
  };
  std::array<Lane, N> half = lanesOf(&RollingHullAverage::half_);
  std::array<Lane, N> full = lanesOf(&RollingHullAverage::full_);
  std::array<Lane, N> smooth = lanesOf(&RollingHullAverage::smooth_);
  const auto each = [](auto&& f) {
    [&]<std::size_t... m>(std::index_sequence<m...>) { (f(std::integral_constant<std::size_t, m>{}), ...); }(
        std::make_index_sequence<N>{});
  };
  const auto all = [](auto&& f) {
    return [&]<std::size_t... m>(std::index_sequence<m...>) {
      return (f(std::integral_constant<std::size_t, m>{}) && ...);
    }(std::make_index_sequence<N>{});
  };
  std::array<RollingReading<double>, N> h{};
  std::array<RollingReading<double>, N> f{};
  std::array<RollingReading<double>, N> smoothed{};
  std::array<bool, N> fedAny{};
  std::array<bool, N> lastPresent{};
  std::array<std::array<double, Lane::kStraightRoom>, N> halfRoom;
  std::array<std::array<double, Lane::kStraightRoom>, N> fullRoom;
  std::array<std::array<double, Lane::kStraightRoom>, N> smoothRoom;
  std::array<double, N> x{};
  std::array<double, N> d{};
  // The smoothing's step of a bar whose halves are both present, of any value.
  const auto smoothPlain = [&](auto m, std::size_t at) {
    const RollingReading<double> s = smooth[m].step(d[m]);
    smoothed[m] = s;
    fedAny[m] = true;
    out[m][at] = s;
  };
  // Bar `at` of average m by the plain steps, from any state and of any value.
  const auto plain = [&](auto m, std::size_t at) {
    h[m] = half[m].step(x[m]);
    f[m] = full[m].step(x[m]);
    const bool present = h[m].present && f[m].present;
    lastPresent[m] = present;
    if (present) {
      d[m] = 2 * h[m].value - f[m].value;
      smoothPlain(m, at);
    } else {
      out[m][at] = RollingReading<double>{0.0, false};
    }
  };
  for (std::size_t k = 0; k < count;) {
    each([&](auto m) { x[m] = values[m][k]; });
    std::size_t steady = std::min(count - k, rolling_detail::BlockReadings::kBars);
    each([&](auto m) {
      steady = std::min({steady, half[m].steadyBars(), full[m].steadyBars(), smooth[m].steadyBars()});
    });
    const bool fits = all([&](auto m) {
      return half[m].straightFits() && full[m].straightFits() && smooth[m].straightFits();
    });
    if (steady < 3 || !fits || !all([&](auto m) { return std::isfinite(x[m]); })) [[unlikely]] {
      each([&](auto m) { plain(m, k); });
      ++k;
      continue;
    }
    // The stretch's first bar by steady steps, its last left to the next round: a stretch of
    // straight steps is followed by a step of each of its lanes.
    each([&](auto m) {
      const double hv = half[m].steadyStep(x[m]);
      const double fv = full[m].steadyStep(x[m]);
      h[m] = RollingReading<double>{hv, true};
      f[m] = RollingReading<double>{fv, true};
      lastPresent[m] = true;
      d[m] = 2 * hv - fv;
    });
    if (!all([&](auto m) { return std::isfinite(d[m]); })) [[unlikely]] {
      each([&](auto m) { smoothPlain(m, k); });
      ++k;
      continue;
    }
    each([&](auto m) {
      const double sv = smooth[m].steadyStep(d[m]);
      smoothed[m] = RollingReading<double>{sv, true};
      fedAny[m] = true;
      out[m][k] = smoothed[m];
    });
    ++k;
    std::array<Lane::Straight, N> hs;
    std::array<Lane::Straight, N> fs;
    std::array<Lane::Straight, N> ss;
    each([&](auto m) {
      hs[m] = half[m].straight(halfRoom[m].data());
      fs[m] = full[m].straight(fullRoom[m].data());
      ss[m] = smooth[m].straight(smoothRoom[m].data());
    });
    const std::size_t first = k;
    const std::size_t steps = steady - 2;
    // A difference that is not finite ends the stretch after the halves' step of its bar.
    bool halvesAhead = false;
    // Each average's stretch as one value, each its own local in the loop below: so its sums stay
    // in registers, where in an array the room's stores could be taken to overwrite them.
    struct Stretch {
      const double* in;
      RollingReading<double>* to;
      Lane::StraightPair halves;
      Lane::Straight smooth;
      double heldX;
      double heldD;
      double x;
      double d;
    };
    std::array<Stretch, N> stretch = [&]<std::size_t... m>(std::index_sequence<m...>) {
      return std::array<Stretch, N>{
          Stretch{values[m] + first, out[m] + first, Lane::StraightPair(hs[m], fs[m]), ss[m], x[m], d[m], 0.0, 0.0}...};
    }(std::make_index_sequence<N>{});
    // The first two averages' smoothing as one pair: the lanes' sums in two registers rather than
    // four, where the halves take most of them.
    std::optional<Lane::StraightPair> twoSmooth;
    if constexpr (N >= 2) twoSmooth.emplace(stretch[0].smooth, stretch[1].smooth);
    const auto smoothOne = [](std::size_t i, auto& t) {
      t.to[i] = RollingReading<double>{t.smooth.step(i, t.heldD, t.d), true};
      t.heldD = t.d;
    };
    const auto smoothStep = [&](std::size_t i, auto& a, auto&... rest) {
      if constexpr (N >= 2) {
        [&](auto& b, auto&... others) {
          const Lane::Pair q = twoSmooth->step(i, Lane::Pair{a.heldD, b.heldD}, Lane::Pair{a.d, b.d});
          a.to[i] = RollingReading<double>{q[0], true};
          b.to[i] = RollingReading<double>{q[1], true};
          a.heldD = a.d;
          b.heldD = b.d;
          (smoothOne(i, others), ...);
        }(rest...);
      } else {
        smoothOne(i, a);
      }
    };
    const auto smoothEnd = [&](auto& a, auto&... rest) {
      if constexpr (N >= 2) {
        [&](auto& b, auto&...) { twoSmooth->end(a.smooth, b.smooth); }(rest...);
      }
    };
    const std::size_t i = [&]<std::size_t... m>(std::index_sequence<m...>) {
      return [&](auto... st) {
        std::size_t i = 0;
        for (; i < steps; ++i) {
          ((st.x = st.in[i]), ...);
          if (!(Lane::finite(st.x) && ...)) [[unlikely]] break;
          (
              [&](auto& t) {
                const Lane::Pair q = t.halves.step(i, t.heldX, t.x);
                t.d = 2 * q[0] - q[1];
                t.heldX = t.x;
              }(st),
              ...);
          if (!(Lane::finite(st.d) && ...)) [[unlikely]] {
            halvesAhead = true;
            break;
          }
          smoothStep(i, st...);
        }
        smoothEnd(st...);
        ((stretch[m] = st), ...);
        return i;
      }(stretch[m]...);
    }(std::make_index_sequence<N>{});
    each([&](auto m) {
      ss[m] = stretch[m].smooth;
      x[m] = stretch[m].heldX;
      d[m] = stretch[m].heldD;
    });
    // The differences of the bar the halves stepped ahead on, for the smoothing's plain step.
    std::array<double, N> ahead{};
    each([&](auto m) { ahead[m] = stretch[m].d; });
    std::array<Lane::StraightPair, N> halves = [&]<std::size_t... m>(std::index_sequence<m...>) {
      return std::array<Lane::StraightPair, N>{stretch[m].halves...};
    }(std::make_index_sequence<N>{});
    std::array<double, N> heldX = x;
    std::array<double, N> heldD = d;
    const std::size_t halfSteps = halvesAhead ? i + 1 : i;
    each([&](auto m) {
      halves[m].end(hs[m], fs[m]);
      half[m].endStraight(hs[m], halfSteps, heldX[m]);
      full[m].endStraight(fs[m], halfSteps, heldX[m]);
      if (halfSteps != 0) {
        h[m] = RollingReading<double>{hs[m].weighted / hs[m].denominator, true};
        f[m] = RollingReading<double>{fs[m].weighted / fs[m].denominator, true};
      }
      smooth[m].endStraight(ss[m], i, heldD[m]);
      if (i != 0) smoothed[m] = RollingReading<double>{ss[m].weighted / ss[m].denominator, true};
    });
    k = first + i;
    if (halvesAhead) {
      d = ahead;
      each([&](auto m) { smoothPlain(m, k); });
      ++k;
    }
  }
  each([&](auto m) {
    averages[m]->gate_.endRun(lastPresent[m]);
    averages[m]->half_.endLane(half[m], h[m]);
    averages[m]->full_.endLane(full[m], f[m]);
    // An average never fed keeps its state: its bar stays as it was.
    if (fedAny[m]) averages[m]->smooth_.endLane(smooth[m], smoothed[m]);
  });
}

template <typename Value, typename Sink>
inline void RollingSMA::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  sum_.addNewBars(count, value, [&](std::size_t i, RollingReading<double> sum, bool full) {
    sink(i, RollingReading<double>{sum.value / divisor_, full});
  });
}

template <typename Sink>
inline void RollingSMA::addNewBarsOf(const double* values, std::size_t count, Sink&& sink) {
  const double divisor = divisor_;
  sum_.addNewBarsOf(values, count, [&sink, divisor](std::size_t i, RollingReading<double> sum, bool full) {
    sink(i, RollingReading<double>{sum.value / divisor, full});
  });
}

}  // namespace zedevid
