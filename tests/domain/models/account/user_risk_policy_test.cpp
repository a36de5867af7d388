#include "domain/models/account/user_risk_policy.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

const char* const kUserRiskPolicyRow =
    R"({"id":"p1","user_id":"u1","max_daily_drawdown_percent":3.5,"max_open_positions":8,"max_leverage":20.0,)"
    R"("is_circuit_breaker_tripped":true,"updated_at":"2024-05-01T10:00:00.123456Z"})";

const DateTime kNow = DateTime::utc(2024, 6, 1, 12);

TEST(UserRiskPolicy, WritesARowBackInOrder) {
  testing::expectWritesBack(kUserRiskPolicyRow, [](const Json& m) { return UserRiskPolicy::fromMap(m, kNow).toMap(); });
}

TEST(UserRiskPolicy, DefaultsForAnEmptyRow) {
  const auto p = UserRiskPolicy::fromMap(Json::object(), kNow);
  EXPECT_EQ(encodeJson(p.toMap()),
            R"({"id":"","user_id":"","max_daily_drawdown_percent":5.0,"max_open_positions":5,"max_leverage":10.0,)"
            R"("is_circuit_breaker_tripped":false,"updated_at":"2024-06-01T12:00:00.000Z"})");
}

TEST(UserRiskPolicy, NumbersAndTimes) {
  Json row = decodeJson(kUserRiskPolicyRow);
  row["max_open_positions"] = 3.9;
  row["max_leverage"] = 15;
  row["updated_at"] = "2024-05-01 12:00:00";  // local time
  const auto p = UserRiskPolicy::fromMap(row, kNow);
  EXPECT_EQ(p.maxOpenPositions(), 3);
  EXPECT_EQ(p.maxLeverage(), 15.0);
  EXPECT_FALSE(p.updatedAt().isUtc());
  EXPECT_EQ(p.toMap()["updated_at"], DateTime::local(2024, 5, 1, 12).toUtc().toIso8601String());
  row["max_open_positions"] = -3.9;
  EXPECT_EQ(UserRiskPolicy::fromMap(row, kNow).maxOpenPositions(), -3);
}

TEST(UserRiskPolicy, WrongKindsFail) {
  testing::expectWrongKindsFail(decodeJson(kUserRiskPolicyRow),
                                {{"/id", 1},
                                 {"/user_id", true},
                                 {"/max_daily_drawdown_percent", "5"},
                                 {"/max_open_positions", "5"},
                                 {"/max_leverage", Json::array()},
                                 {"/is_circuit_breaker_tripped", 1},
                                 {"/updated_at", 1714557600000LL},
                                 {"/updated_at", "last tuesday"}},
                                [](const Json& m) { (void)UserRiskPolicy::fromMap(m, kNow); });
}

TEST(UserRiskPolicy, CopyEqualityAndText) {
  const auto p = UserRiskPolicy::fromMap(decodeJson(kUserRiskPolicyRow), kNow);
  UserRiskPolicyChanges tripped;
  tripped.isCircuitBreakerTripped = false;
  const auto later = DateTime::utc(2024, 7, 1);
  const auto q = p.copyWith(later, tripped);
  EXPECT_FALSE(q.isCircuitBreakerTripped());
  EXPECT_EQ(q.maxDailyDrawdownPercent(), 3.5);
  EXPECT_EQ(q.maxOpenPositions(), 8);
  EXPECT_EQ(q.maxLeverage(), 20.0);
  EXPECT_EQ(q.id(), "p1");
  EXPECT_EQ(q.updatedAt(), later);

  UserRiskPolicyChanges limits;
  limits.maxOpenPositions = 2;
  limits.maxLeverage = 5.0;
  const auto r = p.copyWith(p.updatedAt(), limits);
  EXPECT_EQ(r.maxOpenPositions(), 2);
  EXPECT_TRUE(r.isCircuitBreakerTripped());

  EXPECT_EQ(p, p.copyWith(p.updatedAt()));
  EXPECT_EQ(p, p.copyWith(p.updatedAt().toLocal()));  // instants compare as instants
  EXPECT_EQ(p.hash(), p.copyWith(p.updatedAt().toLocal()).hash());
  EXPECT_FALSE(p == p.copyWith(later));
  EXPECT_EQ(p.toString(),
            "UserRiskPolicy(id: p1, userId: u1, maxDailyDrawdownPercent: 3.5, maxOpenPositions: 8, maxLeverage: 20.0, "
            "isCircuitBreakerTripped: true, updatedAt: 2024-05-01 10:00:00.123456Z)");
}

}  // namespace
}  // namespace zedevid
