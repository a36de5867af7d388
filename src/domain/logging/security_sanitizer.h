#pragma once

// Redaction of secrets from free text (log lines, error texts) and from structured telemetry.

#include <string>
#include <string_view>

#include "domain/core/json_fwd.h"

namespace zedevid {

// Free-text redaction: private keys, AI provider keys (sk-, AIza, gsk_ shapes), JSON web tokens, payment cards, quoted JSON secrets,
// signatures, API keys, broker session tokens, bearer credentials, secret and environment
// assignments and URL query credentials, in that order.
class SecuritySanitizer {
 public:
  static std::string sanitize(std::string_view text);
  // The mask of one secret value: "(not set)" when empty, unchanged when masked before, "***" when
  // shorter than 9 characters, else a few characters from each end around "..." (at most a quarter
  // of the value and never more than 8 characters in all).
  static std::string maskKey(std::string_view value);
};

// Structured redaction for telemetry metadata.
class SecretSanitizer {
 public:
  // Recursive: maps by key (sensitive keys lose their value), lists element by element, texts by
  // `sanitizeString`; numbers, booleans and null stay.
  static Json sanitize(const Json& value);
  // A new map with every sensitive key's value replaced by "[REDACTED_SECRET]".
  static Json sanitizeMap(const Json& map);
  static std::string sanitizeString(std::string_view text);
  // Whether a map key counts as sensitive (substring search, any letter case).
  static bool isSensitiveKey(std::string_view key);
};

}  // namespace zedevid
