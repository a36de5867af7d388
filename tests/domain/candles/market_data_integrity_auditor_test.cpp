#include "domain/candles/market_data_integrity_auditor.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

using Auditor = MarketDataIntegrityAuditor;

DateTime hourAt(int hour) { return DateTime::utc(2024, 7, 10).add(hours(hour)); }

Candle marketDataIntegrityAuditorHourly(int hour, double o, double h, double l, double c, double v = 10) {
  return Candle(hourAt(hour), hourAt(hour + 1), o, h, l, c, v);
}

// Consistent hourly candles at the given hours.
std::vector<Candle> hourlySeries(std::initializer_list<int> hoursOfDay) {
  std::vector<Candle> out;
  for (int h : hoursOfDay) out.push_back(marketDataIntegrityAuditorHourly(h, 10, 11, 9, 10.5));
  return out;
}

TEST(IntegrityAudit, EmptyInput) {
  const auto [candles, report] = Auditor::auditAndSanitize({}, Resolution::HOUR, false);
  EXPECT_TRUE(candles.empty());
  EXPECT_EQ(report.total(), 0);
  EXPECT_EQ(report.valid(), 0);
  EXPECT_EQ(report.continuity(), 100.0);
  EXPECT_EQ(report.grade(), "Empty");
}

struct RepairCase {
  const char* what;
  double open, high, low, close;
  double expectedHigh, expectedLow;
  bool repaired;
};

TEST(IntegrityAudit, RepairsHighAndLowAroundTheBody) {
  const RepairCase cases[] = {
      {"high and low swapped", 10, 9, 11, 10.5, 11, 9, true},
      {"high below the close", 10, 10.2, 9, 10.5, 10.5, 9, true},
      {"low above the open", 10, 11, 10.2, 10.5, 11, 10, true},
      {"swapped and still too narrow", 10, 10.1, 10.3, 10.5, 10.5, 10, true},
      {"consistent", 10, 11, 9, 10.5, 11, 9, false},
      {"flat", 10, 10, 10, 10, 10, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Candle> in{marketDataIntegrityAuditorHourly(1, c.open, c.high, c.low, c.close)};
    const auto [out, report] = Auditor::auditAndSanitize(in, Resolution::HOUR, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].high(), c.expectedHigh);
    EXPECT_EQ(out[0].low(), c.expectedLow);
    EXPECT_EQ(out[0].open(), c.open);
    EXPECT_EQ(out[0].close(), c.close);
    EXPECT_EQ(out[0].type(), Candle::calculateType(c.open, c.close, c.expectedHigh, c.expectedLow));
    EXPECT_EQ(report.repaired(), c.repaired ? 1 : 0);
    // One candle: nothing to step over.
    EXPECT_EQ(report.continuity(), 100.0);
    EXPECT_EQ(report.grade(), c.repaired ? "Tier 2 (High Quality A)" : "Tier 1 (Institutional A+)");
  }
}

TEST(IntegrityAudit, DiscardsImpossibleCandles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Candle> in{
      marketDataIntegrityAuditorHourly(0, 10, 11, 9, 0),          // close 0
      marketDataIntegrityAuditorHourly(1, 10, 11, 9, 10, -1),     // negative volume
      marketDataIntegrityAuditorHourly(2, -1, 11, 9, 10),         // negative open
      marketDataIntegrityAuditorHourly(3, 10, 0, 9, 10),          // high 0
      marketDataIntegrityAuditorHourly(4, 10, 11, -9, 10),        // negative low
      marketDataIntegrityAuditorHourly(5, nan, 11, 9, 10),        // NaN open
      marketDataIntegrityAuditorHourly(6, 10, inf, 9, 10),        // infinite high
      marketDataIntegrityAuditorHourly(7, 10, 11, -inf, 10),      // minus infinite low
      marketDataIntegrityAuditorHourly(8, 10, 11, 9, nan),        // NaN close
      marketDataIntegrityAuditorHourly(9, 10, 11, 9, 10, nan),    // NaN volume
      marketDataIntegrityAuditorHourly(10, 10, 11, 9, 10, inf),   // infinite volume
      marketDataIntegrityAuditorHourly(11, 10, 11, 9, 10, 0),     // kept: no volume is possible
  };
  const auto [out, report] = Auditor::auditAndSanitize(in, Resolution::HOUR, false);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].openTime(), hourAt(11));
  EXPECT_EQ(report.total(), 12);
  EXPECT_EQ(report.discarded(), 11);
  EXPECT_EQ(report.valid(), 1);
}

