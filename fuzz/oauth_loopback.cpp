// The request a browser (or anything else on the machine) sends to the sign-in's loopback
// listener: an authorisation code or nothing.

#include "app/features/authentication/application/oauth_loopback.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  // The listener reads at most 8 KiB before it answers.
  const std::string_view request = fuzz::text(data, size).substr(0, 8192);
  if (const auto code = loopbackCallbackCode(request)) {
    if (code->empty() || !request.starts_with("GET /callback")) __builtin_trap();
  }
  return 0;
}
