#pragma once

// The three gates that can take the main window away from the routed application: a forced
// update when the running version is older than "min_supported_version" in system_configurations,
// maintenance announced by "maintenance_mode", and the suspension of the signed-in user's account
// (app_users.is_suspended). The decisions are plain functions of the rows; the guards below keep
// them live from the backend's realtime rows. Every failure resolves to the permissive value: no
// update required, active.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/broadcast.h"
#include "domain/core/json_fwd.h"
#include "domain/services/supabase_service.h"
#include "domain/utils/semantic_version.h"

namespace zedevid {

struct AppVersionInfo {
  std::string version = "1.0.0";
  std::string buildNumber = "1";

  // "version+build", else the version alone, else 1.0.0+1.
  SemanticVersion semanticVersion() const;
  // "Zedevid v1.4.0 (Build 27)".
  std::string fullDisplay() const;
};

struct AppVersionGuardState {
  bool isUpdateRequired = false;
  std::string currentVersion;
  std::string minimumVersion;
  std::optional<std::string> forceUpdateMessage;
  std::optional<std::string> forceUpdateStoreUrl;
  bool operator==(const AppVersionGuardState&) const = default;
};

enum class SecurityState { active, suspended, maintenance };

// `rows`: the system_configurations rows of "min_supported_version"; `config`: every key's text.
AppVersionGuardState evaluateVersionGuard(const AppVersionInfo& info, const std::vector<Json>& rows,
                                          const std::map<std::string, std::string>& config);
// Whether the first row's value announces maintenance: true, "true", "TRUE", "enabled" or an
// object whose "enabled" is the boolean true.
bool maintenanceAnnounced(const std::vector<Json>& rows);
// Suspension beats maintenance; without maintenance rows the window is active.
SecurityState securityStateFor(bool suspended, const std::vector<Json>& maintenanceRows);
// The text form of a configuration value: a text as it is, anything else as JSON.
std::string configValueText(const Json& value);

// The version gate, live: the stream of "min_supported_version" and, once a minimum applies, the
// force-update texts.
class AppVersionGuard {
 public:
  AppVersionGuard(SupabaseService& gateway, AppVersionInfo info);
  void start();
  const AppVersionGuardState& state() const { return state_; }
  Broadcast<AppVersionGuardState>& onChanged() { return changes_; }

 private:
  void evaluate();

  SupabaseService& gateway_;
  AppVersionInfo info_;
  std::vector<Json> rows_;
  std::optional<std::map<std::string, std::string>> config_;
  bool fetchingConfig_ = false;
  AppVersionGuardState state_;
  Broadcast<AppVersionGuardState> changes_;
  StreamSubscription subscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The security gate, live: the user's suspension flag, then the "maintenance_mode" stream.
class SecurityGuard {
 public:
  explicit SecurityGuard(SupabaseService& gateway);
  // `suspended`: the user row's flag (false without a row).
  void start(bool suspended);
  SecurityState state() const { return state_; }
  Broadcast<SecurityState>& onChanged() { return changes_; }

  // The is_suspended flag of the user's app_users row; false when it cannot be read.
  static void fetchSuspended(SupabaseService& gateway, const std::string& userId, std::function<void(bool)> done);

 private:
  void set(SecurityState next);

  SupabaseService& gateway_;
  SecurityState state_ = SecurityState::active;
  Broadcast<SecurityState> changes_;
  StreamSubscription subscription_;
};

}  // namespace zedevid
