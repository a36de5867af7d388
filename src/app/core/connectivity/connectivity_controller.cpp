#include "app/core/connectivity/connectivity_controller.h"

#include "app/core/device/host_platform.h"

#include <utility>

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kConnectivityControllerTag = "ConnectivityController";

std::string boolText(bool b) { return b ? "true" : "false"; }
}  // namespace

std::string ConnectivityState::toString() const {
  return "ConnectivityState(status: ConnectionStatus." + std::string(enumName(status)) +
         ", physical: " + boolText(isPhysicalNetworkAvailable) + ", feedHealthy: " + boolText(isMarketFeedHealthy) +
         ", attempts: " + std::to_string(reconnectAttempts) + ", flapping: " + boolText(isFlapping) +
         ", positions: " + std::to_string(unmonitoredPositionsCount) + ")";
}

Json IncidentRecord::toJson() const {
  Json out = Json::object();
  out["timestamp"] = timestamp.toUtc().toIso8601String();
  out["event"] = event;
  out["details"] = details;
  return out;
}

void IncidentFlightRecorder::record(std::string event, Json details) {
  history_.push_back({clock_().toUtc(), std::move(event), details.is_object() ? std::move(details) : Json::object()});
  while (history_.size() > kCapacity) history_.pop_front();
}

std::string IncidentFlightRecorder::exportAuditLogJson(const ConnectivityState& state, const std::string& environment) const {
  // Json keeps insertion order, so the keys come out in this order.
  nlohmann::ordered_json out;
  out["platform"] = "Zedevid Institutional Terminal";
  out["environment"] = environment;
  out["exported_at"] = clock_().toUtc().toIso8601String();
  out["current_status"] = std::string(enumName(state.status));
  out["is_physical_available"] = state.isPhysicalNetworkAvailable;
  out["is_stream_healthy"] = state.isMarketFeedHealthy;
  out["is_flapping"] = state.isFlapping;
  out["unmonitored_positions_count"] = state.unmonitoredPositionsCount;
  out["reconnect_attempts"] = state.reconnectAttempts;
  out["last_data_received_at"] =
      state.lastDataReceivedAt ? nlohmann::ordered_json(state.lastDataReceivedAt->toUtc().toIso8601String()) : nullptr;
  out["incident_history_count"] = history_.size();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& r : history_) {
    nlohmann::ordered_json item;
    item["timestamp"] = r.timestamp.toIso8601String();
    item["event"] = r.event;
    item["details"] = nlohmann::ordered_json::parse(r.details.dump());
    list.push_back(std::move(item));
  }
  out["incident_history"] = std::move(list);
  return out.dump(2);
}

ConnectivityController::ConnectivityController(NetworkConnectivityService& service, MarketStreamHealthSource& health,
                                               OpenPositionsSource& positions, IncidentFlightRecorder& recorder,
                                               SensoryFeedback& feedback, EventLoop& loop,
                                               RecoveryTelemetry recoveryTelemetry)
    : service_(service),
      health_(health),
      positions_(positions),
      recorder_(recorder),
      feedback_(feedback),
      loop_(loop),
      recoveryTelemetry_(std::move(recoveryTelemetry)) {
  state_ = build();
}

ConnectivityController::~ConnectivityController() {
  alive_.reset();
  cancelReconnectedTimer();
  changes_.close();
}

ConnectivityState ConnectivityController::build() {
  onlineSubscription_ = service_.onPhysicalNetworkChanged().listen([this](bool online) { onPhysicalNetworkChanged(online); });
  healthSubscription_ = health_.onHealthChanged().listen([this](const MarketStreamHealthEvent& e) { onStreamHealthChanged(e); });
  flappingSubscription_ = service_.onFlappingChanged().listen([this](bool f) { onFlappingChanged(f); });
  positionsSubscription_ = positions_.onCountChanged().listen([this](int count) {
    if (count == state_.unmonitoredPositionsCount) return;
    ConnectivityState next = state_;
    next.unmonitoredPositionsCount = count;
    setState(next);
  });
  int positions = 0;
  try {
    positions = positions_.count();
  } catch (const std::exception& e) {
    AppLog::d(std::string("Failed to read initial positions: ") + e.what(), kConnectivityControllerTag);
  }
  const bool online = service_.isPhysicalNetworkAvailable && service_.isInternetReachable && service_.isBackendReachable;
  const bool healthy = health_.isHealthy();
  const bool flapping = service_.isFlapping;
  recorder_.record("system_init", Json{{"online", online}, {"stream_healthy", healthy}, {"positions", positions}});
  if (online && !healthy && health_.hasActiveSubscriptions()) {
    outageStartedAt_ = loop_.now();
    return {ConnectionStatus::reconnecting, true, false, health_.maxReconnectAttempts(), health_.lastDataReceivedAt(),
            flapping, positions, false};
  }
  if (online) return {ConnectionStatus::connected, true, true, 0, health_.lastDataReceivedAt(), flapping, positions, false};
  outageStartedAt_ = loop_.now();
  return {ConnectionStatus::offline, false, false, 0, std::nullopt, flapping, positions,
          service_.isPhysicalNetworkAvailable && service_.isInternetReachable};
}

