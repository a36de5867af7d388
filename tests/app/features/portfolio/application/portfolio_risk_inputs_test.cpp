// The risk guard over the inputs the window gives it: the runner-written figures of the account on
// screen (or the deepest loss without one) and the workspace's positions, so that each of its three
// limits trips on figures the backend holds, and an account the runner has not synchronised trips
// nothing.

#include "app/features/portfolio/application/portfolio_risk_inputs.h"

#include <gtest/gtest.h>

#include "app/features/authentication/application/auth_repository.h"
#include "app/features/notifications/application/notification_center.h"
#include "app/features/settings/application/risk_policy.h"
#include "app/support/signed_in_session.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

// Runs the risk inputs and the guard against a fake backend on a hand-driven loop. Account rows
// come through a reader callback, and positions come from a scripted source whose own stats stay
// empty, so any account figures must come from the rows. The first test checks which row is chosen
// and when a change is announced; the second feeds the same inputs to the guard and compares its
// trip messages.
class ScriptedPositions final : public RiskInputs {
 public:
  std::optional<DashboardStats> accountStats() const override { return std::nullopt; }
  std::vector<OpenPositionData> openPositions() const override { return positions; }
  Broadcast<int>& onChanged() override { return changes; }
  std::vector<OpenPositionData> positions;
  Broadcast<int> changes;
};

// Calls done before run returns, so an evaluation finishes on the caller's thread and the tests
// have no worker to wait for.
class InlineRiskWorker final : public RiskWorker {
 public:
  bool run(RiskEvaluationPayload payload, std::function<void(RiskEvaluationResult)> done) override {
    done(evaluateRiskMetrics(payload));
    return true;
  }
};

class NoStrategies final : public StrategyControl {
 public:
  std::vector<RiskStrategy> strategies() const override { return {}; }
  // A null exception pointer reports success at once, so pausing cannot hold up or fail a trip.
  void pause(const std::string&, std::function<void(std::exception_ptr)> done) override { done(nullptr); }
};

// Equity also serves as the available amount, and it is passed separately from balance so that a
// case can set the two apart. With synced false, syncedAt stays unset, which is what marks a row
// as not synchronised.
LinkedBrokerAccount row(SupportedBroker broker, bool demo, std::optional<double> balance, double pl, double equity,
                        std::string currency, bool synced = true) {
  LinkedBrokerAccount a;
  a.id = std::string(displayName(broker));
  a.broker = broker;
  a.isDemo = demo;
  a.access = BrokerAccessMode::trade;
  a.balance = balance;
  a.profitLoss = pl;
  a.equity = equity;
  a.available = equity;
  a.currency = std::move(currency);
  if (synced) a.syncedAt = DateTime::utc(2024, 1, 1);
  return a;
}

using testing::sessionOf;

TEST(PortfolioRiskInputs, StatsAreTheRunnerWrittenRowOfTheAccountOnScreen) {
  testing::FakeBackend backend;
  testing::GatewayHarness harness(backend.url());
  ScriptedPositions positions;
  std::optional<BrokerEnvKey> onScreen;
  // The lambda captures onScreen by reference, so assigning it later switches the account without
  // rebuilding the inputs.
  PortfolioRiskInputs inputs(harness.loop, positions, [&] { return onScreen; });
  EXPECT_EQ(inputs.accountStats(), std::nullopt) << "nothing read yet: no figures, never zeros";
  int reads = 0;
  // Losses over balance are 300/10000 = 3 %, 400/5000 = 8 % and 99999/99999 = 100 %. The last is
  // by far the deepest but is not synchronised, so choosing it would show that the sync check was
  // skipped.
  std::vector<LinkedBrokerAccount> rows = {row(SupportedBroker::igGroup, true, 10000, -300, 9700, "EUR"),
                                           row(SupportedBroker::bybit, true, 5000, -400, 4600, "USDT"),
                                           row(SupportedBroker::binance, false, 99999, -99999, 0, "USDT", false)};
  int changes = 0;
  const Subscription s = inputs.onChanged().listen([&](const int&) { ++changes; });
  // The reader answers at once, so figures are ready when setRows returns. It captures rows by
  // reference, so an edit to them is seen at the next refresh.
  inputs.setRows([&](auto done) {
    ++reads;
    done(rows);
  });
  ASSERT_TRUE(inputs.accountStats().has_value());
  EXPECT_EQ(inputs.accountStats()->currency, "USDT") << "the deepest loss: 8 % of 5000 USDT over 3 % of 10000 EUR";
  onScreen = BrokerEnvKey{SupportedBroker::igGroup, true};
  EXPECT_EQ(inputs.accountStats()->currency, "EUR");
  EXPECT_DOUBLE_EQ(inputs.accountStats()->totalPL, -300);
  onScreen = BrokerEnvKey{SupportedBroker::binance, false};
  // An unsynchronised account on screen yields no figures; it does not fall back to the deepest
  // loss among the others.
  EXPECT_EQ(inputs.accountStats(), std::nullopt) << "not synchronised";
  // The one change is the arrival of the rows; switching the account on screen announces nothing
  // by itself.
  EXPECT_EQ(changes, 1);

  // Read again a minute later; the same rows announce nothing, a failed read keeps the last ones.
  harness.loop.advance(PortfolioRiskInputs::kRefreshEvery);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(changes, 1);
  // Only this edit makes the third read differ from the second, so it accounts for the step from 1
  // to 2.
  rows[0].profitLoss = -900;
  harness.loop.advance(PortfolioRiskInputs::kRefreshEvery);
  EXPECT_EQ(changes, 2);
  positions.changes.emit(1);
  EXPECT_EQ(changes, 3) << "position changes reach the guard";
}

