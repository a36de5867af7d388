// The bar countdown (bar ends by resolution, the ticker on the fake clock, untradeable markets, the
// label) and the volume profile (levels, point of control, value area; long lists on the worker).

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "app/features/chart/application/countdown_controller.h"
#include "app/features/chart/application/volume_profile_service.h"
#include "app/features/chart/domain/bar_end.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

TEST(BarEnd, EachResolutionClosesOnItsBlockBoundary) {
  struct Case {
    Resolution resolution;
    DateTime base;
    DateTime end;
  };
  using D = DateTime;
  const Case cases[] = {
      {Resolution::SECOND, D::utc(2024, 5, 1, 10, 0, 7), D::utc(2024, 5, 1, 10, 0, 8)},
      {Resolution::MINUTE, D::utc(2024, 5, 1, 10, 7, 30), D::utc(2024, 5, 1, 10, 8)},
      {Resolution::MINUTE_15, D::utc(2024, 5, 1, 10, 7, 30), D::utc(2024, 5, 1, 10, 15)},
      {Resolution::MINUTE_15, D::utc(2024, 5, 1, 10, 45), D::utc(2024, 5, 1, 11, 0)},
      {Resolution::HOUR_4, D::utc(2024, 5, 1, 22, 10), D::utc(2024, 5, 2, 0, 0)},  // past midnight
      {Resolution::HOUR_3, D::utc(2024, 5, 1, 2, 59), D::utc(2024, 5, 1, 3, 0)},
      {Resolution::DAY, D::utc(2024, 2, 29, 15), D::utc(2024, 3, 1)},                // leap day
      {Resolution::MONTH, D::utc(2024, 12, 14, 9), D::utc(2025, 1, 1)},              // December
      {Resolution::WEEK, D::utc(2024, 5, 5, 18), D::utc(2024, 5, 6)},                // Sunday
      {Resolution::WEEK, D::utc(2024, 5, 6, 0, 0), D::utc(2024, 5, 13)},             // Monday: a week on
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(barEnd(c.base, c.resolution).isAtSameMomentAs(c.end))
        << enumName(c.resolution) << " " << c.base.toIso8601String() << " -> " << barEnd(c.base, c.resolution).toIso8601String();
  }
  EXPECT_EQ(countdownLabel(seconds(59)), std::optional<std::string>("00:59"));
  EXPECT_EQ(countdownLabel(seconds(3725)), std::optional<std::string>("01:02:05"));
  EXPECT_EQ(countdownLabel(milliseconds(2500)), std::optional<std::string>("00:02"));
  EXPECT_EQ(countdownLabel(Duration(0)), std::nullopt);
  EXPECT_EQ(countdownLabel(CountdownController::kUnknown), std::nullopt);
}

TEST(Countdown, TicksDownOnTheClockStopsAtZeroAndIgnoresRepeatedCalls) {
  ManualEventLoop loop(DateTime::utc(2024, 5, 1, 10, 0, 57, 500));
  CountdownController countdown(loop);
  EXPECT_EQ(countdown.remaining(), CountdownController::kUnknown);
  std::vector<std::optional<std::string>> labels;
  auto sub = countdown.onChanged().listen([&](const Duration& d) { labels.push_back(countdownLabel(d)); });
  countdown.setDuration("BTCUSDT", MarketStatus::TRADEABLE, Resolution::MINUTE, DateTime::utc(2024, 5, 1, 10, 0));
  EXPECT_EQ(countdown.remaining(), milliseconds(2500));
  // The same inputs while it ticks: nothing restarts.
  countdown.setDuration("BTCUSDT", MarketStatus::TRADEABLE, Resolution::MINUTE, DateTime::utc(2024, 5, 1, 10, 0));
  EXPECT_EQ(labels.size(), 1u);
  loop.advance(seconds(1));
  loop.advance(seconds(1));
  EXPECT_EQ(countdown.remaining(), milliseconds(500));
  loop.advance(seconds(1));
  EXPECT_EQ(countdown.remaining(), Duration(0));
  EXPECT_FALSE(countdown.isTicking());
  // 2.5 s, 1.5 s, 0.5 s (under a second: no label), then 0.
  EXPECT_EQ(labels, (std::vector<std::optional<std::string>>{"00:02", "00:01", std::nullopt, std::nullopt}));
  // A ticker that fires late recomputes from the clock rather than counting its ticks.
  countdown.setDuration("BTCUSDT", MarketStatus::TRADEABLE, Resolution::MINUTE_5, std::nullopt, true);
  const Duration first = countdown.remaining();
  loop.advance(seconds(7));
  EXPECT_EQ(countdown.remaining(), first - seconds(7));
  // Not tradeable: unknown and idle; the same call with TRADEABLE then recomputes.
  countdown.setDuration("BTCUSDT", MarketStatus::CLOSED, Resolution::MINUTE_5);
  EXPECT_EQ(countdown.remaining(), CountdownController::kUnknown);
  EXPECT_FALSE(countdown.isTicking());
  countdown.setDuration("BTCUSDT", MarketStatus::TRADEABLE, Resolution::MINUTE_5);
  EXPECT_TRUE(countdown.isTicking());
  EXPECT_GT(countdown.remaining().count(), 0);
}

