/*
 * Computes moving averages one input at a time, where an input either opens a new candle or
 * replaces the newest value. The running averages keep committed state for the bars before the
 * newest and derive the newest bar's figures from it, so repeated ticks start from the same base
 * instead of adding up. When the next candle opens, those figures become the committed ones. The
 * composite averages chain simpler ones, and bridge the bars where an inner stage has no value yet
 * with the raw input, a zero or a gate. An input that is not finite is kept out of the sums and
 * recursions.
 */
#include "domain/indicators/rolling/moving_averages.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace zedevid {

namespace {

std::size_t movingAveragesToSize(int n) { return static_cast<std::size_t>(n); }

}  // namespace

// ---- RollingSum ----

RollingSum::RollingSum(int period) : period_(clampLength(period)), bar_(movingAveragesToSize(period_)) {}

// An unchanged length keeps the values gathered so far; a changed one starts over with an empty
// window.
void RollingSum::reconfigure(const LengthConfig& config) {
  const int period = clampLength(config.length);
  if (period == period_) return;
  *this = RollingSum(period);
}

void RollingSum::clear() {
  bar_.clear();
  sum_ = 0.0;
}

// ---- RollingSMA ----

RollingSMA::RollingSMA(int period) : sum_(period), period_(clampLength(period)), divisor_(period_) {}

// The divisor has to follow the period, as the sum knows nothing of it; `sum_` then restarts by
// itself for the new length.
void RollingSMA::reconfigure(const LengthConfig& config) {
  const int period = clampLength(config.length);
  if (period == period_) return;
  period_ = period;
  divisor_ = period;
  sum_.reconfigure(LengthConfig{period});
}

// ---- RollingWMA ----

RollingWMA::RollingWMA(int length)
    : length_(clampLength(length)),
      denominator_(static_cast<double>(static_cast<std::int64_t>(length_) * (length_ + 1) / 2)),
      bar_(movingAveragesToSize(length_)) {}

void RollingWMA::add(const ValueInput& input) { addHere(input); }

// Works out the weighted sum without walking the window. Marked for inlining because
// `RollingHullAverage::add` runs three of these in a row; other callers come through `add`.
[[gnu::always_inline]] inline void RollingWMA::addHere(const ValueInput& input) {
  if (!bar_.open(input.isNewCandle, [this](double, bool resyncDue) { commitSums(resyncDue); })) return;
  const double x = input.value;
  // A gap withdraws the forming bar and its reading, but leaves the committed sums as they are, so
  // a later finite tick of the same bar can still count.
  if (!std::isfinite(x)) {
    bar_.drop();
    value_.reset();
    return;
  }
  const rolling_detail::ValueRing& window = bar_.ring();
  const bool full = window.full();
  if (full) {
    // Taking off the whole sum lowers every weight by one, which also removes the oldest value,
    // whose weight was 1. With length 3 and 1, 2, 3 committed, the sums are 6 and 14; a 4 gives 14
    // - 6 + 12 = 20, which is 1*2 + 2*3 + 3*4.
    currentWeightedSum_ = weightedSum_ - sum_ + length_ * x;
    currentSum_ = sum_ - window.oldest() + x;
  } else {
    currentSum_ = sum_ + x;
    // While the window fills nothing leaves, so the older weights stand and the new value takes
    // the next one: the third value weighs 3.
    currentWeightedSum_ = weightedSum_ + static_cast<double>(window.size() + 1) * x;
  }
  bar_.hold(x);
  // Either the ring was full and its oldest value has just been left out, or the forming value is
  // the one that completes the window.
  if (full || window.size() + 1 == movingAveragesToSize(length_)) {
    value_ = currentWeightedSum_ / denominator_;
  } else {
    value_.reset();
  }
}

