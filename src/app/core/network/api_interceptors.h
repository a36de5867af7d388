#pragma once

// The interceptors of the HTTP client, and the first of them, `OVAPIInterceptors`: it stamps every
// request with its start time, a request id and (for methods that change data) an idempotency key,
// refuses addresses that are relative or name the retired backend, and records one telemetry event
// per attempt: a success with latency and record count, a failure with the redacted request and
// error body, or an offline event. Polling paths send at most one success per 120 seconds and no
// failures. Telemetry never changes a request's outcome: its failures are logged and dropped.
//
// Everything that leaves through telemetry or a log line is redacted first: keys that name a
// password, key, token or secret lose their values at any depth, query values included, and error
// bodies are cut to 4000 characters.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/theme/responsive.h"
#include "app/core/network/http_request.h"
#include "domain/core/date_time.h"
#include "domain/telemetry/analytics_service.h"

namespace zedevid {

class HttpInterceptor {
 public:
  virtual ~HttpInterceptor() = default;
  // Before the request leaves; a returned error refuses it (no response step follows).
  virtual std::optional<HttpTransportError> onRequest(HttpRequestContext& request) = 0;
  virtual void onResponse(const HttpRequestContext& request, const HttpResponse& response) = 0;
  // May put an error of the family in place of the transport failure (`setAppException`).
  virtual void onError(const HttpRequestContext& request, HttpTransportError& error) = 0;
};

// Where request telemetry goes; the analytics service behind `AnalyticsApiTelemetry`.
class ApiTelemetry {
 public:
  virtual ~ApiTelemetry() = default;
  virtual void logUserAction(const std::string& event, AnalyticsFeature feature, UserActionDetails details) = 0;
};

class AnalyticsApiTelemetry final : public ApiTelemetry {
 public:
  explicit AnalyticsApiTelemetry(AnalyticsService& analytics) : analytics_(analytics) {}
  void logUserAction(const std::string& event, AnalyticsFeature feature, UserActionDetails details) override {
    analytics_.logUserAction(event, feature, std::move(details));
  }

 private:
  AnalyticsService& analytics_;
};

// Redaction and extraction for request telemetry.
namespace api_redaction {
inline constexpr std::string_view kRedacted = "[REDACTED]";
inline constexpr std::size_t kMaxErrorBody = 4000;
// Lists and maps nested deeper than this are redacted whole.
inline constexpr std::size_t kMaxRedactionDepth = 64;
// Lower case, letters and digits only, then a search for the sensitive names.
bool isSensitiveKey(std::string_view key);
// Maps by key, lists item by item, down to `kMaxRedactionDepth`; texts pass the free-text sanitizer.
Json sanitizeData(const Json& value);
std::optional<Json> safeExtractPayload(const std::optional<Json>& value);
// A JSON body is redacted (and cut when its text exceeds the limit); text is redacted and cut;
// a binary body becomes its size.
std::optional<Json> safeExtractErrorResponse(const std::optional<HttpResponse>& response);
// The query parameters as a redacted map.
Json sanitizeQuery(const QueryParameters& query);
// The address for log lines, with the values of sensitive query parameters redacted.
std::string redactedUri(const HttpRequestContext& request);
}  // namespace api_redaction

struct ApiInterceptorSettings {
  // Host fragments of the retired backend, refused in any letter case.
  std::vector<std::string> retiredHostFragments{"legacy-api.zedevid.app", "zedevid-server.cloudhost.net"};
  // The logical width of the window, absent without one.
  std::function<std::optional<double>()> windowWidth;
  // Shows the reassuring notice after a server error.
  std::function<void()> showReassuringNotice;
};

class OVAPIInterceptors final : public HttpInterceptor {
 public:
  static constexpr Duration kPollingThrottle = seconds(120);

  OVAPIInterceptors(std::function<ApiTelemetry*()> analyticsService, std::function<DateTime()> clock,
                    ApiInterceptorSettings settings = {});

  std::optional<HttpTransportError> onRequest(HttpRequestContext& request) override;
  void onResponse(const HttpRequestContext& request, const HttpResponse& response) override;
  void onError(const HttpRequestContext& request, HttpTransportError& error) override;

  bool isExternalPath(std::string_view path) const;
  static AnalyticsFeature resolveFeature(std::string_view path);
  static bool isHighFrequencyPolling(std::string_view path);
  bool shouldThrottleSuccess(const std::string& path);
  static bool isNetworkOffline(const HttpTransportError& error);
  ResponsiveBreakpoint currentBreakpoint() const;

 private:
  std::optional<int> latencyMs(const HttpRequestContext& request) const;

  std::function<ApiTelemetry*()> analyticsService_;
  std::function<DateTime()> clock_;
  ApiInterceptorSettings settings_;
  std::map<std::string, DateTime> lastSuccessTelemetry_;
};

}  // namespace zedevid
