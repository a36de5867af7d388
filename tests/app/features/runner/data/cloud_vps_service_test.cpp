// The cloud client against loopback DigitalOcean and Hetzner Cloud interfaces (tokens, fields and
// limits checked there): what each error reply reads as, what a create sends, a create whose answer
// was lost found again by its session's tag, a server with only a private address that keeps the
// poll going, and deletions. Real sockets; the client's time-outs and poll pauses run on the test's
// clock.

#include "app/features/runner/data/cloud_vps_service.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app/support/counting_sender.h"
#include "domain/logging/app_log.h"
#include "domain/services/http_transport.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_cloud.h"

namespace zedevid::cloud_vps_service_test {
namespace {

using testing::FakeCloud;

// Pinned by digest, because provisionInstance refuses an image named by a tag, as the `latest`
// case further down shows.
constexpr const char* kImage = "registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// The whole id goes into the server's tag, by which a lost create is found again; its first eight
// characters go into the server's name.
const std::string kSession = "5b0f2c1e-7d1a-4c3b-9e8f-0a1b2c3d4e5f";

// Gives equal values on each call, so a test can build the expected start script again from
// config() and compare it with the one that was sent.
RunnerServerConfig config() {
  RunnerServerConfig c;
  c.enrolmentCode = "enrol-code-1";
  c.backendUrl = "https://backend.example";
  c.anonKey = "anon-key";
  c.broker = "binance";
  c.brokerEnv = "demo";
  c.runnerImage = kImage;
  return c;
}

class CloudVpsServiceTest : public ::testing::Test {
 protected:
  CloudVpsServiceTest() {
    CloudHosts hosts;
    // Both providers point at the same fake, which tells them apart by path, such as /v2/droplets
    // and /v1/servers.
    hosts.digitalOcean = hosts.hetzner = cloud.url();
    service = std::make_unique<CloudVpsService>(counting, loop, hosts);
  }
  // The service goes before the sender, the transport and the loop that its requests run on.
  ~CloudVpsServiceTest() override { service.reset(); }

  // Runs until `done`: answers arrive in real time; the clock moves to the next timer only while no
  // request is unanswered, or at once when `hung` says the only one in flight will never answer.
  void drive(const std::function<bool()>& done, const std::function<bool()>& hung = {}) {
    // Bounded, so a callback that never comes fails the caller's check instead of hanging the
    // test.
    for (int i = 0; i < 200 && !done(); ++i) {
      // While a request is in flight its time-out is probably the next timer, and firing it would
      // cut off an answer that is on its way. So the clock waits for the answer, unless `hung`
      // says none will come.
      loop.runUntil([&] { return done() || (loop.timerCount() > 0 && (counting.inFlight == 0 || (hung && hung()))); });
      if (!done()) loop.fireNextTimer();
    }
    // Runs what is already queued, so that work left over from this step does not turn up in the
    // next one.
    loop.runPending();
  }

  // Creates a server for kSession and waits for the outcome. If none arrives the test is marked as
  // failed and an empty outcome returned, so callers check `server` before they read it.
  CloudCreateOutcome create(CloudProvider provider, const std::string& region, const std::function<bool()>& hung = {}) {
    std::optional<CloudCreateOutcome> out;
    service->provisionInstance("cloud-token", provider, region, kSession, config(), [&](CloudCreateOutcome o) { out = o; });
    drive([&] { return out.has_value(); }, hung);
    EXPECT_TRUE(out.has_value());
    return out.value_or(CloudCreateOutcome{});
  }

