// The live link against the runner's loopback WebSocket: pongs give the round trip, telemetry is
// read (and a malformed one dropped), 12 seconds without an answer reconnect, a lost link retries
// after 2, 4, 8, 15 and 15 seconds plus jitter and gives up after five attempts, and a connection
// the user asked for that fails, or that has no route, says so at once. Real sockets; the link's
// timers run on the test's clock.

#include "app/features/runner/application/vps_live_telemetry_controller.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_runner_link.h"

namespace zedevid::vps_live_link_test {
namespace {

// Whole milliseconds from one moment to the other, with any fraction cut off; negative when `to`
// is the earlier one.
long long msBetween(DateTime from, DateTime to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to.difference(from)).count();
}

// Connects a controller to a fake runner over real sockets, while its timers wait on `manual`. The
// route callback notes when and for which address it was asked, then answers at once, so tests can
// measure reconnect delays from `routeCalls`.
class LiveLink : public ::testing::Test {
 protected:
  LiveLink() {
    controller = std::make_unique<VpsLiveTelemetryController>(
        network, manual,
        [this](const std::string& address, std::function<void(Outcome<LiveLinkRoute>)> done) {
          routeCalls.push_back(manual.now());
          addresses.push_back(address);
          // Read on each call, so a test can make routes fail halfway through. The return keeps
          // `done` from being called a second time with a success.
          if (routeFailure) return done(Outcome<LiveLinkRoute>::failure(std::make_exception_ptr(GeneralException(*routeFailure))));
          done(Outcome<LiveLinkRoute>::success(LiveLinkRoute{link.url(), nullptr}));
        },
        7);
  }
  // The controller goes first, while the network thread, the loop and the lists its route callback
  // writes to still exist.
  ~LiveLink() override { controller.reset(); }

  const VpsLiveTelemetryState& state() const { return controller->state(); }
  bool until(const std::function<bool()>& done) { return manual.runUntil(done); }

  testing::FakeRunnerLink link;
  ManualEventLoop manual;
  NetworkThread network;
  std::vector<DateTime> routeCalls;
  std::vector<std::string> addresses;
  std::optional<std::string> routeFailure;
  std::unique_ptr<VpsLiveTelemetryController> controller;
};

TEST_F(LiveLink, PongsGiveTheRoundTripAndTelemetryIsRead) {
  // Every screen that shows the link hears each state as it is set.
  std::vector<VpsLiveTelemetryState> heard;
  auto listening = controller->onChanged().listen([&](const VpsLiveTelemetryState& s) { heard.push_back(s); });
  controller->connect("   ");
  EXPECT_EQ(state().errorMessage, "Invalid or empty VPS IP address.");
  // A blank address is refused before a route is asked for.
  EXPECT_TRUE(routeCalls.empty());

  controller->connect(" 203.0.113.24 ");
  // Being connected is not enough to wait for: the round trip is known only once the first pong
  // has arrived.
  ASSERT_TRUE(until([&] { return state().isConnected && state().lastPingMs > 0; }));
  EXPECT_EQ(addresses, std::vector<std::string>{"203.0.113.24"});
  EXPECT_EQ(state().connectedIp, "203.0.113.24");
  EXPECT_EQ(state().connectedPort, 8080);
  // The pong carries the time of the ping, which is now: 1 ms at least.
  EXPECT_EQ(state().lastPingMs, 1);
  EXPECT_EQ(state().lastPongReceivedAt, manual.now());

  link.setPongLagMs(40);
  EXPECT_EQ(manual.nextTimerDelay(), VpsLiveTelemetryController::kPingPeriod);
  manual.fireNextTimer();
  ASSERT_TRUE(until([&] { return state().lastPingMs == 40; }));

  // A field of the wrong type drops the message; the next good one is read, latency from the pong.
  link.sendTelemetry({{"cpu_percent", "high"}});
  // Each field tests a rule: 999 competes with the measured 40 ms, 3600.9 has a fraction, the
  // timestamp is text that is no time, and there is no status.
  link.sendTelemetry({{"cpu_percent", 12.5}, {"memory_rss_mb", 256}, {"engine_running", true}, {"broker_latency_ms", 999},
                      {"uptime_seconds", 3600.9}, {"active_trades", 2}, {"timestamp", "not a time"}});
  ASSERT_TRUE(until([&] { return state().telemetry.has_value(); }));
  const VpsLiveTelemetry t = *state().telemetry;
  // Taken from engine_running, as the message has no status of its own.
  EXPECT_EQ(t.status, "online");
  EXPECT_TRUE(t.isRunning);
  // The round trip measured by the last pong beats the 999 the runner reported.
  EXPECT_EQ(t.brokerLatencyMs, 40);
  EXPECT_EQ(t.formattedCpu(), "12.5 %");
  EXPECT_EQ(t.formattedRam(), "256.0 MB");
  // The fraction of 3600.9 is cut off, not rounded up, and the text below shows the same whole
  // number.
  EXPECT_EQ(t.uptimeSeconds, 3600);
  EXPECT_EQ(t.uptime, "3600s");
  EXPECT_EQ(t.activeTrades, 2);
  // Text that cannot be read as a time falls back to the current time and does not drop the
  // message.
  EXPECT_EQ(t.timestamp, manual.now());

  // Disconnecting keeps where it was and the last round trip, not the telemetry.
  controller->disconnect();
  EXPECT_FALSE(state().isConnected);
  EXPECT_FALSE(state().telemetry.has_value());
  EXPECT_EQ(state().connectedIp, "203.0.113.24");
  EXPECT_EQ(state().lastPingMs, 40);
  // Neither a ping nor a reconnect is left pending, so the link does not come back by itself.
  EXPECT_EQ(manual.timerCount(), 0u);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), state());
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const VpsLiveTelemetryState& s) { return s.isConnecting; }));
}

