/*
 * Builds the profile in passes over local arrays: the first finds the price range and total
 * volume, the second spreads each candle's volume over the levels it touches, and the rest find
 * the busiest level and widen the value area around it. Unusable input returns a default result
 * before any level is computed.
 */
#include "app/features/chart/domain/volume_profile_calculator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zedevid {

namespace {

// A bucket index from a price, clamped to the levels; a NaN (a non-finite price) goes to level 0
// rather than through an undefined conversion.
int bucketOf(double price, double min, double size) {
  const double k = std::floor((price - min) / size);
  if (!(k >= 0)) return 0;
  // A price equal to the maximum divides to 55, one past the last level, so it is put in level 54.
  if (k > VolumeProfileCalculator::kBuckets - 1) return VolumeProfileCalculator::kBuckets - 1;
  return static_cast<int>(k);
}

}  // namespace

VolumeProfileData VolumeProfileCalculator::calculate(std::span<const Candle> candles) {
  if (candles.empty()) return {};
  double min = INFINITY, max = -INFINITY, total = 0;
  for (const Candle& c : candles) {
    if (std::isfinite(c.low())) min = std::min(min, c.low());
    if (std::isfinite(c.high())) max = std::max(max, c.high());
    if (std::isfinite(c.volume())) total += c.volume();
  }
  // A flat range would make the level size zero and break the division in `bucketOf`. With no
  // finite prices, min and max keep their infinities and fail the first test.
  if (!(max > min) || !(total > 0) || !std::isfinite(max - min)) return {};
  const double size = (max - min) / kBuckets;
  std::array<double, kBuckets> buy{}, sell{};
  for (const Candle& c : candles) {
    // A zero, negative or NaN volume counts as 1, so the candle still marks its levels.
    const double v = c.volume() > 0 ? c.volume() : 1;
    const int lo = bucketOf(c.low(), min, size);
    const int hi = std::max(lo, bucketOf(c.high(), min, size));
    // A volume of 8 over levels 10 to 13 adds 2 to each. `hi` is never below `lo`, so the divisor
    // is at least 1.
    const double share = v / (hi - lo + 1);
    auto& side = c.close() >= c.open() ? buy : sell;
    for (int k = lo; k <= hi; ++k) side[static_cast<std::size_t>(k)] += share;
  }
  auto volume = [&](int k) { return buy[static_cast<std::size_t>(k)] + sell[static_cast<std::size_t>(k)]; };
  int poc = 0;
  for (int k = 1; k < kBuckets; ++k) {
    if (volume(k) > volume(poc)) poc = k;
  }
  const double target = kValueAreaShare * total;
  int lo = poc, hi = poc;
  double acc = volume(poc);
  // With a target of 70 and 40 at the start, neighbours of 20 below and 15 above take the lower
  // one first (60); if the next one below holds 10, the upper one follows (75) and growth stops.
  while (acc < target) {
    if (lo == 0 && hi == kBuckets - 1) break;
    const double below = lo > 0 ? volume(lo - 1) : 0;
    const double above = hi < kBuckets - 1 ? volume(hi + 1) : 0;
    if (above >= below && hi < kBuckets - 1) {
      ++hi;
      acc += above;
    } else if (lo > 0) {
      --lo;
      acc += below;
    } else {
      ++hi;
      acc += above;
    }
  }
  VolumeProfileData out;
  out.buckets.reserve(kBuckets);
  for (int k = 0; k < kBuckets; ++k) {
    out.buckets.push_back(VolumeProfileBucket{min + (k + 0.5) * size, volume(k), buy[static_cast<std::size_t>(k)], lo <= k && k <= hi});
  }
  out.pocPrice = min + (poc + 0.5) * size;
  // The area's bounds are outer level edges, hence `hi + 1`, while the point of control is a
  // level's middle. With min 100 and size 1, levels 19 to 21 span 119 to 122.
  out.valueAreaHigh = min + (hi + 1) * size;
  out.valueAreaLow = min + lo * size;
  out.maxVolume = volume(poc);
  out.minPrice = min;
  out.maxPrice = max;
  return out;
}

}  // namespace zedevid
