// The connectivity service: interface verdicts, the reachability probe and its fallback, and
// flapping, on the test's clock.

#include "app/core/connectivity/network_connectivity_service.h"

#include <gtest/gtest.h>

#include "app/support/fake_connectivity.h"
#include "app/support/fake_http.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using K = NetworkInterfaceKind;
using testing::FakeInterfaceMonitor;
using testing::FakeSender;

struct ServiceFixture : ::testing::Test {
  ManualEventLoop loop;
  FakeInterfaceMonitor monitor;
  FakeSender sender;
  std::unique_ptr<NetworkConnectivityService> service;
  std::vector<bool> online, flapping;

  void start(ConnectivityProbeSettings settings = {}) {
    if (settings.backendUrl.empty() && !emptyBackend) settings.backendUrl = "https://abcd.supabase.co//";
    service = std::make_unique<NetworkConnectivityService>(monitor, sender, loop, settings);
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

  // A refused first target goes to the fallback at once.
  result.reset();
  service->probeInternetAccess([&](bool r) { result = r; });
  sender.pending.erase(sender.pending.begin(), sender.pending.end() - 1);
  sender.fail(BackendFailureKind::connectionRefused);
  sender.reply(200);
  EXPECT_EQ(result, std::optional<bool>(true));
}

TEST_F(ServiceFixture, NoRequestWithoutInterfacesOrWhilePaused) {
  start();
  sender.reply(200);
  const std::size_t sent = sender.sent.size();
  service->pause();
  std::optional<bool> result;
  service->probeInternetAccess([&](bool r) { result = r; });
  EXPECT_EQ(result, std::optional<bool>(true));
  service->resume();
  monitor.change({K::none});
  loop.runPending();
  service->probeInternetAccess([&](bool r) { result = r; });
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_EQ(sender.sent.size(), sent);
  EXPECT_EQ(online.back(), false);
}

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

TEST_F(ServiceFixture, FlappingNeedsThreeChangesWithinFiveSecondsAndClearsSixSecondsAfterTheLast) {
  start();
  sender.reply(200);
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
    loop.advance(milliseconds(5001));
    change(i % 2 ? InterfaceList{K::wifi} : InterfaceList{K::none});
  }
  EXPECT_EQ(flapping.size(), 2u);
}

TEST_F(ServiceFixture, NothingIsPublishedAfterDispose) {
  start();
  service->dispose();
  EXPECT_TRUE(monitor.stopped);
  sender.reply(200);
  loop.runPending();
  loop.advance(seconds(10));
  EXPECT_TRUE(online.empty());
}

}  // namespace
}  // namespace zedevid
