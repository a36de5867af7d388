#pragma once

// What of a database error may go into a log line, and which database member its code names.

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

}  // namespace zedevid
