/*
 * Answers JSON pings and pushes telemetry on a WebSocket served by FakeServer. The message handler
 * runs on the server's I/O thread while tests change the settings from theirs, so those settings
 * and the ping counter are atomic.
 */
#include "support/fakes/fake_runner_link.h"

#include <nlohmann/json.hpp>

namespace zedevid::testing {

FakeRunnerLink::FakeRunnerLink() {
  FakeServer::SocketEvents events;
  events.onMessage = [this](FakeServer::Socket& socket, const std::string& text) {
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object() || message.value("action", Json()) != Json("ping")) return;
    ++pings_;
    if (silent_) return;
    const Json sent = message.value("client_time", Json());
    if (!sent.is_number()) return;
    // A client_time of 1000 with a lag of 250 returns 750, which adds 250 ms to the round trip the
    // client works out.
    socket.send(Json{{"type", "pong"}, {"client_time", sent.get<long long>() - lagMs_.load()}}.dump());
  };
  server_.webSocket("/ws", events);
}

void FakeRunnerLink::refuseUpgrades(int count) {
  // Scripted answers are taken before an upgrade is considered.
  for (int i = 0; i < count; ++i) server_.script("GET", "/ws", {503, "runner restarting"});
}

void FakeRunnerLink::dropAll() {
  for (const auto& socket : server_.socketsAt("/ws")) {
    if (!socket->ended()) socket->drop();
  }
}

void FakeRunnerLink::sendTelemetry(const Json& telemetry) {
  Json message = telemetry;
  message["type"] = "telemetry";
  for (const auto& socket : server_.socketsAt("/ws")) {
    if (!socket->ended()) socket->send(message.dump());
  }
}

int FakeRunnerLink::openSockets() const {
  int open = 0;
  for (const auto& socket : server_.socketsAt("/ws")) open += socket->ended() ? 0 : 1;
  return open;
}

}  // namespace zedevid::testing
