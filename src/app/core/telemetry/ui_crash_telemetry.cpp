/*
 * The four report methods turn an error into a call of dispatch, which fingerprints it, asks the
 * burst limiter, assembles the JSON details and hands them to the analytics sink. Each method
 * supplies a head callback for its own keys, and operational errors add a tail for the caller's
 * extras. Limiter, breadcrumbs and session start are shared by all kinds, so a burst of one kind
 * can hold back another. TelemetryProviderObserver feeds failing providers into the same path
 * after removing expected failures.
 */
#include "app/core/telemetry/ui_crash_telemetry.h"

#include "app/core/device/host_platform.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <nlohmann/json.hpp>

#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"
#include "domain/telemetry/error_fingerprint.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

constexpr std::string_view kUiCrashTelemetryTag = "UiCrashTelemetry";

}  // namespace

// limiter_ is built from the member clock_ because the parameter has already been moved from; this
// needs clock_ to stay declared before limiter_ in the class. The clock must be callable, while
// analytics and windowWidth may be empty.
UiCrashTelemetry::UiCrashTelemetry(std::function<ApiTelemetry*()> analytics, std::function<DateTime()> clock,
                                   std::string appVersion, std::function<std::optional<double>()> windowWidth)
    : analytics_(std::move(analytics)),
      clock_(std::move(clock)),
      appVersion_(std::move(appVersion)),
      windowWidth_(std::move(windowWidth)),
      limiter_(clock_) {}

// Error and stack are joined so that a marker in either one is enough. The match is
// case-sensitive, unlike the one in isLayoutOnlyError, so the markers must keep the exact spelling
// of the messages.
bool UiCrashTelemetry::isTransientTeardownError(std::string_view error, const std::optional<std::string>& stack) {
  const std::string text = std::string(error) + " " + stack.value_or("");
  // A closed backend client, a read through a closed subscription, a widget painted after its
  // window went away.
  static const std::array<std::string_view, 4> markers{"Client is already closed", "on a subscription that was closed",
                                                       "QPainter::begin: Paint device returned engine == 0",
                                                       "Paint device returned engine"};
  return std::any_of(markers.begin(), markers.end(), [&](std::string_view m) { return contains(text, m); });
}

bool UiCrashTelemetry::isLayoutOnlyError(std::string_view error) {
  // Both sides are lowered, the shared constant included, so "Bottom Overflowed by 12 pixels"
  // matches whatever its case.
  const std::string l = toLowerAscii(error);
  return contains(l, toLowerAscii(ErrorFingerprint::kLayoutOverflowReport)) || contains(l, "overflowed by") ||
         contains(l, "bottom overflowed") || contains(l, "right overflowed");
}

// The first matching group wins, so the order of the tests is part of the result: "Backtest order
// failed" gives backtester, because that test comes before the one for "order". Text without a
// known word falls to system.
AnalyticsFeature UiCrashTelemetry::detectFeature(std::string_view text) {
  const std::string l = toLowerAscii(text);
  if (contains(l, "strategy") || contains(l, "strategies")) return AnalyticsFeature::strategies;
  if (contains(l, "backtest")) return AnalyticsFeature::backtester;
  if (contains(l, "auth") || contains(l, "login") || contains(l, "session")) return AnalyticsFeature::auth;
  if (contains(l, "copilot") || contains(l, "ai_") || contains(l, "gemini")) return AnalyticsFeature::copilot;
  if (contains(l, "broker") || contains(l, "order") || contains(l, "tick")) return AnalyticsFeature::broker;
  if (contains(l, "qboxlayout") || contains(l, "overflow") || contains(l, "layout")) return AnalyticsFeature::responsive;
  return AnalyticsFeature::system;
}

std::string UiCrashTelemetry::cutStack(const std::optional<std::string>& stack) {
  if (!stack) return "";
  // Exactly 3000 bytes pass unchanged; a stack of 5000 becomes 3000 plus the 15 of the marker,
  // 3015 in all, so the result can exceed kMaxStack.
  if (stack->size() <= kMaxStack) return *stack;
  return stack->substr(0, kMaxStack) + "... [TRUNCATED]";
}

