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
};

// Checks the signature and, when the claims carry "exp", the expiry against `nowSeconds`.
JwtCheck verifyJwt(std::string_view token, std::string_view secret, std::int64_t nowSeconds);

}  // namespace zedevid::backend
