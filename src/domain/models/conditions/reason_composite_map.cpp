#include "domain/models/conditions/reason_composite_map.h"

#include <nlohmann/json.hpp>

#include "domain/core/json.h"

namespace zedevid {

void ReasonCompositeMap::set(ReasonString reason, Composites composites) {
  for (auto& entry : entries_) {
    if (entry.first == reason) {
      entry.second = std::move(composites);
      return;
    }
  }
  entries_.emplace_back(std::move(reason), std::move(composites));
}

const ReasonCompositeMap::Composites* ReasonCompositeMap::find(const ReasonString& reason) const {
  for (const auto& entry : entries_) {
    if (entry.first == reason) return &entry.second;
  }
  return nullptr;
}

Json ReasonCompositeMap::toPairList() const {
  Json list = Json::array();
  reserveJson(list, entries_.size());
  for (const auto& [reason, composites] : entries_) {
    Json pair = Json::object();
    reserveJson(pair, 2);
    pair["key"] = reason.toMap();
    Json value = Json::array();
    reserveJson(value, composites.size());
    for (const auto& composite : composites) value.push_back(composite.toMap());
    pair["value"] = std::move(value);
    list.push_back(std::move(pair));
  }
  return list;
}

void ReasonCompositeMap::writePairList(JsonTextWriter& out) const {
  out.beginArray();
  for (const auto& [reason, composites] : entries_) {
    out.beginObject();
    out.key("key");
    reason.writeJson(out);
    out.key("value");
    out.beginArray();
    for (const auto& composite : composites) composite.writeJson(out);
    out.endArray();
    out.endObject();
  }
  out.endArray();
}

ReasonCompositeMap::Composites readCompositeList(const Json* value) {
  ReasonCompositeMap::Composites out;
  if (value == nullptr || !value->is_array()) return out;
  for (const Json& element : *value) {
    if (element.is_object()) out.push_back(CompositeConditionString::fromMap(element));
  }
  return out;
}

}  // namespace zedevid
