#include "domain/services/backend_error_mapping.h"

#include <array>
#include <cctype>

#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

// Words after which a quoted text names a database object rather than holding a value.
constexpr std::array<std::string_view, 16> kObjectWords{
    "constraint", "column", "relation", "table", "index",  "schema", "function", "type",
    "view",       "sequence", "trigger", "role",  "database", "operator", "extension", "policy"};

bool namesObject(std::string_view before) {
  std::size_t end = before.size();
  while (end > 0 && before[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && std::isalpha(static_cast<unsigned char>(before[start - 1]))) --start;
  const std::string word = toLowerAscii(before.substr(start, end - start));
  for (const auto w : kObjectWords) {
    if (word == w) return true;
  }
  return false;
}

}  // namespace

std::string redactQuotedValues(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t close = text.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      if (close != std::string_view::npos && namesObject(text.substr(0, i))) {
        out.append(text.substr(i, end - i + 1));
      } else {
        out += "\"[REDACTED]\"";
      }
      i = end;
      continue;
    }
    // "Key (email)=(ann@example.com)": the column list stays, the value list goes.
    if (c == '=' && i + 1 < text.size() && text[i + 1] == '(') {
      int depth = 0;
      std::size_t j = i + 1;
      for (; j < text.size(); ++j) {
        if (text[j] == '(') ++depth;
        if (text[j] == ')' && --depth == 0) break;
      }
      out += "=([REDACTED])";
      i = j < text.size() ? j : text.size();
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string postgrestLogText(const PostgrestError& error) {
  return "PostgrestException(message: " + redactQuotedValues(error.message) + ", code: " +
         error.code.value_or("null") + ", hint: " + (error.hint ? redactQuotedValues(*error.hint) : "null") + ")";
}

std::shared_ptr<AppException> databaseMemberForCode(const std::optional<std::string>& error) {
  const std::string code = error.value_or("");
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
  return nullptr;
}

std::shared_ptr<AppException> appExceptionFromPostgrest(const PostgrestError& error) {
  // The backend's texts quote row values ("Key (email)=(...)"): the line carries the redacted form.
  AppLog::e("PostgrestException: " + redactQuotedValues(error.message), "AppException", postgrestLogText(error));
  if (auto member = databaseMemberForCode(error.code)) return member;
  return std::make_shared<SupabaseException>();
}

std::shared_ptr<AppException> appExceptionFromAuth(const AuthError& error) {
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

}  // namespace zedevid
