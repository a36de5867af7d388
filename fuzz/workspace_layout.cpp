// Workspace layouts (chart profile rows): read as the workspace reads a saved layout, then written
// and read again, which must give the same row (a local time may come back as the same instant in
// UTC). A row may be refused with the reader's documented `FormatException` or `TypeError` only.

#include <cstdio>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/models/chart/chart_profile.h"
#include "fuzz_support.h"

namespace {

using namespace zedevid;

// The row with its times as instants, so that equal instants compare equal whatever their zone.
Json comparable(Json row) {
  for (const char* key : {"created_at", "updated_at"}) {
    const auto time = DateTime::tryParse(row.at(key).get<std::string>());
    if (!time) __builtin_trap();  // a written time must read back
    row[key] = time->microsecondsSinceEpoch();
  }
  return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  const Json again = ChartProfile::fromMap(written, now).toMap();
  if (comparable(again) != comparable(written)) {
    std::fprintf(stderr, "written: %s\nread again: %s\n", encodeJson(written).c_str(), encodeJson(again).c_str());
    __builtin_trap();
  }
  return 0;
}
