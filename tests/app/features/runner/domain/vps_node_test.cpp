// The VPS tab's servers, the grid's search, filter, sort and counts, and the runner's formatting,
// against hand-worked cases.

#include "app/features/runner/domain/vps_node.h"

#include <gtest/gtest.h>

#include "app/features/runner/domain/runner_texts.h"

namespace zedevid {
namespace {

// Builds runner sessions by hand and checks the servers, lists and texts derived from them. All
// times are measured back from this fixed moment, which is passed in as the current time, so
// limits on heartbeat age can be tested to the second. session and beating produce the sessions,
// groupVpsNodes and VpsNode::fromSessions combine them into servers, and the dashboard functions
// then join these with strategies by id. Results are mostly compared as lists of ids or keys, so
// order is checked along with content.
const DateTime kNow = DateTime::utc(2026, 3, 1, 12, 0, 0);

RunnerSession session(std::string id, std::optional<std::string> host = std::nullopt, std::optional<std::string> ip = std::nullopt,
                      std::string strategy = "") {
  RunnerSession s;
  s.id = std::move(id);
  s.hostId = std::move(host);
  s.serverIp = std::move(ip);
  s.strategyId = std::move(strategy);
  return s;
}

// Works on its own copy, so calls can be nested around session(). The heartbeat lies the given age
// before kNow.
RunnerSession beating(RunnerSession s, RunnerStatus status, Duration age) {
  s.status = status;
  s.lastHeartbeatAt = kNow.subtract(age);
  return s;
}

StrategyByMarket strategy(std::string id, std::string name, std::vector<std::string> markets = {}) {
  StrategyByMarket::Fields f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.recommendedMarkets = std::move(markets);
  return StrategyByMarket(std::move(f));
}

std::vector<std::string> idsOf(const std::vector<StrategyByMarket>& list) {
  std::vector<std::string> ids;
  for (const auto& s : list) ids.push_back(s.id());
  return ids;
}

TEST(VpsNodes, SessionsGroupByHostThenAddressThenThemselvesInOrderOfFirstAppearance) {
  // The name is trimmed and comes from the first session of the server; the later session's
  // "ignored" does not replace it.
  auto named = session("a", "H", std::nullopt);
  named.hostName = "  alpha  ";
  auto laterNamed = session("c", "H");
  laterNamed.hostName = "ignored";
  const std::vector<RunnerSession> sessions{
      named,
      session("b", std::nullopt, "10.0.0.5"),
      laterNamed,
      session("d"),                         // neither: a server of its own
      session("e", "", "10.0.0.5"),         // an empty host id falls through to the address
      session("f", "  ", std::nullopt),     // blanks are a key of their own
  };
  const auto nodes = groupVpsNodes(sessions);
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].key, "H");
  EXPECT_EQ(nodes[0].name, "alpha");
  EXPECT_EQ(nodes[0].sessions.size(), 2u);
  EXPECT_EQ(nodes[1].key, "10.0.0.5");
  // An unnamed server is numbered by its place in the list, counting from one. The first server
  // has a name but still uses up number 1.
  EXPECT_EQ(nodes[1].name, "VPS#2");
  // Sessions "b" and "e" meet here through their shared address, although one has no host id and
  // the other an empty one.
  EXPECT_EQ(nodes[1].sessions.size(), 2u);
  EXPECT_EQ(nodes[2].key, "d");
  EXPECT_EQ(nodes[2].name, "VPS#3");
  EXPECT_EQ(nodes[3].key, "  ");
  EXPECT_EQ(nodes[3].cloudProvider, "digitalocean");

  // The picked server while it exists, else the first, without forgetting the pick.
  EXPECT_EQ(activeVpsNode(nodes, std::string("d"))->key, "d");
  EXPECT_EQ(activeVpsNode(nodes, std::string("gone"))->key, "H");
  EXPECT_EQ(activeVpsNode({}, std::string("d")), nullptr);
}