// Runs as the next candle opens, before the new value is worked in. Adding and subtracting lets
// rounding build up in the sums, so when a resync is due they are taken afresh from the ring's
// values instead of from the forming bar's figures.
void RollingWMA::commitSums(bool resyncDue) {
  if (resyncDue) {
    const Sums exact = ringSums(bar_.ring().cursor());
    sum_ = exact.sum;
    weightedSum_ = exact.weighted;
  } else {
    sum_ = currentSum_;
    weightedSum_ = currentWeightedSum_;
  }
}

void RollingWMA::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  *this = RollingWMA(length);
}

void RollingWMA::clear() {
  bar_.clear();
  sum_ = 0.0;
  weightedSum_ = 0.0;
  value_.reset();
}

// ---- RollingVWMA ----

RollingVWMA::RollingVWMA(int length) : length_(clampLength(length)), priceVolume_(length_), volume_(length_) {}

// A bar without a volume weighs 1, so a series with no volumes at all gives the simple average.
// The product is tested as well as its factors, since two finite numbers can overflow when
// multiplied.
void RollingVWMA::add(const VolumeValueInput& input) {
  const double v = input.volume.value_or(1.0);
  const double pv = input.value * v;
  // Both sums skip the same bars.
  if (!std::isfinite(input.value) || !std::isfinite(v) || !std::isfinite(pv)) {
    // The gap is passed on as a NaN instead of being dropped here, so both sums still learn of a
    // new candle and commit the bar before it.
    priceVolume_.add(ValueInput{input.isNewCandle, kNaN});
    volume_.add(ValueInput{input.isNewCandle, kNaN});
    return;
  }
  priceVolume_.add(ValueInput{input.isNewCandle, pv});
  volume_.add(ValueInput{input.isNewCandle, v});
}

bool RollingVWMA::isInitialized() const {
  return priceVolume_.count() == movingAveragesToSize(length_) && volume_.count() == movingAveragesToSize(length_);
}

// No reading comes before both windows are full, nor for a window whose volumes add up to zero,
// where the division would have no meaning.
std::optional<double> RollingVWMA::currentValue() const {
  const auto pv = priceVolume_.currentValue();
  const auto v = volume_.currentValue();
  if (!pv || !v || !isInitialized() || *v == 0.0) return std::nullopt;
  return *pv / *v;
}

void RollingVWMA::reconfigure(const LengthConfig& config) {
  length_ = clampLength(config.length);
  priceVolume_.reconfigure(LengthConfig{length_});
  volume_.reconfigure(LengthConfig{length_});
}

void RollingVWMA::clear() {
  priceVolume_.clear();
  volume_.clear();
}

// ---- RollingALMA ----

RollingALMA::RollingALMA(int length, double offset, double sigma)
    : length_(clampLength(length)), offset_(offset), sigma_(sigma), bar_(movingAveragesToSize(length_)) {
  computeWeights();
}

// Weights follow a bell curve over positions 0 (oldest) to length - 1 (newest), with its peak at
// `m` and its width set by `s`. Length 9, offset 0.85 and sigma 6 give m = 6.8 and s = 1.5, so
// position 7 weighs most, about 0.99. The weights are not scaled to add up to 1; `computeValue`
// divides by `weightSum_`.
void RollingALMA::computeWeights() {
  const double m = offset_ * (length_ - 1);
  const double s = length_ / sigma_;
  weights_.assign(movingAveragesToSize(length_), 0.0);
  weightSum_ = 0.0;
  for (int i = 0; i < length_; ++i) {
    const double d = i - m;
    weights_[movingAveragesToSize(i)] = std::exp(-(d * d) / (2 * s * s));
    weightSum_ += weights_[movingAveragesToSize(i)];
  }
}

void RollingALMA::add(const ValueInput& input) {
  bar_.open(input.isNewCandle);
  bar_.hold(input.value);
  computeValue();
}

