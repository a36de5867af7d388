/*
 * Reads a runner's row from JSON into a checked record and derives its liveness, health and
 * display texts. `fromMap` passes each column through small readers that treat an absent column
 * and a null alike and throw on a value of the wrong kind, so a caller gets a whole record or an
 * exception. Nothing here reads a clock: the caller passes `now`, and the same record can be
 * judged again later. `healthStatus` builds on `isActuallyOnline`, while `hasActiveRunner` looks
 * at the stored status alone.
 */
#include "app/features/market_data/domain/runner_session.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

// Folds "absent" and "null" into one null pointer. Otherwise the pointer leads into `row`, so it
// must not outlive the row or a change to it.
const Json* column(const Json& row, const char* name) {
  const auto found = row.find(name);
  if (found == row.end() || found->is_null()) return nullptr;
  return &*found;
}

// Only presence and kind are checked; an empty text passes. The exception names the column, so the
// first bad one can be found from the message.
std::string runnerSessionRequiredText(const Json& row, const char* name) {
  const Json* value = column(row, name);
  if (value == nullptr) throw FormatException(std::string("runner_sessions row without ") + name);
  if (!value->is_string()) throw FormatException(std::string("runner_sessions.") + name + " is not a text");
  return value->get<std::string>();
}

std::optional<std::string> optionalText(const Json& row, const char* name) {
  const Json* value = column(row, name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) throw FormatException(std::string("runner_sessions.") + name + " is not a text");
  return value->get<std::string>();
}

// The fallback covers an absent or null column only: an empty text is kept as it is, and a number
// still throws.
std::string textOr(const Json& row, const char* name, const char* fallback) {
  return optionalText(row, name).value_or(fallback);
}

double numberOr(const Json& row, const char* name, double fallback) {
  const Json* value = column(row, name);
  if (value == nullptr) return fallback;
  if (!value->is_number()) throw FormatException(std::string("runner_sessions.") + name + " is not a number");
  return value->get<double>();
}

// Integer columns keep the integer part of a decimal.
std::int64_t integerOr(const Json& row, const char* name) {
  const Json* value = column(row, name);
  if (value == nullptr) return 0;
  // Integers are taken before the decimal path, because a double holds whole numbers exactly only
  // up to 2^53.
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (!value->is_number()) throw FormatException(std::string("runner_sessions.") + name + " is not a number");
  // 12.9 becomes 12 and -12.9 becomes -12.
  return static_cast<std::int64_t>(std::trunc(value->get<double>()));
}

// Text that does not parse as a time gives none instead of an exception; only a value that is not
// a text throws.
std::optional<DateTime> timeOf(const Json& row, const char* name) {
  const auto text = optionalText(row, name);
  if (!text) return std::nullopt;
  return DateTime::tryParse(*text);
}

}  // namespace

RunnerStatus runnerStatusFromString(const std::optional<std::string>& text) {
  if (!text) return RunnerStatus::offline;
  const std::string l = toLowerAscii(*text);
  if (l == "online") return RunnerStatus::online;
  if (l == "error") return RunnerStatus::error;
  if (l == "paused") return RunnerStatus::paused;
  return RunnerStatus::offline;
}

std::string_view runnerStatusName(RunnerStatus status) {
  switch (status) {
    case RunnerStatus::online: return "online";
    case RunnerStatus::offline: return "offline";
    case RunnerStatus::error: return "error";
    case RunnerStatus::paused: return "paused";
  }
  // Reached only by a value outside the enum. With no default case in the switch, a compiler that
  // checks enum switches can point out an enumerator without a name.
  return "offline";
}

RunnerSession RunnerSession::fromMap(const Json& row, DateTime now) {
  if (!row.is_object()) throw FormatException("runner_sessions row is not a map");
  RunnerSession s;
  s.id = runnerSessionRequiredText(row, "id");
  s.userId = runnerSessionRequiredText(row, "user_id");
  s.strategyId = runnerSessionRequiredText(row, "strategy_id");
  s.runnerToken = runnerSessionRequiredText(row, "runner_token");
  // The fallbacks from here on repeat the member defaults of the struct; change both together, or
  // a row without the column and a default-built record will differ.
  s.broker = textOr(row, "broker", "binance");
  s.brokerEnv = textOr(row, "broker_env", "demo");
  s.status = runnerStatusFromString(optionalText(row, "status"));
  s.lastHeartbeatAt = timeOf(row, "last_heartbeat_at");
  s.latencyMs = integerOr(row, "latency_ms");
  s.ipCountry = optionalText(row, "ip_country");
  s.runnerVersion = textOr(row, "runner_version", "1.0.0");
  s.deploymentMode = textOr(row, "deployment_mode", "beginner");
  s.errorMessage = optionalText(row, "error_message");
  s.cloudProvider = textOr(row, "cloud_provider", "digitalocean");
  s.cloudInstanceId = optionalText(row, "cloud_instance_id");
  s.serverIp = optionalText(row, "server_ip");
  s.datacenterRegion = optionalText(row, "datacenter_region");
  s.hostName = optionalText(row, "host_name");
  s.hostId = optionalText(row, "host_id");
  s.cpuPercent = numberOr(row, "cpu_percent", 0);
  s.memoryRssMb = numberOr(row, "memory_rss_mb", 0);
  s.uptimeSeconds = integerOr(row, "uptime_seconds");
  s.activeTradesCount = integerOr(row, "active_trades_count");
  s.createdAt = timeOf(row, "created_at").value_or(now);
  return s;
}

