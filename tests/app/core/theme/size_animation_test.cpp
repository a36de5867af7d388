// The sidebar's width animation on a manual clock: the ease-in-out curve against the values of the
// CSS "ease-in-out" timing function, a full move frame by frame, and a move reversed half-way.

#include <gtest/gtest.h>

#include <vector>

#include "app/core/theme/size_animation.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

TEST(EaseInOut, MatchesTheCssEaseInOutCurve) {
  struct Case {
    double t;
    double expected;
  };
  // cubic-bezier(0.42, 0, 0.58, 1) sampled by browsers' timing-function tables.
  for (const Case c : {Case{-1.0, 0.0}, Case{0.0, 0.0}, Case{0.1, 0.0197}, Case{0.25, 0.1292}, Case{0.5, 0.5},
                       Case{0.75, 0.8708}, Case{0.9, 0.9803}, Case{1.0, 1.0}, Case{2.0, 1.0}}) {
    EXPECT_NEAR(easeInOut(c.t), c.expected, 5e-4) << c.t;
  }
}

TEST(SizeAnimation, MovesOverItsDurationOnTheLoopClockAndStops) {
  ManualEventLoop loop;
  std::vector<int> shown;
  SizeAnimation animation(&loop, std::chrono::milliseconds(200), 80, [&](int v) { shown.push_back(v); });
  animation.animateTo(250);
  EXPECT_EQ(animation.value(), 80) << "nothing moves before the first frame";
  EXPECT_TRUE(animation.running());
  loop.advance(std::chrono::milliseconds(96));  // six frames
  EXPECT_EQ(animation.value(), 159);
  loop.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(animation.value(), 250);
  EXPECT_FALSE(animation.running());
  EXPECT_EQ(loop.timerCount(), 0u) << "no frame after the end";
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 250);
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << "the width only grows";
  // Asking for the size already shown schedules nothing.
  animation.animateTo(250);
  EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(SizeAnimation, AReversedMoveStartsWhereTheWidthStandsAndJumpStopsIt) {
  ManualEventLoop loop;
  int width = 0;
  SizeAnimation animation(&loop, std::chrono::milliseconds(200), 80, [&](int v) { width = v; });
  animation.animateTo(250);
  loop.advance(std::chrono::milliseconds(96));
  const int halfway = width;
  ASSERT_GT(halfway, 80);
  ASSERT_LT(halfway, 250);
  animation.animateTo(80);
  loop.advance(std::chrono::milliseconds(16));
  EXPECT_LE(width, halfway) << "no jump back to the far end";
  EXPECT_GT(width, 80);
  loop.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(width, 80);

  animation.animateTo(250);
  loop.advance(std::chrono::milliseconds(32));
  animation.jumpTo(80);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(loop.timerCount(), 0u);

  SizeAnimation instant(nullptr, std::chrono::milliseconds(200), 80, [&](int v) { width = v; });
  instant.animateTo(250);
  EXPECT_EQ(width, 250) << "without a loop the change is immediate";
}

}  // namespace
}  // namespace zedevid
