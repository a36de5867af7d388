#include "domain/indicators/rolling/smoothing_switcher.h"

#include <cmath>

#include "domain/indicators/rolling/moving_averages.h"

namespace zedevid {

SmoothingSwitcher::SmoothingSwitcher(int length, SmoothType smoothType)
    : smoothType_(smoothType),
      length_(clampLength(length)),
      values_(static_cast<std::size_t>(length_)),
      volumes_(static_cast<std::size_t>(length_)) {
  build();
}

SmoothingSwitcher::SmoothingSwitcher(const SmoothingSwitcher& other)
    : VolumeValueCalculation(other),
      smoothType_(other.smoothType_),
      length_(other.length_),
      calc_(other.calc_ ? other.calc_->clone() : nullptr),
      volumeCalc_(other.volumeCalc_ ? other.volumeCalc_->clone() : nullptr),
      values_(other.values_),
      volumes_(other.volumes_),
      barOpen_(other.barOpen_),
      pending_(other.pending_),
      pendingValue_(other.pendingValue_),
      pendingVolume_(other.pendingVolume_) {}

SmoothingSwitcher& SmoothingSwitcher::operator=(const SmoothingSwitcher& other) {
  if (this == &other) return *this;
  SmoothingSwitcher copy(other);
  smoothType_ = copy.smoothType_;
  length_ = copy.length_;
  calc_ = std::move(copy.calc_);
  volumeCalc_ = std::move(copy.volumeCalc_);
  values_.copyFrom(copy.values_);
  volumes_.copyFrom(copy.volumes_);
  barOpen_ = copy.barOpen_;
  pending_ = copy.pending_;
  pendingValue_ = copy.pendingValue_;
  pendingVolume_ = copy.pendingVolume_;
  return *this;
}

void SmoothingSwitcher::build() {
  calc_.reset();
  volumeCalc_.reset();
  const int n = length_;
  switch (smoothType_) {
    case SmoothType::ema: calc_ = std::make_unique<RollingEMA>(n); break;
    case SmoothType::smma:
    case SmoothType::rma: calc_ = std::make_unique<RunningMovingAverage>(n); break;
    case SmoothType::wma: calc_ = std::make_unique<RollingWMA>(n); break;
    case SmoothType::vwma: volumeCalc_ = std::make_unique<RollingVWMA>(n); break;
    case SmoothType::hma: calc_ = std::make_unique<RollingHMA>(n); break;
    case SmoothType::thma: calc_ = std::make_unique<RollingTHMA>(n); break;
    case SmoothType::ehma: calc_ = std::make_unique<RollingEHMA>(n); break;
    case SmoothType::tenkan: calc_ = std::make_unique<RollingTenkan>(n); break;
    case SmoothType::tema: calc_ = std::make_unique<RollingTEMA>(n); break;
    case SmoothType::alma: calc_ = std::make_unique<RollingALMA>(n, 0.85, 6.0); break;
    case SmoothType::swma: calc_ = std::make_unique<RollingSwma>(); break;
    case SmoothType::none: calc_ = std::make_unique<RollingIdentity>(); break;
    case SmoothType::sum: calc_ = std::make_unique<RollingSum>(n); break;
    case SmoothType::sma:
    default: calc_ = std::make_unique<RollingSMA>(n); break;
  }

  // The history is the last `length` inputs, the newest bar's included: with a finite newest bar
  // the oldest committed one falls out.
  auto replay = [this](bool isNewCandle, double value, double volume) {
    if (volumeCalc_) {
      volumeCalc_->add(VolumeValueInput{isNewCandle, value, volume});
    } else {
      calc_->add(ValueInput{isNewCandle, value});
    }
  };
  const std::size_t count = values_.count();
  const std::size_t skip = pending_ && count == values_.capacity() ? 1 : 0;
  for (std::size_t i = skip; i < count; ++i) {
    replay(true, values_[static_cast<std::int64_t>(i)], volumes_[static_cast<std::int64_t>(i)]);
  }
  // The newest bar stays open for replacements; a gap bar is replayed as one.
  if (barOpen_) replay(true, pending_ ? pendingValue_ : kNaN, pendingVolume_);
}

void SmoothingSwitcher::reconfigure(int length, SmoothType smoothType) {
  length = clampLength(length);
  const bool kindChanged = smoothType != smoothType_;
  smoothType_ = smoothType;
  if (length != length_) {
    length_ = length;
    values_.resize(static_cast<std::size_t>(length));
    volumes_.resize(static_cast<std::size_t>(length));
    build();
  } else if (kindChanged) {
    build();
  } else if (auto* tema = dynamic_cast<RollingTEMA*>(calc_.get())) {
    // The one average that reacts to an unchanged length: its value is absent until the next add.
    tema->reconfigure(LengthConfig{length});
  }
}

void SmoothingSwitcher::clear() {
  values_.clear();
  volumes_.clear();
  barOpen_ = false;
  pending_ = false;
  if (volumeCalc_) {
    volumeCalc_->clear();
  } else {
    calc_->clear();
  }
}

}  // namespace zedevid