// An empty suppressionLine or dispatchLine turns that log line off. head must be callable, while
// tail may be null. Both run before dispatch returns, which is why callers can pass lambdas that
// capture their arguments by reference.
void UiCrashTelemetry::dispatch(const std::string& eventType, AnalyticsFeature feature, const std::string& error,
                                const std::optional<std::string>& stack, const std::string& suppressionLine,
                                const std::string& dispatchLine,
                                const std::function<void(Json&, const ErrorFingerprint&)>& head,
                                const std::function<void(Json&)>& tail) {
  // Computed from the full stack, before cutStack shortens the copy that is sent.
  const ErrorFingerprint fp = ErrorFingerprint::compute("Error", error, stack);
  // The limiter is asked before the sink is looked up, so a report that finds no sink has still
  // been put to it.
  const auto decision = limiter_.shouldDispatch(fp.fingerprint);
  if (!decision.maySend) {
    if (!suppressionLine.empty()) AppLog::d(suppressionLine + " (" + fp.fingerprint + ")", kUiCrashTelemetryTag);
    return;
  }
  if (!dispatchLine.empty()) AppLog::e(dispatchLine + " [" + fp.fingerprint + "]: " + error, kUiCrashTelemetryTag, stack);
  const auto crumbs = breadcrumbs_.getBreadcrumbsJson();
  // The session starts with the first report the limiter lets through, not with construction, so
  // that report carries an uptime of about 0 seconds.
  if (!sessionStart_) sessionStart_ = clock_();
  const auto uptime = clock_().difference(*sessionStart_).count() / 1'000'000;

  // Json keeps its keys in insertion order: the report's own keys first, the common tail after.
  Json details = Json::object();
  head(details, fp);
  if (!crumbs.empty()) details["breadcrumbs"] = Json(crumbs);
  details["session_uptime_seconds"] = uptime;
  // Tells how many reports were held back before this one; the key is left out when there were
  // none.
  if (decision.suppressedCount > 0) details["suppressed_burst_count"] = decision.suppressedCount;
  if (tail) tail(details);

  // Looked up for each report, so the sink may come and go during the window's life. Without one,
  // the log line above is all that remains.
  ApiTelemetry* analytics = analytics_ ? analytics_() : nullptr;
  if (analytics == nullptr) return;
  UserActionDetails d;
  d.status = UserActionStatus::failed;
  d.platform = std::string(telemetryPlatformName());
  d.breakpoint = std::string(breakpointName(responsiveBreakpointForWidth(windowWidth_ ? windowWidth_() : std::nullopt)));
  d.appVersion = appVersion_;
  d.fingerprint = fp.fingerprint;
  d.errorDetails = std::move(details);
  analytics->logUserAction(eventType, feature, std::move(d));
}

namespace {
// The first keys of every report, after those the report puts before them.
void common(Json& d, const std::string& error, const ErrorFingerprint& fp, const std::optional<std::string>& stack) {
  d["error"] = error;
  d["fingerprint"] = fp.fingerprint;
  d["title"] = fp.title;
  if (fp.culprit) d["culprit"] = *fp.culprit;
  (void)stack;
}
}  // namespace

void UiCrashTelemetry::reportToolkitError(const ToolkitErrorDetails& x) {
  try {
    if (isTransientTeardownError(x.error, x.stack) || isTransientTeardownError(x.description)) return;
    // Returning here, before dispatch, keeps layout trouble from using up the limiter's allowance
    // for real crashes.
    if (isLayoutOnlyError(x.error)) return;
    const AnalyticsFeature feature =
        detectFeature(x.context.value_or("") + " " + x.library + " " + x.error + " " + x.stack.value_or(""));
    // The library name becomes part of the event type: the default "Qt" gives
    // "qt_ui_render_error".
    dispatch(
        toLowerAscii(x.library) + "_ui_render_error", feature, x.error, x.stack,
        "Suppressed " + x.library + " UI render crash burst", "UI Render Crash",
        [&](Json& d, const ErrorFingerprint& fp) {
          common(d, x.error, fp, x.stack);
          if (x.context && !x.context->empty()) d["context"] = *x.context;
          if (!x.library.empty()) d["library"] = x.library;
          if (x.stack && !x.stack->empty()) d["stack"] = cutStack(x.stack);
        },
        nullptr);
  } catch (const std::exception& e) {
    AppLog::e("Failed to report " + x.library + " UI crash to analytics: " + e.what(), kUiCrashTelemetryTag);
  }
}

