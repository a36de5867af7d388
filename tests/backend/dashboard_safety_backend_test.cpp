// The dashboard's safety actions against fake runners on the development backend: halting reports
// how many runners confirmed the pause and fails when one did not; the liquidation is reported
// runner by runner; an account's execution switch waits for a runner and reads its position back
// from the backend, so a new window shows what the last one set.

#include "app/features/dashboard/application/dashboard_safety_controller.h"
#include "runner_backend_fixture.h"

namespace zedevid::runner_backend {
namespace {

class DashboardSafetyBackend : public RunnerBackendFixture {
 protected:
  void SetUp() override {
    RunnerBackendFixture::SetUp();
    if (IsSkipped()) return;
    ledger = std::make_unique<AccountLedgerRepository>(*gateway, [this] { return std::optional<std::string>(userId); });
    accounts = std::make_unique<AccountSnapshotService>(*ledger);
    safety = controller();
  }
  void TearDown() override {
    safety.reset();
    accounts.reset();
    ledger.reset();
    RunnerBackendFixture::TearDown();
  }
  std::unique_ptr<DashboardSafetyController> controller() {
    return std::make_unique<DashboardSafetyController>(*accounts, *writer, *commands,
                                                       [this] { return std::optional<std::string>(userId); });
  }
  // Takes the runner's commands and reports each failed with the broker's reason.
  static void refuseAll(const Runner& r) {
    for (const Json& c : r.runner->takeCommands()) r.runner->report(c.value("id", ""), "failed", Json(), std::string("broker refused"));
  }

  std::unique_ptr<AccountLedgerRepository> ledger;
  std::unique_ptr<AccountSnapshotService> accounts;
  std::unique_ptr<DashboardSafetyController> safety;
};

TEST_F(DashboardSafetyBackend, HaltSaysHowManyRunnersPausedAndFailsWhenOneDidNot) {
  Runner a = runner("vps-a");
  Runner b = runner("vps-b");
  Runner refusing = runner("vps-c");
  // A stopped strategy's runner is not halted.
  Runner idle = runner("vps-d");
  pgExec(backend.db, "update public.runner_sessions set status = 'offline' where id = $1", {idle.sessionId});

  std::optional<SafetyReport> halted;
  safety->haltAll([&](SafetyReport r) { halted = std::move(r); });
  drive([&] { return halted.has_value(); },
        [&] {
          a.runner->executeAll();
          b.runner->executeAll();
          refuseAll(refusing);
        });
  ASSERT_TRUE(halted.has_value());
  EXPECT_EQ(halted->summary("paused"), "2 of 3 paused");
  EXPECT_FALSE(halted->ok());
  ASSERT_EQ(halted->failures.size(), 1u);
  EXPECT_EQ(halted->failures[0], refusing.strategyId + ": broker refused");
  EXPECT_EQ(sessionStatus(a), "paused");
  EXPECT_EQ(strategyStatus(b), "paused");
  EXPECT_EQ(sessionStatus(refusing), "online");
  EXPECT_TRUE(idle.runner->takeCommands().empty());

  // Every runner confirming: a success.
  refusing.runner->heartbeat("online");
  pgExec(backend.db, "update public.runner_sessions set status = 'paused' where id = $1", {refusing.sessionId});
  pgExec(backend.db, "update public.runner_sessions set status = 'online' where id = $1", {a.sessionId});
  std::optional<SafetyReport> again;
  safety->haltAll([&](SafetyReport r) { again = std::move(r); });
  drive([&] { return again.has_value(); }, [&] { a.runner->executeAll(); });
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->summary("paused"), "1 of 1 paused");
  EXPECT_TRUE(again->ok());
}

TEST_F(DashboardSafetyBackend, LiquidationIsReportedRunnerByRunner) {
  Runner a = runner("vps-a");
  Runner silent = runner("vps-b");
  std::optional<SafetyReport> report;
  safety->liquidateAll([&](SafetyReport r) { report = std::move(r); });
  drive([&] { return report.has_value(); }, [&] { a.runner->executeAll(); });
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->summary("stopped"), "1 of 2 stopped");
  EXPECT_FALSE(report->ok());
  std::vector<std::string> lines = report->lines;
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected{a.strategyId + ": stopped", silent.strategyId + ": " + report->failures.at(0).substr(silent.strategyId.size() + 2)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(report->failures.at(0).rfind(silent.strategyId + ": ", 0), 0u);
}

TEST_F(DashboardSafetyBackend, TheExecutionSwitchWaitsForARunnerAndSurvivesARestart) {
  Runner r = runner("vps-a");
  const BrokerEnvKey ig{SupportedBroker::igGroup, true};
  const BrokerEnvKey bybit{SupportedBroker::bybit, true};
  const auto read = [&](DashboardSafetyController& c, const BrokerEnvKey& key) {
    std::optional<Outcome<bool>> got;
    c.readExecutionDisabled(key, [&](Outcome<bool> o) { got = std::move(o); });
    drive([&] { return got.has_value(); });
    EXPECT_TRUE(got && *got);
    return got && *got ? std::optional<bool>(got->value()) : std::nullopt;
  };
  EXPECT_EQ(read(*safety, ig), false);

  std::optional<std::exception_ptr> set;
  safety->setExecutionDisabled(ig, true, [&](std::exception_ptr e) { set = e; });
  drive([&] { return set.has_value(); }, [&] { r.runner->executeAll(); });
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(*set, nullptr) << textOf(*set);

  // A refused RESUME does not turn the switch back on.
  std::optional<std::exception_ptr> refused;
  safety->setExecutionDisabled(ig, false, [&](std::exception_ptr e) { refused = e; });
  drive([&] { return refused.has_value(); }, [&] { refuseAll(r); });
  ASSERT_TRUE(refused.has_value());
  ASSERT_NE(*refused, nullptr);
  EXPECT_EQ(textOf(*refused), "broker refused");

  // A new controller (a new window) reads the position from the backend; another account is untouched.
  auto restarted = controller();
  EXPECT_EQ(read(*restarted, ig), true);
  EXPECT_EQ(read(*restarted, bybit), false);
}

}  // namespace
}  // namespace zedevid::runner_backend
