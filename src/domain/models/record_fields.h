#pragma once

// One description per record: the ordered list of its fields, each with its key, its member and,
// where the plain rules below do not fit, how it reads or writes. `fromMap`, `toMap`, `toString`
// and equality all walk that one list, so a key is spelt once and the four cannot drift apart.
//
//   const auto kFields = recordFields<Currency::Fields>("Currency",
//       field("code", &Currency::Fields::code),
//       field("isDefault", &Currency::Fields::isDefault));
//
// Plain reads: a member of type T is required (missing or null fails with a `TypeError` that names
// the key, a name no enumeration value has with a `StateError`), or keeps the default `Owner`'s
// value when marked `orOwnDefault`; a `std::optional<T>` member is absent when the key is missing
// or null. A field may also read an older spelling of its key (`alsoReading`, given before
// `truncated` or `textForm`, which take it along). Plain writes: numbers, texts and flags as they
// are, `NumberValue` in its own form, enumerations by name, records by their `toMap`, date-times as
// ISO-8601 text, lists element by element, an absent optional as null. The map keeps the list's
// order, and so does the text form.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/core/json_fwd.h"
#include "domain/core/map_reader.h"
#include "domain/models/number_value.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace record {

template <typename T>
concept Record = requires(const Json& map, const T& record) {
  { T::fromMap(map) } -> std::same_as<T>;
  { record.toMap() } -> std::same_as<Json>;
};

[[noreturn]] inline void failRequired(const MapReader& r, std::string_view key) {
  throw TypeError(r.recordName() + ": \"" + std::string(key) + "\" is required");
}

// Calls `fn` with the key, and the alias after it where there is one.
template <typename Fn>
decltype(auto) withKeys(std::string_view key, std::string_view alias, Fn&& fn) {
  if (alias.empty()) return fn({key});
  return fn({key, alias});
}

using Keys = std::initializer_list<std::string_view>;

// A value that may be missing: none when the key (or its alias) is missing or null.
template <typename T>
std::optional<T> readOptional(const MapReader& r, std::string_view key, std::string_view alias = {}) {
  const auto with = [&](auto&& fn) { return withKeys(key, alias, fn); };
  if constexpr (std::is_same_v<T, std::string>) {
    return with([&](Keys k) { return r.optString(k); });
  } else if constexpr (std::is_same_v<T, bool>) {
    return with([&](Keys k) { return r.optBool(k); });
  } else if constexpr (std::is_same_v<T, double>) {
    return with([&](Keys k) { return r.optDouble(k); });
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return with([&](Keys k) { return r.optInt(k); });
  } else if constexpr (std::is_same_v<T, NumberValue>) {
    return with([&](Keys k) { return optNumber(r, k); });
  } else if constexpr (std::is_same_v<T, DateTime>) {
    return with([&](Keys k) { return r.optDateTime(k); });
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return optStringList(r, key);
  } else if constexpr (HasEnumTraits<T>) {
    const auto name = with([&](Keys k) { return r.optString(k); });
    if (!name) return std::nullopt;
    const auto value = enumFromName<T>(*name);
    if (!value) failUnknownName(r, key, EnumTraits<T>::typeName, *name);
    return value;
  } else if constexpr (Record<T>) {
    const Json* map = with([&](Keys k) { return r.optMap(k); });
    if (map == nullptr) return std::nullopt;
    return T::fromMap(*map);
  } else if constexpr (detail::IsVector<T>::value && Record<typename T::value_type>) {
    // Every element must be a map.
    const Json* list = with([&](Keys k) { return r.optList(k); });
    if (list == nullptr) return std::nullopt;
    T out;
    out.reserve(list->size());
    for (const Json& e : *list) {
      if (!e.is_object()) r.fail(key, e, "a list of maps");
      out.push_back(T::value_type::fromMap(e));
    }
    return out;
  } else {
    static_assert(sizeof(T) == 0, "no plain read for this type");
  }
}

template <typename T>
T readRequired(const MapReader& r, std::string_view key) {
  if constexpr (std::is_same_v<T, std::string>) {
    return r.requireString({key});
  } else if constexpr (std::is_same_v<T, double>) {
    return r.requireDouble({key});
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return r.requireInt({key});
  } else if constexpr (std::is_same_v<T, NumberValue>) {
    return requireNumber(r, key);
  } else if constexpr (HasEnumTraits<T>) {
    return requireEnumName<T>(r, key);
  } else {
    auto value = readOptional<T>(r, key);
    if (!value) failRequired(r, key);
    return std::move(*value);
  }
}

template <typename T>
Json writePlain(const T& value) {
  if constexpr (detail::IsOptional<T>::value) {
    return value ? writePlain(*value) : Json(nullptr);
  } else if constexpr (std::is_same_v<T, NumberValue>) {
    return value.toJson();
  } else if constexpr (std::is_same_v<T, DateTime>) {
    return value.toIso8601String();
  } else if constexpr (HasEnumTraits<T>) {
    return enumName(value);
  } else if constexpr (Record<T>) {
    return value.toMap();
  } else if constexpr (detail::IsVector<T>::value) {
    Json out = Json::array();
    for (const auto& e : value) out.push_back(writePlain(e));
    return out;
  } else {
    return Json(value);
  }
}

