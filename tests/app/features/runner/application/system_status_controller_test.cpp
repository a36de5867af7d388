// The platform status from runner sessions, and the passive probe on the test's clock.

#include "app/features/runner/application/system_status_controller.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "domain/services/manual_event_loop.h"
#include "support/backend/log_recorder.h"

namespace zedevid {
namespace {

// Builds a session with just the fields the status is worked out from. The id joins broker and
// status number, so an online and a failed session of one broker get different ids.
RunnerSession session(const std::string& broker, RunnerStatus status, std::optional<std::string> message = std::nullopt,
                      std::int64_t latency = 0) {
  RunnerSession s;
  s.id = broker + std::to_string(static_cast<int>(status));
  s.broker = broker;
  s.status = status;
  s.errorMessage = std::move(message);
  s.latencyMs = latency;
  return s;
}

TEST(PlatformStatus, BuiltFromTheSessionsInOrder) {
  // No sessions counts as healthy: both services are listed as operational, and no broker gets an
  // entry, so asking about binance answers false.
  const auto none = PlatformStatusState::fromSessions({});
  EXPECT_EQ(none.overallStatus, "operational");
  EXPECT_TRUE(none.allOperational);
  EXPECT_TRUE(none.brokerStatus.empty());
  EXPECT_TRUE(none.activeIncidents.empty());
  EXPECT_EQ(none.serviceStatus, (Json{{"runner", "operational"}, {"supabase", "operational"}}));
  EXPECT_FALSE(none.isBrokerDegraded(SupportedBroker::binance));

  // Spaces and capitals reduce to the broker's identifier; the value name of igGroup lower-cased.
  const auto ig = PlatformStatusState::fromSessions({session("  IgGroup ", RunnerStatus::error, "Price feed stalled")});
  EXPECT_EQ(ig.overallStatus, "degraded");
  EXPECT_FALSE(ig.allOperational);
  EXPECT_TRUE(ig.isBrokerDegraded(SupportedBroker::igGroup));
  // Compares the whole object, so an extra field such as latencyMs would fail the check. The key
  // is the session's "  IgGroup " trimmed and lower-cased.
  EXPECT_EQ(ig.brokerStatus["iggroup"], (Json{{"status", "degraded"}, {"errorMessage", "Price feed stalled"}}));
  EXPECT_EQ(ig.getIncidentMessageForBroker(SupportedBroker::igGroup), "Price feed stalled");
  EXPECT_EQ(ig.getIncidentMessageForBroker(SupportedBroker::binance), std::nullopt);

  // An error without a message still makes an incident, titled from the broker's name, while the
  // broker's own errorMessage stays null.
  const auto silent = PlatformStatusState::fromSessions({session("bybit", RunnerStatus::error)});
  EXPECT_EQ(silent.activeIncidents[0]["title"], "Runner bybit encounter error");
  EXPECT_TRUE(silent.brokerStatus["bybit"]["errorMessage"].is_null());

  // Degraded wins in either order; the healthy session's latency is not recorded after an error.
  for (const bool errorFirst : {false, true}) {
    // Online first, the error has to replace an entry that already holds 40 ms. Error first, the
    // later online session must neither restore the broker nor add its latency.
    std::vector<RunnerSession> list{session("binance", RunnerStatus::online, std::nullopt, 40),
                                    session("binance", RunnerStatus::error, "down")};
    if (errorFirst) std::swap(list[0], list[1]);
    const auto s = PlatformStatusState::fromSessions(list);
    EXPECT_TRUE(s.isBrokerDegraded(SupportedBroker::binance)) << errorFirst;
    EXPECT_FALSE(s.brokerStatus["binance"].contains("latencyMs")) << errorFirst;
  }
  // The same online session alone does record its 40 ms, so the missing field above is due to the
  // error.
  const auto healthy = PlatformStatusState::fromSessions({session("binance", RunnerStatus::online, std::nullopt, 40)});
  EXPECT_EQ(healthy.brokerStatus["binance"], (Json{{"status", "operational"}, {"latencyMs", 40}}));

  const auto two = PlatformStatusState::fromSessions(
      {session("binance", RunnerStatus::error, "A"), session("bybit", RunnerStatus::error, "B")});
  ASSERT_EQ(two.activeIncidents.size(), 2u);
  // Each message is looked up by broker: bybit gets "B" although its incident is second in the
  // list.
  EXPECT_EQ(two.getIncidentMessageForBroker(SupportedBroker::binance), "A");
  EXPECT_EQ(two.getIncidentMessageForBroker(SupportedBroker::bybit), "B");
}

TEST(SystemStatusController, SignedOutStartsAllOperationalAndTheProbeOnlyLogsWithoutAClient) {
  ManualEventLoop loop;
  testing::LogRecorder logs;
  SupabaseService gateway(loop, logs.sink());
  SystemStatusController controller(loop, gateway, [] { return std::optional<std::string>(); });
  std::vector<PlatformStatusState> seen;
  // Subscribed before start(), so the state that start() publishes is heard too.
  controller.onChanged().subscribe([&](const PlatformStatusState& s) { seen.push_back(s); });
  controller.start();
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(controller.state().allOperational);

  controller.onSessions({session("binance", RunnerStatus::error, "down")});
  // Counted after the rebuild that onSessions caused, so any later growth could only come from the
  // probe.
  const std::size_t published = seen.size();
  EXPECT_TRUE(controller.state().isBrokerDegraded(SupportedBroker::binance));
  // The probe runs 60 seconds after the latest rebuild, and every 60 seconds after that.
  EXPECT_EQ(loop.fireNextTimer(), std::optional<Duration>(SystemStatusController::kProbeInterval));
  EXPECT_EQ(seen.size(), published) << "a failed probe changes nothing";
  // A failed probe still arms the next one, again for the full interval, and the broker stays
  // degraded because the sessions alone decide that.
  EXPECT_EQ(loop.fireNextTimer(), std::optional<Duration>(SystemStatusController::kProbeInterval));
  EXPECT_TRUE(controller.state().isBrokerDegraded(SupportedBroker::binance));
}

}  // namespace
}  // namespace zedevid
