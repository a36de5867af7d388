#pragma once

// What users do and what goes wrong, as rows of "user_activity_logs" and "system_error_logs".
// Metadata is redacted before it leaves the program. Rows that cannot be sent wait in an offline
// queue of at most 250 entries, oldest first, mirrored to a persistence delegate so that it
// survives restarts, and are sent in batches once a later row gets through. No operation fails
// to its caller.

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"
#include "domain/core/json_fwd.h"
#include <nlohmann/json.hpp>
#include "domain/services/supabase_service.h"

namespace zedevid {

class PreferencesStore;

enum class AnalyticsEventType {
  login, signup, logout, pageView, backtestRun, orderPlaced, strategyCreated, strategyEdited, strategyActivated,
  strategyDeactivated, strategyDeleted, strategyDuplicated, pineScriptImported, youtubeImported, aiStrategyGenerated,
  copilotQuery, brokerConnected, brokerDisconnected, safetyHaltTriggered, emergencyLiquidationTriggered,
  walkthroughStarted, walkthroughStepViewed, walkthroughCompleted, walkthroughSkipped, indicatorAdded,
  indicatorRemoved, symbolSearched, timeframeChanged, ctaClicked, accountDeleted, passwordResetRequested,
  riskSettingsUpdated, error,
};

template <>
struct EnumTraits<AnalyticsEventType> {
  static constexpr std::string_view typeName = "AnalyticsEventType";
  static constexpr std::array<std::string_view, 33> names{
      "login", "signup", "logout", "pageView", "backtestRun", "orderPlaced", "strategyCreated", "strategyEdited",
      "strategyActivated", "strategyDeactivated", "strategyDeleted", "strategyDuplicated", "pineScriptImported",
      "youtubeImported", "aiStrategyGenerated", "copilotQuery", "brokerConnected", "brokerDisconnected",
      "safetyHaltTriggered", "emergencyLiquidationTriggered", "walkthroughStarted", "walkthroughStepViewed",
      "walkthroughCompleted", "walkthroughSkipped", "indicatorAdded", "indicatorRemoved", "symbolSearched",
      "timeframeChanged", "ctaClicked", "accountDeleted", "passwordResetRequested", "riskSettingsUpdated", "error"};
};

// The text written to the column event_type ("page_view").
std::string_view analyticsEventValue(AnalyticsEventType type);

enum class AnalyticsFeature {
  auth, backtester, copilot, system, navigation, broker, strategies, dashboard, responsive, onboarding, runner,
};

template <>
struct EnumTraits<AnalyticsFeature> {
  static constexpr std::string_view typeName = "AnalyticsFeature";
  static constexpr std::array<std::string_view, 11> names{"auth",       "backtester", "copilot",    "system",
                                                          "navigation", "broker",     "strategies", "dashboard",
                                                          "responsive", "onboarding", "runner"};
};

// The text written to the column feature: the value's name.
inline std::string_view analyticsFeatureValue(AnalyticsFeature feature) { return enumName(feature); }

enum class UserActionStatus { success, failed, offline };

template <>
struct EnumTraits<UserActionStatus> {
  static constexpr std::string_view typeName = "UserActionStatus";
  static constexpr std::array<std::string_view, 3> names{"success", "failed", "offline"};
};

inline std::string_view userActionStatusValue(UserActionStatus status) { return enumName(status); }

// Where the offline queue is kept between runs.
class AnalyticsPersistenceDelegate {
 public:
  virtual ~AnalyticsPersistenceDelegate() = default;
  // Stores the whole queue, replacing what was stored; a failure is thrown.
  virtual void saveQueue(const std::vector<Json>& rows) = 0;
  virtual std::vector<Json> loadQueue() = 0;
};

// The queue as a list of JSON texts under the preferences key "ov_offline_analytics_queue".
class SharedPreferencesAnalyticsPersistenceDelegate final : public AnalyticsPersistenceDelegate {
 public:
  static constexpr std::string_view kQueueKey = "ov_offline_analytics_queue";

