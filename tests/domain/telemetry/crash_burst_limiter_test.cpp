// Burst limits of error reports, on an injected clock, and the breadcrumb list.

#include <gtest/gtest.h>

#include "domain/telemetry/breadcrumb_tracker.h"
#include "domain/telemetry/crash_burst_limiter.h"

namespace zedevid {
namespace {

class CrashBurstLimiterTest : public ::testing::Test {
 protected:
  DateTime now = DateTime::utc(2024, 3, 1, 12);
  CrashBurstLimiter limiter{[this] { return now; }};
};

TEST_F(CrashBurstLimiterTest, AllowsFifteenReportsInThirtySeconds) {
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(limiter.shouldDispatch("fp" + std::to_string(i)).maySend) << i;
    now = now.add(milliseconds(100));
  }
  // The 16th and 17th are refused; refusals do not record a time, so they do not extend the window.
  for (int i = 0; i < 2; ++i) {
    const auto refused = limiter.shouldDispatch("late" + std::to_string(i));
    EXPECT_FALSE(refused.maySend);
    EXPECT_EQ(refused.suppressedCount, 0);
  }
  EXPECT_EQ(limiter.suppressedCount(), 2);
  // The oldest send time (t = 0) is exactly 30 s old at t = 30 s: still inside the window.
  now = DateTime::utc(2024, 3, 1, 12).add(seconds(30));
  EXPECT_FALSE(limiter.shouldDispatch("late").maySend);
  now = now.add(milliseconds(1));
  const auto allowed = limiter.shouldDispatch("late");
  EXPECT_TRUE(allowed.maySend);
  EXPECT_EQ(allowed.suppressedCount, 3);
  EXPECT_EQ(limiter.suppressedCount(), 0);
}

TEST_F(CrashBurstLimiterTest, OneFingerprintAtMostOnceInFifteenSeconds) {
  EXPECT_TRUE(limiter.shouldDispatch("same").maySend);
  now = now.add(milliseconds(14'900));
  EXPECT_FALSE(limiter.shouldDispatch("same").maySend);
  EXPECT_TRUE(limiter.shouldDispatch("other").maySend) << "the count travels with any fingerprint";
  now = DateTime::utc(2024, 3, 1, 12).add(seconds(15));
  const auto again = limiter.shouldDispatch("same");
  EXPECT_TRUE(again.maySend);
  EXPECT_EQ(again.suppressedCount, 0);
}

TEST(BreadcrumbTracker, ListsStepsOldestFirstWithinItsCapacity) {
  BreadcrumbTracker empty;
  EXPECT_TRUE(empty.getBreadcrumbsJson().empty());
  BreadcrumbTracker tracker(2);
  for (int i = 0; i < 3; ++i) {
    BreadcrumbItem item;
    item.timestamp = DateTime::utc(2024, 1, 1, 0, 0, i);
    item.category = "navigation";
    item.message = "step " + std::to_string(i);
    if (i == 2) item.data = Json{{"screen", "dashboard"}};
    tracker.add(item);
  }
  const auto json = tracker.getBreadcrumbsJson();
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0].dump(), R"({"timestamp":"2024-01-01T00:00:01.000Z","category":"navigation","message":"step 1"})");
  EXPECT_EQ(json[1]["data"]["screen"], "dashboard");
}

}  // namespace
}  // namespace zedevid