TEST(VpsNodes, FiguresCombineTheSessions) {
  struct Case {
    std::vector<std::int64_t> latencies;
    std::int64_t latency;
  };
  // Zero means not measured and is left out of the minimum: 0, 45 and 30 give 30. When nothing was
  // measured the result stays 0.
  for (const Case& c : {Case{{0, 45, 30}, 30}, Case{{0, 0}, 0}, Case{{70}, 70}}) {
    std::vector<RunnerSession> list;
    for (std::size_t i = 0; i < c.latencies.size(); ++i) {
      list.push_back(session(std::to_string(i), "H"));
      list.back().latencyMs = c.latencies[i];
    }
    EXPECT_EQ(VpsNode::fromSessions(1, "H", list).latencyMs(), c.latency);
  }
  // Memory adds up, 100.0 + 150.5 = 250.5, while processor load takes the highest value, 40, not
  // the sum of 52. Uptime also takes the longest, 125 seconds.
  auto a = session("a", "H");
  a.memoryRssMb = 100.0;
  a.cpuPercent = 12;
  a.uptimeSeconds = 125;
  auto b = session("b", "H");
  b.memoryRssMb = 150.5;
  b.cpuPercent = 40;
  b.uptimeSeconds = 30;
  const auto node = VpsNode::fromSessions(1, "H", {a, b});
  EXPECT_EQ(node.formattedRam(), "250.5 MB");
  EXPECT_EQ(node.formattedCpu(), "40.0 %");
  // A server shows whole minutes below an hour where its session shows seconds too.
  EXPECT_EQ(node.formattedUptime(), "2m");
  EXPECT_EQ(a.formattedUptime(), "2m 5s");
  struct Uptime {
    std::int64_t seconds;
    const char* text;
  };
  // 90061 seconds are 86400 + 3600 + 60 + 1, so one day, one hour and one minute, with the odd
  // second dropped. Zero minutes are still written after an hour, and seconds appear only below
  // one minute.
  for (const Uptime& u : {Uptime{0, "0s"}, Uptime{59, "59s"}, Uptime{3600, "1h 0m"}, Uptime{90061, "1d 1h 1m"}}) {
    auto s = session("u", "H");
    s.uptimeSeconds = u.seconds;
    EXPECT_EQ(VpsNode::fromSessions(1, "H", {s}).formattedUptime(), u.text) << u.seconds;
  }
}

TEST(VpsNodes, APausedRunnerIsOnlineOnItsServerButNotCountedAsRunning) {
  // The two online sessions straddle the limit: a heartbeat 89 seconds old still counts, one of
  // exactly 90 is stale.
  const auto paused = beating(session("p", "H", std::nullopt, "s1"), RunnerStatus::paused, seconds(10));
  const auto running = beating(session("r", "H", std::nullopt, "s2"), RunnerStatus::online, seconds(89));
  const auto stale = beating(session("x", "H", std::nullopt, "s3"), RunnerStatus::online, seconds(90));
  const auto node = VpsNode::fromSessions(1, "H", {paused, running, stale});
  EXPECT_TRUE(node.isOnline(kNow));
  // The node's own figure counts the paused runner with the running one, which gives 2, while
  // runningCount below takes just the one that is online and fresh.
  EXPECT_EQ(node.activeStrategiesCount(kNow), 2);
  // The strategy with an empty id is dropped from the lists. "s9" has no session, so it is the
  // user's but not the server's; "s2" and "s3" have sessions but are not among the strategies
  // given.
  const auto data = buildVpsTabData({paused, running, stale}, {strategy("s1", "A"), strategy("", "empty"), strategy("s9", "B")},
                                    &node, kNow);
  EXPECT_EQ(data.runningCount, 1);
  EXPECT_EQ(idsOf(data.myStrategies), (std::vector<std::string>{"s1", "s9"}));
  EXPECT_EQ(idsOf(data.nodeStrategies), (std::vector<std::string>{"s1"}));
  ASSERT_TRUE(data.firstSession);
  EXPECT_EQ(data.firstSession->id, "p");
}

