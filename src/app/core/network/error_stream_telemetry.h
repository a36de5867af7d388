#pragma once

// Every error that the HTTP client publishes becomes two telemetry records: an error record with
// the source "errorStreamProvider", and an event of type error for the feature system with the
// error's text and type name.

#include <exception>
#include <string>

#include "app/core/network/http_service.h"
#include "domain/telemetry/analytics_service.h"

namespace zedevid {

// The two analytics calls the wiring makes; the analytics service behind `AnalyticsErrorTelemetry`.
class ErrorTelemetry {
 public:
  virtual ~ErrorTelemetry() = default;
  virtual void logError(const std::exception& error, Json metadata) = 0;
  virtual void logEvent(AnalyticsEventType type, AnalyticsFeature feature, Json metadata) = 0;
};

class AnalyticsErrorTelemetry final : public ErrorTelemetry {
 public:
  explicit AnalyticsErrorTelemetry(AnalyticsService& analytics) : analytics_(analytics) {}
  void logError(const std::exception& error, Json metadata) override { analytics_.logError(error, std::move(metadata)); }
  void logEvent(AnalyticsEventType type, AnalyticsFeature feature, Json metadata) override {
    analytics_.logEvent(type, feature, std::nullopt, std::move(metadata));
  }

 private:
  AnalyticsService& analytics_;
};

// Listens to `errors` until the returned subscription ends.
[[nodiscard]] Subscription forwardPublishedErrors(ErrorStream& errors, ErrorTelemetry& telemetry);

}  // namespace zedevid