std::vector<Candle> profileCandles(int count) {
  std::vector<Candle> out;
  const DateTime t = DateTime::utc(2024, 1, 1);
  for (int i = 0; i < count; ++i) {
    const double base = 100 + (i % 17);
    out.emplace_back(t.add(minutes(i)), t.add(minutes(i + 1)), base, base + 3, base - 2, i % 3 == 0 ? base - 1 : base + 1,
                     10 + i % 5);
  }
  return out;
}

TEST(VolumeProfile, OneCandleSpansEveryLevelAndItsValueAreaGrowsUpwardToLevel38) {
  const DateTime t = DateTime::utc(2024, 1, 1);
  const std::vector<Candle> one = {Candle(t, t.add(minutes(1)), 100, 155, 100, 150, 55)};
  const VolumeProfileData p = VolumeProfileCalculator::calculate(one);
  ASSERT_EQ(p.buckets.size(), 55u);
  for (const auto& b : p.buckets) EXPECT_DOUBLE_EQ(b.totalVolume, 1.0);
  for (std::size_t k = 0; k < 55; ++k) EXPECT_EQ(p.buckets[k].isValueArea, k <= 38) << k;
  EXPECT_DOUBLE_EQ(p.pocPrice, 100.5);
  EXPECT_DOUBLE_EQ(p.valueAreaLow, 100);
  EXPECT_DOUBLE_EQ(p.valueAreaHigh, 139);
  EXPECT_DOUBLE_EQ(p.buckets[0].buyVolume, 1.0);
  // No range, or no volume at all: the empty profile.
  EXPECT_FALSE(VolumeProfileCalculator::calculate({}).isNotEmpty());
  const std::vector<Candle> flat = {Candle(t, t.add(minutes(1)), 100, 100, 100, 100, 5)};
  EXPECT_FALSE(VolumeProfileCalculator::calculate(flat).isNotEmpty());
  const std::vector<Candle> silent = {Candle(t, t.add(minutes(1)), 100, 110, 90, 105, 0)};
  EXPECT_FALSE(VolumeProfileCalculator::calculate(silent).isNotEmpty());
  // The candle at the overall high lands in the top level, not past it.
  const std::vector<Candle> two = {Candle(t, t.add(minutes(1)), 100, 110, 100, 101, 5),
                                   Candle(t.add(minutes(1)), t.add(minutes(2)), 155, 155, 155, 155, 50)};
  const auto top = VolumeProfileCalculator::calculate(two);
  EXPECT_DOUBLE_EQ(top.buckets[54].totalVolume, 50);
  EXPECT_EQ(top.pocPrice, top.buckets[54].price);
  EXPECT_TRUE(top.buckets[54].isValueArea);
  // A candle with a price that is no number lands in a level without an undefined conversion
  // (the sanitizer would stop here) and leaves the range to the others.
  const std::vector<Candle> withNaN = {Candle(t, t.add(minutes(1)), 100, 110, 100, 101, 5),
                                       Candle(t.add(minutes(1)), t.add(minutes(2)), 105, std::nan(""), std::nan(""), 104, 5)};
  const auto guarded = VolumeProfileCalculator::calculate(withNaN);
  ASSERT_EQ(guarded.buckets.size(), 55u);
  EXPECT_DOUBLE_EQ(guarded.minPrice, 100);
  EXPECT_DOUBLE_EQ(guarded.maxPrice, 110);
}

TEST(VolumeProfile, FiveHundredCandlesRunOnTheWorkerAndMatchTheInlineResult) {
  ManualEventLoop loop;
  ThreadWorker worker;
  VolumeProfileService service(loop, worker);
  std::optional<VolumeProfileData> small;
  service.calculateAsync(profileCandles(499), [&](VolumeProfileData d) { small = std::move(d); });
  ASSERT_TRUE(small);  // inline, at once
  EXPECT_EQ(service.workerRuns(), 0);
  std::optional<VolumeProfileData> large;
  const auto candles = profileCandles(500);
  service.calculateAsync(candles, [&](VolumeProfileData d) { large = std::move(d); });
  EXPECT_EQ(service.workerRuns(), 1);
  ASSERT_TRUE(loop.runUntil([&] { return large.has_value(); }));
  EXPECT_EQ(*large, VolumeProfileCalculator::calculate(candles));
}

}  // namespace
}  // namespace zedevid
