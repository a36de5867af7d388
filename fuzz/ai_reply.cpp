// AI replies: one JSON object pulled out of free text, or none; too large or too deep is refused.

#include "domain/import/ai_json_extractor.h"
#include "domain/validation/input_limits.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  const std::string_view reply = fuzz::text(data, size);
  try {
    if (const auto object = AiJsonExtractor::extractJsonObject(reply)) {
      if (!object->is_object()) __builtin_trap();
    }
  } catch (const InputLimitError&) {
  }
  try {
    (void)AiJsonExtractor::extractJsonString(reply);
  } catch (const InputLimitError&) {
  }
  return 0;
}
