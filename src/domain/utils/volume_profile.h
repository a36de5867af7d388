#pragma once

#include <vector>

namespace zedevid {

// One price bucket of a volume profile.
struct VolumeProfileBucket {
  double price = 0;        // middle price of the bucket
  double totalVolume = 0;
  double buyVolume = 0;    // volume of candles closing at or above their open
  bool isValueArea = false;
  bool operator==(const VolumeProfileBucket&) const = default;
};

// A volume profile, lowest price first; the empty profile has no buckets and every number 0.
struct VolumeProfileData {
  std::vector<VolumeProfileBucket> buckets;
  double pocPrice = 0;        // middle price of the bucket with the most volume
  double valueAreaHigh = 0;   // upper edge of the highest value-area bucket
  double valueAreaLow = 0;    // lower edge of the lowest value-area bucket
  double maxVolume = 0;       // volume of the point-of-control bucket
  double minPrice = 0;
  double maxPrice = 0;

  bool isNotEmpty() const { return !buckets.empty(); }
  bool operator==(const VolumeProfileData&) const = default;
};

}  // namespace zedevid