void UiCrashTelemetry::reportPlatformError(const std::string& error, const std::optional<std::string>& stack) {
  try {
    if (isTransientTeardownError(error, stack)) return;
    dispatch(
        "platform_uncaught_error", detectFeature(error + " " + stack.value_or("")), error, stack,
        "Suppressed platform error burst", "Platform Error",
        [&](Json& d, const ErrorFingerprint& fp) {
          common(d, error, fp, stack);
          if (stack && !stack->empty()) d["stack"] = cutStack(stack);
          d["uncaught_async"] = true;
        },
        nullptr);
  } catch (const std::exception& e) {
    AppLog::e(std::string("Failed to report platform error to analytics: ") + e.what(), kUiCrashTelemetryTag);
  }
}

void UiCrashTelemetry::reportProviderError(const std::string& name, const std::string& error,
                                           const std::optional<std::string>& stack) {
  try {
    // Logged ahead of the limiter, so suppressed failures appear in the log too; the empty
    // dispatchLine below avoids a second line for those that pass.
    AppLog::e("Provider error reported: " + name + ", error: " + error, kUiCrashTelemetryTag);
    dispatch(
        "provider_error", detectFeature(name + " " + error + " " + stack.value_or("")), error, stack,
        "Suppressed provider error burst", "",
        [&](Json& d, const ErrorFingerprint& fp) {
          d["provider"] = name;
          common(d, error, fp, stack);
          if (stack && !stack->empty()) d["stack"] = cutStack(stack);
          d["providercontainer_provider_failure"] = true;
        },
        nullptr);
  } catch (const std::exception& e) {
    AppLog::e(std::string("Failed to report provider error to analytics: ") + e.what(), kUiCrashTelemetryTag);
  }
}

void UiCrashTelemetry::reportOperationalError(const std::string& action, const std::string& error,
                                              AnalyticsFeature feature, const Json& extraDetails,
                                              const std::optional<std::string>& stack) {
  try {
    // Both log lines are empty, so neither a suppressed nor a sent operational error is logged by
    // dispatch.
    dispatch(
        "operational_error", feature, error, stack, "", "",
        [&](Json& d, const ErrorFingerprint& fp) {
          d["action"] = action;
          common(d, error, fp, stack);
          if (stack && !stack->empty()) d["stack"] = cutStack(stack);
        },
        [&](Json& d) {
          if (extraDetails.is_object()) {
            // Runs after the common keys are set, so an extra named "error" or "breadcrumbs"
            // replaces that value. Extras that are not a JSON object are ignored.
            for (const auto& [k, v] : extraDetails.items()) d[k] = v;
          }
        });
  } catch (const std::exception& e) {
    AppLog::e(std::string("Failed to report operational error to analytics: ") + e.what(), kUiCrashTelemetryTag);
  }
}

void TelemetryProviderObserver::providerDidFail(std::string_view name, const std::exception_ptr& error) {
  const std::string text = errorText(error);
  const std::string l = toLowerAscii(text);
  // Entries must be lower case, since they are searched for in the lowered text.
  static const std::array<std::string_view, 14> ignored{
      "socketexception", "failed host lookup", "connection refused", "network is unreachable",
      "invalid login credentials", "invalid_credentials", "authexception", "user not found", "email already in use",
      "email_exists", "email not confirmed", "user already registered", "signup", "disposed"};
  if (std::any_of(ignored.begin(), ignored.end(), [&](std::string_view m) { return contains(l, m); })) return;
  // The text goes on in its original case, and without a stack the report has no "stack" key.
  telemetry_.reportProviderError(std::string(name), text, std::nullopt);
}

}  // namespace zedevid