  // Each member is declared after the ones it refers to: the transport uses the thread and the
  // loop, curl the transport, and the counter curl. They are destroyed in the opposite order.
  FakeCloud cloud;
  ManualEventLoop loop;
  NetworkThread network;
  HttpTransport transport{network, loop};
  CurlHttpSender curl{transport};
  testing::CountingSender counting{curl};
  std::unique_ptr<CloudVpsService> service;
};

TEST(CloudErrorText, EachReplyReadsAsTheHostMeantIt) {
  struct Case {
    CloudProvider provider;
    int status;
    std::string body;
    std::string text;
  };
  // For the two hosts, 401, 403 and 429 have a fixed text whatever the body says. 422 puts the
  // host's message in brackets, with a default when there is none. Another status shows the
  // message after the host's name, or the general text if the body is no JSON or its message is no
  // text. DigitalOcean's message is at the top level, Hetzner's inside `error`. The custom
  // provider gets the general text even for 401.
  const std::vector<Case> cases{
      {CloudProvider::digitalOcean, 401, R"({"id":"unauthorized","message":"Unable to authenticate you"})",
       "DigitalOcean token unauthorized: Please check your Personal Access Token validity."},
      {CloudProvider::digitalOcean, 403, "{}", "Insufficient permissions: Your DigitalOcean token must have \"Write\" permissions."},
      {CloudProvider::digitalOcean, 422, R"({"id":"unprocessable_entity","message":"droplet limit exceeded"})",
       "Provisioning failed (droplet limit exceeded): Check your droplet limits or billing activation."},
      {CloudProvider::digitalOcean, 422, "{}", "Provisioning failed (Quota exceeded): Check your droplet limits or billing activation."},
      // The body may come as a JSON text holding the object.
      {CloudProvider::digitalOcean, 422, R"("{\"message\":\"bad size\"}")",
       "Provisioning failed (bad size): Check your droplet limits or billing activation."},
      {CloudProvider::digitalOcean, 429, "{}", "DigitalOcean rate limit exceeded. Please wait a minute and retry."},
      {CloudProvider::digitalOcean, 500, R"({"message":"Server was unable to give you a response."})",
       "DigitalOcean (500): Server was unable to give you a response."},
      {CloudProvider::digitalOcean, 500, "<html>bad gateway</html>",
       "Cloud provider error (500): Verify your account credentials and quotas."},
      {CloudProvider::digitalOcean, 503, R"({"message":42})", "Cloud provider error (503): Verify your account credentials and quotas."},
      {CloudProvider::hetzner, 401, R"({"error":{"code":"unauthorized","message":"unable to authenticate"}})",
       "Hetzner Cloud token unauthorized: Please check your API token."},
      {CloudProvider::hetzner, 403, "{}", "Insufficient permissions: Your Hetzner token must have \"Read & Write\" permissions."},
      {CloudProvider::hetzner, 422, R"({"error":{"code":"invalid_input","message":"invalid input in field 'location'"}})",
       "Provisioning failed (invalid input in field 'location'): Verify that your Hetzner account is active."},
      {CloudProvider::hetzner, 422, R"({"message":"top-level is not Hetzner's"})",
       "Provisioning failed (Invalid parameters): Verify that your Hetzner account is active."},
      {CloudProvider::hetzner, 429, "{}", "Hetzner Cloud rate limit exceeded. Please wait a minute and retry."},
      {CloudProvider::hetzner, 409, R"({"error":{"code":"uniqueness_error","message":"server name is already used"}})",
       "Hetzner (409): server name is already used"},
      {CloudProvider::hetzner, 500, R"({"status":"down"})", "Cloud provider error (500): Verify your account credentials and quotas."},
      {CloudProvider::custom, 401, R"({"message":"x"})", "Cloud provider error (401): Verify your account credentials and quotas."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    EXPECT_EQ(CloudVpsService::parseCloudError(c.status, c.body, c.provider), c.text);
  }
}

TEST_F(CloudVpsServiceTest, TokenChecksGiveTheAccountOrTheReason) {
  // One token check and all that it should report. `account` replaces the fake's account before
  // the check, and `requests` is how many calls the check may make.
  struct Case {
    const char* what;
    CloudProvider provider;
    std::string token;
    std::optional<Json> account;
    bool valid;
    std::optional<std::string> email;
    std::optional<std::string> status;
    std::optional<std::string> error;
    std::size_t requests;
  };
  // An account set by one row stays for the rows after it, so "active account" has to come before
  // the rows that change it. Missing fields are not held against the account: without a status it
  // reads as active, and the locked one, which has no email_verified, is refused for its status.
  const std::vector<Case> cases{
      {"blank token", CloudProvider::digitalOcean, "  \t", std::nullopt, false, std::nullopt, std::nullopt,
       "API token cannot be empty.", 0},
      {"active account", CloudProvider::digitalOcean, " cloud-token\n", std::nullopt, true, "trader@example.com", "active",
       std::nullopt, 1},
      {"account without flags", CloudProvider::digitalOcean, "cloud-token", Json{{"email", "a@b.c"}}, true, "a@b.c", "active",
       std::nullopt, 1},
      {"locked account", CloudProvider::digitalOcean, "cloud-token", Json{{"status", "locked"}}, false, std::nullopt, std::nullopt,
       "DigitalOcean account inactive (status: locked). Check your credits or payment method.", 1},
      {"unverified e-mail", CloudProvider::digitalOcean, "cloud-token", Json{{"email_verified", false}, {"status", "active"}}, false,
       std::nullopt, std::nullopt, "Please verify your email address on DigitalOcean before deploying.", 1},
      {"rejected token", CloudProvider::digitalOcean, "wrong", std::nullopt, false, std::nullopt, std::nullopt,
       "DigitalOcean token unauthorized: Please check your Personal Access Token validity.", 1},
      {"hetzner", CloudProvider::hetzner, "cloud-token", std::nullopt, true, std::nullopt, "active", std::nullopt, 1},
      {"hetzner rejected", CloudProvider::hetzner, "wrong", std::nullopt, false, std::nullopt, std::nullopt,
       "Hetzner Cloud token unauthorized: Please check your API token.", 1},
      {"custom", CloudProvider::custom, "anything", std::nullopt, true, std::nullopt, std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.account) cloud.setAccount(*c.account);
    // The fake keeps its requests across rows, so the difference is what this row sent. It is 0
    // for the blank token and the custom provider, which are answered without the network.
    const std::size_t before = cloud.server().requests().size();
    std::optional<CloudAccountInfo> info;
    service->validateToken(c.token, c.provider, [&](CloudAccountInfo i) { info = i; });
    drive([&] { return info.has_value(); });
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->isValid, c.valid);
    EXPECT_EQ(info->email, c.email);
    EXPECT_EQ(info->status, c.status);
    EXPECT_EQ(info->errorMessage, c.error);
    EXPECT_EQ(cloud.server().requests().size() - before, c.requests);
  }
  // The trimmed token is what went out.
  EXPECT_EQ(cloud.server().requestsTo("GET", "/v2/account").at(0).header("Authorization"), "Bearer cloud-token");
}

TEST_F(CloudVpsServiceTest, ACreateSendsTheSessionsServerAndKeepsTheHostsWordsOnFailure) {
  const CloudCreateOutcome ocean = create(CloudProvider::digitalOcean, "fra1");
  ASSERT_TRUE(ocean.server.has_value()) << ocean.errorText;
  // The server was read from the answer to the create itself, not found by a later search for the
  // tag.
  EXPECT_FALSE(ocean.foundByTag);
  // Read back from the fake, so the checks below cover what went over the wire and not what the
  // service says it sent.
  const auto made = cloud.serverById(ocean.server->id);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(ocean.server->status, "new");
  EXPECT_EQ(made->region, "fra1");
  EXPECT_EQ(made->size, "s-1vcpu-1gb");
  EXPECT_EQ(made->image, "ubuntu-24-04-x64");
  EXPECT_EQ(made->userData, buildCloudInitScript(config()));
  EXPECT_EQ(made->tags, (std::vector<std::string>{"zedevid", "automated-node", "zedevid-" + kSession}));
  // A test for how the name starts. What follows the session's first eight characters changes from
  // create to create, so it is left open.
  EXPECT_EQ(made->name.rfind("zedevid-node-5b0f2c1e-", 0), 0u) << made->name;

  const CloudCreateOutcome hetzner = create(CloudProvider::hetzner, "nbg1");
  ASSERT_TRUE(hetzner.server.has_value()) << hetzner.errorText;
  EXPECT_EQ(hetzner.server->status, "initializing");
  const auto box = cloud.serverById(hetzner.server->id);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->size, "cx22");
  EXPECT_EQ(box->image, "ubuntu-24.04");
  // Compared as sets, so the order in which the labels come back does not matter. Hetzner's server
  // has the product and session labels but not the "automated-node" one.
  EXPECT_EQ(std::set<std::string>(box->tags.begin(), box->tags.end()), (std::set<std::string>{"zedevid", "zedevid-" + kSession}));
  // A second create of the same session a moment later is another name: Hetzner refuses repeats.
  loop.advance(milliseconds(1));
  EXPECT_TRUE(create(CloudProvider::hetzner, "nbg1").server.has_value());

