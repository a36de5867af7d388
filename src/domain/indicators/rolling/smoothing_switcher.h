#pragma once

// A moving average whose kind and length follow the user's inputs. It keeps the last `length`
// inputs (and their volumes) itself and, whenever the kind or the length changes, builds the new
// average and replays that history into it, so a change needs no pass over the feed.

#include <cmath>
#include <memory>
#include <optional>

#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

class SmoothingSwitcher final : public VolumeValueCalculation {
 public:
  SmoothingSwitcher(int length, SmoothType smoothType);
  // Deep copies: the average itself is copied, so a copy continues exactly as the original.
  SmoothingSwitcher(const SmoothingSwitcher& other);
  SmoothingSwitcher& operator=(const SmoothingSwitcher& other);

  // One bar; the volume only matters to `vwma` (a bar without one weighs 1).
  std::optional<double> addValue(bool isNewCandle, double value, std::optional<double> volume = std::nullopt);
  void add(const VolumeValueInput& input) override { addValue(input.isNewCandle, input.value, input.volume); }
  std::optional<double> currentValue() const override;

  void reconfigure(int length, SmoothType smoothType);
  void copyFrom(const SmoothingSwitcher& other) { *this = other; }
  void clear() override;
  std::unique_ptr<VolumeValueCalculation> clone() const override {
    return std::make_unique<SmoothingSwitcher>(*this);
  }

  SmoothType smoothType() const { return smoothType_; }
  int length() const { return length_; }

 private:
  void build();
  void commit();

  SmoothType smoothType_;
  int length_;
  // Exactly one of the two is set: `vwma` takes volumes, every other kind plain values.
  std::unique_ptr<ValueCalculation> calc_;
  std::unique_ptr<VolumeValueCalculation> volumeCalc_;
  // Committed inputs, oldest first; the newest bar is held beside them until the next bar.
  RollingBuffer values_;
  RollingBuffer volumes_;
  bool barOpen_ = false;
  bool pending_ = false;
  double pendingValue_ = 0.0;
  double pendingVolume_ = 1.0;
};

// ---- Hot paths, inline for the owners' per-bar loops ----

inline std::optional<double> SmoothingSwitcher::addValue(bool isNewCandle, double value, std::optional<double> volume) {
  if (isNewCandle || !barOpen_) {
    commit();
    barOpen_ = true;
  }
  // A non-finite value never enters the history, so a rebuild replays finite values only.
  pending_ = std::isfinite(value);
  pendingValue_ = value;
  pendingVolume_ = volume.value_or(1.0);
  if (volumeCalc_) {
    volumeCalc_->add(VolumeValueInput{isNewCandle, value, volume});
  } else {
    calc_->add(ValueInput{isNewCandle, value});
  }
  return currentValue();
}

inline std::optional<double> SmoothingSwitcher::currentValue() const {
  return volumeCalc_ ? volumeCalc_->currentValue() : calc_->currentValue();
}

inline void SmoothingSwitcher::commit() {
  if (!pending_) return;
  pending_ = false;
  values_.push(pendingValue_);
  volumes_.push(pendingVolume_);
}

}  // namespace zedevid