// Walks the window anew on each call, as the weights don't slide with the values and no running
// sum would serve.
void RollingALMA::computeValue() {
  if (!bar_.pending() || count() != movingAveragesToSize(length_)) {
    value_.reset();
    return;
  }
  // Oldest to newest: the newest length - 1 committed values, then the newest bar.
  const std::size_t n = movingAveragesToSize(length_);
  double total = 0.0;
  const rolling_detail::ValueRing& window = bar_.ring();
  // `fromNewest(0)` is the last committed value, so the index runs down to it: with length 4, i =
  // 0, 1, 2 read 2, 1, 0, and the forming value takes the last weight.
  for (std::size_t i = 0; i + 1 < n; ++i) total += weights_[i] * window.fromNewest(n - 2 - i);
  total += weights_[n - 1] * bar_.pendingValue();
  value_ = total / weightSum_;
}

void RollingALMA::reconfigure(const AlmaConfig& config) {
  const int length = clampLength(config.length);
  // NaN parameters compare unequal and so count as changed.
  const bool changed = length != length_ || config.offset != offset_ || config.sigma != sigma_;
  if (!changed) return;
  // `length_` and the ring come first, then the weights, which are sized by `length_`, and the
  // value last, as it reads both. A change of offset or sigma alone keeps the window and gives a
  // new reading without waiting for an input.
  if (length != length_) {
    length_ = length;
    bar_.ring().resize(movingAveragesToSize(length));
  }
  offset_ = config.offset;
  sigma_ = config.sigma;
  computeWeights();
  computeValue();
}

void RollingALMA::clear() {
  bar_.clear();
  value_.reset();
}

// ---- RollingLsma ----

RollingLsma::RollingLsma(int length, int offset)
    : length_(clampLength(length)),
      offset_(offset),
      bar_(movingAveragesToSize(length_)),
      fullSumIndexes_(static_cast<double>(length_ - 1) * length_ / 2),
      fullDenominator_(static_cast<double>(length_) *
                           (static_cast<double>(length_ - 1) * length_ * (2.0 * length_ - 1) / 6) -
                       fullSumIndexes_ * fullSumIndexes_) {}

// Fits a least-squares line through the window, positions counted from 0 at the oldest value, and
// reads it `offset_` bars before the newest. Two running sums suffice: the values, and the values
// times their positions.
void RollingLsma::add(const ValueInput& input) {
  bar_.open(input.isNewCandle, [this](double, bool resyncDue) { commitSums(resyncDue); });
  const double x = input.value;
  if (!std::isfinite(x)) {
    bar_.drop();
    value_.reset();
    return;
  }
  const rolling_detail::ValueRing& window = bar_.ring();
  const bool full = window.full();
  if (full) {
    const double f = window.oldest();
    // As the window slides, each remaining value moves down one position, which takes their sum
    // off once; the oldest sat at 0 and added nothing. With length 3 and 1, 2, 3 committed, the
    // sums are 6 and 8; a 4 gives 8 - (6 - 1) + 2*4 = 11, which is 0*2 + 1*3 + 2*4.
    currentSumIndexValues_ = sumIndexValues_ - (sumValues_ - f) + (length_ - 1) * x;
    currentSumValues_ = sumValues_ - f + x;
  } else {
    currentSumValues_ = sumValues_ + x;
    currentSumIndexValues_ = sumIndexValues_ + static_cast<double>(window.size()) * x;
  }
  bar_.hold(x);

  // The number of values in the fit. A window still filling has a line too, so readings start with
  // the first value; the constants worked out at construction hold just for the full length, and a
  // shorter fit derives its own.
  const double e = full ? length_ : static_cast<double>(window.size() + 1);
  double sx = fullSumIndexes_;
  double d = fullDenominator_;
  if (e < length_) {
    sx = e * (e - 1) / 2;
    d = e * (e * (e - 1) * (2 * e - 1) / 6) - sx * sx;
  }
  // A single value, whether the first one or a window of length 1, has no slope and would divide
  // by zero, so it is its own reading.
  if (d == 0.0) {
    value_ = x;
    return;
  }
  // For 2, 3, 4 the sums are 9 and 11, sx is 3 and d is 6: the slope is (33 - 27) / 6 = 1, the
  // intercept (9 - 3) / 3 = 2, and with offset 0 the reading is 2 + 1*2 = 4.
  const double slope = (currentSumIndexValues_ * e - sx * currentSumValues_) / d;
  const double intercept = (currentSumValues_ - sx * slope) / e;
  value_ = intercept + slope * (e - 1 - offset_);
}

