// Pasted strategy scripts: the transpiler gives a strategy or a fallback reason and never throws.

#include "domain/import/pine_script_transpiler.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)zedevid::PineScriptTranspiler::tryTranspile(zedevid::fuzz::text(data, size));
  return 0;
}
