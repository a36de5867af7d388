#include "domain/services/backend_error_mapping.h"

#include <gtest/gtest.h>

#include <functional>

namespace zedevid {
namespace {

std::string quietly(const std::function<std::shared_ptr<AppException>()>& make) {
  ::testing::internal::CaptureStderr();
  const std::string name = make()->typeName();
  ::testing::internal::GetCapturedStderr();
  return name;
}

TEST(BackendErrorMapping, DatabaseCodesMapToMembers) {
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
    EXPECT_EQ(quietly([&] { return appExceptionFromPostgrest({"msg", c.code, {}, {}}); }), c.member);
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(appExceptionFromPostgrest({"msg", std::nullopt, {}, {}})->toString(), "SupabaseException");
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("[AppException] PostgrestException: msg"), std::string::npos);
}

TEST(BackendErrorMapping, AuthErrorsMapByTextThenStatus) {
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
    EXPECT_EQ(quietly([&] { return appExceptionFromAuth({c.message, c.status}); }), c.member)
        << c.message;
  }
}

}  // namespace
}  // namespace zedevid
