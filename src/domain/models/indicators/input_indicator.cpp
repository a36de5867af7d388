#include "domain/models/indicators/input_indicator.h"

#include <cmath>
#include <limits>
#include <utility>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

template <typename E>
std::optional<E> enumFromNameIgnoringCase(std::string_view text) {
  for (E e : enumValues<E>()) {
    if (equalsIgnoreCaseAscii(enumName(e), text)) return e;
  }
  return std::nullopt;
}

// Truncation toward zero, absent when the number has no 64-bit integer value.
std::optional<std::int64_t> truncatedInt(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double t = std::trunc(v);
  if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

std::optional<std::int64_t> jsonInt(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return truncatedInt(v.get<double>());
  return std::nullopt;
}

// The text a stored value reads as where a text is expected.
std::string inputIndicatorTextForm(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string: return v.get<std::string>();
    case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer: return std::to_string(v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(v.get<std::uint64_t>());
    case Json::value_t::number_float: return formatDouble(v.get<double>());
    case Json::value_t::null: return "null";
    default: return encodeJson(v);
  }
}

const Json* inputIndicatorPresentKey(const Json& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<double> readBound(const Json& map, std::string_view key) {
  const Json* v = inputIndicatorPresentKey(map, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) {
    std::string message("InputIndicator: \"");
    message += key;
    message += "\" must be a number, got ";
    message += jsonKindName(*v);
    throw TypeError(message);
  }
  return v->get<double>();
}

template <typename E>
InputValue exactEnumOrFail(const Json& v) {
  if (!v.is_string()) return inputValueFromRawJson(v);
  return enumFromNameOrThrow<E>(v.get<std::string>());
}

InputValue readValue(InputType type, const Json* value, const std::optional<double>& minVal) {
  static const Json kNull;
  const Json& v = value ? *value : kNull;
  switch (type) {
    case InputType::integer: {
      if (v.is_number()) {
        if (auto i = jsonInt(v)) return *i;
      } else if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (auto i = tryParseInt(s)) return *i;
        if (auto d = tryParseDouble(s)) {
          if (auto i = truncatedInt(*d)) return *i;
        }
      }
      if (minVal) {
        if (auto i = truncatedInt(*minVal)) return *i;
      }
      return std::int64_t{1};
    }
    case InputType::double_: {
      if (v.is_number()) return v.get<double>();
      if (v.is_string()) {
        if (auto d = tryParseDouble(v.get<std::string>())) return *d;
      }
      if (minVal) return *minVal;
      return 0.0;
    }
    case InputType::boolean:
      if (v.is_boolean()) return v.get<bool>();
      if (v.is_string()) {
        const std::string s = v.get<std::string>();
        return toLowerAscii(s) == "true" || s == "1";
      }
      if (v.is_number()) return v.get<double>() != 0.0;
      return false;
    case InputType::string:
      if (v.is_null()) return std::string();
      return inputIndicatorTextForm(v);
    case InputType::color:
      if (v.is_number()) {
        if (auto i = jsonInt(v)) return SharedColor(static_cast<std::uint32_t>(*i));
      }
      return inputValueFromRawJson(v);
    case InputType::candleSource:
      if (v.is_string()) return enumFromNameIgnoringCase<CandleSource>(v.get<std::string>()).value_or(CandleSource::close);
      return inputValueFromRawJson(v);
    case InputType::smoothType:
      if (v.is_string()) return enumFromNameIgnoringCase<SmoothType>(v.get<std::string>()).value_or(SmoothType::hma);
      return inputValueFromRawJson(v);
    case InputType::curveType: return exactEnumOrFail<PlotStyle>(v);
    case InputType::reasonCategory: return exactEnumOrFail<ReasonCategory>(v);
    case InputType::dealDirection: return exactEnumOrFail<DealDirection>(v);
    case InputType::lineStyle: return exactEnumOrFail<HLineStyle>(v);
    case InputType::listInteger:
      if (v.is_array()) {
        std::vector<std::int64_t> out;
        bool allIntegers = true;
        for (const Json& e : v) {
          const std::optional<std::int64_t> i = e.is_number_integer() ? jsonInt(e) : std::nullopt;
          if (!i) {
            allIntegers = false;
            break;
          }
          out.push_back(*i);
        }
        // Elements of another kind stay as they were and fail where the list is used.
        if (allIntegers) return out;
      }
      return inputValueFromRawJson(v);
    case InputType::compareOperator: return inputValueFromRawJson(v);
  }
  return inputValueFromRawJson(v);
}

InputType readType(const Json& map) {
  const Json* t = inputIndicatorPresentKey(map, "type");
  if (t == nullptr) return InputType::string;
  const std::string text = toLowerAscii(inputIndicatorTextForm(*t));
  if (text == "int" || text == "integer") return InputType::integer;
  if (text == "float" || text == "double" || text == "num") return InputType::double_;
  if (text == "bool" || text == "boolean") return InputType::boolean;
  for (InputType type : enumValues<InputType>()) {
    if (toLowerAscii(enumName(type)) == text) return type;
  }
  return InputType::string;
}

template <typename E>
InputValue parseEnum(std::string_view text, const InputValue& fallback, E defaultValue) {
  if (auto e = enumFromName<E>(text)) return *e;
  if (std::holds_alternative<E>(fallback)) return fallback;
  return defaultValue;
}

}  // namespace

