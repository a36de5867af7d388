#include "domain/models/account/user_risk_policy.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {

namespace {
using F = UserRiskPolicy::Fields;

// An integer, or a finite real cut to its whole part.
std::optional<std::int64_t> readPositions(const MapReader& r, std::string_view key) {
  const auto positions = r.optDouble({key});
  if (!positions) return std::nullopt;
  if (r.map().at(key).is_number_integer()) return r.optInt({key});
  if (!std::isfinite(*positions) || std::abs(*positions) >= 9.2e18) {
    throw TypeError("UserRiskPolicy: \"max_open_positions\" is no finite whole number");
  }
  return static_cast<std::int64_t>(std::trunc(*positions));
}
Json utcJson(const DateTime& time) { return time.toUtc().toIso8601String(); }

const auto kPolicy = record::recordFieldsInParentheses<F>(
    "UserRiskPolicy", record::field("id", &F::id).orOwnDefault(),
    record::field("user_id", &F::userId).printedAs("userId").orOwnDefault(),
    record::field("max_daily_drawdown_percent", &F::maxDailyDrawdownPercent)
        .printedAs("maxDailyDrawdownPercent")
        .orOwnDefault(),
    record::field("max_open_positions", &F::maxOpenPositions)
        .printedAs("maxOpenPositions")
        .reads(readPositions)
        .orOwnDefault(),
    record::field("max_leverage", &F::maxLeverage).printedAs("maxLeverage").orOwnDefault(),
    record::field("is_circuit_breaker_tripped", &F::isCircuitBreakerTripped)
        .printedAs("isCircuitBreakerTripped")
        .orOwnDefault(),
    record::field("updated_at", &F::updatedAt).printedAs("updatedAt").writes(utcJson).orOwnDefault());
}  // namespace

// A missing update time reads as `now`.
UserRiskPolicy UserRiskPolicy::fromMap(const Json& row, DateTime now) {
  F start;
  start.updatedAt = now;
  return UserRiskPolicy(kPolicy.read(row, std::move(start)));
}

Json UserRiskPolicy::toMap() const { return kPolicy.write(f_); }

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

std::string UserRiskPolicy::toString() const { return kPolicy.text(f_); }

}  // namespace zedevid
