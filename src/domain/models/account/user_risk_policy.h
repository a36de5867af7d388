#pragma once

// A trader's own limits for the autonomous risk guard (table user_risk_policies): daily drawdown,
// open positions, leverage, and the circuit-breaker flag.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

struct UserRiskPolicyChanges {
  std::optional<double> maxDailyDrawdownPercent;
  std::optional<std::int64_t> maxOpenPositions;
  std::optional<double> maxLeverage;
  std::optional<bool> isCircuitBreakerTripped;
};

class UserRiskPolicy {
 public:
  struct Fields {
    std::string id;
    std::string userId;
    double maxDailyDrawdownPercent = 5.0;
    std::int64_t maxOpenPositions = 5;
    double maxLeverage = 10.0;
    bool isCircuitBreakerTripped = false;
    DateTime updatedAt;
  };
  explicit UserRiskPolicy(Fields fields) : f_(std::move(fields)) {}
  const std::string& id() const { return f_.id; }
  const std::string& userId() const { return f_.userId; }
  double maxDailyDrawdownPercent() const { return f_.maxDailyDrawdownPercent; }
  std::int64_t maxOpenPositions() const { return f_.maxOpenPositions; }
  double maxLeverage() const { return f_.maxLeverage; }
  bool isCircuitBreakerTripped() const { return f_.isCircuitBreakerTripped; }
  const DateTime& updatedAt() const { return f_.updatedAt; }

  // Missing or null keys take the defaults, "updated_at" the time `now`; "max_open_positions" takes
  // the whole part of a real. "updated_at" is ISO-8601 text (local time without a zone).
  static UserRiskPolicy fromMap(const Json& row, DateTime now = DateTime::now());
  // "updated_at" in UTC with the designator Z.
  Json toMap() const;

  // Same id and user, the given `updatedAt`, other fields from `changes` where given.
  UserRiskPolicy copyWith(DateTime updatedAt, const UserRiskPolicyChanges& changes = {}) const;

  // All seven fields; `updatedAt` compared as an instant.
  bool operator==(const UserRiskPolicy& other) const;
  std::size_t hash() const;

  std::string toString() const;

 private:
  Fields f_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::UserRiskPolicy> {
  std::size_t operator()(const zedevid::UserRiskPolicy& p) const noexcept { return p.hash(); }
};
