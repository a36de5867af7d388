#pragma once

// Helpers shared by the record codecs: number and text-form reads, enumeration names, optional
// values in maps, and hashing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"
#include "domain/core/errors.h"
#include "domain/core/hash_combine.h"
#include "domain/core/json_fwd.h"
#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/number_value.h"

namespace zedevid {

// The text form of a decoded value, as lenient readers take it: a text as it is, numbers in the
// system's form ("1", "1.5"), "true"/"false", "null", lists and maps as compact JSON.
std::string jsonTextForm(const Json& value);

// The first of `keys` that is present and not null, else nullptr; `foundKey` names it.
const Json* findFirst(const MapReader& reader, std::initializer_list<std::string_view> keys,
                      std::string_view* foundKey = nullptr);

// A number kept as an integer or a real; a present value of another kind fails naming the key.
std::optional<NumberValue> optNumber(const MapReader& reader, std::initializer_list<std::string_view> keys);
NumberValue requireNumber(const MapReader& reader, std::string_view key);
inline NumberValue getNumber(const MapReader& reader, std::string_view key, NumberValue fallback) {
  return optNumber(reader, {key}).value_or(fallback);
}

// A number cut to its whole part (reals truncated towards zero); a present value of another kind,
// or a real outside the 64-bit range, fails naming the key.
std::optional<std::int64_t> optTruncatedInt(const MapReader& reader, std::initializer_list<std::string_view> keys);

// The text form of whatever the key holds; absent when it is missing or null.
std::optional<std::string> optTextForm(const MapReader& reader, std::initializer_list<std::string_view> keys);

// A list of texts; a present value that is no list, or an element that is no text, fails.
std::optional<std::vector<std::string>> optStringList(const MapReader& reader, std::string_view key);

// Name lookup that ignores ASCII letter case.
template <typename E>
std::optional<E> enumFromNameIgnoreCase(std::string_view name) {
  for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i) {
    if (equalsIgnoreCaseAscii(EnumTraits<E>::names[i], name)) return static_cast<E>(i);
  }
  return std::nullopt;
}

// The text the key holds; nullptr when it is missing or null or holds anything else.
const std::string* findText(const MapReader& reader, std::string_view key);

// The value whose name the key holds, exactly; none when the key is missing or null, holds no
// text, or holds a name that no value has. For fields whose own message reports every such case.
template <typename E>
std::optional<E> matchEnumName(const MapReader& reader, std::string_view key) {
  const std::string* text = findText(reader, key);
  return text ? enumFromName<E>(*text) : std::nullopt;
}

// Fails with a `StateError`: the key holds a name that no value of the enumeration has.
[[noreturn]] void failUnknownName(const MapReader& reader, std::string_view key, std::string_view typeName,
                                  std::string_view name);

// A required enumeration name: missing, null or not a text fails with a `TypeError`; a name that no
// value has fails with a `StateError`.
template <typename E>
E requireEnumName(const MapReader& reader, std::string_view key, bool ignoreCase = false) {
  const std::string name = reader.requireString({key});
  const auto value = ignoreCase ? enumFromNameIgnoreCase<E>(name) : enumFromName<E>(name);
  if (!value) failUnknownName(reader, key, EnumTraits<E>::typeName, name);
  return *value;
}

// Optional values as map entries: null when absent.
Json optionalJson(const std::optional<double>& value);
Json optionalJson(const std::optional<std::string>& value);
Json optionalJson(const std::optional<bool>& value);
Json optionalJson(const std::optional<NumberValue>& value);
// ISO-8601 text, or null.
Json optionalJson(const std::optional<DateTime>& value);

// Removes every entry whose value is null.
void eraseNullEntries(Json& map);

template <typename T>
std::size_t hashOptional(const std::optional<T>& value) {
  return value ? std::hash<T>{}(*value) : 0x51ed27ULL;
}

}  // namespace zedevid
