#pragma once

// The route of the live link to a runner server: an SSH local forward from a free port of this
// machine's loopback to the runner's port on the server's loopback (the runner publishes it
// nowhere else), signed in with the user's key. It runs the system's ssh program (openssh-client)
// as a master connection that goes to the background once the forward is up, and ends it with the
// same program when the tunnel is dropped. Without the ssh program, or when the server refuses the
// key, opening fails with the reason. Loop thread only (a helper thread waits for the program).

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "domain/core/event_loop.h"
#include "domain/services/outcome.h"

namespace zedevid {

struct SshTunnelSettings {
  std::string program = "ssh";
  std::string user = "root";
  int sshPort = 22;
  std::optional<std::string> identityFile;
  std::optional<std::string> knownHostsFile;
  int remotePort = 8080;
  int connectTimeoutSeconds = 10;
};

class SshTunnel {
 public:
  // Opens a tunnel to `host`; `done` gets it once the forward listens, or the reason it did not.
  static void open(EventLoop& loop, const std::string& host, const SshTunnelSettings& settings,
                   std::function<void(Outcome<std::shared_ptr<SshTunnel>>)> done);
  // Ends the master connection (and with it the forward).
  ~SshTunnel();
  SshTunnel(const SshTunnel&) = delete;
  SshTunnel& operator=(const SshTunnel&) = delete;

  int localPort() const { return localPort_; }
  // "ws://127.0.0.1:<local port>/ws".
  std::string webSocketUrl() const;

  // The arguments after the program's name for a tunnel from `localPort` to `host`.
  static std::vector<std::string> arguments(const std::string& host, const SshTunnelSettings& settings, int localPort,
                                            const std::string& controlPath);

 private:
  SshTunnel() = default;
  void stop();

  std::string host_;
  SshTunnelSettings settings_;
  std::string controlPath_;
  int localPort_ = 0;
  int pid_ = -1;
  std::thread waiter_;
  std::atomic<bool> started_{false};
  std::atomic<bool> exited_{false};
};

}  // namespace zedevid
