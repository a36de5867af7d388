/*
 * Turns candles into running volume figures, fed oldest first, with each add either opening a
 * candle or replacing the newest one. The accumulation line feeds two EMAs whose difference is the
 * oscillator, while money flow divides two windowed sums. The VWAP keeps the forming candle apart
 * and moves it into its rings only when the next candle opens. On-balance volume keeps the close
 * and the line from before the newest candle, so a replacement starts from them again.
 */
#include "domain/indicators/volume/rolling_volume_flows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "domain/candles/candles_feed.h"

namespace zedevid {

// The result runs from -1 for a close at the low to 1 for a close at the high. High 10, low 6 and
// close 9 give (3 - 1) / 4 = 0.5.
double moneyFlowMultiplier(const Candle& candle) {
  const double range = candle.high() - candle.low();
  // A flat candle would divide zero by zero, and the NaN would stay in the running totals for
  // good.
  if (range == 0.0) return 0.0;
  return ((candle.close() - candle.low()) - (candle.high() - candle.close())) / range;
}

// ---- RollingADL ----

void RollingADL::add(const CandleInput& input) {
  const double m = moneyFlowVolume(input.candle);
  if (input.isNewCandle) {
    // The total before this candle is kept so that replacements add to it. Flows of 5, then 3,
    // then a replacement of 4 give 5, 8 and 9.
    previousValue_ = value_;
    value_ = *previousValue_ + m;
  } else {
    value_ = previousValue_.value_or(0.0) + m;
  }
}

void RollingADL::clear() {
  value_ = 0.0;
  previousValue_.reset();
}

// ---- RollingChaikinMoneyFlow ----

RollingChaikinMoneyFlow::RollingChaikinMoneyFlow(int length)
    : length_(clampLength(length)), moneyFlowVolumeSum_(length_), volumeSum_(length_) {}

void RollingChaikinMoneyFlow::add(const CandleInput& input) {
  // Both sums take the same flag, so their windows cover the same candles and can be divided.
  moneyFlowVolumeSum_.add(ValueInput{input.isNewCandle, moneyFlowVolume(input.candle)});
  volumeSum_.add(ValueInput{input.isNewCandle, input.candle.volume()});
}

bool RollingChaikinMoneyFlow::isInitialized() const {
  const auto full = static_cast<std::size_t>(length_);
  return moneyFlowVolumeSum_.count() == full && volumeSum_.count() == full;
}

std::optional<double> RollingChaikinMoneyFlow::currentValue() const {
  if (!isInitialized()) return std::nullopt;
  const std::optional<double> flow = moneyFlowVolumeSum_.currentValue();
  const std::optional<double> volume = volumeSum_.currentValue();
  if (!flow || !volume || *volume == 0.0) return std::nullopt;
  return *flow / *volume;
}

void RollingChaikinMoneyFlow::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  moneyFlowVolumeSum_.reconfigure(LengthConfig{length_});
  volumeSum_.reconfigure(LengthConfig{length_});
  clear();
}

void RollingChaikinMoneyFlow::clear() {
  moneyFlowVolumeSum_.clear();
  volumeSum_.clear();
}

// ---- RollingChaikinOscillator ----

RollingChaikinOscillator::RollingChaikinOscillator(int fastLength, int slowLength)
    : fastLength_(clampLength(fastLength)),
      slowLength_(clampLength(slowLength)),
      fastEma_(fastLength_),
      slowEma_(slowLength_) {}

void RollingChaikinOscillator::add(const CandleInput& input) {
  // The line moves first because both EMAs read its current value; the shared flag keeps all three
  // on the same candle.
  adl_.add(input);
  fastEma_.add(ValueInput{input.isNewCandle, adl_.currentValue()});
  slowEma_.add(ValueInput{input.isNewCandle, adl_.currentValue()});
}

std::optional<double> RollingChaikinOscillator::currentValue() const {
  if (!isInitialized()) return std::nullopt;
  const std::optional<double> fast = fastEma_.currentValue();
  const std::optional<double> slow = slowEma_.currentValue();
  if (!fast || !slow) return std::nullopt;
  return *fast - *slow;
}

void RollingChaikinOscillator::reconfigure(const ChaikinOscillatorConfig& config) {
  const int fast = clampLength(config.fastLength);
  const int slow = clampLength(config.slowLength);
  if (fast == fastLength_ && slow == slowLength_) return;
  fastLength_ = fast;
  slowLength_ = slow;
  fastEma_ = RollingEMA(fastLength_);
  slowEma_ = RollingEMA(slowLength_);
  clear();
}

