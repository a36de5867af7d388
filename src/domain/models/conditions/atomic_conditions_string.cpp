#include "domain/models/conditions/atomic_conditions_string.h"

#include <nlohmann/json.hpp>

#include "domain/core/json.h"
#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {

namespace {
using AtomicConditionsStringFields = AtomicConditionsString::Fields;

// Any value's text form; the older name of the composite condition reads as its current one.
std::string readName(const MapReader& r, std::string_view key) {
  std::string name = optTextForm(r, {key}).value_or("");
  if (name == "CompositeConditions") name = "CompositeConditionIsMet";
  return name;
}
// Anything but a map reads as empty parameters.
std::optional<ConditionParams> readParams(const MapReader& r, std::string_view key) {
  const Json* params = r.find(key);
  return (params != nullptr && params->is_object()) ? ConditionParams::fromJsonMap(*params) : ConditionParams();
}
struct ParamsWriter {
  Json operator()(const std::optional<ConditionParams>& params) const { return params ? params->toJson() : Json(nullptr); }
  static bool null(const std::optional<ConditionParams>& params) { return !params; }
  static void text(JsonTextWriter& out, const std::optional<ConditionParams>& params) {
    if (params) {
      params->writeJson(out);
    } else {
      out.null();
    }
  }
};
std::optional<std::string> readCustomLabel(const MapReader& r, std::string_view) {
  return optTextForm(r, {"custom_label", "customLabel"});
}

const auto kAtomic = record::recordFields<AtomicConditionsStringFields>(
    "AtomicConditionsString", record::field("name", &AtomicConditionsStringFields::name).reads(readName),
    record::field("params", &AtomicConditionsStringFields::params).reads(readParams).writes(ParamsWriter{}),
    record::storedField("is_opposite", "isOpposite", &AtomicConditionsStringFields::isOpposite),
    record::storedField("previous_index", "previousIndex", &AtomicConditionsStringFields::previousIndex).truncated(),
    record::storedField("y_time", "yTime", &AtomicConditionsStringFields::yTime).truncated(),
    record::storedField("always_occurred_on_x_periods", "alwaysOccurredOnXPeriods", &AtomicConditionsStringFields::alwaysOccurredOnXPeriods),
    record::field("period", &AtomicConditionsStringFields::period).truncated(),
    record::storedField("custom_label", "customLabel", &AtomicConditionsStringFields::customLabel).reads(readCustomLabel));
}  // namespace

AtomicConditionsString AtomicConditionsString::fromMap(const Json& map) {
  return AtomicConditionsString(kAtomic.read(map));
}
Json AtomicConditionsString::toMap() const { return kAtomic.write(f_); }
void AtomicConditionsString::writeJson(JsonTextWriter& out) const { kAtomic.writeText(out, f_); }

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

std::string AtomicConditionsString::toString() const { return kAtomic.text(f_); }

bool AtomicConditionsString::operator==(const AtomicConditionsString& o) const { return kAtomic.equal(f_, o.f_); }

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