TEST(IntegrityAudit, DuplicatesKeepTheLargerVolumeAndTheEarlierOnATie) {
  const struct {
    double firstVolume, secondVolume, keptVolume;
    double keptClose;
  } cases[] = {{5, 7, 7, 10.6}, {7, 5, 7, 10.5}, {6, 6, 6, 10.6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstVolume);
    const std::vector<Candle> in{marketDataIntegrityAuditorHourly(2, 10, 11, 9, 10.5, c.firstVolume), marketDataIntegrityAuditorHourly(1, 10, 11, 9, 10),
                                 marketDataIntegrityAuditorHourly(2, 10, 11, 9, 10.6, c.secondVolume)};
    const auto [out, report] = Auditor::auditAndSanitize(in, Resolution::HOUR, false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].openTime(), hourAt(1));  // sorted
    EXPECT_EQ(out[1].volume(), c.keptVolume);
    EXPECT_EQ(out[1].close(), c.keptClose);  // a tie goes to the later candle
    EXPECT_EQ(report.duplicates(), 1);
    EXPECT_EQ(report.valid(), 2);
    EXPECT_EQ(report.total(), 3);
  }
}

TEST(IntegrityAudit, LocalTimesBecomeUtcAndDuplicateTheirUtcTwins) {
  const Candle utc = marketDataIntegrityAuditorHourly(3, 10, 11, 9, 10.5, 1);
  const Candle local(utc.openTime().toLocal(), utc.closeTime().toLocal(), 10, 11, 9, 10.5, 2);
  const auto [out, report] = Auditor::auditAndSanitize(std::vector<Candle>{utc, local}, Resolution::HOUR, false);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].openTime().isUtc());
  EXPECT_TRUE(out[0].closeTime().isUtc());
  EXPECT_EQ(out[0].volume(), 2);
  EXPECT_EQ(report.duplicates(), 1);
}

TEST(IntegrityAudit, GapsAndContinuity) {
  const auto [out, report] = Auditor::auditAndSanitize(hourlySeries({10, 11, 13}), Resolution::HOUR, false);
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(report.gaps(), 1);
  EXPECT_EQ(report.continuity(), 50.0);
  EXPECT_EQ(report.grade(), "Tier 4 (Irregular Gaps)");

  // Exactly 1.5 bars is no gap.
  std::vector<Candle> halfStep{marketDataIntegrityAuditorHourly(0, 10, 11, 9, 10.5), marketDataIntegrityAuditorHourly(1, 10, 11, 9, 10.5)};
  halfStep.emplace_back(hourAt(2).add(minutes(30)), hourAt(3), 10, 11, 9, 10.5, 10);
  EXPECT_EQ(Auditor::auditAndSanitize(halfStep, Resolution::HOUR, false).second.gaps(), 0);
}

TEST(IntegrityAudit, WeekendGapsCountOnlyWhenAsked) {
  auto day = [](int d) {
    const DateTime t = DateTime::utc(2024, 7, d);
    return Candle(t, t.add(days(1)), 10, 11, 9, 10.5, 10);
  };
  // Thursday 4, Friday 5, Monday 8, Tuesday 9, Thursday 11 July 2024.
  const std::vector<Candle> weekdays{day(4), day(5), day(8), day(9), day(11)};
  const auto exchange = Auditor::auditAndSanitize(weekdays, Resolution::DAY, false).second;
  EXPECT_EQ(exchange.gaps(), 2);
  EXPECT_EQ(exchange.continuity(), 50.0);
  const auto finance = Auditor::auditAndSanitize(weekdays, Resolution::DAY, true).second;
  EXPECT_EQ(finance.gaps(), 1);  // Tuesday to Thursday is a gap on any market
  EXPECT_EQ(finance.continuity(), 75.0);

  // Friday to Sunday is a weekend step too; Saturday to Monday is not.
  const std::vector<Candle> sunday{day(5), day(7)};
  EXPECT_EQ(Auditor::auditAndSanitize(sunday, Resolution::DAY, true).second.gaps(), 0);
  const std::vector<Candle> saturday{day(6), day(8)};
  EXPECT_EQ(Auditor::auditAndSanitize(saturday, Resolution::DAY, true).second.gaps(), 1);
}

