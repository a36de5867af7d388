#pragma once

// The values that travel through the HTTP client and its interceptors: a call's options, the
// request as the interceptors see it, the cancellation token of a GET, and the transport failure
// that the client maps to a member of the exception family.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json_fwd.h"
#include "domain/history/cancel_token.h"
#include "domain/services/http_transport.h"

namespace zedevid {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

struct HttpCallOptions {
  HttpHeaders headers;
  // "silent" or "ov_silent" = true keep a failure off the error stream, the error log and the
  // failure telemetry; "ov_request_start" is written by the interceptor.
  Json extra = Json::object();
  // Cancels a GET in flight or waiting for its retry (read by GET only). Loop thread only.
  CancelTokenPtr cancelToken;
};

// One request on its way through the interceptors.
struct HttpRequestContext {
  std::string method;
  std::string path;  // the address as the caller gave it, without the query parameters
  QueryParameters query;
  HttpHeaders headers;
  std::optional<Json> data;
  // A body sent as given, for a request of an outside client that built its own (used without `data`).
  std::optional<std::string> body;
  Json extra = Json::object();

  // The address with its query parameters, percent-encoded.
  std::string uri() const;
  bool silenced() const;
  std::optional<std::string> header(std::string_view name) const;
  void setHeader(std::string name, std::string value);
};

enum class HttpFailureKind {
  connectionTimeout, sendTimeout, receiveTimeout, badCertificate, badResponse, cancel, connectionError, unknown,
};

template <>
struct EnumTraits<HttpFailureKind> {
  static constexpr std::string_view typeName = "HttpFailureKind";
  static constexpr std::array<std::string_view, 8> names{"connectionTimeout", "sendTimeout",   "receiveTimeout",
                                                         "badCertificate",    "badResponse",   "cancel",
                                                         "connectionError",   "unknown"};
};

// A failed transfer before it is mapped: its kind, the reply when there was one, the message, and
// an error that an interceptor raised in its place.
class HttpTransportError : public std::exception {
 public:
  HttpTransportError(HttpFailureKind kind, std::optional<std::string> message = std::nullopt,
                     std::optional<HttpResponse> response = std::nullopt);

  HttpFailureKind kind() const { return kind_; }
  const std::optional<HttpResponse>& response() const { return response_; }
  const std::optional<std::string>& message() const { return message_; }
  // The transport's own error, as text ("connectionRefused: ...").
  const std::optional<std::string>& underlying() const { return underlying_; }
  void setUnderlying(std::string text) { underlying_ = std::move(text); }
  const AppExceptionPtr& appException() const { return appException_; }
  void setAppException(AppExceptionPtr error) { appException_ = std::move(error); }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  HttpFailureKind kind_;
  std::optional<std::string> message_;
  std::optional<HttpResponse> response_;
  std::optional<std::string> underlying_;
  AppExceptionPtr appException_;
  std::string text_;
};

// The message of a refused request.
inline constexpr std::string_view kLegacyBackendRefusal =
    "Legacy backend server is disabled. All operations must pass through Runner.";

}  // namespace zedevid
