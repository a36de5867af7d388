// Bar replay on a chart of a window with two charts: the start shows candles 0 .. k (applied once,
// clamped to the history), steps and the end show more of the kept history, a new start bar counts
// from it, live candles meanwhile go into it (a newer one appended, one of the same bar replacing
// it), playback at tenX for a second adds ten bars, and the exit restores every candle with the live
// ones; the countdown is hidden meanwhile; the other chart is neither sliced nor rebuilt.

#include <gtest/gtest.h>

#include <vector>

#include "app/features/chart/chart_fakes.h"

namespace zedevid {
namespace {

using namespace chart_testing;

std::vector<double> closesOf(const std::vector<Candle>& candles, std::size_t count) {
  std::vector<double> out;
  for (std::size_t i = 0; i < count && i < candles.size(); ++i) out.push_back(candles[i].close());
  return out;
}

TEST(ChartReplay, SlicesTheChartItStartedOnKeepsLiveCandlesAsideAndRestoresEverythingAtTheExit) {
  Fixture f(Resolution::MINUTE, SupportedBroker::binance, true);
  const auto history = bars(kTen.subtract(minutes(999)), 1000);
  f.load(history);
  // A second chart of the same window.
  auto otherHistory = std::make_shared<ScriptedHistory>();
  ChartController::Platform platform;
  platform.loop = &f.loop;
  platform.history = otherHistory;
  platform.streaming = std::make_shared<ScriptedStreaming>();
  platform.replay = f.replay;
  ChartParams params;
  params.epic = "ETHUSDT";
  ChartController other(params, platform);
  other.start();
  otherHistory->answer(bars(kTen.subtract(minutes(299)), 300, Resolution::MINUTE, 50));
  const int otherAssemblies = other.assemblyCount();

  ChartController& c = *f.controller;
  EXPECT_TRUE(c.countdownMarker()->text.has_value());
  const int assemblies = c.assemblyCount();
  c.startReplayAtBarIndex(0);
  EXPECT_FALSE(c.countdownMarker()->text.has_value());  // no countdown while replaying
  EXPECT_EQ(c.assemblyCount(), assemblies + 1);  // the start applies its slice once
  EXPECT_EQ(c.feed().length(), 1u);
  EXPECT_EQ(c.chart()->data().rowCount(), 1u);
  EXPECT_TRUE(c.isReplayActive());
  EXPECT_EQ(f.replay->state().totalCandlesCount, 1000);
  EXPECT_EQ(f.replay->state().currentCandleTime, std::optional<DateTime>(history[0].openTime()));

  f.replay->stepForward();
  EXPECT_EQ(f.closes(), closesOf(history, 2));  // a forward step shows what a rebuild from two candles does
  f.replay->jumpToEnd();
  EXPECT_EQ(c.feed().length(), 1000u);
  EXPECT_TRUE(f.replay->state().isActive);
  c.startReplayAtBarIndex(5000);  // past the history: the last candle
  EXPECT_EQ(f.replay->state().currentStepIndex, 999);
  c.startReplayAtBarIndex(900);
  EXPECT_EQ(f.closes(), closesOf(history, 901));
  const auto& range = *c.chart()->pointViewport().range();
  EXPECT_DOUBLE_EQ(range.end, 905);  // the view ends just after the slice

  // Live candles while replaying: into the kept history, not onto the chart.
  const Candle next = bar(kTen.add(minutes(1)), 300);
  f.streaming->last->push(next);
  f.loop.runPending();
  const Candle nextAgain = bar(kTen.add(minutes(1)), 301);
  f.streaming->last->push(nextAgain);
  f.loop.runPending();
  EXPECT_EQ(c.feed().length(), 901u);
  EXPECT_EQ(c.replayCandleCount(), 1001u);

  // tenX for a second: ten more bars.
  f.replay->setSpeed(ReplaySpeed::tenX);
  f.replay->play();
  f.loop.advance(seconds(1));
  EXPECT_EQ(c.feed().length(), 911u);
  EXPECT_EQ(f.closes(), closesOf(history, 911));
  EXPECT_EQ(f.replay->state().currentCandleTime, std::optional<DateTime>(history[910].openTime()));
  EXPECT_FALSE(c.countdownMarker()->text.has_value());

  f.replay->exitReplay();
  EXPECT_FALSE(c.isReplayActive());
  EXPECT_EQ(f.replay->state().speed, ReplaySpeed::normal);
  ASSERT_EQ(c.feed().length(), 1001u);
  EXPECT_EQ(c.feed().last()->close(), 301);
  EXPECT_EQ(c.chart()->data().rowCount(), 1001u);
  EXPECT_EQ(c.replayCandleCount(), 0u);
  f.loop.runPending();
  EXPECT_TRUE(c.countdownMarker()->text.has_value());  // back with the live bar
  EXPECT_FALSE(f.replay->state().isPlaying);
  // The other chart was never sliced nor rebuilt.
  EXPECT_EQ(other.feed().length(), 300u);
  EXPECT_EQ(other.assemblyCount(), otherAssemblies);
  other.dispose();
}

}  // namespace
}  // namespace zedevid
