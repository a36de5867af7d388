#pragma once

// The parameters of a stored condition or trigger function: texts by name, in the order they were
// stored. Compared as maps (order aside), as the rows that hold them are.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/core/json_fwd.h"

namespace zedevid {

class ConditionParams {
 public:
  using Entry = std::pair<std::string, std::string>;

  ConditionParams() = default;
  ConditionParams(std::initializer_list<Entry> entries);

  // A key already present keeps its place and takes the new value.
  void set(std::string key, std::string value);
  // nullptr when the key is missing.
  const std::string* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // A map of texts, in order.
  Json toJson() const;
  // The compact text of `toJson()`, written without building it.
  void writeJson(JsonTextWriter& out) const;
  // Every key and value of a JSON map in its text form: texts as they are, numbers and flags in the
  // system's form, null as "null", maps and lists as compact JSON.
  static ConditionParams fromJsonMap(const Json& map);

  // "{period: 14, source: close}".
  std::string toString() const;

  bool operator==(const ConditionParams& other) const;
  // Independent of the order of the entries, like the equality.
  std::size_t hash() const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::ConditionParams> {
  std::size_t operator()(const zedevid::ConditionParams& p) const noexcept { return p.hash(); }
};
