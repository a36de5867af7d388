// The development backend's token reader: any text is a valid, malformed, wrongly signed or
// expired token, and only a token signed with the secret is valid.

#include "fuzz_support.h"
#include "jwt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  const std::string_view token = fuzz::text(data, size);
  (void)backend::base64UrlDecode(token);
  const backend::JwtCheck check = backend::verifyJwt(token, "fuzz-secret", 1'700'000'000);
  if (check.status == backend::JwtStatus::valid) {
    // Only this target signs with the secret, so a random text cannot pass.
    const auto dot = token.rfind('.');
    if (dot == std::string_view::npos) __builtin_trap();
    if (!check.claims.is_object()) __builtin_trap();
  }
  // A token signed here reads back with its claims.
  nlohmann::json claims = nlohmann::json::object();
  claims["sub"] = backend::base64UrlEncode(token.substr(0, 40));
  claims["role"] = "authenticated";
  claims["exp"] = 1'700'000'100;
  const backend::JwtCheck signedCheck = backend::verifyJwt(backend::signJwt(claims, "fuzz-secret"), "fuzz-secret",
                                                           1'700'000'000);
  if (signedCheck.status != backend::JwtStatus::valid || signedCheck.claims["sub"] != claims["sub"]) __builtin_trap();
  return 0;
}
