#pragma once

// The failure of one backend request, classified by what went wrong rather than by its text:
// whether the request could have reached the server decides whether a write may be sent again,
// and the backend's own error code decides how callers translate it.

#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

enum class BackendFailureKind {
  connectionRefused,   // nothing listens at the address; the request was not sent
  hostNotFound,        // the name did not resolve; the request was not sent
  tlsHandshakeFailed,  // the TLS handshake failed; the request was not sent
  badCertificate,      // the server's certificate was refused; the request was not sent
  connectionTimedOut,  // no connection within the connect time-out
  receiveTimedOut,     // connected, but no complete reply within the request time-out
  connectionReset,     // the peer reset the connection (the request may have been applied)
  connectionClosed,    // the peer closed the connection early, or a WebSocket closed abnormally
  clientClosed,        // the backend client was closed by its owner
  backendError,        // the backend answered with an error
  subscribeFailed,     // the realtime channel refused the join or did not answer it
  channelError,        // the realtime channel failed after joining
  invalidResponse,     // a reply that the client cannot read
  transportOther,      // any other failure of the transport
};

template <>
struct EnumTraits<BackendFailureKind> {
  static constexpr std::string_view typeName = "BackendFailureKind";
  static constexpr std::array<std::string_view, 14> names{
      "connectionRefused", "hostNotFound",   "tlsHandshakeFailed", "badCertificate",  "connectionTimedOut",
      "receiveTimedOut",   "connectionReset", "connectionClosed",  "clientClosed",    "backendError",
      "subscribeFailed",   "channelError",   "invalidResponse",    "transportOther"};
};

// Which interface of the backend answered.
enum class BackendService { transport, rest, auth, functions, storage, realtime };

class BackendException : public AppException {
 public:
  // A failure below the backend's own interfaces; `detail` is the transport's description.
  static BackendException transport(BackendFailureKind kind, std::string detail);
  static BackendException clientClosed();
  // A request that the caller's own requester refused to send because the host failed too often in
  // a row (its breaker is open): a `connectionRefused` that is not worth sending again during the
  // pause, which outlasts any retry of the backend client.
  static BackendException hostPaused(std::string detail);
  // Error replies of each interface, with the fields it reports.
  // `retryAfter`: the wait a rate-limited reply asks for (its Retry-After header).
  static BackendException rest(int httpStatus, PostgrestError error, std::optional<Duration> retryAfter = std::nullopt);
  static BackendException auth(int httpStatus, AuthError error, std::optional<std::string> errorCode = std::nullopt);
  static BackendException function(int httpStatus, std::string body);
  static BackendException storage(int httpStatus, std::string message, std::optional<std::string> errorCode);
  // A realtime channel failure (`subscribeFailed` or `channelError`); `code` is the backend's code
  // when the reply carries one ("InvalidJWTToken").
  static BackendException realtime(BackendFailureKind kind, std::optional<std::string> code, std::string reason);
  // A WebSocket upgrade answered with `httpStatus` instead of 101 (a realtime `subscribeFailed`
  // whose code is the status), with the wait a rate-limited answer asked for.
  static BackendException upgradeRefused(int httpStatus, std::string body, std::optional<Duration> retryAfter);
  static BackendException invalidResponse(BackendService service, int httpStatus, std::string detail);

  [[noreturn]] void raise() const override { throw *this; }

  BackendFailureKind kind() const { return kind_; }
  BackendService service() const { return service_; }
  std::optional<int> httpStatus() const { return httpStatus_; }
  // The backend's error code: the SQLSTATE or PostgREST code of a row error, the auth error code,
  // the realtime reason code.
  const std::optional<std::string>& code() const { return code_; }
  const std::optional<PostgrestError>& postgrestError() const { return postgrest_; }
  const std::optional<AuthError>& authError() const { return auth_; }
  // The reply body of an error reply, as received.
  const std::string& body() const { return body_; }
  // The wait a 429 reply (or refused upgrade) asked for, when it gave one.
  std::optional<Duration> retryAfter() const { return retryAfter_; }
  // The text for log lines: as `toString`, but a row error keeps only its message, code and hint,
  // with quoted values redacted (its details quote the row).
  std::string logText() const;

  // A failure of the connection that a later attempt may not meet: every transport kind except
  // `clientClosed` and `transportOther`.
  bool isTransient() const;
  // The request certainly did not reach the server, so even a write may be sent again.
  bool certainlyNotDelivered() const;
  // Refused before sending while the host's breaker is open (see `hostPaused`).
  bool isHostPaused() const { return hostPaused_; }
  // The backend refused the access token (expired or invalid), by its error code.
  bool isTokenRejected() const;
  // A reply of a data interface (rows, functions, storage) that refused the caller's credentials:
  // status 401 or a refused token; a refreshed session may succeed.
  bool isAccessRefused() const;

  // The member of the exception family that callers raise for this failure: the transport members by
  // kind, `appExceptionFromPostgrest` for row errors, `appExceptionFromAuth` for auth errors and
  // the general members by status for the other interfaces. A row error whose code is none of the
  // database members' goes by its status: 401 unauthenticated, 403 permission, 429 resource
  // exhausted (see `retryAfter`), 5xx unavailable.
  AppExceptionPtr toAppException() const;

 private:
  BackendException(std::string typeName, std::string text, BackendFailureKind kind, BackendService service);

  BackendFailureKind kind_;
  BackendService service_;
  std::optional<int> httpStatus_;
  std::optional<std::string> code_;
  std::optional<PostgrestError> postgrest_;
  std::optional<AuthError> auth_;
  std::string body_;
  std::optional<Duration> retryAfter_;
  bool hostPaused_ = false;
};

// A Retry-After header: whole seconds, or an HTTP date counted from `now`; absent when unreadable.
std::optional<Duration> parseRetryAfter(std::string_view value, DateTime now);

}  // namespace zedevid
