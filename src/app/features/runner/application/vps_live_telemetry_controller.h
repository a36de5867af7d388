#pragma once

// The one live link of the program to a runner server: a WebSocket to the runner's port 8080,
// path "/ws", reached through a route (the program's is an SSH tunnel, since the runner publishes
// that port on the server's loopback only). It pings every 3 seconds and once on connecting,
// measures the round trip from the pong, keeps the last telemetry, and reconnects after a stream
// error, a close while connected, or 12 seconds without a pong or telemetry: after min(2^n, 15)
// seconds plus up to 1.5 seconds of jitter, five attempts at most. A connection the user asked for
// that fails is reported at once, without retries. Timers run on the loop's clock. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/features/runner/domain/vps_live_telemetry.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"
#include "domain/services/outcome.h"
#include "domain/services/websocket_connection.h"

namespace zedevid {

// Where the link connects for a server: the WebSocket address, and whatever must stay open while
// it is used (a tunnel process).
struct LiveLinkRoute {
  std::string url;
  std::shared_ptr<void> keepOpen;
};
using LiveLinkRouteOpener = std::function<void(const std::string& address, std::function<void(Outcome<LiveLinkRoute>)> done)>;

class VpsLiveTelemetryController {
 public:
  static constexpr Duration kReadyLimit = seconds(5);
  static constexpr Duration kPingPeriod = seconds(3);
  static constexpr Duration kSilenceLimit = seconds(12);
  static constexpr int kMaxAttempts = 5;

  VpsLiveTelemetryController(NetworkThread& network, EventLoop& loop, LiveLinkRouteOpener route,
                             std::uint64_t seed = std::random_device{}());
  ~VpsLiveTelemetryController();
  VpsLiveTelemetryController(const VpsLiveTelemetryController&) = delete;
  VpsLiveTelemetryController& operator=(const VpsLiveTelemetryController&) = delete;

  void connect(const std::string& address, bool isAutoReconnect = false);
  void disconnect(bool clearError = true);
  void sendPing();

  const VpsLiveTelemetryState& state() const { return state_; }
  void setListener(std::function<void(const VpsLiveTelemetryState&)> listener) { listener_ = std::move(listener); }
  // Every new state, for each screen that shows the link (the listener above is one of them).
  Broadcast<VpsLiveTelemetryState>& onChanged() { return changes_; }

  // The reconnect delay of an attempt (1 to 5) for a jitter share between 0 and 1.
  static Duration reconnectDelay(int attempt, double jitterShare);

 private:
  void setState(const std::function<void(VpsLiveTelemetryState&)>& change);
  void opened(std::uint64_t generation);
  void received(std::uint64_t generation, const std::string& text);
  void closed(std::uint64_t generation, bool wasOpen, std::exception_ptr failure, const std::string& address, bool isAutoReconnect);
  void connectionFailed(const std::string& address, bool isAutoReconnect, const std::string& why);
  void scheduleReconnect(const std::string& address);
  void pingTick(std::uint64_t generation);
  void dropChannel();
  void cancelTimer(std::optional<TimerId>& timer);

  NetworkThread& network_;
  EventLoop& loop_;
  LiveLinkRouteOpener route_;
  std::mt19937_64 random_;
  VpsLiveTelemetryState state_;
  std::function<void(const VpsLiveTelemetryState&)> listener_;
  Broadcast<VpsLiveTelemetryState> changes_;
  std::unique_ptr<WebSocketConnection> channel_;
  std::shared_ptr<void> routeHold_;
  bool channelOpen_ = false;
  // Bumped whenever the channel is replaced or dropped: late events of an old one are ignored.
  std::uint64_t generation_ = 0;
  std::optional<TimerId> readyTimer_;
  std::optional<TimerId> pingTimer_;
  std::optional<TimerId> reconnectTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
