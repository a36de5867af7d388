/*
 * Computes six adaptive averages bar by bar, where the newest bar may be updated many times before
 * it closes. An `add` that starts a bar first folds the finished bar into the committed state,
 * then works the new value out from that state alone, so repeated updates replace each other. The
 * gap flag (`pending_` in the Kijun class) links the two steps: an update that fails marks the
 * bar, and the next bar then skips the fold. Two classes also feed sliding windows or rings in a
 * `commit` method, and the first average has a packed path that must match its scalar one bit for
 * bit.
 */
#include "domain/indicators/rolling/adaptive_moving_averages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace zedevid {

namespace {

std::size_t toSize(int n) { return static_cast<std::size_t>(n); }

}  // namespace

// ---- RollingJma ----

RollingJma::RollingJma(const JmaConfig& config) : config_(config) {
  config_.length = clampLength(config.length);
  // Maps phase -100..100 linearly to 0.5..2.5 (0 gives 1.5); the outer branches hold the end
  // values, so there is no jump at either limit.
  if (config_.phase < -100) {
    phaseRatio_ = 0.5;
  } else if (config_.phase > 100) {
    phaseRatio_ = 2.5;
  } else {
    phaseRatio_ = config_.phase / 100.0 + 1.5;
  }
  // Length 7 gives 2.7 / 4.7 = 0.574, and power 2 then makes alpha_ 0.330. Length 1 gives 0, and
  // with a positive power the output simply follows the input.
  beta_ = 0.45 * (config_.length - 1) / (0.45 * (config_.length - 1) + 2);
  alpha_ = std::pow(beta_, config_.power);
  oneMinusAlphaSq_ = (1 - alpha_) * (1 - alpha_);
  alphaSq_ = alpha_ * alpha_;
}

// On an empty state the fallbacks make e0 equal x, and e1 and e2 zero, so the first reading is the
// first input, up to rounding. The order of operations matters: `PairRun::step` repeats it and has
// to round the same way.
inline bool RollingJma::step(const State& p, double x, double alpha, double beta, double phaseRatio, double oneMinusAlphaSq,
                             double alphaSq, State& next) {
  const double e0 = (1 - alpha) * x + alpha * p.e0.value_or(x);
  const double e1 = (x - e0) * (1 - beta) + beta * p.e1.value_or(0.0);
  const double previousOutput = p.output.value_or(x);
  const double e2 = (phaseRatio * e1 + e0 - previousOutput) * oneMinusAlphaSq + alphaSq * p.e2.value_or(0.0);
  const double output = previousOutput + e2;
  // All four values are tested before `next` is written, so a failed step can never leave it half
  // updated.
  if (!(std::isfinite(e0) && std::isfinite(e1) && std::isfinite(e2) && std::isfinite(output))) return false;
  next = State{e0, e1, e2, output};
  return true;
}

void RollingJma::add(const ValueInput& input) {
  if (input.isNewCandle || !barOpen_) {
    // After a gap, current_ may still hold a result from an earlier update of the same bar.
    // Skipping the copy drops that bar as a whole.
    if (!gap_) committed_ = current_;
    barOpen_ = true;
  }
  gap_ = !step(committed_, input.value, alpha_, beta_, phaseRatio_, oneMinusAlphaSq_, alphaSq_, current_);
}

// A working copy of one average's coefficients and state for a batch. Nothing reaches the average
// itself until `store`, so a lane must be stored once its run ends.
struct RollingJma::Lane {
  explicit Lane(const RollingJma& j)
      : alpha(j.alpha_),
        beta(j.beta_),
        phaseRatio(j.phaseRatio_),
        oneMinusAlphaSq(j.oneMinusAlphaSq_),
        alphaSq(j.alphaSq_),
        committed(j.committed_),
        current(j.current_),
        gap(j.gap_) {}