  // A create that must fail. Without a `script` the fake's own checks refuse the request; with
  // one, that reply is sent instead. `member` is the exception's type name and `text` the words
  // for the user.
  struct Failure {
    const char* what;
    CloudProvider provider;
    std::string region;
    std::optional<testing::FaultReply> script;
    std::string member;
    std::string text;
  };
  // The status decides the type: 401 is unauthenticated, 403 permission, 500 unavailable, while
  // 422 and 429 both count as exhausted resources. "fra1" is accepted for DigitalOcean above but
  // is no Hetzner location, which makes it the bad value there.
  const std::vector<Failure> failures{
      {"bad region", CloudProvider::digitalOcean, "mars1", std::nullopt, "ResourceExhaustedException",
       "Provisioning failed (You specified an invalid region for Droplet creation.): Check your droplet limits or billing activation."},
      {"hetzner bad location", CloudProvider::hetzner, "fra1", std::nullopt, "ResourceExhaustedException",
       "Provisioning failed (invalid input in field 'location'): Verify that your Hetzner account is active."},
      {"401", CloudProvider::digitalOcean, "fra1",
       testing::FaultReply{401, R"({"id":"unauthorized","message":"Unable to authenticate you"})"}, "UnauthenticatedException",
       "DigitalOcean token unauthorized: Please check your Personal Access Token validity."},
      {"403", CloudProvider::hetzner, "nbg1", testing::FaultReply{403, R"({"error":{"code":"forbidden","message":"no"}})"},
       "PermissionException", "Insufficient permissions: Your Hetzner token must have \"Read & Write\" permissions."},
      {"429", CloudProvider::digitalOcean, "fra1", testing::FaultReply{429, R"({"id":"too_many_requests","message":"slow down"})"},
       "ResourceExhaustedException", "DigitalOcean rate limit exceeded. Please wait a minute and retry."},
      {"500", CloudProvider::digitalOcean, "fra1", testing::FaultReply{500, "oops"}, "UnavailableException",
       "Cloud provider error (500): Verify your account credentials and quotas."},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    // The path has to match the row's provider, or the scripted reply would not meet this request.
    if (f.script) cloud.server().script("POST", f.provider == CloudProvider::digitalOcean ? "/v2/droplets" : "/v1/servers", *f.script);
    const std::size_t before = cloud.servers().size();
    const CloudCreateOutcome out = create(f.provider, f.region);
    EXPECT_FALSE(out.server.has_value());
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->typeName(), f.member);
    EXPECT_EQ(out.errorText, f.text);
    // A refused create leaves no server behind at the host.
    EXPECT_EQ(cloud.servers().size(), before);
  }

