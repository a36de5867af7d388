/*
 * Converts a trigger function between its stored map and the typed record. Reading is tolerant
 * about the action name and about list elements that are not maps, but strict about the reasons
 * themselves, which go through ReasonString and readCompositeList into one ReasonCompositeMap.
 * Writing uses the spelling that reading tries first.
 */
#include "domain/models/conditions/trigger_function_string.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace {

std::string normalisedActionName(std::string_view text) { return replaceAll(toLowerAscii(text), "_", ""); }

}  // namespace

// Normalises both sides before comparing: "SET_IS_TRADING" and setIsTrading both become
// "settrading" with "is" kept, that is "setistrading". Names must therefore differ by more than
// case and underscores, or one would hide the other.
TriggerActionType triggerActionTypeFromText(std::string_view text) {
  const std::string wanted = normalisedActionName(text);
  for (TriggerActionType type : enumValues<TriggerActionType>()) {
    if (normalisedActionName(enumName(type)) == wanted) return type;
  }
  return TriggerActionType::wakeUpAi;
}

TriggerFunctionString TriggerFunctionString::fromMap(const Json& map) {
  const MapReader r(map, "TriggerFunctionString");
  Fields f;
  if (const auto action = optTextForm(r, {"actionType", "action_type"})) {
    f.actionType = triggerActionTypeFromText(*action);
  }
  // A value that is no list is passed over and leaves the reasons empty.
  if (const Json* reasons = findFirst(r, {"strategy_reasons", "strategyReasons"}); reasons && reasons->is_array()) {
    for (const Json& element : *reasons) {
      if (!element.is_object()) continue;
      const MapReader pair(element, "TriggerFunctionString reason");
      const Json* key = pair.find("key");
      if (key == nullptr) continue;
      // The fail call has to leave the function, since the next line reads the key as a reason
      // map.
      if (!key->is_object()) pair.fail("key", *key, "a reason map");
      // A pair without "value" still adds its reason, with no composites. A later equal reason
      // replaces the composites of the earlier one.
      f.strategyReasons.set(ReasonString::fromMap(*key), readCompositeList(pair.find("value")));
    }
  }
  f.id = optTextForm(r, {"id"}).value_or("");
  f.name = optTextForm(r, {"name"}).value_or("");
  f.reasonId = optTextForm(r, {"reasonId", "reason_id"});
  // Params of any kind other than a map are dropped, which leaves the optional empty.
  if (const Json* params = r.find("params"); params && params->is_object()) {
    f.params = ConditionParams::fromJsonMap(*params);
  }
  return TriggerFunctionString(std::move(f));
}

Json TriggerFunctionString::toMap() const {
  Json m = Json::object();
  m["strategy_reasons"] = f_.strategyReasons.toPairList();
  m["actionType"] = enumName(f_.actionType);
  m["reasonId"] = optionalJson(f_.reasonId);
  m["id"] = f_.id;
  m["name"] = f_.name;
  m["params"] = f_.params ? f_.params->toJson() : Json(nullptr);
  return m;
}

TriggerFunctionString TriggerFunctionString::copyWith(ReasonCompositeMap strategyReasons) const {
  Fields f = f_;
  f.strategyReasons = std::move(strategyReasons);
  return TriggerFunctionString(std::move(f));
}

// Gives the number of reasons, not their content.
std::string TriggerFunctionString::toString() const {
  return RecordText("TriggerFunctionString", '(', ')')
      .add("id", f_.id)
      .add("name", f_.name)
      .add("strategyReasons", f_.strategyReasons.size())
      .add("actionType", f_.actionType)
      .add("reasonId", f_.reasonId)
      .add("params", f_.params ? f_.params->toString() : std::string("null"))
      .str();
}

}  // namespace zedevid
