#pragma once

// The connection status of a window, merged from the connectivity service (on line, flapping),
// the health of the live market streams and the count of open positions, which go unmonitored
// while the connection is down. The controller also acts on it: it asks the streams to reconnect
// when the network returns, reconciles positions after an outage, gives an alert when the status
// worsens, reports the outage length, and keeps the last 50 incidents for an audit export.
//
// The market streams and the positions are reached through the two small interfaces below, which
// their subsystems implement. Everything runs on the window's loop.
//
// An on-line verdict while nothing was lost (connected, no outage) keeps the status: "Connection
// restored" is shown only after a loss, never at start-up.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/core/broadcast.h"
#include "app/core/connectivity/network_connectivity_service.h"
#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"
#include "domain/core/json_fwd.h"
#include "domain/core/subscription.h"

namespace zedevid {

enum class ConnectionStatus { connected, reconnecting, offline, reconnected };

template <>
struct EnumTraits<ConnectionStatus> {
  static constexpr std::string_view typeName = "ConnectionStatus";
  static constexpr std::array<std::string_view, 4> names{"connected", "reconnecting", "offline", "reconnected"};
};

struct ConnectivityState {
  ConnectionStatus status = ConnectionStatus::connected;
  bool isPhysicalNetworkAvailable = true;
  bool isMarketFeedHealthy = true;
  int reconnectAttempts = 0;
  std::optional<DateTime> lastDataReceivedAt;
  bool isFlapping = false;
  int unmonitoredPositionsCount = 0;
  // Off line while the internet route answered and only the backend did not: the banner then
  // speaks of the server, not of the internet.
  bool isServerUnreachable = false;

  bool operator==(const ConnectivityState&) const = default;
  std::string toString() const;
};

struct MarketStreamHealthEvent {
  bool isHealthy = true;
  int attempts = 0;
  std::optional<DateTime> lastDataReceivedAt;
};

// What the controller needs of the window's market stream health tracker.
class MarketStreamHealthSource {
 public:
  virtual ~MarketStreamHealthSource() = default;
  virtual Broadcast<MarketStreamHealthEvent>& onHealthChanged() = 0;
  virtual bool isHealthy() const = 0;  // true without registered streams
  virtual bool hasActiveSubscriptions() const = 0;
  virtual int maxReconnectAttempts() const = 0;
  virtual std::optional<DateTime> lastDataReceivedAt() const = 0;
  virtual void triggerFastReconnect() = 0;
  virtual void pauseWatchdog() = 0;
  virtual void resumeWatchdog() = 0;
};

// The open positions of the active broker workspace.
class OpenPositionsSource {
 public:
  virtual ~OpenPositionsSource() = default;
  virtual int count() const = 0;
  virtual Broadcast<int>& onCountChanged() = 0;
  // Refetches the positions from the broker; its own failures are its own to handle.
  virtual void reconcile() = 0;
};

// Heavy and light impacts and the system alert sound; the desktop has no haptics.
class SensoryFeedback {
 public:
  virtual ~SensoryFeedback() = default;
  virtual void heavyImpact() {}
  virtual void lightImpact() {}
  virtual void alertSound() {}
};

struct IncidentRecord {
  DateTime timestamp;
  std::string event;
  Json details = Json::object();
  Json toJson() const;
};

class IncidentFlightRecorder {
 public:
  static constexpr std::size_t kCapacity = 50;
  explicit IncidentFlightRecorder(std::function<DateTime()> clock) : clock_(std::move(clock)) {}
  void record(std::string event, Json details = Json::object());
  const std::deque<IncidentRecord>& incidentHistory() const { return history_; }
  // Pretty-printed with two spaces, keys in their fixed order.
  std::string exportAuditLogJson(const ConnectivityState& state, const std::string& environment) const;

 private:
  std::function<DateTime()> clock_;
  std::deque<IncidentRecord> history_;
};

class ConnectivityController {
 public:
  static constexpr Duration kReconnectedHold = milliseconds(2500);
  // Sends "network_recovery" with the outage seconds and the attempts; absent without a backend.
  using RecoveryTelemetry = std::function<void(int outageSeconds, int reconnectAttempts)>;

  ConnectivityController(NetworkConnectivityService& service, MarketStreamHealthSource& health,
                         OpenPositionsSource& positions, IncidentFlightRecorder& recorder, SensoryFeedback& feedback,
                         EventLoop& loop, RecoveryTelemetry recoveryTelemetry = nullptr);
  ~ConnectivityController();
  ConnectivityController(const ConnectivityController&) = delete;
  ConnectivityController& operator=(const ConnectivityController&) = delete;

  const ConnectivityState& state() const { return state_; }
  Broadcast<ConnectivityState>& onStateChanged() { return changes_; }

  void onAppPaused();
  void onAppResumed(std::function<void()> done = nullptr);
  void forceRetry(std::function<void()> done = nullptr);
  std::string exportIncidentReport() const;

  NetworkConnectivityService& service() { return service_; }
  MarketStreamHealthSource& health() { return health_; }

 private:
  ConnectivityState build();
  void onPhysicalNetworkChanged(bool online);
  void onStreamHealthChanged(const MarketStreamHealthEvent& event);
  void onFlappingChanged(bool flapping);
  void transitionToReconnected();
  void triggerSensoryAlert(ConnectionStatus target);
  void setState(ConnectivityState next);
  void goOffline();
  void markOutage();
  void cancelReconnectedTimer();

  NetworkConnectivityService& service_;
  MarketStreamHealthSource& health_;
  OpenPositionsSource& positions_;
  IncidentFlightRecorder& recorder_;
  SensoryFeedback& feedback_;
  EventLoop& loop_;
  RecoveryTelemetry recoveryTelemetry_;
  ConnectivityState state_;
  Broadcast<ConnectivityState> changes_;
  std::optional<DateTime> outageStartedAt_;
  std::optional<TimerId> reconnectedTimer_;
  Subscription onlineSubscription_, flappingSubscription_, healthSubscription_, positionsSubscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