bool inputValueHasKind(const InputValue& value, InputType type) {
  switch (type) {
    case InputType::boolean: return std::holds_alternative<bool>(value);
    case InputType::integer: return std::holds_alternative<std::int64_t>(value);
    case InputType::double_: return std::holds_alternative<double>(value);
    case InputType::string: return std::holds_alternative<std::string>(value);
    case InputType::candleSource: return std::holds_alternative<CandleSource>(value);
    case InputType::smoothType: return std::holds_alternative<SmoothType>(value);
    case InputType::color: return std::holds_alternative<SharedColor>(value);
    case InputType::curveType: return std::holds_alternative<PlotStyle>(value);
    case InputType::reasonCategory: return std::holds_alternative<ReasonCategory>(value);
    case InputType::dealDirection: return std::holds_alternative<DealDirection>(value);
    case InputType::listInteger: return std::holds_alternative<std::vector<std::int64_t>>(value);
    case InputType::compareOperator: return std::holds_alternative<CompareOperator>(value);
    case InputType::lineStyle: return std::holds_alternative<HLineStyle>(value);
  }
  return false;
}

std::optional<double> inputValueNumber(const InputValue& value) {
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  return std::nullopt;
}

Json inputValueToJson(const InputValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, SharedColor>) {
          return static_cast<std::int64_t>(v.value);
        } else if constexpr (std::is_enum_v<T>) {
          return std::string(enumName(v));
        } else {
          return Json(v);
        }
      },
      value);
}

InputValue inputValueFromRawJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return std::monostate{};
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return value.get<std::int64_t>();
    case Json::value_t::number_unsigned:
      if (auto i = jsonInt(value)) return *i;
      return value;
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return value.get<std::string>();
    default: return value;
  }
}

std::string inputValueText(const InputValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return encodeJson(inputValueToJson(value));
}

// ---- InputIndicator ----

InputIndicator::InputIndicator(const InputIndicator&) = default;
InputIndicator::InputIndicator(InputIndicator&&) noexcept = default;
InputIndicator& InputIndicator::operator=(const InputIndicator&) = default;
InputIndicator& InputIndicator::operator=(InputIndicator&&) noexcept = default;
InputIndicator::~InputIndicator() = default;

InputIndicator::InputIndicator(std::string title, std::optional<std::string> group, InputType type, InputValue value)
    : title_(std::move(title)), group_(std::move(group)), type_(type), value_(std::move(value)) {
  if (!inputValueHasKind(value_, type_)) throwWrongKind();
}

InputIndicator& InputIndicator::withOptions(std::vector<InputValue> options) {
  options_ = std::make_shared<const std::vector<InputValue>>(std::move(options));
  return *this;
}

