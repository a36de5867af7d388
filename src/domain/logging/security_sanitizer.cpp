#include "domain/logging/security_sanitizer.h"

#include <array>
#include <vector>

#include "domain/core/json.h"
#include "domain/core/regex.h"
#include "domain/core/text.h"

namespace zedevid {
namespace {

const Regex::Options kIgnoreCase{true, false, false};

// The value of a password-style assignment runs to its end: a quoted value to its closing quote,
// an unquoted one to the end of the line or the next field separator, blanks included.
constexpr std::string_view kSecretValue = R"((?:"[^"\r\n]*"?|'[^'\r\n]*'?|[^\s&"',}][^\r\n&"',}]*))";

struct FreeTextRules {
  Regex pemPrivateKey{R"(-----BEGIN [A-Z0-9 ]*PRIVATE KEY-----[\s\S]*?-----END [A-Z0-9 ]*PRIVATE KEY-----)"};
  Regex jwt{R"(eyJ[A-Za-z0-9_-]+\.eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)"};
  Regex creditCard{R"(\b(?:\d{4}[ -]?){3}\d{4}\b)"};
  Regex jsonQuotedSecret{
      R"-("([^"]*(?:password|secret|token|apiKey|api_key|private_key|passphrase|cst|auth)[^"]*)"\s*:\s*"[^"]+")-",
      kIgnoreCase};
  Regex signature{R"(["']?(signature|sign|X-BAPI-SIGN|X-MBX-SIGN)["']?\s*([:=])\s*["']?([a-fA-F0-9]{20,64})["']?)",
                  kIgnoreCase};
  Regex apiKey{R"(["']?(apikey|api_key|X-MBX-APIKEY|X-BAPI-API-KEY|apiKey|key)["']?\s*([:=])\s*["']?([a-zA-Z0-9_\-]{8,})["']?)",
               kIgnoreCase};
  Regex igToken{
      R"(["']?(CST|X-SECURITY-TOKEN|security_token)["']?\s*([:=])\s*["']?([a-zA-Z0-9_\-\.]{16,})["']?)", kIgnoreCase};
  Regex bearer{R"(Bearer\s+([a-zA-Z0-9_\-\.]{20,}))", kIgnoreCase};
  // A value that an earlier rule already redacted is left alone.
  Regex secret{std::string(R"(["']?(secret|api_secret|password|passcode|passphrase|pin)["']?\s*([:=])\s*(?!["']?\[REDACTED))") +
                   std::string(kSecretValue),
               kIgnoreCase};
  Regex envVar{
      R"(["']?(RUNNER_TOKEN|API_SECRET|API_KEY|BROKER_API_KEY|BROKER_API_SECRET|SUPABASE_ANON_KEY|SUPABASE_SERVICE_ROLE_KEY)["']?\s*([:=])\s*["']?([^\s&"',}]+)["']?)",
      kIgnoreCase};
  Regex urlToken{R"(([?&])(runner_token|token|auth_token|apiKey|api_key|secret|password|signature)=([^&\s]+))",
                 kIgnoreCase};
  // AI provider keys by their documented shapes, wherever they stand (a provider's error text
  // quotes the key it refused).
  Regex providerKey{R"(\b(sk-|AIza|gsk_)[A-Za-z0-9_\-]{8,})"};
};

const FreeTextRules& freeTextRules() {
  static const FreeTextRules rules;
  return rules;
}

struct StructuredRules {
  std::vector<Regex> sensitiveKeys;
  Regex bearer{R"(Bearer\s+[A-Za-z0-9\-\._~\+\/]+=*)", kIgnoreCase};
  Regex jwt{R"(eyJ[A-Za-z0-9_-]+\.eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)"};
  Regex keyValue{
      std::string(
          R"((password|passcode|passphrase|pin|secret|token|apiKey|api_key|user_key|cst|x-security-token|card_number|cvv|cvc|iban|seed_phrase)\s*[:=]\s*(?!\[REDACTED_SECRET\]))") +
          R"((?:"[^"\r\n]*"?|'[^'\r\n]*'?|[^\s,&}\]][^\r\n,&}\]]*))",
      kIgnoreCase};
  Regex pemPrivateKey{R"(-----BEGIN [A-Z0-9 ]*PRIVATE KEY-----[\s\S]*?-----END [A-Z0-9 ]*PRIVATE KEY-----)"};
  Regex creditCard{R"(\b(?:\d{4}[ -]?){3}\d{4}\b)"};

  StructuredRules() {
    static constexpr std::array<std::string_view, 30> kPatterns{
        "password", "passcode",  "passphrase",       "pin",          "secret",       "token",
        "bearer",   "auth",      "authorization",    "api_?key",     "user_?key",    "private_?key",
        "cst",      "x-security-token", "session",   "cookie",       "credential",   "otp",
        "signature", "access_?token", "refresh_?token", "ig_",        "binance_",     "alpaca_",
        "broker_?key", "card_?number", "cvv|cvc",    "iban",         "pan",          "seed_?phrase|mnemonic"};
    sensitiveKeys.reserve(kPatterns.size());
    for (std::string_view p : kPatterns) sensitiveKeys.emplace_back(p, kIgnoreCase);
  }
};

const StructuredRules& structuredRules() {
  static const StructuredRules rules;
  return rules;
}

// Name as written, then ": " or "=", then the replacement value.
std::string assignment(const RegexMatch& m, std::string_view value) {
  std::string out(m.group(1));
  out += m.group(2) == ":" ? ": " : "=";
  out += value;
  return out;
}

// The last `units` code points of `text`.
std::string_view lastCodePoints(std::string_view text, std::size_t units) {
  std::size_t pos = text.size();
  while (units > 0 && pos > 0) {
    --pos;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
    --units;
  }
  return text.substr(pos);
}

}  // namespace

