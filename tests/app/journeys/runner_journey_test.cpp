// A strategy's runner from order to destruction in the program against the development backend,
// loopback DigitalOcean and Binance, and a fake runner that acts only when the journey says so. The
// runner services are the program's own (its container's entries), driven by calls until the runner
// screens land: the server is ordered and the fake runner boots from the user data the host got;
// its heartbeat verifies the deployment; start runs; pause reads "requested" until the runner's
// late acknowledgement and execution; with the runner silent the emergency stop stops the strategy,
// pauses the record, leaves its row pending and cancels both markets' orders on Binance directly,
// saying positions were not closed; the runner comes back and executes that stop; the server is
// destroyed and the record deleted, which locks the runner out. Rows are checked at each step.

#include <gtest/gtest.h>

#include <QTest>
#include <map>

#include "app/features/brokers/application/broker_service.h"
#include "app/features/runner/application/runner_providers.h"
#include "program_run.h"
#include "support/fakes/fake_broker_failover.h"
#include "support/fakes/fake_cloud.h"
#include "support/fakes/fake_runner.h"

namespace zedevid::runner_journey {
namespace {

using testing::DevBackend;

constexpr const char* kImage = "registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::map<std::string, std::string> envOf(const std::string& userData) {
  std::map<std::string, std::string> env;
  const auto at = userData.find("- path: /etc/zedevid/runner.env");
  if (at == std::string::npos) return env;
  std::size_t pos = userData.find("content: |\n", at);
  if (pos == std::string::npos) return env;
  pos += std::string("content: |\n").size();
  while (pos < userData.size() && userData.compare(pos, 6, "      ") == 0) {
    const auto end = userData.find('\n', pos);
    const std::string entry = userData.substr(pos + 6, end - pos - 6);
    env[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
    pos = end + 1;
  }
  return env;
}

TEST(RunnerJourney, OrderRunPauseEmergencyStopReturnAndDestroy) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("runner-journey", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  testing::TempFolder folder("zedevid-runner-journey");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::FakeCloud cloud;
  cloud.setBootReads(2);
  testing::FakeBrokerFailover binance;
  binance.setBinanceKeys({"bin-key", "bin-secret"});
  testing::ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.cloudHosts.digitalOcean = cloud.url();
    options.cloudHosts.hetzner = cloud.url();
    options.failoverHosts.binanceTest = binance.url();
    options.failoverHosts.binanceLive = "http://127.0.0.1:9";
    options.runnerImage = kImage;
  });
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  const auto value = [&](const std::string& sql, const std::vector<std::string>& params) {
    return testing::pgValue(loaded->db, sql, params).value_or("<none>");
  };

  ProviderContainer& container = run.window().container();
  const auto sessions = container.read(runnerRepositoryProvider);
  const auto writer = container.read(runnerCommandWriterProvider);
  const auto deployments = container.read(invisibleDeploymentControllerProvider);
  const auto failover = container.read(emergencyFailoverServiceProvider);
  const auto platform = container.read(runnerPlatformProvider);
  ASSERT_TRUE(sessions && writer && deployments && failover && platform && platform->secrets);
  // Binance's demo keys as the broker link keeps them on this device.
  platform->secrets->write(userSecretKey(userId, BrokerService::secretName(SupportedBroker::binance, true)),
                           Json{{"identifier", "bin-key"}, {"secret", "bin-secret"}, {"extra", ""}}.dump());

