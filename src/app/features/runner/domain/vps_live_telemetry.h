#pragma once

// What the live link to a runner server reads: one telemetry message (vitals, engine state, open
// trades) and the link's own state. Pure values; the wire format is the runner's JSON.

#include <cstdint>
#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json.h"

namespace zedevid {

struct VpsLiveTelemetry {
  std::string status;
  double cpuPercent = 0;
  double memoryRssMb = 0;
  std::int64_t uptimeSeconds = 0;
  std::string uptime;
  std::int64_t brokerLatencyMs = 0;
  bool isRunning = false;
  bool enginePaused = false;
  std::int64_t activeTrades = 0;
  std::string broker;
  std::string brokerEnv;
  DateTime timestamp;

  // Fails with a `FormatException` when a known field has the wrong JSON type. `lastPingMs`, when
  // at least 1, is the latency; `receivedAt` stands in for a missing or unreadable timestamp.
  static VpsLiveTelemetry fromMessage(const Json& message, std::int64_t lastPingMs, DateTime receivedAt);

  std::string formattedCpu() const;  // "12.5 %"
  std::string formattedRam() const;  // "256.0 MB"
  bool operator==(const VpsLiveTelemetry&) const = default;
};

struct VpsLiveTelemetryState {
  bool isConnected = false;
  bool isConnecting = false;
  bool isReconnecting = false;
  int reconnectAttempt = 0;
  std::optional<std::string> connectedIp;
  int connectedPort = 8080;
  std::optional<VpsLiveTelemetry> telemetry;
  std::optional<std::string> errorMessage;
  std::int64_t lastPingMs = 0;
  std::optional<DateTime> lastPongReceivedAt;

  bool operator==(const VpsLiveTelemetryState&) const = default;
};

}  // namespace zedevid
