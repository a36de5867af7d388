#pragma once

// The stored form of one reason of a strategy or trigger function: its name, category, switch,
// inversion and the deal ticket and partial-close settings it opens or closes trades with. A row of
// the table strategy_reasons (plus its owning strategy's id).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "domain/core/json_fwd.h"
#include "domain/models/conditions/condition_enums.h"

namespace zedevid {

struct ReasonStringChanges {
  std::optional<std::string> id;
  std::optional<std::string> reason;
  std::optional<bool> isEnable;
  std::optional<InvertedType> invertedType;
};

class ReasonString {
 public:
  struct Fields {
    std::string id;
    std::string reason;
    ReasonCategory category = ReasonCategory::buy;
    bool isEnable = true;
    InvertedType invertedType = InvertedType::isNotInverted;
    std::optional<std::string> dealTicketId;
    std::optional<double> closePercentage;
    bool moveToBreakevenOnPartialClose = false;
  };

  explicit ReasonString(Fields fields) : f_(std::move(fields)) {}
  // A new enabled, not inverted reason named "Nouvelle raison".
  static ReasonString newOne(ReasonCategory category, std::string id);

  const Fields& fields() const { return f_; }
  const std::string& id() const { return f_.id; }
  const std::string& reason() const { return f_.reason; }
  ReasonCategory category() const { return f_.category; }
  bool isEnable() const { return f_.isEnable; }
  InvertedType invertedType() const { return f_.invertedType; }
  const std::optional<std::string>& dealTicketId() const { return f_.dealTicketId; }
  const std::optional<double>& closePercentage() const { return f_.closePercentage; }
  bool moveToBreakevenOnPartialClose() const { return f_.moveToBreakevenOnPartialClose; }

  // Snake-case keys first, camel-case second. The category is matched ignoring letter case (buy
  // otherwise), the inversion exactly (not inverted otherwise). A flag, text or number key holding
  // another kind fails with a `TypeError`.
  static ReasonString fromMap(const Json& map);
  // All eight keys, in the stored order.
  Json toMap() const;
  // The compact text of `toMap`, written without building the map.
  void writeJson(JsonTextWriter& out) const;
  // Category, deal ticket and close settings always stay.
  ReasonString copyWith(const ReasonStringChanges& changes) const;

  std::string toString() const;

  // Over id, reason, category, isEnable, invertedType and dealTicketId only: two rows that differ in
  // their close settings alone are one key of a strategy's reason map.
  bool operator==(const ReasonString& other) const;
  std::size_t hash() const;

 private:
  Fields f_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::ReasonString> {
  std::size_t operator()(const zedevid::ReasonString& r) const noexcept { return r.hash(); }
};
