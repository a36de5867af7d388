// The risk guard over fake inputs, strategies and an inline worker, with the policy and
// notification repositories on a fake backend: the metric table, strict limits, one trip per
// breach, failed pauses reported, a stored trip keeping the guard passive, and inputs that change
// during an evaluation being evaluated afterwards.

#include "app/features/settings/application/risk_control_service.h"

#include <gtest/gtest.h>

#include "app/features/authentication/application/auth_repository.h"
#include "app/features/notifications/application/notification_center.h"
#include "app/features/settings/application/risk_policy.h"
#include "domain/core/json.h"
#include <set>

#include "domain/services/manual_event_loop.h"
#include "app/support/signed_in_session.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

// Runs evaluateRiskMetrics directly, without the guard, so the arithmetic is pinned down apart
// from limits and trips.
TEST(RiskMetrics, DrawdownAndLeverageTable) {
  struct Case {
    const char* what;
    RiskEvaluationPayload payload;
    double drawdown;
    double leverage;
  };
  // Drawdown is the loss in the second value as a percentage of the first: 600 of 10000 gives 6.
  // The gain of 5000 must give 0, not -50.
  const DashboardStats loss{10000, -600, 8000, 8000, "USD"};
  const DashboardStats gain{10000, 5000, 8000, 8000, "USD"};
  const DashboardStats noEquity{10000, -600, 0, 0, "USD"};
  // Exposure is the sum of absolute size times price: 10000 * 1.1 = 11000 plus 2 * 5000 = 10000,
  // so 21000. Over an equity of 8000 that is a leverage of 2.625. Netting the short instead would
  // leave only 1000.
  const std::vector<OpenPositionData> positions{{"EURUSD", 10000, 1.1}, {"US500", -2, 5000}};
  // Missing totals give 0 for both metrics even with positions open. Zero equity gives leverage 0
  // instead of a division by zero, while the drawdown of 6 still counts because it does not depend
  // on equity.
  const std::vector<Case> cases = {
      {"no totals", {std::nullopt, positions}, 0, 0},
      {"loss", {loss, {}}, 6, 0},
      {"gain never draws down", {gain, {}}, 0, 0},
      {"exposure over equity, shorts count by size", {loss, positions}, 6, (11000.0 + 10000.0) / 8000.0},
      {"no equity", {noEquity, positions}, 6, 0},
  };
  for (const auto& c : cases) {
    const auto r = evaluateRiskMetrics(c.payload);
    EXPECT_DOUBLE_EQ(r.currentDrawdownPercent, c.drawdown) << c.what;
    EXPECT_DOUBLE_EQ(r.currentLeverage, c.leverage) << c.what;
  }
  // At least one decimal is kept, and a second only when the limit has one. The drawdown trip
  // message below shows the same form, "5.0%".
  EXPECT_EQ(riskLimitText(5), "5.0");
  EXPECT_EQ(riskLimitText(12.5), "12.5");
  EXPECT_EQ(riskLimitText(12.37), "12.37");
}

// The signal carries no data, just a 0; the values are read back through the getters. Changing
// positions directly signals nothing, so a test has to call set() afterwards for the guard to
// notice.
class FakeInputs final : public RiskInputs {
 public:
  std::optional<DashboardStats> accountStats() const override { return stats; }
  std::vector<OpenPositionData> openPositions() const override { return positions; }
  Broadcast<int>& onChanged() override { return changes; }
  void set(std::optional<DashboardStats> s) {
    // Stored before the signal, since a listener may read accountStats() from inside emit().
    stats = s;
    changes.emit(0);
  }
  std::optional<DashboardStats> stats;
  std::vector<OpenPositionData> positions;
  Broadcast<int> changes;
};

class FakeStrategies final : public StrategyControl {
 public:
  std::vector<RiskStrategy> strategies() const override { return list; }
  // Records the id before deciding the outcome, so paused lists attempts, failed ones included.
  // done is called exactly once, before pause() returns.
  void pause(const std::string& id, std::function<void(std::exception_ptr)> done) override {
    paused.push_back(id);
    if (failing.count(id) != 0) return done(std::make_exception_ptr(std::runtime_error("broker refused")));
    done(nullptr);
  }
  std::vector<RiskStrategy> list;
  std::set<std::string> failing;
  std::vector<std::string> paused;
};

// Holds the worker's result until the test releases it.
class HeldWorker final : public RiskWorker {
 public:
  bool run(RiskEvaluationPayload payload, std::function<void(RiskEvaluationResult)> done) override {
    ++runs;
    // The payload is captured by value, so the metrics come from the totals at the start of the
    // run, whatever the inputs hold by the time of release. A second run before release would
    // replace the held callback.
    held = [payload, done] { done(evaluateRiskMetrics(payload)); };
    return true;
  }
  void release() {
    // Emptied before the call because done can start the next evaluation, which stores a new
    // callback in held. Clearing it afterwards would drop that one.
    auto h = std::move(held);
    held = nullptr;
    if (h) h();
  }
  // Counts evaluations started, not finished.
  int runs = 0;
  std::function<void()> held;
};

