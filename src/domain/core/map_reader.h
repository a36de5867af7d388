#pragma once

// Typed reading of record maps. A missing or null key takes the caller's default; a present value of
// another kind fails the whole read with a `TypeError` that names the record and the key. Reals
// accept integer and real forms; whole numbers accept only integers.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

class MapReader {
 public:
  // `map` must be a JSON object; anything else fails with a `TypeError`.
  MapReader(const Json& map, std::string_view recordName);

  // The first of `keys` that is present and not null, else nullptr.
  const Json* find(std::initializer_list<std::string_view> keys) const;
  const Json* find(std::string_view key) const { return find({key}); }
  bool has(std::string_view key) const { return find(key) != nullptr; }

  std::optional<double> optDouble(std::initializer_list<std::string_view> keys) const;
  double requireDouble(std::initializer_list<std::string_view> keys) const;
  double getDouble(std::initializer_list<std::string_view> keys, double fallback) const {
    return optDouble(keys).value_or(fallback);
  }

  std::optional<std::int64_t> optInt(std::initializer_list<std::string_view> keys) const;
  std::int64_t requireInt(std::initializer_list<std::string_view> keys) const;
  std::int64_t getInt(std::initializer_list<std::string_view> keys, std::int64_t fallback) const {
    return optInt(keys).value_or(fallback);
  }

  std::optional<std::string> optString(std::initializer_list<std::string_view> keys) const;
  std::string requireString(std::initializer_list<std::string_view> keys) const;
  std::string getString(std::initializer_list<std::string_view> keys, std::string fallback) const {
    auto v = optString(keys);
    return v ? std::move(*v) : std::move(fallback);
  }

  std::optional<bool> optBool(std::initializer_list<std::string_view> keys) const;
  bool getBool(std::initializer_list<std::string_view> keys, bool fallback) const {
    return optBool(keys).value_or(fallback);
  }

  // Present values must be a map, respectively a list.
  const Json* optMap(std::initializer_list<std::string_view> keys) const;
  const Json* optList(std::initializer_list<std::string_view> keys) const;

  // ISO-8601 text; a present value that is no text fails, text that is no date fails too.
  std::optional<DateTime> optDateTime(std::initializer_list<std::string_view> keys) const;

  [[noreturn]] void fail(std::string_view key, const Json& value, std::string_view expected) const;

  const Json& map() const { return map_; }
  const std::string& recordName() const { return recordName_; }

 private:
  const Json* findWithKey(std::initializer_list<std::string_view> keys, std::string_view& foundKey) const;

  const Json& map_;
  std::string recordName_;
};

}  // namespace zedevid
