#pragma once

// Traded volume spread over 55 price levels of a list of candles, with the point of control (the
// busiest level, the lowest on a tie) and the value area (grown one level at a time from it, upward
// on a tie, until it holds 70 % of the volume). Pure: reads only its input, any thread.

#include <span>

#include "domain/candles/candle.h"
#include "domain/utils/volume_profile.h"

namespace zedevid {

class VolumeProfileCalculator {
 public:
  static constexpr int kBuckets = 55;
  static constexpr double kValueAreaShare = 0.7;
  // From this many candles the work moves to a worker thread.
  static constexpr std::size_t kWorkerThreshold = 500;

  static VolumeProfileData calculate(std::span<const Candle> candles);
};

}  // namespace zedevid
