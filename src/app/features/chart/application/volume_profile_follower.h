#pragma once

// Keeps a chart's volume profile in step with its feed: one calculation at the start, and for all
// the candles appended or changed while one runs, one more when it ends. A replaced history starts
// again at once, and the result of a calculation overtaken that way is dropped. Loop thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/core/broadcast.h"
#include "domain/utils/volume_profile.h"

namespace zedevid {

class VolumeProfileFollower {
 public:
  // Candles oldest first; `done` on the loop, now or later.
  using Calculate = std::function<void(std::vector<Candle>, std::function<void(VolumeProfileData)>)>;

  VolumeProfileFollower(const CandlesFeed& feed, Calculate calculate);
  ~VolumeProfileFollower();

  // A candle appended or changed.
  void feedChanged();
  // The feed now holds another history.
  void restart();

  const VolumeProfileData& profile() const { return profile_; }
  int calculations() const { return calculations_; }
  bool running() const { return running_; }
  Broadcast<bool>& onChanged() { return changes_; }

 private:
  void start();

  const CandlesFeed& feed_;
  Calculate calculate_;
  VolumeProfileData profile_;
  std::uint64_t version_ = 0;
  int calculations_ = 0;
  bool running_ = false;
  bool pending_ = false;
  Broadcast<bool> changes_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