void ConnectivityController::setState(ConnectivityState next) {
  if (next == state_) return;
  state_ = std::move(next);
  changes_.emit(state_);
}

void ConnectivityController::cancelReconnectedTimer() {
  if (reconnectedTimer_) loop_.cancel(*reconnectedTimer_);
  reconnectedTimer_.reset();
}

void ConnectivityController::markOutage() {
  if (!outageStartedAt_) outageStartedAt_ = loop_.now();
}

void ConnectivityController::goOffline() {
  markOutage();
  triggerSensoryAlert(ConnectionStatus::offline);
  ConnectivityState next = state_;
  next.status = ConnectionStatus::offline;
  next.isPhysicalNetworkAvailable = false;
  next.isServerUnreachable =
      service_.isPhysicalNetworkAvailable && service_.isInternetReachable && !service_.isBackendReachable;
  setState(next);
}

void ConnectivityController::onPhysicalNetworkChanged(bool online) {
  cancelReconnectedTimer();
  recorder_.record(online ? "physical_interface_online" : "physical_interface_lost");
  if (!online) {
    goOffline();
    return;
  }
  const bool nothingLost = state_.status == ConnectionStatus::connected && !outageStartedAt_;
  ConnectivityState next = state_;
  next.isPhysicalNetworkAvailable = true;
  next.isServerUnreachable = false;
  setState(next);
  health_.triggerFastReconnect();
  if (!health_.hasActiveSubscriptions() || health_.isHealthy()) {
    if (!nothingLost) transitionToReconnected();
    return;
  }
  triggerSensoryAlert(ConnectionStatus::reconnecting);
  next = state_;
  next.status = ConnectionStatus::reconnecting;
  setState(next);
}

void ConnectivityController::onStreamHealthChanged(const MarketStreamHealthEvent& event) {
  recorder_.record(event.isHealthy ? "stream_healthy" : "stream_degraded", Json{{"attempts", event.attempts}});
  ConnectivityState next = state_;
  if (!state_.isPhysicalNetworkAvailable) {
    next.isMarketFeedHealthy = event.isHealthy;
    next.reconnectAttempts = event.attempts;
    if (event.lastDataReceivedAt) next.lastDataReceivedAt = event.lastDataReceivedAt;
    setState(next);
    return;
  }
  if (event.isHealthy) {
    switch (state_.status) {
      case ConnectionStatus::reconnecting:
      case ConnectionStatus::offline: transitionToReconnected(); return;
      case ConnectionStatus::reconnected: return;
      case ConnectionStatus::connected:
        next.isMarketFeedHealthy = true;
        next.reconnectAttempts = 0;
        if (event.lastDataReceivedAt) next.lastDataReceivedAt = event.lastDataReceivedAt;
        setState(next);
        return;
    }
  }
  markOutage();
  cancelReconnectedTimer();
  triggerSensoryAlert(ConnectionStatus::reconnecting);
  next = state_;
  next.status = ConnectionStatus::reconnecting;
  next.isMarketFeedHealthy = false;
  next.reconnectAttempts = event.attempts;
  if (event.lastDataReceivedAt) next.lastDataReceivedAt = event.lastDataReceivedAt;
  setState(next);
}

void ConnectivityController::onFlappingChanged(bool flapping) {
  if (flapping == state_.isFlapping) return;
  recorder_.record(flapping ? "flapping_detected" : "network_stabilized");
  ConnectivityState next = state_;
  next.isFlapping = flapping;
  setState(next);
}

