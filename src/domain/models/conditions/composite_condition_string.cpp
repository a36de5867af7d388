#include "domain/models/conditions/composite_condition_string.h"

#include <nlohmann/json.hpp>

#include "domain/core/json.h"
#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {

CompositeConditionString CompositeConditionString::newOne(std::string id) {
  Fields f;
  f.id = std::move(id);
  f.name = "Nouvelle condition composite";
  return CompositeConditionString(std::move(f));
}

namespace {
using CompositeConditionStringFields = CompositeConditionString::Fields;

// From a map (values must be maps) or a list (map elements under their position; skipped
// elements still use up theirs); anything else reads as none.
ConditionChildren readChildren(const MapReader& r, std::string_view key) {
  ConditionChildren out;
  const Json* children = r.find(key);
  if (children == nullptr) return out;
  if (children->is_object()) {
    for (auto it = children->begin(); it != children->end(); ++it) {
      if (!it.value().is_object()) r.fail(key, it.value(), "a map of condition maps");
      out.emplace_back(it.key(), AtomicConditionsString::fromMap(it.value()));
    }
  } else if (children->is_array()) {
    for (std::size_t i = 0; i < children->size(); ++i) {
      const Json& element = (*children)[i];
      if (element.is_object()) out.emplace_back(std::to_string(i), AtomicConditionsString::fromMap(element));
    }
  }
  return out;
}
Json childrenJson(const ConditionChildren& children) {
  Json out = Json::object();
  reserveJson(out, children.size());
  for (const auto& [key, child] : children) out[key] = child.toMap();
  return out;
}
struct ChildrenWriter {
  Json operator()(const ConditionChildren& children) const { return childrenJson(children); }
  static bool null(const ConditionChildren&) { return false; }
  static void text(JsonTextWriter& out, const ConditionChildren& children) {
    // A map keeps one entry per key, the first one's place with the last one's value.
    for (std::size_t i = 0; i < children.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (children[i].first == children[j].first) return out.value(childrenJson(children));
      }
    }
    out.beginObject();
    for (const auto& [key, child] : children) {
      out.key(key);
      child.writeJson(out);
    }
    out.endObject();
  }
};

template <typename M>
auto compositeConditionStringLenientField(std::string_view snake, std::string_view camel, M CompositeConditionStringFields::*member) {
  return record::storedField(snake, camel, member).orOwnDefault();
}

// The stored order. The text form names the children third, so it is written by hand below.
const auto kComposite = record::recordFieldsInParentheses<CompositeConditionStringFields>(
    "CompositeConditionString", record::field("id", &CompositeConditionStringFields::id).textForm().orOwnDefault(),
    record::storedField("expression_string", "expressionString", &CompositeConditionStringFields::expressionString),
    record::field("name", &CompositeConditionStringFields::name).textForm().orOwnDefault(),
    record::storedField("y_time", "yTime", &CompositeConditionStringFields::yTime).truncated(),
    compositeConditionStringLenientField("always_occurred_on_x_periods", "alwaysOccurredOnXPeriods", &CompositeConditionStringFields::alwaysOccurredOnXPeriods),
    record::field("period", &CompositeConditionStringFields::period).truncated(), compositeConditionStringLenientField("is_opposite", "isOpposite", &CompositeConditionStringFields::isOpposite),
    record::storedField("previous_index", "previousIndex", &CompositeConditionStringFields::previousIndex).truncated(),
    record::field("children", &CompositeConditionStringFields::children).reads(readChildren).writes(ChildrenWriter{}));
}  // namespace

CompositeConditionString CompositeConditionString::fromMap(const Json& map) {
  Fields f = kComposite.read(map);
  // A missing or empty expression joins the children with AND.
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
  return CompositeConditionString(std::move(f));
}

Json CompositeConditionString::toMap() const { return kComposite.write(f_); }
void CompositeConditionString::writeJson(JsonTextWriter& out) const { kComposite.writeText(out, f_); }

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
  return kComposite.equal(f_, o.f_);
}

}  // namespace zedevid
