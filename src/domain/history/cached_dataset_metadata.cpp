#include "domain/history/cached_dataset_metadata.h"

#include <string_view>

#include "domain/core/enum_traits.h"
#include "domain/core/errors.h"

namespace zedevid {
namespace {

const Json& required(const Json& json, std::string_view key) {
  const auto it = json.find(key);
  if (it == json.end()) throw FormatException("sidecar has no \"" + std::string(key) + "\"");
  return *it;
}

std::string requiredString(const Json& json, std::string_view key) {
  const Json& value = required(json, key);
  if (!value.is_string()) throw FormatException("sidecar \"" + std::string(key) + "\" is not a string");
  return value.get<std::string>();
}

std::int64_t requiredInteger(const Json& json, std::string_view key) {
  const Json& value = required(json, key);
  if (!value.is_number_integer()) throw FormatException("sidecar \"" + std::string(key) + "\" is not an integer");
  return value.get<std::int64_t>();
}

DateTime requiredDate(const Json& json, std::string_view key) {
  const auto parsed = DateTime::tryParse(requiredString(json, key));
  if (!parsed) throw FormatException("sidecar \"" + std::string(key) + "\" is not a date-time");
  return *parsed;
}

// Absent or null gives the fallback; any other non-string fails.
std::optional<std::string> optionalString(const Json& json, std::string_view key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw FormatException("sidecar \"" + std::string(key) + "\" is not a string");
  return it->get<std::string>();
}

}  // namespace

Json CachedDatasetMetadata::toJson() const {
  Json json = Json::object();
  json["provider"] = provider;
  json["symbol"] = symbol;
  json["resolution"] = std::string(enumName(resolution));
  json["candleCount"] = candleCount;
  json["startDate"] = startDate.toIso8601String();
  json["endDate"] = endDate.toIso8601String();
  json["fileSizeBytes"] = fileSizeBytes;
  json["filePath"] = filePath;
  json["continuityScore"] = continuityScore;
  json["integrityGrade"] = integrityGrade;
  json["sha256Checksum"] = sha256Checksum;
  json["lastSynchronizedAt"] = lastSynchronizedAt.toUtc().toIso8601String();
  return json;
}

CachedDatasetMetadata CachedDatasetMetadata::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatException("sidecar is not an object");
  CachedDatasetMetadata m;
  m.provider = requiredString(json, "provider");
  m.symbol = requiredString(json, "symbol");
  m.resolution = parseResolution(requiredString(json, "resolution")).value_or(Resolution::MINUTE_15);
  m.candleCount = requiredInteger(json, "candleCount");
  m.startDate = requiredDate(json, "startDate");
  m.endDate = requiredDate(json, "endDate");
  m.fileSizeBytes = requiredInteger(json, "fileSizeBytes");
  m.filePath = requiredString(json, "filePath");
  const auto score = json.find("continuityScore");
  if (score == json.end() || score->is_null()) {
    m.continuityScore = 100.0;
  } else if (score->is_number()) {
    m.continuityScore = score->get<double>();
  } else {
    throw FormatException("sidecar \"continuityScore\" is not a number");
  }
  m.integrityGrade = optionalString(json, "integrityGrade").value_or("Tier 1 (Institutional A+)");
  m.sha256Checksum = optionalString(json, "sha256Checksum").value_or("");
  if (const auto synced = optionalString(json, "lastSynchronizedAt")) {
    m.lastSynchronizedAt = DateTime::tryParse(*synced).value_or(DateTime::fromMicrosecondsSinceEpoch(0, true));
  }
  return m;
}

}  // namespace zedevid
