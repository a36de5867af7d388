#pragma once

// The one family of errors that the system raises and passes on: transport, backend,
// authentication, validation, locking and general errors. Services return them inside a `Result`;
// repositories throw them; the error-text function of the application turns them into user text.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/json_fwd.h"

namespace zedevid {

enum class SupportedBroker;  // the broker catalogue

// A database error as the backend's row interface reports it.
struct PostgrestError {
  std::string message;
  std::optional<std::string> code;
  std::optional<std::string> details;
  std::optional<std::string> hint;
};

// An authentication error as the backend's auth interface reports it.
struct AuthError {
  std::string message;
  std::optional<std::string> statusCode;
};

class AppException : public std::exception {
 public:
  ~AppException() override = default;

  // The member's type name ("UniqueViolationException").
  const std::string& typeName() const { return typeName_; }
  // The member's message; absent for members without one.
  virtual std::optional<std::string> message() const { return message_; }
  // The message when present, not empty and not starting with "minified:"; else the type name.
  // Members with their own text form override it at construction.
  const std::string& toString() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

  // Throws this error as its own member type.
  [[noreturn]] virtual void raise() const = 0;

 protected:
  explicit AppException(std::string typeName, std::optional<std::string> message = std::nullopt);
  // For members whose text form is not the base rule.
  AppException(std::string typeName, std::optional<std::string> message, std::string text);

  static std::string baseText(const std::string& typeName, const std::optional<std::string>& message);

 private:
  std::string typeName_;
  std::optional<std::string> message_;
  std::string text_;
};

using AppExceptionPtr = std::shared_ptr<const AppException>;

// Members without fields.
#define ZEDEVID_PLAIN_APP_EXCEPTION(Name)           \
  class Name : public AppException {                \
   public:                                          \
    Name() : AppException(#Name) {}                 \
    [[noreturn]] void raise() const override { throw *this; } \
  };

// Database errors, by SQLSTATE.
ZEDEVID_PLAIN_APP_EXCEPTION(InsufficientPrivilegeException)
ZEDEVID_PLAIN_APP_EXCEPTION(InternalException)
ZEDEVID_PLAIN_APP_EXCEPTION(InvalidTextRepresentationException)
ZEDEVID_PLAIN_APP_EXCEPTION(UniqueViolationException)
ZEDEVID_PLAIN_APP_EXCEPTION(ForeignKeyViolationException)
ZEDEVID_PLAIN_APP_EXCEPTION(NotNullViolationException)
ZEDEVID_PLAIN_APP_EXCEPTION(CheckViolationException)
ZEDEVID_PLAIN_APP_EXCEPTION(RaiseException)
ZEDEVID_PLAIN_APP_EXCEPTION(ReadOnlySqlTransactionException)
ZEDEVID_PLAIN_APP_EXCEPTION(QueryCanceledException)
ZEDEVID_PLAIN_APP_EXCEPTION(LockNotAvailableException)
ZEDEVID_PLAIN_APP_EXCEPTION(SerializationFailureException)
ZEDEVID_PLAIN_APP_EXCEPTION(DeadlockDetectedException)
ZEDEVID_PLAIN_APP_EXCEPTION(SupabaseException)

// Authentication errors.
ZEDEVID_PLAIN_APP_EXCEPTION(UserNotFoundException)
ZEDEVID_PLAIN_APP_EXCEPTION(EmailAlreadyInUseException)
ZEDEVID_PLAIN_APP_EXCEPTION(EmailRateLimitExceededException)
ZEDEVID_PLAIN_APP_EXCEPTION(EmailNotConfirmedException)
ZEDEVID_PLAIN_APP_EXCEPTION(PhoneNotConfirmedException)
ZEDEVID_PLAIN_APP_EXCEPTION(AuthOperationException)
ZEDEVID_PLAIN_APP_EXCEPTION(WrongPasswordException)

// General errors of services and repositories.
ZEDEVID_PLAIN_APP_EXCEPTION(UnauthenticatedException)
ZEDEVID_PLAIN_APP_EXCEPTION(PermissionException)
ZEDEVID_PLAIN_APP_EXCEPTION(NotFoundException)
ZEDEVID_PLAIN_APP_EXCEPTION(InvalidArgumentException)
ZEDEVID_PLAIN_APP_EXCEPTION(PreconditionException)
ZEDEVID_PLAIN_APP_EXCEPTION(UnavailableException)
ZEDEVID_PLAIN_APP_EXCEPTION(DeadlineExceededException)
ZEDEVID_PLAIN_APP_EXCEPTION(ResourceExhaustedException)
ZEDEVID_PLAIN_APP_EXCEPTION(StrategyLockedException)

// Transport errors of the HTTP client, by kind of failure.
ZEDEVID_PLAIN_APP_EXCEPTION(HttpConnectionErrorException)
ZEDEVID_PLAIN_APP_EXCEPTION(HttpCancelException)
ZEDEVID_PLAIN_APP_EXCEPTION(HttpBadCertificateException)
ZEDEVID_PLAIN_APP_EXCEPTION(HttpReceiveTimeoutException)
ZEDEVID_PLAIN_APP_EXCEPTION(HttpSendTimeoutException)
ZEDEVID_PLAIN_APP_EXCEPTION(HttpConnectionTimeoutException)

#undef ZEDEVID_PLAIN_APP_EXCEPTION

class GeneralException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  explicit GeneralException(std::optional<std::string> message = std::nullopt);
};

class UnknownException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  explicit UnknownException(std::optional<std::string> message = std::nullopt);
};

