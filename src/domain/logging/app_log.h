#pragma once

// The logger every part of the system writes through. Each line carries the UTC time, a coloured
// level label, an optional tag and the message, optionally followed by a details line and a stack
// trace; every variable part passes `SecuritySanitizer` first. Warnings and errors go to standard
// error, the rest to standard output.

#include <optional>
#include <string>
#include <string_view>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

enum class LogLevel { debug, info, warn, error };

template <>
struct EnumTraits<LogLevel> {
  static constexpr std::string_view typeName = "LogLevel";
  static constexpr std::array<std::string_view, 4> names{"debug", "info", "warn", "error"};
};

int logLevelSeverity(LogLevel level);
std::string_view logLevelLabel(LogLevel level);
// ANSI colour prefix of the level (ESC "[36m" for debug ...).
std::string_view logLevelColor(LogLevel level);
inline constexpr std::string_view kLogColorReset = "\x1b[0m";

// Writes one line and a line break to standard error when `toStandardError`, else to standard output.
void logPrinterWrite(std::string_view line, bool toStandardError);

class AppLog {
 public:
  // The lowest level written: info unless the environment variable ZEDEVID_LOG_LEVEL names another
  // level ("debug", "info", "warn", "error"), or a program sets it (a command-line option).
  static LogLevel minLevel();
  static void setMinLevel(LogLevel level);
  // The level ZEDEVID_LOG_LEVEL names; info when it is unset or names none.
  static LogLevel levelFromEnvironment();

  // Each takes the message, an optional tag (the class or component name; empty means none), and
  // the optional text forms of an error ("Details: ...") and of a stack trace.
  static void d(std::string_view message, std::string_view tag = {}, const std::optional<std::string>& error = {},
                const std::optional<std::string>& stackTrace = {});
  static void i(std::string_view message, std::string_view tag = {});
  static void w(std::string_view message, std::string_view tag = {}, const std::optional<std::string>& error = {},
                const std::optional<std::string>& stackTrace = {});
  static void e(std::string_view message, std::string_view tag = {}, const std::optional<std::string>& error = {},
                const std::optional<std::string>& stackTrace = {});

  static void log(LogLevel level, std::string_view message, const std::optional<std::string>& error,
                  const std::optional<std::string>& stackTrace, std::string_view tag);
  // Builds the line for `now` (the current time when omitted).
  static std::string format(LogLevel level, std::string_view message, const std::optional<std::string>& error,
                            const std::optional<std::string>& stackTrace, std::string_view tag,
                            std::optional<DateTime> now = std::nullopt);
};

}  // namespace zedevid