  // No request at all: the custom provider, and an image that a tag could move under the runner.
  const std::size_t requests = cloud.server().requests().size();
  const CloudCreateOutcome custom = create(CloudProvider::custom, "custom");
  EXPECT_EQ(custom.errorText, "Unsupported operation: Cloud provider not supported for direct API deployment.");
  // Only the image differs from the configuration that worked above, so the refusal must come from
  // the tag without a digest.
  RunnerServerConfig floating = config();
  floating.runnerImage = "zedevid/runner:latest";
  std::optional<CloudCreateOutcome> refused;
  service->provisionInstance("cloud-token", CloudProvider::digitalOcean, "fra1", kSession, floating,
                             [&](CloudCreateOutcome o) { refused = o; });
  // Waits in the same way whether the refusal is given inside the call or later from the loop.
  drive([&] { return refused.has_value(); });
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(refused->server.has_value());
  EXPECT_EQ(refused->error->typeName(), "PreconditionException");
  EXPECT_EQ(cloud.server().requests().size(), requests);
}

// Everything a deployment logs, at every level, with the token, the enrolment code and Hetzner's
// root password on the wire.
TEST_F(CloudVpsServiceTest, NoTokenCodeOrPasswordReachesALog) {
  // The server is up at the first read, so the poll below ends without waiting through several
  // rounds.
  cloud.setBootReads(1);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  // The level is shared by the whole program, so the old one is kept here and put back before the
  // checks.
  const LogLevel level = AppLog::minLevel();
  AppLog::setMinLevel(LogLevel::debug);
  std::vector<std::string> created;
  for (CloudProvider provider : {CloudProvider::digitalOcean, CloudProvider::hetzner}) {
    std::optional<CloudAccountInfo> info;
    service->validateToken("cloud-token", provider, [&](CloudAccountInfo i) { info = i; });
    drive([&] { return info.has_value(); });
    const CloudCreateOutcome made = create(provider, provider == CloudProvider::digitalOcean ? "fra1" : "nbg1");
    // Moves on instead of asserting: an ASSERT would leave the test with the output still captured
    // and the level still at debug. The count of `created` is checked once both are put back.
    if (!made.server) continue;
    created.push_back(made.server->id);
    // The outer optional tells whether the poll has answered, the inner one whether it found an
    // address. A single optional could not tell "still waiting" from "no address".
    std::optional<std::optional<std::string>> ip;
    service->pollInstanceReady("cloud-token", made.server->id, provider, {}, [&](std::optional<std::string> a) { ip = a; });
    drive([&] { return ip.has_value(); });
    std::optional<bool> gone;
    service->destroyInstance("cloud-token", made.server->id, provider, [&](bool ok) { gone = ok; });
    drive([&] { return gone.has_value(); });
  }
  // From here the fake expects another token, so the next create is rejected and the failure path
  // writes its log lines too.
  cloud.setToken("another");
  const CloudCreateOutcome refused = create(CloudProvider::hetzner, "nbg1");
  AppLog::setMinLevel(level);
  // Reading the captured text also ends the capture, so this comes before the checks; otherwise
  // their own failure messages would be swallowed.
  const std::string logged = ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
  // Two created servers, a refused create and a known log line show that the flows ran and were
  // logged. Without them, an empty log would pass the search below.
  EXPECT_EQ(created.size(), 2u);
  EXPECT_TRUE(refused.error);
  EXPECT_NE(logged.find("Hetzner server successfully provisioned"), std::string::npos);
  for (const char* secret : {"cloud-token", "enrol-code-1", "YIcupw4j3JOutDkgIwTt"}) {
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
  }
}

