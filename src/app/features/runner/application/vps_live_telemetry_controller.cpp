/*
 * Keeps one WebSocket to a server alive and folds its events into state_. connect() asks route_
 * for a URL, opens the channel and arms a ready timer; opened() then starts the ping cycle, and
 * received() turns pongs and telemetry into state. Failures before the channel opens end in
 * connectionFailed(), later losses in scheduleReconnect(), whose timer calls connect() again. Each
 * callback carries the generation_ it was made under, so whatever belongs to a dropped channel is
 * ignored. State changes pass through setState(), which tells the listener and the broadcast.
 */
#include "app/features/runner/application/vps_live_telemetry_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kLiveTag = "VpsLiveWs";

// For blank text the first search stops at the end and the reverse one at the beginning, so first
// < last fails and the result is empty. The unsigned char parameter matters: std::isspace is
// undefined for negative values.
std::string liveTrimmed(const std::string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  const auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  return first < last ? std::string(first, last) : std::string();
}

std::int64_t millisOf(DateTime t) { return t.microsecondsSinceEpoch() / 1000; }

std::string couldNotConnect(const std::string& address) {
  return "Could not connect to " + address + ":8080 over SSH. Check that the server runs and accepts your SSH key.";
}

}  // namespace

VpsLiveTelemetryController::VpsLiveTelemetryController(NetworkThread& network, EventLoop& loop, LiveLinkRouteOpener route,
                                                       std::uint64_t seed)
    : network_(network), loop_(loop), route_(std::move(route)), random_(seed) {}

// Tears down without setState(), so listeners are not called from a half-destroyed object.
VpsLiveTelemetryController::~VpsLiveTelemetryController() {
  *alive_ = false;
  cancelTimer(readyTimer_);
  cancelTimer(pingTimer_);
  cancelTimer(reconnectTimer_);
  dropChannel();
}

// The waits before jitter are 2, 4, 8, 15 and 15 seconds for attempts 1 to 5, as 2^4 = 16 is
// already capped. Attempt 3 with a share of 0.5 gives 8000 + 750 = 8750 ms. Limiting the exponent
// to 10 keeps the shift in range for larger attempts.
Duration VpsLiveTelemetryController::reconnectDelay(int attempt, double jitterShare) {
  const auto base = std::min<std::int64_t>(std::int64_t{1} << std::min(attempt, 10), 15);
  const auto jitter = static_cast<std::int64_t>(std::floor(std::clamp(jitterShare, 0.0, 1.0) * 1500));
  return milliseconds(base * 1000 + jitter);
}

// The whole change is applied before anyone is told, so observers never see half of it.
void VpsLiveTelemetryController::setState(const std::function<void(VpsLiveTelemetryState&)>& change) {
  change(state_);
  state_.connectedPort = 8080;
  if (listener_) listener_(state_);
  changes_.emit(state_);
}

void VpsLiveTelemetryController::cancelTimer(std::optional<TimerId>& timer) {
  if (timer) loop_.cancel(*timer);
  timer.reset();
}

// Also used when there is no channel yet: the new generation alone makes a pending route answer
// stale.
void VpsLiveTelemetryController::dropChannel() {
  // Bumped before close(), so an event that closing sets off is already out of date.
  ++generation_;
  if (channel_) {
    try {
      channel_->close();
    } catch (const std::exception& e) {
      AppLog::d("Safe socket close: " + std::string(e.what()), "VpsLiveTelemetryController");
    }
  }
  channel_.reset();
  // Released after the channel, since the socket runs through what this keeps open.
  routeHold_.reset();
  channelOpen_ = false;
}

