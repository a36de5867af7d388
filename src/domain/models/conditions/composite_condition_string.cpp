#include "domain/models/conditions/composite_condition_string.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {

CompositeConditionString CompositeConditionString::newOne(std::string id) {
  Fields f;
  f.id = std::move(id);
  f.name = "Nouvelle condition composite";
  return CompositeConditionString(std::move(f));
}

CompositeConditionString CompositeConditionString::fromMap(const Json& map) {
  const MapReader r(map, "CompositeConditionString");
  Fields f;
  if (const Json* children = r.find("children")) {
    if (children->is_object()) {
      for (auto it = children->begin(); it != children->end(); ++it) {
        if (!it.value().is_object()) r.fail("children", it.value(), "a map of condition maps");
        f.children.emplace_back(it.key(), AtomicConditionsString::fromMap(it.value()));
      }
    } else if (children->is_array()) {
      // Skipped elements still use up their position.
      for (std::size_t i = 0; i < children->size(); ++i) {
        const Json& element = (*children)[i];
        if (element.is_object()) f.children.emplace_back(std::to_string(i), AtomicConditionsString::fromMap(element));
      }
    }
  }
  f.expressionString = r.optString({"expression_string", "expressionString"});
  if (!f.expressionString || f.expressionString->empty()) {
    if (f.children.empty()) {
      f.expressionString.reset();
    } else {
      std::string joined;
      for (const auto& [key, child] : f.children) {
        if (!joined.empty()) joined += " AND ";
        joined += key;
      }
      f.expressionString = std::move(joined);
    }
  }
  f.id = optTextForm(r, {"id"}).value_or("");
  f.name = optTextForm(r, {"name"}).value_or("");
  f.yTime = optTruncatedInt(r, {"y_time", "yTime"});
  f.period = optTruncatedInt(r, {"period"});
  f.previousIndex = optTruncatedInt(r, {"previous_index", "previousIndex"});
  f.alwaysOccurredOnXPeriods = r.getBool({"always_occurred_on_x_periods", "alwaysOccurredOnXPeriods"}, false);
  f.isOpposite = r.getBool({"is_opposite", "isOpposite"}, false);
  return CompositeConditionString(std::move(f));
}

Json CompositeConditionString::toMap() const {
  Json m = Json::object();
  m["id"] = f_.id;
  m["expression_string"] = optionalJson(f_.expressionString);
  m["name"] = f_.name;
  m["y_time"] = f_.yTime ? Json(*f_.yTime) : Json(nullptr);
  m["always_occurred_on_x_periods"] = f_.alwaysOccurredOnXPeriods;
  m["period"] = f_.period ? Json(*f_.period) : Json(nullptr);
  m["is_opposite"] = f_.isOpposite;
  m["previous_index"] = f_.previousIndex ? Json(*f_.previousIndex) : Json(nullptr);
  Json children = Json::object();
  for (const auto& [key, child] : f_.children) children[key] = child.toMap();
  m["children"] = std::move(children);
  return m;
}

CompositeConditionString CompositeConditionString::copyWith(const CompositeConditionStringChanges& c) const {
  Fields f = f_;
  if (c.id) f.id = *c.id;
  if (c.expressionString) f.expressionString = *c.expressionString;
  if (c.children) f.children = *c.children;
  if (c.name) f.name = *c.name;
  if (c.yTime) f.yTime = *c.yTime;
  if (c.alwaysOccurredOnXPeriods) f.alwaysOccurredOnXPeriods = *c.alwaysOccurredOnXPeriods;
  if (c.period) f.period = *c.period;
  if (c.isOpposite) f.isOpposite = *c.isOpposite;
  if (c.previousIndex) f.previousIndex = *c.previousIndex;
  if (c.clearYTime) f.yTime.reset();
  if (c.clearPeriod) f.period.reset();
  if (c.clearPreviousIndex) f.previousIndex.reset();
  return CompositeConditionString(std::move(f));
}

std::string CompositeConditionString::toString() const {
  std::string children("{");
  for (const auto& [key, child] : f_.children) {
    if (children.size() > 1) children += ", ";
    children += key;
    children += ": ";
    children += child.toString();
  }
  children += '}';
  return RecordText("CompositeConditionString", '(', ')')
      .add("id", f_.id)
      .add("expressionString", f_.expressionString)
      .add("children", children)
      .add("name", f_.name)
      .add("yTime", f_.yTime)
      .add("alwaysOccurredOnXPeriods", f_.alwaysOccurredOnXPeriods)
      .add("period", f_.period)
      .add("isOpposite", f_.isOpposite)
      .add("previousIndex", f_.previousIndex)
      .str();
}

bool CompositeConditionString::operator==(const CompositeConditionString& o) const {
  return f_.id == o.f_.id && f_.expressionString == o.f_.expressionString && f_.children == o.f_.children &&
         f_.name == o.f_.name && f_.yTime == o.f_.yTime &&
         f_.alwaysOccurredOnXPeriods == o.f_.alwaysOccurredOnXPeriods && f_.period == o.f_.period &&
         f_.isOpposite == o.f_.isOpposite && f_.previousIndex == o.f_.previousIndex;
}

}  // namespace zedevid
