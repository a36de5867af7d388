#pragma once

// The grouping key of error reports: a stable fingerprint, a short title and the source location
// that most likely caused the error, with the volatile parts of the message (addresses, ids,
// times, numbers) normalised away so that repeats of one fault share one fingerprint.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zedevid {

struct ErrorFingerprint {
  std::string fingerprint;  // 32 lower-case hexadecimal characters
  std::string title;        // at most 120 characters
  std::optional<std::string> culprit;

  // The application reports a layout that does not fit its space with a message that starts so.
  static constexpr std::string_view kLayoutOverflowReport = "A layout overflowed";

  static ErrorFingerprint compute(const std::exception& error, const std::optional<std::string>& stackTrace);
  // From the error's type name and text form.
  static ErrorFingerprint compute(std::string_view typeName, std::string_view message,
                                  const std::optional<std::string>& stackTrace);

  static std::string normalizeErrorType(std::string_view typeName, std::string_view message);
  static std::string normalizeErrorMessage(std::string_view message);
  static std::optional<std::string> extractCulprit(const std::optional<std::string>& stackTrace);
  static std::string formatStackLineToCulprit(std::string_view line);
};

}  // namespace zedevid
