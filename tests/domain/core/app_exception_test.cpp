#include "domain/core/exceptions/app_exception.h"

#include <gtest/gtest.h>

#include "domain/core/exceptions/result.h"

namespace zedevid {
namespace {

std::string quietly(const std::function<std::shared_ptr<AppException>()>& make) {
  ::testing::internal::CaptureStderr();
  const std::string name = make()->typeName();
  ::testing::internal::GetCapturedStderr();
  return name;
}

TEST(AppException, DatabaseCodesMapToMembers) {
  struct Case {
    std::optional<std::string> code;
    const char* member;
  };
  const Case cases[] = {
      {"42501", "InsufficientPrivilegeException"}, {"42P01", "InternalException"}, {"42703", "InternalException"},
      {"22P02", "InvalidTextRepresentationException"}, {"23505", "UniqueViolationException"},
      {"23503", "ForeignKeyViolationException"}, {"23502", "NotNullViolationException"},
      {"23514", "CheckViolationException"}, {"P0001", "RaiseException"},
      {"25006", "ReadOnlySqlTransactionException"}, {"57014", "QueryCanceledException"},
      {"55P03", "LockNotAvailableException"}, {"40001", "SerializationFailureException"},
      {"40P01", "DeadlockDetectedException"}, {"99999", "SupabaseException"}, {std::nullopt, "SupabaseException"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quietly([&] { return AppException::fromPostgrestException({"msg", c.code, {}, {}}); }), c.member);
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(AppException::fromPostgrestException({"msg", std::nullopt, {}, {}})->toString(), "SupabaseException");
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("[AppException] PostgrestException: msg"), std::string::npos);
}

TEST(AppException, AuthErrorsMapByTextThenStatus) {
  struct Case {
    const char* message;
    std::optional<std::string> status;
    const char* member;
  };
  const Case cases[] = {
      {"Invalid LOGIN credentials", "500", "UserNotFoundException"},
      {"User already registered with this Email", "422", "EmailAlreadyInUseException"},
      {"Something else", "422", "AuthOperationException"},
      {"User not found", std::nullopt, "UserNotFoundException"},
      {"Email rate limit exceeded", std::nullopt, "EmailRateLimitExceededException"},
      {"Too many", "429", "EmailRateLimitExceededException"},
      {"Email not confirmed", std::nullopt, "EmailNotConfirmedException"},
      {"Phone not confirmed", std::nullopt, "PhoneNotConfirmedException"},
      {"", std::nullopt, "AuthOperationException"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quietly([&] { return AppException::fromSupabaseAuthException({c.message, c.status}); }), c.member)
        << c.message;
  }
}

TEST(AppException, TextForms) {
  EXPECT_EQ(GeneralException("").toString(), "GeneralException");
  EXPECT_EQ(GeneralException("Disk full").toString(), "Disk full");
  EXPECT_EQ(GeneralException("minified:abc").message(), "minified:abc");
  EXPECT_EQ(MarketDataRateLimitException("minified:x").toString(), "MarketDataRateLimitException");
  EXPECT_EQ(MarketDataRateLimitException("slow down").toString(), "slow down");
  EXPECT_EQ(UnknownException("odd").toString(), "UnknownException: odd");
  EXPECT_EQ(StreamingSubscriptionException("lost").toString(), "StreamingSubscriptionException: lost");
  EXPECT_EQ(AiBurstRateLimitException(5).toString(), "AiBurstRateLimitException: Rate limit exceeded");
  EXPECT_EQ(AiBurstRateLimitException(5, "wait 5s").toString(), "wait 5s");
  const CircuitBreakerOpenException breaker("ov_http_service");
  EXPECT_EQ(breaker.toString(), "CircuitBreakerOpenException(ov_http_service, 20s)");
  EXPECT_EQ(breaker.message(), "ov_http_service circuit breaker is open. Requests paused for 20s.");
  EXPECT_EQ(HttpBadResponseException(502, "Bad gateway").toString(),
            "HttpBadResponseException(statusCode: 502, data: Bad gateway)");
  EXPECT_EQ(HttpConnectionTimeoutException().toString(), "HttpConnectionTimeoutException");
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
  EXPECT_THROW((void)bad.value(), StrategyLockedException);
}

}  // namespace
}  // namespace zedevid