void RollingLsma::commitSums(bool resyncDue) {
  if (resyncDue) {
    rolling_detail::indexWeightedSums(bar_.ring(), sumValues_, sumIndexValues_);
  } else {
    sumValues_ = currentSumValues_;
    sumIndexValues_ = currentSumIndexValues_;
  }
}

void RollingLsma::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  *this = RollingLsma(length, offset_);
}

void RollingLsma::clear() {
  bar_.clear();
  sumValues_ = 0.0;
  sumIndexValues_ = 0.0;
  value_.reset();
}

// ---- RollingTenkan ----

RollingTenkan::RollingTenkan(int length)
    : length_(clampLength(length)),
      bar_(movingAveragesToSize(length_)),
      highest_(movingAveragesToSize(length_ - 1)),
      lowest_(movingAveragesToSize(length_ - 1)) {}

// Gives the midpoint of the window's highest and lowest values. The two extremes cover just the
// committed values, at most length - 1 of them, and the forming one joins through `with`, so a
// tick never has to be taken back out of them.
void RollingTenkan::add(const ValueInput& input) {
  bar_.open(input.isNewCandle, [this](double committed, bool) {
    highest_.push(committed);
    lowest_.push(committed);
  });
  const double x = input.value;
  bar_.hold(x);
  if (!bar_.pending() || bar_.ring().size() + 1 < movingAveragesToSize(length_)) {
    value_.reset();
    return;
  }
  value_ = (highest_.with(x) + lowest_.with(x)) * 0.5;
}

// Refills both extremes from the ring, oldest first, as they would have been pushed. The ring can
// hold `length` values but the extremes cover one less: with length 5 and a full ring, positions 1
// to 4 go in and 0 is passed over.
void RollingTenkan::rebuildExtremes() {
  highest_ = rolling_detail::SlidingExtreme<rolling_detail::Greater>(movingAveragesToSize(length_ - 1));
  lowest_ = rolling_detail::SlidingExtreme<rolling_detail::Less>(movingAveragesToSize(length_ - 1));
  const rolling_detail::ValueRing& window = bar_.ring();
  const std::size_t k = std::min(window.size(), movingAveragesToSize(length_ - 1));
  for (std::size_t i = window.size() - k; i < window.size(); ++i) {
    highest_.push(window.fromOldest(i));
    lowest_.push(window.fromOldest(i));
  }
}

void RollingTenkan::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  // The ring must have its new size before the extremes are rebuilt from it. The reading stays
  // empty until the next input, since the forming value is not joined here.
  bar_.ring().resize(movingAveragesToSize(length));
  rebuildExtremes();
  value_.reset();
}

void RollingTenkan::clear() {
  bar_.clear();
  highest_.clear();
  lowest_.clear();
  value_.reset();
}

// ---- Seeded exponential averages ----

namespace rolling_detail {

// Gathers the first `period` values, whose simple mean starts the recursion: 2, 4, 6 with period 3
// start it at 4. The sum builds on the committed seed, so a replaced value is not counted twice,
// and a sum that is not finite marks a gap and leaves the seed untouched.
void SeededAverage::seed(double x) {
  const double sum = committedSeedSum_ + x;
  gap_ = !std::isfinite(sum);
  if (gap_) return;
  seedSum_ = sum;
  seedCount_ = committedSeedCount_ + 1;
  if (seedCount_ == period_) value_ = sum / period_;
}

// New parameters don't fit the old recursion, so the state is cleared with them.
void SeededAverage::reset(int period, double alpha) {
  period_ = period;
  alpha_ = alpha;
  oneMinusAlpha_ = 1.0 - alpha;
  clear();
}

void SeededAverage::clear() {
  committedValue_ = committedSeedSum_ = 0.0;
  committedSeedCount_ = 0;
  value_ = seedSum_ = 0.0;
  seedCount_ = 0;
  barOpen_ = false;
  // Before the first bar there is nothing to commit, which is the same state a gap leaves.
  gap_ = true;
}

}  // namespace rolling_detail

