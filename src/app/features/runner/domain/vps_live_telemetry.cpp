/*
 * Turns one decoded JSON message into a telemetry value and formats two of its numbers for
 * display. A shared lookup treats an absent key and a JSON null alike; the typed readers on top of
 * it give a fallback for those and throw a `FormatException` for a wrong type. `fromMessage` fills
 * the fields in a fixed order, because some defaults are built from fields read just before.
 */
#include "app/features/runner/domain/vps_live_telemetry.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"

namespace zedevid {

namespace {

const Json* liveField(const Json& message, const char* key) {
  const auto it = message.find(key);
  return it == message.end() || it->is_null() ? nullptr : &*it;
}

double liveNumber(const Json& message, const char* key) {
  const Json* v = liveField(message, key);
  if (!v) return 0;
  if (!v->is_number()) throw FormatException(std::string("telemetry.") + key + " is not a number");
  return v->get<double>();
}

// Drops the fraction toward zero, so 12.9 becomes 12; a non-finite number becomes 0.
std::int64_t liveWhole(const Json& message, const char* key) {
  const double v = liveNumber(message, key);
  return std::isfinite(v) ? static_cast<std::int64_t>(std::trunc(v)) : 0;
}

std::optional<bool> liveFlag(const Json& message, const char* key) {
  const Json* v = liveField(message, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) throw FormatException(std::string("telemetry.") + key + " is not a flag");
  return v->get<bool>();
}

std::optional<std::string> liveText(const Json& message, const char* key) {
  const Json* v = liveField(message, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw FormatException(std::string("telemetry.") + key + " is not a text");
  return v->get<std::string>();
}

std::string oneDecimal(double value, const char* unit) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f %s", value, unit);
  return buffer;
}

}  // namespace

VpsLiveTelemetry VpsLiveTelemetry::fromMessage(const Json& message, std::int64_t lastPingMs, DateTime receivedAt) {
  if (!message.is_object()) throw FormatException("telemetry is not an object");
  VpsLiveTelemetry t;
  // The argument of `value_or` is evaluated first, so a non-boolean `engine_running` throws even
  // when `is_running` is present.
  t.isRunning = liveFlag(message, "is_running").value_or(liveFlag(message, "engine_running").value_or(false));
  // The default needs `isRunning`, which must be set by now.
  t.status = liveText(message, "status").value_or(t.isRunning ? "online" : "offline");
  t.cpuPercent = liveNumber(message, "cpu_percent");
  t.memoryRssMb = liveNumber(message, "memory_rss_mb");
  t.uptimeSeconds = liveWhole(message, "uptime_seconds");
  // Without a text, 90 seconds become "90s"; `uptimeSeconds` has to be read first.
  t.uptime = liveText(message, "uptime").value_or(std::to_string(t.uptimeSeconds) + "s");
  // The message's own latency is read, and its type checked, only when `lastPingMs` is below 1.
  t.brokerLatencyMs = lastPingMs >= 1 ? lastPingMs : liveWhole(message, "broker_latency_ms");
  t.enginePaused = liveFlag(message, "engine_paused").value_or(false);
  t.activeTrades = liveWhole(message, "active_trades");
  t.broker = liveText(message, "broker").value_or("");
  t.brokerEnv = liveText(message, "broker_env").value_or("");
  const auto stamp = liveText(message, "timestamp");
  // An absent stamp and an unparseable one both end as nullopt here; one that is not a string has
  // already thrown.
  const auto parsed = stamp ? DateTime::tryParse(*stamp) : std::nullopt;
  t.timestamp = parsed.value_or(receivedAt);
  return t;
}

std::string VpsLiveTelemetry::formattedCpu() const { return oneDecimal(cpuPercent, "%"); }
std::string VpsLiveTelemetry::formattedRam() const { return oneDecimal(memoryRssMb, "MB"); }

}  // namespace zedevid
