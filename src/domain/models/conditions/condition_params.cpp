#include "domain/models/conditions/condition_params.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "domain/core/json.h"
#include "domain/models/record_codec.h"

namespace zedevid {

ConditionParams::ConditionParams(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries) set(key, value);
}

void ConditionParams::set(std::string key, std::string value) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

const std::string* ConditionParams::find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

Json ConditionParams::toJson() const {
  Json out = Json::object();
  reserveJson(out, entries_.size());
  for (const auto& [key, value] : entries_) out[key] = value;
  return out;
}

void ConditionParams::writeJson(JsonTextWriter& out) const {
  // `set` keeps the keys distinct, so the text is the map's.
  out.beginObject();
  for (const auto& [key, value] : entries_) {
    out.key(key);
    out.string(value);
  }
  out.endObject();
}

ConditionParams ConditionParams::fromJsonMap(const Json& map) {
  ConditionParams out;
  out.entries_.reserve(map.size());
  // JSON object keys are unique already.
  for (auto it = map.begin(); it != map.end(); ++it) out.entries_.emplace_back(it.key(), jsonTextForm(it.value()));
  return out;
}

std::string ConditionParams::toString() const {
  std::string out("{");
  bool first = true;
  for (const auto& [key, value] : entries_) {
    if (!first) out += ", ";
    first = false;
    out += key;
    out += ": ";
    out += value;
  }
  out += '}';
  return out;
}

bool ConditionParams::operator==(const ConditionParams& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  for (const auto& [key, value] : entries_) {
    const std::string* theirs = other.find(key);
    if (theirs == nullptr || *theirs != value) return false;
  }
  return true;
}

std::size_t ConditionParams::hash() const {
  std::size_t sum = entries_.size();
  for (const auto& [key, value] : entries_) {
    std::size_t entry = std::hash<std::string>{}(key);
    hashCombine(entry, std::hash<std::string>{}(value));
    sum += entry;
  }
  return sum;
}

}  // namespace zedevid
