// The one-click deployment of a runner server against loopback cloud hosts and the development
// backend: the server is ordered with a start-up script that carries a one-time enrolment code (and
// no token or broker secret), recorded on the runner record as soon as the host names it, and the
// deployment is verified only by a heartbeat that the new server's runner sends after it began. The
// fake runner "boots" from the user data the host received: it reads the environment file out of it
// and enrols with that code.

#include <nlohmann/json.hpp>

#include "app/features/brokers/application/broker_service.h"
#include "app/features/runner/application/invisible_deployment_controller.h"
#include "app/support/counting_sender.h"
#include "domain/services/http_transport.h"
#include "domain/services/network_thread.h"
#include "runner_backend_fixture.h"
#include "support/fakes/fake_cloud.h"

namespace zedevid::runner_backend {
namespace {

// Runs whole deployments through InvisibleDeploymentController and then compares three views of
// the result: the controller's state, the database row read with column(), and the servers and
// requests the fake cloud kept. SetUp chains transport, counting sender, cloud service, broker
// link and controller; deploy() starts one deployment and drives the loop until its callback has
// answered. The boot callback given to deploy() plays the new server between steps, so a heartbeat
// can arrive while the controller is still waiting. Cases looped inside one test share the fake
// cloud and the secret store, so new servers are recognised by comparing counts from before and
// after.
constexpr const char* kImage = "registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The runner's environment file as the start-up script writes it: the block after "content: |"
// of /etc/zedevid/runner.env, its six-space indent taken off.
std::map<std::string, std::string> runnerEnvOf(const std::string& userData) {
  std::map<std::string, std::string> env;
  const auto at = userData.find("- path: /etc/zedevid/runner.env");
  // A block that is not found gives an empty map. Callers read with env.at(), which then throws,
  // so a changed start-up script cannot pass as a set of empty values.
  if (at == std::string::npos) return env;
  auto line = userData.find("content: |\n", at);
  if (line == std::string::npos) return env;
  // find() returned the start of the marker; adding its length puts pos on the indent of the first
  // entry.
  std::size_t pos = line + std::string("content: |\n").size();
  // The block ends at the first line that does not begin with six spaces, which is how less
  // indented YAML after it is kept out of the map.
  while (pos < userData.size() && userData.compare(pos, 6, "      ") == 0) {
    const auto end = userData.find('\n', pos);
    // For "      BROKER=binance" at pos 0 the newline is at 20, so the entry is 20 - 0 - 6 = 14
    // characters long: "BROKER=binance".
    const std::string entry = userData.substr(pos + 6, end - pos - 6);
    const auto eq = entry.find('=');
    // Splits at the first equals sign only, so a value that itself holds one, such as base64
    // padding, stays whole.
    env[entry.substr(0, eq)] = entry.substr(eq + 1);
    pos = end + 1;
  }
  return env;
}

// Puts the real controller, cloud service and broker service on top of the backend fixture; only
// the cloud host, the secret store and the runners are test doubles. Each object is handed
// references to the ones built before it, so construction and teardown must both follow that
// order.
class RunnerDeploymentBackend : public RunnerBackendFixture {
 protected:
  void SetUp() override {
    RunnerBackendFixture::SetUp();
    // A skip in the base SetUp returns from that function only; without this check the code below
    // would go on to use a backend that was never set up.
    if (IsSkipped()) return;
    transport = std::make_unique<HttpTransport>(network, loop);
    curl = std::make_unique<CurlHttpSender>(*transport);
    // Wraps the real sender to count open requests; deploy() needs that count to know when the
    // clock may move.
    sender = std::make_unique<testing::CountingSender>(*curl);
    CloudHosts hosts;
    // Both providers are pointed at the same loopback fake, so neither can be reached at its
    // public address.
    hosts.digitalOcean = hosts.hetzner = cloud.url();
    vps = std::make_unique<CloudVpsService>(*sender, loop, hosts);
    DeploymentSettings settings;
    settings.backendUrl = backend.url;
    settings.anonKey = backend.anonKey;
    settings.runnerImage = kImage;
    settings.sshAuthorizedKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIB trader";
    // The broker link as the program builds it for deployments.
    brokerRows = std::make_unique<BrokerRepository>(*gateway, [this]() -> std::optional<std::string> { return userId; });
    brokers = std::make_unique<BrokerService>(*brokerRows, nullptr);
    deployments = std::make_unique<InvisibleDeploymentController>(
        *vps, *sessions, *clock, &secrets, loop, settings,
        [this](SupportedBroker broker, bool isDemo, const BrokerCredential& key, std::function<void(AppExceptionPtr)> done) {
          // Translates the broker service's Result into the controller's callback, where a null
          // exception means success. done is captured by copy because the answer can come after
          // this call has returned.
          brokers->linkRunnerKey(broker, isDemo, key, [done](Result<Unit> linked) { done(linked ? nullptr : linked.error()); });
        });
  }
  void TearDown() override {
    // Users go before what they use: the controller refers to the cloud service and its link
    // callback calls brokers, which in turn refers to brokerRows. The base comes last because
    // sessions, clock and gateway belong to it. After a skipped SetUp the pointers are null and
    // these resets do nothing.
    deployments.reset();
    brokers.reset();
    brokerRows.reset();
    vps.reset();
    transport.reset();
    RunnerBackendFixture::TearDown();
  }