void InputIndicator::throwWrongKind() const {
  std::string message("Input '");
  message += title_;
  message += "' of type ";
  message += enumName(type_);
  message += " holds ";
  message += inputValueText(value_);
  throw TypeError(message);
}

bool InputIndicator::boolValue() const { return valueAs<bool>(); }
std::int64_t InputIndicator::intValue() const { return valueAs<std::int64_t>(); }
const std::string& InputIndicator::stringValue() const { return valueAs<std::string>(); }
SharedColor InputIndicator::colorValue() const { return valueAs<SharedColor>(); }

double InputIndicator::numberValue() const {
  if (auto n = inputValueNumber(value_)) return *n;
  throwWrongKind();
}

InputIndicator InputIndicator::copyWith(std::optional<InputValue> value, OnChanged onChanged) const {
  InputIndicator out = *this;
  if (value && !std::holds_alternative<std::monostate>(*value)) {
    if (fixedKind_ && !inputValueHasKind(*value, type_)) {
      InputIndicator probe = *this;
      probe.value_ = *value;
      probe.throwWrongKind();
    }
    out.value_ = std::move(*value);
  }
  if (onChanged) out.onChanged_ = std::move(onChanged);
  return out;
}

void InputIndicator::updateValue(const InputValue& newValue) {
  InputValue stored = newValue;
  if (type_ == InputType::integer || type_ == InputType::double_) {
    const std::optional<double> number = inputValueNumber(newValue);
    if (!number) {
      std::string message("Input '");
      message += title_;
      message += "' expects a number, got ";
      message += inputValueText(newValue);
      throw TypeError(message);
    }
    double v = *number;
    if (minVal_ && v < *minVal_) v = *minVal_;
    if (maxVal_ && v > *maxVal_) v = *maxVal_;
    if (step_ && *step_ > 0) v = std::round(v / *step_) * *step_;
    if (type_ == InputType::integer) {
      const std::optional<std::int64_t> i = truncatedInt(v);
      if (!i) {
        std::string message("Input '");
        message += title_;
        message += "' expects a whole number, got ";
        message += formatDouble(v);
        throw TypeError(message);
      }
      stored = *i;
    } else {
      stored = v;
    }
  }
  if (fixedKind_ && !inputValueHasKind(stored, type_)) {
    std::string message("Input '");
    message += title_;
    message += "' of type ";
    message += enumName(type_);
    message += " cannot take ";
    message += inputValueText(stored);
    throw TypeError(message);
  }
  value_ = std::move(stored);
  if (onChanged_) onChanged_(value_);
}

Json InputIndicator::toMap() const {
  Json out = Json::object();
  reserveJson(out, 9);
  out["title"] = title_;
  out["group"] = group_ ? Json(*group_) : Json(nullptr);
  out["type"] = std::string(enumName(type_));
  out["value"] = inputValueToJson(value_);
  out["minVal"] = minVal_ ? Json(*minVal_) : Json(nullptr);
  out["maxVal"] = maxVal_ ? Json(*maxVal_) : Json(nullptr);
  out["step"] = step_ ? Json(*step_) : Json(nullptr);
  if (options_) {
    Json list = Json::array();
    reserveJson(list, options_->size());
    for (const InputValue& o : *options_) list.push_back(inputValueToJson(o));
    out["options"] = std::move(list);
  } else {
    out["options"] = nullptr;
  }
  return out;
}

namespace {

void writeInputValue(JsonTextWriter& out, const InputValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out.null();
        } else if constexpr (std::is_same_v<T, SharedColor>) {
          out.integer(static_cast<std::int64_t>(v.value));
        } else if constexpr (std::is_enum_v<T>) {
          out.string(enumName(v));
        } else if constexpr (std::is_same_v<T, bool>) {
          out.boolean(v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          out.integer(v);
        } else if constexpr (std::is_same_v<T, double>) {
          out.real(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.string(v);
        } else if constexpr (std::is_same_v<T, Json>) {
          out.value(v);
        } else {
          out.value(Json(v));
        }
      },
      value);
}

