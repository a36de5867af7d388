#pragma once

// One row of the backend table runner_sessions: a strategy bound to a remote runner, with the
// figures the runner reports about itself. The record is only ever read from a row; the runner
// writes its heartbeat and figures, the program never does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

enum class RunnerStatus { online, offline, error, paused };
enum class RunnerHealthStatus { healthy, warning, critical, offline };

// "online", "error" or "paused" in any letter case; anything else, and no text, is offline.
RunnerStatus runnerStatusFromString(const std::optional<std::string>& text);
std::string_view runnerStatusName(RunnerStatus status);

struct RunnerSession {
  std::string id;
  std::string userId;
  std::string strategyId;
  std::string runnerToken;
  std::string broker = "binance";
  std::string brokerEnv = "demo";
  RunnerStatus status = RunnerStatus::offline;
  std::optional<DateTime> lastHeartbeatAt;
  std::int64_t latencyMs = 0;
  std::optional<std::string> ipCountry;
  std::string runnerVersion = "1.0.0";
  std::string deploymentMode = "beginner";
  std::optional<std::string> errorMessage;
  std::string cloudProvider = "digitalocean";
  std::optional<std::string> cloudInstanceId;
  std::optional<std::string> serverIp;
  std::optional<std::string> datacenterRegion;
  std::optional<std::string> hostName;
  std::optional<std::string> hostId;
  double cpuPercent = 0;
  double memoryRssMb = 0;
  std::int64_t uptimeSeconds = 0;
  std::int64_t activeTradesCount = 0;
  DateTime createdAt;

  // Fails with a `FormatException` on a row without a required column or with a value of the
  // wrong kind. `now` stands in for a missing or unreadable creation time.
  static RunnerSession fromMap(const Json& row, DateTime now);

  // Online or paused with a heartbeat less than 90 seconds old (a heartbeat in the future counts).
  bool isActuallyOnline(DateTime now) const;
  RunnerHealthStatus healthStatus(DateTime now) const;
  std::string formattedUptime() const;  // "2d 3h 4m"
  std::string formattedRam() const;     // "212.4 MB"
  std::string formattedCpu() const;     // "7.0 %"

  // Every field but the creation time.
  bool operator==(const RunnerSession& other) const;
};

// A runner online or paused among `sessions`, whatever its heartbeat: the account deletion warns of it.
bool hasActiveRunner(const std::vector<RunnerSession>& sessions);

}  // namespace zedevid