class StreamingSubscriptionException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  explicit StreamingSubscriptionException(std::string message);
};

class MarketDataRateLimitException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  explicit MarketDataRateLimitException(std::string message);
};

// An error whose user text is resolved where it is shown (by language), optionally wrapping a cause.
class LocalizedAppException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  // Given a language code ("en", "fr", "ru"), the user text.
  using Resolver = std::function<std::string(std::string_view languageCode)>;

  LocalizedAppException(Resolver resolver, AppExceptionPtr cause = nullptr,
                        std::optional<std::string> message = std::nullopt);
  const Resolver& resolver() const { return resolver_; }
  const AppExceptionPtr& cause() const { return cause_; }

 private:
  Resolver resolver_;
  AppExceptionPtr cause_;
};

class BrokerNotLinkedException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  BrokerNotLinkedException(SupportedBroker broker, bool isDemo);
  SupportedBroker broker() const { return broker_; }
  bool isDemo() const { return isDemo_; }

 private:
  SupportedBroker broker_;
  bool isDemo_;
};

class IgAllowanceExceededException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  IgAllowanceExceededException(std::optional<std::int64_t> remaining = std::nullopt,
                               std::optional<std::int64_t> limit = std::nullopt,
                               std::optional<std::int64_t> candlesConsumed = std::nullopt);
  std::optional<std::int64_t> remaining() const { return remaining_; }
  std::optional<std::int64_t> limit() const { return limit_; }
  std::optional<std::int64_t> candlesConsumed() const { return candlesConsumed_; }

 private:
  std::optional<std::int64_t> remaining_, limit_, candlesConsumed_;
};

class AiBurstRateLimitException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  explicit AiBurstRateLimitException(int waitSeconds, std::optional<std::string> errorText = std::nullopt);
  int waitSeconds() const { return waitSeconds_; }
  const std::optional<std::string>& errorText() const { return errorText_; }

 private:
  int waitSeconds_;
  std::optional<std::string> errorText_;
};

class CircuitBreakerOpenException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  CircuitBreakerOpenException(std::string name, std::chrono::seconds pause = std::chrono::seconds(20));
  const std::string& name() const { return name_; }
  std::chrono::seconds pause() const { return pause_; }

 private:
  std::string name_;
  std::chrono::seconds pause_;
};

class HttpBadResponseException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  HttpBadResponseException(int statusCode, std::string data);
  int statusCode() const { return statusCode_; }
  // The response body as text.
  const std::string& data() const { return data_; }

 private:
  int statusCode_;
  std::string data_;
};

class HttpUnknownException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  explicit HttpUnknownException(std::optional<std::string> cause = std::nullopt);
  const std::optional<std::string>& cause() const { return cause_; }

 private:
  std::optional<std::string> cause_;
};

}  // namespace zedevid
