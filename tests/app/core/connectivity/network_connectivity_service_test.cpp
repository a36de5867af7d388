// The connectivity service: interface verdicts, the reachability probe and its fallback (which
// tells a dead backend from a dead internet), the periodic probe, the probe settings of the
// configuration, and flapping, on the test's clock.

#include "app/core/connectivity/network_connectivity_service.h"

#include <gtest/gtest.h>

#include <map>

#include "app/support/fake_connectivity.h"
#include "app/support/fake_http.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using K = NetworkInterfaceKind;
using testing::FakeInterfaceMonitor;
using testing::FakeSender;

// Runs the real service over a fake monitor and sender on a manual clock; online and flapping
// collect each published value in order, repeats included, so tests can tell a repeated
// publication from none.
struct ServiceFixture : ::testing::Test {
  ManualEventLoop loop;
  FakeInterfaceMonitor monitor;
  FakeSender sender;
  std::unique_ptr<NetworkConnectivityService> service;
  std::vector<bool> online, flapping;

  // Without a periodic probe unless a test asks for one, so the interface tests count their requests.
  void start(ConnectivityProbeSettings settings = {}, Duration interval = seconds(3600)) {
    // The default address ends in two slashes, which the service has to strip: the expected probe
    // URL has a single one before rest.
    if (settings.backendUrl.empty() && !emptyBackend) settings.backendUrl = "https://abcd.supabase.co//";
    settings.probeInterval = interval;
    service = std::make_unique<NetworkConnectivityService>(monitor, sender, loop, settings);
    // The constructor has already sent the first probe, but its verdict is published through the
    // loop, so a subscriber added now still gets it.
    service->onPhysicalNetworkChanged().subscribe([this](bool v) { online.push_back(v); });
    service->onFlappingChanged().subscribe([this](bool v) { flapping.push_back(v); });
  }
  bool emptyBackend = false;
};

TEST(InterfaceVerdict, AnyRealInterfaceCounts) {
  EXPECT_FALSE(interfacesAvailable({}));
  EXPECT_FALSE(interfacesAvailable({K::none}));
  EXPECT_TRUE(interfacesAvailable({K::none, K::wifi}));
  EXPECT_TRUE(interfacesAvailable({K::vpn}));
  EXPECT_EQ(interfaceListText({K::wifi, K::vpn}), "[wifi, vpn]");
}

TEST_F(ServiceFixture, StartsOnLineOverWifiAndProbesTheRestRootOfTheBackend) {
  start();
  // Before any answer the service assumes that the network works, so a slow first probe does not
  // show as an outage.
  EXPECT_TRUE(service->isPhysicalNetworkAvailable);
  EXPECT_TRUE(service->isInternetReachable);
  EXPECT_FALSE(service->isFlapping);
  EXPECT_EQ(service->lastInterfaces, InterfaceList{K::wifi});
  ASSERT_EQ(sender.pending.size(), 1u);
  EXPECT_EQ(sender.sent[0].method, "HEAD");
  EXPECT_EQ(sender.sent[0].url, "https://abcd.supabase.co/rest/v1/");
  EXPECT_TRUE(online.empty());
  sender.reply(401);  // any answer below 500 proves the route
  loop.runPending();
  EXPECT_EQ(online, std::vector<bool>{true});
}

TEST_F(ServiceFixture, ProbeTargetsAndVerdicts) {
  struct Case {
    const char* backend;
    const char* target;
  };
  // A backend under the provider's domain is probed at its REST root, another host at its own
  // address without the trailing slash, and with no backend the fallback host is the target.
  for (const Case c : {Case{"https://abcd.supabase.co", "https://abcd.supabase.co/rest/v1/"},
                       Case{"http://127.0.0.1:54321/", "http://127.0.0.1:54321"},
                       Case{"", "https://dns.google"}}) {
    ConnectivityProbeSettings s;
    s.backendUrl = c.backend;
    FakeInterfaceMonitor m;
    FakeSender f;
    NetworkConnectivityService svc(m, f, loop, s);
    EXPECT_EQ(svc.probeTarget(), c.target) << c.backend;
  }
  struct Verdict {
    int status;
    bool reachable;
  };
  start();
  sender.reply(200);
  // The line runs between 499 and 500; status 0, an answer without an HTTP status, is unreachable
  // as well. None of them goes to the fallback, which is for requests that fail.
  for (const Verdict v : {Verdict{0, false}, Verdict{404, true}, Verdict{499, true}, Verdict{500, false},
                          Verdict{503, false}, Verdict{204, true}}) {
    std::optional<bool> result;
    service->probeInternetAccess([&](bool r) { result = r; });
    sender.reply(v.status);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, v.reachable) << v.status;
    EXPECT_TRUE(sender.pending.empty()) << "no fallback after an answer";
  }
}

