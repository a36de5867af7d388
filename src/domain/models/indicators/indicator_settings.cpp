#include "domain/models/indicators/indicator_settings.h"

#include <cmath>
#include <utility>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/models/indicators/defaults/default_inputs.h"

namespace zedevid {

namespace {

const Json* presentKey(const Json& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string textOf(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number_float()) return formatDouble(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return encodeJson(v);
}

void readInputs(const Json* source, std::vector<InputIndicator>& out) {
  if (source == nullptr || !(source->is_object() || source->is_array())) return;
  // Object keys are ignored: the title comes from inside the input.
  out.reserve(out.size() + source->size());
  for (const Json& element : *source) {
    if (element.is_object()) out.push_back(InputIndicator::fromMap(element));
  }
}

IndicatorName readKind(const Json& map) {
  const Json* v = presentKey(map, "indicatorName");
  if (v == nullptr) v = presentKey(map, "indicator_name");
  if (v == nullptr) v = presentKey(map, "name");
  if (v == nullptr) return IndicatorName::macd;
  const std::string text = textOf(*v);
  // The first kind whose name matches regardless of letter case (compared without copies).
  for (IndicatorName n : enumValues<IndicatorName>()) {
    if (equalsIgnoreCaseAscii(enumName(n), text)) return n;
  }
  return IndicatorName::macd;
}

std::int64_t readId(const Json& map) {
  auto it = map.find("id");
  if (it != map.end() && it->is_number()) {
    if (it->is_number_unsigned()) {
      const auto u = it->get<std::uint64_t>();
      return u <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<std::int64_t>(u) : INT64_MAX;
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    const double d = it->get<double>();
    if (std::isfinite(d) && d > -9.2e18 && d < 9.2e18) return static_cast<std::int64_t>(d);
    return 100;
  }
  const std::string text = (it == map.end() || it->is_null()) ? std::string() : textOf(*it);
  return tryParseInt(text).value_or(100);
}

// The comparable form of an input value: colours and numbers as reals, enumeration values by name.
Json indicatorSettingsNormalised(const InputValue& value) {
  if (const auto* c = std::get_if<SharedColor>(&value)) return static_cast<double>(c->value);
  if (auto n = inputValueNumber(value)) return *n;
  if (const auto* list = std::get_if<std::vector<std::int64_t>>(&value)) {
    Json out = Json::array();
    for (std::int64_t i : *list) out.push_back(static_cast<double>(i));
    return out;
  }
  if (const auto* raw = std::get_if<Json>(&value)) {
    if (!raw->is_array()) return *raw;
    Json out = Json::array();
    for (const Json& e : *raw) out.push_back(e.is_number() ? Json(e.get<double>()) : e);
    return out;
  }
  return inputValueToJson(value);
}

std::vector<std::pair<std::string, const InputValue*>> valuesByTitle(const std::vector<InputIndicator>& inputs) {
  std::vector<std::pair<std::string, const InputValue*>> out;
  for (const InputIndicator& input : inputs) {
    bool replaced = false;
    for (auto& [title, value] : out) {
      if (title == input.title()) {
        value = &input.value();
        replaced = true;
        break;
      }
    }
    if (!replaced) out.emplace_back(input.title(), &input.value());
  }
  return out;
}

}  // namespace

IndicatorSettings IndicatorSettings::createDefault(std::int64_t id, IndicatorName indicatorName,
                                                   std::vector<InputIndicator> inputs) {
  IndicatorSettings s;
  s.id = id;
  s.indicatorName = indicatorName;
  s.inputIndicators = std::move(inputs);
  return s;
}

Json IndicatorSettings::toMap() const {
  Json out = Json::object();
  reserveJson(out, 5);
  out["id"] = id;
  out["indicatorName"] = std::string(enumName(indicatorName));
  out["isVisible"] = isVisible;
  out["timeframe"] = timeframe ? Json(std::string(enumName(*timeframe))) : Json(nullptr);
  Json inputs = Json::object();
  reserveJson(inputs, inputIndicators.size());
  for (const InputIndicator& input : inputIndicators) inputs[input.title()] = input.toMap();
  out["inputIndicators"] = std::move(inputs);
  return out;
}

void IndicatorSettings::writeJson(JsonTextWriter& out) const {
  // A map keeps one entry per title, the first one's place with the last one's value.
  for (std::size_t i = 0; i < inputIndicators.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (inputIndicators[i].title() == inputIndicators[j].title()) return out.value(toMap());
    }
  }
  out.beginObject();
  out.key("id");
  out.integer(id);
  out.key("indicatorName");
  out.string(enumName(indicatorName));
  out.key("isVisible");
  out.boolean(isVisible);
  out.key("timeframe");
  if (timeframe) {
    out.string(enumName(*timeframe));
  } else {
    out.null();
  }
  out.key("inputIndicators");
  out.beginObject();
  for (const InputIndicator& input : inputIndicators) {
    out.key(input.title());
    input.writeJson(out);
  }
  out.endObject();
  out.endObject();
}

IndicatorSettings IndicatorSettings::fromMap(const Json& map) {
  if (!map.is_object()) {
    std::string message("IndicatorSettings: expected a map, got ");
    message += jsonKindName(map);
    throw TypeError(message);
  }
  IndicatorSettings s;
  const Json* inputs = presentKey(map, "inputIndicators");
  if (inputs == nullptr) inputs = presentKey(map, "input_indicators");
  readInputs(inputs, s.inputIndicators);
  s.indicatorName = readKind(map);
  s.id = readId(map);
  const Json* visible = presentKey(map, "isVisible");
  const char* visibleKey = "isVisible";
  if (visible == nullptr) {
    visible = presentKey(map, "is_visible");
    visibleKey = "is_visible";
  }
  if (visible != nullptr) {
    if (!visible->is_boolean()) {
      std::string message("IndicatorSettings: \"");
      message += visibleKey;
      message += "\" must be a boolean, got ";
      message += jsonKindName(*visible);
      throw TypeError(message);
    }
    s.isVisible = visible->get<bool>();
  }
  if (const Json* tf = presentKey(map, "timeframe")) s.timeframe = enumFromName<Resolution>(textOf(*tf));
  return s;
}

std::vector<InputIndicator> IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName indicatorName) {
  return defaultInputsFor(indicatorName);
}

bool IndicatorSettings::hasSameConfiguration(const IndicatorSettings& other) const {
  if (indicatorName != other.indicatorName || timeframe != other.timeframe) return false;
  if (inputIndicators.size() != other.inputIndicators.size()) return false;
  const auto mine = valuesByTitle(inputIndicators);
  const auto theirs = valuesByTitle(other.inputIndicators);
  if (mine.size() != theirs.size()) return false;
  static const InputValue kNone;
  for (const auto& [title, value] : mine) {
    const InputValue* otherValue = &kNone;
    for (const auto& [t, v] : theirs) {
      if (t == title) {
        otherValue = v;
        break;
      }
    }
    if (indicatorSettingsNormalised(*value) != indicatorSettingsNormalised(*otherValue)) return false;
  }
  return true;
}

std::string getDisplayName(std::span<const IndicatorSettings> list, const IndicatorSettings& settings) {
  std::vector<IndicatorListEntry> entries;
  entries.reserve(list.size());
  for (const IndicatorSettings& s : list) entries.push_back(s.listEntry());
  return listDisplayName(entries, settings.id, settings.indicatorName);
}

}  // namespace zedevid
