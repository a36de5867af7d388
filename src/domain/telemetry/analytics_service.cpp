#include "domain/telemetry/analytics_service.h"

#include <array>

#include "domain/core/json.h"
#include "domain/logging/security_sanitizer.h"
#include "domain/services/backend_exception.h"
#include "domain/storage/preferences_store.h"
#include "domain/telemetry/error_fingerprint.h"

namespace zedevid {
namespace {

constexpr std::string_view kAnalyticsServiceTag = "AnalyticsService";
constexpr Duration kThrottleWindow = seconds(5);
// The keys that the service owns inside an activity row's metadata, in their order.
constexpr std::array<std::string_view, 7> kServiceKeys{"status",     "http_status", "latency_ms", "platform",
                                                       "breakpoint", "app_version", "fingerprint"};

constexpr std::array<std::string_view, 33> kEventValues{
    "login", "signup", "logout", "page_view", "backtest_run", "order_placed", "strategy_created", "strategy_edited",
    "strategy_activated", "strategy_deactivated", "strategy_deleted", "strategy_duplicated", "pinescript_imported",
    "youtube_imported", "ai_strategy_generated", "copilot_query", "broker_connected", "broker_disconnected",
    "safety_halt_triggered", "emergency_liquidation_triggered", "walkthrough_started", "walkthrough_step_viewed",
    "walkthrough_completed", "walkthrough_skipped", "indicator_added", "indicator_removed", "symbol_searched",
    "timeframe_changed", "cta_clicked", "account_deleted", "password_reset_requested", "risk_settings_updated",
    "error"};

bool analyticsServiceIsClientClosed(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const BackendException& e) {
    return e.kind() == BackendFailureKind::clientClosed;
  } catch (...) {
    return false;
  }
}

bool isErrorRow(const Json& row) { return row.is_object() && row.contains("severity"); }

const RowMapper<Json>& identityRow() {
  static const RowMapper<Json> mapper = [](const Json& row) { return row; };
  return mapper;
}

}  // namespace

std::string_view analyticsEventValue(AnalyticsEventType type) { return kEventValues[static_cast<std::size_t>(type)]; }

// ---------------------------------------------------------------------------------------------

void SharedPreferencesAnalyticsPersistenceDelegate::saveQueue(const std::vector<Json>& rows) {
  std::vector<std::string> texts;
  texts.reserve(rows.size());
  for (const auto& row : rows) texts.push_back(encodeJson(row));
  store_->setStringList(std::string(kQueueKey), texts);
}

