/*
 * Keeps rolling sums of close times volume and of volume, divides them for the basis, and sets the
 * bands from the ATR. add() restores or commits the previous candle's state, feeds the three
 * calculators, and computes levels once they are ready. An effective reconfigure() ends in
 * clear(), so the candles have to be fed again.
 */
#include "domain/indicators/trend/rolling_volume_weighted_trend.h"

#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

RollingVolumeWeightedTrend::RollingVolumeWeightedTrend(int vwmaLength, double atrMultiplier)
    : vwmaLength_(clampLength(vwmaLength)),
      atrMultiplier_(atrMultiplier),
      cvSum_(vwmaLength_),
      vSum_(vwmaLength_),
      atr_(vwmaLength_, SmoothType::rma) {}

bool RollingVolumeWeightedTrend::isInitialized() const {
  const auto full = static_cast<std::size_t>(vwmaLength_);
  return cvSum_.count() == full && vSum_.count() == full && atr_.currentValue().has_value();
}

void RollingVolumeWeightedTrend::add(const FeedIndexInput& input) {
  if (input.isNewCandle) {
    committedDirection_ = direction_;
    committed_ = Levels{basis_, upper_, lower_};
  } else {
    // A live update starts again from the committed direction, so a crossing that is later taken
    // back leaves no trace.
    direction_ = committedDirection_;
  }
  // The kept levels of a candle that cannot compute are those of the previous candle.
  basis_ = committed_.basis;
  upper_ = committed_.upper;
  lower_ = committed_.lower;
  const int previous = committedDirection_;

  const Candle& candle = input.candlesFeed[input.index];
  const double c = candle.close();
  const double v = candle.volume();
  cvSum_.add(ValueInput{input.isNewCandle, c * v});
  vSum_.add(ValueInput{input.isNewCandle, v});
  atr_.add(input);
  if (!isInitialized()) return;

  const double volumes = *vSum_.currentValue();
  // Negated so that a NaN total is caught along with zero: the division is skipped, the levels
  // become empty and the direction carries over.
  if (!(volumes > 0.0)) {
    basis_.reset();
    upper_.reset();
    lower_.reset();
    return;
  }
  const double basis = *cvSum_.currentValue() / volumes;
  const double d = *atr_.currentValue() * atrMultiplier_;
  basis_ = basis;
  upper_ = basis + d;
  lower_ = basis - d;
  // With basis 100 and d 4, a close of 105 gives 1, 95 gives -1, and 102 keeps the previous
  // direction.
  direction_ = c > *upper_ ? 1 : c < *lower_ ? -1 : previous;
}

void RollingVolumeWeightedTrend::reconfigure(const VolumeWeightedTrendConfig& config) {
  const int length = clampLength(config.vwmaLength);
  const bool lengthChanged = length != vwmaLength_;
  const bool multiplierChanged = config.atrMultiplier != atrMultiplier_;
  if (!lengthChanged && !multiplierChanged) return;
  atrMultiplier_ = config.atrMultiplier;
  if (lengthChanged) {
    vwmaLength_ = length;
    cvSum_.reconfigure(LengthConfig{length});
    vSum_.reconfigure(LengthConfig{length});
    atr_.reconfigure(AtrConfig{length, std::nullopt});
  }
  clear();
}

void RollingVolumeWeightedTrend::clear() {
  cvSum_.clear();
  vSum_.clear();
  atr_.clear();
  basis_.reset();
  upper_.reset();
  lower_.reset();
  committed_ = Levels{};
  direction_ = 0;
  committedDirection_ = 0;
}

}  // namespace zedevid
