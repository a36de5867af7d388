#pragma once

// Access tokens of the development backend: JSON Web Tokens signed with HMAC-SHA256.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zedevid::backend {

std::string base64UrlEncode(std::string_view bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);

std::string signJwt(const nlohmann::json& claims, std::string_view secret);

enum class JwtStatus { valid, malformed, badSignature, expired };

struct JwtCheck {
  JwtStatus status = JwtStatus::malformed;
  nlohmann::json claims;
  std::int64_t expiredForSeconds = 0;
  std::optional<std::int64_t> expiresAt;  // the "exp" claim of a valid token
};

// Checks the signature and, when the claims carry "exp", the expiry against `nowSeconds`. Claims of
// the wrong type (a numeric role, an "exp" that is no time) make the token malformed.
JwtCheck verifyJwt(std::string_view token, std::string_view secret, std::int64_t nowSeconds);

}  // namespace zedevid::backend
