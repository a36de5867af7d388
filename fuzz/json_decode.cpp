// JSON text from files and replies: read it, or fail with a FormatException; what is read writes back.

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  Json value;
  try {
    value = decodeJson(fuzz::text(data, size));
  } catch (const FormatException&) {
    return 0;
  }
  const std::string compact = encodeJson(value);
  (void)encodeJson(value, 2);
  // The written form reads back.
  (void)decodeJson(compact);
  return 0;
}
