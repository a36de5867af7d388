/*
 * Builds log lines with a UTC time, a coloured level label and an optional tag, and writes them to
 * standard output or standard error. The one-letter methods all go through `log`, which drops a
 * message below the minimum level before any text is built. That minimum starts from an
 * environment variable and then lives in one atomic shared by the whole process.
 */
#include "domain/logging/app_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "domain/logging/security_sanitizer.h"

namespace zedevid {
namespace {

// Expects a value from 0 to 99: 7 gives "07". Higher digits are dropped, so 123 would give "23".
void appendTwo(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + (v / 10) % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// Initialised once, on first use, so later changes to the environment variable have no effect;
// setMinLevel is the way to change the level at run time.
std::atomic<LogLevel>& currentMinLevel() {
  static std::atomic<LogLevel> level{AppLog::levelFromEnvironment()};
  return level;
}

}  // namespace

// The value must match an enum name exactly, case included. An unset or unknown value falls back
// to info.
LogLevel AppLog::levelFromEnvironment() {
  const char* text = std::getenv("ZEDEVID_LOG_LEVEL");
  if (text == nullptr) return LogLevel::info;
  const std::string_view name(text);
  for (const LogLevel level : enumValues<LogLevel>()) {
    if (enumName(level) == name) return level;
  }
  return LogLevel::info;
}

// Relaxed order is enough because the level guards no other data; another thread may just see a
// change slightly later.
LogLevel AppLog::minLevel() { return currentMinLevel().load(std::memory_order_relaxed); }

void AppLog::setMinLevel(LogLevel level) { currentMinLevel().store(level, std::memory_order_relaxed); }

// Relies on the enum running from least to most severe, since `log` compares these numbers.
int logLevelSeverity(LogLevel level) { return static_cast<int>(level) + 1; }

std::string_view logLevelLabel(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "DEBUG";
    case LogLevel::info: return "INFO";
    case LogLevel::warn: return "WARN";
    case LogLevel::error: return "ERROR";
  }
  return "";
}

std::string_view logLevelColor(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "\x1b[36m";
    case LogLevel::info: return "\x1b[32m";
    case LogLevel::warn: return "\x1b[33m";
    case LogLevel::error: return "\x1b[31m";
  }
  return "";
}

// Writes by length because a string view need not end in a null character. The flush sends the
// line out at once, even when the stream is a buffered file or pipe.
void logPrinterWrite(std::string_view line, bool toStandardError) {
  std::FILE* stream = toStandardError ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

std::string AppLog::format(LogLevel level, std::string_view message, const std::optional<std::string>& error,
                           const std::optional<std::string>& stackTrace, std::string_view tag,
                           std::optional<DateTime> now) {
  const CalendarFields f = (now ? *now : DateTime::now()).toUtc().fields();
  const std::string_view color = logLevelColor(level);
  std::string line;
  line.reserve(64 + message.size());
  line.push_back('[');
  appendTwo(line, f.hour);
  line.push_back(':');
  appendTwo(line, f.minute);
  line.push_back(':');
  appendTwo(line, f.second);
  line.push_back('.');
  // Three digits in two steps: 7 ms gives "0" then "07", and 345 ms gives "3" then "45".
  line.push_back(static_cast<char>('0' + f.millisecond / 100));
  appendTwo(line, f.millisecond % 100);
  line += "] ";
  line += color;
  line.push_back('[');
  line += logLevelLabel(level);
  line.push_back(']');
  line += kLogColorReset;
  line.push_back(' ');
  if (!tag.empty()) {
    line.push_back('[');
    line += tag;
    line += "] ";
  }
  line += SecuritySanitizer::sanitize(message);
  if (error) {
    line.push_back('\n');
    // The colour was reset after the label, so each extra block switches it on and off again for
    // itself.
    line += color;
    line += "Details: ";
    line += SecuritySanitizer::sanitize(*error);
    line += kLogColorReset;
  }
  if (stackTrace) {
    line.push_back('\n');
    line += color;
    line += "StackTrace:\n";
    line += SecuritySanitizer::sanitize(*stackTrace);
    line += kLogColorReset;
  }
  return line;
}

void AppLog::log(LogLevel level, std::string_view message, const std::optional<std::string>& error,
                 const std::optional<std::string>& stackTrace, std::string_view tag) {
  // A message exactly at the minimum passes. Errors cannot be switched off, as no listed level
  // ranks above them.
  if (logLevelSeverity(level) < logLevelSeverity(minLevel())) return;
  const bool toError = level == LogLevel::warn || level == LogLevel::error;
  logPrinterWrite(format(level, message, error, stackTrace, tag), toError);
}

// The tag comes second here but last in `log`, so keep the order in mind when forwarding.
void AppLog::d(std::string_view message, std::string_view tag, const std::optional<std::string>& error,
               const std::optional<std::string>& stackTrace) {
  log(LogLevel::debug, message, error, stackTrace, tag);
}

// Passed by reference instead of two temporaries, whose inlined destruction GCC 12 misreads as
// reading an uninitialised string in an optimised build.
const std::optional<std::string> kAppLogNoText;

void AppLog::i(std::string_view message, std::string_view tag) {
  log(LogLevel::info, message, kAppLogNoText, kAppLogNoText, tag);
}

void AppLog::w(std::string_view message, std::string_view tag, const std::optional<std::string>& error,
               const std::optional<std::string>& stackTrace) {
  log(LogLevel::warn, message, error, stackTrace, tag);
}

void AppLog::e(std::string_view message, std::string_view tag, const std::optional<std::string>& error,
               const std::optional<std::string>& stackTrace) {
  log(LogLevel::error, message, error, stackTrace, tag);
}

}  // namespace zedevid
