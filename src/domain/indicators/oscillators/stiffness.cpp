/*
 * Ranks each close against a bound below its moving average and smooths the percentage of closes
 * above it. An add that opens a bar first commits the pending one into the rings and sums, then
 * works out the new bar from committed state plus its own close. A live update repeats only the
 * second step, so it can come any number of times without changing what is committed.
 */
#include "domain/indicators/oscillators/stiffness.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace {

// The newest value stays outside the ring, so a length of 60 needs room for 59. A length of 1
// needs none, but the ring still gets one place.
std::size_t committedRoom(int length) { return static_cast<std::size_t>(std::max(clampLength(length) - 1, 1)); }

std::vector<double> stiffnessShares(int length) {
  // One more entry than the length, as the count runs from 0 to the length itself; at length 60 a
  // count of 45 gives 75.
  std::vector<double> shares(static_cast<std::size_t>(length) + 1);
  for (int i = 0; i <= length; ++i) shares[static_cast<std::size_t>(i)] = i * 100.0 / length;
  return shares;
}

oscillator_detail::SeededLane stiffnessSmoother(int length) {
  const int period = clampLength(length);
  return oscillator_detail::SeededLane(period, rolling_detail::EmaWeight::of(period));
}

}  // namespace

// The other members are built from `config_`, already clamped, so it must stay declared before
// them.
RollingStiffness::RollingStiffness(const StiffnessConfig& config)
    : config_{clampLength(config.movingAverageLength), clampLength(config.stiffnessLength),
              clampLength(config.stiffnessSmoothingLength)},
      closes_(committedRoom(config_.movingAverageLength)),
      above_(committedRoom(config_.stiffnessLength)),
      shares_(stiffnessShares(config_.stiffnessLength)),
      smoother_(stiffnessSmoother(config_.stiffnessSmoothingLength)) {}

void RollingStiffness::resync() {
  sinceResync_ = 0;
  // Centred on the newest close: 10, 12, 11 become -1, 1, 0, with sum 0 and squares 2.
  shift_ = closes_.empty() ? 0.0 : closes_.fromNewest(0);
  sum_ = 0.0;
  squares_ = 0.0;
  for (std::size_t i = 0; i < closes_.size(); ++i) {
    const double d = closes_.fromOldest(i) - shift_;
    sum_ += d;
    squares_ += d * d;
  }
}

void RollingStiffness::commit() {
  if (!pending_) return;
  pending_ = false;
  if (config_.movingAverageLength > 1) {
    if (closes_.full()) {
      // The oldest close must leave the sums before the push drops it from the ring.
      const double o = closes_.oldest() - shift_;
      sum_ -= o;
      squares_ -= o * o;
    }
    closes_.push(pendingClose_);
    const double d = pendingClose_ - shift_;
    sum_ += d;
    squares_ += d * d;
    if (++sinceResync_ >= closes_.capacity()) resync();
  }
  // A candle without a bound adds its close to the average's window but nothing to the count.
  if (!pendingBound_) return;
  if (config_.stiffnessLength > 1) {
    if (above_.full()) aboveCount_ -= static_cast<int>(above_.oldest());
    above_.push(pendingAbove_ ? 1.0 : 0.0);
    aboveCount_ += pendingAbove_ ? 1 : 0;
  }
  counts_ = std::min(counts_ + 1, config_.stiffnessLength);
}

void RollingStiffness::add(const ValueInput& input) {
  double committed;
  // The first add opens a bar whatever its flag says.
  if (input.isNewCandle || !barOpen_) {
    commit();
    barOpen_ = true;
    committed = smoother_.commit();
  } else {
    committed = smoother_.committed();
  }
  value_.reset();
  pendingBound_ = false;
  const double x = input.value;
  pending_ = std::isfinite(x);
  pendingClose_ = x;
  const int n = config_.movingAverageLength;
  // The average needs n - 1 committed closes besides the newest.
  if (!pending_ || (n > 1 && !closes_.full())) return smoother_.skip();

  double mean = x;
  double deviation = 0.0;
  if (n > 1) {
    const double d = x - shift_;
    const double s = (sum_ + d) / n;
    const double q = (squares_ + d * d) / n;
    mean = shift_ + s;
    // Rounding can leave the variance just below 0, whose root would be no number.
    deviation = std::sqrt(std::max(q - s * s, 0.0));
  }
  const double bound = mean - 0.2 * deviation;
  pendingBound_ = true;
  // Strictly above: in a flat window the bound equals the close, which does not count.
  pendingAbove_ = x > bound;
  const int length = config_.stiffnessLength;
  const int above = (length > 1 ? aboveCount_ : 0) + (pendingAbove_ ? 1 : 0);
  if (counts_ + 1 < length) return smoother_.skip();
  if (smoother_.feed(shares_[static_cast<std::size_t>(above)], committed)) value_ = smoother_.value();
}

void RollingStiffness::reconfigure(const StiffnessConfig& config) {
  const StiffnessConfig next{clampLength(config.movingAverageLength), clampLength(config.stiffnessLength),
                             clampLength(config.stiffnessSmoothingLength)};
  if (next == config_) return;
  if (next.movingAverageLength != config_.movingAverageLength) {
    closes_.resize(committedRoom(next.movingAverageLength));
    // At length 1 nothing is pushed any more, so closes left here would be stale if the length
    // grew again.
    if (next.movingAverageLength == 1) closes_.clear();
  }
  if (next.stiffnessLength != config_.stiffnessLength) {
    above_.resize(committedRoom(next.stiffnessLength));
    if (next.stiffnessLength == 1) above_.clear();
    aboveCount_ = 0;
    for (std::size_t i = 0; i < above_.size(); ++i) aboveCount_ += static_cast<int>(above_.fromOldest(i));
    counts_ = std::min(counts_, next.stiffnessLength);
    shares_ = stiffnessShares(next.stiffnessLength);
  }
  if (next.stiffnessSmoothingLength != config_.stiffnessSmoothingLength) {
    smoother_ = stiffnessSmoother(next.stiffnessSmoothingLength);
  }
  config_ = next;
  resync();
  value_.reset();
}

void RollingStiffness::clear() { *this = RollingStiffness(config_); }

}  // namespace zedevid