void writeBound(JsonTextWriter& out, const std::optional<double>& bound) {
  if (bound) {
    out.real(*bound);
  } else {
    out.null();
  }
}

}  // namespace

void InputIndicator::writeJson(JsonTextWriter& out) const {
  out.beginObject();
  out.key("title");
  out.string(title_);
  out.key("group");
  if (group_) {
    out.string(*group_);
  } else {
    out.null();
  }
  out.key("type");
  out.string(enumName(type_));
  out.key("value");
  writeInputValue(out, value_);
  out.key("minVal");
  writeBound(out, minVal_);
  out.key("maxVal");
  writeBound(out, maxVal_);
  out.key("step");
  writeBound(out, step_);
  out.key("options");
  if (options_) {
    out.beginArray();
    for (const InputValue& o : *options_) writeInputValue(out, o);
    out.endArray();
  } else {
    out.null();
  }
  out.endObject();
}

InputIndicator InputIndicator::fromMap(const Json& map) {
  if (!map.is_object()) {
    std::string message("InputIndicator: expected a map, got ");
    message += jsonKindName(map);
    throw TypeError(message);
  }
  InputIndicator out;
  out.fixedKind_ = false;
  out.type_ = readType(map);
  out.minVal_ = readBound(map, "minVal");
  out.maxVal_ = readBound(map, "maxVal");
  out.step_ = readBound(map, "step");
  out.value_ = readValue(out.type_, inputIndicatorPresentKey(map, "value"), out.minVal_);
  if (const Json* t = inputIndicatorPresentKey(map, "title")) {
    out.title_ = inputIndicatorTextForm(*t);
  } else if (const Json* n = inputIndicatorPresentKey(map, "name")) {
    out.title_ = inputIndicatorTextForm(*n);
  }
  if (const Json* g = inputIndicatorPresentKey(map, "group")) out.group_ = inputIndicatorTextForm(*g);
  if (const Json* o = inputIndicatorPresentKey(map, "options")) {
    if (!o->is_array()) {
      std::string message("InputIndicator: \"options\" must be a list, got ");
      message += jsonKindName(*o);
      throw TypeError(message);
    }
    std::vector<InputValue> options;
    options.reserve(o->size());
    for (const Json& e : *o) options.push_back(inputValueFromRawJson(e));
    out.options_ = std::make_shared<const std::vector<InputValue>>(std::move(options));
  }
  return out;
}

InputValue InputIndicator::parseString(InputType type, std::string_view rawText, const InputValue& fallback) {
  const std::string_view text = trim(rawText);
  switch (type) {
    case InputType::boolean: return toLowerAscii(text) == "true";
    case InputType::integer:
      if (auto i = tryParseInt(text)) return *i;
      return fallback;
    case InputType::double_:
      if (auto d = tryParseDouble(replaceAll(text, ",", "."))) return *d;
      return fallback;
    case InputType::string:
    case InputType::compareOperator: return std::string(text);
    case InputType::color:
      if (auto i = tryParseInt(text)) return SharedColor(static_cast<std::uint32_t>(*i));
      return fallback;
    case InputType::candleSource: return parseEnum(text, fallback, CandleSource::open);
    case InputType::smoothType: return parseEnum(text, fallback, SmoothType::sma);
    case InputType::curveType: return parseEnum(text, fallback, PlotStyle::line);
    case InputType::reasonCategory: return parseEnum(text, fallback, ReasonCategory::buy);
    case InputType::dealDirection: return parseEnum(text, fallback, DealDirection::BUY);
    case InputType::lineStyle: return parseEnum(text, fallback, HLineStyle::solid);
    case InputType::listInteger: {
      std::vector<std::int64_t> out;
      for (const std::string& piece : split(text, ",")) {
        if (auto i = tryParseInt(trim(piece))) out.push_back(*i);
      }
      if (!out.empty()) return out;
      return fallback;
    }
  }
  return fallback;
}

}  // namespace zedevid
