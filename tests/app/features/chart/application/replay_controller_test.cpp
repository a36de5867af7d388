// Bar replay's window state on the fake clock: starting, stepping, jumping, the guards at the last
// step, playback at each speed (a speed change restarts a running timer at once and is only stored
// while paused), reaching the end stops playback, and the exit restores the initial state.

#include <gtest/gtest.h>

#include <vector>

#include "app/features/chart/application/replay_controller.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2024, 5, 1, 10, 0);

struct Harness {
  Harness() {
    replay.registerCallbacks([this] { ++exits; }, [this](std::int64_t step) { steps.push_back(step); });
    sub = replay.onChanged().listen([this](const ReplayChange& c) { changes.push_back(c); });
  }
  ManualEventLoop loop{kStart};
  ReplayController replay{loop};
  std::vector<std::int64_t> steps;
  std::vector<ReplayChange> changes;
  int exits = 0;
  Subscription sub;
};

TEST(ReplayController, StartsStepsAndJumpsWithinTheSavedHistoryAndGuardsTheLastStep) {
  Harness h;
  h.replay.enterSelectingMode();
  EXPECT_TRUE(h.replay.state().isActive);
  EXPECT_TRUE(h.replay.state().isSelectingStartBar);
  h.replay.initializeReplay(0, kStart, 3);
  const ReplayState& s = h.replay.state();
  EXPECT_TRUE(s.isActive);
  EXPECT_FALSE(s.isSelectingStartBar);
  EXPECT_FALSE(s.isPlaying);
  EXPECT_EQ(s.currentStepIndex, 0);
  EXPECT_EQ(s.totalCandlesCount, 3);
  EXPECT_EQ(s.currentCandleTime, std::optional<DateTime>(kStart));
  h.replay.stepForward();
  EXPECT_EQ(h.steps, (std::vector<std::int64_t>{0, 1}));
  // Each change announced once, with the state before it.
  ASSERT_FALSE(h.changes.empty());
  EXPECT_EQ(h.changes.back().previous.currentStepIndex, 0);
  EXPECT_EQ(h.changes.back().current.currentStepIndex, 1);
  h.replay.jumpToEnd();
  EXPECT_EQ(h.replay.state().currentStepIndex, 2);
  EXPECT_TRUE(h.replay.state().isActive);
  const std::size_t before = h.changes.size();
  h.replay.stepForward();  // past the last step
  h.replay.play();         // at the last step
  EXPECT_EQ(h.steps, (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_EQ(h.changes.size(), before);
  EXPECT_FALSE(h.replay.state().isPlaying);
  EXPECT_EQ(h.loop.timerCount(), 0u);
  h.replay.updateCurrentTime(kStart.add(minutes(2)));
  h.replay.updateCurrentTime(kStart.add(minutes(2)));
  EXPECT_EQ(h.changes.size(), before + 1);
  // Jumping with no candles does nothing.
  Harness empty;
  empty.replay.jumpToEnd();
  EXPECT_TRUE(empty.steps.empty());
}

TEST(ReplayController, PlaysAtItsSpeedRestartsOnASpeedChangeAndStopsAtTheEnd) {
  struct Case {
    ReplaySpeed speed;
    int intervalMs;
    const char* label;
  };
  const Case cases[] = {{ReplaySpeed::half, 2000, "0.5x"},
                        {ReplaySpeed::normal, 1000, "1x"},
                        {ReplaySpeed::doubleSpeed, 500, "2x"},
                        {ReplaySpeed::fiveX, 200, "5x"},
                        {ReplaySpeed::tenX, 100, "10x"}};
  for (const Case& c : cases) {
    EXPECT_EQ(replayInterval(c.speed), milliseconds(c.intervalMs)) << c.label;
    EXPECT_EQ(replaySpeedLabel(c.speed), c.label);
  }
  Harness h;
  h.replay.initializeReplay(900, kStart, 1'000);
  h.replay.setSpeed(ReplaySpeed::tenX);  // paused: only stored
  EXPECT_EQ(h.loop.timerCount(), 0u);
  h.replay.play();
  h.loop.advance(seconds(1));
  EXPECT_EQ(h.replay.state().currentStepIndex, 910);  // one step per 100 ms
  h.loop.advance(milliseconds(50));
  h.replay.setSpeed(ReplaySpeed::normal);  // playing: the timer restarts at once
  EXPECT_EQ(h.loop.nextTimerDelay(), std::optional<Duration>(milliseconds(1000)));
  h.loop.advance(milliseconds(999));
  EXPECT_EQ(h.replay.state().currentStepIndex, 910);
  h.loop.advance(milliseconds(1));
  EXPECT_EQ(h.replay.state().currentStepIndex, 911);
  h.replay.togglePlay();
  EXPECT_FALSE(h.replay.state().isPlaying);
  EXPECT_EQ(h.loop.timerCount(), 0u);
  // Playing into the last step stops playback at the next tick.
  h.replay.setSpeed(ReplaySpeed::fiveX);
  h.replay.togglePlay();
  h.loop.advance(seconds(60));
  EXPECT_EQ(h.replay.state().currentStepIndex, 999);
  EXPECT_FALSE(h.replay.state().isPlaying);
  EXPECT_EQ(h.loop.timerCount(), 0u);
  EXPECT_EQ(h.steps.back(), 999);
  EXPECT_EQ(h.steps.size(), 100u);  // 900 .. 999, each once
  // The exit: the initial state, speed back to normal, the chart told.
  h.replay.play();
  h.replay.exitReplay();
  EXPECT_EQ(h.replay.state(), ReplayState{});
  EXPECT_EQ(h.exits, 1);
  EXPECT_EQ(h.loop.timerCount(), 0u);
}

}  // namespace
}  // namespace zedevid
