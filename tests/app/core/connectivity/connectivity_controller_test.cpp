// The connection status machine, the incident recorder and its audit export, on the test's clock.

#include "app/core/connectivity/connectivity_controller.h"

#include <gtest/gtest.h>

#include "app/support/fake_connectivity.h"
#include "app/support/fake_http.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using K = NetworkInterfaceKind;
using S = ConnectionStatus;
using namespace zedevid::testing;

// Builds the real service and controller over fakes, with one manual loop as the clock for both,
// so time moves only when a test advances it. The controller is built on the service and declared
// after it, so it is destroyed first.
struct ControllerFixture : ::testing::Test {
  ManualEventLoop loop;
  FakeInterfaceMonitor monitor;
  FakeSender sender;
  FakeStreamHealth health;
  FakePositions positions;
  RecordingFeedback feedback;
  IncidentFlightRecorder recorder{[this] { return loop.now(); }};
  std::unique_ptr<NetworkConnectivityService> service;
  std::unique_ptr<ConnectivityController> controller;
  std::vector<std::pair<int, int>> recoveries;  // outage seconds, attempts
  // Consecutive repeats are folded into one entry, so this shows the order of the statuses but not
  // how often a state was published.
  std::vector<S> statuses;

  // The service's first check is answered before the controller is built, unless told otherwise.
  // The periodic probe waits an hour unless the settings say otherwise.
  void start(bool answerFirstProbe = true, ConnectivityProbeSettings settings = quietProbe()) {
    // A test may call start() more than once; the old controller has to go before the service it
    // was built on is replaced.
    controller.reset();
    service = std::make_unique<NetworkConnectivityService>(monitor, sender, loop, settings);
    // Answered before the controller subscribes, but the verdict is published through the loop, so
    // it still reaches the controller at the next runPending().
    if (answerFirstProbe) sender.reply(200);
    controller = std::make_unique<ConnectivityController>(*service, health, positions, recorder, feedback, loop,
                                                          [this](int s, int a) { recoveries.emplace_back(s, a); });
    controller->onStateChanged().subscribe([this](const ConnectivityState& st) {
      if (statuses.empty() || statuses.back() != st.status) statuses.push_back(st.status);
    });
  }
  // Answers requests until none is left, including those that an answer itself triggers, then
  // delivers the queued notifications. Requests sent during that delivery stay pending.
  void settle() {
    while (!sender.pending.empty()) sender.reply(200);
    loop.runPending();
  }
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& r : recorder.incidentHistory()) out.push_back(r.event);
    return out;
  }
  S status() const { return controller->state().status; }
  // An hour is longer than the tests that use it run, so no periodic request mixes with the ones a
  // test answers itself.
  static ConnectivityProbeSettings quietProbe() {
    ConnectivityProbeSettings s;
    s.probeInterval = seconds(3600);
    return s;
  }
  // No request needs an answer here: without an interface the service gives its verdict without
  // probing.
  void goOffline() {
    monitor.change({K::none});
    loop.runPending();
  }
};

// "Connection restored" is news only after a loss: the first verdict of a working network at
// start-up leaves the status connected, with no alert and nothing to reconcile.
TEST_F(ControllerFixture, StartUpOnAWorkingNetworkStaysConnected) {
  start();
  EXPECT_EQ(status(), S::connected);
  loop.runPending();  // the service's first verdict arrives
  EXPECT_EQ(status(), S::connected);
  loop.advance(milliseconds(2500));
  EXPECT_EQ(status(), S::connected);
  EXPECT_TRUE(statuses.empty()) << "the status never moved";
  EXPECT_EQ(events(), (std::vector<std::string>{"system_init", "physical_interface_online"}));
  EXPECT_EQ(recorder.incidentHistory()[0].details, (Json{{"online", true}, {"stream_healthy", true}, {"positions", 0}}));
  EXPECT_TRUE(recoveries.empty());
  EXPECT_EQ(feedback.light, 0);
  EXPECT_EQ(positions.reconciles, 0);
}

// A start-up off line, then the network: restored, as after any loss.
TEST_F(ControllerFixture, AStartUpOffLineIsRestoredWhenTheNetworkComes) {
  monitor.current = {K::none};
  start(false);
  loop.runPending();
  ASSERT_EQ(status(), S::offline);
  monitor.change({K::wifi});
  settle();
  EXPECT_EQ(status(), S::reconnected);
}

