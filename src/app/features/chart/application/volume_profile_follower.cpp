/*
 * Runs at most one current calculation and tells results apart by version: each start takes a new
 * number, and a result counts only while that number is the latest. An overtaken calculation is
 * therefore never cancelled, only ignored when it answers.
 */
#include "app/features/chart/application/volume_profile_follower.h"

namespace zedevid {

VolumeProfileFollower::VolumeProfileFollower(const CandlesFeed& feed, Calculate calculate)
    : feed_(feed), calculate_(std::move(calculate)) {
  start();
}

VolumeProfileFollower::~VolumeProfileFollower() = default;

void VolumeProfileFollower::feedChanged() {
  if (running_) {
    pending_ = true;
    return;
  }
  start();
}

void VolumeProfileFollower::restart() {
  pending_ = false;
  start();
}

void VolumeProfileFollower::start() {
  if (feed_.isEmpty()) {
    // Raised for an empty feed too, so a result still on its way cannot bring back the old
    // profile.
    ++version_;
    running_ = false;
    if (profile_.isNotEmpty()) {
      profile_ = VolumeProfileData{};
      changes_.emit(true);
    }
    return;
  }
  const std::uint64_t version = ++version_;
  // Set before the call because calculate_ may answer inside it; set afterwards, it would stay
  // true and feedChanged would only wait.
  running_ = true;
  ++calculations_;
  calculate_(feed_.candles(), [this, version, alive = std::weak_ptr<int>(alive_)](VolumeProfileData data) {
    // The expiry test comes first: version_ is read through this, which is gone once alive has
    // expired.
    if (alive.expired() || version != version_) return;  // overtaken by a newer history
    running_ = false;
    profile_ = std::move(data);
    changes_.emit(true);
    if (pending_) {
      pending_ = false;
      start();
    }
  });
}

}  // namespace zedevid