  // A strategy with a runner record made by the program, no runner yet.
  RunnerSession record(const std::string& brokerEnv = "demo") {
    // Each call inserts its own strategy, so createOrGetRunnerSession has no earlier record to
    // return and the looped cases stay apart.
    const std::string strategy =
        *pgValue(backend.db, "insert into public.strategies (author_id, name, status) values ($1, 'S', 'stopped') returning id", {userId});
    // Two layers: the optional says whether the callback came, the Outcome inside it whether the
    // call succeeded. The message in the check below reads the error only when both layers allow
    // it.
    std::optional<Outcome<RunnerSession>> made;
    sessions->createOrGetRunnerSession(userId, strategy, "binance", brokerEnv, [&](Outcome<RunnerSession> s) { made.emplace(std::move(s)); });
    manual.runUntil([&] { return made.has_value(); });
    EXPECT_TRUE(made && *made) << (made && !*made ? textOf(made->error()) : "");
    return made->value();
  }
  std::string column(const RunnerSession& s, const std::string& name) {
    // A column name cannot be a bound parameter, so it is joined into the SQL and must be a
    // literal from a test; the id is bound. The cast to text lets columns of other types share one
    // coalesce. "<null>" means the row exists with an empty column, "<gone>" that no value came
    // back for the id.
    return pgValue(backend.db, "select coalesce(" + name + "::text, '<null>') from public.runner_sessions where id = $1", {s.id})
        .value_or("<gone>");
  }

  // Deploys `s`; `boot` is the server's turn between steps (the fake runner booting from it).
  std::optional<bool> deploy(const RunnerSession& s, const std::string& token, const std::function<void()>& boot = {},
                             const BrokerCredential& key = {}) {
    // Stays empty if the callback never comes, which tests must tell apart from a deployment that
    // ended with false.
    std::optional<bool> ended;
    deployments->startDeployment(s, userId, token, key, Language::en, [&](bool ok) { ended = ok; });
    // The last callable holds the simulated clock still while a request is open. Otherwise the
    // controller's waits could run out before the loopback host has had real time to answer.
    drive([&] { return ended.has_value(); }, boot, [&] { return sender->inFlight == 0; });
    return ended;
  }