  // `add` of a new bar, the same operations in the same order; gives the reading after it.
  [[gnu::always_inline]] RollingReading<double> step(double x) {
    if (!gap) committed = current;
    gap = !RollingJma::step(committed, x, alpha, beta, phaseRatio, oneMinusAlphaSq, alphaSq, current);
    // Reading the output without a check is fine here because a taken step fills all four values.
    return gap ? RollingReading<double>{0.0, false} : RollingReading<double>{*current.output, true};
  }
  // Two lanes' whole states side by side, one lane in each half: once the state a step starts from
  // has all its values none of the fallbacks apply, and each packed operation rounds each half as
  // the scalar one would, so a pair of steps costs about one.
  typedef double Pair __attribute__((vector_size(16)));
  // Comparing two Pairs gives 64-bit integers per half, -1 (all bits set) where true and 0 where
  // false.
  typedef std::int64_t PairMask __attribute__((vector_size(16)));
  struct Whole {
    Pair e0;
    Pair e1;
    Pair e2;
    Pair output;
  };
  // Casts between vectors of one size keep the bits, so the masks select whole doubles: a half
  // with -1 takes `stepped`, a half with 0 keeps `held`.
  static Pair pick(PairMask taken, Pair stepped, Pair held) {
    return (Pair)(((PairMask)stepped & taken) | ((PairMask)held & ~taken));
  }
  // A run of both lanes from states whose last step was taken: `base` is then each one's committed
  // and current state after a gap, and what its next step starts from.
  struct PairRun {
    // Both lanes must have gap false, since the four current values are read without fallbacks. A
    // gap flag turns false only through a taken step, which fills them.
    PairRun(const Lane& a, const Lane& b)
        : oneMinusAlpha{1 - a.alpha, 1 - b.alpha},
          alpha{a.alpha, b.alpha},
          oneMinusBeta{1 - a.beta, 1 - b.beta},
          beta{a.beta, b.beta},
          phaseRatio{a.phaseRatio, b.phaseRatio},
          oneMinusAlphaSq{a.oneMinusAlphaSq, b.oneMinusAlphaSq},
          alphaSq{a.alphaSq, b.alphaSq},
          base{Pair{*a.current.e0, *b.current.e0}, Pair{*a.current.e1, *b.current.e1},
               Pair{*a.current.e2, *b.current.e2}, Pair{*a.current.output, *b.current.output}} {}

    // The step of both lanes, the same operations in the same order as `RollingJma::step`; gives
    // where it was taken. The output is finite only when every value is (a non-finite one carries
    // through each later sum and product), so it is the one test.
    [[gnu::always_inline]] PairMask step(Pair x, RollingReading<double>& ra, RollingReading<double>& rb) {
      const Pair e0 = oneMinusAlpha * x + alpha * base.e0;
      const Pair e1 = (x - e0) * oneMinusBeta + beta * base.e1;
      const Pair e2 = (phaseRatio * e1 + e0 - base.output) * oneMinusAlphaSq + alphaSq * base.e2;
      const Pair output = base.output + e2;
      // Infinity minus infinity is NaN as well, and NaN never equals itself, so one subtraction
      // and one comparison test both halves. This relies on IEEE rules; a build with fast-math
      // options may assume NaN away.
      const Pair z = output - output;  // 0 where finite, NaN elsewhere
      const PairMask taken = (PairMask)(z == z);
      if (taken[0] & taken[1]) [[likely]] {
        base = Whole{e0, e1, e2, output};
        ra = RollingReading<double>{output[0], true};
        rb = RollingReading<double>{output[1], true};
        return taken;
      }
      // A half that failed keeps its old base while the other moves on, so a gap in one lane does
      // not disturb its neighbour.
      base = Whole{pick(taken, e0, base.e0), pick(taken, e1, base.e1), pick(taken, e2, base.e2),
                   pick(taken, output, base.output)};
      ra = taken[0] ? RollingReading<double>{output[0], true} : RollingReading<double>{0.0, false};
      rb = taken[1] ? RollingReading<double>{output[1], true} : RollingReading<double>{0.0, false};
      return taken;
    }
    // The last bar of the run, leaving each lane as `add` of each bar would have.
    [[gnu::always_inline]] void last(Pair x, RollingReading<double>& ra, RollingReading<double>& rb, Lane& a,
                                     Lane& b) {
      // The state before the final step has to be saved, because it becomes the committed state
      // from which later updates of that still open bar are recomputed.
      const Whole before = base;
      const PairMask taken = step(x, ra, rb);
      a.endRun(before, base, 0, taken[0] != 0);
      b.endRun(before, base, 1, taken[1] != 0);
    }

