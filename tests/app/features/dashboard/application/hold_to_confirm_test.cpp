// The press-and-hold confirmation of the dashboard's safety actions, on a clock the test moves.

#include "app/features/dashboard/application/hold_to_confirm.h"

#include <gtest/gtest.h>

#include "domain/services/manual_event_loop.h"

namespace zedevid::hold_to_confirm_test {
namespace {

TEST(HoldToConfirm, OnlyAWholeHoldRunsTheActionAndOnlyOnce) {
  struct Case {
    const char* name;
    Duration held;        // then released
    int runs;
  };
  const Case cases[] = {
      {"tap", milliseconds(1), 0},
      {"1400 ms", milliseconds(1400), 0},
      {"1499 ms", milliseconds(1499), 0},
      {"1500 ms", milliseconds(1500), 1},
      {"held on for 5 s", seconds(5), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualEventLoop loop;
    int runs = 0;
    HoldToConfirm hold(loop, [&] { ++runs; });
    hold.press();
    loop.advance(c.held);
    hold.release();
    EXPECT_EQ(runs, c.runs);
    if (c.runs == 0) {
      EXPECT_EQ(hold.progress(), 0.0);
      // A later press starts from nothing: 1400 ms more is still not a whole hold.
      hold.press();
      loop.advance(milliseconds(1400));
      EXPECT_NEAR(hold.progress(), 1400.0 / 1500.0, 1e-9);
      hold.release();
      EXPECT_EQ(runs, 0);
    }
  }
}

TEST(HoldToConfirm, PressesDuringTheRestAfterATriggerAreIgnored) {
  ManualEventLoop loop;
  int runs = 0;
  HoldToConfirm hold(loop, [&] { ++runs; });
  hold.press();
  loop.advance(milliseconds(1500));
  hold.release();
  ASSERT_EQ(runs, 1);
  EXPECT_TRUE(hold.triggered());
  hold.press();
  loop.advance(milliseconds(1900));
  hold.release();
  EXPECT_EQ(runs, 1);
  loop.advance(milliseconds(100));
  EXPECT_FALSE(hold.triggered());
  hold.press();
  loop.advance(milliseconds(1500));
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace zedevid::hold_to_confirm_test
