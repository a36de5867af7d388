/*
 * Prepares outgoing HTTP requests, refuses those without an acceptable absolute address, and turns
 * outcomes into redacted telemetry. `onRequest` must run first on the same context, since the
 * later steps subtract the start time it leaves in `extra` to get the latency. Success and failure
 * have separate handlers that share the feature, breakpoint and polling helpers. The redaction
 * functions keep no state; the object itself changes only its map of last recorded polling
 * successes.
 */
#include "app/core/network/api_interceptors.h"

#include "app/core/device/host_platform.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "domain/core/crypto.h"
#include "domain/logging/app_log.h"
#include "domain/logging/security_sanitizer.h"
#include "domain/services/url.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

constexpr std::string_view kApiInterceptorsTag = "OVAPIInterceptors";

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// Counts the items of a top-level array or of an array under "data": {"data":[1,2,3]} gives 3.
// Parsing runs without exceptions, so an empty or non-JSON body gives no count instead of an
// error.
std::optional<std::size_t> recordCount(const std::string& body) {
  const Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  if (parsed.is_array()) return parsed.size();
  if (parsed.is_object()) {
    auto it = parsed.find("data");
    if (it != parsed.end() && it->is_array()) return it->size();
  }
  return std::nullopt;
}

// Rethrows to find the type again. The pointer must not be null, which holds inside a catch block,
// where the callers take it from `std::current_exception()`.
std::string guardText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

namespace api_redaction {

// A name may sit anywhere in the folded key: "X-Api-Key" becomes "xapikey" and matches, and so
// does "max_tokens", through "token". The names lose their underscores too, as the folded key has
// none.
bool isSensitiveKey(std::string_view key) {
  static const std::array<std::string_view, 17> names{
      "password",    "apikey",     "api_key",    "apisecret",     "api_secret",    "passphrase",
      "token",       "secret",     "authorization", "private_key", "privatekey",    "seed_phrase",
      "seedphrase",  "access_token", "refresh_token", "credential", "credentials"};
  std::string folded;
  for (unsigned char c : key) {
    const char l = static_cast<char>(std::tolower(c));
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9')) folded += l;
  }
  for (std::string_view name : names) {
    std::string bare;
    for (char c : name) {
      if (c != '_') bare += c;
    }
    if (contains(folded, bare)) return true;
  }
  return false;
}

Json sanitizeData(const Json& value) {
  // Without recursion: an error body nested thousands deep must not exhaust the stack. A list or
  // map deeper than `kMaxRedactionDepth` is withheld whole, which also bounds what is written later.
  struct Step {
    const Json* from;
    Json* to;
    std::size_t depth;
  };
  Json out;
  std::vector<Step> steps{{&value, &out, 0}};
  while (!steps.empty()) {
    const Step step = steps.back();
    steps.pop_back();
    const Json& from = *step.from;
    Json& to = *step.to;
    // Depth is tested for containers alone: at 64 a list or map is replaced, while a number or
    // text at that depth is still handled.
    if ((from.is_object() || from.is_array()) && step.depth >= kMaxRedactionDepth) {
      to = Json(std::string(kRedacted));
    } else if (from.is_object()) {
      // Every key first, then the children: a child's place must not move while others are added.
      to = Json::object();
      for (auto it = from.begin(); it != from.end(); ++it) {
        // A sensitive key hides its whole value, even a map or list; other keys get a null that
        // their own step fills later.
        to[it.key()] = isSensitiveKey(it.key()) ? Json(std::string(kRedacted)) : Json();
      }
      // Both maps hold the same keys in the same order, so the two iterators can advance together;
      // redacted entries get no step and keep their placeholder.
      auto target = to.begin();
      for (auto it = from.begin(); it != from.end(); ++it, ++target) {
        if (!isSensitiveKey(it.key())) steps.push_back({&it.value(), &target.value(), step.depth + 1});
      }
    } else if (from.is_array()) {
      to = Json::array();
      // Sized once before the addresses are taken, since growing the array later could move its
      // elements and leave the stored pointers dangling.
      to.get_ref<Json::array_t&>().resize(from.size());
      for (std::size_t i = 0; i < from.size(); ++i) steps.push_back({&from[i], &to[i], step.depth + 1});
    } else if (from.is_string()) {
      // Free text can carry a secret too ("Bearer ...", "?token=...").
      to = Json(SecretSanitizer::sanitizeString(from.get_ref<const std::string&>()));
    } else {
      to = from;
    }
  }
  return out;
}

std::optional<Json> safeExtractPayload(const std::optional<Json>& value) {
  if (!value) return std::nullopt;
  return sanitizeData(*value);
}

namespace {
std::string cut(std::string text) {
  if (text.size() <= kMaxErrorBody) return text;
  text.resize(kMaxErrorBody);
  return text + "... [TRUNCATED]";
}
}  // namespace

std::optional<Json> safeExtractErrorResponse(const std::optional<HttpResponse>& response) {
  if (!response || response->body.empty()) return std::nullopt;
  const std::string& body = response->body;
  const auto type = response->header("content-type");
  // Tested before parsing, so a body taken for binary skips the text path; a zero byte marks it
  // even when the header is missing or names another type.
  if ((type && toLowerAscii(*type).starts_with("application/octet-stream")) || body.find('\0') != std::string::npos) {
    return Json{{"binary_error_size_bytes", body.size()}};
  }
  const Json parsed = Json::parse(body, nullptr, false);
  if (!parsed.is_discarded() && (parsed.is_object() || parsed.is_array())) {
    Json clean = sanitizeData(parsed);
    // A structured body is kept as it is unless it is too long to store.
    const std::string text = clean.dump();
    if (text.size() <= kMaxErrorBody) return clean;
    return Json(cut(text));
  }
  // Also reached by a bare JSON string or number. Redaction comes before the cut, so a secret that
  // crosses the limit is still seen whole by the sanitizer.
  return Json(cut(SecuritySanitizer::sanitize(body)));
}

Json sanitizeQuery(const QueryParameters& query) {
  Json map = Json::object();
  for (const auto& [name, value] : query) map[name] = value;
  return sanitizeData(map);
}

std::string redactedUri(const HttpRequestContext& request) {
  // The copy takes over the path and query alone, so headers and body cannot reach the log line.
  // The finished address is sanitized once more, for secrets in the path or under harmless names.
  HttpRequestContext copy;
  copy.path = request.path;
  for (const auto& [name, value] : request.query) {
    copy.query.emplace_back(name, isSensitiveKey(name) ? std::string(kRedacted) : value);
  }
  return SecuritySanitizer::sanitize(copy.uri());
}

}  // namespace api_redaction