void RollingChaikinOscillator::clear() {
  fastEma_.clear();
  slowEma_.clear();
  adl_.clear();
}

// ---- RollingVwap ----

namespace {

// The committed candles a window of `length` holds beside the forming one.
std::size_t committedCapacity(int length) { return static_cast<std::size_t>(std::max(length - 1, 1)); }

}  // namespace

RollingVwap::RollingVwap(int length)
    : length_(clampLength(length)), priceVolumes_(committedCapacity(length_)), volumes_(committedCapacity(length_)) {}

// Inline: on every candle of a pass, a call would cost more than the commit itself.
inline void RollingVwap::commit() {
  if (length_ == 1) return;
  // The oldest pair leaves the sums before the push takes its slot. Both rings are pushed
  // together, so one fullness check serves for both.
  if (priceVolumes_.full()) {
    const double p = priceVolumes_.oldest();
    const double v = volumes_.oldest();
    priceVolumeSum_ -= p;
    volumeSum_ -= v;
    priceVolumeSpread_ += std::abs(p);
    volumeSpread_ += std::abs(v);
  }
  priceVolumes_.push(pendingPriceVolume_);
  volumes_.push(pendingVolume_);
  priceVolumeSum_ += pendingPriceVolume_;
  volumeSum_ += pendingVolume_;
  priceVolumeSpread_ += std::abs(pendingPriceVolume_);
  volumeSpread_ += std::abs(pendingVolume_);
  // The rounding the running sums carry is bounded by what went through them: they are re-added
  // exactly once per window, and at once when a large value has left them (a volume spike), so a
  // long live session never drifts.
  if (++sinceResync_ >= committedCapacity(length_) || priceVolumeSpread_ > kSpreadLimit * std::abs(priceVolumeSum_) ||
      volumeSpread_ > kSpreadLimit * std::abs(volumeSum_)) [[unlikely]] {
    // With a limit of 64, a sum of 10 is re-added once more than 640 has passed through it. A
    // spike of 1000 that leaves such a window behind has counted on entry and on exit, about 2000
    // in all.
    resync();
  }
}

// Each ring's sum and spread in one walk of its slots, oldest first from 0.0 as `ValueRing::sum`
// adds them.
[[gnu::noinline]] void RollingVwap::resync() {
  sinceResync_ = 0;
  auto exactly = [](const rolling_detail::ValueRing& ring, double& sum, double& spread) {
    double total = 0.0;
    double magnitudes = 0.0;
    ring.forEachFromOldest(0, [&](double v) {
      total += v;
      magnitudes += std::abs(v);
    });
    sum = total;
    // The spread restarts at the magnitudes still held, not at 0, so a large value in the ring
    // still counts when it leaves.
    spread = magnitudes;
  };
  exactly(priceVolumes_, priceVolumeSum_, priceVolumeSpread_);
  exactly(volumes_, volumeSum_, volumeSpread_);
}

inline void RollingVwap::evaluate() {
  const std::size_t held = length_ == 1 ? 0 : priceVolumes_.size();
  // The forming candle completes the window: a length of 60 needs 59 committed candles, and a
  // forming gap gives no value.
  if (!pending_ || held + 1 < static_cast<std::size_t>(length_)) {
    value_.reset();
    return;
  }
  const double volume = (held == 0 ? 0.0 : volumeSum_) + pendingVolume_;
  // The negated comparison also turns away a NaN volume, which `volume <= 0.0` would let through.
  if (!(volume > 0.0)) {
    value_.reset();
    return;
  }
  value_ = ((held == 0 ? 0.0 : priceVolumeSum_) + pendingPriceVolume_) / volume;
}

void RollingVwap::add(const FeedIndexInput& input) {
  // The previous candle is committed before its pending figures are overwritten below, and a
  // skipped gap leaves the window reaching one candle further back. `barOpen_` lets a first input
  // flagged as an update open a candle too.
  if (input.isNewCandle || !barOpen_) {
    if (barOpen_ && pending_) commit();
    barOpen_ = true;
  }
  const Candle& candle = input.candlesFeed[input.index];
  const double typical = (candle.high() + candle.low() + candle.close()) / 3.0;
  pendingVolume_ = candle.volume();
  pendingPriceVolume_ = typical * pendingVolume_;
  // A candle without finite figures is a gap: it gives no value and never enters the window.
  pending_ = std::isfinite(pendingPriceVolume_) && std::isfinite(pendingVolume_);
  evaluate();
}

