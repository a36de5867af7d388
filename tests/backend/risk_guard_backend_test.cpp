// The autonomous risk guard against the development backend with two users: a breach of one
// user's limit stores that user's trip and leaves that user one "danger" notification, nothing of
// it reaches the other user, and a guard started later for the tripped user stays passive.

#include <gtest/gtest.h>

#include "app/features/authentication/application/auth_repository.h"
#include "app/features/notifications/application/notification_center.h"
#include "app/features/settings/application/risk_control_service.h"
#include "app/features/settings/application/risk_policy.h"
#include "backend_env.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;

class Inputs final : public RiskInputs {
 public:
  std::optional<DashboardStats> accountStats() const override { return stats; }
  std::vector<OpenPositionData> openPositions() const override { return {}; }
  Broadcast<int>& onChanged() override { return changes; }
  void set(DashboardStats s) {
    // Stored before the emit, so that a listener reading accountStats() during the notification
    // sees the new figures.
    stats = s;
    changes.emit(0);
  }
  std::optional<DashboardStats> stats;
  Broadcast<int> changes;
};

class Strategies final : public StrategyControl {
 public:
  std::vector<RiskStrategy> strategies() const override { return {{"s-1", "Trend", true}}; }
  void pause(const std::string& id, std::function<void(std::exception_ptr)> done) override {
    paused.push_back(id);
    // Reports success before pause returns, so a trip never waits on a strategy here.
    done(nullptr);
  }
  std::vector<std::string> paused;
};

// One signed-in user with a guard of its own (evaluated on the loop's thread).
struct GuardedUser {
  GuardedUser(const DevBackend& backend, const std::string& who) {
    const Json account = backend.signUp(who);
    id = account["user"]["id"].get<std::string>();
    harness = backend.gateway();
    auth = std::make_unique<AuthRepository>(harness->gateway);
    // A null exception pointer means success, so the optional is needed to tell "not answered yet"
    // from "answered without error".
    std::optional<std::exception_ptr> signedIn;
    auth->signInWithPassword(account["user"]["email"].get<std::string>(), "correct horse 1",
                             [&](std::exception_ptr e) { signedIn = e; });
    harness->runToCompletion([&] { return signedIn.has_value(); });
    // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(*signedIn, nullptr) << errorText(*signedIn);
    policyRepo = std::make_unique<RiskPolicyRepository>(harness->gateway, harness->loop);
    notificationRepo = std::make_unique<NotificationRepository>(harness->gateway, harness->loop);
    startGuard();
  }
  void startGuard() {
    // The old guard refers to the policy service that the next line replaces, so it has to go
    // first.
    guard.reset();
    policies = std::make_unique<RiskPolicyService>(*policyRepo, *auth);
    // The policy arrives asynchronously. Waiting for it means the guard starts with the stored
    // limit and trip state already loaded.
    harness->runToCompletion([&] { return policies->policy() != nullptr; });
    guard = std::make_unique<RiskControlService>(*auth, *policies, inputs, strategies, *notificationRepo, harness->loop,
                                                 nullptr);
    // The list belongs to the user and not the guard, so reports add up across restarts. The
    // callback keeps this pointer, so the object must stay where it was built.
    guard->onTripped().subscribe([this](const RiskTripReport& r) { trips.push_back(r); });
  }
  std::string notificationCount(const DevBackend& backend) const {
    // A failed read gives an empty string, which matches neither "0" nor "1" and so fails the
    // check.
    return testing::pgValue(backend.db, "select count(*) from public.notifications where user_id = $1 and type = 'danger'", {id})
        .value_or("");
  }
  std::string storedTrip(const DevBackend& backend) const {
    // With no policy row, bool_or gives null and coalesce makes it false, so "f" means either no
    // row or a row that is not tripped.
    return testing::pgValue(backend.db,
                            "select coalesce(bool_or(is_circuit_breaker_tripped), false) from public.user_risk_policies"
                            " where user_id = $1",
                            {id})
        .value_or("");
  }

