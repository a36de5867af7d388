#include "domain/services/backend_exception.h"

#include <array>
#include <memory>
#include <utility>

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

BackendException BackendException::clientClosed() {
  return transport(BackendFailureKind::clientClosed, "Client is already closed");
}

BackendException BackendException::rest(int httpStatus, PostgrestError error) {
  BackendException e("PostgrestException",
                     "PostgrestException(message: " + error.message + ", code: " + orNull(error.code) +
                         ", details: " + orNull(error.details) + ", hint: " + orNull(error.hint) + ")",
                     BackendFailureKind::backendError, BackendService::rest);
  e.httpStatus_ = httpStatus;
  e.code_ = error.code;
  e.postgrest_ = std::move(error);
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
  if (postgrest_) return AppException::fromPostgrestException(*postgrest_);
  if (auth_) return AppException::fromSupabaseAuthException(*auth_);
  const int status = httpStatus_.value_or(0);
  if (status == 401) return std::make_shared<UnauthenticatedException>();
  if (status == 403) return std::make_shared<PermissionException>();
  if (status == 404) return std::make_shared<NotFoundException>();
  return std::make_shared<HttpBadResponseException>(status, body_);
}

}  // namespace zedevid