void RollingVwap::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  priceVolumes_.resize(committedCapacity(length_));
  volumes_.resize(committedCapacity(length_));
  // The capacity never falls below 1, so the rings are emptied by hand; otherwise a later, longer
  // window would start with a stale candle.
  if (length_ == 1) {
    priceVolumes_.clear();
    volumes_.clear();
  }
  resync();
  if (barOpen_) {
    evaluate();
  } else {
    value_.reset();
  }
}

void RollingVwap::clear() {
  priceVolumes_.clear();
  volumes_.clear();
  priceVolumeSum_ = 0.0;
  volumeSum_ = 0.0;
  priceVolumeSpread_ = 0.0;
  volumeSpread_ = 0.0;
  sinceResync_ = 0;
  barOpen_ = false;
  pending_ = false;
  pendingPriceVolume_ = 0.0;
  pendingVolume_ = 0.0;
  value_.reset();
}

// ---- RollingOBV ----

namespace {

constexpr const char* kWithBands = "SMA + Bollinger Bands";

}  // namespace

SmoothType RollingOBV::smoothTypeOf(const std::string& maType) {
  if (maType == "EMA") return SmoothType::ema;
  if (maType == "SMMA (RMA)") return SmoothType::rma;
  if (maType == "WMA") return SmoothType::wma;
  if (maType == "VWMA") return SmoothType::vwma;
  return SmoothType::sma;
}

// Members initialise in declared order: maType_ takes the string first, and smoothing_ must read
// maType_, since the parameter has been moved from.
RollingOBV::RollingOBV(int maLength, std::string maType, double bbMult)
    : maType_(std::move(maType)),
      maLength_(clampLength(maLength)),
      bbMult_(bbMult),
      smoothing_(maLength_, smoothTypeOf(maType_)),
      deviation_(maLength_) {
  takeOptions();
}

void RollingOBV::takeOptions() {
  smoothed_ = maType_ != "None";
  withBands_ = maType_ == kWithBands;
}

const ObvResult& RollingOBV::add(const FeedIndexInput& input) {
  const Candle& candle = input.candlesFeed[input.index];
  return step(input.isNewCandle, candle.close(), candle.volume());
}

const ObvResult& RollingOBV::step(bool isNewCandle, double close, double volume) {
  if (isNewCandle) {
    // The previous candle's last close becomes the reference for every update of the new one.
    // Closes 10 then 11 with volume 5 give 0 and 5; replacing the second with close 9 and volume 6
    // gives -6.
    if (lastClose_) previousClose_ = lastClose_;
    previousObv_ = obv_;
  }
  lastClose_ = close;
  if (!previousClose_ || !previousObv_) {
    obv_ = 0.0;
  } else {
    obv_ = next(*previousObv_, *previousClose_, close, volume);
  }
  // The average and the deviation only feed what is drawn; any other option clears both, so the
  // bars they skip are never read.
  lastResult_.obv = obv_;
  lastResult_.smoothingMa.reset();
  lastResult_.bbUpper.reset();
  lastResult_.bbLower.reset();
  if (!smoothed_) return lastResult_;
  const std::optional<double> ma = smoothing_.addValue(isNewCandle, obv_, volume);
  lastResult_.smoothingMa = ma;
  if (!withBands_) return lastResult_;
  deviation_.add(ValueInput{isNewCandle, obv_});
  const std::optional<double> sigma = deviation_.currentValue();
  // An average of 100, a deviation of 4 and a multiplier of 2 give bands at 108 and 92.
  if (ma && deviation_.isInitialized() && sigma) {
    lastResult_.bbUpper = *ma + *sigma * bbMult_;
    lastResult_.bbLower = *ma - *sigma * bbMult_;
  }
  return lastResult_;
}

void RollingOBV::updateSmoothing(int maLength, const std::string& maType, double bbMult) {
  const int length = clampLength(maLength);
  if (length == maLength_ && maType == maType_ && bbMult == bbMult_) return;
  maLength_ = length;
  maType_ = maType;
  bbMult_ = bbMult;
  takeOptions();
  smoothing_.reconfigure(maLength_, smoothTypeOf(maType_));
  deviation_.reconfigure(LengthConfig{maLength_});
  // A new band multiplier alone gets here too, so the line restarts and the candles have to be fed
  // again.
  clear();
}

void RollingOBV::clear() {
  obv_ = 0.0;
  previousClose_.reset();
  lastClose_.reset();
  previousObv_.reset();
  smoothing_.clear();
  deviation_.clear();
  lastResult_ = ObvResult{};
}

}  // namespace zedevid
