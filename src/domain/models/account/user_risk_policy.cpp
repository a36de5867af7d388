#include "domain/models/account/user_risk_policy.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {

UserRiskPolicy UserRiskPolicy::fromMap(const Json& row, DateTime now) {
  const MapReader r(row, "UserRiskPolicy");
  Fields f;
  f.id = r.getString({"id"}, "");
  f.userId = r.getString({"user_id"}, "");
  f.maxDailyDrawdownPercent = r.getDouble({"max_daily_drawdown_percent"}, 5.0);
  if (const auto positions = r.optDouble({"max_open_positions"})) {
    const Json& raw = row.at("max_open_positions");
    if (raw.is_number_integer()) {
      f.maxOpenPositions = *r.optInt({"max_open_positions"});
    } else {
      if (!std::isfinite(*positions) || std::abs(*positions) >= 9.2e18) {
        throw TypeError("UserRiskPolicy: \"max_open_positions\" is no finite whole number");
      }
      f.maxOpenPositions = static_cast<std::int64_t>(std::trunc(*positions));
    }
  }
  f.maxLeverage = r.getDouble({"max_leverage"}, 10.0);
  f.isCircuitBreakerTripped = r.getBool({"is_circuit_breaker_tripped"}, false);
  f.updatedAt = r.optDateTime({"updated_at"}).value_or(now);
  return UserRiskPolicy(std::move(f));
}

Json UserRiskPolicy::toMap() const {
  Json m = Json::object();
  m["id"] = f_.id;
  m["user_id"] = f_.userId;
  m["max_daily_drawdown_percent"] = f_.maxDailyDrawdownPercent;
  m["max_open_positions"] = f_.maxOpenPositions;
  m["max_leverage"] = f_.maxLeverage;
  m["is_circuit_breaker_tripped"] = f_.isCircuitBreakerTripped;
  m["updated_at"] = f_.updatedAt.toUtc().toIso8601String();
  return m;
}

UserRiskPolicy UserRiskPolicy::copyWith(DateTime updatedAt, const UserRiskPolicyChanges& changes) const {
  Fields f = f_;
  f.updatedAt = updatedAt;
  if (changes.maxDailyDrawdownPercent) f.maxDailyDrawdownPercent = *changes.maxDailyDrawdownPercent;
  if (changes.maxOpenPositions) f.maxOpenPositions = *changes.maxOpenPositions;
  if (changes.maxLeverage) f.maxLeverage = *changes.maxLeverage;
  if (changes.isCircuitBreakerTripped) f.isCircuitBreakerTripped = *changes.isCircuitBreakerTripped;
  return UserRiskPolicy(std::move(f));
}

bool UserRiskPolicy::operator==(const UserRiskPolicy& o) const {
  return f_.id == o.f_.id && f_.userId == o.f_.userId && f_.maxDailyDrawdownPercent == o.f_.maxDailyDrawdownPercent &&
         f_.maxOpenPositions == o.f_.maxOpenPositions && f_.maxLeverage == o.f_.maxLeverage &&
         f_.isCircuitBreakerTripped == o.f_.isCircuitBreakerTripped && f_.updatedAt.isAtSameMomentAs(o.f_.updatedAt);
}

std::size_t UserRiskPolicy::hash() const {
  std::size_t seed = std::hash<std::string>{}(f_.id);
  hashCombine(seed, std::hash<std::string>{}(f_.userId));
  hashCombine(seed, std::hash<double>{}(f_.maxDailyDrawdownPercent));
  hashCombine(seed, std::hash<std::int64_t>{}(f_.maxOpenPositions));
  hashCombine(seed, std::hash<double>{}(f_.maxLeverage));
  hashCombine(seed, std::hash<bool>{}(f_.isCircuitBreakerTripped));
  hashCombine(seed, std::hash<std::int64_t>{}(f_.updatedAt.microsecondsSinceEpoch()));
  return seed;
}

std::string UserRiskPolicy::toString() const {
  return RecordText("UserRiskPolicy", '(', ')')
      .add("id", f_.id)
      .add("userId", f_.userId)
      .add("maxDailyDrawdownPercent", f_.maxDailyDrawdownPercent)
      .add("maxOpenPositions", f_.maxOpenPositions)
      .add("maxLeverage", f_.maxLeverage)
      .add("isCircuitBreakerTripped", f_.isCircuitBreakerTripped)
      .add("updatedAt", f_.updatedAt)
      .str();
}

}  // namespace zedevid