// ---- RollingMcGinley ----

RollingMcGinley::RollingMcGinley(const LengthConfig& config) : length_(clampLength(config.length)) {}

// `previous_` is the average up to the bar before and `current_` the forming bar's, so ticks of
// one bar all start from the same `previous_`. The first value is taken as it is.
void RollingMcGinley::add(const ValueInput& input) {
  if (input.isNewCandle || !barOpen_) {
    // A bar that ended on a gap commits nothing, even if an earlier tick of it had set `current_`.
    if (!gap_) previous_ = current_;
    barOpen_ = true;
  }
  const double x = input.value;
  double v = x;
  if (previous_) {
    const double p = *previous_;
    const double r = x / p;
    const double r2 = r * r;
    // The fourth power of the ratio slows the average when the input is above it and speeds it up
    // when below. With length 10 and p = 100, an input of 110 moves it up by 10 / 14.641, about
    // 0.68, while 90 moves it down by 10 / 6.561, about 1.52.
    v = p + (x - p) / (length_ * (r2 * r2));
  }
  // A non-finite input, or 0 / 0 after a previous value of 0, leaves the recursion where it was.
  gap_ = !std::isfinite(v);
  if (!gap_) current_ = v;
}

// Starts over even when the length is the same.
void RollingMcGinley::reconfigure(const LengthConfig& config) {
  length_ = clampLength(config.length);
  clear();
}

void RollingMcGinley::clear() {
  previous_.reset();
  current_.reset();
  barOpen_ = false;
  gap_ = true;
}

// ---- RollingDema ----

RollingDema::RollingDema(const LengthConfig& config) : ema1_(config.length), ema2_(config.length) {}

void RollingDema::add(const ValueInput& input) {
  ema1_.add(input);
  const auto e1 = ema1_.currentValue();
  // Until the first average has a value the second takes the raw input, so it fills from the first
  // bar on instead of waiting as the later stages of `RollingTEMA` do.
  ema2_.add(ValueInput{input.isNewCandle, e1 ? *e1 : input.value});
  const auto e2 = ema2_.currentValue();
  value_ = e1 && e2 ? std::optional<double>(2 * *e1 - *e2) : std::nullopt;
}

void RollingDema::clear() {
  ema1_.clear();
  ema2_.clear();
  value_.reset();
}

// ---- RollingTEMA ----

RollingTEMA::RollingTEMA(int length) : ema1_(length), ema2_(length), ema3_(length) {}

// Each later stage is fed just the readings of the one before, through a gate, so no raw input
// enters it. The gates have to hear of the new candle before the first pass or skip of that bar.
void RollingTEMA::add(const ValueInput& input) {
  if (input.isNewCandle) {
    gate2_.newBar();
    gate3_.newBar();
  }
  ema1_.add(input);
  const auto e1 = ema1_.currentValue();
  if (e1) {
    gate2_.pass(ema2_, *e1);
  } else {
    gate2_.skip(ema2_);
  }
  const auto e2 = gate2_.opened() ? ema2_.currentValue() : std::nullopt;
  if (e2) {
    gate3_.pass(ema3_, *e2);
  } else {
    gate3_.skip(ema3_);
  }
  const auto e3 = gate3_.opened() ? ema3_.currentValue() : std::nullopt;
  // All three stages must have a reading on this very bar. With 10, 9 and 8.5 the result is 3 *
  // (10 - 9) + 8.5 = 11.5.
  value_ = e1 && e2 && e3 ? std::optional<double>(3 * (*e1 - *e2) + *e3) : std::nullopt;
}