// The backend stops while the internet answers: off line, and said to be the server; the periodic
// probe sees it come back, and the status recovers without any user action.
TEST_F(ControllerFixture, ABackendOutageIsSeenByThePeriodicProbeAndRecovers) {
  ConnectivityProbeSettings settings;
  settings.backendUrl = "http://127.0.0.1:54321";
  settings.dnsOverHttpsRoot = "http://127.0.0.1:8053";
  settings.probeInterval = seconds(15);
  start(false, settings);
  // 401 counts as reachable: the backend answered, even if it refused the request.
  sender.reply(401);
  loop.runPending();
  ASSERT_EQ(status(), S::connected);

  loop.advance(seconds(15));
  // The backend is asked first; a refused connection makes the service ask the fallback host,
  // which the next reply answers.
  sender.fail(BackendFailureKind::connectionRefused);
  sender.reply(200);  // the fallback host: the internet is there
  loop.runPending();
  EXPECT_EQ(status(), S::offline);
  EXPECT_TRUE(controller->state().isServerUnreachable);
  EXPECT_EQ(feedback.sounds, 1);

  loop.advance(seconds(15));
  sender.fail(BackendFailureKind::connectionRefused);
  sender.fail(BackendFailureKind::connectionRefused);  // and now the internet is gone too
  loop.runPending();
  EXPECT_EQ(status(), S::offline);
  // The status stays offline while its cause changes, so the flag has to be cleared without a
  // status change.
  EXPECT_FALSE(controller->state().isServerUnreachable);

  loop.advance(seconds(15));
  sender.reply(401);
  loop.runPending();
  EXPECT_EQ(status(), S::reconnected);
  EXPECT_FALSE(controller->state().isServerUnreachable);
  ASSERT_EQ(recoveries.size(), 1u);
  // Off line from the probe at 15 seconds to the one at 45, with the failed probe at 30 inside the
  // same outage.
  EXPECT_EQ(recoveries[0].first, 30);
  loop.advance(milliseconds(2500));
  EXPECT_EQ(status(), S::connected);
  EXPECT_EQ(statuses, (std::vector<S>{S::offline, S::reconnected, S::connected}));
}

// The controller's constructor derives the status from the network first and the streams second:
// no network is offline even with healthy feeds, and an unhealthy feed counts only while streams
// exist.
TEST_F(ControllerFixture, BuildStatusByNetworkAndStreams) {
  struct Case {
    bool online;
    bool streams;
    bool healthy;
    S expected;
  };
  for (const Case c : {Case{true, false, false, S::connected}, Case{true, true, true, S::connected},
                       Case{true, true, false, S::reconnecting}, Case{false, false, true, S::offline}}) {
    monitor.current = c.online ? InterfaceList{K::wifi} : InterfaceList{K::none};
    health.streams = c.streams;
    health.healthy = c.healthy;
    // Set for every case, yet only the reconnecting state is expected to carry it.
    health.attempts = 3;
    start(c.online);
    loop.runPending();
    SCOPED_TRACE(std::string(enumName(c.expected)));
    // Rebuild from scratch so that the first verdict does not move the status.
    controller.reset();
    controller = std::make_unique<ConnectivityController>(*service, health, positions, recorder, feedback, loop);
    EXPECT_EQ(status(), c.expected);
    EXPECT_EQ(controller->state().reconnectAttempts, c.expected == S::reconnecting ? 3 : 0);
    EXPECT_EQ(controller->state().isPhysicalNetworkAvailable, c.online);
  }
}

TEST_F(ControllerFixture, RecoveryReportsWholeOutageSecondsAndTheAttemptsBeforeIt) {
  health.streams = true;
  start();
  settle();
  loop.advance(seconds(3));
  goOffline();
  EXPECT_EQ(status(), S::offline);
  health.events.emit({false, 4, std::nullopt});  // physical flag false: feed fields only
  EXPECT_EQ(status(), S::offline);
  EXPECT_EQ(controller->state().reconnectAttempts, 4);
  EXPECT_FALSE(controller->state().isMarketFeedHealthy);
  loop.advance(seconds(5));
  goOffline();  // a second loss keeps the first outage start
  loop.advance(milliseconds(7700));
  health.healthy = true;
  monitor.change({K::wifi});
  settle();
  EXPECT_EQ(status(), S::reconnected);
  ASSERT_EQ(recoveries.size(), 1u);
  // The outage runs from the first loss: 5 + 7.7 = 12.7 seconds, cut to 12. The 4 attempts come
  // from the feed event above and are reported before the state sets them back to 0.
  EXPECT_EQ(recoveries[0], std::make_pair(12, 4));
  EXPECT_EQ(controller->state().reconnectAttempts, 0);
  EXPECT_GE(health.fastReconnects, 1);
}

// With the network up, feed events alone drive the status: unhealthy gives reconnecting, healthy
// gives reconnected, and 2.5 seconds later it is connected.
TEST_F(ControllerFixture, StreamHealthDrivesReconnectingAndRecovery) {
  health.streams = true;
  start();
  settle();
  loop.advance(seconds(3));
  ASSERT_EQ(status(), S::connected);
  const int soundsBefore = feedback.sounds;
  health.events.emit({false, 1, DateTime::utc(2024, 1, 1)});
  health.events.emit({false, 2, std::nullopt});
  EXPECT_EQ(status(), S::reconnecting);
  EXPECT_EQ(feedback.sounds, soundsBefore + 1);  // no second alert for the same status
  // The second event carried no time, so the time from the first one stands.
  EXPECT_EQ(controller->state().lastDataReceivedAt, DateTime::utc(2024, 1, 1));
  loop.advance(seconds(4));
  health.events.emit({true, 0, std::nullopt});
  EXPECT_EQ(status(), S::reconnected);
  health.events.emit({true, 0, std::nullopt});  // while reconnected: nothing
  EXPECT_EQ(status(), S::reconnected);
  loop.advance(milliseconds(2500));
  EXPECT_EQ(status(), S::connected);
  // Counted from the first unhealthy event, 4 seconds before the healthy one.
  EXPECT_EQ(recoveries.back().first, 4);
}

