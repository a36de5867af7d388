// The stream health tracker on the test's clock: registry, freshness at the 25 s edge, the health
// events, fast reconnect and the watchdog.

#include "app/features/market_data/application/market_stream_health_tracker.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Drives one tracker on a hand-moved loop and collects the health events it emits in `events`. The
// tests register streams, report data, connections or reconnect attempts, then compare the
// collected events with the tracker's own getters. Registering a stream emits an event too, so
// tests that count later events clear the vector or assert its size first. Member order matters:
// the tracker takes the loop, and `listening`, whose callback writes to `events`, comes last and
// so is destroyed first.
struct TrackerFixture : ::testing::Test {
  ManualEventLoop loop{DateTime::utc(2025, 3, 1, 12)};
  MarketStreamHealthTracker tracker{loop};
  std::vector<MarketStreamHealthEvent> events;
  Subscription listening = tracker.onHealthChanged().listen([this](const MarketStreamHealthEvent& e) { events.push_back(e); });
};

TEST_F(TrackerFixture, AnEmptyTrackerIsHealthyAndQuiet) {
  EXPECT_TRUE(tracker.isHealthy());
  EXPECT_EQ(tracker.maxReconnectAttempts(), 0);
  EXPECT_FALSE(tracker.lastDataReceivedAt().has_value());
  EXPECT_FALSE(tracker.hasActiveSubscriptions());
  loop.advance(seconds(60));
  tracker.triggerFastReconnect();
  EXPECT_TRUE(events.empty());
}

TEST_F(TrackerFixture, TwentyFiveSecondsIsFreshAndOneMicrosecondMoreIsFlaggedOnce) {
  // With the watchdog paused, the freshness checks in this test are the ones it asks for.
  tracker.pauseWatchdog();
  tracker.registerSubscription("a", [] {});
  ASSERT_EQ(events.size(), 1u);
  loop.advance(seconds(25));
  tracker.checkFreshness();
  EXPECT_TRUE(tracker.isHealthy());
  EXPECT_EQ(events.size(), 1u);
  // No data ever arrived, so silence is measured from the registration: 25 s plus one microsecond
  // is the first instant past the limit.
  loop.advance(Duration(1));
  tracker.checkFreshness();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events.back().isHealthy);
  EXPECT_EQ(events.back().attempts, 1);
  EXPECT_EQ(tracker.maxReconnectAttempts(), 1);
  // Still silent: not counted again.
  loop.advance(seconds(30));
  tracker.checkFreshness();
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(tracker.maxReconnectAttempts(), 1);
}

TEST_F(TrackerFixture, TheWatchdogFlagsASilentStreamBetween25And30Seconds) {
  tracker.registerSubscription("a", [] {});
  loop.advance(seconds(25));
  // A tick has run at exactly 25 s and found the stream still fresh; the next one, at 30 s, flags
  // it.
  EXPECT_TRUE(tracker.isHealthy());
  loop.advance(seconds(5));
  EXPECT_FALSE(tracker.isHealthy());
}

TEST_F(TrackerFixture, DataOnAStaleStreamEmitsTheHealthLeft) {
  tracker.registerSubscription("a", [] {});
  tracker.registerSubscription("b", [] {});
  tracker.notifyReconnecting("a", 3);
  tracker.notifyReconnecting("b", 16);
  events.clear();
  tracker.notifyDataReceived("b");
  ASSERT_EQ(events.size(), 1u);
  // Data on "b" clears its 16 attempts, but "a" is still reconnecting, so the event reports
  // unhealthy with the highest count left, 3.
  EXPECT_FALSE(events[0].isHealthy);
  EXPECT_EQ(events[0].attempts, 3);
  tracker.notifyDataReceived("a");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[1].isHealthy);
  EXPECT_EQ(events[1].attempts, 0);
  // A fresh stream's data emits nothing.
  tracker.notifyDataReceived("a");
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(TrackerFixture, TheLastFailedAttemptLeavesTheTrackerUnhealthy) {
  tracker.registerSubscription("feed", [] {});
  tracker.notifyReconnecting("feed", 16);
  EXPECT_EQ(tracker.maxReconnectAttempts(), 16);
  EXPECT_FALSE(tracker.isHealthy());
  tracker.notifyConnected("feed");
  EXPECT_TRUE(tracker.isHealthy());
  // A connection counts as received data, so the freshness limit starts again from this moment.
  EXPECT_EQ(tracker.lastDataReceivedAt(), loop.now());
}

TEST_F(TrackerFixture, UnknownIdsChangeNothing) {
  tracker.registerSubscription("a", [] {});
  events.clear();
  tracker.notifyReconnecting("x", 2);
  tracker.notifyConnected("x");
  tracker.notifyDataReceived("x");
  tracker.unregisterSubscription("x");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(tracker.isHealthy());
  tracker.unregisterSubscription("a");
  // A known id does emit on removal, which shows that the silence above came from the unknown id.
  EXPECT_EQ(events.size(), 1u);
  EXPECT_FALSE(tracker.hasActiveSubscriptions());
}

TEST_F(TrackerFixture, ARaisingCallbackSparesTheOthers) {
  std::vector<std::string> called;
  tracker.registerSubscription("a", [&] { called.push_back("a"); });
  tracker.registerSubscription("b", [&] {
    // The name is recorded before the throw, so the list shows that "b" was reached and that "c"
    // still ran after it. The exception must not leave triggerFastReconnect(), or the test would
    // fail there.
    called.push_back("b");
    throw std::runtime_error("socket gone");
  });
  tracker.registerSubscription("c", [&] { called.push_back("c"); });
  events.clear();
  tracker.triggerFastReconnect();
  EXPECT_EQ(called, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(events.empty());
}

TEST_F(TrackerFixture, ResumingARunningWatchdogAddsNoCheck) {
  tracker.registerSubscription("a", [] {});
  loop.advance(seconds(26));  // past the limit, before the watchdog's 30 s tick
  const std::size_t timers = loop.timerCount();
  tracker.resumeWatchdog();
  EXPECT_EQ(loop.timerCount(), timers);
  EXPECT_TRUE(tracker.isHealthy()) << "the 25 s tick saw 25 s exactly; no extra check ran";
  tracker.pauseWatchdog();
  // Exactly one timer goes, so the earlier resume had not started a second one beside it.
  EXPECT_EQ(loop.timerCount(), timers - 1);
  tracker.resumeWatchdog();  // checks at once
  EXPECT_FALSE(tracker.isHealthy());
}

TEST_F(TrackerFixture, DisposingEndsTheEventsAndForgetsTheStreams) {
  tracker.registerSubscription("a", [] {});
  tracker.dispose();
  events.clear();
  tracker.registerSubscription("b", [] {});
  // "a" was registered before the disposal, so an event here would mean its entry had survived.
  tracker.notifyReconnecting("a", 1);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(tracker.hasActiveSubscriptions());
  EXPECT_EQ(loop.timerCount(), 0u);
}

}  // namespace
}  // namespace zedevid
