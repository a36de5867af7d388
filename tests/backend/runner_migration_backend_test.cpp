// Moving a runner to another server on the development backend with the loopback cloud host: the
// old runner's confirmed stop, then a new token that locks the old runner out, then the old server
// destroyed; a runner that does not confirm leaves everything as it was; a destroy the host refuses
// is reported with the server's id.

#include <nlohmann/json.hpp>

#include "app/features/runner/application/runner_migration.h"
#include "app/support/counting_sender.h"
#include "domain/services/http_transport.h"
#include "domain/services/network_thread.h"
#include "runner_backend_fixture.h"
#include "support/fakes/fake_cloud.h"

namespace zedevid::runner_backend {
namespace migration {

constexpr const char* kMoveImage = "registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Builds the migration on top of the base fixture: its cloud requests pass through the counting
// sender and the curl sender to the loopback host, while the record is changed through the base's
// writer and sessions. A test first places a runner with runnerOnServer(), then calls move(), and
// afterwards compares the database row, the loopback server and what the old runner can still do.
class RunnerMigrationBackend : public RunnerBackendFixture {
 protected:
  void SetUp() override {
    RunnerBackendFixture::SetUp();
    // A skip in the base SetUp only leaves that function, so it has to be asked for here as well;
    // the lines below dereference objects of the base fixture. TearDown still runs after a skip,
    // where resetting an empty pointer does nothing.
    if (IsSkipped()) return;
    transport = std::make_unique<HttpTransport>(network, loop);
    curl = std::make_unique<CurlHttpSender>(*transport);
    sender = std::make_unique<testing::CountingSender>(*curl);
    CloudHosts hosts;
    // Both providers lead to the same loopback host, so no request for either leaves the machine.
    hosts.digitalOcean = hosts.hetzner = cloud.url();
    vps = std::make_unique<CloudVpsService>(*sender, loop, hosts);
    migration = std::make_unique<RunnerMigration>(*writer, *sessions, vps.get(), *clock);
  }
  void TearDown() override {
    // The migration holds a plain pointer to the VPS service and was built over the base fixture's
    // writer, sessions and clock, so it goes first, and all of this goes before the base tears
    // down.
    migration.reset();
    vps.reset();
    transport.reset();
    RunnerBackendFixture::TearDown();
  }
  // A runner on a server of the loopback host, recorded on its record.
  std::pair<Runner, std::string> runnerOnServer() {
    Runner r = runner();
    RunnerServerConfig config;
    config.runnerImage = kMoveImage;
    std::optional<CloudCreateOutcome> made;
    // The server is made by the same service that later destroys it, so its id is one the loopback
    // host knows and serverById() can find.
    vps->provisionInstance("cloud-token", CloudProvider::digitalOcean, "fra1", r.sessionId, config, [&](CloudCreateOutcome o) { made = o; });
    manual.runUntil([&] { return made.has_value(); });
    EXPECT_TRUE(made && made->server);
    const std::string server = made->server->id;
    // The provider and server id are written straight into the row, which must happen before
    // move() takes the session: the migration learns from it which server to destroy.
    pgExec(backend.db, "update public.runner_sessions set cloud_provider = 'digitalocean', cloud_instance_id = $2 where id = $1",
           {r.sessionId, server});
    return {std::move(r), server};
  }
  // Runs one migration to "hetzner" until its callback has come. Without a `runnerTurn` nobody
  // answers the stop, which is how a test gets an unconfirmed one. If no result arrives the check
  // fails and a default result is returned, so the caller can still read its fields.
  RunnerMigrationResult move(const Runner& r, const std::function<void()>& runnerTurn = {}) {
    std::optional<RunnerMigrationResult> result;
    migration->migrate(sessionOf(r), "hetzner", "cloud-token", [&](RunnerMigrationResult m) { result = m; });
    // The last condition holds while no cloud request is open; it lets drive() take the real
    // loopback traffic into account beside the runner's turns.
    drive([&] { return result.has_value(); }, runnerTurn, [&] { return sender->inFlight == 0; });
    EXPECT_TRUE(result.has_value());
    return result.value_or(RunnerMigrationResult{});
  }

