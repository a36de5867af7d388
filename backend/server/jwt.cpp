#include "jwt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace zedevid::backend {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string hmacSha256(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out.data(), &length);
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

}  // namespace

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

JwtCheck verifyJwt(std::string_view token, std::string_view secret, std::int64_t nowSeconds) {
  JwtCheck check;
  const auto first = token.find('.');
  const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) return check;
  const auto header = base64UrlDecode(token.substr(0, first));
  const auto payload = base64UrlDecode(token.substr(first + 1, second - first - 1));
  const auto signature = base64UrlDecode(token.substr(second + 1));
  if (!header || !payload || !signature) return check;
  try {
    const auto h = nlohmann::json::parse(*header);
    if (!h.is_object() || h.value("alg", "") != "HS256") return check;
    check.claims = nlohmann::json::parse(*payload);
    if (!check.claims.is_object()) return check;
  } catch (const std::exception&) {
    return check;
  }
  const std::string expected = hmacSha256(secret, token.substr(0, second));
  if (expected.size() != signature->size() || CRYPTO_memcmp(expected.data(), signature->data(), expected.size()) != 0) {
    check.status = JwtStatus::badSignature;
    return check;
  }
  if (check.claims.contains("exp") && check.claims["exp"].is_number()) {
    const auto exp = check.claims["exp"].get<std::int64_t>();
    if (exp <= nowSeconds) {
      check.status = JwtStatus::expired;
      check.expiredForSeconds = nowSeconds - exp;
      return check;
    }
  }
  check.status = JwtStatus::valid;
  return check;
}

}  // namespace zedevid::backend
