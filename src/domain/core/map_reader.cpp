/*
 * Looks up fields of one JSON map under alternative key names and checks their kind. The `opt`
 * methods go through `findWithKey`, which also tells which name matched, so that `fail` can put it
 * in the `TypeError`. The `require` methods build on their `opt` counterparts and turn an absent
 * value into an error. The reader refers to the map without copying it, so the map must outlive
 * the reader and the pointers it returns.
 */
#include "domain/core/map_reader.h"

#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {

MapReader::MapReader(const Json& map, std::string_view recordName) : map_(map), recordName_(recordName) {
  if (!map_.is_object()) {
    throw TypeError(recordName_ + ": expected a map, got " + jsonKindName(map_));
  }
}

// The order of `keys` is the priority, and null counts as absent: for keys a, b the map {"a":
// null, "b": 3} yields b. A value of the wrong kind still ends the search, so a later name does
// not rescue it. `foundKey` is set only on success.
const Json* MapReader::findWithKey(std::initializer_list<std::string_view> keys, std::string_view& foundKey) const {
  for (std::string_view key : keys) {
    auto it = map_.find(key);
    if (it != map_.end() && !it->is_null()) {
      foundKey = key;
      return &*it;
    }
  }
  return nullptr;
}

const Json* MapReader::find(std::initializer_list<std::string_view> keys) const {
  std::string_view k;
  return findWithKey(keys, k);
}

void MapReader::fail(std::string_view key, const Json& value, std::string_view expected) const {
  throw TypeError(recordName_ + ": \"" + std::string(key) + "\" must be " + std::string(expected) + ", got " +
                  jsonKindName(value));
}

// Integers are accepted too; those beyond 2^53 may be rounded.
std::optional<double> MapReader::optDouble(std::initializer_list<std::string_view> keys) const {
  std::string_view key;
  const Json* v = findWithKey(keys, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) fail(key, *v, "a number");
  return v->get<double>();
}

// The message names the first key only, so `keys` must not be empty.
double MapReader::requireDouble(std::initializer_list<std::string_view> keys) const {
  auto v = optDouble(keys);
  if (!v) throw TypeError(recordName_ + ": \"" + std::string(*keys.begin()) + "\" is required");
  return *v;
}

std::optional<std::int64_t> MapReader::optInt(std::initializer_list<std::string_view> keys) const {
  std::string_view key;
  const Json* v = findWithKey(keys, key);
  if (v == nullptr) return std::nullopt;
  // Tested first because the library also counts unsigned values as integers. 9223372036854775808,
  // one above the signed maximum, fails here instead of turning negative.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) fail(key, *v, "a whole number within 64 bits");
    return static_cast<std::int64_t>(u);
  }
  if (!v->is_number_integer()) fail(key, *v, "a whole number");
  return v->get<std::int64_t>();
}

std::int64_t MapReader::requireInt(std::initializer_list<std::string_view> keys) const {
  auto v = optInt(keys);
  if (!v) throw TypeError(recordName_ + ": \"" + std::string(*keys.begin()) + "\" is required");
  return *v;
}

std::optional<std::string> MapReader::optString(std::initializer_list<std::string_view> keys) const {
  std::string_view key;
  const Json* v = findWithKey(keys, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) fail(key, *v, "a text");
  return v->get<std::string>();
}

std::string MapReader::requireString(std::initializer_list<std::string_view> keys) const {
  auto v = optString(keys);
  if (!v) throw TypeError(recordName_ + ": \"" + std::string(*keys.begin()) + "\" is required");
  return std::move(*v);
}

std::optional<bool> MapReader::optBool(std::initializer_list<std::string_view> keys) const {
  std::string_view key;
  const Json* v = findWithKey(keys, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean()) fail(key, *v, "a boolean");
  return v->get<bool>();
}

// Gives nullptr for an absent or null key, and otherwise a pointer into the map itself.
const Json* MapReader::optMap(std::initializer_list<std::string_view> keys) const {
  std::string_view key;
  const Json* v = findWithKey(keys, key);
  if (v != nullptr && !v->is_object()) fail(key, *v, "a map");
  return v;
}

const Json* MapReader::optList(std::initializer_list<std::string_view> keys) const {
  std::string_view key;
  const Json* v = findWithKey(keys, key);
  if (v != nullptr && !v->is_array()) fail(key, *v, "a list");
  return v;
}

std::optional<DateTime> MapReader::optDateTime(std::initializer_list<std::string_view> keys) const {
  std::string_view key;
  const Json* v = findWithKey(keys, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) fail(key, *v, "a date-time text");
  auto t = DateTime::tryParse(v->get_ref<const std::string&>());
  // `fail` would report "got text" here, which hides the cause, so an unreadable date has its own
  // message.
  if (!t) throw TypeError(recordName_ + ": \"" + std::string(key) + "\" is not an ISO-8601 date-time");
  return t;
}

}  // namespace zedevid
