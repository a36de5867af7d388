// The simulated ladder: its centre and tick by price, and the fixed volumes.

#include <gtest/gtest.h>

#include <cmath>

#include "app/features/workspace/domain/depth_of_market.h"

namespace zedevid {
namespace {

// Each price goes through compute and is checked as a ladder of 17 rows: eight asks, the centre at
// index 8, eight bids. The outer rows lie eight ticks from the centre, so 7500 with a tick of 1
// runs from 7508 to 7492. Zero and NaN fall back to a centre of 100 with a tick of 0.01.
TEST(DepthOfMarketData, CentreTickAndTheFixedVolumes) {
  struct Case {
    double price, centre, tick, top, bottom;
  };
  const Case cases[] = {
      {7500, 7500, 1, 7508, 7492},
      {1.0856, 1.0856, 0.0001, 1.0864, 1.0848},
      {50, 50, 0.01, 50.08, 49.92},
      {1000, 1000, 0.01, 1000.08, 999.92},
      {10, 10, 0.0001, 10.0008, 9.9992},
      {0, 100, 0.01, 100.08, 99.92},
      {std::nan(""), 100, 0.01, 100.08, 99.92},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    const auto d = DepthOfMarketData::compute(c.price);
    ASSERT_EQ(d.rows.size(), 17u);
    EXPECT_DOUBLE_EQ(d.midPrice, c.centre);
    EXPECT_DOUBLE_EQ(d.tickSize, c.tick);
    EXPECT_NEAR(d.rows.front().price, c.top, 1e-9);
    EXPECT_NEAR(d.rows.back().price, c.bottom, 1e-9);
    EXPECT_TRUE(d.rows[8].isMid);
    EXPECT_EQ(d.rows[8].volume, 0);
  }
  const auto d = DepthOfMarketData::compute(7500);
  const double asks[] = {18, 27, 15, 28, 12, 29, 9, 30};  // 8 ticks above down to 1
  const double bids[] = {14, 23, 27, 7, 29, 20, 18, 30};  // 1 tick below down to 8
  // Both arrays follow the rows downwards: asks[0] is the top row, and bids start at row 9 because
  // row 8 is the centre.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(d.rows[i].volume, asks[i]);
    EXPECT_TRUE(d.rows[i].isAsk);
    EXPECT_EQ(d.rows[9 + i].volume, bids[i]);
    EXPECT_FALSE(d.rows[9 + i].isAsk);
  }
  EXPECT_EQ(d.maxVolume, 30);
}

}  // namespace
}  // namespace zedevid