TEST(PortfolioRiskInputs, EachOfTheGuardsThreeLimitsTrips) {
  struct Case {
    const char* what;
    std::vector<LinkedBrokerAccount> rows;
    std::optional<BrokerEnvKey> onScreen;
    std::vector<OpenPositionData> positions;
    std::string message;  // empty: no trip
  };
  const BrokerEnvKey ig{SupportedBroker::igGroup, true};
  // Each case crosses one limit and stays under the others. Drawdown: 600/10000 = 6 %. Leverage:
  // 10000 x 1.2 = 12000 over equity of 1000 is 12x, whereas over the balance it would be 1.2x and
  // pass. Count: six positions worth 1 each are negligible leverage on 10000. The last case loses
  // 9 %, which would trip if its row were synchronised.
  const std::vector<Case> cases = {
      {"drawdown of the runner-written row", {row(SupportedBroker::igGroup, true, 10000, -600, 9400, "EUR")}, std::nullopt, {},
       "Risk Circuit Breaker Tripped: Max Daily Drawdown limit of 5.0% exceeded (Current: 6.00%)."},
      {"leverage over the row's equity", {row(SupportedBroker::igGroup, true, 10000, 0, 1000, "EUR")}, ig,
       {{"EURUSD", 10000, 1.2}}, "Risk Circuit Breaker Tripped: Max Leverage limit of 10.0x exceeded (Current: 12.00x)."},
      {"open positions", {row(SupportedBroker::igGroup, true, 10000, 0, 10000, "EUR")}, ig,
       {{"A", 1, 1}, {"B", 1, 1}, {"C", 1, 1}, {"D", 1, 1}, {"E", 1, 1}, {"F", 1, 1}},
       "Risk Circuit Breaker Tripped: Max Open Positions limit of 5 exceeded (Current: 6)."},
      {"a loss the runner has not synchronised", {row(SupportedBroker::igGroup, true, 10000, -900, 9100, "EUR", false)},
       std::nullopt, {}, ""},
  };
  for (const Case& c : cases) {
    // Backend, stores and guard are built anew for each case, so a trip in one cannot carry over
    // into the next.
    testing::FakeBackend backend;
    testing::GatewayHarness harness(backend.url());
    harness.client->setSession(sessionOf("user-1"));
    AuthRepository auth{harness.gateway};
    RiskPolicyRepository policyRepo{harness.gateway, harness.loop};
    NotificationRepository notificationRepo{harness.gateway, harness.loop};
    RiskPolicyService policies(policyRepo, auth);
    // The policy arrives through the loop, so the case waits for it before building the guard that
    // depends on it.
    harness.runToCompletion([&] { return policies.policy() != nullptr; });
    ScriptedPositions positions;
    positions.positions = c.positions;
    PortfolioRiskInputs inputs(harness.loop, positions, [&] { return c.onScreen; });
    NoStrategies strategies;
    InlineRiskWorker worker;
    RiskControlService guard(auth, policies, inputs, strategies, notificationRepo, harness.loop, &worker);
    std::vector<RiskTripReport> trips;
    // Subscribed before the rows are supplied, so a trip raised as soon as they arrive is not
    // missed.
    guard.onTripped().subscribe([&](const RiskTripReport& r) { trips.push_back(r); });
    inputs.setRows([&](auto done) { done(c.rows); });
    guard.evaluateRisk();
    if (c.message.empty()) {
      // There is no trip to wait for here, so the work already queued is run before checking that
      // none came.
      harness.loop.runPending();
      EXPECT_TRUE(trips.empty()) << c.what;
      continue;
    }
    // The rows' refresh timer stays set: wait for the stores' replies, not for timers.
    harness.loop.runUntil([&] { return !trips.empty(); });
    // Exactly one report is expected although the rows' arrival and the explicit evaluation could
    // both prompt a check. A failure ends the whole test, which also keeps trips[0] from being
    // read when empty.
    ASSERT_EQ(trips.size(), 1u) << c.what;
    EXPECT_EQ(trips[0].message, c.message) << c.what;
  }
}

}  // namespace
}  // namespace zedevid