TEST(IntegrityAudit, OutliersNeedAWideRangeAndNoVolume) {
  const struct {
    double spikeVolume;
    int outliers;
    const char* grade;
  } cases[] = {{0, 1, "Tier 2 (High Quality A)"}, {0.01, 1, "Tier 2 (High Quality A)"},
               {5, 0, "Tier 1 (Institutional A+)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spikeVolume);
    std::vector<Candle> in;
    for (int h = 0; h < 10; ++h) in.push_back(marketDataIntegrityAuditorHourly(h, 10, 10.5, 9.5, 10.2));
    in.push_back(marketDataIntegrityAuditorHourly(10, 10, 25, 5, 10.2, c.spikeVolume));
    const auto [out, report] = Auditor::auditAndSanitize(in, Resolution::HOUR, false);
    EXPECT_EQ(out.size(), 11u);  // counted, not removed
    EXPECT_EQ(report.outliers(), c.outliers);
    EXPECT_EQ(report.grade(), c.grade);
  }

  // An even count takes the upper of the two middle ranges (3 here, not 1).
  std::vector<Candle> even;
  for (int h = 0; h < 5; ++h) even.push_back(marketDataIntegrityAuditorHourly(h, 10, 10.5, 9.5, 10.2));
  for (int h = 5; h < 9; ++h) even.push_back(marketDataIntegrityAuditorHourly(h, 10, 11.5, 8.5, 10.2));
  even.push_back(marketDataIntegrityAuditorHourly(9, 10, 25, 5, 10.2, 0));
  EXPECT_EQ(Auditor::auditAndSanitize(even, Resolution::HOUR, false).second.outliers(), 0);
  even.push_back(marketDataIntegrityAuditorHourly(10, 10, 40, 5, 10.2, 0));
  EXPECT_EQ(Auditor::auditAndSanitize(even, Resolution::HOUR, false).second.outliers(), 1);

  // Fewer than ten candles are not examined.
  std::vector<Candle> few;
  for (int h = 0; h < 8; ++h) few.push_back(marketDataIntegrityAuditorHourly(h, 10, 10.5, 9.5, 10.2));
  few.push_back(marketDataIntegrityAuditorHourly(8, 10, 25, 5, 10.2, 0));
  EXPECT_EQ(Auditor::auditAndSanitize(few, Resolution::HOUR, false).second.outliers(), 0);
}

TEST(IntegrityAudit, GradesByContinuityRepairsAndOutliers) {
  using Report = MarketDataIntegrityReport;
  const struct {
    Report report;
    const char* grade;
  } cases[] = {
      {Report(5, 0, 0, 0, 5, 100, 0, 0), "Empty"},
      {Report(1000, 1000, 0, 0, 0, 99.5, 5, 0), "Tier 1 (Institutional A+)"},
      {Report(1000, 1000, 0, 1, 0, 99.9, 1, 0), "Tier 2 (High Quality A)"},
      {Report(1000, 1000, 0, 0, 0, 99.9, 1, 2), "Tier 2 (High Quality A)"},
      {Report(1000, 1000, 0, 0, 0, 98.0, 20, 0), "Tier 2 (High Quality A)"},
      {Report(1000, 1000, 0, 0, 0, 97.99, 21, 0), "Tier 3 (Acceptable B)"},
      {Report(1000, 1000, 0, 0, 0, 95.0, 50, 0), "Tier 3 (Acceptable B)"},
      {Report(1000, 1000, 0, 0, 0, 94.9, 51, 0), "Tier 4 (Irregular Gaps)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.report.grade(), c.grade);

  EXPECT_EQ(Report(12, 9, 1, 2, 2, 87.5, 1, 0).toString(),
            "MarketDataIntegrityReport(total: 12, valid: 9, duplicates: 1, repaired: 2, discarded: 2, outliers: 0, "
            "continuity: 87.5%, gaps: 1, grade: Tier 4 (Irregular Gaps))");
  EXPECT_EQ(Report(3, 3, 0, 0, 0, 200.0 / 3.0, 1, 0).toString(),
            "MarketDataIntegrityReport(total: 3, valid: 3, duplicates: 0, repaired: 0, discarded: 0, outliers: 0, "
            "continuity: 66.7%, gaps: 1, grade: Tier 4 (Irregular Gaps))");
}

TEST(IntegrityAudit, DailyCompositeIsCleanOnAWeekdayCalendar) {
  const auto daily = testing::loadDailyComposite();
  const auto [out, report] = Auditor::auditAndSanitize(daily, Resolution::DAY, true);
  EXPECT_EQ(report.total(), 5550);
  EXPECT_EQ(report.discarded(), 0);
  EXPECT_EQ(report.duplicates(), 0);
  EXPECT_EQ(out.size(), daily.size());
  // Holidays still leave gaps between weekdays.
  EXPECT_GT(report.continuity(), 90.0);
  EXPECT_LT(report.continuity(), 100.0);
}

TEST(IntegrityAudit, ACleanListIsReportedWithoutACopyOnlyWhenTheAuditWouldKeepItAsItIs) {
  const DateTime local = DateTime::fromMicrosecondsSinceEpoch(hourAt(3).microsecondsSinceEpoch(), false);
  const struct {
    const char* what;
    std::vector<Candle> in;
    bool clean;
  } cases[] = {
      {"consistent and ascending", hourlySeries({1, 2, 3, 5}), true},
      {"empty", {}, true},
      {"flat bar", {marketDataIntegrityAuditorHourly(1, 10, 10, 10, 10)}, true},
      {"out of order", hourlySeries({2, 1, 3}), false},
      {"two bars at one time", hourlySeries({1, 2, 2}), false},
      {"high below the body", {marketDataIntegrityAuditorHourly(1, 10, 10.2, 9, 10.5)}, false},
      {"low above the body", {marketDataIntegrityAuditorHourly(1, 10, 11, 10.2, 10.5)}, false},
      {"high and low swapped", {marketDataIntegrityAuditorHourly(1, 10, 9, 11, 10.5)}, false},
      {"zero close", {marketDataIntegrityAuditorHourly(1, 10, 11, 9, 0)}, false},
      {"negative volume", {marketDataIntegrityAuditorHourly(1, 10, 11, 9, 10.5, -1)}, false},
      {"not a number", {marketDataIntegrityAuditorHourly(1, std::numeric_limits<double>::quiet_NaN(), 11, 9, 10.5)}, false},
      {"local time", {Candle(local, local.add(hours(1)), 10, 11, 9, 10.5, 10)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto clean = Auditor::auditClean(c.in, Resolution::HOUR, false);
    ASSERT_EQ(clean.has_value(), c.clean);
    if (!clean) continue;
    const auto [out, report] = Auditor::auditAndSanitize(c.in, Resolution::HOUR, false);
    EXPECT_EQ(out, c.in);
    EXPECT_EQ(clean->toString(), report.toString());
  }
  // The measures come along: a gap, a weekend that is no gap, an outlier.
  std::vector<Candle> series;
  for (int i = 0; i < 12; ++i) series.push_back(marketDataIntegrityAuditorHourly(i == 11 ? 20 : i, 10, 11, 9, 10.5, i == 5 ? 0 : 10));
  series[5] = marketDataIntegrityAuditorHourly(5, 10, 40, 9, 10.5, 0);
  const auto clean = Auditor::auditClean(series, Resolution::HOUR, false);
  ASSERT_TRUE(clean);
  EXPECT_EQ(clean->gaps(), 1);
  EXPECT_EQ(clean->outliers(), 1);
  EXPECT_EQ(clean->toString(), Auditor::auditAndSanitize(series, Resolution::HOUR, false).second.toString());
  const DateTime friday = DateTime::utc(2024, 7, 12, 20);
  const std::vector<Candle> weekend{Candle(friday, friday.add(hours(1)), 10, 11, 9, 10.5, 1),
                                    Candle(friday.add(hours(52)), friday.add(hours(53)), 10, 11, 9, 10.5, 1)};
  EXPECT_EQ(Auditor::auditClean(weekend, Resolution::HOUR, true)->gaps(), 0);
  EXPECT_EQ(Auditor::auditClean(weekend, Resolution::HOUR, false)->gaps(), 1);
}

}  // namespace
}  // namespace zedevid
