/*
 * An uncaught error first passes the teardown filter of UiCrashTelemetry. Noise ends there; the
 * rest is logged before a report is tried, so the log line does not depend on a backend client.
 * Reporting then needs both a client and a telemetry object. Separately, replacementFor picks what
 * to draw from the error's texts and the flag that BuildingErrorScreen holds while it lives.
 */
#include "app/core/telemetry/global_error_handlers.h"

#include <cstdio>

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kGlobalErrorHandlersTag = "Main";
}

GlobalErrorHandlers::GlobalErrorHandlers(UiCrashTelemetry* telemetry, std::function<bool()> hasBackendClient)
    : telemetry_(telemetry), hasBackendClient_(std::move(hasBackendClient)) {}

// Asked anew for each error that gets this far, so a client that appears later is used. An empty
// callback, or one that throws, counts as no client.
bool GlobalErrorHandlers::hasClient() const {
  try {
    return hasBackendClient_ && hasBackendClient_();
  } catch (...) {
    return false;
  }
}

void GlobalErrorHandlers::onToolkitError(const ToolkitErrorDetails& details) {
  try {
    // The description is tested on its own because it can carry a marker that error and stack
    // lack.
    if (UiCrashTelemetry::isTransientTeardownError(details.error, details.stack) ||
        UiCrashTelemetry::isTransientTeardownError(details.description)) {
      return;
    }
    // The toolkit's own presentation: a dump on the console.
    std::fprintf(stderr, "%s\n", (details.description.empty() ? details.error : details.description).c_str());
    AppLog::e("Uncaught " + details.library + " error: " + details.error, kGlobalErrorHandlersTag, details.error, details.stack);
    if (!hasClient() || telemetry_ == nullptr) return;
    try {
      // reportToolkitError drops layout-only errors itself, so such an error is logged above but
      // not sent.
      telemetry_->reportToolkitError(details);
    } catch (const std::exception& e) {
      AppLog::w("Failed to report " + details.library + " error to analytics: " + e.what(), kGlobalErrorHandlersTag);
    }
  } catch (...) {
    // A handler never throws: the error it handles is already the problem.
  }
}

bool GlobalErrorHandlers::onPlatformError(const std::string& error, const std::optional<std::string>& stack) {
  try {
    if (UiCrashTelemetry::isTransientTeardownError(error, stack)) return true;
    AppLog::e("Uncaught platform error: " + error, kGlobalErrorHandlersTag, error, stack);
    if (!hasClient() || telemetry_ == nullptr) return true;
    try {
      telemetry_->reportPlatformError(error, stack);
    } catch (const std::exception& e) {
      AppLog::w(std::string("Failed to report Platform error to analytics: ") + e.what(), kGlobalErrorHandlersTag);
    }
  } catch (...) {
  }
  return true;
}

ErrorReplacement GlobalErrorHandlers::replacementFor(const std::string& error, const std::optional<std::string>& stack,
                                                     const std::string& description) const {
  // Noise is sorted out before the recursion checks, so an overflow inside the incident page draws
  // an empty box, not the placeholder.
  if (UiCrashTelemetry::isLayoutOnlyError(error)) return ErrorReplacement::emptyBox;
  if (UiCrashTelemetry::isTransientTeardownError(error, stack) || UiCrashTelemetry::isTransientTeardownError(description)) {
    return ErrorReplacement::emptyBox;
  }
  if (buildingErrorScreen_) return ErrorReplacement::fatalPlaceholder;
  // The flag covers only the guard's lifetime; a stack that names the incident page catches its
  // failures outside that span.
  if (stack && stack->find("BlockingErrorScreen") != std::string::npos) return ErrorReplacement::fatalPlaceholder;
  return ErrorReplacement::blockingErrorScreen;
}

}  // namespace zedevid