TEST_F(CloudVpsServiceTest, ACreateWhoseAnswerIsLostIsFoundByTheSessionsTag) {
  for (CloudProvider provider : {CloudProvider::digitalOcean, CloudProvider::hetzner}) {
    SCOPED_TRACE(std::string(cloudProviderName(provider)));
    const std::string path = provider == CloudProvider::digitalOcean ? "/v2/droplets" : "/v1/servers";
    // Another session's server must not be taken for this one.
    RunnerServerConfig other = config();
    std::optional<CloudCreateOutcome> first;
    service->provisionInstance("cloud-token", provider, provider == CloudProvider::digitalOcean ? "lon1" : "hel1",
                               "aaaaaaaa-other-session", other, [&](CloudCreateOutcome o) { first = o; });
    drive([&] { return first.has_value(); });
    ASSERT_TRUE(first && first->server);

    // The host creates the server but its answer never comes.
    cloud.server().script("POST", path, {202, "{}", {}, testing::Fault::hang, true});
    // The count goes on across both providers, so the new POST is recognised by the difference and
    // not by a fixed number.
    const std::size_t posts = cloud.server().count("POST", path);
    // A starting value rather than an assumed zero, so the condition below does not depend on what
    // earlier requests left in the count.
    const int stuck = counting.inFlight;
    // Lets the clock run out on the create only once its POST has reached the host. Timing out
    // earlier could cancel a request the host never saw, and then there would be no server to find
    // by tag.
    const CloudCreateOutcome out = create(provider, provider == CloudProvider::digitalOcean ? "fra1" : "fsn1", [&] {
      return counting.inFlight == stuck + 1 && cloud.server().count("POST", path) == posts + 1;
    });
    ASSERT_TRUE(out.server.has_value()) << out.errorText;
    EXPECT_TRUE(out.foundByTag);
    const auto made = cloud.serverById(out.server->id);
    ASSERT_TRUE(made.has_value());
    // The search had two servers to choose from, and the other session's was created first, so
    // taking the first one listed would fail here.
    EXPECT_NE(made->id, first->server->id);
    // Exactly one tag with the session's id, which is what the search goes by.
    EXPECT_EQ(std::count(made->tags.begin(), made->tags.end(), "zedevid-" + kSession), 1);
    // The test's clock has moved on by at least the create's time-out, so the lost answer was
    // waited for in full before the search.
    EXPECT_EQ(loop.now().difference(DateTime::utc(2024, 1, 1)) >= CloudVpsService::kCreateTimeout, true);
  }
  // Lost, and no server of the session either: the create failed.
  for (const auto& s : cloud.servers()) {
    // The servers found above still have this session's tag and would be found again for the next
    // create. They are destroyed first, while the other session's servers stay as candidates that
    // must not match.
    if (std::find(s.tags.begin(), s.tags.end(), "zedevid-" + kSession) != s.tags.end()) {
      std::optional<bool> gone;
      service->destroyInstance("cloud-token", s.id, cloudProviderFromId(s.host), [&](bool ok) { gone = ok; });
      drive([&] { return gone.has_value(); });
      EXPECT_EQ(gone, true);
    }
  }
  // The connection closes instead of hanging, so the failure arrives by itself and the create
  // below needs no `hung` condition.
  cloud.server().script("POST", "/v2/droplets", {202, "{}", {}, testing::Fault::closeBeforeReply});
  const CloudCreateOutcome lost = create(CloudProvider::digitalOcean, "fra1");
  EXPECT_FALSE(lost.server.has_value());
  ASSERT_TRUE(lost.error);
  EXPECT_EQ(lost.error->typeName(), "UnavailableException");
  // Only the start of the text is fixed here; the rest is left open.
  EXPECT_EQ(lost.errorText.rfind("The cloud host did not answer the create", 0), 0u) << lost.errorText;
}