void RollingTEMA::reconfigure(const LengthConfig& config) {
  // With the same length the averages and gates carry on, and just the reading is emptied until
  // the next input.
  if (clampLength(config.length) != ema1_.period()) {
    ema1_.reconfigure(config);
    ema2_.reconfigure(config);
    ema3_.reconfigure(config);
    gate2_.reset();
    gate3_.reset();
  }
  value_.reset();
}

void RollingTEMA::clear() {
  ema1_.clear();
  ema2_.clear();
  ema3_.clear();
  gate2_.reset();
  gate3_.reset();
  value_.reset();
}

// ---- RollingTma ----

RollingTma::RollingTma(const LengthConfig& config)
    : sma1_((clampLength(config.length) + 1) / 2), sma2_(clampLength(config.length) / 2 + 1) {}

// An average of an average, whose two lengths add up to one more than the configured length, so
// together they span it: 10 splits into 5 and 6, and 9 into 5 and 5.
void RollingTma::add(const ValueInput& input) {
  sma1_.add(input);
  const auto s1 = sma1_.currentValue();
  // Raw inputs stand in until the first average is full, so readings come early: with length 10
  // the first is on bar 6, from four raw inputs and two averages.
  sma2_.add(ValueInput{input.isNewCandle, s1 ? *s1 : input.value});
  value_ = sma2_.currentValue();
}

void RollingTma::clear() {
  sma1_.clear();
  sma2_.clear();
  value_.reset();
}

// ---- RollingZema ----

RollingZema::RollingZema() : ema1_(30), ema2_(30) {}

void RollingZema::add(const ValueInput& input) {
  // Both averages would ignore a replacement before any new bar; the bar count does not move.
  if (!input.isNewCandle && !barOpen_) return;
  if (input.isNewCandle) {
    // A bar is counted when the next one opens and only if its last input was finite. A tick can
    // therefore turn a bar into a gap and back without disturbing the count.
    if (counted_) ++committedBars_;
    counted_ = false;
    barOpen_ = true;
  }
  const double x = input.value;
  if (!std::isfinite(x)) {
    counted_ = false;
    ema1_.add(ValueInput{input.isNewCandle, kNaN});
    ema2_.add(ValueInput{input.isNewCandle, kNaN});
    value_.reset();
    return;
  }
  counted_ = true;
  const std::int64_t bars = committedBars_ + 1;
  ema1_.add(input);
  const auto e1 = ema1_.currentValue();
  const double v = e1 ? *e1 : 0.0;
  // The second average is fed zeros before bar `length_`, and the first average's value from there
  // on. With length 3, bars 1 and 2 give it 0, bar 3 the first average, and bar 4 has the first
  // reading.
  ema2_.add(ValueInput{input.isNewCandle, bars < length_ ? 0.0 : v});
  const auto e2 = ema2_.currentValue();
  value_ = bars > length_ && e1 && e2 ? std::optional<double>(v + (v - *e2)) : std::nullopt;
}

void RollingZema::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  // The bar count restarts with the averages, as it decides when zeros are fed and when readings
  // begin.
  length_ = length;
  ema1_.reconfigure(LengthConfig{length});
  ema2_.reconfigure(LengthConfig{length});
  committedBars_ = 0;
  counted_ = false;
  barOpen_ = false;
  value_.reset();
}

void RollingZema::clear() {
  ema1_.clear();
  ema2_.clear();
  committedBars_ = 0;
  counted_ = false;
  barOpen_ = false;
  value_.reset();
}

// ---- RollingZlsma ----

RollingZlsma::RollingZlsma() : lsma1_(32, 0), lsma2_(32, 0) {}

