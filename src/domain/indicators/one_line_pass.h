#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/plot_history.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

// The history pass of a one-line kind whose calculator takes a history in one call: every candle
// a new one, row 0 with the calculator's reading. A block at a time: the calculator over it, with a
// sink that only stores its readings, then the block's rows in one run.
template <typename Calc, typename Rows>
void oneLinePass(Calc& calc, const CandlesFeed& feed, CandleSource source, Rows& rows) {
  if (feed.isEmpty()) return;
  const std::size_t length = feed.length();
  const auto oldest = static_cast<std::int64_t>(length) - 1;
  auto candles = feed.readFromOldest(oldest);
  auto ahead = feed.readAhead(oldest);
  constexpr std::size_t kBlock = 512;
  std::array<std::uint64_t, kBlock> block;
  const std::array<const std::uint64_t*, 1> cells{block.data()};
  const auto keep = [&](std::size_t k, RollingReading<double> r) {
    ahead.step();
    block[k] = r.present ? PlotHistory::bitsOf(r.value) : PlotHistory::bitsOf(std::nullopt);
  };
  for (std::size_t start = 0; start < length; start += kBlock) {
    const std::size_t n = std::min(kBlock, length - start);
    // Nearly every overlay reads the close: that one without the call.
    if (source == CandleSource::close) {
      calc.addNewBars(n, [&](std::size_t) { return candles.next().close(); }, keep);
    } else {
      calc.addNewBars(n, [&](std::size_t) { return candles.next().getSourceValue(source); }, keep);
    }
    rows.addRun(0, n, cells);
  }
}

}  // namespace zedevid