void VpsLiveTelemetryController::connect(const std::string& rawAddress, bool isAutoReconnect) {
  const std::string address = liveTrimmed(rawAddress);
  // Returns before touching timers or channel, so a blank address leaves a running link as it is.
  if (address.empty()) {
    setState([](VpsLiveTelemetryState& s) { s.errorMessage = "Invalid or empty VPS IP address."; });
    return;
  }
  cancelTimer(reconnectTimer_);
  // A reconnect must skip this: disconnect() sets reconnectAttempt to 0, and the limit of attempts
  // would never be reached. It would also clear the last telemetry.
  if (!isAutoReconnect) disconnect(true);
  setState([&](VpsLiveTelemetryState& s) {
    s.isConnecting = !isAutoReconnect;
    s.isReconnecting = isAutoReconnect;
    s.connectedIp = address;
    s.errorMessage.reset();
  });
  AppLog::i("Connecting to live VPS WebSocket at ws://" + address + ":8080/ws...", kLiveTag);
  dropChannel();
  // Read after dropChannel(), so this number belongs to this attempt alone.
  const std::uint64_t generation = generation_;
  std::weak_ptr<bool> alive = alive_;
  route_(address, [this, alive, generation, address, isAutoReconnect](Outcome<LiveLinkRoute> route) {
    // The route can answer after a disconnect() or a newer connect(); its answer is then dropped.
    if (alive.expired() || generation != generation_) return;
    if (!route) {
      const std::string why = errorText(route.error());
      AppLog::w("Failed to connect to VPS WebSocket at ws://" + address + ":8080/ws: " + why, kLiveTag);
      if (!isAutoReconnect) {
        // No route (no SSH, no key): retrying would not help, and the reason is the user's to fix.
        disconnect(false);
        setState([&](VpsLiveTelemetryState& s) { s.errorMessage = why; });
        return;
      }
      // During a reconnect a missing route counts as one more failed attempt.
      return connectionFailed(address, isAutoReconnect, why);
    }
    routeHold_ = route.value().keepOpen;
    WebSocketEvents events;
    events.onOpen = [this, alive, generation] {
      if (!alive.expired()) opened(generation);
    };
    events.onMessage = [this, alive, generation](std::string text) {
      if (!alive.expired()) received(generation, text);
    };
    events.onClosed = [this, alive, generation, address, isAutoReconnect](int, std::string, std::exception_ptr failure) {
      if (alive.expired() || generation != generation_) return;
      // channelOpen_ tells a handshake that never finished from the loss of a working link.
      closed(generation, channelOpen_, failure, address, isAutoReconnect);
    };
    WebSocketOptions options;
    options.handshakeTimeout = kReadyLimit;
    channel_ = std::make_unique<WebSocketConnection>(network_, loop_, route.value().url, options, std::move(events));
    // Starts only once the route is there, so the time spent opening it does not count. If the
    // socket reports its own failure first, closed() cancels this timer.
    readyTimer_ = loop_.schedule(kReadyLimit, [this, alive, generation, address, isAutoReconnect] {
      if (alive.expired() || generation != generation_) return;
      readyTimer_.reset();
      if (channelOpen_) return;
      dropChannel();
      AppLog::w("Failed to connect to VPS WebSocket at ws://" + address + ":8080/ws: not ready within 5s", kLiveTag);
      connectionFailed(address, isAutoReconnect, "not ready within 5s");
    });
  });
}

void VpsLiveTelemetryController::opened(std::uint64_t generation) {
  if (generation != generation_) return;
  cancelTimer(readyTimer_);
  channelOpen_ = true;
  setState([&](VpsLiveTelemetryState& s) {
    s.isConnected = true;
    s.isConnecting = false;
    s.isReconnecting = false;
    // The limit therefore counts failures in a row, not over the life of the link.
    s.reconnectAttempt = 0;
    s.errorMessage.reset();
    // Silence is measured from the opening. A time left from the previous connection could trip
    // the limit at the first tick.
    s.lastPongReceivedAt = loop_.now();
  });
  std::weak_ptr<bool> alive = alive_;
  cancelTimer(pingTimer_);
  pingTimer_ = loop_.schedule(kPingPeriod, [this, alive, generation] {
    if (!alive.expired()) pingTick(generation);
  });
  // Must follow the setState() above, because sendPing() does nothing until isConnected is true.
  sendPing();
}

// Each tick arms the next one, so returning early ends the cycle until opened() starts it again.
// The comparison is strict: a tick exactly 12 seconds after the last sign of life still pings, a
// later one reconnects.
void VpsLiveTelemetryController::pingTick(std::uint64_t generation) {
  pingTimer_.reset();
  if (generation != generation_ || !channelOpen_) return;
  if (state_.lastPongReceivedAt && loop_.now().difference(*state_.lastPongReceivedAt) > kSilenceLimit) {
    AppLog::w("WebSocket heartbeat timeout (>12s). Reconnecting...", kLiveTag);
    if (state_.connectedIp) scheduleReconnect(*state_.connectedIp);
    return;
  }
  sendPing();
  std::weak_ptr<bool> alive = alive_;
  pingTimer_ = loop_.schedule(kPingPeriod, [this, alive, generation] {
    if (!alive.expired()) pingTick(generation);
  });
}

// The time sent comes back in the pong, so no list of pending pings is kept. A failed send is only
// logged; if the link is dead, the silence check in pingTick() notices.
void VpsLiveTelemetryController::sendPing() {
  if (!channel_ || !state_.isConnected) return;
  try {
    channel_->send(R"({"action":"ping","client_time":)" + std::to_string(millisOf(loop_.now())) + "}");
  } catch (const std::exception& e) {
    AppLog::d("Failed to send WS ping: " + std::string(e.what()), kLiveTag);
  }
}