// Whether `writePlain` gives null for the value.
template <typename T>
bool writesNull(const T& value) {
  if constexpr (detail::IsOptional<T>::value) {
    return !value || writesNull(*value);
  } else if constexpr (std::is_same_v<T, Json>) {
    return value.is_null();
  } else {
    return false;
  }
}

// The compact text of `writePlain(value)`, written without building it.
template <typename T>
void writePlainText(JsonTextWriter& out, const T& value) {
  if constexpr (detail::IsOptional<T>::value) {
    if (value) {
      writePlainText(out, *value);
    } else {
      out.null();
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    out.string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out.boolean(value);
  } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, int>) {
    out.integer(value);
  } else if constexpr (std::is_same_v<T, double>) {
    out.real(value);
  } else if constexpr (std::is_same_v<T, Json>) {
    out.value(value);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    out.string(value.toIso8601String());
  } else if constexpr (HasEnumTraits<T>) {
    out.string(enumName(value));
  } else if constexpr (Record<T> && requires { value.writeJson(out); }) {
    value.writeJson(out);
  } else if constexpr (detail::IsVector<T>::value) {
    out.beginArray();
    for (const auto& e : value) writePlainText(out, e);
    out.endArray();
  } else {
    out.value(writePlain(value));
  }
}

struct Plain {};

struct FieldOptions {
  // Read after the key when the key is missing or null (an older spelling).
  std::string_view alias;
  // The field's name in the text form, when it differs from the key.
  std::string_view textName;
  // Missing or null leaves the member as the default `Owner` has it (or the start of the read).
  bool lenient = false;
  // A null entry is left out of the map.
  bool omitNull = false;
};

template <typename Owner, typename M, typename Read = Plain, typename Write = Plain>
struct Field {
  std::string_view key;
  M Owner::*member;
  Read read{};
  Write write{};
  FieldOptions options{};

  // `fn(reader, key)` gives the member's value, or a `std::optional` of it where the value may be
  // missing (then required unless `orOwnDefault`).
  template <typename R>
  Field<Owner, M, R, Write> reads(R fn) const {
    return {key, member, std::move(fn), write, options};
  }
  // `fn(value)` gives the member's map entry. A writer with `text(writer, value)` and
  // `null(value)` also writes the entry's text directly; the two must agree.
  template <typename W>
  Field<Owner, M, Read, W> writes(W fn) const {
    return {key, member, read, std::move(fn), options};
  }
  Field alsoReading(std::string_view older) const { return with(&FieldOptions::alias, older); }
  Field printedAs(std::string_view name) const { return with(&FieldOptions::textName, name); }
  // A value that may be missing, in place of a required one.
  Field orOwnDefault() const { return with(&FieldOptions::lenient, true); }
  Field omittedWhenNull() const { return with(&FieldOptions::omitNull, true); }

  // Missing or null reads `fallback`; a present value reads as the optional one would.
  auto orDefault(M fallback) const {
    return reads([fallback](const MapReader& r, std::string_view k) {
      return readOptional<M>(r, k).value_or(fallback);
    });
  }
  // A required enumeration name, matched without regard to ASCII letter case.
  auto ignoringCase() const {
    return reads([](const MapReader& r, std::string_view k) { return requireEnumName<M>(r, k, true); });
  }
  // A whole number that may also come as a real, cut to its whole part.
  auto truncated() const {
    return reads([alias = options.alias](const MapReader& r, std::string_view k) {
      return withKeys(k, alias, [&](Keys keys) { return optTruncatedInt(r, keys); });
    });
  }

  // Any value's text form (see `optTextForm`): a text as it is, numbers and flags as the system
  // writes them.
  auto textForm() const {
    return reads([alias = options.alias](const MapReader& r, std::string_view k) {
      return withKeys(k, alias, [&](Keys keys) { return optTextForm(r, keys); });
    });
  }

  // An enumeration named by any value's text form; missing, null or a name no value has leaves the
  // default `Owner`'s value.
  auto nameOrOwnDefault() const {
    return reads([](const MapReader& r, std::string_view k) {
             const auto name = optTextForm(r, {k});
             return name ? enumFromName<M>(*name) : std::nullopt;
           })
        .orOwnDefault();
  }

  std::string_view textName() const { return options.textName.empty() ? key : options.textName; }

