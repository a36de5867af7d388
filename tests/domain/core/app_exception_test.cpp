/*
 * Checks the texts that exceptions yield, the Result type that holds a value or an error, and the
 * conversion of a caught exception into a member of the application's own family. Result and the
 * conversion keep the concrete type behind a base-class handle, so that value() or raise() throws
 * that same type again.
 */
#include "domain/core/exceptions/app_exception.h"

#include <gtest/gtest.h>

#include "domain/core/exceptions/caught_exception.h"
#include "domain/core/exceptions/result.h"

#include <stdexcept>

namespace zedevid {
namespace {

TEST(AppException, TextForms) {
  // An empty message falls back to the type name, while any other text of this type stands alone.
  EXPECT_EQ(GeneralException("").toString(), "GeneralException");
  EXPECT_EQ(GeneralException("Disk full").toString(), "Disk full");
  EXPECT_EQ(GeneralException("minified:abc").message(), "minified:abc");
  // Here a text that begins with "minified:" gives way to the type name, although GeneralException
  // above returns such a text unchanged from message().
  EXPECT_EQ(MarketDataRateLimitException("minified:x").toString(), "MarketDataRateLimitException");
  EXPECT_EQ(MarketDataRateLimitException("slow down").toString(), "slow down");
  // These two types put their name before the message instead of printing the message bare.
  EXPECT_EQ(UnknownException("odd").toString(), "UnknownException: odd");
  EXPECT_EQ(StreamingSubscriptionException("lost").toString(), "StreamingSubscriptionException: lost");
  // Without a message the type name and a default text are printed; a given message replaces both.
  EXPECT_EQ(AiBurstRateLimitException(5).toString(), "AiBurstRateLimitException: Rate limit exceeded");
  EXPECT_EQ(AiBurstRateLimitException(5, "wait 5s").toString(), "wait 5s");
  const CircuitBreakerOpenException breaker("ov_http_service");
  EXPECT_EQ(breaker.toString(), "CircuitBreakerOpenException(ov_http_service, 20s)");
  EXPECT_EQ(breaker.message(), "ov_http_service circuit breaker is open. Requests paused for 20s.");
  EXPECT_EQ(HttpBadResponseException(502, "Bad gateway").toString(),
            "HttpBadResponseException(statusCode: 502, data: Bad gateway)");
  EXPECT_EQ(HttpConnectionTimeoutException().toString(), "HttpConnectionTimeoutException");
  // A cause is shown by its own text inside the parentheses; with a null cause the third argument
  // is shown instead.
  EXPECT_EQ(LocalizedAppException(nullptr, std::make_shared<NotFoundException>()).toString(),
            "LocalizedAppException(cause: NotFoundException)");
  EXPECT_EQ(LocalizedAppException(nullptr, nullptr, "no data").toString(), "LocalizedAppException: no data");
  EXPECT_FALSE(NotFoundException().message().has_value());
}

TEST(Result, HoldsAValueOrRethrowsTheMemberType) {
  const auto ok = Result<int>::success(3);
  EXPECT_TRUE(ok.isSuccess());
  EXPECT_EQ(ok.value(), 3);
  const auto bad = Result<int>::failure(StrategyLockedException());
  EXPECT_TRUE(bad.isFailure());
  EXPECT_EQ(bad.error()->typeName(), "StrategyLockedException");
  // Reading the value of a failure throws the stored error, so callers check isSuccess() first or
  // expect the throw.
  EXPECT_THROW((void)bad.value(), StrategyLockedException);
}

// A caught member stays the thrown object (its own type and fields); anything else takes the caller's fallback.
TEST(CaughtException, KeepsTheMemberAndFallsBackForTheRest) {
  // The template argument is only the fallback type, and a thrown member of the family does not
  // need it.
  const auto member = appExceptionOf<GeneralException>(std::make_exception_ptr(CircuitBreakerOpenException("svc")));
  ASSERT_NE(dynamic_cast<const CircuitBreakerOpenException*>(member.get()), nullptr);
  EXPECT_EQ(member->toString(), CircuitBreakerOpenException("svc").toString());
  EXPECT_THROW(member->raise(), CircuitBreakerOpenException);

  const auto plain = appExceptionOf<UnknownException>(std::make_exception_ptr(std::runtime_error("disk gone")));
  EXPECT_EQ(plain->typeName(), "UnknownException");
  EXPECT_EQ(plain->message(), "disk gone");
  const auto general = appExceptionOf<GeneralException>(std::make_exception_ptr(std::runtime_error("disk gone")));
  EXPECT_EQ(general->toString(), "disk gone");

  // An int has no what() text, so the fallback is built without a message, not with an empty one.
  const auto odd = appExceptionOf<GeneralException>(std::make_exception_ptr(42));
  EXPECT_EQ(odd->typeName(), "GeneralException");
  EXPECT_EQ(odd->message(), std::nullopt);
  EXPECT_EQ(appExceptionOf<GeneralException>(nullptr)->typeName(), "GeneralException");

  // This variant has no fallback: a foreign exception and a null pointer both give null, which the
  // caller must check for.
  EXPECT_EQ(caughtAppException(std::make_exception_ptr(std::runtime_error("x"))), nullptr);
  EXPECT_EQ(caughtAppException(nullptr), nullptr);
  EXPECT_NE(caughtAppException(std::make_exception_ptr(StrategyLockedException())), nullptr);
}

}  // namespace
}  // namespace zedevid