  // The host and the network thread are declared before the objects that use them, because members
  // are destroyed in reverse order.
  testing::FakeCloud cloud;
  NetworkThread network;
  std::unique_ptr<HttpTransport> transport;
  std::unique_ptr<CurlHttpSender> curl;
  std::unique_ptr<testing::CountingSender> sender;
  std::unique_ptr<CloudVpsService> vps;
  std::unique_ptr<RunnerMigration> migration;
};

TEST_F(RunnerMigrationBackend, AConfirmedStopMovesTheRecordLocksTheOldRunnerOutAndDestroysItsServer) {
  auto placed = runnerOnServer();
  Runner& r = placed.first;
  const std::string server = placed.second;
  // `r` refers into `placed`, and the lambda keeps that reference, so `placed` has to live until
  // move() returns. Each turn executes whatever commands wait, which is what confirms the stop.
  const RunnerMigrationResult result = move(r, [&] { r.runner->executeAll(); });
  EXPECT_TRUE(result.moved);
  EXPECT_TRUE(result.oldServerDestroyed);
  EXPECT_EQ(result.errorMessage, std::nullopt);
  ASSERT_TRUE(result.session.has_value());
  EXPECT_NE(result.session->runnerToken, r.token);
  // rfind with position 0 looks only at the start of the text, so this is a prefix check.
  EXPECT_EQ(result.session->runnerToken.rfind("ov_live_", 0), 0u);
  // The stop is looked up under the old token, the one the runner still held when it was asked;
  // the record has a new token by now.
  EXPECT_EQ(pgValue(backend.db, "select status from public.runner_commands where runner_token = $1 and command = 'EMERGENCY_STOP'",
                    {r.token}),
            "executed")
      << "the stop came first";
  // In SQL, joining text with a null gives null, so the two columns that may be null are coalesced
  // to keep the rest readable. The expected text says: no server yet, the new provider, offline,
  // and the old runner's heartbeat cleared.
  EXPECT_EQ(pgValue(backend.db,
                    "select coalesce(cloud_instance_id, '<null>') || ' ' || cloud_provider || ' ' || status || ' ' || "
                    "coalesce(last_heartbeat_at::text, '<null>') from public.runner_sessions where id = $1",
                    {r.sessionId}),
            "<null> hetzner offline <null>");
  EXPECT_TRUE(cloud.serverById(server)->deleted);
  EXPECT_FALSE(r.runner->heartbeat("online")) << "the old runner's credential was revoked";
  EXPECT_TRUE(r.runner->takeCommands().empty());
}

TEST_F(RunnerMigrationBackend, AnUnconfirmedStopMovesNothing) {
  auto placed = runnerOnServer();
  Runner& r = placed.first;
  const std::string server = placed.second;
  // No runner turn is given, so the stop goes unanswered and the migration must end there, before
  // the token, the record or the server is touched.
  const RunnerMigrationResult result = move(r);
  EXPECT_FALSE(result.moved);
  ASSERT_TRUE(result.errorMessage.has_value());
  // The reason in the brackets is left open: only the start of the message and its "nothing was
  // moved" part are fixed here.
  EXPECT_EQ(result.errorMessage->rfind("The runner did not confirm the stop (", 0), 0u) << *result.errorMessage;
  EXPECT_NE(result.errorMessage->find("nothing was moved"), std::string::npos);
  EXPECT_EQ(pgValue(backend.db, "select runner_token from public.runner_sessions where id = $1", {r.sessionId}), r.token);
  EXPECT_FALSE(cloud.serverById(server)->deleted);
  EXPECT_TRUE(r.runner->heartbeat("online")) << "the runner keeps its credential";
}

TEST_F(RunnerMigrationBackend, ARefusedDestroyIsReportedWithTheServerId) {
  auto placed = runnerOnServer();
  Runner& r = placed.first;
  const std::string server = placed.second;
  // Only the delete of this one server is scripted to answer 403. The destroy comes after the
  // move, so the refusal cannot undo it: the result says moved but not destroyed, and the message
  // carries the id needed to delete the server by hand.
  cloud.server().script("DELETE", "/v2/droplets/" + server, {403, R"({"id":"forbidden","message":"You do not have access"})"});
  const RunnerMigrationResult result = move(r, [&] { r.runner->executeAll(); });
  EXPECT_TRUE(result.moved);
  EXPECT_FALSE(result.oldServerDestroyed);
  EXPECT_EQ(result.errorMessage,
            "The old server " + server + " could not be destroyed: delete it in the DigitalOcean control panel.");
  EXPECT_FALSE(cloud.serverById(server)->deleted);
}

}  // namespace migration
}  // namespace zedevid::runner_backend