void ConnectivityController::transitionToReconnected() {
  cancelReconnectedTimer();
  int seconds = 0;
  if (outageStartedAt_) {
    seconds = static_cast<int>(loop_.now().difference(*outageStartedAt_).count() / 1'000'000);
    AppLog::i("Connection restored after " + std::to_string(seconds) + " seconds outage.", kConnectivityControllerTag);
    if (recoveryTelemetry_) {
      try {
        recoveryTelemetry_(seconds, state_.reconnectAttempts);
      } catch (const std::exception& e) {
        AppLog::w(std::string("Failed to log telemetry: ") + e.what(), kConnectivityControllerTag);
      }
    }
    outageStartedAt_.reset();
  }
  recorder_.record("connection_reconnected",
                   Json{{"outage_duration_seconds", seconds}, {"positions_at_recovery", state_.unmonitoredPositionsCount}});
  try {
    positions_.reconcile();
    recorder_.record("reconciliation_triggered");
  } catch (const std::exception& e) {
    AppLog::w(std::string("Post-outage position reconciliation failed: ") + e.what(), kConnectivityControllerTag);
  }
  triggerSensoryAlert(ConnectionStatus::reconnected);
  ConnectivityState next = state_;
  next.status = ConnectionStatus::reconnected;
  next.isMarketFeedHealthy = true;
  next.reconnectAttempts = 0;
  next.isServerUnreachable = false;
  setState(next);
  std::weak_ptr<int> alive = alive_;
  reconnectedTimer_ = loop_.schedule(kReconnectedHold, [this, alive] {
    if (alive.expired()) return;
    reconnectedTimer_.reset();
    if (state_.status != ConnectionStatus::reconnected) return;
    ConnectivityState n = state_;
    n.status = ConnectionStatus::connected;
    setState(n);
  });
}

void ConnectivityController::triggerSensoryAlert(ConnectionStatus target) {
  if (target == state_.status) return;
  try {
    switch (target) {
      case ConnectionStatus::offline:
      case ConnectionStatus::reconnecting:
        feedback_.heavyImpact();
        feedback_.alertSound();
        break;
      case ConnectionStatus::reconnected: feedback_.lightImpact(); break;
      case ConnectionStatus::connected: break;
    }
  } catch (const std::exception& e) {
    AppLog::d(std::string("Haptic/sound feedback failed or unsupported: ") + e.what(), kConnectivityControllerTag);
  }
}

void ConnectivityController::onAppPaused() {
  AppLog::i("App paused/backgrounded. Pausing watchdog and network probes...", kConnectivityControllerTag);
  recorder_.record("app_lifecycle_paused");
  service_.pause();
  health_.pauseWatchdog();
}

void ConnectivityController::onAppResumed(std::function<void()> done) {
  AppLog::i("App resumed from sleep/background. Auditing connection state...", kConnectivityControllerTag);
  recorder_.record("app_lifecycle_resumed");
  service_.resume();
  health_.resumeWatchdog();
  std::weak_ptr<int> alive = alive_;
  service_.probeInternetAccess([this, alive, done = std::move(done)](bool reachable) {
    if (alive.expired()) return;
    if (reachable) {
      if (health_.hasActiveSubscriptions()) health_.triggerFastReconnect();
    } else {
      goOffline();
    }
    if (done) done();
  });
}

void ConnectivityController::forceRetry(std::function<void()> done) {
  AppLog::i("User requested manual connectivity retry...", kConnectivityControllerTag);
  recorder_.record("user_force_retry");
  std::weak_ptr<int> alive = alive_;
  auto finish = [this, alive, done](bool ok) {
    if (alive.expired()) return;
    if (ok) {
      if (!health_.hasActiveSubscriptions() || health_.isHealthy()) {
        transitionToReconnected();
      } else {
        triggerSensoryAlert(ConnectionStatus::reconnecting);
        ConnectivityState next = state_;
        next.status = ConnectionStatus::reconnecting;
        next.isPhysicalNetworkAvailable = true;
        setState(next);
        health_.triggerFastReconnect();
      }
    } else {
      goOffline();
    }
    if (done) done();
  };
  service_.checkPhysicalNetwork([this, alive, finish](bool physical) {
    if (alive.expired()) return;
    if (!physical) {
      finish(false);
      return;
    }
    service_.probeInternetAccess([finish](bool reachable) { finish(reachable); });
  });
}

std::string ConnectivityController::exportIncidentReport() const { return recorder_.exportAuditLogJson(state_, std::string(devicePlatformName())); }

}  // namespace zedevid
