#include "domain/core/exceptions/app_exception.h"

#include <array>
#include <utility>

#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

AppException::AppException(std::string typeName, std::optional<std::string> message)
    : typeName_(std::move(typeName)), message_(std::move(message)), text_(baseText(typeName_, message_)) {}

AppException::AppException(std::string typeName, std::optional<std::string> message, std::string text)
    : typeName_(std::move(typeName)), message_(std::move(message)), text_(std::move(text)) {}

std::string AppException::baseText(const std::string& typeName, const std::optional<std::string>& message) {
  if (message && !message->empty() && !startsWith(*message, "minified:")) return *message;
  return typeName;
}

std::shared_ptr<AppException> AppException::fromPostgrestException(const PostgrestError& error) {
  AppLog::e("PostgrestException: " + error.message, "AppException",
            "PostgrestException(message: " + error.message + ", code: " + error.code.value_or("null") + ")");
  const std::string code = error.code.value_or("");
  if (code == "42501") return std::make_shared<InsufficientPrivilegeException>();
  if (code == "42P01" || code == "42703") return std::make_shared<InternalException>();
  if (code == "22P02") return std::make_shared<InvalidTextRepresentationException>();
  if (code == "23505") return std::make_shared<UniqueViolationException>();
  if (code == "23503") return std::make_shared<ForeignKeyViolationException>();
  if (code == "23502") return std::make_shared<NotNullViolationException>();
  if (code == "23514") return std::make_shared<CheckViolationException>();
  if (code == "P0001") return std::make_shared<RaiseException>();
  if (code == "25006") return std::make_shared<ReadOnlySqlTransactionException>();
  if (code == "57014") return std::make_shared<QueryCanceledException>();
  if (code == "55P03") return std::make_shared<LockNotAvailableException>();
  if (code == "40001") return std::make_shared<SerializationFailureException>();
  if (code == "40P01") return std::make_shared<DeadlockDetectedException>();
  return std::make_shared<SupabaseException>();
}

std::shared_ptr<AppException> AppException::fromSupabaseAuthException(const AuthError& error) {
  AppLog::e("AuthException: " + error.message, "AppException",
            "AuthException(message: " + error.message + ", statusCode: " + error.statusCode.value_or("null") + ")");
  const std::string text = toLowerAscii(error.message);
  const std::string status = error.statusCode.value_or("");
  if (contains(text, "invalid login credentials")) return std::make_shared<UserNotFoundException>();
  if (status == "422" && contains(text, "email")) return std::make_shared<EmailAlreadyInUseException>();
  if (contains(text, "user not found")) return std::make_shared<UserNotFoundException>();
  if (contains(text, "rate limit")) return std::make_shared<EmailRateLimitExceededException>();
  if (status == "429") return std::make_shared<EmailRateLimitExceededException>();
  if (contains(text, "email not confirmed")) return std::make_shared<EmailNotConfirmedException>();
  if (contains(text, "phone not confirmed")) return std::make_shared<PhoneNotConfirmedException>();
  return std::make_shared<AuthOperationException>();
}

GeneralException::GeneralException(std::optional<std::string> message)
    : AppException("GeneralException", message,
                   message && !message->empty() ? *message : std::string("GeneralException")) {}

UnknownException::UnknownException(std::optional<std::string> message)
    : AppException("UnknownException", message, "UnknownException: " + message.value_or("null")) {}

StreamingSubscriptionException::StreamingSubscriptionException(std::string message)
    : AppException("StreamingSubscriptionException", message, "StreamingSubscriptionException: " + message) {}

MarketDataRateLimitException::MarketDataRateLimitException(std::string message)
    : AppException("MarketDataRateLimitException", std::move(message)) {}

LocalizedAppException::LocalizedAppException(Resolver resolver, AppExceptionPtr cause,
                                             std::optional<std::string> message)
    : AppException("LocalizedAppException", message,
                   message ? "LocalizedAppException: " + *message
                           : "LocalizedAppException(cause: " + (cause ? cause->toString() : std::string("null")) + ")"),
      resolver_(std::move(resolver)),
      cause_(std::move(cause)) {}

BrokerNotLinkedException::BrokerNotLinkedException(SupportedBroker broker, bool isDemo)
    : AppException("BrokerNotLinkedException"), broker_(broker), isDemo_(isDemo) {}

IgAllowanceExceededException::IgAllowanceExceededException(std::optional<std::int64_t> remaining,
                                                           std::optional<std::int64_t> limit,
                                                           std::optional<std::int64_t> candlesConsumed)
    : AppException("IgAllowanceExceededException"),
      remaining_(remaining),
      limit_(limit),
      candlesConsumed_(candlesConsumed) {}

AiBurstRateLimitException::AiBurstRateLimitException(int waitSeconds, std::optional<std::string> errorText)
    : AppException("AiBurstRateLimitException", errorText,
                   errorText ? *errorText : std::string("AiBurstRateLimitException: Rate limit exceeded")),
      waitSeconds_(waitSeconds),
      errorText_(std::move(errorText)) {}

CircuitBreakerOpenException::CircuitBreakerOpenException(std::string name, std::chrono::seconds pause)
    : AppException("CircuitBreakerOpenException",
                   name + " circuit breaker is open. Requests paused for " + std::to_string(pause.count()) + "s.",
                   "CircuitBreakerOpenException(" + name + ", " + std::to_string(pause.count()) + "s)"),
      name_(std::move(name)),
      pause_(pause) {}

HttpBadResponseException::HttpBadResponseException(int statusCode, std::string data)
    : AppException("HttpBadResponseException", std::nullopt,
                   "HttpBadResponseException(statusCode: " + std::to_string(statusCode) + ", data: " + data + ")"),
      statusCode_(statusCode),
      data_(std::move(data)) {}

HttpUnknownException::HttpUnknownException(std::optional<std::string> cause)
    : AppException("HttpUnknownException", std::nullopt, "HttpUnknownException: " + cause.value_or("null")),
      cause_(std::move(cause)) {}

}  // namespace zedevid