  // Declared before the guard, which unhooks from them when it goes.
  Inputs inputs;
  Strategies strategies;
  std::vector<RiskTripReport> trips;
  std::string id;
  // Members are destroyed in reverse order, so the guard, services and repositories go before the
  // harness whose gateway and loop they use.
  std::unique_ptr<testing::GatewayHarness> harness;
  std::unique_ptr<AuthRepository> auth;
  std::unique_ptr<RiskPolicyRepository> policyRepo;
  std::unique_ptr<NotificationRepository> notificationRepo;
  std::unique_ptr<RiskPolicyService> policies;
  std::unique_ptr<RiskControlService> guard;
};

TEST(RiskGuardBackend, ABreachTripsOnlyItsUserOnceAndAStoredTripKeepsTheGuardPassive) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  GuardedUser ann(*loaded, "guard-a");
  GuardedUser bob(*loaded, "guard-b");
  const double limit = ann.policies->policy()->maxDailyDrawdownPercent;
  ASSERT_GT(limit, 0.0);

  // Ann loses twice her daily limit; Bob stays inside his.
  ann.inputs.set(DashboardStats{10000, -200 * limit, 9000, 9000, "USD"});
  // Against 10000, a loss of 200 * limit is 2 * limit percent and one of 50 * limit is half the
  // limit. With a limit of 5 that would be 1000 (10%) for Ann and 250 (2.5%) for Bob.
  bob.inputs.set(DashboardStats{10000, -50 * limit, 9500, 9500, "USD"});
  // The report alone is not enough; waiting for isTripping() to clear as well lets the trip finish
  // before the database is read.
  ann.harness->runToCompletion([&] { return !ann.trips.empty() && !ann.guard->isTripping(); });
  // Bob produces no report to wait for, so the end of his evaluation is the signal.
  bob.harness->runToCompletion([&] { return !bob.guard->isEvaluating(); });
  // Fatal on a mismatch, since the next lines index the first report.
  ASSERT_EQ(ann.trips.size(), 1u);
  EXPECT_TRUE(ann.trips[0].policyStored);
  EXPECT_TRUE(ann.trips[0].notificationStored);
  EXPECT_EQ(ann.strategies.paused, std::vector<std::string>{"s-1"});
  EXPECT_EQ(ann.storedTrip(*loaded), "t");
  EXPECT_EQ(ann.notificationCount(*loaded), "1");
  EXPECT_TRUE(bob.trips.empty());
  EXPECT_TRUE(bob.strategies.paused.empty());
  EXPECT_EQ(bob.storedTrip(*loaded), "f");
  EXPECT_EQ(bob.notificationCount(*loaded), "0") << "nothing of Ann's trip reaches Bob";

  // A worse loss trips nothing more.
  ann.inputs.set(DashboardStats{10000, -400 * limit, 9000, 9000, "USD"});
  ann.harness->runToCompletion([&] { return !ann.guard->isEvaluating() && !ann.guard->isTripping(); });
  EXPECT_EQ(ann.trips.size(), 1u);
  EXPECT_EQ(ann.notificationCount(*loaded), "1");

  // A guard started later reads the stored trip and stays passive.
  ann.startGuard();
  EXPECT_TRUE(ann.policies->policy()->isCircuitBreakerTripped) << "read back from the backend";
  ann.inputs.set(DashboardStats{10000, -400 * limit, 9000, 9000, "USD"});
  ann.harness->runToCompletion([&] { return !ann.guard->isEvaluating() && !ann.guard->isTripping(); });
  // Still the single report from the first guard; the restarted one has added nothing.
  EXPECT_EQ(ann.trips.size(), 1u);
  EXPECT_EQ(ann.notificationCount(*loaded), "1");
  EXPECT_EQ(ann.strategies.paused.size(), 1u);
}

}  // namespace
}  // namespace zedevid