TEST_F(CloudVpsServiceTest, OnlyAPublicAddressEndsThePoll) {
  // `privateOnly` makes the fake give the server no public address. An empty `address` means that
  // the poll ended without one, and `upStatus` is the host's own word for a running server.
  struct Case {
    CloudProvider provider;
    bool privateOnly;
    std::optional<std::string> address;
    std::string upStatus;
  };
  const std::vector<Case> cases{
      {CloudProvider::digitalOcean, false, "203.0.113.24", "active"},
      {CloudProvider::hetzner, false, "198.51.100.9", "running"},
      {CloudProvider::digitalOcean, true, std::nullopt, "active"},
      {CloudProvider::hetzner, true, std::nullopt, "running"},
  };
  // The server is up at the third read. With 4 seconds between reads that is at 0, 4 and 8
  // seconds, the times checked below.
  cloud.setBootReads(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(cloudProviderName(c.provider)) + (c.privateOnly ? " private only" : " public"));
    cloud.setPrivateOnly(c.privateOnly);
    const CloudCreateOutcome made = create(c.provider, c.provider == CloudProvider::digitalOcean ? "ams3" : "hel1");
    ASSERT_TRUE(made.server.has_value()) << made.errorText;
    loop.advance(milliseconds(1));
    // Taken after the create, so the time measured at the end is the poll's alone.
    const DateTime start = loop.now();
    std::vector<std::pair<int, std::optional<std::string>>> progress;
    // Two levels again: the outer one says the poll has ended, the inner one holds the address or
    // nothing.
    std::optional<std::optional<std::string>> address;
    service->pollInstanceReady(
        "cloud-token", made.server->id, c.provider,
        [&](int secondsElapsed, std::optional<std::string> status) { progress.emplace_back(secondsElapsed, status); },
        [&](std::optional<std::string> ip) { address = ip; });
    drive([&] { return address.has_value(); });
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(*address, c.address);
    // The third read finds the server up.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress[0], std::make_pair(0, std::optional<std::string>(c.provider == CloudProvider::digitalOcean ? "new" : "initializing")));
    // Only the time of the second read is checked; its status is left open.
    EXPECT_EQ(progress[1].first, 4);
    EXPECT_EQ(progress[2], std::make_pair(8, std::optional<std::string>(c.upStatus)));
    if (c.address) {
      // The read that finds the public address is the last one: the poll ends there and does not
      // wait for another round.
      EXPECT_EQ(progress.size(), 3u);
    } else {
      // Read every 4 seconds until the limit: 45 reads from 0 s to 176 s.
      EXPECT_EQ(progress.size(), 45u);
      // The first read is at 0 seconds and 44 more follow, 4 seconds apart: 44 times 4 is 176.
      EXPECT_EQ(progress.back().first, 176);
      // A server that is up but has just a private address does not end the poll early; the full
      // limit has to pass before the empty answer.
      EXPECT_GE(loop.now().difference(start), CloudVpsService::kPollLimit);
    }
  }
}

