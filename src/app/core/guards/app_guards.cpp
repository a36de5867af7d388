#include "app/core/guards/app_guards.h"

#include <nlohmann/json.hpp>

#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {

std::string appGuardsTrim(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

SupabaseQuery byKey(const char* key) { return SupabaseQuery().withFilter(QueryFilter("key", FilterType::equals, key)); }

}  // namespace

SemanticVersion AppVersionInfo::semanticVersion() const {
  if (!buildNumber.empty()) {
    if (auto v = SemanticVersion::tryParse(version + "+" + buildNumber)) return *v;
  }
  if (auto v = SemanticVersion::tryParse(version)) return *v;
  return SemanticVersion(1, 0, 0, 1);
}

std::string AppVersionInfo::fullDisplay() const { return "Zedevid v" + version + " (Build " + buildNumber + ")"; }

std::string configValueText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

AppVersionGuardState evaluateVersionGuard(const AppVersionInfo& info, const std::vector<Json>& rows,
                                          const std::map<std::string, std::string>& config) {
  const AppVersionGuardState permissive{false, info.version, info.version, std::nullopt, std::nullopt};
  if (rows.empty()) return permissive;
  const Json& row = rows.front();
  const auto value = row.is_object() ? row.find("value") : row.end();
  const std::string minimum =
      value != row.end() && !value->is_null() ? appGuardsTrim(configValueText(*value)) : info.version;
  const auto parsed = SemanticVersion::tryParse(minimum);
  if (!parsed) return permissive;
  AppVersionGuardState s{info.semanticVersion().isOlderThan(*parsed), info.version, minimum, std::nullopt, std::nullopt};
  if (auto it = config.find("force_update_message"); it != config.end()) s.forceUpdateMessage = it->second;
  if (auto it = config.find("force_update_store_url"); it != config.end()) s.forceUpdateStoreUrl = it->second;
  return s;
}

bool maintenanceAnnounced(const std::vector<Json>& rows) {
  if (rows.empty() || !rows.front().is_object()) return false;
  const auto it = rows.front().find("value");
  if (it == rows.front().end()) return false;
  const Json& v = *it;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_string()) {
    const auto& t = v.get_ref<const std::string&>();
    return t == "true" || t == "TRUE" || t == "enabled";
  }
  if (v.is_object()) {
    const auto e = v.find("enabled");
    return e != v.end() && e->is_boolean() && e->get<bool>();
  }
  return false;
}

SecurityState securityStateFor(bool suspended, const std::vector<Json>& maintenanceRows) {
  if (suspended) return SecurityState::suspended;
  return maintenanceAnnounced(maintenanceRows) ? SecurityState::maintenance : SecurityState::active;
}

AppVersionGuard::AppVersionGuard(SupabaseService& gateway, AppVersionInfo info)
    : gateway_(gateway), info_(std::move(info)) {
  state_ = evaluateVersionGuard(info_, {}, {});
}

void AppVersionGuard::start() {
  if (!gateway_.isInitialized()) {
    evaluate();
    return;
  }
  try {
    subscription_ = gateway_.stream<Json>(
        [](const Json& row) { return row; }, "system_configurations", {"key"}, byKey("min_supported_version"),
        [this](std::vector<Json> rows) {
          rows_ = std::move(rows);
          evaluate();
        },
        [](std::exception_ptr error) {
          AppLog::w("Warning: Failed to stream min_supported_version from Supabase: " + errorText(error), "AppVersionGuard");
        });
  } catch (const std::exception& e) {
    AppLog::w(std::string("Warning: Exception initializing min_supported_version stream: ") + e.what(), "AppVersionGuard");
    rows_.clear();
    evaluate();
  }
}

void AppVersionGuard::evaluate() {
  AppVersionGuardState next = evaluateVersionGuard(info_, rows_, config_.value_or(std::map<std::string, std::string>{}));
  const bool minimumApplies = !rows_.empty() && SemanticVersion::tryParse(next.minimumVersion).has_value();
  if (!minimumApplies) config_.reset();  // fetched again when a minimum applies again
  if (minimumApplies && !config_ && !fetchingConfig_ && gateway_.isInitialized()) {
    fetchingConfig_ = true;
    std::weak_ptr<int> alive = alive_;
    gateway_.select<Json>([](const Json& row) { return row; }, "system_configurations",
                          [this, alive](Outcome<std::vector<Json>> result) {
                            if (alive.expired()) return;
                            fetchingConfig_ = false;
                            std::map<std::string, std::string> config;
                            if (result) {
                              for (const auto& row : result.value()) {
                                if (!row.contains("key") || !row.contains("value") || row["key"].is_null() ||
                                    row["value"].is_null()) {
                                  continue;
                                }
                                config[configValueText(row["key"])] = configValueText(row["value"]);
                              }
                            }
                            config_ = std::move(config);
                            evaluate();
                          });
  }
  if (next == state_) return;
  state_ = std::move(next);
  changes_.emit(state_);
}

SecurityGuard::SecurityGuard(SupabaseService& gateway) : gateway_(gateway) {}

void SecurityGuard::set(SecurityState next) {
  if (next == state_) return;
  state_ = next;
  changes_.emit(state_);
}

void SecurityGuard::start(bool suspended) {
  subscription_.cancel();
  if (suspended) return set(SecurityState::suspended);
  if (!gateway_.isInitialized()) return set(SecurityState::active);
  try {
    subscription_ = gateway_.stream<Json>(
        [](const Json& row) { return row; }, "system_configurations", {"key"}, byKey("maintenance_mode"),
        [this](std::vector<Json> rows) { set(securityStateFor(false, rows)); },
        [](std::exception_ptr error) {
          AppLog::w("Failed to stream maintenance mode from Supabase: " + errorText(error), "SecurityGuard");
        });
  } catch (const std::exception& e) {
    AppLog::w(std::string("Exception initializing securityStateProvider stream: ") + e.what(), "SecurityGuard");
    set(SecurityState::active);
  }
}

void SecurityGuard::fetchSuspended(SupabaseService& gateway, const std::string& userId, std::function<void(bool)> done) {
  if (!gateway.isInitialized()) return done(false);
  gateway.select<bool>(
      [](const Json& row) {
        const Json flag = row.is_object() ? row.value("is_suspended", Json(false)) : Json(false);
        return flag.is_boolean() && flag.get<bool>();
      },
      "app_users", SupabaseQuery().withFilter(QueryFilter("id", FilterType::equals, userId)),
      [done = std::move(done)](Outcome<std::vector<bool>> rows) {
        done(rows && !rows.value().empty() && rows.value().front());
      });
}

}  // namespace zedevid
