#pragma once

// The stored form of one composite condition: an AND/OR expression over numbered atomic
// conditions, with the shift, window and inversion settings of the whole expression. A row of the
// table composite_conditions (plus its owning reason's id) and an element of strategy files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/core/json_fwd.h"
#include "domain/models/conditions/atomic_conditions_string.h"

namespace zedevid {

// Children by operand key ("0", "1", ...), in stored order.
using ConditionChildren = std::vector<std::pair<std::string, AtomicConditionsString>>;

struct CompositeConditionStringChanges {
  std::optional<std::string> id;
  std::optional<std::string> expressionString;
  std::optional<ConditionChildren> children;
  std::optional<std::string> name;
  std::optional<std::int64_t> yTime;
  std::optional<bool> alwaysOccurredOnXPeriods;
  std::optional<std::int64_t> period;
  std::optional<bool> isOpposite;
  std::optional<std::int64_t> previousIndex;
  bool clearYTime = false;
  bool clearPeriod = false;
  bool clearPreviousIndex = false;
};

class CompositeConditionString {
 public:
  struct Fields {
    std::string id;
    std::optional<std::string> expressionString;
    ConditionChildren children;
    std::string name;
    std::optional<std::int64_t> yTime;
    bool alwaysOccurredOnXPeriods = false;
    std::optional<std::int64_t> period;
    bool isOpposite = false;
    std::optional<std::int64_t> previousIndex;
  };

  explicit CompositeConditionString(Fields fields) : f_(std::move(fields)) {}
  // A new composite: no children, no expression, name "Nouvelle condition composite".
  static CompositeConditionString newOne(std::string id);

  const Fields& fields() const { return f_; }
  const std::string& id() const { return f_.id; }
  const std::optional<std::string>& expressionString() const { return f_.expressionString; }
  const ConditionChildren& children() const { return f_.children; }
  const std::string& name() const { return f_.name; }
  const std::optional<std::int64_t>& yTime() const { return f_.yTime; }
  bool alwaysOccurredOnXPeriods() const { return f_.alwaysOccurredOnXPeriods; }
  const std::optional<std::int64_t>& period() const { return f_.period; }
  bool isOpposite() const { return f_.isOpposite; }
  const std::optional<std::int64_t>& previousIndex() const { return f_.previousIndex; }

  // Children from a map (values must be maps) or a list (map elements under their position).
  // A missing or empty expression becomes the children's keys joined by " AND ". The expression,
  // a number or a flag holding another kind fails with a `TypeError`.
  static CompositeConditionString fromMap(const Json& map);
  // All nine keys, in the stored order.
  Json toMap() const;
  // The compact text of `toMap`, written without building the map.
  void writeJson(JsonTextWriter& out) const;
  CompositeConditionString copyWith(const CompositeConditionStringChanges& changes) const;

  std::string toString() const;

  // Field equality, children in order.
  bool operator==(const CompositeConditionString& other) const;

 private:
  Fields f_;
};

}  // namespace zedevid