void VpsLiveTelemetryController::received(std::uint64_t generation, const std::string& text) {
  if (generation != generation_) return;
  // With exceptions off, bad text gives a discarded value instead of throwing.
  const Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded()) {
    AppLog::d("Error parsing WS telemetry message: not JSON", kLiveTag);
    return;
  }
  if (!message.is_object()) return;
  const Json type = message.value("type", Json());
  if (type == Json("pong")) {
    const Json sent = message.value("client_time", Json());
    // Such a pong does not count as a sign of life either.
    if (!sent.is_number()) return;
    // At least 1 ms: sent at 1000 and back at 1045 gives 45, back at 1000 gives 1.
    const std::int64_t roundTrip = std::max<std::int64_t>(1, millisOf(loop_.now()) - static_cast<std::int64_t>(sent.get<double>()));
    setState([&](VpsLiveTelemetryState& s) {
      s.lastPingMs = roundTrip;
      s.lastPongReceivedAt = loop_.now();
      // Keeps the latency of the telemetry on show fresh between two telemetry messages.
      if (s.telemetry) s.telemetry->brokerLatencyMs = roundTrip;
    });
    return;
  }
  if (type != Json("telemetry")) return;
  try {
    // Built before setState(), so a message that throws leaves the state untouched.
    const VpsLiveTelemetry telemetry = VpsLiveTelemetry::fromMessage(message, state_.lastPingMs, loop_.now());
    setState([&](VpsLiveTelemetryState& s) {
      s.telemetry = telemetry;
      s.isConnected = true;
      s.isConnecting = false;
      s.isReconnecting = false;
      s.errorMessage.reset();
      s.lastPongReceivedAt = loop_.now();
    });
  } catch (const std::exception& e) {
    AppLog::d("Error parsing WS telemetry message: " + std::string(e.what()), kLiveTag);
  }
}

// A close before opening is a failed connection. After opening, an error or a close while
// connected leads to a reconnect.
void VpsLiveTelemetryController::closed(std::uint64_t generation, bool wasOpen, std::exception_ptr failure,
                                        const std::string& address, bool isAutoReconnect) {
  if (generation != generation_) return;
  cancelTimer(readyTimer_);
  if (!wasOpen) {
    const std::string why = failure ? errorText(failure) : std::string("closed before it opened");
    AppLog::w("Failed to connect to VPS WebSocket at ws://" + address + ":8080/ws: " + why, kLiveTag);
    dropChannel();
    return connectionFailed(address, isAutoReconnect, why);
  }
  if (failure) {
    AppLog::w("VPS WebSocket stream error: " + errorText(failure), kLiveTag);
    return scheduleReconnect(address);
  }
  AppLog::i("VPS WebSocket connection closed by remote.", kLiveTag);
  if (state_.isConnected) return scheduleReconnect(address);
  disconnect(true);
}

// After the fifth attempt fails, 5 < 5 is false and the link is given up with an SSH hint. The
// detailed reason is not shown here; callers have already logged it.
void VpsLiveTelemetryController::connectionFailed(const std::string& address, bool isAutoReconnect, const std::string&) {
  if (isAutoReconnect && state_.reconnectAttempt < kMaxAttempts) return scheduleReconnect(address);
  disconnect(false);
  setState([&](VpsLiveTelemetryState& s) {
    s.isConnected = false;
    s.isConnecting = false;
    s.isReconnecting = false;
    s.errorMessage = couldNotConnect(address);
  });
}

// Telemetry is left in place, so the last figures stay visible while retrying. The attempt number
// lives in state_, where the next failure picks it up; after a working link it starts at 1, a wait
// of 2 to 3.5 seconds.
void VpsLiveTelemetryController::scheduleReconnect(const std::string& address) {
  cancelTimer(pingTimer_);
  dropChannel();
  const int attempt = state_.reconnectAttempt + 1;
  if (attempt > kMaxAttempts) {
    setState([](VpsLiveTelemetryState& s) {
      s.isConnected = false;
      s.isConnecting = false;
      s.isReconnecting = false;
      s.errorMessage = "Live connection lost after 5 attempts. Check VPS status.";
    });
    return;
  }
  const Duration delay = reconnectDelay(attempt, std::uniform_real_distribution<double>(0.0, 1.0)(random_));
  AppLog::i("Scheduling WebSocket reconnect #" + std::to_string(attempt) + " in " +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()) + "ms (with jitter)...",
            kLiveTag);
  setState([&](VpsLiveTelemetryState& s) {
    s.isConnected = false;
    s.isConnecting = false;
    s.isReconnecting = true;
    s.reconnectAttempt = attempt;
  });
  cancelTimer(reconnectTimer_);
  std::weak_ptr<bool> alive = alive_;
  reconnectTimer_ = loop_.schedule(delay, [this, alive, address] {
    if (alive.expired()) return;
    // Cleared first, because connect() would otherwise cancel the timer that is just running.
    reconnectTimer_.reset();
    connect(address, true);
  });
}

// Ends everything pending, including a route request still under way, and resets the attempt
// count. connectedIp stays. With clearError false the old message survives until the caller sets
// its own.
void VpsLiveTelemetryController::disconnect(bool clearError) {
  cancelTimer(reconnectTimer_);
  cancelTimer(pingTimer_);
  cancelTimer(readyTimer_);
  dropChannel();
  setState([&](VpsLiveTelemetryState& s) {
    s.isConnected = false;
    s.isConnecting = false;
    s.isReconnecting = false;
    s.reconnectAttempt = 0;
    s.telemetry.reset();
    if (clearError) s.errorMessage.reset();
  });
}

}  // namespace zedevid
