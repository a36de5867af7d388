#include "domain/core/exceptions/app_exception.h"

#include <array>
#include <cctype>
#include <utility>

#include "domain/core/text.h"

namespace zedevid {

AppException::AppException(std::string typeName, std::optional<std::string> message)
    : typeName_(std::move(typeName)), message_(std::move(message)), text_(baseText(typeName_, message_)) {}

AppException::AppException(std::string typeName, std::optional<std::string> message, std::string text)
    : typeName_(std::move(typeName)), message_(std::move(message)), text_(std::move(text)) {}

std::string AppException::baseText(const std::string& typeName, const std::optional<std::string>& message) {
  if (message && !message->empty() && !startsWith(*message, "minified:")) return *message;
  return typeName;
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