    Pair oneMinusAlpha;
    Pair alpha;
    Pair oneMinusBeta;
    Pair beta;
    Pair phaseRatio;
    Pair oneMinusAlphaSq;
    Pair alphaSq;
    Whole base;
  };
  // After a run's last step from `before` to `after`, half `k` of each.
  void endRun(const Whole& before, const Whole& after, int k, bool taken) {
    committed = State{before.e0[k], before.e1[k], before.e2[k], before.output[k]};
    current = State{after.e0[k], after.e1[k], after.e2[k], after.output[k]};
    gap = !taken;
  }

  void store(RollingJma& j) const {
    j.committed_ = committed;
    j.current_ = current;
    j.gap_ = gap;
    // The last bar of the batch stays open, so an `add` without isNewCandle revises it instead of
    // starting another.
    j.barOpen_ = true;
  }

  double alpha;
  double beta;
  double phaseRatio;
  double oneMinusAlphaSq;
  double alphaSq;
  State committed;
  State current;
  bool gap;
};

// `a` and `b` must be different objects: each lane is a separate copy, and the second `store`
// would overwrite the first.
void RollingJma::addNewBarsSideBySide(RollingJma& a, const double* xa, RollingReading<double>* ra, RollingJma& b,
                                      const double* xb, RollingReading<double>* rb, std::size_t count) {
  // Returning before `store` matters, as it would mark a bar open although none was added.
  if (count == 0) return;
  Lane la(a);
  Lane lb(b);
  std::size_t i = 0;
  // Until both have taken a step their fallbacks may apply and a gap may have left the committed
  // state behind the current one.
  for (; i < count && (la.gap || lb.gap); ++i) {
    ra[i] = la.step(xa[i]);
    rb[i] = lb.step(xb[i]);
  }
  if (i < count) {
    Lane::PairRun run(la, lb);
    // Stops one bar early because only `last` writes the state back to the lanes. With count 5 and
    // one bar done above, this loop takes bars 1 to 3 and `last` takes bar 4.
    for (; i + 1 < count; ++i) run.step(Lane::Pair{xa[i], xb[i]}, ra[i], rb[i]);
    run.last(Lane::Pair{xa[i], xb[i]}, ra[i], rb[i], la, lb);
  }
  la.store(a);
  lb.store(b);
}

void RollingJma::clear() {
  committed_ = State{};
  current_ = State{};
  barOpen_ = false;
  gap_ = true;
}

// ---- RollingEdsma ----

RollingEdsma::RollingEdsma(const EdsmaConfig& config) : config_(config), smoothed_(toSize(clampLength(config.length))) {
  config_.length = clampLength(config.length);
  config_.ssfLength = clampLength(config.ssfLength);
  const double pi = std::numbers::pi;
  const double len = config_.ssfLength;
  // In both branches c1_ is what remains after the other coefficients, so they sum to 1. With
  // ssfLength 20 and two poles, c2_ is about 1.562, c3_ -0.641 and c1_ 0.079.
  if (config_.ssfPoles == 2) {
    const double a = std::exp(-std::numbers::sqrt2 * pi / len);
    c2_ = 2 * a * std::cos(std::numbers::sqrt2 * pi / len);
    c3_ = -(a * a);
    c1_ = 1 - c2_ - c3_;
    c4_ = 0.0;
  } else {
    const double a = std::exp(-pi / len);
    const double b = 2 * a * std::cos(1.738 * pi / len);
    const double c = a * a;
    c2_ = b + c;
    c3_ = -(b * c + c);
    c4_ = c * c;
    c1_ = 1 - c2_ - c3_ - c4_;
  }
}