  void readInto(const MapReader& r, Owner& owner) const {
    if constexpr (detail::IsOptional<M>::value) {
      if constexpr (std::is_same_v<Read, Plain>) {
        owner.*member = readOptional<typename M::value_type>(r, key, options.alias);
      } else {
        owner.*member = read(r, key);
      }
    } else {
      std::optional<M> value;
      if constexpr (std::is_same_v<Read, Plain>) {
        if (!options.lenient && options.alias.empty()) {
          owner.*member = readRequired<M>(r, key);
          return;
        }
        value = readOptional<M>(r, key, options.alias);
      } else if constexpr (std::is_same_v<std::decay_t<decltype(read(r, key))>, M>) {
        owner.*member = read(r, key);
        return;
      } else {
        value = read(r, key);
      }
      if (value) {
        owner.*member = std::move(*value);
      } else if (!options.lenient) {
        failRequired(r, key);
      }
    }
  }
  void writeInto(Json& map, const Owner& owner) const {
    Json value;
    if constexpr (std::is_same_v<Write, Plain>) {
      value = writePlain(owner.*member);
    } else {
      value = write(owner.*member);
    }
    if (options.omitNull && value.is_null()) return;
    map[std::string(key)] = std::move(value);
  }
  // The same entry as `writeInto`, as text.
  void writeText(JsonTextWriter& out, const Owner& owner, bool omitNulls) const {
    const bool omit = omitNulls || options.omitNull;
    if constexpr (std::is_same_v<Write, Plain>) {
      const M& value = owner.*member;
      if (omit && writesNull(value)) return;
      out.key(key);
      writePlainText(out, value);
    } else if constexpr (requires(JsonTextWriter& o, const M& v) {
                           write.text(o, v);
                           write.null(v);
                         }) {
      // A writer that also writes its entry's text: no map is built for it.
      const M& value = owner.*member;
      if (omit && write.null(value)) return;
      out.key(key);
      write.text(out, value);
    } else {
      const Json value = write(owner.*member);
      if (omit && value.is_null()) return;
      out.key(key);
      out.value(value);
    }
  }

 private:
  template <typename V>
  Field with(V FieldOptions::*option, V value) const {
    Field f = *this;
    f.options.*option = value;
    return f;
  }
};

template <typename Owner, typename M>
Field<Owner, M> field(std::string_view key, M Owner::*member) {
  return {key, member};
}

// A field stored under its snake-case key that also reads, and prints as, its camel-case name.
template <typename Owner, typename M>
Field<Owner, M> storedField(std::string_view snake, std::string_view camel, M Owner::*member) {
  return field(snake, member).alsoReading(camel).printedAs(camel);
}

template <typename Owner, typename... F>
class RecordFields {
 public:
  RecordFields(std::string_view name, F... fields) : name_(name), fields_(std::move(fields)...) {}
  RecordFields(std::string_view name, char open, char close, F... fields)
      : name_(name), open_(open), close_(close), fields_(std::move(fields)...) {}

  // Reads every field in order into a default `Owner`; the first fault fails the whole read.
  Owner read(const Json& map) const { return read(map, Owner{}); }
  // As `read`, with the values that missing keys of lenient fields leave taken from `start`.
  Owner read(const Json& map, Owner start) const {
    const MapReader r(map, name_);
    Owner owner = std::move(start);
    std::apply([&](const auto&... f) { (f.readInto(r, owner), ...); }, fields_);
    return owner;
  }
  Json write(const Owner& owner) const {
    Json map = Json::object();
    reserveJson(map, sizeof...(F));
    std::apply([&](const auto&... f) { (f.writeInto(map, owner), ...); }, fields_);
    if (omitNulls_) eraseNullEntries(map);
    return map;
  }
  // The compact text of `write(owner)`, written without building the map. The keys of a list
  // are distinct, so no entry replaces another.
  void writeText(JsonTextWriter& out, const Owner& owner) const {
    out.beginObject();
    std::apply([&](const auto&... f) { (f.writeText(out, owner, omitNulls_), ...); }, fields_);
    out.endObject();
  }
  std::string text(const Owner& owner) const {
    RecordText out(name_, open_, close_);
    std::apply([&](const auto&... f) { (out.add(f.textName(), owner.*(f.member)), ...); }, fields_);
    return out.str();
  }
  bool equal(const Owner& a, const Owner& b) const {
    return std::apply([&](const auto&... f) { return ((a.*(f.member) == b.*(f.member)) && ...); }, fields_);
  }

  // Every null entry is left out of the map.
  RecordFields omittingNulls() const {
    RecordFields copy = *this;
    copy.omitNulls_ = true;
    return copy;
  }

 private:
  std::string_view name_;
  char open_ = '{';
  char close_ = '}';
  std::tuple<F...> fields_;
  bool omitNulls_ = false;
};

template <typename Owner, typename... F>
RecordFields<Owner, F...> recordFields(std::string_view name, F... fields) {
  return RecordFields<Owner, F...>(name, std::move(fields)...);
}
// A record whose text form is "Type(field: value, ...)".
template <typename Owner, typename... F>
RecordFields<Owner, F...> recordFieldsInParentheses(std::string_view name, F... fields) {
  return RecordFields<Owner, F...>(name, '(', ')', std::move(fields)...);
}

}  // namespace record
}  // namespace zedevid