TEST(LiveTelemetry, MessagesReadAsTheRunnerMeantThem) {
  const DateTime now = DateTime::utc(2024, 3, 1, 12);
  struct Case {
    const char* what;
    Json message;
    std::int64_t lastPing;
    std::string status;
    bool running;
    std::int64_t latency;
  };
  // Running comes from is_running, else engine_running, else false. The status is the message's
  // own, else online or offline by running. The latency is the last ping when there is one, else
  // the message's with its fraction cut off (17.8 gives 17), else 0.
  const std::vector<Case> cases{
      {"no status, not running", Json{{"is_running", false}}, 0, "offline", false, 0},
      {"engine_running counts", Json{{"engine_running", true}}, 0, "online", true, 0},
      {"is_running wins", Json{{"is_running", false}, {"engine_running", true}}, 0, "offline", false, 0},
      {"own status", Json{{"status", "degraded"}, {"is_running", true}}, 0, "degraded", true, 0},
      {"latency from the message without a pong", Json{{"broker_latency_ms", 17.8}}, 0, "offline", false, 17},
      {"latency from the pong", Json{{"broker_latency_ms", 17}}, 40, "offline", false, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto t = VpsLiveTelemetry::fromMessage(c.message, c.lastPing, now);
    EXPECT_EQ(t.status, c.status);
    EXPECT_EQ(t.isRunning, c.running);
    EXPECT_EQ(t.brokerLatencyMs, c.latency);
  }
  EXPECT_EQ(VpsLiveTelemetry::fromMessage({{"timestamp", "2024-03-01T11:59:00Z"}}, 0, now).timestamp, DateTime::utc(2024, 3, 1, 11, 59));
  // Unlike unreadable text, a value of the wrong type throws, and that is how a connected link
  // comes to drop a malformed message.
  EXPECT_THROW(VpsLiveTelemetry::fromMessage({{"timestamp", 5}}, 0, now), std::exception);
  EXPECT_THROW(VpsLiveTelemetry::fromMessage({{"is_running", "yes"}}, 0, now), std::exception);
}

TEST_F(LiveLink, TwelveSecondsOfSilenceReconnect) {
  controller->connect("203.0.113.24");
  ASSERT_TRUE(until([&] { return state().isConnected && state().lastPingMs > 0; }));
  const DateTime lastAnswer = manual.now();
  link.setSilent(true);
  // Fires one timer at a time and waits until the runner has counted the new ping, so the real
  // sockets keep up with the test's clock. Ten rounds are the limit, in case the silence is not
  // noticed.
  for (int i = 0; i < 10 && !state().isReconnecting; ++i) {
    const int pings = link.pingsReceived();
    manual.fireNextTimer();
    if (!state().isReconnecting) ASSERT_TRUE(until([&] { return link.pingsReceived() > pings; }));
  }
  ASSERT_TRUE(state().isReconnecting);
  EXPECT_EQ(state().reconnectAttempt, 1);
  const long long silentFor = msBetween(lastAnswer, manual.now());
  // The clock moves from timer to timer, so the silence is noticed somewhat after 12 seconds have
  // passed; 3 seconds of delay are allowed.
  EXPECT_GT(silentFor, 12000);
  EXPECT_LE(silentFor, 15000);
  const DateTime reconnectScheduled = manual.now();
  link.setSilent(false);
  manual.fireNextTimer();
  ASSERT_TRUE(until([&] { return state().isConnected; }));
  // A connection that succeeds clears the count, so the next loss starts again from the shortest
  // delay.
  EXPECT_EQ(state().reconnectAttempt, 0);
  ASSERT_EQ(routeCalls.size(), 2u);
  const long long waited = msBetween(reconnectScheduled, routeCalls[1]);
  // The first attempt waits 2000 ms plus at most 1500 ms of jitter, and it asks for a new route
  // instead of using the old one.
  EXPECT_GE(waited, 2000);
  EXPECT_LE(waited, 3500);
}

TEST_F(LiveLink, ALostLinkBacksOffFiveTimesThenGivesUp) {
  controller->connect("203.0.113.24");
  ASSERT_TRUE(until([&] { return state().isConnected; }));
  // More refusals than the five retries need, and set before the drop, so no attempt can get
  // through.
  link.refuseUpgrades(10);
  link.dropAll();
  ASSERT_TRUE(until([&] { return state().isReconnecting && state().reconnectAttempt == 1; }));
  // The delay doubles from 2 seconds until the cap: a fourth doubling would give 16 seconds and is
  // held at 15.
  const std::vector<long long> bases{2000, 4000, 8000, 15000, 15000};
  for (int attempt = 1; attempt <= 5; ++attempt) {
    SCOPED_TRACE(attempt);
    const DateTime scheduled = manual.now();
    // The dead link's ping timer must be gone, or fireNextTimer could fire that one and the delay
    // measured below would not be the reconnect's.
    ASSERT_EQ(manual.timerCount(), 1u) << "only the reconnect is pending";
    manual.fireNextTimer();
    const long long delay = msBetween(scheduled, routeCalls.back());
    EXPECT_GE(delay, bases[attempt - 1]);
    EXPECT_LE(delay, bases[attempt - 1] + 1500);
    // After the fifth attempt there is no sixth to wait for, so the error message ends the wait
    // instead.
    ASSERT_TRUE(until([&] { return state().reconnectAttempt == attempt + 1 || state().errorMessage.has_value(); }));
  }
  // The first connection and five retries; the runner counts the refused upgrades too.
  EXPECT_EQ(routeCalls.size(), 6u);
  EXPECT_EQ(link.upgrades(), 6);
  EXPECT_FALSE(state().isReconnecting);
  EXPECT_FALSE(state().isConnected);
  EXPECT_EQ(state().errorMessage, "Could not connect to 203.0.113.24:8080 over SSH. Check that the server runs and accepts your SSH key.");
  EXPECT_EQ(manual.timerCount(), 0u);
  // Past the fifth attempt the base stays at 15000 ms, and a jitter of 1.0 adds the full 1500 ms.
  EXPECT_EQ(VpsLiveTelemetryController::reconnectDelay(6, 1.0), milliseconds(16500));
}

TEST_F(LiveLink, AConnectionTheUserAskedForFailsAtOnce) {
  // One refusal is enough: a retry would be let in, so a link that stays down shows that none was
  // made.
  link.refuseUpgrades(1);
  controller->connect("203.0.113.24");
  ASSERT_TRUE(until([&] { return state().errorMessage.has_value(); }));
  EXPECT_EQ(state().errorMessage, "Could not connect to 203.0.113.24:8080 over SSH. Check that the server runs and accepts your SSH key.");
  EXPECT_EQ(manual.timerCount(), 0u) << "no retry";
  EXPECT_EQ(routeCalls.size(), 1u);

  routeFailure = "The live link needs the ssh program (openssh-client), which was not found.";
  controller->connect("203.0.113.24");
  // Waits for this exact text, since the message of the earlier refusal also counts as an error. A
  // failed route shows its own reason, not the general text about the server.
  ASSERT_TRUE(until([&] { return state().errorMessage == routeFailure; }));
  EXPECT_FALSE(state().isConnecting);
  EXPECT_EQ(manual.timerCount(), 0u);
}

}  // namespace
}  // namespace zedevid::vps_live_link_test
