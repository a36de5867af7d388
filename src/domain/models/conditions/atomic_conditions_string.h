#pragma once

// The stored form of one atomic condition: its catalogue name and its parameters as texts, with the
// occurrence-window and shift settings. Travels inside composite rows, strategy files and trigger
// functions; the condition parser turns it into a live condition.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "domain/core/json_fwd.h"
#include "domain/models/conditions/condition_params.h"

namespace zedevid {

struct AtomicConditionsStringChanges {
  std::optional<std::string> name;
  std::optional<ConditionParams> params;
  std::optional<bool> isOpposite;
  std::optional<std::int64_t> previousIndex;
  std::optional<std::int64_t> yTime;
  std::optional<bool> alwaysOccurredOnXPeriods;
  std::optional<std::int64_t> period;
  std::optional<std::string> customLabel;
  // A set flag empties the field, whatever value is given for it.
  bool clearPreviousIndex = false;
  bool clearYTime = false;
  bool clearPeriod = false;
  bool clearCustomLabel = false;
};

class AtomicConditionsString {
 public:
  struct Fields {
    std::string name;
    std::optional<ConditionParams> params;
    std::optional<bool> isOpposite = false;
    std::optional<std::int64_t> previousIndex;
    std::optional<std::int64_t> yTime;
    std::optional<bool> alwaysOccurredOnXPeriods;
    std::optional<std::int64_t> period;
    std::optional<std::string> customLabel;
  };

  explicit AtomicConditionsString(Fields fields) : f_(std::move(fields)) {}

  const Fields& fields() const { return f_; }
  const std::string& name() const { return f_.name; }
  const std::optional<ConditionParams>& params() const { return f_.params; }
  const std::optional<bool>& isOpposite() const { return f_.isOpposite; }
  const std::optional<std::int64_t>& previousIndex() const { return f_.previousIndex; }
  const std::optional<std::int64_t>& yTime() const { return f_.yTime; }
  const std::optional<bool>& alwaysOccurredOnXPeriods() const { return f_.alwaysOccurredOnXPeriods; }
  const std::optional<std::int64_t>& period() const { return f_.period; }
  const std::optional<std::string>& customLabel() const { return f_.customLabel; }

  // Snake-case keys first, camel-case second. The legacy name "CompositeConditions" reads as
  // "CompositeConditionIsMet"; params that are no map read as an empty map. A flag or number key
  // holding another kind fails with a `TypeError`.
  static AtomicConditionsString fromMap(const Json& map);
  // All eight keys, absent values as null.
  Json toMap() const;
  // The compact text of `toMap()`, written without building it.
  void writeJson(JsonTextWriter& out) const;
  AtomicConditionsString copyWith(const AtomicConditionsStringChanges& changes) const;

  // "AtomicConditionsString{name: ..., params: {...}, ...}".
  std::string toString() const;

  bool operator==(const AtomicConditionsString& other) const;
  std::size_t hash() const;

 private:
  Fields f_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::AtomicConditionsString> {
  std::size_t operator()(const zedevid::AtomicConditionsString& a) const noexcept { return a.hash(); }
};