  const std::string strategyId =
      value("insert into public.strategies (author_id, name, status) values ($1, 'Runner journey', 'stopped') returning id", {userId});
  std::optional<Outcome<RunnerSession>> made;
  sessions->createOrGetRunnerSession(userId, strategyId, "binance", "demo", [&](Outcome<RunnerSession> s) { made.emplace(std::move(s)); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return made.has_value(); }, 20000));
  ASSERT_TRUE(*made);
  const RunnerSession record = made->value();
  const auto column = [&](const std::string& name) {
    return value("select coalesce(" + name + "::text, '<null>') from public.runner_sessions where id = $1", {record.id});
  };
  const auto fresh = [&] {
    std::optional<Outcome<std::optional<RunnerSession>>> read;
    sessions->getRunnerSession(strategyId, [&](Outcome<std::optional<RunnerSession>> s) { read.emplace(std::move(s)); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 20000));
    EXPECT_TRUE(read && *read && read->value());
    return read->value().value_or(record);
  };

  // Order the server; the host boots it and the runner in it enrols with the code it was given.
  std::unique_ptr<testing::FakeRunner> runner;
  std::optional<bool> deployed;
  deployments->startDeployment(record, userId, "cloud-token", {}, Language::en, [&](bool ok) { deployed = ok; });
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto servers = cloud.servers();
        if (!runner && !servers.empty() && servers.front().reads >= 2) {
          const auto env = envOf(servers.front().userData);
          runner = std::make_unique<testing::FakeRunner>(env.at("SUPABASE_URL"), env.at("SUPABASE_ANON_KEY"));
          EXPECT_TRUE(runner->enrol(env.at("RUNNER_ENROLMENT_CODE")));
          EXPECT_TRUE(runner->heartbeat("online", {{"latency_ms", 12}}));
        }
        return deployed.has_value();
      },
      60000));
  ASSERT_TRUE(runner);
  EXPECT_TRUE(*deployed);
  const InvisibleDeployState deployState = deployments->state(record.id);
  EXPECT_TRUE(deployState.heartbeatVerified);
  EXPECT_EQ(deployState.steps.at(3).detail, "Connected successfully! First signal received (12 ms).");
  const testing::FakeCloud::Server server = cloud.servers().front();
  EXPECT_EQ(server.userData.find(record.runnerToken), std::string::npos) << "no token in the user data";
  EXPECT_EQ(column("cloud_instance_id"), server.id);
  EXPECT_EQ(column("server_ip"), "203.0.113.24");
  EXPECT_EQ(column("status"), "online");

  // Start: executed by the runner, then the statuses.
  std::optional<Outcome<RunnerCommand>> started;
  writer->control(fresh(), RunnerControlAction::resume, [&](Outcome<RunnerCommand> c) { started.emplace(std::move(c)); });
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (!started) runner->executeAll();
        return started.has_value();
      },
      20000));
  ASSERT_TRUE(*started) << errorText(started->error());
  EXPECT_EQ(started->value().command, "RESUME");
  EXPECT_EQ(column("status"), "online");
  EXPECT_EQ(value("select status from public.strategies where id = $1", {strategyId}), "running");

  // Pause: "requested" while the runner has not acted, still after its acknowledgement, then paused.
  std::optional<Outcome<RunnerCommand>> paused;
  writer->control(fresh(), RunnerControlAction::pause, [&](Outcome<RunnerCommand> c) { paused.emplace(std::move(c)); });
  EXPECT_TRUE(writer->isRequested(record.id));
  const std::string pauseRow = [&] {
    std::string id;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          id = value("select id from public.runner_commands where runner_token = $1 and command = 'PAUSE'", {record.runnerToken});
          return id != "<none>";
        },
        20000));
    return id;
  }();
  EXPECT_EQ(value("select status from public.runner_commands where id = $1", {pauseRow}), "pending");
  const auto taken = runner->takeCommands();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(value("select status from public.runner_commands where id = $1", {pauseRow}), "acknowledged");
  QCoreApplication::processEvents();
  EXPECT_TRUE(writer->isRequested(record.id)) << "acknowledged is not done";
  EXPECT_FALSE(paused.has_value());
  EXPECT_EQ(runner->report(pauseRow, "executed"), 200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return paused.has_value(); }, 20000));
  ASSERT_TRUE(*paused);
  EXPECT_FALSE(writer->isRequested(record.id));
  EXPECT_EQ(column("status"), "paused");
  EXPECT_EQ(value("select status from public.strategies where id = $1", {strategyId}), "paused");

  // The runner goes silent; the emergency stop acts first, then cancels on Binance itself.
  std::optional<FailoverExecutionResult> emergency;
  failover->executeEmergencyStop(fresh(), {"BTCUSDT", "ethusdt"}, [&](FailoverExecutionResult r) { emergency = std::move(r); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return emergency.has_value(); }, 30000));
  EXPECT_EQ(emergency->outcome, FailoverOutcome::failoverSuccess);
  EXPECT_TRUE(emergency->usedFailover);
  EXPECT_NE(emergency->message.find("Positions were not closed."), std::string::npos) << emergency->message;
  EXPECT_EQ(value("select status from public.strategies where id = $1", {strategyId}), "stopped");
  EXPECT_EQ(column("status"), "paused");
  const std::string stopRow =
      value("select id from public.runner_commands where runner_token = $1 and command = 'EMERGENCY_STOP'", {record.runnerToken});
  EXPECT_EQ(value("select status from public.runner_commands where id = $1", {stopRow}), "pending");
  EXPECT_EQ(value("select payload::text from public.runner_commands where id = $1", {stopRow}), "{}");
  const auto cancels = binance.server().requestsTo("DELETE", "/api/v3/openOrders");
  ASSERT_EQ(cancels.size(), 2u);
  EXPECT_EQ(cancels[0].query("symbol"), "BTCUSDT");
  EXPECT_EQ(cancels[1].query("symbol"), "ETHUSDT");
  EXPECT_EQ(binance.signedRequests("binance"), 2);
  EXPECT_EQ(value("select event_type || ' ' || executed_via || ' ' || (broker_response ->> 'positions_closed') "
                  "from public.runner_incidents where strategy_id = $1",
                  {strategyId}),
            "FAILOVER_EXECUTED direct_broker_api false");

  // The runner comes back: the stop waiting for it is the first thing it executes.
  EXPECT_EQ(runner->executeAll(), std::vector<std::string>{stopRow});
  EXPECT_EQ(value("select status from public.runner_commands where id = $1", {stopRow}), "executed");
  EXPECT_TRUE(runner->heartbeat("paused"));

  // Destroy the server, then the record: the runner's credential goes with it.
  std::optional<bool> destroyed;
  deployments->destroyServer(fresh(), "cloud-token", Language::en, [&](bool ok) { destroyed = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return destroyed.has_value(); }, 20000));
  EXPECT_TRUE(*destroyed);
  EXPECT_TRUE(cloud.serverById(server.id)->deleted);
  EXPECT_EQ(column("cloud_instance_id"), "<null>");
  std::optional<std::exception_ptr> deleted;
  sessions->deleteRunnerSession(record.id, strategyId, [&](std::exception_ptr e) { deleted = e; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return deleted.has_value(); }, 20000));
  EXPECT_FALSE(*deleted);
  EXPECT_EQ(column("status"), "<none>");
  EXPECT_EQ(value("select status from public.strategies where id = $1", {strategyId}), "stopped");
  EXPECT_FALSE(runner->heartbeat("online")) << "a deleted record's runner is locked out";
}

}  // namespace
}  // namespace zedevid::runner_journey