// The service is fetched through the function at each event, and an empty function or a null
// result just means no telemetry. `clock_` is called unchecked, so it must be set.
OVAPIInterceptors::OVAPIInterceptors(std::function<ApiTelemetry*()> analyticsService, std::function<DateTime()> clock,
                                     ApiInterceptorSettings settings)
    : analyticsService_(std::move(analyticsService)), clock_(std::move(clock)), settings_(std::move(settings)) {}

// Ids already present are kept, so a request sent again with its headers repeats them. The method
// is upper-cased before the test, so "post" gets an idempotency key too.
std::optional<HttpTransportError> OVAPIInterceptors::onRequest(HttpRequestContext& request) {
  request.extra["ov_request_start"] = clock_().millisecondsSinceEpoch();
  const std::string method = upper(request.method);
  if ((method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE") &&
      !request.header("X-Idempotency-Key")) {
    request.setHeader("X-Idempotency-Key", uuidV4());
  }
  if (!request.header("X-Request-Id")) request.setHeader("X-Request-Id", uuidV4());
  if (isExternalPath(request.path)) return std::nullopt;
  AppLog::w("Blocked legacy backend server request: " + request.method + " " + api_redaction::redactedUri(request),
            kApiInterceptorsTag);
  // The kind matters: `onError` returns at once for `cancel`, so a refusal leaves the warning
  // above but no failure event.
  return HttpTransportError(HttpFailureKind::cancel, std::string(kLegacyBackendRefusal));
}

void OVAPIInterceptors::onResponse(const HttpRequestContext& request, const HttpResponse& response) {
  try {
    // Checked first, so a dropped polling success costs neither a service lookup nor a body parse.
    if (shouldThrottleSuccess(request.path)) return;
    ApiTelemetry* analytics = analyticsService_ ? analyticsService_() : nullptr;
    if (analytics == nullptr) return;
    const int status = response.status == 0 ? 200 : response.status;
    Json metadata{{"method", request.method},
                  {"path", SecuritySanitizer::sanitize(request.path)},
                  {"status_code", status}};
    if (auto count = recordCount(response.body)) metadata["record_count"] = *count;
    UserActionDetails details;
    details.status = UserActionStatus::success;
    details.httpStatus = status;
    details.latencyMs = latencyMs(request);
    details.platform = std::string(telemetryPlatformName());
    details.breakpoint = std::string(breakpointName(currentBreakpoint()));
    details.metadata = std::move(metadata);
    analytics->logUserAction("api_" + toLowerAscii(request.method), resolveFeature(request.path), std::move(details));
  } catch (...) {
    AppLog::w("Failed in onResponse telemetry interceptor: " + guardText(std::current_exception()), kApiInterceptorsTag);
  }
}

void OVAPIInterceptors::onError(const HttpRequestContext& request, HttpTransportError& error) {
  if (error.kind() == HttpFailureKind::cancel) return;
  // Taken outside the try block because the debug line at the end uses it even when telemetry
  // fails.
  const std::optional<int> status =
      error.response() ? std::optional<int>(error.response()->status) : std::optional<int>();
  try {
    const bool offline = isNetworkOffline(error);
    const bool silenced = request.silenced() || isHighFrequencyPolling(request.path);
    ApiTelemetry* analytics = analyticsService_ ? analyticsService_() : nullptr;
    if (analytics != nullptr && !silenced) {
      UserActionDetails details;
      details.latencyMs = latencyMs(request);
      details.platform = std::string(telemetryPlatformName());
      details.breakpoint = std::string(breakpointName(currentBreakpoint()));
      const std::string path = SecuritySanitizer::sanitize(request.path);
      if (offline) {
        details.status = UserActionStatus::offline;
        details.metadata = Json{{"method", request.method},
                                {"path", path},
                                {"offline_detected", true},
                                {"reason", SecuritySanitizer::sanitize(error.message().value_or("Network unreachable"))}};
      } else {
        details.status = UserActionStatus::failed;
        details.httpStatus = status;
        details.metadata = Json::object();
        Json payload{{"method", request.method}, {"path", path}};
        if (auto body = api_redaction::safeExtractPayload(request.data)) payload["body"] = *body;
        if (!request.query.empty()) payload["query"] = api_redaction::sanitizeQuery(request.query);
        details.injectedPayload = std::move(payload);
        // Status and message are written as null when missing, while body, query and response data
        // are left out altogether.
        Json errorDetails{{"status_code", status ? Json(*status) : Json(nullptr)},
                          {"error_type", std::string(enumName(error.kind()))},
                          {"message", error.message() ? Json(SecuritySanitizer::sanitize(*error.message())) : Json(nullptr)}};
        if (auto body = api_redaction::safeExtractErrorResponse(error.response())) errorDetails["response_data"] = *body;
        details.errorDetails = std::move(errorDetails);
      }
      // Offline errors do not count as server errors. The notice sits inside this branch, so a
      // silenced request or a missing service shows none.
      const bool serverError = !offline && status && *status >= 500;
      analytics->logUserAction("api_" + toLowerAscii(request.method), resolveFeature(request.path), std::move(details));
      if (serverError && settings_.showReassuringNotice) settings_.showReassuringNotice();
    }
  } catch (...) {
    AppLog::w("Failed in onError telemetry interceptor: " + guardText(std::current_exception()), kApiInterceptorsTag);
  }
  AppLog::d("onError: PATH=" + api_redaction::redactedUri(request) +
                ", STATUS=" + (status ? std::to_string(*status) : std::string("null")),
            kApiInterceptorsTag);
}

// Only an absolute http or https address with a host passes: "/orders" fails at the scheme. The
// fragments are sought in the whole address, so one in the path or query refuses it as well.
bool OVAPIInterceptors::isExternalPath(std::string_view path) const {
  // Letter case plays no part: "HTTPS://" is as absolute as "https://", and a retired host in
  // capitals is still the retired host.
  const std::string l = toLowerAscii(path);
  if (!l.starts_with("http://") && !l.starts_with("https://")) return false;
  const auto parts = parseUrl(l);
  if (!parts || parts->host.empty()) return false;
  for (const auto& fragment : settings_.retiredHostFragments) {
    // An empty fragment is contained in every text and would refuse every address.
    if (!fragment.empty() && contains(l, toLowerAscii(fragment))) return false;
  }
  return true;
}

// The first match wins, so the order of the tests decides mixed paths: "/user/strategies" is
// strategies and "/user/orders" is auth.
AnalyticsFeature OVAPIInterceptors::resolveFeature(std::string_view path) {
  const std::string l = toLowerAscii(path);
  if (contains(l, "/strategies") || contains(l, "/strategy")) return AnalyticsFeature::strategies;
  if (contains(l, "/backtest")) return AnalyticsFeature::backtester;
  if (contains(l, "/auth") || contains(l, "/user")) return AnalyticsFeature::auth;
  if (contains(l, "/copilot") || contains(l, "/ai")) return AnalyticsFeature::copilot;
  if (contains(l, "/broker") || contains(l, "/market") || contains(l, "/order")) return AnalyticsFeature::broker;
  return AnalyticsFeature::dashboard;
}

bool OVAPIInterceptors::isHighFrequencyPolling(std::string_view path) {
  const std::string l = toLowerAscii(path);
  return contains(l, "/is_connected") || contains(l, "/ping") || contains(l, "/health") || contains(l, "/status");
}

// With successes at 0, 60 and 120 seconds, the second is dropped and the third recorded, as 120 is
// not below the limit. The time is stored only for recorded ones; refreshing it on each call would
// silence steady polling for good. Each exact path has its own entry.
bool OVAPIInterceptors::shouldThrottleSuccess(const std::string& path) {
  if (!isHighFrequencyPolling(path)) return false;
  const DateTime now = clock_();
  auto it = lastSuccessTelemetry_.find(path);
  if (it != lastSuccessTelemetry_.end() && now.difference(it->second) < kPollingThrottle) return true;
  lastSuccessTelemetry_[path] = now;
  return false;
}

// The kind settles it for a connection error; otherwise the message and then the underlying text
// are searched. A refused connection counts as offline too.
bool OVAPIInterceptors::isNetworkOffline(const HttpTransportError& error) {
  if (error.kind() == HttpFailureKind::connectionError) return true;
  if (error.message()) {
    const std::string m = toLowerAscii(*error.message());
    if (contains(m, "network is unreachable") || contains(m, "failed host lookup") || contains(m, "connection refused") ||
        contains(m, "socketexception")) {
      return true;
    }
  }
  if (error.underlying()) {
    const std::string u = toLowerAscii(*error.underlying());
    if (contains(u, "socketexception") || contains(u, "failed host lookup") || contains(u, "clientexception: failed to fetch")) {
      return true;
    }
  }
  return false;
}

ResponsiveBreakpoint OVAPIInterceptors::currentBreakpoint() const {
  // Has its own guard, so a width reader that throws costs the event its breakpoint and not the
  // whole event.
  try {
    return responsiveBreakpointForWidth(settings_.windowWidth ? settings_.windowWidth() : std::nullopt);
  } catch (...) {
    AppLog::w("Failed to determine current breakpoint: " + guardText(std::current_exception()), kApiInterceptorsTag);
    return ResponsiveBreakpoint::unknown;
  }
}

std::optional<int> OVAPIInterceptors::latencyMs(const HttpRequestContext& request) const {
  auto it = request.extra.find("ov_request_start");
  // Without an integer stamp from `onRequest` the latency is left out rather than reported as
  // zero.
  if (it == request.extra.end() || !it->is_number_integer()) return std::nullopt;
  return static_cast<int>(clock_().millisecondsSinceEpoch() - it->get<std::int64_t>());
}

}  // namespace zedevid