using testing::sessionOf;

// Builds a signed-in guard whose policy has already loaded. With failPolicySave the backend
// answers 503 to policy writes only, so notifications can still be stored.
struct Guard {
  explicit Guard(bool failPolicySave = false) : harness(backend.url()) {
    harness.client->setSession(sessionOf("user-1"));
    if (failPolicySave) {
      backend.setHandler("POST", "/rest/v1/user_risk_policies",
                         [](const testing::RecordedRequest&) { return testing::Reply{503, R"({"message":"unavailable"})"}; });
    }
    policies = std::make_unique<RiskPolicyService>(policyRepo, auth);
    // Without a policy nothing is evaluated, so a test's first set() would be lost if the guard
    // were handed over before the load ended.
    wait([&] { return policies->policy() != nullptr; });
    service = std::make_unique<RiskControlService>(auth, *policies, inputs, strategies, notificationRepo, harness.loop, &worker);
  }
  void wait(const std::function<bool()>& done) { harness.runToCompletion(done); }
  std::size_t stored(const std::string& table) const { return backend.count("POST", "/rest/v1/" + table); }
  // Needs at least one earlier POST to the table, as back() on an empty list is undefined. Callers
  // assert the count with stored() first.
  Json lastStored(const std::string& table) const {
    return decodeJson(backend.requestsTo("POST", "/rest/v1/" + table).back().body);
  }

  // Declaration order matters: the harness needs the backend's URL, the repositories need the
  // harness, and the service refers to the policies, fakes and worker above it, so it is destroyed
  // before them.
  testing::FakeBackend backend;
  testing::GatewayHarness harness;
  AuthRepository auth{harness.gateway};
  RiskPolicyRepository policyRepo{harness.gateway, harness.loop};
  NotificationRepository notificationRepo{harness.gateway, harness.loop};
  FakeInputs inputs;
  FakeStrategies strategies;
  HeldWorker worker;
  std::unique_ptr<RiskPolicyService> policies;
  std::unique_ptr<RiskControlService> service;
  std::vector<RiskTripReport> trips;
};

