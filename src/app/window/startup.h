#pragma once

// Start-up of one window's application logic, as plain steps that tests drive with a fake clock:
// the version text, the environment file, the visitor id, the start arguments, and the backend
// connection under a time-out. The host (ui/app_main) runs them in order and then opens the root
// application or a sub-window. Nothing here blocks: the backend connection finishes on the loop.
//
// Failures: a missing or empty environment file stops start-up (the host reports it and exits
// non-zero); an empty address or key leaves the window without a client, which the screens then
// say. A backend that is down or slow at start still gives the window a client for its address,
// so that sign-in and the services work as soon as it answers; the status says it did not answer.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/connectivity/network_connectivity_service.h"
#include "domain/config/shared_config.h"
#include "domain/core/event_loop.h"
#include "domain/core/json.h"
#include "domain/services/outcome.h"

namespace zedevid {

class Preferences;
class SupabaseClient;

inline constexpr const char* kVisitorIdKey = "ov_visitor_id";
inline constexpr const char* kUnknownVisitorId = "00000000-0000-0000-0000-000000000000";
inline constexpr const char* kDefaultAppVersion = "1.0.0+1";
inline constexpr const char* kEnvironmentAsset = "assets/env/.env.prod";
inline constexpr Duration kBackendInitTimeout = seconds(15);

// "1.4.0+27"; the version alone without a build number; "1.0.0+1" when both are empty.
std::string appVersionText(const std::string& version, const std::string& buildNumber);

// The environment file's pairs; a missing, unreadable, empty or malformed file fails with a
// message that names the file.
Outcome<EnvStore> loadEnvironmentFile(const std::filesystem::path& file);

// The stored visitor id, or a new UUID v4 stored under "ov_visitor_id" when none (or an empty one)
// is stored. Without a store, or when it fails, the all-zero id (logged).
std::string loadOrCreateVisitorId(Preferences* preferences);

struct StartArguments {
  bool multiWindow = false;
  std::string windowId;
  // The sub-window's JSON object (window type, main window id, broker, demo flag, profile id);
  // null when absent or unreadable.
  Json windowArguments;
  // A link the desktop handed over (the program's own scheme, or a link of the backend's mail that
  // the user opened with the program); main window only.
  std::optional<std::string> authLink;
};
// "multi_window" as the first argument selects the sub-window; anything else the root application.
StartArguments parseStartArguments(const std::vector<std::string>& arguments);

enum class BackendStatus { connected, missingConfiguration, failed, timedOut };

struct BackendConnection {
  BackendStatus status = BackendStatus::missingConfiguration;
  // Set when connected, and when the backend failed or timed out: a client for the configured
  // address whose requests succeed once the backend answers. None without a configuration.
  std::shared_ptr<SupabaseClient> client;
  std::string error;
};

// Opens the backend client library for an address and key.
class BackendConnector {
 public:
  virtual ~BackendConnector() = default;
  virtual void connect(const std::string& url, const std::string& anonKey,
                       std::function<void(Outcome<std::shared_ptr<SupabaseClient>>)> done) = 0;
  // A client for a backend that has not answered yet; none when the address cannot make one.
  virtual std::shared_ptr<SupabaseClient> standby(const std::string& url, const std::string& anonKey) = 0;
};

// A client on `loop` whose first request (the public configuration rows) reached the server; any
// reply of the server counts, a transport failure does not.
class GatewayBackendConnector final : public BackendConnector {
 public:
  explicit GatewayBackendConnector(EventLoop& loop) : loop_(loop) {}
  void connect(const std::string& url, const std::string& anonKey,
               std::function<void(Outcome<std::shared_ptr<SupabaseClient>>)> done) override;
  std::shared_ptr<SupabaseClient> standby(const std::string& url, const std::string& anonKey) override;

 private:
  EventLoop& loop_;
};

// The backend initialisation: empty address or key → missingConfiguration at once; otherwise the
// connector under `timeout` on the loop's clock. A client that arrives after the time-out is closed
// and never handed out; a failure or time-out hands out the connector's standby client instead.
// `done` runs exactly once, on the loop; `connector` must live until then.
void connectBackend(EventLoop& loop, BackendConnector& connector, const std::string& url, const std::string& anonKey,
                    Duration timeout, std::function<void(BackendConnection)> done);

// What the window's screens know of start-up.
struct StartupInfo {
  std::string appVersion = kDefaultAppVersion;
  std::string visitorId = kUnknownVisitorId;
  BackendStatus backend = BackendStatus::missingConfiguration;
  std::string supabaseUrl;
  // A staging build marks every routed page with a warning strip.
  bool staging = false;
  // The connectivity probe's hosts and interval from the configuration; its backend address is
  // `supabaseUrl`.
  ConnectivityProbeSettings probe;
  bool hasBackend() const { return backend == BackendStatus::connected; }
};

}  // namespace zedevid
