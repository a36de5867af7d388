#include "domain/models/record_codec.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "domain/core/json.h"
#include "domain/core/number_text.h"

namespace zedevid {

std::string jsonTextForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return value.get<std::string>();
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float: return formatDouble(value.get<double>());
    case Json::value_t::null: return "null";
    default: return encodeJson(value);
  }
}

const Json* findFirst(const MapReader& reader, std::initializer_list<std::string_view> keys, std::string_view* foundKey) {
  const Json& map = reader.map();
  for (std::string_view key : keys) {
    auto it = map.find(key);
    if (it != map.end() && !it->is_null()) {
      if (foundKey != nullptr) *foundKey = key;
      return &*it;
    }
  }
  return nullptr;
}

std::optional<NumberValue> optNumber(const MapReader& reader, std::initializer_list<std::string_view> keys) {
  std::string_view key;
  const Json* v = findFirst(reader, keys, &key);
  if (v == nullptr) return std::nullopt;
  auto n = NumberValue::fromJson(*v);
  if (!n) reader.fail(key, *v, "a number");
  return n;
}

NumberValue requireNumber(const MapReader& reader, std::string_view key) {
  auto n = optNumber(reader, {key});
  if (!n) throw TypeError(reader.recordName() + ": \"" + std::string(key) + "\" is required");
  return *n;
}

std::optional<std::int64_t> optTruncatedInt(const MapReader& reader, std::initializer_list<std::string_view> keys) {
  std::string_view key;
  const Json* v = findFirst(reader, keys, &key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_float()) {
    const double d = std::trunc(v->get<double>());
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) reader.fail(key, *v, "a number within 64 bits");
    return static_cast<std::int64_t>(d);
  }
  return reader.optInt({key});
}

std::optional<std::string> optTextForm(const MapReader& reader, std::initializer_list<std::string_view> keys) {
  const Json* v = findFirst(reader, keys);
  if (v == nullptr) return std::nullopt;
  return jsonTextForm(*v);
}

const std::string* findText(const MapReader& reader, std::string_view key) {
  const Json* v = reader.find(key);
  return v != nullptr && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

std::optional<std::vector<std::string>> optStringList(const MapReader& reader, std::string_view key) {
  const Json* list = reader.optList({key});
  if (list == nullptr) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(list->size());
  for (const Json& e : *list) {
    if (!e.is_string()) reader.fail(key, e, "a list of texts");
    out.push_back(e.get<std::string>());
  }
  return out;
}

void failUnknownName(const MapReader& reader, std::string_view key, std::string_view typeName, std::string_view name) {
  throw StateError(reader.recordName() + ": \"" + std::string(key) + "\" names no " + std::string(typeName) +
                   " value: \"" + std::string(name) + "\"");
}

Json optionalJson(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }
Json optionalJson(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }
Json optionalJson(const std::optional<bool>& value) { return value ? Json(*value) : Json(nullptr); }
Json optionalJson(const std::optional<NumberValue>& value) { return value ? value->toJson() : Json(nullptr); }
Json optionalJson(const std::optional<DateTime>& value) {
  return value ? Json(value->toIso8601String()) : Json(nullptr);
}

void eraseNullEntries(Json& map) {
  for (auto it = map.begin(); it != map.end();) {
    if (it->is_null()) {
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace zedevid
