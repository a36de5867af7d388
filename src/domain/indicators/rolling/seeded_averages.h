#pragma once

// Several exponential averages of one period fed on the same bars, as one: the seed sums, the
// committed values and the bar flags are kept once for all lanes, and each lane does exactly the
// arithmetic of a `SeededAverage` fed its values, so its values are bit for bit that average's. A
// bar whose result is not finite in some lane is a gap in every lane (on finite inputs only an
// overflow could make one). A replacing add before any new bar is ignored. Internal to the
// calculators; single-threaded; copies are deep.

#include <array>
#include <cmath>
#include <cstddef>

namespace zedevid::rolling_detail {

template <std::size_t N>
class SeededAverages {
 public:
  using Values = std::array<double, N>;

  SeededAverages(int period, double alpha) : period_(period), alpha_(alpha), oneMinusAlpha_(1.0 - alpha) {}

  void add(bool isNewCandle, const Values& x) {
    Values out;
    add(isNewCandle, x, out);
  }

  // `add`, then `hasValue`, with the values in `out` when it is true: they come back in registers,
  // where reading `value` after the add would wait on the stores it just made.
  bool add(bool isNewCandle, const Values& x, Values& out) {
    if (!isNewCandle) {
      if (!barOpen_) return false;
    } else {
      if (!gap_) committed_ = value_;
      if (!gap_ && committedSeedCount_ < period_) {
        committedSeedSum_ = seedSum_;
        committedSeedCount_ = seedCount_;
      }
      barOpen_ = true;
    }
    if (committedSeedCount_ < period_) [[unlikely]] {
      seed(x);
      out = value_;
      return hasValue();
    }
    Values v{};
    bool finite = true;
    for (std::size_t k = 0; k < N; ++k) {
      v[k] = alpha_ * x[k] + oneMinusAlpha_ * committed_[k];
      finite &= std::isfinite(v[k]);
    }
    // Past the seed its count is complete: a finite bar has values.
    gap_ = !finite;
    if (!finite) return false;
    value_ = v;
    out = v;
    return true;
  }

  // Steps past the seed that an owner makes itself over a run of new bars, once `hasValue`: each
  // new bar takes alpha() * x + oneMinusAlpha() * the lane's newest value, as `add` does, and
  // `endSteps(committed, newest)` leaves the state as those adds would (`committed` being the
  // values before the last bar, `newest` its own).
  double alpha() const { return alpha_; }
  double oneMinusAlpha() const { return oneMinusAlpha_; }
  const Values& values() const { return value_; }
  void endSteps(const Values& committed, const Values& newest) {
    if (committedSeedCount_ < period_) {
      committedSeedSum_ = seedSum_;
      committedSeedCount_ = seedCount_;
    }
    committed_ = committed;
    value_ = newest;
    barOpen_ = true;
    gap_ = false;
  }

  // Every lane has a value on the newest bar.
  bool hasValue() const { return !gap_ && seedCount_ >= period_; }
  double value(std::size_t lane) const { return value_[lane]; }
  bool isInitialized() const { return (gap_ ? committedSeedCount_ : seedCount_) >= period_; }
  int period() const { return period_; }
  void reset(int period, double alpha) {
    period_ = period;
    alpha_ = alpha;
    oneMinusAlpha_ = 1.0 - alpha;
    clear();
  }
  void clear() {
    committed_ = Values{};
    committedSeedSum_ = Values{};
    committedSeedCount_ = 0;
    value_ = Values{};
    seedSum_ = Values{};
    seedCount_ = 0;
    barOpen_ = false;
    gap_ = true;
  }

 private:
  void seed(const Values& x) {
    Values sum{};
    bool finite = true;
    for (std::size_t k = 0; k < N; ++k) {
      sum[k] = committedSeedSum_[k] + x[k];
      finite &= std::isfinite(sum[k]);
    }
    gap_ = !finite;
    if (!finite) return;
    seedSum_ = sum;
    seedCount_ = committedSeedCount_ + 1;
    if (seedCount_ == period_) {
      for (std::size_t k = 0; k < N; ++k) value_[k] = sum[k] / period_;
    }
  }

  int period_;
  double alpha_;
  double oneMinusAlpha_;
  // As of the end of the previous bar.
  Values committed_{};
  Values committedSeedSum_{};
  int committedSeedCount_ = 0;
  // With the newest bar.
  Values value_{};
  Values seedSum_{};
  int seedCount_ = 0;
  bool barOpen_ = false;
  bool gap_ = true;
};

}  // namespace zedevid::rolling_detail