TEST(VpsDashboard, SearchFilterAndSortOverTheServersStrategies) {
  const std::vector<StrategyByMarket> strategies{strategy("g", "gamma"), strategy("b", "Beta", {"BTCUSDT"}), strategy("a", "alpha"),
                                                 strategy("d", "delta")};
  // Running here means a fresh heartbeat with a status of paused or online. For "d" the later
  // session decides, so it is running; taking the first would make it stopped. "b" has no session
  // and is stopped as well.
  const std::vector<RunnerSession> sessions{
      beating(session("1", "H", std::nullopt, "g"), RunnerStatus::paused, seconds(5)),   // running here
      beating(session("2", "H", std::nullopt, "a"), RunnerStatus::online, minutes(2)),   // stale: stopped
      beating(session("3", "H", std::nullopt, "d"), RunnerStatus::offline, seconds(1)),  // an earlier one ...
      beating(session("4", "H", std::nullopt, "d"), RunnerStatus::online, seconds(1)),   // ... replaced by the later
  };
  struct Case {
    VpsDashboardState state;
    std::vector<std::string> ids;
  };
  // " BTC " is trimmed and matches the recommended market BTCUSDT, not a name; "ALP" finds "alpha"
  // in any case. Sorting by name ignores case too, or "Beta" would come before "alpha".
  const Case cases[] = {
      {{"", VpsStrategyFilter::all, VpsStrategySort::name}, {"a", "b", "d", "g"}},
      {{" BTC ", VpsStrategyFilter::all, VpsStrategySort::name}, {"b"}},
      {{"ALP", VpsStrategyFilter::all, VpsStrategySort::name}, {"a"}},
      {{"", VpsStrategyFilter::running, VpsStrategySort::name}, {"d", "g"}},
      {{"", VpsStrategyFilter::stopped, VpsStrategySort::name}, {"a", "b"}},
      // Running first, otherwise in the given order (no second key).
      {{"", VpsStrategyFilter::all, VpsStrategySort::status}, {"g", "d", "b", "a"}},
      {{"zzz", VpsStrategyFilter::all, VpsStrategySort::name}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsOf(filterVpsStrategies(c.state, sessions, strategies, kNow)), c.ids) << c.state.searchQuery;
  }
  // All four, then two running ("g" and "d") and two stopped ("b" and "a").
  EXPECT_EQ(countVpsStrategies(sessions, strategies, kNow), (VpsStrategyCounts{4, 2, 2}));
  EXPECT_EQ(idsOf(strategies), (std::vector<std::string>{"g", "b", "a", "d"}));
}