TEST(RiskControlService, DrawdownTripsOncePausesRunningStrategiesAndReportsFailedPauses) {
  Guard g;
  g.strategies.list = {{"a", "Alpha", true}, {"b", "Beta", true}, {"c", "Gamma", true}, {"d", "Delta", false}};
  g.strategies.failing = {"b"};
  g.service->onTripped().subscribe([&](const RiskTripReport& r) { g.trips.push_back(r); });

  // 500 of 10000 is exactly 5 %, and a limit trips only when exceeded.
  g.inputs.set(DashboardStats{10000, -500, 9000, 9000, "USD"});
  g.worker.release();
  EXPECT_TRUE(g.trips.empty()) << "exactly 5 % does not trip";

  g.inputs.set(DashboardStats{10000, -600, 9000, 9000, "USD"});
  // A second update while the first is being evaluated starts no second worker now.
  g.inputs.set(DashboardStats{10000, -700, 9000, 9000, "USD"});
  // One run for the 5 % totals and one for the 6 % totals; the third update has not reached the
  // worker.
  EXPECT_EQ(g.worker.runs, 2);
  g.worker.release();
  // The report says whether the policy and the notification were stored, so it arrives only after
  // those requests, which need the loop to run.
  g.wait([&] { return !g.trips.empty(); });
  ASSERT_EQ(g.trips.size(), 1u);
  const auto& trip = g.trips[0];
  // "d" is not running and is never asked. The refusal of "b" does not stop "c" from being asked.
  // Attempts are recorded by id, while the report uses names.
  EXPECT_EQ(g.strategies.paused, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(trip.paused, (std::vector<std::string>{"Alpha", "Gamma"}));
  EXPECT_EQ(trip.notPaused, std::vector<std::string>{"Beta"});
  EXPECT_EQ(trip.message,
            "Risk Circuit Breaker Tripped: Max Daily Drawdown limit of 5.0% exceeded (Current: 6.00%). Could not pause: Beta.");
  EXPECT_TRUE(trip.policyStored);
  EXPECT_TRUE(trip.notificationStored);
  ASSERT_EQ(g.stored("notifications"), 1u);
  EXPECT_EQ(g.lastStored("notifications")["type"], "danger");
  EXPECT_EQ(g.lastStored("notifications")["user_id"], "user-1");
  ASSERT_EQ(g.stored("user_risk_policies"), 1u);
  EXPECT_EQ(g.lastStored("user_risk_policies")["is_circuit_breaker_tripped"], true);
  EXPECT_FALSE(g.lastStored("user_risk_policies").contains("id")) << "a never stored policy gets its id from the backend";

  // Passive from here on: no evaluation, so no second trip or notification.
  const int runs = g.worker.runs;
  g.inputs.set(DashboardStats{10000, -900, 9000, 9000, "USD"});
  // Gives queued work a chance to run, so the unchanged counts mean more than that nothing has
  // happened yet. A loss of 900 is 9 %, well over the limit.
  g.harness.loop.runPending();
  EXPECT_EQ(g.worker.runs, runs);
  EXPECT_EQ(g.trips.size(), 1u);
  EXPECT_EQ(g.stored("notifications"), 1u);
}

TEST(RiskControlService, PositionCountTripsBeforeTheWorkerAndLeverageIsStrict) {
  Guard g;
  g.service->onTripped().subscribe([&](const RiskTripReport& r) { g.trips.push_back(r); });
  // Four positions of 1000 and one of 6000 make 10000, which over an equity of 1000 is exactly 10.
  // Five positions also sit exactly on the count limit.
  g.inputs.positions = {{"A", 1, 1000}, {"B", 1, 1000}, {"C", 1, 1000}, {"D", 1, 1000}, {"E", 1, 6000}};
  g.inputs.set(DashboardStats{10000, 0, 1000, 1000, "USD"});
  g.worker.release();
  EXPECT_TRUE(g.trips.empty()) << "leverage of exactly 10 does not trip";
  // The sixth position exceeds the count limit and also lifts leverage to 10.001. The message
  // names the count, and no second run starts, so the count is checked first.
  g.inputs.positions.push_back({"F", 1, 1});
  g.inputs.set(DashboardStats{10000, 0, 1000, 1000, "USD"});
  g.wait([&] { return !g.trips.empty(); });
  EXPECT_EQ(g.worker.runs, 1) << "the count trips without a worker";
  EXPECT_EQ(g.trips.at(0).message, "Risk Circuit Breaker Tripped: Max Open Positions limit of 5 exceeded (Current: 6).");
}

// The failed save rolls the policy back to untripped, so the policy alone can't keep the guard
// quiet; hasTripped() has to hold on its own.
TEST(RiskControlService, AFailedStoreOfTheTripStillLeavesTheGuardPassive) {
  Guard g(true);
  g.service->onTripped().subscribe([&](const RiskTripReport& r) { g.trips.push_back(r); });
  g.inputs.set(DashboardStats{10000, -600, 9000, 9000, "USD"});
  g.worker.release();
  g.wait([&] { return !g.trips.empty(); });
  ASSERT_EQ(g.trips.size(), 1u);
  EXPECT_FALSE(g.trips[0].policyStored);
  EXPECT_TRUE(g.trips[0].notificationStored);
  ASSERT_NE(g.policies->policy(), nullptr);
  EXPECT_FALSE(g.policies->policy()->isCircuitBreakerTripped) << "the previous policy is restored";
  EXPECT_TRUE(g.service->hasTripped());
  const int runs = g.worker.runs;
  // The same 6 % loss again: a guard that looked only at the restored policy would trip a second
  // time.
  g.inputs.set(DashboardStats{10000, -600, 9000, 9000, "USD"});
  g.harness.loop.runPending();
  EXPECT_EQ(g.worker.runs, runs) << "one breach, one trip";
  EXPECT_EQ(g.trips.size(), 1u);
  EXPECT_EQ(g.stored("notifications"), 1u);
}

TEST(RiskControlService, SignedOutOrWithoutAPolicyNothingIsEvaluated) {
  Guard g;
  g.auth.signOut();
  // Waits for a loaded state that holds no policy, which tells signed out apart from still
  // loading.
  g.harness.runToCompletion([&] { return g.policies->state().valueOrNull() != nullptr && !g.policies->policy(); });
  // Nine positions against a limit of 5, and a 50 % loss below, would trip twice over if a policy
  // were in force.
  g.inputs.positions.assign(9, OpenPositionData{"X", 1, 1});
  g.inputs.set(DashboardStats{10000, -5000, 1, 1, "USD"});
  EXPECT_EQ(g.worker.runs, 0);
  EXPECT_FALSE(g.service->isEvaluating());
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// The first totals are a harmless 1 % and the second a 6.5 % breach that arrives while the worker
// is busy. Dropping the second would leave a breach unnoticed until the next change.
TEST(RiskControlService, TotalsThatChangeDuringAnEvaluationAreEvaluatedAfterIt) {
  Guard g;
  g.service->onTripped().subscribe([&](const RiskTripReport& r) { g.trips.push_back(r); });
  g.inputs.set(DashboardStats{10000, -100, 9000, 9000, "USD"});
  g.inputs.set(DashboardStats{10000, -650, 9000, 9000, "USD"});
  EXPECT_EQ(g.worker.runs, 1);
  // Finishing the first run starts the second from within release(), so the count is already 2
  // without running the loop.
  g.worker.release();
  EXPECT_EQ(g.worker.runs, 2) << "the newer totals get their own evaluation";
  g.worker.release();
  g.wait([&] { return !g.trips.empty(); });
  EXPECT_NE(g.trips.at(0).message.find("(Current: 6.50%)"), std::string::npos) << g.trips.at(0).message;
}

}  // namespace
}  // namespace zedevid
