#pragma once

// What the candle cache knows about one stored dataset: its extent, size, digest and quality, as
// written to the ".meta.json" sidecar beside the CSV file. `filePath` is the CSV file's name relative
// to the cache folder, so a moved cache folder stays valid and a sidecar cannot point outside it.
// The record is immutable; `toJson` writes the twelve keys in their fixed order and `fromJson`
// fails with `FormatException` (from core/errors.h) on a missing or mistyped required key.

#include <cstdint>
#include <string>

#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include <nlohmann/json.hpp>

namespace zedevid {

struct CachedDatasetMetadata {
  std::string provider;
  std::string symbol;
  Resolution resolution = Resolution::MINUTE_15;
  std::int64_t candleCount = 0;
  DateTime startDate;
  DateTime endDate;
  std::int64_t fileSizeBytes = 0;
  std::string filePath;
  double continuityScore = 100.0;
  std::string integrityGrade;
  std::string sha256Checksum;
  DateTime lastSynchronizedAt = DateTime::fromMicrosecondsSinceEpoch(0, true);

  Json toJson() const;
  static CachedDatasetMetadata fromJson(const Json& json);

  bool operator==(const CachedDatasetMetadata&) const = default;
};

}  // namespace zedevid