TEST(VpsDashboard, TheLoadDialogNeverOffersAStrategyAlreadyOnTheServer) {
  const std::vector<StrategyByMarket> all{strategy("a", "A"), strategy("b", "B"), strategy("c", "C")};
  // The excluded strategy is a separate object with the same content, so the match cannot depend
  // on object identity.
  EXPECT_EQ(idsOf(strategiesNotOnNode(all, {strategy("b", "B")})), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(strategiesNotOnNode(all, all).empty());
}

TEST(VpsDashboard, TheNodeSearchIgnoresCaseOnNameAndRegion) {
  auto eu = session("1", "eu-node");
  eu.hostName = "eu-node";
  auto central = session("2", "k2", "10.1.2.3");
  central.datacenterRegion = "EU-Central";
  auto us = session("3", "k3", "192.168.0.9");
  us.datacenterRegion = "us-east";
  const auto nodes = groupVpsNodes({eu, central, us});
  auto keys = [](const std::vector<VpsNode>& list) {
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(n.key);
    return out;
  };
  // The first server matches by name and the second by its region, "EU-Central"; the result keeps
  // the order of the servers.
  EXPECT_EQ(keys(searchVpsNodes(nodes, "EU")), (std::vector<std::string>{"eu-node", "k2"}));
  // The address is searched as well: neither the key "k3" nor the region "us-east" contains this
  // text.
  EXPECT_EQ(keys(searchVpsNodes(nodes, "192.168")), (std::vector<std::string>{"k3"}));
  EXPECT_EQ(keys(searchVpsNodes(nodes, "")).size(), 3u);
  EXPECT_TRUE(searchVpsNodes(nodes, "mars").empty());
}

TEST(RunnerFormatting, LatencyGradesAndRatings) {
  // Each limit belongs to the slower grade: 100 is already fair and 300 already poor.
  EXPECT_EQ(latencyGrade(99), LatencyGrade::good);
  EXPECT_EQ(latencyGrade(100), LatencyGrade::fair);
  EXPECT_EQ(latencyGrade(299), LatencyGrade::fair);
  EXPECT_EQ(latencyGrade(300), LatencyGrade::poor);
  struct Case {
    std::int64_t ms;
    Language language;
    const char* text;
  };
  // The rating texts have limits of their own, 25 and 80 ms, apart from the grades above. Zero and
  // negative values both read as not measured.
  const Case cases[] = {
      {0, Language::en, "Not measured"},
      {-5, Language::fr, "Non mesurée"},
      {1, Language::en, "1 ms • Ultra-low (Ideal for Scalping)"},
      {24, Language::en, "24 ms • Ultra-low (Ideal for Scalping)"},
      {25, Language::en, "25 ms • Very good (Intraday & Swing)"},
      {79, Language::ru, "79 мс • Очень хорошая (Внутридневно и свинг)"},
      {80, Language::en, "80 ms • Standard"},
      {80, Language::fr, "80 ms • Standard"},
  };
  for (const Case& c : cases) EXPECT_EQ(runner_texts::formatLatencyRating(c.ms, c.language), c.text) << c.ms;
}

TEST(RunnerFormatting, HeartbeatAges) {
  struct Case {
    std::optional<Duration> age;  // none: no heartbeat
    Language language;
    const char* text;
  };
  // Ages are cut down to whole units, never rounded up: 3599 seconds are 59 minutes, and 5 hours
  // 59 minutes are 5 hours. A heartbeat ahead of the clock is shown as 0 seconds, and the healthy
  // note ends at 60 seconds.
  const Case cases[] = {
      {std::nullopt, Language::en, "Never received"},
      {std::nullopt, Language::ru, "Не получен"},
      {-seconds(30), Language::en, "0s ago (Healthy signal)"},  // a heartbeat from the future
      {seconds(59), Language::en, "59s ago (Healthy signal)"},
      {seconds(60), Language::en, "1m ago"},
      {seconds(3599), Language::fr, "Il y a 59 min"},
      {seconds(3600), Language::en, "1h ago"},
      {hours(5) + minutes(59), Language::ru, "5 ч назад"},
  };
  for (const Case& c : cases) {
    // No age has to become no heartbeat at all; a default time would be shown as an age. The
    // explicit type gives both branches of the conditional something in common.
    const std::optional<DateTime> at = c.age ? std::optional<DateTime>(kNow.subtract(*c.age)) : std::nullopt;
    EXPECT_EQ(runner_texts::formatHeartbeatAge(at, kNow, c.language), c.text);
  }
}

TEST(RunnerTexts, FillPutsEachValueInTurn) {
  EXPECT_EQ(runner_texts::fill(runner_texts::kStopAllBody, Language::en, {"3", "eu-1"}),
            "Warning: Stopping this VPS will immediately halt all 3 running strategies on this server (eu-1). Are you sure you want to "
            "proceed?");
  // With too few values the remaining "{}" stays visible, and a value without a place is ignored.
  EXPECT_EQ(runner_texts::fill("{} of {}", {"2"}), "2 of {}");
  EXPECT_EQ(runner_texts::fill("no hole", {"x"}), "no hole");
}

}  // namespace
}  // namespace zedevid
