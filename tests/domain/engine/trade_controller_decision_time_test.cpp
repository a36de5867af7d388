// The moment a decision is taken, as time conditions read it: live the wall clock, in a replay the
// close of the bar being decided.

#include <gtest/gtest.h>

#include "domain/engine/controller_test_support.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"

namespace zedevid::testing {
namespace {

// A replay decides every settled bar at its close, and a newest bar that has not closed yet now.
TEST(TradeControllerDecisionTime, AReplayDecidesEachBarAtItsClose) {
  for (const bool forming : {false, true}) {
    SCOPED_TRACE(forming ? "newest bar still forming" : "settled history");
    const DateTime start = forming ? DateTime::now().add(minutes(-45)) : DateTime::utc(2024, 3, 1);
    auto feed = feedOf(flatBars(4, start, 1.1, 60));
    IndicatorsHandler handler;
    TradeController controller;
    controller.init(*feed, handler);
    {
      TradeController::ReplayScope scope(controller);
      for (std::int64_t p = 3; p >= 1; --p) {
        scope.setPosition(p);
        EXPECT_EQ(controller.decisionTime(), (*feed)[p].closeTime()) << "position " << p;
      }
      scope.setPosition(0);
      const DateTime close = (*feed)[0].closeTime();
      if (forming) {
        EXPECT_TRUE(controller.decisionTime().isBefore(close));
      } else {
        EXPECT_EQ(controller.decisionTime(), close);
      }
    }
    // Live, the wall clock.
    const DateTime before = DateTime::now();
    EXPECT_FALSE(controller.decisionTime().isBefore(before));
    controller.dispose();
  }
}

}  // namespace
}  // namespace zedevid::testing