void RollingEdsma::add(const ValueInput& input) {
  if (input.isNewCandle || !barOpen_) {
    commit();
    barOpen_ = true;
  }
  const double x = input.value;
  const std::size_t n = inputs_.size();
  // Inputs that do not exist yet are replaced by the current one, which makes z0 zero on the first
  // bar.
  const double x1 = n >= 1 ? inputs_.fromNewest(0) : x;
  const double x2 = n >= 2 ? inputs_.fromNewest(1) : x;
  const double x3 = n >= 3 ? inputs_.fromNewest(2) : x;
  // Mean of two differences taken two bars apart: inputs 4, 3, 2, 1 from newest to oldest give ((4
  // - 2) + (3 - 1)) / 2 = 2. A constant input gives 0.
  const double z0 = ((x - x2) + (x1 - x3)) / 2;
  double f = c1_ * z0 + c2_ * smoothed1_ + c3_ * smoothed2_;
  if (config_.ssfPoles != 2) f += c4_ * smoothed3_;

  // Deviation of the newest length - 1 committed smoother values and f, oldest first.
  const std::size_t k = std::min(smoothed_.size() + 1, toSize(config_.length));
  // The open bar's f takes one of the k places. With length 5 and five stored values, k is 5 and
  // first is 1, so the oldest is left out; with three stored, k is 4 and first is 0.
  const std::size_t first = smoothed_.size() - (k - 1);
  double sum = 0.0;
  for (std::size_t i = first; i < smoothed_.size(); ++i) sum += smoothed_.fromOldest(i);
  sum += f;
  const double mean = sum / static_cast<double>(k);
  double squares = 0.0;
  for (std::size_t i = first; i < smoothed_.size(); ++i) {
    const double d = smoothed_.fromOldest(i) - mean;
    squares += d * d;
  }
  squares += (f - mean) * (f - mean);
  const double deviation = std::sqrt(squares / static_cast<double>(k));

  // With a single value, or with equal ones, the deviation is 0. Scaling to 0 avoids the division
  // and makes alpha 0, so the output holds its previous value.
  const double scaled = deviation == 0.0 ? 0.0 : f / deviation;
  // At length 20 a scaled value of 1.2 gives 1.2 * 5 / 20 = 0.3; the sign of f plays no part.
  const double alpha = std::abs(scaled) * 5 / config_.length;
  const double output = alpha * x + (1 - alpha) * previousOutput_.value_or(x);
  gap_ = !(std::isfinite(f) && std::isfinite(output));
  if (gap_) return;
  input_ = x;
  smoothedNow_ = f;
  output_ = output;
}

void RollingEdsma::commit() {
  if (gap_) return;
  // Marks the bar as consumed, so the same values cannot be pushed twice; `add` sets the flag anew
  // once it has a result.
  gap_ = true;
  inputs_.push(input_);
  smoothed_.push(smoothedNow_);
  // Shift from the oldest down, or a value would be overwritten before it is passed on.
  smoothed3_ = smoothed2_;
  smoothed2_ = smoothed1_;
  smoothed1_ = smoothedNow_;
  previousOutput_ = output_;
}

void RollingEdsma::clear() {
  inputs_.clear();
  smoothed_.clear();
  smoothed1_ = smoothed2_ = smoothed3_ = 0.0;
  previousOutput_.reset();
  output_.reset();
  barOpen_ = false;
  // input_ and smoothedNow_ keep their old values, and this flag is what stops the next `commit`
  // from pushing them.
  gap_ = true;
}

// ---- RollingKijunV2 ----

namespace {

int conversionLengthOf(int length, int kidiv) {
  // Rounds to nearest with halves away from zero: 9 / 2 gives 5. A result of 0, as from 1 / 4, is
  // raised to 1 so that the window size derived from it is not negative.
  const double r = std::round(static_cast<double>(length) / clampLength(kidiv));
  return std::max(static_cast<int>(r), 1);
}

}  // namespace

// The windows are one bar shorter than their lengths because the open bar is supplied through
// `with` on each update and pushed only in `commit`.
RollingKijunV2::RollingKijunV2(const KijunV2Config& config)
    : length_(clampLength(config.length)),
      conversionLength_(conversionLengthOf(length_, config.kidiv)),
      highsK_(toSize(length_ - 1)),
      lowsK_(toSize(length_ - 1)),
      highsC_(toSize(conversionLength_ - 1)),
      lowsC_(toSize(conversionLength_ - 1)) {}

