#include "domain/models/conditions/atomic_conditions_string.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {

AtomicConditionsString AtomicConditionsString::fromMap(const Json& map) {
  const MapReader r(map, "AtomicConditionsString");
  Fields f;
  f.name = optTextForm(r, {"name"}).value_or("");
  if (f.name == "CompositeConditions") f.name = "CompositeConditionIsMet";
  const Json* params = r.find("params");
  f.params = (params != nullptr && params->is_object()) ? ConditionParams::fromJsonMap(*params) : ConditionParams();
  f.isOpposite = r.optBool({"is_opposite", "isOpposite"});
  f.previousIndex = optTruncatedInt(r, {"previous_index", "previousIndex"});
  f.yTime = optTruncatedInt(r, {"y_time", "yTime"});
  f.alwaysOccurredOnXPeriods = r.optBool({"always_occurred_on_x_periods", "alwaysOccurredOnXPeriods"});
  f.period = optTruncatedInt(r, {"period"});
  f.customLabel = optTextForm(r, {"custom_label", "customLabel"});
  return AtomicConditionsString(std::move(f));
}

Json AtomicConditionsString::toMap() const {
  Json m = Json::object();
  m["name"] = f_.name;
  m["params"] = f_.params ? f_.params->toJson() : Json(nullptr);
  m["is_opposite"] = optionalJson(f_.isOpposite);
  m["previous_index"] = f_.previousIndex ? Json(*f_.previousIndex) : Json(nullptr);
  m["y_time"] = f_.yTime ? Json(*f_.yTime) : Json(nullptr);
  m["always_occurred_on_x_periods"] = optionalJson(f_.alwaysOccurredOnXPeriods);
  m["period"] = f_.period ? Json(*f_.period) : Json(nullptr);
  m["custom_label"] = optionalJson(f_.customLabel);
  return m;
}

AtomicConditionsString AtomicConditionsString::copyWith(const AtomicConditionsStringChanges& c) const {
  Fields f = f_;
  if (c.name) f.name = *c.name;
  if (c.params) f.params = *c.params;
  if (c.isOpposite) f.isOpposite = *c.isOpposite;
  if (c.previousIndex) f.previousIndex = *c.previousIndex;
  if (c.yTime) f.yTime = *c.yTime;
  if (c.alwaysOccurredOnXPeriods) f.alwaysOccurredOnXPeriods = *c.alwaysOccurredOnXPeriods;
  if (c.period) f.period = *c.period;
  if (c.customLabel) f.customLabel = *c.customLabel;
  if (c.clearPreviousIndex) f.previousIndex.reset();
  if (c.clearYTime) f.yTime.reset();
  if (c.clearPeriod) f.period.reset();
  if (c.clearCustomLabel) f.customLabel.reset();
  return AtomicConditionsString(std::move(f));
}

std::string AtomicConditionsString::toString() const {
  return RecordText("AtomicConditionsString")
      .add("name", f_.name)
      .add("params", f_.params ? f_.params->toString() : std::string("null"))
      .add("isOpposite", f_.isOpposite)
      .add("previousIndex", f_.previousIndex)
      .add("yTime", f_.yTime)
      .add("alwaysOccurredOnXPeriods", f_.alwaysOccurredOnXPeriods)
      .add("period", f_.period)
      .add("customLabel", f_.customLabel)
      .str();
}

bool AtomicConditionsString::operator==(const AtomicConditionsString& o) const {
  return f_.name == o.f_.name && f_.params == o.f_.params && f_.isOpposite == o.f_.isOpposite &&
         f_.previousIndex == o.f_.previousIndex && f_.yTime == o.f_.yTime &&
         f_.alwaysOccurredOnXPeriods == o.f_.alwaysOccurredOnXPeriods && f_.period == o.f_.period &&
         f_.customLabel == o.f_.customLabel;
}

std::size_t AtomicConditionsString::hash() const {
  std::size_t seed = std::hash<std::string>{}(f_.name);
  hashCombine(seed, hashOptional(f_.params));
  hashCombine(seed, hashOptional(f_.isOpposite));
  hashCombine(seed, hashOptional(f_.previousIndex));
  hashCombine(seed, hashOptional(f_.yTime));
  hashCombine(seed, hashOptional(f_.alwaysOccurredOnXPeriods));
  hashCombine(seed, hashOptional(f_.period));
  hashCombine(seed, hashOptional(f_.customLabel));
  return seed;
}

}  // namespace zedevid
