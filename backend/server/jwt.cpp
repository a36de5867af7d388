/*
 * Signs and checks HS256 tokens made of three base64url parts joined by dots. signJwt encodes
 * header and claims and signs that encoded text; verifyJwt computes the signature again over the
 * received text and reads the JSON only once it matches. Type, range and expiry checks of the
 * claims follow, and the result is a status rather than an exception.
 */
#include "jwt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

#include "bounded_json.h"

namespace zedevid::backend {
namespace {

// Expiry times past the year 9999 are not times.
constexpr double kMaxExpSeconds = 253402300799.0;

// A character's position is its six-bit value, which both directions below rely on.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Returns the 32 raw bytes, which may include zeros, so the length is passed explicitly.
std::string hmacSha256(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out.data(), &length);
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

}  // namespace

// Writes no padding. The single byte "M" (01001101) gives 010011, "T", and the remaining 01 filled
// up to 010000, "Q": "TQ". High bits shifted out of `buffer` were already written.
std::string base64UrlEncode(std::string_view bytes) {
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const unsigned char c : bytes) {
    buffer = (buffer << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(buffer >> bits) & 0x3F]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3F]);
  return out;
}

// Stops at the first "=" and drops leftover bits unchecked, so different texts can decode to the
// same bytes. Characters outside the alphabet, "+" and "/" included, give nullopt.
std::optional<std::string> base64UrlDecode(std::string_view text) {
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const auto pos = kAlphabet.find(c);
    if (pos == std::string_view::npos) return std::nullopt;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(pos);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

std::string signJwt(const nlohmann::json& claims, std::string_view secret) {
  const std::string head = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})") + "." + base64UrlEncode(claims.dump());
  return head + "." + base64UrlEncode(hmacSha256(secret, head));
}

// The status starts as malformed, so each plain `return check` reports that. Claims may be filled
// in even then, so callers must look at the status first.
JwtCheck verifyJwt(std::string_view token, std::string_view secret, std::int64_t nowSeconds) {
  JwtCheck check;
  const auto first = token.find('.');
  const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) return check;
  const auto header = base64UrlDecode(token.substr(0, first));
  const auto payload = base64UrlDecode(token.substr(first + 1, second - first - 1));
  if (!header || !payload) return check;
  // The signature must be exactly the one this secret gives: no padding, no trailing bytes.
  const std::string expected = base64UrlEncode(hmacSha256(secret, token.substr(0, second)));
  const std::string_view signature = token.substr(second + 1);
  // Compares the encoded texts, since decoding would let altered trailing bits pass. CRYPTO_memcmp
  // takes the same time wherever the bytes differ, but needs equal lengths, hence the size test
  // before it.
  if (expected.size() != signature.size() || CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) != 0) {
    check.status = JwtStatus::badSignature;
    return check;
  }
  try {
    const auto h = parseClientJson(*header);
    if (!h.is_object() || !h.contains("alg") || h["alg"] != "HS256") return check;
    check.claims = parseClientJson(*payload);
    if (!check.claims.is_object()) return check;
  } catch (const std::exception&) {
    return check;
  }
  // Claims of the wrong type or out of range make the token malformed, never undefined behaviour.
  for (const char* name : {"role", "sub", "session_id", "iss", "email"}) {
    if (check.claims.contains(name) && !check.claims[name].is_string() &&
        !(check.claims[name].is_null() && std::string_view(name) == "email")) {
      return check;
    }
  }
  if (check.claims.contains("exp")) {
    const auto& exp = check.claims["exp"];
    if (!exp.is_number()) return check;
    const double value = exp.get<double>();
    // Written as a negation so that NaN fails too; the bound also keeps the cast to an integer
    // defined.
    if (!(value >= 0 && value <= kMaxExpSeconds)) return check;
    const auto seconds = static_cast<std::int64_t>(value);
    // A token is expired from the very second it names: 100.9 is cut to 100, and at 100 it is
    // expired for 0 seconds. Without "exp" a token does not expire.
    if (seconds <= nowSeconds) {
      check.status = JwtStatus::expired;
      check.expiredForSeconds = nowSeconds - seconds;
      return check;
    }
    check.expiresAt = seconds;
  }
  check.status = JwtStatus::valid;
  return check;
}

}  // namespace zedevid::backend