void RollingZlsma::add(const ValueInput& input) {
  if (!input.isNewCandle && !barOpen_) {
    // The first average takes it as its first value; the bar count does not move.
    lsma1_.add(input);
    value_.reset();
    return;
  }
  if (input.isNewCandle) {
    if (counted_) ++committedBars_;
    counted_ = false;
    barOpen_ = true;
    gate2_.newBar();
  }
  const double x = input.value;
  if (!std::isfinite(x)) {
    counted_ = false;
    // The first average still hears of the candle, so it commits the bar before; the gate is told
    // that the second has no value for this bar.
    lsma1_.add(ValueInput{input.isNewCandle, kNaN});
    gate2_.skip(lsma2_);
    value_.reset();
    return;
  }
  counted_ = true;
  const std::int64_t bars = committedBars_ + 1;
  lsma1_.add(input);
  const auto l1 = lsma1_.currentValue();
  const double a = l1 ? *l1 : 0.0;
  double b = 0.0;
  // `offset_` holds the second average back by that many counted bars: with offset 2, bars 1 and 2
  // are skipped and bar 3 is the first it takes. Both averages were built with an offset of 0, so
  // their lines are read at the newest bar.
  if (bars > offset_) {
    gate2_.pass(lsma2_, a);
    const auto l2 = lsma2_.currentValue();
    b = l2 ? *l2 : 0.0;
  } else {
    gate2_.skip(lsma2_);
  }
  // The first reading comes one bar after the second average could have taken `length_` values: on
  // bar 33 with length 32 and offset 0.
  value_ = bars > static_cast<std::int64_t>(length_) + offset_ ? std::optional<double>(a + (a - b)) : std::nullopt;
}

void RollingZlsma::reconfigure(const ZlsmaConfig& config) {
  // Stored ahead of the early return, so a change of offset alone applies from the next input
  // without a restart.
  offset_ = config.offset;
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  lsma1_.reconfigure(LengthConfig{length});
  lsma2_.reconfigure(LengthConfig{length});
  gate2_.reset();
  committedBars_ = 0;
  counted_ = false;
  barOpen_ = false;
  value_.reset();
}

void RollingZlsma::clear() {
  lsma1_.clear();
  lsma2_.clear();
  gate2_.reset();
  committedBars_ = 0;
  counted_ = false;
  barOpen_ = false;
  value_.reset();
}

// ---- Hull averages ----

namespace {

// Integer division gives 0 for the shortest lengths, hence the floor of 1.
int halfLength(int n) { return std::max(n / 2, 1); }
int thirdLength(int n) { return std::max(n / 3, 1); }
// Rounds to the nearest whole number: 20 gives 4 and 21 gives 5.
int rootLength(int n) { return std::max(static_cast<int>(std::lround(std::sqrt(static_cast<double>(n)))), 1); }

}  // namespace

template <class Average>
RollingHullAverage<Average>::RollingHullAverage(int length)
    : length_(clampLength(length)),
      smoothLength_(rootLength(length_)),
      half_(halfLength(length_)),
      full_(length_),
      smooth_(smoothLength_) {}

template <class Average>
void RollingHullAverage<Average>::add(const ValueInput& input) {
  // The gate is told of the candle first, since the smoothing stage may get its first value of
  // this bar from a later tick, and the gate then has to present that tick as a new bar.
  if (input.isNewCandle) gate_.newBar();
  if constexpr (std::is_same_v<Average, RollingWMA>) {
    // The three weighted averages inline: out of line, each add would wait on the one before.
    half_.addHere(input);
    full_.addHere(input);
    const auto h = half_.currentValue();
    const auto f = full_.currentValue();
    if (h && f) {
      // Twice the short average less the long one leans towards recent values. With weighted
      // averages of length 16 this starts on bar 16, and the smoothing over 4 has its first value
      // on bar 19.
      smooth_.addHere(gate_.take(2 * *h - *f));
    } else if (gate_.opened()) {
      // A value given to the smoothing stage earlier in this bar is taken back by replacing it
      // with a NaN; if none was given, there is nothing to undo.
      smooth_.addHere(ValueInput{false, kNaN});
    }
  } else {
    half_.add(input);
    full_.add(input);
    const auto h = half_.currentValue();
    const auto f = full_.currentValue();
    if (h && f) {
      gate_.pass(smooth_, 2 * *h - *f);
    } else {
      gate_.skip(smooth_);
    }
  }
}

