#pragma once

// What a window does with an error nobody caught: one handler for errors the toolkit meets while
// building, laying out or painting a screen, one for errors that escape a task of the window's
// loop, and the choice of what is drawn in place of a page that failed to build. Noise from a
// closing window or a closed client is dropped; everything else is logged and, with a backend
// client, reported through the window's crash telemetry. No handler throws.

#include <functional>
#include <optional>
#include <string>

#include "app/core/telemetry/ui_crash_telemetry.h"

namespace zedevid {

enum class ErrorReplacement {
  // An empty box of size zero: layout trouble and teardown noise draw nothing.
  emptyBox,
  // The dark "Fatal error occurred." box: the incident page itself failed.
  fatalPlaceholder,
  // The calm incident page holding the error.
  blockingErrorScreen,
};

class GlobalErrorHandlers {
 public:
  static constexpr std::string_view kFatalText = "Fatal error occurred.";
  static constexpr unsigned kFatalBackground = 0xFF0B0E14;

  // `telemetry` may be absent (the handlers then only log); `hasBackendClient` tells whether the
  // gateway has a client to report through.
  GlobalErrorHandlers(UiCrashTelemetry* telemetry, std::function<bool()> hasBackendClient);

  void onToolkitError(const ToolkitErrorDetails& details);
  // Always answers that the error was handled: no error of the loop is fatal.
  bool onPlatformError(const std::string& error, const std::optional<std::string>& stack);
  ErrorReplacement replacementFor(const std::string& error, const std::optional<std::string>& stack,
                                  const std::string& description) const;

  // Set while the incident page is being built, so that a failure inside it draws the placeholder
  // instead of recursing.
  bool isBuildingErrorScreen() const { return buildingErrorScreen_; }
  class BuildingErrorScreen {
   public:
    explicit BuildingErrorScreen(GlobalErrorHandlers& handlers) : handlers_(handlers) { handlers_.buildingErrorScreen_ = true; }
    ~BuildingErrorScreen() { handlers_.buildingErrorScreen_ = false; }
    BuildingErrorScreen(const BuildingErrorScreen&) = delete;
    BuildingErrorScreen& operator=(const BuildingErrorScreen&) = delete;

   private:
    GlobalErrorHandlers& handlers_;
  };

  UiCrashTelemetry* telemetry() const { return telemetry_; }

 private:
  bool hasClient() const;

  UiCrashTelemetry* telemetry_;
  std::function<bool()> hasBackendClient_;
  bool buildingErrorScreen_ = false;
};

}  // namespace zedevid
