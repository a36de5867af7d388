#pragma once

// How the backend's errors become members of the error family: database errors by SQLSTATE, auth
// errors by text then status; and what of a database error may go into a log line.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

// A database error's text for a log line: the values it quotes are replaced by "[REDACTED]"; names
// of constraints, columns, tables and types stay. "Key (email)=(ann@example.com)" keeps only the
// column.
std::string redactQuotedValues(std::string_view text);
// The log form of a database error: message, code and hint, redacted; the details (which quote
// whole rows) are left out.
std::string postgrestLogText(const PostgrestError& error);
// The database member for a SQLSTATE of the family's table, without logging; null for any other
// code or none.
std::shared_ptr<AppException> databaseMemberForCode(const std::optional<std::string>& code);

// The member for a database error (`SupabaseException` for an unknown code); logs the redacted error.
std::shared_ptr<AppException> appExceptionFromPostgrest(const PostgrestError& error);
// The member for an auth error, by its text, then its status; logs the error.
std::shared_ptr<AppException> appExceptionFromAuth(const AuthError& error);

}  // namespace zedevid