  // Members are destroyed in reverse order of declaration, so the fake host and the network thread
  // outlive the transport and everything built on it.
  testing::FakeCloud cloud;
  NetworkThread network;
  std::unique_ptr<HttpTransport> transport;
  std::unique_ptr<CurlHttpSender> curl;
  std::unique_ptr<testing::CountingSender> sender;
  std::unique_ptr<CloudVpsService> vps;
  // Shared by the controller, which keeps an accepted cloud token here, and the tests, which read
  // it back. It starts empty for each test but not for each case in a loop.
  MemoryCredentialStore secrets;
  std::unique_ptr<BrokerRepository> brokerRows;
  std::unique_ptr<BrokerService> brokers;
  std::unique_ptr<InvisibleDeploymentController> deployments;
};

TEST_F(RunnerDeploymentBackend, AServerBootsItsRunnerFromTheUserDataAndOnlyItsHeartbeatVerifies) {
  const RunnerSession s = record();
  ASSERT_EQ(s.runnerToken.rfind("ov_live_", 0), 0u) << "the backend drew the token";
  // A runner of the record from before (an old server) beat already: that beat proves nothing.
  {
    // Draws a code through the RPC as the signed-in user, the same kind of code a server would
    // get, so the old runner is a genuine one for this record and not merely a row with a
    // timestamp.
    auto http = backend.http();
    auto headers = backend.headers(session["access_token"].get<std::string>());
    auto res = http.Post("/rest/v1/rpc/create_runner_enrolment", headers, Json{{"p_session", s.id}}.dump(), "application/json");
    FakeRunner old(backend.url, backend.anonKey);
    ASSERT_TRUE(old.enrol(decodeJson(res->body).at(0)["code"].get<std::string>()));
    ASSERT_TRUE(old.heartbeat("online"));
  }
  deployments->setRegion(s.id, cloudRegions(CloudProvider::digitalOcean)[5]);  // ams3
  // Keeps the server without an address for a while, which opens the window in which boot can look
  // at the half-finished record.
  cloud.setBootReads(2);
  std::unique_ptr<FakeRunner> booted;
  std::string instanceWhileBooting;
  // Called again and again while the deployment runs: it does nothing before a server exists and
  // nothing once the runner is up.
  const auto boot = [&] {
    const auto servers = cloud.servers();
    if (servers.empty() || booted) return;
    // Sampled on the first turn that sees the server. Reading it after the deployment would only
    // show the final value, not that the id was stored early enough to find a server whose
    // deployment broke off.
    if (instanceWhileBooting.empty()) instanceWhileBooting = column(s, "cloud_instance_id");
    if (servers.front().reads < 2) return;
    const auto env = runnerEnvOf(servers.front().userData);
    // The address and key come from the user data and not from the fixture, so a wrong value in
    // the script makes the enrolment fail.
    booted = std::make_unique<FakeRunner>(env.at("SUPABASE_URL"), env.at("SUPABASE_ANON_KEY"));
    // A failing ASSERT here leaves the lambda only; the failure is recorded, but the test body
    // carries on and checks booted itself.
    ASSERT_TRUE(booted->enrol(env.at("RUNNER_ENROLMENT_CODE")));
    // The 42 is arbitrary but must come out again in the detail of the last step, which ties the
    // verified beat to this runner.
    ASSERT_TRUE(booted->heartbeat("online", {{"latency_ms", 42}}));
  };
  // The spaces around the token are deliberate: the store is later expected to hold it trimmed.
  const auto ended = deploy(s, " cloud-token ", boot);
  ASSERT_TRUE(ended.has_value());
  EXPECT_TRUE(*ended);
  ASSERT_TRUE(booted);

  const InvisibleDeployState state = deployments->state(s.id);
  EXPECT_FALSE(state.isDeploying);
  EXPECT_TRUE(state.heartbeatVerified);
  EXPECT_EQ(state.errorMessage, std::nullopt);
  ASSERT_EQ(state.steps.size(), 4u);
  const auto servers = cloud.servers();
  ASSERT_EQ(servers.size(), 1u);
  const testing::FakeCloud::Server& server = servers.front();
  EXPECT_EQ(state.steps[0].detail, "Account validated (trader@example.com)");
  EXPECT_EQ(state.steps[1].detail, "IP allocation & startup (4s)...");
  EXPECT_EQ(state.steps[2].detail, "Docker started • IP: 203.0.113.24");
  EXPECT_EQ(state.steps[3].detail, "Connected successfully! First signal received (42 ms).");
  for (const auto& step : state.steps) EXPECT_EQ(step.state, ProvisioningStepState::completed) << step.title;

  // The record names the server; the id was written before the address came.
  EXPECT_EQ(instanceWhileBooting, server.id);
  EXPECT_EQ(column(s, "cloud_provider"), "digitalocean");
  EXPECT_EQ(column(s, "cloud_instance_id"), server.id);
  EXPECT_EQ(column(s, "server_ip"), "203.0.113.24");
  EXPECT_EQ(column(s, "datacenter_region"), "🇳🇱 Amsterdam (ams3)");
  EXPECT_EQ(server.region, "ams3");
  // The tag carries the record's id, which ties a server at the host to its session; exactly one
  // is expected.
  EXPECT_EQ(std::count(server.tags.begin(), server.tags.end(), "zedevid-" + s.id), 1);

  // What the server got: the code, the backend, the broker; no token, no broker key; the code works once.
  const auto env = runnerEnvOf(server.userData);
  // Five entries are the backend address, its anon key, the enrolment code, the broker and its
  // mode. A sixth variable added to the script fails here, so whatever new value reaches the
  // server has to be noticed.
  EXPECT_EQ(env.size(), 5u);
  EXPECT_EQ(env.at("BROKER"), "binance");
  EXPECT_EQ(env.at("BROKER_ENV"), "demo");
  EXPECT_EQ(server.userData.find(s.runnerToken), std::string::npos);
  // Searching for the prefix also catches a runner token other than this record's.
  EXPECT_EQ(server.userData.find("ov_live_"), std::string::npos);
  EXPECT_EQ(server.userData.find("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIB trader") != std::string::npos, true);
  FakeRunner thief(backend.url, backend.anonKey);
  EXPECT_FALSE(thief.enrol(env.at("RUNNER_ENROLMENT_CODE"))) << "the code was used";
  // The token was kept only once valid, under the user.
  EXPECT_EQ(secrets.read(userSecretKey(userId, "ov_cloud_token_digitalocean")), "cloud-token");
}

// The key typed on the card reaches the backend before the server is ordered, in the card's mode,
// the record takes the card's broker and mode, and the runner on the new server reads that key
// with its own credential.
TEST_F(RunnerDeploymentBackend, TheBootedRunnerReadsTheBrokerKeyTheDeploymentWrote) {
  // cardBroker and cardEnv are spelled as the card gives them; mode is the normalised form
  // expected in the database. "TestNet" has to become "demo" and "real" to become "live".
  struct Case {
    const char* cardBroker;
    const char* cardEnv;
    const char* mode;
  };
  for (const Case& c : {Case{"binance", "TestNet", "demo"}, Case{"bybit", "real", "live"}}) {
    SCOPED_TRACE(c.cardEnv);
    // The record starts as binance in demo mode, so in the second case both the broker and the
    // mode must change to bybit and live.
    const RunnerSession s = record("demo");
    deployments->setBroker(s.id, c.cardBroker);
    deployments->setBrokerEnv(s.id, c.cardEnv);
    cloud.setBootReads(1);
    // The first case's server is still listed in the second, so boot waits for the list to grow
    // and then takes the last entry.
    const std::size_t serversBefore = cloud.servers().size();
    std::string keyWhenOrdered;
    std::unique_ptr<FakeRunner> booted;
    const auto boot = [&] {
      const auto servers = cloud.servers();
      if (servers.size() == serversBefore || booted) return;
      // Read at the moment the server first shows up, which is what proves the order of the two
      // writes. By the second case the user has two keys, so the list can hold "binance demo"
      // beside "bybit live"; hence the search for the pair below instead of an equality.
      keyWhenOrdered = pgValue(backend.db, "select string_agg(provider || ' ' || mode, ',') from public.app_user_keys where user_id = $1",
                               {userId})
                           .value_or("<none>");
      const auto env = runnerEnvOf(servers.back().userData);
      booted = std::make_unique<FakeRunner>(env.at("SUPABASE_URL"), env.at("SUPABASE_ANON_KEY"));
      ASSERT_TRUE(booted->enrol(env.at("RUNNER_ENROLMENT_CODE")));
      ASSERT_TRUE(booted->heartbeat("online"));
    };
    // Differs per case, for example "secret-binance-demo", so the leak checks below cannot be
    // satisfied or broken by the other case's key.
    const std::string secret = std::string("secret-") + c.cardBroker + "-" + c.mode;
    // The identifier is padded with spaces and must reach the runner as "the-key".
    const auto ended = deploy(s, "cloud-token", boot, BrokerCredential{" the-key ", secret, ""});
    ASSERT_EQ(ended, true) << deployments->state(s.id).errorMessage.value_or("");
    ASSERT_TRUE(booted);
    const std::string pair = std::string(c.cardBroker) + " " + c.mode;
    EXPECT_NE(keyWhenOrdered.find(pair), std::string::npos) << keyWhenOrdered << ": the key was written before the server was ordered";
    EXPECT_EQ(column(s, "broker") + " " + column(s, "broker_env"), pair);
    const Json config = booted->config();
    EXPECT_EQ(config.value("broker", "") + " " + config.value("broker_env", ""), pair);
    const Json key = config.value("broker_credential", Json::object());
    EXPECT_EQ(key.value("identifier", "") + "|" + key.value("secret", "") + "|" + key.value("extra", "<none>"), "the-key|" + secret + "|")
        << config.dump();
    EXPECT_EQ(pgValue(backend.db, "select access_mode from public.broker_accounts where user_id = $1 and broker = $2 and is_demo = $3",
                      {userId, c.cardBroker, std::string(c.mode) == "demo" ? "true" : "false"}),
              "trade");
    EXPECT_EQ(cloud.servers().back().userData.find(secret), std::string::npos);
    EXPECT_EQ(logs.allText().find(secret), std::string::npos);
  }
  // The device copy is the card's to keep: the deployment wrote none.
  EXPECT_EQ(secrets.read(userSecretKey(userId, BrokerService::secretName(SupportedBroker::binance, true))), std::nullopt);
}

// A key the backend refuses ends the deployment before any enrolment code or server.
TEST_F(RunnerDeploymentBackend, ARefusedBrokerKeyOrdersNoServer) {
  const RunnerSession s = record();
  // 5000 characters is a length the backend is expected to refuse, so the failure comes from a
  // real answer and not from a scripted one.
  const std::string tooLong(5000, 'k');
  const auto ended = deploy(s, "cloud-token", {}, BrokerCredential{"bin-key", tooLong, ""});
  // Comparing the optional with false also fails when the deployment never ended, as an empty
  // optional does not equal false.
  ASSERT_EQ(ended, false);
  const InvisibleDeployState state = deployments->state(s.id);
  const std::string error = state.errorMessage.value_or("");
  // rfind with position 0 tests for a prefix; the backend's own reason follows inside the brackets
  // and is left open.
  EXPECT_EQ(error.rfind("Error during deployment: Your broker keys could not be saved for the server (", 0), 0u) << error;
  EXPECT_NE(error.find("). No server was ordered."), std::string::npos) << error;
  EXPECT_EQ(error.find(tooLong), std::string::npos);
  ASSERT_EQ(state.steps.size(), 4u);
  // The cloud token is checked before the key is saved, so the first step stands completed and the
  // failure falls on the second.
  EXPECT_EQ(state.steps[0].state, ProvisioningStepState::completed);
  EXPECT_EQ(state.steps[1].state, ProvisioningStepState::failed);
  EXPECT_FALSE(state.offerDestroy);
  EXPECT_TRUE(cloud.servers().empty());
  // Looks at the requests as well as the servers: an order that was sent and turned down would
  // leave no server but would still count here.
  EXPECT_EQ(cloud.server().requestsTo("POST", "/v2/droplets").size(), 0u);
  EXPECT_EQ(pgValue(backend.db, "select count(*) from public.app_user_keys where user_id = $1", {userId}), "0");
  EXPECT_EQ(pgValue(backend.db, "select count(*) from zedevid_private.runner_enrolments where session_id = $1", {s.id}), "0");
  EXPECT_EQ(column(s, "cloud_instance_id"), "<null>");
  EXPECT_EQ(logs.allText().find(tooLong), std::string::npos);
}

TEST_F(RunnerDeploymentBackend, ASilentServerStillEndsAsDeployedUnverified) {
  const RunnerSession s = record();
  cloud.setBootReads(1);
  // No boot callback is passed, so no runner ever enrols and the wait for a heartbeat has to run
  // out on the simulated clock. The result is still true: the server exists, and only
  // heartbeatVerified tells the two endings apart.
  const auto ended = deploy(s, "cloud-token");
  ASSERT_TRUE(ended.has_value());
  EXPECT_TRUE(*ended);
  const InvisibleDeployState state = deployments->state(s.id);
  EXPECT_FALSE(state.heartbeatVerified);
  EXPECT_EQ(state.steps[3].detail, "Server active (IP: 203.0.113.24). Container startup in progress.");
  EXPECT_EQ(state.steps[3].state, ProvisioningStepState::completed);
}

TEST_F(RunnerDeploymentBackend, FailuresSayWhyWriteNothingOrOfferTheDestroy) {
  struct Case {
    const char* what;
    std::string token;
    // Gets the fake host, the controller and the record's id, so a case can bend the host's
    // answers or the card's choices before deploying.
    std::function<void(testing::FakeCloud&, InvisibleDeploymentController&, const std::string&)> setup;
    std::size_t failedStep;  // 4: no step failed
    std::string stepDetail;
    // Empty for failures of the first step, whose reason stands in the step detail; later failures
    // put it here and leave "Step failed" in the step.
    std::optional<std::string> error;
    bool serverOrdered;
  };
  // Order matters, because the host's settings and the secret store carry over. The cases whose
  // token must not be kept come before the first one whose token is accepted, and the private
  // address setting, which is not undone, comes last.
  const std::vector<Case> cases{
      {"blank token", " \n", {}, 4, "", "Please paste your Cloud API token below.", false},
      {"rejected token", "wrong", {}, 0, "DigitalOcean token unauthorized: Please check your Personal Access Token validity.",
       std::nullopt, false},
      {"unverified e-mail", "cloud-token", [](auto& c, auto&, auto&) { c.setAccount({{"email_verified", false}}); }, 0,
       "Please verify your email address on DigitalOcean before deploying.", std::nullopt, false},
      {"region refused", "cloud-token",
       [](auto& c, auto& d, const std::string& id) {
         // Replaces the unverified account left by the case before; with it in place the
         // deployment would stop at the first step and never send the region.
         c.setAccount({{"status", "active"}});
         d.setRegion(id, CloudRegion{"mars1", "", "", "", "Mars", ""});
       },
       1, "Step failed",
       "Error during deployment: Resource exhausted: Provisioning failed (You specified an invalid region for Droplet "
       "creation.): Check your droplet limits or billing activation.",
       false},
      {"rate limited", "cloud-token",
       [](auto& c, auto&, auto&) { c.server().script("POST", "/v2/droplets", {429, R"({"id":"too_many_requests","message":"x"})"}); }, 1,
       "Step failed", "Error during deployment: Resource exhausted: DigitalOcean rate limit exceeded. Please wait a minute and retry.",
       false},
      {"private address only", "cloud-token", [](auto& c, auto&, auto&) { c.setPrivateOnly(true); }, 2, "Step failed",
       "Error during deployment: Timeout while allocating public IP. Check your DigitalOcean control panel.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunnerSession s = record();
    // Calling an empty std::function throws, and the token cases have no setup.
    if (c.setup) c.setup(cloud, *deployments, s.id);
    const std::size_t serversBefore = cloud.servers().size();
    const auto ended = deploy(s, c.token);
    ASSERT_TRUE(ended.has_value());
    EXPECT_FALSE(*ended);
    const InvisibleDeployState state = deployments->state(s.id);
    EXPECT_FALSE(state.isDeploying);
    EXPECT_EQ(state.errorMessage, c.error);
    if (c.failedStep < 4) {
      ASSERT_EQ(state.steps.size(), 4u);
      EXPECT_EQ(state.steps[c.failedStep].state, ProvisioningStepState::failed);
      EXPECT_EQ(state.steps[c.failedStep].detail, c.stepDetail);
      // Steps before the failed one must stay completed; for a failure at index 0 the loop has
      // nothing to check.
      for (std::size_t i = 0; i < c.failedStep; ++i) EXPECT_EQ(state.steps[i].state, ProvisioningStepState::completed);
    }
    EXPECT_EQ(cloud.servers().size() - serversBefore, c.serverOrdered ? 1u : 0u);
    // A token the host has not accepted is never kept.
    if (c.failedStep == 0 || c.failedStep == 4) {
      EXPECT_EQ(secrets.read(userSecretKey(userId, "ov_cloud_token_digitalocean")), std::nullopt);
    }
    EXPECT_EQ(state.offerDestroy, c.serverOrdered);
    if (!c.serverOrdered) {
      EXPECT_EQ(column(s, "cloud_instance_id"), "<null>") << "no server on the record";
      // Without a server there is nothing to destroy, so only the private address case goes on
      // from here.
      continue;
    }
    // The ordered server is on the record, and the card can destroy it.
    const std::string serverId = *state.serverId;
    EXPECT_EQ(column(s, "cloud_instance_id"), serverId);
    std::optional<bool> destroyed;
    // sessionOf takes a fixture Runner, so one is put together from the record; its runner is null
    // because none ever booted.
    deployments->destroyServer(sessionOf({s.strategyId, s.id, s.runnerToken, nullptr}), "cloud-token", Language::en,
                                     [&](bool ok) { destroyed = ok; });
    drive([&] { return destroyed.has_value(); }, {}, [&] { return sender->inFlight == 0; });
    EXPECT_EQ(destroyed, true);
    EXPECT_TRUE(cloud.serverById(serverId)->deleted);
    // Destroying must also clear the id, otherwise the card would keep offering to destroy a
    // server that no longer exists.
    EXPECT_EQ(column(s, "cloud_instance_id"), "<null>");
    EXPECT_FALSE(deployments->state(s.id).offerDestroy);
  }
}

// The existing-server card's host daemon: a code for the host, and a newer one revokes it.
TEST_F(RunnerDeploymentBackend, AHostCodeEnrolsTheDaemonAndANewerOneRevokesIt) {
  // Hands back the optional with the outcome in it, so a test can tell a refused draw from one
  // that was never answered.
  const auto draw = [&](const std::string& host) {
    std::optional<Outcome<std::string>> code;
    sessions->createHostEnrolment(host, [&](Outcome<std::string> c) { code.emplace(std::move(c)); });
    manual.runUntil([&] { return code.has_value(); });
    return code;
  };
  const auto first = draw("vps-daemon-1");
  ASSERT_TRUE(first && *first) << (first && !*first ? textOf(first->error()) : "");
  const auto second = draw("vps-daemon-1");
  ASSERT_TRUE(second && *second);
  EXPECT_NE(first->value(), second->value());
  FakeRunner stale(backend.url, backend.anonKey), daemon(backend.url, backend.anonKey);
  // Tried before the second code is used, so the refusal comes from drawing a newer code and not
  // from the daemon having enrolled.
  EXPECT_FALSE(stale.enrol(first->value())) << "the newer code revoked it";
  EXPECT_TRUE(daemon.enrol(second->value()));
  const auto blank = draw("  ");
  ASSERT_TRUE(blank);
  // The first check shows that an answer came, this one that the answer is an error.
  EXPECT_FALSE(*blank) << "a blank host is refused";
}

}  // namespace
}  // namespace zedevid::runner_backend
