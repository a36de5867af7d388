// The token endpoint's reply: any JSON gives a session (empty when the reply holds none); nothing throws.

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/services/supabase_client.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  Json reply;
  try {
    reply = decodeJson(fuzz::text(data, size));
  } catch (const FormatException&) {
    return 0;
  }
  const AuthSession session = AuthSession::fromJson(reply, DateTime::utc(2024, 5, 1));
  (void)session.isExpired(DateTime::utc(2024, 5, 1));
  return 0;
}
