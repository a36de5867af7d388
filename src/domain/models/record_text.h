#pragma once

// Log forms of records: "Type{field: value, field: value}". Values print as the system prints them:
// enumerations as "Type.value", empty values as "null", lists as "[a, b]", reals in their shortest
// form with ".0" for whole reals, date-times as "2024-01-15 10:30:00.000Z".

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"
#include "domain/core/json_fwd.h"
#include "domain/core/number_text.h"
#include "domain/models/number_value.h"

namespace zedevid {

// "0:05:00.000000": hours, then minutes, seconds and microseconds.
std::string durationText(Duration duration);
std::string jsonValueText(const Json& value);
// `text` with a leading "+" when `value` is 0 or more (a negative or NaN value keeps its own text).
std::string withSign(double value, std::string text);

template <typename T>
concept HasEnumTraits = requires { EnumTraits<T>::typeName; };
template <typename T>
concept HasToString = requires(const T& t) {
  { t.toString() } -> std::convertible_to<std::string>;
};

template <typename T>
std::string valueText(const T& value);

namespace detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
}  // namespace detail

template <typename T>
std::string valueText(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return std::string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, double>) {
    return formatDouble(value);
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    return value.toString();
  } else if constexpr (std::is_same_v<T, Duration>) {
    return durationText(value);
  } else if constexpr (std::is_same_v<T, Json>) {
    return jsonValueText(value);
  } else if constexpr (HasEnumTraits<T>) {
    return enumText(value);
  } else if constexpr (detail::IsOptional<T>::value) {
    return value ? valueText(*value) : std::string("null");
  } else if constexpr (detail::IsSharedPtr<T>::value) {
    return value ? valueText(*value) : std::string("null");
  } else if constexpr (detail::IsVector<T>::value) {
    std::string out = "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) out += ", ";
      out += valueText(value[i]);
    }
    return out + "]";
  } else {
    static_assert(HasToString<T>, "no text form for this type");
    return value.toString();
  }
}

class RecordText {
 public:
  explicit RecordText(std::string_view typeName, char open = '{', char close = '}')
      : text_(std::string(typeName) + open), close_(close) {}

  template <typename T>
  RecordText& add(std::string_view name, const T& value) {
    if (!first_) text_ += ", ";
    first_ = false;
    text_ += name;
    text_ += ": ";
    text_ += valueText(value);
    return *this;
  }
  RecordText& add(std::string_view name, const char* value) { return add(name, std::string(value)); }

  std::string str() const { return text_ + close_; }

 private:
  std::string text_;
  char close_;
  bool first_ = true;
};

}  // namespace zedevid
