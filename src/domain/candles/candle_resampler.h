#pragma once

// Builds the candles of a coarser resolution from finer ones, bar by bar, with the bar anchoring of
// the resolution.

#include <span>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"

namespace zedevid {

class CandleResampler {
 public:
  // One candle per bar of `resolution` that holds input candles, oldest first: open of the first,
  // close, ask and bid of the last, the extreme high and low, the summed volume, closing one
  // resolution length after it opens. Input order does not matter. The input resolution is not
  // checked: a finer target re-anchors each candle on its own.
  static std::vector<Candle> resample(std::span<const Candle> candles, Resolution resolution,
                                      bool isForexOrCfd = false);
  // The same, whole buckets only: without the first bucket when the input begins inside it, and
  // without the last one while `now` has not reached its end.
  static std::vector<Candle> resampleWholeBuckets(std::span<const Candle> candles, Resolution resolution,
                                                  bool isForexOrCfd, const DateTime& now);
};

}  // namespace zedevid
