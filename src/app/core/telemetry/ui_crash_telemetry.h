#pragma once

// Crash reports of one window: errors caught while a screen is built or painted, uncaught errors
// of the loop, failing state-container entries and failed user operations. Noise from a closing
// window or a closed client is dropped; every other report gets a fingerprint, a feature guessed
// from its text, the window's size class, breadcrumbs and the time since the first report, and
// passes one burst limiter (15 in 30 seconds, one per fingerprint in 15 seconds) shared by all
// kinds. No report throws; the analytics write is not waited for.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/theme/responsive.h"
#include "app/core/network/api_interceptors.h"
#include "app/core/state/provider_container.h"
#include "domain/telemetry/breadcrumb_tracker.h"
#include "domain/telemetry/crash_burst_limiter.h"
#include "domain/telemetry/error_fingerprint.h"

namespace zedevid {

struct ToolkitErrorDetails {
  std::string error;
  std::optional<std::string> stack;
  std::string library = "Qt";
  std::optional<std::string> context;
  std::string description;
};

class UiCrashTelemetry {
 public:
  static constexpr std::size_t kMaxStack = 3000;

  // `analytics`: where reports go, when present; `windowWidth`: the logical width of the window.
  UiCrashTelemetry(std::function<ApiTelemetry*()> analytics, std::function<DateTime()> clock,
                   std::string appVersion, std::function<std::optional<double>()> windowWidth = nullptr);

  void reportToolkitError(const ToolkitErrorDetails& details);
  void reportPlatformError(const std::string& error, const std::optional<std::string>& stack);
  void reportProviderError(const std::string& name, const std::string& error, const std::optional<std::string>& stack);
  void reportOperationalError(const std::string& action, const std::string& error, AnalyticsFeature feature,
                              const Json& extraDetails = Json::object(), const std::optional<std::string>& stack = {});

  static bool isTransientTeardownError(std::string_view error, const std::optional<std::string>& stack = {});
  static bool isLayoutOnlyError(std::string_view error);
  static AnalyticsFeature detectFeature(std::string_view text);
  // The stack as sent: cut to 3000 characters followed by "... [TRUNCATED]".
  static std::string cutStack(const std::optional<std::string>& stack);

  BreadcrumbTracker& breadcrumbs() { return breadcrumbs_; }

 private:
  // The common steps: limiter, details, the write. `build` adds the report's own keys in order.
  void dispatch(const std::string& eventType, AnalyticsFeature feature, const std::string& error,
                const std::optional<std::string>& stack, const std::string& suppressionLine, const std::string& dispatchLine,
                const std::function<void(Json& details, const ErrorFingerprint& fp)>& head,
                const std::function<void(Json& details)>& tail);

  std::function<ApiTelemetry*()> analytics_;
  std::function<DateTime()> clock_;
  std::string appVersion_;
  std::function<std::optional<double>()> windowWidth_;
  CrashBurstLimiter limiter_;
  BreadcrumbTracker breadcrumbs_;
  std::optional<DateTime> sessionStart_;
};

// Reports failing state-container entries, except network and sign-in failures, which their
// screens already show.
class TelemetryProviderObserver final : public ProviderObserver {
 public:
  explicit TelemetryProviderObserver(UiCrashTelemetry& telemetry) : telemetry_(telemetry) {}
  void providerDidFail(std::string_view name, const std::exception_ptr& error) override;

 private:
  UiCrashTelemetry& telemetry_;
};

}  // namespace zedevid
