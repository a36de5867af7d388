/*
 * Turns each non-null published error into an error record and then an event; the listener holds
 * the telemetry by reference, so it must outlive the returned subscription.
 */
#include "app/core/network/error_stream_telemetry.h"

#include <nlohmann/json.hpp>

namespace zedevid {

Subscription forwardPublishedErrors(ErrorStream& errors, ErrorTelemetry& telemetry) {
  return errors.listen([&telemetry](const AppExceptionPtr& error) {
    if (!error) return;
    telemetry.logError(*error, Json{{"source", "errorStreamProvider"}});
    telemetry.logEvent(AnalyticsEventType::error, AnalyticsFeature::system,
                       Json{{"message", error->toString()}, {"error_type", error->typeName()}});
  });
}

}  // namespace zedevid