void RollingKijunV2::add(const HighLowInput& input) {
  if (input.isNewCandle || !barOpen_) {
    commit();
    barOpen_ = true;
  }
  pending_ = std::isfinite(input.high) && std::isfinite(input.low);
  pendingHigh_ = input.high;
  pendingLow_ = input.low;
  // The open bar counts towards the length, so with length 26 the first value comes with 25
  // committed bars. Bars with a non-finite price are never committed and do not count.
  if (!pending_ || committedBars_ + 1 < length_) {
    value_.reset();
    return;
  }
  // Each line is the midpoint of its window's range. A long window of 100 to 110 gives 105, a
  // short one of 104 to 110 gives 107, and the result is 106.
  const double baseline = (highsK_.with(input.high) + lowsK_.with(input.low)) / 2;
  const double conversion = (highsC_.with(input.high) + lowsC_.with(input.low)) / 2;
  value_ = (baseline + conversion) / 2;
}

void RollingKijunV2::commit() {
  if (!pending_) return;
  pending_ = false;
  highsK_.push(pendingHigh_);
  lowsK_.push(pendingLow_);
  highsC_.push(pendingHigh_);
  lowsC_.push(pendingLow_);
  ++committedBars_;
}

void RollingKijunV2::clear() {
  highsK_.clear();
  lowsK_.clear();
  highsC_.clear();
  lowsC_.clear();
  committedBars_ = 0;
  barOpen_ = false;
  pending_ = false;
  value_.reset();
}

// ---- RollingTrama ----

RollingTrama::RollingTrama(int length)
    : length_(clampLength(length)), highest_(length_), lowest_(length_), hits_(length_) {}

void RollingTrama::add(const HighLowCloseInput& input) {
  if (input.isNewCandle || !barOpen_) {
    if (!gap_) committed_ = current_;
    barOpen_ = true;
    // Announced once per bar, before this bar's `skip` or `pass` on the same gate.
    hitsGate_.newBar();
  }
  const bool isNew = input.isNewCandle;
  if (!std::isfinite(input.close) || !std::isfinite(input.high) || !std::isfinite(input.low)) {
    // The windows still receive the unusable bar, with its new-candle flag, so they are fed on
    // every update just as the gate is.
    highest_.add(ValueInput{isNew, kNaN});
    lowest_.add(ValueInput{isNew, kNaN});
    hitsGate_.skip(hits_);
    gap_ = true;
    return;
  }
  gap_ = false;
  // Discards what an earlier update of this bar wrote, so the early return below shows the
  // committed output.
  current_ = committed_;
  highest_.add(ValueInput{isNew, input.high});
  lowest_.add(ValueInput{isNew, input.low});
  if (!highest_.isInitialized() || !lowest_.isInitialized()) {
    // The output keeps its value while the windows fill.
    hitsGate_.skip(hits_);
    return;
  }
  const double hh = *highest_.currentValue();
  const double ll = *lowest_.currentValue();
  std::optional<double> output = committed_.output;
  // The first bar with full windows has no earlier extremes to compare with, so it yields no hit
  // or miss and starts the output at its close.
  if (!committed_.highest || !committed_.lowest) {
    hitsGate_.skip(hits_);
    output = input.close;
  } else {
    // Only a range that widens counts. If an old high leaves the window and hh falls, that is not
    // a hit.
    const bool hit = hh - *committed_.highest > 0 || ll - *committed_.lowest < 0;
    hitsGate_.pass(hits_, hit ? 1.0 : 0.0);
    if (const auto tc = hits_.currentValue()) {
      const double p = committed_.output.value_or(input.close);
      // Squaring damps quiet phases: 3 hits in 10 bars give tc 0.3 and a weight of 0.09, so p 100
      // and close 110 move the output to 100.9.
      output = p + *tc * *tc * (input.close - p);
    }
  }
  current_ = State{hh, ll, output};
}