  explicit SharedPreferencesAnalyticsPersistenceDelegate(std::shared_ptr<PreferencesStore> store)
      : store_(std::move(store)) {}

  void saveQueue(const std::vector<Json>& rows) override;
  // Texts that do not decode to an object, and empty objects, are dropped; the order stays.
  std::vector<Json> loadQueue() override;

 private:
  std::shared_ptr<PreferencesStore> store_;
};

// The optional parts of a user action.
struct UserActionDetails {
  UserActionStatus status = UserActionStatus::success;
  std::optional<int> httpStatus;
  std::optional<int> latencyMs;
  std::optional<std::string> platform;
  std::optional<std::string> breakpoint;  // the text of the screen's responsive size class
  std::optional<std::string> appVersion;  // the service's version when absent
  std::optional<std::string> fingerprint;
  Json metadata = Json::object();
  std::optional<Json> injectedPayload;
  std::optional<Json> errorDetails;
};

class AnalyticsService {
 public:
  static constexpr std::size_t kMaxQueue = 250;
  static constexpr std::size_t kBatchSize = 25;
  static constexpr std::string_view kActivityTable = "user_activity_logs";
  static constexpr std::string_view kErrorTable = "system_error_logs";
  static constexpr std::string_view kUnknownVisitor = "00000000-0000-0000-0000-000000000000";

  using Done = std::function<void()>;

  AnalyticsService(SupabaseService& gateway, std::shared_ptr<AnalyticsPersistenceDelegate> persistenceDelegate = nullptr,
                   std::optional<std::string> visitorId = std::nullopt,
                   std::optional<std::string> defaultAppVersion = std::nullopt, LogSink log = appLogSink());
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // Sets the visitor and version, loads the stored queue and starts a sync.
  void init(const std::string& visitorId, std::optional<std::string> appVersion = std::nullopt, Done done = nullptr);
  void logEvent(AnalyticsEventType type, AnalyticsFeature feature, std::optional<int> latencyMs = std::nullopt,
                Json metadata = Json::object(), Done done = nullptr);
  void logUserAction(const std::string& event, AnalyticsFeature feature, UserActionDetails details = {},
                     Done done = nullptr);
  // Completes when the report is sent, queued or throttled (the same error within 5 seconds).
  void logError(const std::exception& error, Json metadata = Json::object(), Done done = nullptr);
  // Attaches the visitor's earlier rows to the signed-in user.
  void linkIdentity(Done done = nullptr);

  const std::deque<Json>& offlineQueue() const { return queue_; }
  bool isSyncing() const { return syncing_; }
  const std::optional<std::string>& visitorId() const { return visitorId_; }
  const std::optional<std::string>& appVersion() const { return appVersion_; }

  // Moves the seven service keys from the top of an activity row into its metadata.
  static Json normalizeEventForSchema(const Json& row);

 private:
  void enqueue(Json row);
  void startSync();
  void syncNext(bool sentSomething);
  void finishSync(bool sentSomething);
  void persist(const char* failureMessage);
  std::optional<std::string> currentUserId() const;
  std::string visitorOrUnknown() const;
  std::string nowText() const;
  void log(LogLevel level, std::string_view message, const std::optional<std::string>& error = std::nullopt) const;
  static void finish(const Done& done) {
    if (done) done();
  }

  SupabaseService& gateway_;
  std::shared_ptr<AnalyticsPersistenceDelegate> delegate_;
  std::optional<std::string> visitorId_;
  std::optional<std::string> appVersion_;
  LogSink log_;
  std::deque<Json> queue_;
  // The batch being sent: still part of what is stored, so that a crash mid-sync loses nothing.
  std::vector<Json> inFlight_;
  std::map<std::string, DateTime> throttle_;
  bool syncing_ = false;
  std::shared_ptr<int> alive_;
};

}  // namespace zedevid