std::string SecuritySanitizer::maskKey(std::string_view value) {
  if (value.empty()) return "(not set)";
  if (contains(value, "[REDACTED") || contains(value, "...")) return std::string(value);
  const std::size_t length = utf16Length(value);
  if (length < 9) return "***";
  // Never reveal more than a quarter of the value, and at most 8 characters.
  const std::size_t shown = std::min<std::size_t>(8, length / 4);
  const std::size_t head = (shown + 1) / 2;
  const std::size_t tail = shown / 2;
  std::string out(utf16Prefix(value, head));
  out += "...";
  out += lastCodePoints(value, tail);
  return out;
}

std::string SecuritySanitizer::sanitize(std::string_view input) {
  if (input.empty()) return std::string(input);
  const FreeTextRules& r = freeTextRules();
  std::string text = r.pemPrivateKey.replaceAllLiteral(input, "[REDACTED_PRIVATE_KEY]");
  text = r.providerKey.replaceAll(text, [](const RegexMatch& m) { return std::string(m.group(1)) + "***[REDACTED_KEY]"; });
  text = r.jwt.replaceAll(text, [](const RegexMatch& m) {
    const std::size_t shown = std::min<std::size_t>(8, m.group().size() / 4);
    return std::string(m.group().substr(0, shown)) + "...[REDACTED_JWT]";
  });
  text = r.creditCard.replaceAllLiteral(text, "[REDACTED_PAYMENT_CARD]");
  text = r.jsonQuotedSecret.replaceAll(
      text, [](const RegexMatch& m) {
        std::string out(1, '"');
        out += m.group(1);
        out += "\": \"[REDACTED]\"";
        return out;
      });
  text = r.signature.replaceAll(text, [](const RegexMatch& m) {
    const std::string_view v = m.group(3);
    return assignment(m, v.size() < 9 ? std::string("[REDACTED_SIGNATURE]")
                                      : std::string(v.substr(0, 4)) + "...[REDACTED_SIGNATURE]");
  });
  text = r.apiKey.replaceAll(text, [](const RegexMatch& m) { return assignment(m, maskKey(m.group(3))); });
  text = r.igToken.replaceAll(text, [](const RegexMatch& m) { return assignment(m, maskKey(m.group(3))); });
  text = r.bearer.replaceAll(text, [](const RegexMatch& m) {
    std::string out("Bearer ");
    out += maskKey(m.group(1));
    return out;
  });
  text = r.secret.replaceAll(text, [](const RegexMatch& m) { return assignment(m, "[REDACTED_SECRET]"); });
  text = r.envVar.replaceAll(text, [](const RegexMatch& m) { return assignment(m, maskKey(m.group(3))); });
  text = r.urlToken.replaceAll(text, [](const RegexMatch& m) {
    return std::string(m.group(1)) + std::string(m.group(2)) + "=" + maskKey(m.group(3));
  });
  return text;
}

bool SecretSanitizer::isSensitiveKey(std::string_view key) {
  for (const Regex& p : structuredRules().sensitiveKeys) {
    if (p.hasMatch(key)) return true;
  }
  return false;
}

std::string SecretSanitizer::sanitizeString(std::string_view input) {
  if (input.empty()) return std::string(input);
  const StructuredRules& r = structuredRules();
  std::string text = r.bearer.replaceAllLiteral(input, "Bearer [REDACTED_SECRET]");
  text = r.jwt.replaceAllLiteral(text, "[REDACTED_SECRET]");
  text = r.keyValue.replaceAll(text, [](const RegexMatch& m) {
    const std::string_view whole = m.group();
    const std::size_t sep = whole.find_first_of(":=");
    return std::string(whole.substr(0, sep + 1)) + "[REDACTED_SECRET]";
  });
  text = r.pemPrivateKey.replaceAllLiteral(text, "[REDACTED_SECRET]");
  text = r.creditCard.replaceAllLiteral(text, "[REDACTED_SECRET]");
  return SecuritySanitizer::sanitize(text);
}

Json SecretSanitizer::sanitizeMap(const Json& map) {
  Json out = Json::object();
  for (const auto& [key, value] : map.items()) {
    out[key] = isSensitiveKey(key) ? Json("[REDACTED_SECRET]") : sanitize(value);
  }
  return out;
}

Json SecretSanitizer::sanitize(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: return sanitizeMap(value);
    case Json::value_t::array: {
      Json out = Json::array();
      for (const auto& e : value) out.push_back(sanitize(e));
      return out;
    }
    case Json::value_t::string: return Json(sanitizeString(value.get_ref<const std::string&>()));
    default: return value;
  }
}

}  // namespace zedevid
