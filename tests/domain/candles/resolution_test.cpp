#include "domain/candles/resolution.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "support/scoped_time_zone.h"

namespace zedevid {
namespace {

using R = Resolution;

struct ParseCase {
  const char* text;
  std::optional<Resolution> expected;
};

TEST(ResolutionParse, NamesAliasesAndRules) {
  const ParseCase cases[] = {
      // Value names and aliases, case-insensitive.
      {"MINUTE_5", R::MINUTE_5},
      {"hour_4", R::HOUR_4},
      {"5m", R::MINUTE_5},
      {"  5M  ", R::MINUTE_5},
      {"M5", R::MINUTE_5},
      {"5 min", R::MINUTE_5},
      {"5MINUTES", R::MINUTE_5},
      {"05", R::MINUTE_5},
      {"+5", R::MINUTE_5},
      {"1m", R::MINUTE},
      {"m", R::MINUTE},
      {"1min", R::MINUTE},
      {"1", R::MINUTE},
      {"15", R::MINUTE_15},
      {"m30", R::MINUTE_30},
      {"10 MIN", R::MINUTE_10},
      // Upper-case M is a month.
      {"1M", R::MONTH},
      {"M", R::MONTH},
      {" 1M ", R::MONTH},
      {"1mon", R::MONTH},
      {"1Month", R::MONTH},
      {"H", R::HOUR},
      {"h1", R::HOUR},
      {"1 hour", R::HOUR},
      {"60", R::HOUR},
      {"W", R::WEEK},
      {"w1", R::WEEK},
      {"D", R::DAY},
      {"1d", R::DAY},
      {"1s", R::SECOND},
      {"s1", R::SECOND},
      {"240", R::HOUR_4},
      {"0240", R::HOUR_4},
      {"2HOUR", R::HOUR_2},
      {"2 hours", R::HOUR_2},
      {"3h", R::HOUR_3},
      {"4 hours", R::HOUR_4},
      // Unit words with a count.
      {"3 minutes", R::MINUTE_3},
      {"30minutes", R::MINUTE_30},
      {"MINUTES", R::MINUTE},
      {"hourly", R::HOUR},
      {"seconds", R::SECOND},
      {"today", R::DAY},
      {"weekly", R::WEEK},
      {"monthly", R::MONTH},
      // The whole leading number counts: a period of that length, else the unit's default.
      {"20MINUTES", R::MINUTE},
      {"45MINUTES", R::MINUTE},
      {"12HOURS", R::HOUR},
      {"60MINUTES", R::HOUR},
      {"120 minutes", R::HOUR_2},
      {"240MINUTES", R::HOUR_4},
      {"24 hours", R::DAY},
      {"1440 minutes", R::DAY},
      {"60 seconds", R::MINUTE},
      {"30 SECONDS", R::SECOND},
      {"7 days", R::WEEK},
      {"2 days", R::DAY},
      {"0 minutes", R::MINUTE},
      {"99999999999999999999999 HOURS", R::HOUR},
      // Nothing matches.
      {"7", std::nullopt},
      {"1440", std::nullopt},
      {"-5", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"tick", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(parseResolution(c.text), c.expected);
  }
}

TEST(ResolutionParse, LabelsAndNamesGiveTheirValueBack) {
  for (Resolution r : enumValues<Resolution>()) {
    SCOPED_TRACE(enumName(r));
    EXPECT_EQ(parseResolution(shortLabel(r)), r);
    EXPECT_EQ(parseResolution(enumName(r)), r);
  }
  EXPECT_EQ(shortLabel(R::MONTH), "1M");
  EXPECT_EQ(shortLabel(R::MINUTE), "1m");
  EXPECT_EQ(enumName(R::MINUTE_10), "MINUTE_10");
  EXPECT_EQ(static_cast<int>(R::MINUTE_10), 6);
  EXPECT_EQ(resolutionDuration(R::MONTH), days(30));
  EXPECT_EQ(resolutionDuration(R::MINUTE_3), seconds(180));
  EXPECT_EQ(resolutionDuration(R::WEEK), seconds(604'800));
}

struct AnchorCase {
  Resolution resolution;
  DateTime time;
  bool forex;
  DateTime expected;
};

void checkAnchors(const std::vector<AnchorCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(enumName(c.resolution)) + (c.forex ? " forex " : " ") + c.time.toString());
    const DateTime got = anchorCandleTime(c.resolution, c.time, c.forex);
    EXPECT_EQ(got, c.expected) << got.toString();
    EXPECT_TRUE(got.isUtc());
  }
}

TEST(ResolutionAnchor, CalendarBars) {
  checkAnchors({
      {R::SECOND, DateTime::utc(2024, 7, 10, 10, 44, 59, 999, 999), false, DateTime::utc(2024, 7, 10, 10, 44, 59)},
      {R::MINUTE, DateTime::utc(2024, 7, 10, 10, 44, 59, 500), false, DateTime::utc(2024, 7, 10, 10, 44)},
      {R::MINUTE_15, DateTime::utc(2024, 7, 10, 10, 44, 59), false, DateTime::utc(2024, 7, 10, 10, 30)},
      {R::MINUTE_3, DateTime::utc(2024, 7, 10, 10, 59, 59), false, DateTime::utc(2024, 7, 10, 10, 57)},
      {R::MINUTE_30, DateTime::utc(2024, 7, 10, 10, 30), false, DateTime::utc(2024, 7, 10, 10, 30)},
      {R::HOUR, DateTime::utc(2024, 7, 10, 10, 59, 59), false, DateTime::utc(2024, 7, 10, 10)},
      {R::HOUR_3, DateTime::utc(2024, 7, 10, 23, 10), false, DateTime::utc(2024, 7, 10, 21)},
      {R::HOUR_2, DateTime::utc(2024, 7, 10, 1, 10), false, DateTime::utc(2024, 7, 10, 0)},
      {R::HOUR_4, DateTime::utc(2024, 7, 10, 0, 30), false, DateTime::utc(2024, 7, 10, 0)},
      {R::HOUR_4, DateTime::utc(2024, 7, 10, 19, 59), false, DateTime::utc(2024, 7, 10, 16)},
      {R::DAY, DateTime::utc(2024, 7, 10, 23, 59, 59), false, DateTime::utc(2024, 7, 10)},
      {R::WEEK, DateTime::utc(2024, 3, 10, 23), false, DateTime::utc(2024, 3, 4)},
      {R::WEEK, DateTime::utc(2024, 3, 4), false, DateTime::utc(2024, 3, 4)},
      {R::WEEK, DateTime::utc(2024, 3, 1, 12), false, DateTime::utc(2024, 2, 26)},
      {R::MONTH, DateTime::utc(2024, 2, 29, 23, 59), false, DateTime::utc(2024, 2, 1)},
      // The flag only changes daily and four-hour bars.
      {R::HOUR, DateTime::utc(2024, 7, 10, 20, 59), true, DateTime::utc(2024, 7, 10, 20)},
      {R::WEEK, DateTime::utc(2024, 3, 10, 23), true, DateTime::utc(2024, 3, 4)},
      // Before the epoch.
      {R::HOUR, DateTime::utc(1969, 12, 31, 23, 30), false, DateTime::utc(1969, 12, 31, 23)},
      {R::DAY, DateTime::utc(1969, 12, 31, 23, 30), false, DateTime::utc(1969, 12, 31)},
      {R::WEEK, DateTime::utc(1969, 12, 31, 23, 30), false, DateTime::utc(1969, 12, 29)},
  });
}

// Daily and four-hour forex bars start at 17:00 New York: 21:00 UTC in daylight time, 22:00 in
// standard time; the daylight test is made on the given time.
TEST(ResolutionAnchor, ForexBarsAroundTheClockChanges) {
  checkAnchors({
      {R::DAY, DateTime::utc(2024, 7, 10, 20, 59), true, DateTime::utc(2024, 7, 9, 21)},
      {R::DAY, DateTime::utc(2024, 7, 10, 21), true, DateTime::utc(2024, 7, 10, 21)},
      {R::DAY, DateTime::utc(2024, 1, 10, 21, 30), true, DateTime::utc(2024, 1, 9, 22)},
      {R::DAY, DateTime::utc(2024, 1, 10, 22), true, DateTime::utc(2024, 1, 10, 22)},
      {R::DAY, DateTime::utc(2024, 7, 10, 20, 59), false, DateTime::utc(2024, 7, 10)},
      // Spring 2024: daylight time from 2024-03-10 07:00 UTC.
      {R::DAY, DateTime::utc(2024, 3, 8, 21, 30), true, DateTime::utc(2024, 3, 7, 22)},
      {R::DAY, DateTime::utc(2024, 3, 8, 22), true, DateTime::utc(2024, 3, 8, 22)},
      {R::DAY, DateTime::utc(2024, 3, 10, 6, 59), true, DateTime::utc(2024, 3, 9, 22)},
      {R::DAY, DateTime::utc(2024, 3, 10, 7), true, DateTime::utc(2024, 3, 9, 21)},
      {R::DAY, DateTime::utc(2024, 3, 10, 21), true, DateTime::utc(2024, 3, 10, 21)},
      {R::DAY, DateTime::utc(2024, 3, 11, 20, 59), true, DateTime::utc(2024, 3, 10, 21)},
      // Autumn 2024: standard time from 2024-11-03 06:00 UTC.
      {R::DAY, DateTime::utc(2024, 11, 1, 20, 59), true, DateTime::utc(2024, 10, 31, 21)},
      {R::DAY, DateTime::utc(2024, 11, 1, 21), true, DateTime::utc(2024, 11, 1, 21)},
      {R::DAY, DateTime::utc(2024, 11, 3, 5, 59), true, DateTime::utc(2024, 11, 2, 21)},
      {R::DAY, DateTime::utc(2024, 11, 3, 6), true, DateTime::utc(2024, 11, 2, 22)},
      {R::DAY, DateTime::utc(2024, 11, 4, 21, 59), true, DateTime::utc(2024, 11, 3, 22)},
      {R::DAY, DateTime::utc(2024, 11, 4, 22), true, DateTime::utc(2024, 11, 4, 22)},
      // 2007, the first year of the current rules: 11 March and 4 November.
      {R::DAY, DateTime::utc(2007, 3, 11, 6, 59), true, DateTime::utc(2007, 3, 10, 22)},
      {R::DAY, DateTime::utc(2007, 3, 12, 21), true, DateTime::utc(2007, 3, 12, 21)},
      {R::DAY, DateTime::utc(2007, 11, 4, 6), true, DateTime::utc(2007, 11, 3, 22)},
      // Four-hour bars: 01, 05, ... 21 UTC in daylight time; 02, 06, ... 22 UTC in standard time.
      {R::HOUR_4, DateTime::utc(2024, 7, 10, 0, 30), true, DateTime::utc(2024, 7, 9, 21)},
      {R::HOUR_4, DateTime::utc(2024, 7, 10, 1), true, DateTime::utc(2024, 7, 10, 1)},
      {R::HOUR_4, DateTime::utc(2024, 7, 10, 4, 59), true, DateTime::utc(2024, 7, 10, 1)},
      {R::HOUR_4, DateTime::utc(2024, 7, 10, 23, 59), true, DateTime::utc(2024, 7, 10, 21)},
      {R::HOUR_4, DateTime::utc(2024, 1, 10, 1, 59), true, DateTime::utc(2024, 1, 9, 22)},
      {R::HOUR_4, DateTime::utc(2024, 1, 10, 2), true, DateTime::utc(2024, 1, 10, 2)},
      {R::HOUR_4, DateTime::utc(2024, 1, 10, 23, 59), true, DateTime::utc(2024, 1, 10, 22)},
      {R::HOUR_4, DateTime::utc(2024, 3, 10, 6, 59), true, DateTime::utc(2024, 3, 10, 6)},
      {R::HOUR_4, DateTime::utc(2024, 3, 10, 7), true, DateTime::utc(2024, 3, 10, 5)},
      {R::HOUR_4, DateTime::utc(2024, 11, 3, 5, 59), true, DateTime::utc(2024, 11, 3, 5)},
      {R::HOUR_4, DateTime::utc(2024, 11, 3, 6), true, DateTime::utc(2024, 11, 3, 6)},
      {R::HOUR_4, DateTime::utc(2030, 11, 3, 1), true, DateTime::utc(2030, 11, 3, 1)},
      {R::HOUR_4, DateTime::utc(2030, 11, 3, 6), true, DateTime::utc(2030, 11, 3, 6)},
  });
}

TEST(ResolutionAnchor, LocalTimesAreConvertedToUtcFirst) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  const DateTime utc = DateTime::utc(2024, 7, 10, 22, 30);  // 00:30 on 11 July in Berlin
  const DateTime local = utc.toLocal();
  ASSERT_EQ(local.day(), 11);
  for (Resolution r : enumValues<Resolution>()) {
    for (bool forex : {false, true}) {
      SCOPED_TRACE(std::string(enumName(r)) + (forex ? " forex" : ""));
      EXPECT_EQ(anchorCandleTime(r, local, forex), anchorCandleTime(r, utc, forex));
    }
  }
  EXPECT_EQ(anchorCandleTime(R::DAY, local), DateTime::utc(2024, 7, 10));
}

TEST(UsEasternDst, DocumentedTransitions) {
  EXPECT_FALSE(isUsEasternDst(DateTime::utc(2024, 3, 10, 6, 59)));
  EXPECT_TRUE(isUsEasternDst(DateTime::utc(2024, 3, 10, 7)));
  EXPECT_TRUE(isUsEasternDst(DateTime::utc(2024, 11, 3, 5, 59)));
  EXPECT_FALSE(isUsEasternDst(DateTime::utc(2024, 11, 3, 6)));
  EXPECT_FALSE(isUsEasternDst(DateTime::utc(2024, 12, 31, 23, 59)));
  EXPECT_TRUE(isUsEasternDst(DateTime::utc(2024, 7, 1)));
}

// Every hour of 2007 to 2030 (and the second before it) against the time-zone database.
TEST(UsEasternDst, AgreesWithTheTimeZoneDatabase) {
  testing::ScopedTimeZone zone("America/New_York");
  const std::int64_t from = DateTime::utc(2007, 1, 1).microsecondsSinceEpoch() / 1'000'000;
  const std::int64_t to = DateTime::utc(2031, 1, 1).microsecondsSinceEpoch() / 1'000'000;
  int transitions = 0;
  bool previous = false;
  for (std::int64_t s = from; s < to; s += 3600) {
    for (std::int64_t t : {s - 1, s}) {
      const std::time_t tt = static_cast<std::time_t>(t);
      std::tm tm{};
      ASSERT_NE(localtime_r(&tt, &tm), nullptr);
      const bool expected = tm.tm_isdst > 0;
      const DateTime instant = DateTime::fromMicrosecondsSinceEpoch(t * 1'000'000, true);
      ASSERT_EQ(isUsEasternDst(instant), expected) << instant.toString();
      ASSERT_EQ(isUsEasternDst(instant.toLocal()), expected) << instant.toString();
      if (t == s && s != from && expected != previous) ++transitions;
      if (t == s) previous = expected;
    }
  }
  EXPECT_EQ(transitions, 2 * 24);
}

}  // namespace
}  // namespace zedevid
