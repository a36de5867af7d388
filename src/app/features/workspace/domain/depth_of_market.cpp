/*
 * Builds a simulated price ladder around one price, using sine and cosine for volumes so that
 * equal input gives equal rows.
 */
#include "app/features/workspace/domain/depth_of_market.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

DepthOfMarketData DepthOfMarketData::compute(double price) {
  DepthOfMarketData d;
  d.midPrice = price > 0 && std::isfinite(price) ? price : 100.0;
  // The bounds are exclusive: 1000 gets 0.01 and 10 gets 0.0001.
  d.tickSize = d.midPrice > 1000 ? 1.0 : (d.midPrice > 10 ? 0.01 : 0.0001);
  d.rows.reserve(17);
  for (int n = 8; n >= 1; --n) {
    // Volumes lie between 5 and 30; n = 1 gives 0.997 * 25 + 5, rounded to 30.
    const double volume = std::round(std::abs(std::sin(1.5 * n)) * 25 + 5);
    d.maxVolume = std::max(d.maxVolume, volume);
    d.rows.push_back(DomRow{d.midPrice + n * d.tickSize, volume, true, false});
  }
  d.rows.push_back(DomRow{d.midPrice, 0.0, false, true});
  for (int j = 1; j <= 8; ++j) {
    const double volume = std::round(std::abs(std::cos(1.2 * j)) * 25 + 5);
    d.maxVolume = std::max(d.maxVolume, volume);
    d.rows.push_back(DomRow{d.midPrice - j * d.tickSize, volume, false, false});
  }
  return d;
}

}  // namespace zedevid