// Each target gets 2.5 seconds, so a probe that nobody answers is settled after 5, and the
// callback runs only then.
TEST_F(ServiceFixture, ATimedOutProbeFallsBackOnceThenGivesUp) {
  start();
  sender.reply(200);
  std::optional<bool> result;
  service->probeInternetAccess([&](bool r) { result = r; });
  loop.advance(milliseconds(2500));
  ASSERT_EQ(sender.sent.size(), 3u);
  EXPECT_EQ(sender.sent[2].url, "https://dns.google");
  EXPECT_FALSE(result.has_value());
  loop.advance(milliseconds(2500));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
  EXPECT_FALSE(service->isInternetReachable);

  // A refused first target goes to the fallback at once; its answer proves the internet, not the
  // backend, so the verdict stays unreachable.
  result.reset();
  service->probeInternetAccess([&](bool r) { result = r; });
  // Leaves just the newest request in the fake's queue, so that the next fail and reply go to this
  // probe and not to a request left from the timeouts above.
  sender.pending.erase(sender.pending.begin(), sender.pending.end() - 1);
  sender.fail(BackendFailureKind::connectionRefused);
  sender.reply(200);
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_TRUE(service->isInternetReachable);
  EXPECT_FALSE(service->isBackendReachable);
}

// What each answer says of the route and of the backend, with and without a backend address.
TEST(NetworkConnectivityProbe, TellsADeadBackendFromADeadInternet) {
  // internet and backendUp are the two flags of the service; verdict is the combined value that it
  // publishes, true only when the backend, if there is one, is up.
  struct Case {
    const char* name;
    const char* backend;
    std::optional<int> first;     // none: the first request is refused
    std::optional<int> fallback;  // asked only when the first is refused; none: refused too
    bool internet, backendUp, verdict;
  };
  // Without a backend address an answer from the fallback host proves both flags; with one, the
  // same 200 proves the internet alone.
  const Case cases[] = {
      {"backend answers 401", "http://127.0.0.1:9", 401, std::nullopt, true, true, true},
      {"backend answers 503", "http://127.0.0.1:9", 503, std::nullopt, true, false, false},
      {"backend answers no status", "http://127.0.0.1:9", 0, std::nullopt, false, false, false},
      {"backend down, internet up", "http://127.0.0.1:9", std::nullopt, 200, true, false, false},
      {"backend down, internet down", "http://127.0.0.1:9", std::nullopt, std::nullopt, false, false, false},
      {"no backend, fallback answers", "", std::nullopt, 200, true, true, true},
      {"no backend, root answers", "", 204, std::nullopt, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualEventLoop loop;
    FakeInterfaceMonitor monitor;
    FakeSender sender;
    ConnectivityProbeSettings settings;
    settings.backendUrl = c.backend;
    settings.dnsOverHttpsRoot = "http://127.0.0.1:7";
    NetworkConnectivityService service(monitor, sender, loop, settings);
    std::optional<bool> initial;
    service.onPhysicalNetworkChanged().subscribe([&](bool v) { initial = v; });
    // Tests for presence, not value: status 0 is an answer and must go through reply(), which asks
    // no fallback.
    if (c.first) {
      sender.reply(*c.first);
    } else {
      sender.fail(BackendFailureKind::connectionRefused);
      ASSERT_EQ(sender.sent.back().url, "http://127.0.0.1:7") << "the fallback host of the settings";
      if (c.fallback) {
        sender.reply(*c.fallback);
      } else {
        sender.fail(BackendFailureKind::connectionRefused);
      }
    }
    loop.runPending();
    EXPECT_EQ(service.isInternetReachable, c.internet);
    EXPECT_EQ(service.isBackendReachable, c.backendUp);
    EXPECT_EQ(initial, std::optional<bool>(c.verdict));
    EXPECT_TRUE(sender.pending.empty());
  }
}

// The interfaces of a desktop rarely change, so a backend that goes down (or comes back) is seen by
// the probe that runs every interval; it publishes only what changed, and nothing while paused.
TEST_F(ServiceFixture, ThePeriodicProbePublishesWhatChanged) {
  ConnectivityProbeSettings settings;
  settings.backendUrl = "http://127.0.0.1:54321";
  start(settings, seconds(15));
  sender.reply(401);
  loop.runPending();
  ASSERT_EQ(online, std::vector<bool>{true});

  // 14 + 1 seconds lands exactly on the 15-second interval, which shows that the probe is due at
  // the interval and not just after it.
  loop.advance(seconds(14));
  EXPECT_TRUE(sender.pending.empty()) << "not before the interval";
  loop.advance(seconds(1));
  ASSERT_EQ(sender.pending.size(), 1u);
  sender.reply(404);
  loop.runPending();
  EXPECT_EQ(online, std::vector<bool>{true}) << "nothing changed, nothing published";

  // The backend stops; the internet still answers.
  loop.advance(seconds(15));
  sender.fail(BackendFailureKind::connectionRefused);
  sender.reply(200);
  loop.runPending();
  EXPECT_EQ(online, (std::vector<bool>{true, false}));
  loop.advance(seconds(15));
  sender.fail(BackendFailureKind::connectionRefused);
  sender.reply(200);
  loop.runPending();
  EXPECT_EQ(online, (std::vector<bool>{true, false})) << "still the same outage";
  // Now the internet goes too: the same combined value, but the cause changed.
  loop.advance(seconds(15));
  sender.fail(BackendFailureKind::connectionRefused);
  sender.fail(BackendFailureKind::hostNotFound);
  loop.runPending();
  // The periodic probe has to compare the internet and backend flags separately; comparing only
  // the combined value would hide the change of cause from listeners such as the controller, which
  // sets isServerUnreachable from it.
  EXPECT_EQ(online, (std::vector<bool>{true, false, false}));

  // Back: published at the next probe.
  loop.advance(seconds(15));
  sender.reply(401);
  loop.runPending();
  EXPECT_EQ(online, (std::vector<bool>{true, false, false, true}));

  service->pause();
  const std::size_t sent = sender.sent.size();
  loop.advance(seconds(60));
  EXPECT_EQ(sender.sent.size(), sent) << "no request while paused";
  service->resume();
  loop.advance(seconds(15));
  // The intervals missed during the pause are not made up: one request comes after resume, and not
  // five.
  EXPECT_EQ(sender.sent.size(), sent + 1);
  service->dispose();
  loop.advance(seconds(60));
  EXPECT_EQ(sender.sent.size(), sent + 1) << "no probe after dispose";
  EXPECT_EQ(online.size(), 4u);
}

TEST(NetworkConnectivityProbe, SettingsComeFromTheConfiguration) {
  struct Case {
    const char* name;
    // std::less<> lets find() take the string_view key directly, without building a string.
    std::map<std::string, std::string, std::less<>> values;
    std::string fallback, domain;
    Duration interval;
  };
  // Default-constructed settings serve as the expected values, so a changed default does not break
  // these cases; only the fallback address is pinned by its text at the end.
  const ConnectivityProbeSettings d;
  const Case cases[] = {
      {"nothing set keeps the defaults", {}, d.dnsOverHttpsRoot, d.backendProviderDomain, d.probeInterval},
      {"loopback hosts",
       {{kProbeFallbackUrlKey, "http://127.0.0.1:8053"}, {kBackendProviderDomainKey, "backend.test"},
        {kProbeIntervalKey, "3"}},
       "http://127.0.0.1:8053", "backend.test", seconds(3)},
      {"empty values keep the defaults",
       {{kProbeFallbackUrlKey, ""}, {kBackendProviderDomainKey, ""}, {kProbeIntervalKey, ""}},
       d.dnsOverHttpsRoot, d.backendProviderDomain, d.probeInterval},
      {"an interval that is no whole number of seconds", {{kProbeIntervalKey, "2.5"}}, d.dnsOverHttpsRoot,
       d.backendProviderDomain, d.probeInterval},
      {"an interval below a second", {{kProbeIntervalKey, "0"}}, d.dnsOverHttpsRoot, d.backendProviderDomain,
       d.probeInterval},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A key that is not set reads as an empty string, so missing and empty take the same path to
    // the default.
    const auto s = connectivityProbeSettings([&](std::string_view key) {
      const auto found = c.values.find(key);
      return found == c.values.end() ? std::string() : found->second;
    });
    EXPECT_EQ(s.dnsOverHttpsRoot, c.fallback);
    EXPECT_EQ(s.backendProviderDomain, c.domain);
    EXPECT_EQ(s.probeInterval, c.interval);
    EXPECT_TRUE(s.backendUrl.empty());
  }
  EXPECT_EQ(d.dnsOverHttpsRoot, "https://dns.google") << "the fallback the program keeps by default";
}

TEST_F(ServiceFixture, NoRequestWithoutInterfacesOrWhilePaused) {
  start();
  sender.reply(200);
  const std::size_t sent = sender.sent.size();
  service->pause();
  std::optional<bool> result;
  service->probeInternetAccess([&](bool r) { result = r; });
  // While paused the last verdict, here the 200 from the start, comes back at once without a
  // request.
  EXPECT_EQ(result, std::optional<bool>(true));
  service->resume();
  monitor.change({K::none});
  loop.runPending();
  service->probeInternetAccess([&](bool r) { result = r; });
  // result still holds true from the call above, so false shows that this second call answered
  // too.
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_EQ(sender.sent.size(), sent);
  EXPECT_EQ(online.back(), false);
}

// Unlike the periodic probe, an interface change publishes even when the value stays the same,
// hence the repeated true.
TEST_F(ServiceFixture, EveryInterfaceChangePublishesTheCombinedValue) {
  start();
  sender.reply(200);
  loop.runPending();
  monitor.change({K::wifi, K::vpn});
  sender.reply(200);
  loop.runPending();
  loop.advance(seconds(6));
  monitor.change({K::ethernet});
  sender.reply(503);  // interfaces up, route dead
  loop.runPending();
  EXPECT_EQ(online, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(service->lastInterfaces, InterfaceList{K::ethernet});
}

// The changes come at 0, 2 and 4 seconds, so the third makes flapping. The one at 7 still has
// those at 2 and 4 within its 5 seconds and moves the clearing from 10 to 13: flapping holds at 12
// and ends at 13.
TEST_F(ServiceFixture, FlappingNeedsThreeChangesWithinFiveSecondsAndClearsSixSecondsAfterTheLast) {
  start();
  sender.reply(200);
  // Delivers a change completely without moving the clock, so that the time between changes is
  // just what the test advances.
  auto change = [&](InterfaceList l) {
    monitor.change(std::move(l));
    while (!sender.pending.empty()) sender.reply(200);
    loop.runPending();
  };
  change({K::none});
  loop.advance(seconds(2));
  change({K::wifi});
  EXPECT_FALSE(service->isFlapping);
  loop.advance(seconds(2));
  change({K::none});
  EXPECT_TRUE(service->isFlapping);
  EXPECT_EQ(flapping, std::vector<bool>{true});
  loop.advance(seconds(3));
  change({K::wifi});  // the change 5 seconds back still counts: pushes the clearing 6 seconds further
  loop.advance(seconds(5));
  EXPECT_TRUE(service->isFlapping);
  loop.advance(seconds(1));
  EXPECT_FALSE(service->isFlapping);
  EXPECT_EQ(flapping, (std::vector<bool>{true, false}));

  // Spaced more than 5 seconds apart: never.
  for (int i = 0; i < 5; ++i) {
    // One millisecond past the window, so a change at most 5 seconds back is never found and the
    // count cannot reach three.
    loop.advance(milliseconds(5001));
    change(i % 2 ? InterfaceList{K::wifi} : InterfaceList{K::none});
  }
  EXPECT_EQ(flapping.size(), 2u);
}

TEST_F(ServiceFixture, NothingIsPublishedAfterDispose) {
  start();
  // Disposed while the first probe is still out: the late 200 must find nobody to tell, and the 10
  // seconds cover the probe's timeouts as well.
  service->dispose();
  EXPECT_TRUE(monitor.stopped);
  sender.reply(200);
  loop.runPending();
  loop.advance(seconds(10));
  EXPECT_TRUE(online.empty());
}

}  // namespace
}  // namespace zedevid
