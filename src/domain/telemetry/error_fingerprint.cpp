/*
 * Reduces an error's type name, message and stack trace to a culprit, a title and a hash. Type and
 * message are normalised and the culprit is picked from the trace; the hash joins all three, so
 * two errors share a fingerprint when all three agree. The only state kept is the compiled
 * patterns. Changing a pattern, a marker or the order of replacements gives errors already seen
 * new fingerprints.
 */
#include "domain/telemetry/error_fingerprint.h"

#include <array>

#include "domain/core/crypto.h"
#include "domain/core/regex.h"
#include "domain/core/text.h"
#include "domain/services/outcome.h"

namespace zedevid {
namespace {

// The errors of a failed cast or of an access to an absent value, as this runtime names them.
constexpr std::array<std::string_view, 7> kCastOrNullTypes{"TypeError",          "bad_cast",          "bad_any_cast",
                                                           "bad_optional_access", "bad_variant_access", "bad_function_call",
                                                           "type_error"};

// Frames of the program's own code: its namespace and source tree, the domain library and the
// chart component.
constexpr std::array<std::string_view, 3> kOwnFrameMarkers{"zedevid", "src/domain/", "src/app/chart"};

// Frames of the language's and the toolkit's libraries.
constexpr std::array<std::string_view, 17> kLibraryFrameMarkers{
    "std::",    "__gnu_cxx", "libstdc++",   "/usr/include/", "libc.so",      "__libc_start", "libgcc", "boost::",
    "libboost", "libQt",     "Qt6",         "QApplication",  "QCoreApplication", "QWidget",  "QObject", "QEventLoop",
    "QMetaObject"};

bool containsAny(std::string_view line, const auto& markers) {
  for (auto m : markers) {
    if (contains(line, m)) return true;
  }
  return false;
}

// Frames in these files carry a marker of the program's own code, yet they come from the reporting
// itself, so the first pass of extractCulprit steps over them.
const Regex& telemetrySourceFile() {
  static const Regex re("\\b(?:ui_crash_telemetry|analytics_service|error_fingerprint|breadcrumb_tracker)\\.(?:cpp|cc|cxx|hpp|h)\\b");
  return re;
}

std::string cut(std::string_view text, std::size_t units) { return std::string(utf16Prefix(text, units)); }

}  // namespace

// The first match wins: the type name against the list, then the message, and last the type name
// less one leading underscore. "_Foo" with a message containing "RangeError" gives "RangeError";
// with a plain message it gives "Foo".
std::string ErrorFingerprint::normalizeErrorType(std::string_view typeName, std::string_view message) {
  for (auto t : kCastOrNullTypes) {
    if (typeName == t) return "NullCheckOperatorError";
  }
  if (contains(message, "Null check operator")) return "NullCheckOperatorError";
  if (contains(message, "RangeError")) return "RangeError";
  if (contains(message, "StateError")) return "StateError";
  if (contains(message, "LateInitializationError")) return "LateInitializationError";
  if (contains(message, "SocketException")) return "SocketException";
  if (contains(message, "PostgrestException")) return "PostgrestException";
  if (startsWith(message, kLayoutOverflowReport)) return "RenderFlexOverflowError";
  if (startsWith(typeName, "_")) typeName.remove_prefix(1);
  return std::string(typeName);
}

std::string ErrorFingerprint::normalizeErrorMessage(std::string_view message) {
  if (message.empty()) return {};
  static const Regex exceptionPrefix("^[A-Za-z_]+Exception:\\s*");
  static const Regex errorPrefix("^[A-Za-z_]+Error:\\s*");
  static const Regex address("0x[0-9a-fA-F]+");
  static const Regex uuid("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}");
  static const Regex timestamp("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)?Z?");
  // Matches whole words of digits only: "12.5" becomes "<num>.<num>", while "h264" stays.
  static const Regex number("\\b\\d+\\b");
  static const Regex blanks("\\s+");
  const auto none = [](const RegexMatch&) { return std::string(); };
  // The two prefixes are stripped once each and in this order, so "FooException: BarError: x"
  // becomes "x", but "BarError: FooException: x" keeps "FooException: x".
  std::string text = exceptionPrefix.replaceFirst(message, none);
  text = errorPrefix.replaceFirst(text, none);
  // Numbers must be replaced last. Done first, "2024-01-02T03:04:05Z" would become
  // "<num>-<num>-02T03:<num>:05Z", which the timestamp pattern no longer matches, and the day and
  // hour would split the group.
  text = address.replaceAllLiteral(text, "<addr>");
  text = uuid.replaceAllLiteral(text, "<uuid>");
  text = timestamp.replaceAllLiteral(text, "<timestamp>");
  text = number.replaceAllLiteral(text, "<num>");
  text = std::string(trim(blanks.replaceAllLiteral(text, " ")));
  // Cut after the replacements, so that the length of a volatile value does not decide which text
  // fits.
  return cut(text, 200);
}

std::string ErrorFingerprint::formatStackLineToCulprit(std::string_view line) {
  static const Regex fileAndLine("[A-Za-z0-9_\\-]+\\.(?:cpp|cc|cxx|c|hpp|hh|hxx|h|ipp|tpp):\\d+");
  // gdb ("#0  0x... in ns::f (...)") and the usual trace printers ("#0 ns::f", " 0# ns::f at ...").
  static const Regex function("(?:#\\d+|\\b\\d+#)\\s+(?:0x[0-9a-fA-F]+\\s+in\\s+)?([A-Za-z0-9_$.:~]+)");
  // The match holds no slash, so "/build/src/a.cpp:42" gives "a.cpp:42" whatever directory the
  // source lay in.
  if (auto m = fileAndLine.firstMatch(line)) return std::string(m->group(0));
  if (auto m = function.firstMatch(line)) return std::string(m->group(1));
  return cut(line, 50);
}

// Tries the trimmed, non-blank lines in three passes, each from the top of the trace: the
// program's own frames, then the first line without a library marker, then simply the first line.
// Gives nothing only when the trace is absent or blank.
std::optional<std::string> ErrorFingerprint::extractCulprit(const std::optional<std::string>& stackTrace) {
  if (!stackTrace) return std::nullopt;
  std::vector<std::string> lines;
  for (const auto& raw : split(*stackTrace, "\n")) {
    const std::string_view line = trim(raw);
    if (!line.empty()) lines.emplace_back(line);
  }
  for (const auto& line : lines) {
    if (containsAny(line, kOwnFrameMarkers) && !telemetrySourceFile().hasMatch(line)) {
      return formatStackLineToCulprit(line);
    }
  }
  for (const auto& line : lines) {
    if (!containsAny(line, kLibraryFrameMarkers)) return formatStackLineToCulprit(line);
  }
  if (!lines.empty()) return formatStackLineToCulprit(lines.front());
  return std::nullopt;
}

ErrorFingerprint ErrorFingerprint::compute(std::string_view typeName, std::string_view message,
                                           const std::optional<std::string>& stackTrace) {
  ErrorFingerprint out;
  const std::string type = normalizeErrorType(typeName, message);
  const std::string normalized = normalizeErrorMessage(message);
  out.culprit = extractCulprit(stackTrace);
  std::string title;
  if (out.culprit && !out.culprit->empty()) {
    title = type + ": " + *out.culprit;
  } else if (!normalized.empty()) {
    title = type + ": " + normalized;
  } else {
    title = type;
  }
  // A title of 130 units becomes 117 plus three dots, 120 in all. The fingerprint below is built
  // from the uncut parts.
  out.title = utf16Length(title) > 120 ? cut(title, 117) + "..." : title;
  // An absent culprit hashes as empty text, so errors without a trace still group by type and
  // message.
  out.fingerprint = sha256Hex(type + "::" + normalized + "::" + out.culprit.value_or("")).substr(0, 32);
  return out;
}

ErrorFingerprint ErrorFingerprint::compute(const std::exception& error, const std::optional<std::string>& stackTrace) {
  return compute(errorTypeName(error), errorText(error), stackTrace);
}

}  // namespace zedevid