void RollingTrama::reconfigure(int length) {
  length = clampLength(length);
  // An unchanged length keeps all state; a changed one starts over, since old hits and extremes
  // belong to another window.
  if (length == length_) return;
  length_ = length;
  highest_.reconfigure(LengthConfig{length});
  lowest_.reconfigure(LengthConfig{length});
  hits_.reconfigure(LengthConfig{length});
  clear();
}

void RollingTrama::clear() {
  highest_.clear();
  lowest_.clear();
  hits_.clear();
  hitsGate_.reset();
  committed_ = State{};
  current_ = State{};
  barOpen_ = false;
  gap_ = true;
}

// ---- RollingVama ----

RollingVama::RollingVama(const VamaConfig& config)
    : config_{clampLength(config.length), clampLength(config.volatilityLookback)},
      alpha_(2.0 / (config_.length + 1)),
      ups_(toSize(config_.volatilityLookback - 1)),
      downs_(toSize(config_.volatilityLookback - 1)) {}

void RollingVama::add(const ValueInput& input) {
  if (input.isNewCandle || !barOpen_) {
    commit();
    barOpen_ = true;
  }
  const double x = input.value;
  // On the first bar the middle is x itself, so d is 0, up to rounding.
  const double middle = alpha_ * x + (1 - alpha_) * previousMiddle_.value_or(x);
  const double d = x - middle;
  const double up = ups_.with(d);
  const double down = downs_.with(d);
  // Shifts the middle by the mean of the largest and smallest deviation. With alpha 0.2, previous
  // middle 100 and x 110, the middle is 102 and d is 8; if the smallest is -2, the output is 102 +
  // 3 = 105.
  const double output = middle + (up + down) / 2;
  gap_ = !(std::isfinite(middle) && std::isfinite(output));
  if (gap_) return;
  middle_ = middle;
  deviation_ = d;
  output_ = output;
}

void RollingVama::commit() {
  // A bar whose last update failed is left out of both windows and the middle, even if an earlier
  // update of it succeeded.
  if (gap_) return;
  gap_ = true;
  ups_.push(deviation_);
  downs_.push(deviation_);
  previousMiddle_ = middle_;
}

void RollingVama::clear() {
  ups_.clear();
  downs_.clear();
  previousMiddle_.reset();
  output_.reset();
  barOpen_ = false;
  gap_ = true;
}

// ---- RollingModularFilter ----

RollingModularFilter::RollingModularFilter(const ModularFilterConfig& config)
    : config_(config), alpha_(2.0 / (clampLength(config.length) + 1)) {
  config_.length = clampLength(config.length);
}

void RollingModularFilter::add(const ValueInput& input) {
  if (input.isNewCandle || !barOpen_) {
    if (!gap_) committed_ = current_;
    barOpen_ = true;
  }
  const double x = input.value;
  const State& p = committed_;
  // Feedback uses the committed output, not the one from an earlier update of this bar; without
  // one, s is x.
  const double s = config_.feedback ? config_.z * x + (1 - config_.z) * p.output.value_or(x) : x;
  double upper = alpha_ * s + (1 - alpha_) * p.upper.value_or(x);
  // The band jumps to s at once but falls back gradually. With alpha 0.2 and upper 100, s 110 sets
  // it to 110, while s 90 lowers it to 98. The lower band mirrors this.
  if (s > upper) upper = s;
  double lower = alpha_ * s + (1 - alpha_) * p.lower.value_or(x);
  if (s < lower) lower = s;
  // Exact comparison works because the lines above assign s itself to the band. If s equals both
  // bands the upper one wins; between them the committed trend carries on.
  const double trend = s == upper ? 1.0 : (s == lower ? 0.0 : p.trend);
  // With beta 0.8 and bands 110 and 100, trend 1 gives 108 and trend 0 gives 102.
  const double output = trend == 1.0 ? config_.beta * upper + (1 - config_.beta) * lower
                                     : config_.beta * lower + (1 - config_.beta) * upper;
  gap_ = !(std::isfinite(upper) && std::isfinite(lower) && std::isfinite(output));
  if (!gap_) current_ = State{output, upper, lower, trend};
}

void RollingModularFilter::clear() {
  committed_ = State{};
  current_ = State{};
  barOpen_ = false;
  gap_ = true;
}

}  // namespace zedevid