TEST_F(CloudVpsServiceTest, DestroyTellsWhetherTheHostTookIt) {
  // One server serves all the rows, so their order counts: the rejected token must find it still
  // there, and "already gone" needs the row before it to have destroyed it.
  const CloudCreateOutcome made = create(CloudProvider::digitalOcean, "fra1");
  ASSERT_TRUE(made.server.has_value());
  struct Case {
    const char* what;
    CloudProvider provider;
    std::string token;
    std::string id;
    bool result;
    std::size_t requests;
  };
  // A server that no longer exists counts as destroyed, so a repeated call gives true again. The
  // custom provider has no host to ask and gives false without a request.
  const std::vector<Case> cases{
      {"rejected token", CloudProvider::digitalOcean, "wrong", made.server->id, false, 1},
      {"destroyed", CloudProvider::digitalOcean, "cloud-token", made.server->id, true, 1},
      {"already gone", CloudProvider::digitalOcean, "cloud-token", made.server->id, true, 1},
      {"custom", CloudProvider::custom, "cloud-token", "1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fake's list still holds the create and the earlier rows, so each row counts from where
    // it starts.
    const std::size_t before = cloud.server().requests().size();
    std::optional<bool> result;
    service->destroyInstance(c.token, c.id, c.provider, [&](bool ok) { result = ok; });
    drive([&] { return result.has_value(); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(cloud.server().requests().size() - before, c.requests);
  }
  // The fake keeps a destroyed server and marks it, so it can still be looked up here and the mark
  // read.
  EXPECT_TRUE(cloud.serverById(made.server->id)->deleted);
}

}  // namespace
}  // namespace zedevid::cloud_vps_service_test
