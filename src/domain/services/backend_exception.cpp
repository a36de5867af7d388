#include "domain/services/backend_exception.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "domain/core/text.h"
#include "domain/services/backend_error_mapping.h"

namespace zedevid {
namespace {

std::string orNull(const std::optional<std::string>& v) { return v ? *v : "null"; }

// Row-interface codes that mean the access token was refused (expired or not valid).
constexpr std::array<std::string_view, 2> kRestTokenCodes{"PGRST301", "PGRST303"};
constexpr std::array<std::string_view, 2> kAuthTokenCodes{"session_expired", "bad_jwt"};
constexpr std::string_view kRealtimeTokenCode = "InvalidJWTToken";

std::string_view transportTypeName(BackendFailureKind kind) {
  switch (kind) {
    case BackendFailureKind::tlsHandshakeFailed:
    case BackendFailureKind::badCertificate: return "HandshakeException";
    case BackendFailureKind::connectionTimedOut:
    case BackendFailureKind::receiveTimedOut: return "TimeoutException";
    case BackendFailureKind::clientClosed:
    case BackendFailureKind::transportOther: return "ClientException";
    default: return "SocketException";
  }
}

}  // namespace

BackendException::BackendException(std::string typeName, std::string text, BackendFailureKind kind,
                                   BackendService service)
    : AppException(typeName, text, text), kind_(kind), service_(service) {}

BackendException BackendException::transport(BackendFailureKind kind, std::string detail) {
  const std::string type(transportTypeName(kind));
  return BackendException(type, type + ": " + detail, kind, BackendService::transport);
}

BackendException BackendException::hostPaused(std::string detail) {
  BackendException out = transport(BackendFailureKind::connectionRefused, std::move(detail));
  out.hostPaused_ = true;
  return out;
}

BackendException BackendException::clientClosed() {
  return transport(BackendFailureKind::clientClosed, "Client is already closed");
}

BackendException BackendException::rest(int httpStatus, PostgrestError error, std::optional<Duration> retryAfter) {
  BackendException e("PostgrestException",
                     "PostgrestException(message: " + error.message + ", code: " + orNull(error.code) +
                         ", details: " + orNull(error.details) + ", hint: " + orNull(error.hint) + ")",
                     BackendFailureKind::backendError, BackendService::rest);
  e.httpStatus_ = httpStatus;
  e.code_ = error.code;
  e.postgrest_ = std::move(error);
  e.retryAfter_ = retryAfter;
  return e;
}

BackendException BackendException::auth(int httpStatus, AuthError error, std::optional<std::string> errorCode) {
  BackendException e("AuthException",
                     "AuthException(message: " + error.message + ", statusCode: " + orNull(error.statusCode) + ")",
                     BackendFailureKind::backendError, BackendService::auth);
  e.httpStatus_ = httpStatus;
  e.code_ = std::move(errorCode);
  e.auth_ = std::move(error);
  return e;
}

BackendException BackendException::function(int httpStatus, std::string body) {
  BackendException e("FunctionException",
                     "FunctionException(status: " + std::to_string(httpStatus) + ", details: " + body + ")",
                     BackendFailureKind::backendError, BackendService::functions);
  e.httpStatus_ = httpStatus;
  e.body_ = std::move(body);
  return e;
}

BackendException BackendException::storage(int httpStatus, std::string message, std::optional<std::string> errorCode) {
  BackendException e("StorageException",
                     "StorageException(message: " + message + ", statusCode: " + std::to_string(httpStatus) + ")",
                     BackendFailureKind::backendError, BackendService::storage);
  e.httpStatus_ = httpStatus;
  e.code_ = std::move(errorCode);
  e.body_ = std::move(message);
  return e;
}

BackendException BackendException::realtime(BackendFailureKind kind, std::optional<std::string> code,
                                            std::string reason) {
  BackendException e("RealtimeSubscribeException",
                     "RealtimeSubscribeException(status: " + std::string(enumName(kind)) + ", details: " + reason + ")",
                     kind, BackendService::realtime);
  e.code_ = std::move(code);
  e.body_ = std::move(reason);
  return e;
}

BackendException BackendException::upgradeRefused(int httpStatus, std::string body, std::optional<Duration> retryAfter) {
  BackendException e = realtime(BackendFailureKind::subscribeFailed, std::to_string(httpStatus),
                                "WebSocket upgrade refused with HTTP status " + std::to_string(httpStatus) + ": " + body);
  e.httpStatus_ = httpStatus;
  e.retryAfter_ = retryAfter;
  return e;
}

BackendException BackendException::invalidResponse(BackendService service, int httpStatus, std::string detail) {
  BackendException e("FormatException", "FormatException: " + detail, BackendFailureKind::invalidResponse, service);
  e.httpStatus_ = httpStatus;
  e.body_ = std::move(detail);
  return e;
}

bool BackendException::isTransient() const {
  switch (kind_) {
    case BackendFailureKind::connectionRefused:
    case BackendFailureKind::hostNotFound:
    case BackendFailureKind::tlsHandshakeFailed:
    case BackendFailureKind::badCertificate:
    case BackendFailureKind::connectionTimedOut:
    case BackendFailureKind::receiveTimedOut:
    case BackendFailureKind::connectionReset:
    case BackendFailureKind::connectionClosed: return true;
    default: return false;
  }
}

bool BackendException::certainlyNotDelivered() const {
  switch (kind_) {
    case BackendFailureKind::connectionRefused:
    case BackendFailureKind::hostNotFound:
    case BackendFailureKind::tlsHandshakeFailed:
    case BackendFailureKind::badCertificate: return true;
    default: return false;
  }
}

bool BackendException::isTokenRejected() const {
  if (!code_) return false;
  switch (service_) {
    case BackendService::rest:
      for (auto c : kRestTokenCodes) {
        if (*code_ == c) return true;
      }
      return false;
    case BackendService::auth:
      for (auto c : kAuthTokenCodes) {
        if (*code_ == c) return true;
      }
      return false;
    case BackendService::realtime: return *code_ == kRealtimeTokenCode;
    default: return false;
  }
}

bool BackendException::isAccessRefused() const {
  if (kind_ != BackendFailureKind::backendError) return false;
  if (service_ != BackendService::rest && service_ != BackendService::functions && service_ != BackendService::storage) {
    return false;
  }
  return httpStatus_ == 401 || isTokenRejected();
}

std::string BackendException::logText() const {
  if (postgrest_) return postgrestLogText(*postgrest_);
  return toString();
}

AppExceptionPtr BackendException::toAppException() const {
  switch (kind_) {
    case BackendFailureKind::connectionRefused:
    case BackendFailureKind::hostNotFound:
    case BackendFailureKind::tlsHandshakeFailed:
    case BackendFailureKind::connectionReset:
    case BackendFailureKind::connectionClosed:
    case BackendFailureKind::subscribeFailed:
    case BackendFailureKind::channelError:
    case BackendFailureKind::transportOther: return std::make_shared<HttpConnectionErrorException>();
    case BackendFailureKind::badCertificate: return std::make_shared<HttpBadCertificateException>();
    case BackendFailureKind::connectionTimedOut: return std::make_shared<HttpConnectionTimeoutException>();
    case BackendFailureKind::receiveTimedOut: return std::make_shared<HttpReceiveTimeoutException>();
    case BackendFailureKind::clientClosed: return std::make_shared<HttpCancelException>();
    case BackendFailureKind::invalidResponse: return std::make_shared<HttpUnknownException>(toString());
    case BackendFailureKind::backendError: break;
  }
  const int status = httpStatus_.value_or(0);
  if (postgrest_) {
    AppExceptionPtr member = appExceptionFromPostgrest(*postgrest_);
    // No database member for the code (a gateway code such as PGRST301, or none): the status says
    // what happened.
    if (databaseMemberForCode(postgrest_->code)) return member;
    if (status == 401 || isTokenRejected()) return std::make_shared<UnauthenticatedException>();
    if (status == 403) return std::make_shared<PermissionException>();
    if (status == 429) return std::make_shared<ResourceExhaustedException>();
    if (status >= 500 && status <= 599) return std::make_shared<UnavailableException>();
    return member;
  }
  if (auth_) return appExceptionFromAuth(*auth_);
  if (status == 401) return std::make_shared<UnauthenticatedException>();
  if (status == 403) return std::make_shared<PermissionException>();
  if (status == 404) return std::make_shared<NotFoundException>();
  return std::make_shared<HttpBadResponseException>(status, body_);
}

std::optional<Duration> parseRetryAfter(std::string_view value, DateTime now) {
  const std::string_view v = trim(value);
  if (v.empty()) return std::nullopt;
  if (std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (v.size() > 9) return std::nullopt;
    return seconds(std::stoll(std::string(v)));
  }
  // The HTTP date form: "Wed, 21 Oct 2015 07:28:00 GMT".
  static constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto parts = split(v, " ");
  if (parts.size() != 6 || parts[5] != "GMT") return std::nullopt;
  const auto clock = split(parts[4], ":");
  if (clock.size() != 3) return std::nullopt;
  int month = 0;
  for (std::size_t m = 0; m < months.size(); ++m) {
    if (parts[2] == months[m]) month = static_cast<int>(m) + 1;
  }
  if (month == 0) return std::nullopt;
  try {
    const DateTime at = DateTime::utc(std::stoi(parts[3]), month, std::stoi(parts[1]), std::stoi(clock[0]),
                                      std::stoi(clock[1]), std::stoi(clock[2]));
    const std::int64_t wait = at.microsecondsSinceEpoch() - now.microsecondsSinceEpoch();
    return Duration(std::max<std::int64_t>(0, wait));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace zedevid