TEST_F(ControllerFixture, FlappingAndPositionsChangeOnlyTheirFields) {
  health.streams = true;
  start();
  settle();
  loop.advance(seconds(3));
  const S before = status();
  // Three changes with no time between them are enough for flapping; wifi is present in each list,
  // so the network is never lost.
  for (int i = 0; i < 3; ++i) {
    monitor.change(i % 2 ? InterfaceList{K::wifi} : InterfaceList{K::wifi, K::vpn});
    settle();
  }
  EXPECT_TRUE(controller->state().isFlapping);
  positions.set(2);
  EXPECT_EQ(controller->state().unmonitoredPositionsCount, 2);
  loop.advance(seconds(3));
  EXPECT_EQ(status(), before);
  const auto e = events();
  EXPECT_NE(std::find(e.begin(), e.end(), "flapping_detected"), e.end());
}

TEST_F(ControllerFixture, PauseResumeAndForceRetry) {
  start();
  settle();
  loop.advance(seconds(3));
  controller->onAppPaused();
  EXPECT_TRUE(service->isPaused());
  EXPECT_TRUE(health.watchdogPaused);
  // While paused, a retry uses the last verdict: no probe is sent.
  const std::size_t sent = sender.sent.size();
  // The callback runs inside forceRetry(), without a turn of the loop, because the paused service
  // already has its answer.
  bool done = false;
  controller->forceRetry([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(sender.sent.size(), sent);
  // A successful retry by the user reports reconnected even though the status was connected
  // before.
  EXPECT_EQ(status(), S::reconnected);

  done = false;
  controller->onAppResumed([&] { done = true; });
  EXPECT_FALSE(service->isPaused());
  // Resuming probes afresh instead of reusing the last verdict, and 503 counts as unreachable.
  sender.reply(503);
  EXPECT_TRUE(done);
  EXPECT_EQ(status(), S::offline);
  const auto e = events();
  EXPECT_NE(std::find(e.begin(), e.end(), "app_lifecycle_paused"), e.end());
  EXPECT_NE(std::find(e.begin(), e.end(), "user_force_retry"), e.end());
  EXPECT_EQ(e.back(), "app_lifecycle_resumed");
}

TEST_F(ControllerFixture, RecorderKeepsFiftyAndExportsInItsKeyOrder) {
  start();
  // start() has already recorded an entry, so the 50 added here go past the limit and push out the
  // oldest.
  for (int i = 0; i < 50; ++i) recorder.record("user_force_retry", Json{{"n", i}});
  ASSERT_EQ(recorder.incidentHistory().size(), 50u);
  EXPECT_EQ(recorder.incidentHistory().front().details["n"], 0);  // "system_init" was dropped
  const Json exported = Json::parse(controller->exportIncidentReport());
  EXPECT_EQ(exported["incident_history_count"], 50);
  EXPECT_TRUE(exported["last_data_received_at"].is_null());
  EXPECT_EQ(exported["platform"], "Zedevid Institutional Terminal");
  EXPECT_EQ(exported["environment"], "Linux");
  EXPECT_EQ(exported["incident_history"][0]["timestamp"], "2024-01-01T00:00:00.000Z");
  const std::string text = controller->exportIncidentReport();
  const char* keys[] = {"\"platform\"", "\"environment\"", "\"exported_at\"", "\"current_status\"",
                        "\"is_physical_available\"", "\"is_stream_healthy\"", "\"is_flapping\"",
                        "\"unmonitored_positions_count\"", "\"reconnect_attempts\"", "\"last_data_received_at\"",
                        "\"incident_history_count\"", "\"incident_history\""};
  // Works on the text itself, so it checks the order as written. Each key has to be found after
  // the one before it; the first passes because the opening brace and indent put it above 0.
  std::size_t at = 0;
  for (const char* k : keys) {
    const std::size_t found = text.find(k);
    ASSERT_NE(found, std::string::npos) << k;
    EXPECT_GT(found, at) << k;
    at = found;
  }
  // 17 characters: brace, line break, two spaces, the ten of the quoted key, colon, space and the
  // opening quote of the value, which pins the two-space indent.
  EXPECT_EQ(text.substr(0, 17), "{\n  \"platform\": \"");
  EXPECT_EQ(controller->state().toString(),
            "ConnectivityState(status: ConnectionStatus.connected, physical: true, feedHealthy: true, attempts: 0, "
            "flapping: false, positions: 0)");
}

}  // namespace
}  // namespace zedevid
