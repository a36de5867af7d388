// Reading runner_sessions rows, and what the screens derive from a session.

#include "app/features/market_data/domain/runner_session.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"

namespace zedevid {
namespace {

// Feeds JSON rows through RunnerSession::fromMap and checks the fields, then the online state, the
// health and the formatted texts derived from them. This fixed time serves both as the moment of
// reading and as the "now" that heartbeat ages are measured against, so the age limits can be
// tested exactly. Tests of parsing start from row(), which holds the smallest accepted row,
// whereas the formatting and active-runner tests set the fields of a session directly.
const DateTime kRunnerSessionNow = DateTime::utc(2024, 6, 1, 12, 0, 0);

// The extras are written over the base keys, so a test can add a column or replace a required one,
// as with the numeric runner_token below. A key can only be taken out by erasing it from the
// result.
Json row(Json extra = Json::object()) {
  Json r{{"id", "s1"}, {"user_id", "u1"}, {"strategy_id", "st1"}, {"runner_token", "tok"}};
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

TEST(RunnerSession, ReadsRowsWithTheirDefaultsAndRefusesUnreadableOnes) {
  const RunnerSession bare = RunnerSession::fromMap(row(), kRunnerSessionNow);
  EXPECT_EQ(bare.broker, "binance");
  EXPECT_EQ(bare.brokerEnv, "demo");
  EXPECT_EQ(bare.runnerVersion, "1.0.0");
  EXPECT_EQ(bare.deploymentMode, "beginner");
  EXPECT_EQ(bare.cloudProvider, "digitalocean");
  EXPECT_EQ(bare.status, RunnerStatus::offline);
  // A row without created_at takes the time passed in.
  EXPECT_EQ(bare.createdAt, kRunnerSessionNow);

  const RunnerSession decimals =
      RunnerSession::fromMap(row({{"latency_ms", 12.9}, {"uptime_seconds", 59.99}, {"cpu_percent", 7}, {"memory_rss_mb", 212.44}}), kRunnerSessionNow);
  // Fractions are cut off, not rounded: 12.9 becomes 12 and 59.99 becomes 59.
  EXPECT_EQ(decimals.latencyMs, 12);
  EXPECT_EQ(decimals.uptimeSeconds, 59);
  EXPECT_DOUBLE_EQ(decimals.cpuPercent, 7.0);

  for (const char* status : {"ONLINE", "Online"}) {
    EXPECT_EQ(RunnerSession::fromMap(row({{"status", status}}), kRunnerSessionNow).status, RunnerStatus::online) << status;
  }
  // An unknown or empty status reads as offline and does not throw.
  for (const char* status : {"stopped", ""}) {
    EXPECT_EQ(RunnerSession::fromMap(row({{"status", status}}), kRunnerSessionNow).status, RunnerStatus::offline) << status;
  }
  // An unreadable heartbeat is treated as missing, unlike an unreadable latency, which refuses the
  // whole row further down.
  EXPECT_EQ(RunnerSession::fromMap(row({{"last_heartbeat_at", "not a date"}}), kRunnerSessionNow).lastHeartbeatAt, std::nullopt);

  Json noUser = row();
  noUser.erase("user_id");
  EXPECT_THROW(RunnerSession::fromMap(noUser, kRunnerSessionNow), FormatException);
  EXPECT_THROW(RunnerSession::fromMap(row({{"runner_token", 42}}), kRunnerSessionNow), FormatException);
  EXPECT_THROW(RunnerSession::fromMap(row({{"latency_ms", "fast"}}), kRunnerSessionNow), FormatException);

  // Equality ignores the creation time only.
  EXPECT_EQ(RunnerSession::fromMap(row({{"created_at", "2024-01-01T00:00:00Z"}}), kRunnerSessionNow),
            RunnerSession::fromMap(row({{"created_at", "2024-02-01T00:00:00Z"}}), kRunnerSessionNow));
  EXPECT_FALSE(RunnerSession::fromMap(row({{"latency_ms", 1}}), kRunnerSessionNow) == RunnerSession::fromMap(row(), kRunnerSessionNow));
}

// The heartbeat must be less than 90 s old: 89.9 is online and 90.0 is not. A paused runner still
// counts as online, and a stale one is offline however bad its figures are, as the row with 120 s
// shows.
TEST(RunnerSession, OnlineAndHealthFollowTheHeartbeatAndTheFigures) {
  struct Case {
    const char* status;
    std::optional<double> heartbeatAgeSeconds;
    double cpu, ram;
    int latency;
    bool online;
    RunnerHealthStatus health;
  };
  // The warning bounds are exclusive: processor 85, memory 380 and latency 300 are healthy, while
  // 86, 380.1 and 301 each give a warning alone. Status error is critical even with a heartbeat 1
  // s old.
  const Case cases[] = {
      {"online", 89.9, 0, 0, 0, true, RunnerHealthStatus::healthy},
      {"online", 90.0, 0, 0, 0, false, RunnerHealthStatus::offline},
      {"online", -30, 0, 0, 0, true, RunnerHealthStatus::healthy},  // a heartbeat in the future
      {"offline", 1, 0, 0, 0, false, RunnerHealthStatus::offline},
      {"online", std::nullopt, 0, 0, 0, false, RunnerHealthStatus::offline},
      {"error", 1, 0, 0, 0, false, RunnerHealthStatus::critical},
      {"paused", 1, 86, 0, 0, true, RunnerHealthStatus::warning},
      {"online", 120, 99, 999, 999, false, RunnerHealthStatus::offline},
      {"online", 1, 85, 380, 300, true, RunnerHealthStatus::healthy},  // the bounds are healthy
      {"online", 1, 0, 380.1, 0, true, RunnerHealthStatus::warning},
      {"online", 1, 0, 0, 301, true, RunnerHealthStatus::warning},
  };
  for (const Case& c : cases) {
    Json extra{{"status", c.status}, {"cpu_percent", c.cpu}, {"memory_rss_mb", c.ram}, {"latency_ms", c.latency}};
    // Without an age the key is left out of the row, which tests a runner that has never sent a
    // heartbeat.
    if (c.heartbeatAgeSeconds) {
      // The age is turned into microseconds and subtracted, so 90.0 becomes 90,000,000 before now,
      // and -30 lands 30 s after it.
      const auto us = static_cast<std::int64_t>(*c.heartbeatAgeSeconds * 1e6);
      extra["last_heartbeat_at"] = kRunnerSessionNow.add(Duration(-us)).toIso8601String();
    }
    const RunnerSession s = RunnerSession::fromMap(row(extra), kRunnerSessionNow);
    EXPECT_EQ(s.isActuallyOnline(kRunnerSessionNow), c.online) << c.status << " " << c.heartbeatAgeSeconds.value_or(-1);
    EXPECT_EQ(s.healthStatus(kRunnerSessionNow), c.health) << c.status << " " << c.heartbeatAgeSeconds.value_or(-1);
  }
}

// Seconds disappear once there are hours: 90061 is 86400 + 3600 + 60 + 1 and reads "1d 1h 1m".
// Smaller units stay even at zero, as in "1d 0h 0m", and a negative uptime reads "0s".
TEST(RunnerSession, FormatsUptimeMemoryAndProcessorLoad) {
  const std::pair<std::int64_t, const char*> uptimes[] = {{0, "0s"},           {59, "59s"},         {60, "1m 0s"},
                                                          {3599, "59m 59s"},   {3600, "1h 0m"},     {86400, "1d 0h 0m"},
                                                          {90061, "1d 1h 1m"}, {-5, "0s"}};
  RunnerSession s;
  for (const auto& [seconds, text] : uptimes) {
    s.uptimeSeconds = seconds;
    EXPECT_EQ(s.formattedUptime(), text) << seconds;
  }
  s.memoryRssMb = 0;
  EXPECT_EQ(s.formattedRam(), "0.0 MB");
  s.memoryRssMb = 1234.56;
  // One decimal, rounded and not cut: 1234.56 gives 1234.6.
  EXPECT_EQ(s.formattedRam(), "1234.6 MB");
  s.cpuPercent = 7;
  EXPECT_EQ(s.formattedCpu(), "7.0 %");
}

// The account deletion warns while a runner is online or paused; offline and failed ones, stale
// heartbeats included, do not count.
TEST(RunnerSession, ActiveRunnersAreTheOnlineAndPausedOnes) {
  struct Case {
    std::vector<RunnerStatus> statuses;
    bool active;
  };
  // An empty list is not active, and a single paused runner is enough wherever it stands in the
  // list.
  const Case cases[] = {
      {{}, false},
      {{RunnerStatus::offline}, false},
      {{RunnerStatus::error, RunnerStatus::offline}, false},
      {{RunnerStatus::online}, true},
      {{RunnerStatus::paused}, true},
      {{RunnerStatus::offline, RunnerStatus::error, RunnerStatus::paused}, true},
  };
  for (const Case& c : cases) {
    std::vector<RunnerSession> sessions;
    for (const RunnerStatus status : c.statuses) {
      RunnerSession session;
      // Only the status is set and hasActiveRunner is given no time, so these cases rest on the
      // stored status alone.
      session.status = status;
      sessions.push_back(session);
    }
    EXPECT_EQ(hasActiveRunner(sessions), c.active) << c.statuses.size() << " sessions";
  }
}

}  // namespace
}  // namespace zedevid
