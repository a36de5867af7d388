#pragma once

// Scripted candles with one trade on an EMA of the close: the close falls a dollar a bar, so it stays
// under its average, until bar kJump jumps $500 above it; it then rises a dollar a bar until bar kDrop
// drops $1,000 below the average and closes the position.

#include <algorithm>
#include <vector>

#include "domain/core/date_time.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid::testing::jump_series {

constexpr int kBars = 1000;
constexpr int kJump = 950;
constexpr int kDrop = 975;

inline std::vector<FakeKline> fallingThenJumping(DateTime start, Duration bar) {
  std::vector<FakeKline> out;
  double close = 64000.0;
  for (int i = 0; i < kBars; ++i) {
    const double open = close;
    close += i == kJump ? 500.0 : i == kDrop ? -1000.0 : (i < kJump || i > kDrop ? -1.0 : 1.0);
    out.push_back({start.add(bar * i), open, std::max(open, close) + 2, std::min(open, close) - 2, close, 3.5});
  }
  return out;
}

}  // namespace zedevid::testing::jump_series
