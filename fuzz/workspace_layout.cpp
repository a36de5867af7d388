// Workspace layouts (chart profile rows): read as the workspace reads a saved layout, then written
// and read again, which must give the same row. A row may be refused with the reader's documented
// `FormatException` or `TypeError` only.

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/models/chart/chart_profile.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  Json map;
  try {
    map = decodeJson(fuzz::text(data, size));
  } catch (const FormatException&) {
    return 0;
  }
  const DateTime now = DateTime::utc(2025, 3, 3, 9);
  Json written;
  try {
    written = ChartProfile::fromMap(map, now).toMap();
  } catch (const FormatException&) {
    return 0;
  } catch (const TypeError&) {
    return 0;
  }
  if (ChartProfile::fromMap(written, now).toMap() != written) __builtin_trap();
  return 0;
}