template <class Average>
std::optional<double> RollingHullAverage<Average>::currentValue() const {
  return gate_.opened() ? smooth_.currentValue() : std::nullopt;
}

template <class Average>
void RollingHullAverage<Average>::reconfigure(const LengthConfig& config) {
  length_ = clampLength(config.length);
  half_.reconfigure(LengthConfig{halfLength(length_)});
  full_.reconfigure(LengthConfig{length_});
  // The smoothing stage restarts only when its own length changes: going from 16 to 18 keeps it at
  // 4, so it and the gate carry on while the other two take new lengths.
  if (smoothLength_ != rootLength(length_)) {
    smoothLength_ = rootLength(length_);
    smooth_.reconfigure(LengthConfig{smoothLength_});
    gate_.reset();
  }
}

template <class Average>
void RollingHullAverage<Average>::clear() {
  half_.clear();
  full_.clear();
  smooth_.clear();
  gate_.reset();
}

// The template's members are defined in this source file, so a further kind of average needs its
// own line here to link.
template class RollingHullAverage<RollingWMA>;
template class RollingHullAverage<RollingEMA>;

RollingTHMA::RollingTHMA(int length)
    : length_(clampLength(length)),
      third_(thirdLength(length_)),
      half_(halfLength(length_)),
      full_(length_),
      smooth_(length_) {}

void RollingTHMA::add(const ValueInput& input) {
  if (input.isNewCandle) gate_.newBar();
  third_.add(input);
  half_.add(input);
  full_.add(input);
  const auto t = third_.currentValue();
  const auto h = half_.currentValue();
  const auto f = full_.currentValue();
  if (t && h && f) {
    // The factors 3, -1 and -1 add up to 1, so a flat series comes out unchanged.
    gate_.pass(smooth_, 3 * *t - *h - *f);
  } else {
    gate_.skip(smooth_);
  }
}

std::optional<double> RollingTHMA::currentValue() const {
  return gate_.opened() ? smooth_.currentValue() : std::nullopt;
}

void RollingTHMA::reconfigure(const LengthConfig& config) {
  length_ = clampLength(config.length);
  third_.reconfigure(LengthConfig{thirdLength(length_)});
  half_.reconfigure(LengthConfig{halfLength(length_)});
  full_.reconfigure(LengthConfig{length_});
  // Unlike the Hull average, the smoothing runs over the full length, so any change of length
  // restarts it and its gate.
  if (smooth_.length() != length_) {
    smooth_.reconfigure(LengthConfig{length_});
    gate_.reset();
  }
}

void RollingTHMA::clear() {
  third_.clear();
  half_.clear();
  full_.clear();
  smooth_.clear();
  gate_.reset();
}

// ---- Smoothing kinds without a window average of their own ----

void RollingIdentity::add(const ValueInput& input) {
  // Nothing is carried between bars, so a new candle and a replacement are treated alike.
  value_ = std::isfinite(input.value) ? std::optional<double>(input.value) : std::nullopt;
}

void RollingSwma::add(const ValueInput& input) {
  bar_.open(input.isNewCandle);
  const double x = input.value;
  bar_.hold(x);
  const rolling_detail::ValueRing& window = bar_.ring();
  if (!bar_.pending() || !window.full()) {
    value_.reset();
    return;
  }
  // Fixed weights 1, 2, 2, 1 over three committed values and the forming one: 1, 2, 3, 4 give (1 +
  // 4 + 6 + 4) / 6 = 2.5.
  value_ = (window.fromNewest(2) + 2 * window.fromNewest(1) + 2 * window.fromNewest(0) + x) / 6;
}

void RollingSwma::clear() {
  bar_.clear();
  value_.reset();
}

}  // namespace zedevid
