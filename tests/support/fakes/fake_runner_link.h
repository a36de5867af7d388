#pragma once

// The runner's live WebSocket ("/ws") on a loopback server, as the runner serves it: each
// {"action":"ping","client_time":<ms>} is answered {"type":"pong","client_time":<ms>} (less
// `pongLagMs`, so a test can give the round trip it wants), and telemetry goes out when the test
// sends it. The test can make it silent (pings read, never answered), drop every connection, and
// refuse the next upgrades.

#include <atomic>
#include <string>

#include "domain/core/json.h"
#include "support/fakes/fake_server.h"

namespace zedevid::testing {

class FakeRunnerLink {
 public:
  FakeRunnerLink();

  FakeServer& server() { return server_; }
  // "ws://127.0.0.1:<port>/ws".
  std::string url() const { return server_.webSocketUrl() + "/ws"; }

  void setSilent(bool silent) { silent_ = silent; }
  void setPongLagMs(long long lag) { lagMs_ = lag; }
  // The next `count` upgrades answer 503.
  void refuseUpgrades(int count);
  // Ends every open connection without a close frame.
  void dropAll();
  void sendTelemetry(const Json& telemetry);

  int pingsReceived() const { return pings_; }
  // Upgrade requests, refused ones included.
  int upgrades() const { return static_cast<int>(server_.count("GET", "/ws")); }
  int openSockets() const;

 private:
  FakeServer server_;
  std::atomic<bool> silent_{false};
  std::atomic<long long> lagMs_{0};
  std::atomic<int> pings_{0};
};

}  // namespace zedevid::testing