std::vector<Json> SharedPreferencesAnalyticsPersistenceDelegate::loadQueue() {
  std::vector<Json> rows;
  const auto texts = store_->getStringList(std::string(kQueueKey));
  if (!texts) return rows;
  for (const auto& text : *texts) {
    Json row;
    try {
      row = decodeJson(text);
    } catch (const FormatException&) {
      continue;
    }
    if (row.is_object() && !row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

// ---------------------------------------------------------------------------------------------

AnalyticsService::AnalyticsService(SupabaseService& gateway, std::shared_ptr<AnalyticsPersistenceDelegate> persistenceDelegate,
                                   std::optional<std::string> visitorId, std::optional<std::string> defaultAppVersion,
                                   LogSink log)
    : gateway_(gateway), delegate_(std::move(persistenceDelegate)), visitorId_(std::move(visitorId)),
      appVersion_(std::move(defaultAppVersion)), log_(log ? std::move(log) : appLogSink()),
      alive_(std::make_shared<int>(0)) {}

AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::log(LogLevel level, std::string_view message, const std::optional<std::string>& error) const {
  log_(level, message, kAnalyticsServiceTag, error);
}

std::optional<std::string> AnalyticsService::currentUserId() const {
  const auto user = gateway_.repository().currentUser();
  if (!user || user->id.empty()) return std::nullopt;
  return user->id;
}

std::string AnalyticsService::visitorOrUnknown() const { return visitorId_.value_or(std::string(kUnknownVisitor)); }

std::string AnalyticsService::nowText() const { return gateway_.eventLoop().now().toUtc().toIso8601String(); }

Json AnalyticsService::normalizeEventForSchema(const Json& row) {
  Json out = row;
  Json metadata = out.contains("metadata") && out["metadata"].is_object() ? out["metadata"] : Json::object();
  for (auto key : kServiceKeys) {
    const std::string k(key);
    if (!out.contains(k)) continue;
    metadata[k] = out[k];
    out.erase(k);
  }
  out["metadata"] = std::move(metadata);
  return out;
}

void AnalyticsService::init(const std::string& visitorId, std::optional<std::string> appVersion, Done done) {
  visitorId_ = visitorId;
  if (appVersion) appVersion_ = std::move(appVersion);
  if (delegate_) {
    try {
      for (auto& row : delegate_->loadQueue()) queue_.push_back(std::move(row));
      if (!queue_.empty()) {
        while (queue_.size() > kMaxQueue) queue_.pop_front();
        log(LogLevel::info, "Loaded " + std::to_string(queue_.size()) + " offline events from disk. Syncing...");
        startSync();
      }
    } catch (const std::exception& e) {
      log(LogLevel::error, "Failed to load offline queue", errorText(e));
    }
  }
  finish(done);
}

void AnalyticsService::logEvent(AnalyticsEventType type, AnalyticsFeature feature, std::optional<int> latencyMs,
                                Json metadata, Done done) {
  UserActionDetails details;
  details.status = UserActionStatus::success;
  details.latencyMs = latencyMs;
  details.metadata = std::move(metadata);
  logUserAction(std::string(analyticsEventValue(type)), feature, std::move(details), std::move(done));
}

void AnalyticsService::logUserAction(const std::string& event, AnalyticsFeature feature, UserActionDetails details,
                                     Done done) {
  const auto userId = currentUserId();
  Json metadata = details.metadata.is_object() ? details.metadata : Json::object();
  if (details.injectedPayload && !details.injectedPayload->empty()) metadata["injected_data"] = *details.injectedPayload;
  if (details.errorDetails && !details.errorDetails->empty()) metadata["error_response"] = *details.errorDetails;
  metadata = SecretSanitizer::sanitizeMap(metadata);

  const std::string statusText(userActionStatusValue(details.status));
  Json row = Json::object();
  row["visitor_id"] = visitorOrUnknown();
  row["user_id"] = userId ? Json(*userId) : Json();
  row["event_type"] = event;
  row["feature"] = std::string(analyticsFeatureValue(feature));
  row["status"] = statusText;
  if (details.httpStatus) row["http_status"] = *details.httpStatus;
  if (details.latencyMs) row["latency_ms"] = *details.latencyMs;
  if (details.platform) row["platform"] = *details.platform;
  if (details.breakpoint) row["breakpoint"] = *details.breakpoint;
  if (const auto version = details.appVersion ? details.appVersion : appVersion_) row["app_version"] = *version;
  if (details.fingerprint) row["fingerprint"] = *details.fingerprint;
  row["metadata"] = std::move(metadata);
  row["created_at"] = nowText();
  Json normalized = normalizeEventForSchema(row);

  // The log tables take inserts only: nothing is read back.
  gateway_.insertWithoutReadBack(
      std::string(kActivityTable), normalized,
      [this, alive = std::weak_ptr<int>(alive_), event, statusText, userId, normalized, done](Outcome<std::vector<Json>> r) {
        if (!alive.lock()) return;
        if (r) {
          log(LogLevel::debug, "Logged " + event + " (" + statusText + ") for visitor: " + visitorOrUnknown() +
                                   ", user: " + userId.value_or("null"));
          if (!queue_.empty()) startSync();
        } else {
          if (analyticsServiceIsClientClosed(r.error())) {
            log(LogLevel::debug, "Teardown occurred while logging event (" + event + "). Queueing offline.");
          } else {
            log(LogLevel::warn, "Failed to log event (" + event + "). Queueing offline.", errorText(r.error()));
          }
          enqueue(normalized);
        }
        finish(done);
      });
}

void AnalyticsService::logError(const std::exception& error, Json metadata, Done done) {
  const std::string text = SecretSanitizer::sanitizeString(errorText(error));
  const std::string typeName = errorTypeName(error);
  const std::string key = typeName + "_" + text;
  const DateTime now = gateway_.eventLoop().now();
  std::erase_if(throttle_, [&](const auto& entry) { return now.difference(entry.second) > kThrottleWindow; });
  if (throttle_.contains(key)) {
    log(LogLevel::debug, "Throttling duplicate error (" + key + ")");
    return finish(done);
  }
  throttle_.insert_or_assign(key, now);

  Json row = Json::object();
  row["visitor_id"] = visitorOrUnknown();
  const auto userId = currentUserId();
  row["user_id"] = userId ? Json(*userId) : Json();
  row["severity"] = "ERROR";
  row["error_type"] = typeName;
  row["message"] = text;
  row["stack_trace"] = nullptr;
  row["feature"] = "system";
  row["platform"] = "unknown";
  if (appVersion_) row["app_version"] = *appVersion_;
  row["fingerprint"] = ErrorFingerprint::compute(error, std::nullopt).fingerprint;
  row["metadata"] = SecretSanitizer::sanitizeMap(metadata.is_object() ? metadata : Json::object());
  row["created_at"] = nowText();

  gateway_.insertWithoutReadBack(std::string(kErrorTable), row,
                        [this, alive = std::weak_ptr<int>(alive_), typeName, row, done](Outcome<std::vector<Json>> r) {
                          if (!alive.lock()) return;
                          if (r) {
                            log(LogLevel::debug, "Safely recorded ERROR error (" + typeName +
                                                     ") for visitor: " + visitorOrUnknown());
                            if (!queue_.empty()) startSync();
                          } else {
                            if (analyticsServiceIsClientClosed(r.error())) {
                              log(LogLevel::debug, "Teardown occurred while logging error. Queueing offline.");
                            } else {
                              log(LogLevel::warn, "Failed to log error to system_error_logs. Queueing offline.",
                                  errorText(r.error()));
                            }
                            enqueue(row);
                          }
                          finish(done);
                        });
}

void AnalyticsService::linkIdentity(Done done) {
  if (!visitorId_) return finish(done);
  Json params = Json::object();
  params["visitor_uuid"] = *visitorId_;
  gateway_.rpc<Json>(identityRow(), "link_visitor_to_user", params,
                     [this, alive = std::weak_ptr<int>(alive_), id = *visitorId_, done](Outcome<std::vector<Json>> r) {
                       if (!alive.lock()) return;
                       if (r) {
                         log(LogLevel::debug, "Linked visitor " + id + " to current authenticated user.");
                       } else {
                         log(LogLevel::error, "Failed to link visitor to user", errorText(r.error()));
                       }
                       finish(done);
                     });
}

void AnalyticsService::enqueue(Json row) {
  if (queue_.size() >= kMaxQueue) queue_.pop_front();
  queue_.push_back(std::move(row));
  persist("Persistence delegate failed to save queue");
}

void AnalyticsService::persist(const char* failureMessage) {
  if (!delegate_) return;
  std::vector<Json> rows(inFlight_.begin(), inFlight_.end());
  rows.insert(rows.end(), queue_.begin(), queue_.end());
  try {
    delegate_->saveQueue(rows);
  } catch (const std::exception& e) {
    log(LogLevel::error, failureMessage, errorText(e));
  }
}

void AnalyticsService::startSync() {
  if (syncing_ || queue_.empty()) return;
  syncing_ = true;
  syncNext(false);
}

void AnalyticsService::syncNext(bool sentSomething) {
  if (queue_.empty()) return finishSync(sentSomething);
  const bool errors = isErrorRow(queue_.front());
  const std::string table(errors ? kErrorTable : kActivityTable);
  const auto userId = currentUserId();
  inFlight_.clear();
  while (!queue_.empty() && inFlight_.size() < kBatchSize && isErrorRow(queue_.front()) == errors) {
    inFlight_.push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
  Json batch = Json::array();
  for (const auto& original : inFlight_) {
    Json row = original;
    if (userId && (!row.contains("user_id") || row["user_id"].is_null())) row["user_id"] = *userId;
    batch.push_back(errors ? std::move(row) : normalizeEventForSchema(row));
  }
  const std::size_t count = inFlight_.size();
  const Json data = count == 1 ? batch[0] : batch;
  gateway_.insertWithoutReadBack(
      table, data,
      [this, alive = std::weak_ptr<int>(alive_), table, count, sentSomething](Outcome<std::vector<Json>> r) {
        if (!alive.lock()) return;
        if (r) {
          log(LogLevel::debug, "Synced batch of " + std::to_string(count) + " offline item(s) (" + table + ")");
          inFlight_.clear();
          return syncNext(true);
        }
        if (analyticsServiceIsClientClosed(r.error())) {
          log(LogLevel::debug, "Sync interrupted by client teardown for batch of " + std::to_string(count) +
                                   " item(s) (" + table + "). Re-queueing.");
        } else {
          log(LogLevel::warn, "Sync failed for batch of " + std::to_string(count) + " item(s) (" + table + "). Re-queueing.",
              errorText(r.error()));
        }
        for (auto it = inFlight_.rbegin(); it != inFlight_.rend(); ++it) queue_.push_front(std::move(*it));
        inFlight_.clear();
        finishSync(sentSomething);
      });
}

void AnalyticsService::finishSync(bool sentSomething) {
  syncing_ = false;
  if (sentSomething) persist("Failed to persist remaining queue after sync");
}

}  // namespace zedevid