bool RunnerSession::isActuallyOnline(DateTime now) const {
  if (status != RunnerStatus::online && status != RunnerStatus::paused) return false;
  if (!lastHeartbeatAt) return false;
  // Whole seconds, truncated toward zero: 89.9 s is online, 90.0 s is not.
  const std::int64_t seconds = now.difference(*lastHeartbeatAt).count() / 1'000'000;
  // The difference is in microseconds, hence the division above. A heartbeat 5 s ahead of `now`
  // gives -5 and passes.
  return seconds < 90;
}

// The order of the checks decides. A reported error is critical even when the heartbeat is stale,
// and a runner that is not online is never judged by its old load figures. The limits themselves
// are still healthy: 85 % processor, 380 MB and a latency of 300 give no warning, 301 does.
RunnerHealthStatus RunnerSession::healthStatus(DateTime now) const {
  if (status == RunnerStatus::error) return RunnerHealthStatus::critical;
  if (!isActuallyOnline(now)) return RunnerHealthStatus::offline;
  if (cpuPercent > 85 || memoryRssMb > 380 || latencyMs > 300) return RunnerHealthStatus::warning;
  return RunnerHealthStatus::healthy;
}

// Shows the largest units only: 183840 s is 2 days, 3 hours and 4 minutes, "2d 3h 4m"; 3600 s is
// "1h 0m"; 125 s is "2m 5s". Zero and negative figures leave at the first check, so no remainder
// below can be negative.
std::string RunnerSession::formattedUptime() const {
  const std::int64_t u = uptimeSeconds;
  if (u < 1) return "0s";
  const std::int64_t days = u / 86400, hours = (u % 86400) / 3600, minutes = (u % 3600) / 60, seconds = u % 60;
  if (days > 0) return fmt::format("{}d {}h {}m", days, hours, minutes);
  if (hours > 0) return fmt::format("{}h {}m", hours, minutes);
  if (minutes < 1) return fmt::format("{}s", seconds);
  return fmt::format("{}m {}s", minutes, seconds);
}

std::string RunnerSession::formattedRam() const { return fmt::format("{:.1f} MB", memoryRssMb); }
std::string RunnerSession::formattedCpu() const { return fmt::format("{:.1f} %", cpuPercent); }

// The creation time is left out because `fromMap` may have filled it with `now`: two reads of one
// unchanged row would then compare unequal. The heartbeat does count, so a fresh one makes the
// records differ. A new field must be added here by hand.
bool RunnerSession::operator==(const RunnerSession& o) const {
  return id == o.id && userId == o.userId && strategyId == o.strategyId && runnerToken == o.runnerToken &&
         broker == o.broker && brokerEnv == o.brokerEnv && status == o.status && lastHeartbeatAt == o.lastHeartbeatAt &&
         latencyMs == o.latencyMs && ipCountry == o.ipCountry && runnerVersion == o.runnerVersion &&
         deploymentMode == o.deploymentMode && errorMessage == o.errorMessage && cloudProvider == o.cloudProvider &&
         cloudInstanceId == o.cloudInstanceId && serverIp == o.serverIp && datacenterRegion == o.datacenterRegion &&
         hostName == o.hostName && hostId == o.hostId && cpuPercent == o.cpuPercent && memoryRssMb == o.memoryRssMb &&
         uptimeSeconds == o.uptimeSeconds && activeTradesCount == o.activeTradesCount;
}

// An online runner whose heartbeat stopped an hour ago counts here, although `isActuallyOnline`
// rejects it. An empty list gives false.
bool hasActiveRunner(const std::vector<RunnerSession>& sessions) {
  for (const RunnerSession& session : sessions) {
    if (session.status == RunnerStatus::online || session.status == RunnerStatus::paused) return true;
  }
  return false;
}

}  // namespace zedevid
