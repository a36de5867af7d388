#pragma once

// The reasons of a strategy or trigger function, in order, each with its composite conditions in
// order. Keyed by `ReasonString` equality: setting an equal reason again replaces its composites in
// place and keeps the first key.

#include <cstddef>
#include <utility>
#include <vector>

#include "domain/core/json_fwd.h"
#include "domain/models/conditions/composite_condition_string.h"
#include "domain/models/conditions/reason_string.h"

namespace zedevid {

class ReasonCompositeMap {
 public:
  using Composites = std::vector<CompositeConditionString>;
  using Entry = std::pair<ReasonString, Composites>;

  ReasonCompositeMap() = default;

  void set(ReasonString reason, Composites composites);
  // nullptr when no equal reason is held.
  const Composites* find(const ReasonString& reason) const;

  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The form in which reasons travel with their composites: one {"key": reason map, "value": list of
  // composite maps} per reason, in order.
  Json toPairList() const;
  // The compact text of `toPairList`, written without building the list.
  void writePairList(JsonTextWriter& out) const;

 private:
  std::vector<Entry> entries_;
};

// A stored list of composite maps: map elements are read, other elements skipped; a value that is no
// list (or nullptr) gives none.
ReasonCompositeMap::Composites readCompositeList(const Json* value);

}  // namespace zedevid
