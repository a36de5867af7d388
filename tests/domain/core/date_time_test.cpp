/*
 * Tests how DateTime writes and reads ISO text, carries over fields that are out of range,
 * compares UTC with local times, and refuses moments beyond its range. A time is a moment plus a
 * flag for UTC or local; the flag counts for equality, hashing and the printed offset, but not for
 * comparisons of the moment. Where a test needs a known local zone, a scoped helper sets TZ for
 * the whole process and puts the old value back at the end.
 */
#include "domain/core/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "domain/core/errors.h"

namespace zedevid {
namespace {

// Pins the local zone for one test and restores the previous one.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The text is copied into a string because the setenv below may invalidate the pointer from
    // getenv.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed variable, so that local conversions use the new
    // zone.
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", previous_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string previous_;
};

TEST(DateTime, IsoTextOfUtcTimes) {
  struct Case {
    DateTime time;
    const char* iso;
    const char* log;
  };
  // Three fraction digits are printed even when they are zero, and three more follow only if there
  // are microseconds: 123 of them give .000123. A year above 9999 gets a sign and six digits.
  const Case cases[] = {
      {DateTime::utc(2024, 7, 10, 20, 59), "2024-07-10T20:59:00.000Z", "2024-07-10 20:59:00.000Z"},
      {DateTime::utc(2024, 7, 10, 20, 59, 1, 5), "2024-07-10T20:59:01.005Z", "2024-07-10 20:59:01.005Z"},
      {DateTime::utc(2024, 7, 10, 0, 0, 0, 0, 123), "2024-07-10T00:00:00.000123Z", "2024-07-10 00:00:00.000123Z"},
      {DateTime::utc(1969, 12, 31, 23, 59, 59, 999), "1969-12-31T23:59:59.999Z", "1969-12-31 23:59:59.999Z"},
      {DateTime::utc(12345, 1, 1), "+012345-01-01T00:00:00.000Z", "+012345-01-01 00:00:00.000Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.time.toIso8601String(), c.iso);
    EXPECT_EQ(c.time.toString(), c.log);
  }
}

TEST(DateTime, ParsesTheIsoForms) {
  struct Case {
    const char* text;
    DateTime expected;
  };
  // Digits after the sixth in a fraction are cut, so .1234567 gives 123 ms and 456 µs. An offset
  // is taken away to reach UTC: 22:59 at +02:00 and 15:59 at -0500 are both 20:59.
  const Case cases[] = {
      {"2024-07-10T20:59:00.000Z", DateTime::utc(2024, 7, 10, 20, 59)},
      {"2024-07-10T20:59:00Z", DateTime::utc(2024, 7, 10, 20, 59)},
      {"2024-07-10 20:59:00.123456z", DateTime::utc(2024, 7, 10, 20, 59, 0, 123, 456)},
      {"2024-07-10T20:59:00.1234567Z", DateTime::utc(2024, 7, 10, 20, 59, 0, 123, 456)},
      {"20240710T205900Z", DateTime::utc(2024, 7, 10, 20, 59)},
      {"2024-07-10T22:59:00+02:00", DateTime::utc(2024, 7, 10, 20, 59)},
      {"2024-07-10T15:59:00-0500", DateTime::utc(2024, 7, 10, 20, 59)},
      {"2024-07-10T20Z", DateTime::utc(2024, 7, 10, 20)},
      {"+012345-01-01T00:00:00.000Z", DateTime::utc(12345, 1, 1)},
  };
  for (const Case& c : cases) {
    auto t = DateTime::tryParse(c.text);
    ASSERT_TRUE(t.has_value()) << c.text;
    EXPECT_EQ(*t, c.expected) << c.text;
    EXPECT_TRUE(t->isUtc());
  }
}

TEST(DateTime, RejectsTextThatIsNoDate) {
  // Month, minute and offset hour need two digits, a T must be followed by a time, and nothing may
  // follow the zone.
  for (const char* text : {"", "no date", "2024-7-10", "2024-07-10T", "2024-07-10T20:5", "2024-07-10T20:59:00Zx",
                           "2024-07-10T20:59:00+2"}) {
    EXPECT_FALSE(DateTime::tryParse(text).has_value()) << text;
  }
  EXPECT_THROW(DateTime::parse("garbage"), FormatException);
}

TEST(DateTime, LocalTimesCarryTheirOffsetAndRoundTrip) {
  ScopedTimeZone zone("Europe/Paris");
  // Paris is two hours ahead of UTC in July and one hour in January, so the offset depends on the
  // date and not just on the zone.
  const DateTime summer = DateTime::local(2024, 7, 10, 22, 59);
  EXPECT_FALSE(summer.isUtc());
  EXPECT_EQ(summer.toIso8601String(), "2024-07-10T22:59:00.000+02:00");
  EXPECT_TRUE(summer.isAtSameMomentAs(DateTime::utc(2024, 7, 10, 20, 59)));
  EXPECT_EQ(DateTime::local(2024, 1, 10, 12).toIso8601String(), "2024-01-10T12:00:00.000+01:00");

  // The round trip keeps the moment but not the flag, because text with an offset is read as a UTC
  // time; equality would fail here.
  const auto back = DateTime::tryParse(summer.toIso8601String());
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->isAtSameMomentAs(summer));

  // Text without a zone is local time.
  const auto local = DateTime::tryParse("2024-07-10 22:59");
  ASSERT_TRUE(local.has_value());
  EXPECT_FALSE(local->isUtc());
  EXPECT_TRUE(local->isAtSameMomentAs(summer));
  EXPECT_EQ(local->hour(), 22);
  EXPECT_EQ(local->toUtc().hour(), 20);
}

TEST(DateTime, EqualityComparesTheFlagButMomentTestsDoNot) {
  const DateTime a = DateTime::fromMillisecondsSinceEpoch(1'000, true);
  const DateTime b = DateTime::fromMillisecondsSinceEpoch(1'000, false);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.isAtSameMomentAs(b));
  // The flag enters the hash as well, so the same moment in UTC and in local time hashes
  // differently.
  EXPECT_NE(std::hash<DateTime>{}(a), std::hash<DateTime>{}(b));
  EXPECT_EQ(a, b.toUtc());
  EXPECT_TRUE(a.isBefore(a.add(Duration(1))));
}

TEST(DateTime, FieldsWeekdaysAndNormalisation) {
  const DateTime t = DateTime::utc(2024, 3, 10, 23, 0);  // a Sunday
  // Weekdays run from 1 for Monday to 7 for Sunday. The days around the epoch, Wednesday 3 and
  // Thursday 4, show that counting also works backwards from 1970.
  EXPECT_EQ(t.weekday(), 7);
  EXPECT_EQ(DateTime::utc(2024, 3, 4).weekday(), 1);
  EXPECT_EQ(DateTime::utc(1970, 1, 1).weekday(), 4);
  EXPECT_EQ(DateTime::utc(1969, 12, 31).weekday(), 3);
  // Fields carry over into their neighbours: month 13 is January of the next year, and day 0 of
  // March is the last day of February, the 29th in 2024.
  EXPECT_EQ(DateTime::utc(2024, 13, 1), DateTime::utc(2025, 1, 1));
  EXPECT_EQ(DateTime::utc(2024, 3, 0), DateTime::utc(2024, 2, 29));
  // Rounding goes down and not toward zero, so -1 µs lies in millisecond -1. Its fields are the
  // last microsecond of 1969, with 999 ms and 999 µs.
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1, true).millisecondsSinceEpoch(), -1);
  const CalendarFields f = DateTime::fromMicrosecondsSinceEpoch(-1, true).fields();
  EXPECT_EQ(f.year, 1969);
  EXPECT_EQ(f.millisecond, 999);
  EXPECT_EQ(f.microsecond, 999);
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// Far times fail plainly instead of wrapping around the microsecond count.
TEST(DateTime, TimesBeyondTheRangeAreRefused) {
  // The last text is one day past the final day that fits, so a check of the year alone would let
  // it through.
  for (const char* text : {"999999-01-01", "-999999-01-01", "275761-01-01T00:00:00Z", "+275760-09-14"}) {
    EXPECT_FALSE(DateTime::tryParse(text)) << text;
    EXPECT_FALSE(DateTime::tryParseUtc(text)) << text;
    EXPECT_THROW(DateTime::parse(text), FormatException) << text;
  }
  // The last day that fits, and the earliest.
  EXPECT_EQ(DateTime::tryParseUtc("+275760-09-13")->millisecondsSinceEpoch(), DateTime::kMaxMillisecondsFromEpoch);
  EXPECT_EQ(DateTime::tryParseUtc("-271821-04-20T00:00:00Z")->millisecondsSinceEpoch(),
            -DateTime::kMaxMillisecondsFromEpoch);

  EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(99'999'999'999'999'999LL), RangeError);
  // The limit itself is allowed, and one millisecond beyond it is not.
  EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(-DateTime::kMaxMillisecondsFromEpoch - 1), RangeError);
  EXPECT_FALSE(DateTime::tryFromMillisecondsSinceEpoch(99'999'999'999'999'999LL));
  // The number fits its type but not the range, which ends 100,000,000 days from the epoch, at
  // 8.64e18 µs; INT64_MAX is about 9.22e18.
  EXPECT_FALSE(DateTime::tryFromMicrosecondsSinceEpoch(INT64_MAX));
  EXPECT_TRUE(DateTime::tryFromMillisecondsSinceEpoch(DateTime::kMaxMillisecondsFromEpoch));
  EXPECT_THROW(DateTime::utc(999999), RangeError);
  EXPECT_THROW(DateTime::utc(2024, 1, 1, 2'000'000'000), RangeError);
  EXPECT_THROW(DateTime::local(-999999), RangeError);
}

TEST(DateTime, ASpanBeyondSixtyFourBitsOfMicrosecondsIsRefused) {
  // Both times are valid by themselves, but 400,000 years are about 1.26e19 µs, more than a signed
  // 64-bit count can hold.
  const DateTime far = DateTime::utc(200000), early = DateTime::utc(-200000);
  const DateTime last = DateTime::fromMillisecondsSinceEpoch(DateTime::kMaxMillisecondsFromEpoch, true);
  const DateTime first = DateTime::fromMillisecondsSinceEpoch(-DateTime::kMaxMillisecondsFromEpoch, true);
  const struct {
    DateTime a, b;
    std::optional<std::int64_t> days;  // absent: refused
  } cases[] = {
      {far, early, std::nullopt},
      {early, far, std::nullopt},
      {last, first, std::nullopt},
      {far, DateTime::utc(1970), 72'328'972},  // 495 four-century cycles of 146,097 days, and 1970 to 2000
      {DateTime::utc(1970), far, -72'328'972},
      {last, DateTime(), 100'000'000},
  };
  for (const auto& c : cases) {
    if (!c.days) {
      EXPECT_THROW((void)c.a.difference(c.b), RangeError) << c.a.toString() << " - " << c.b.toString();
      continue;
    }
    EXPECT_EQ(c.a.difference(c.b), zedevid::days(*c.days)) << c.a.toString() << " - " << c.b.toString();
  }
}

TEST(DateTime, UtcReadingIgnoresTheMachinesZone) {
  // Tokyo is nine hours ahead of UTC, so a local reading of 20:59 would give 11:59 UTC and could
  // not pass for the UTC reading.
  const ScopedTimeZone zone("Asia/Tokyo");
  // Starts as the opposite of the expected result, so the check below proves that the call wrote
  // it.
  bool hasZone = true;
  const auto t = DateTime::tryParseUtc("2024-07-10 20:59", &hasZone);
  ASSERT_TRUE(t);
  EXPECT_FALSE(hasZone);
  EXPECT_TRUE(t->isUtc());
  EXPECT_EQ(*t, DateTime::utc(2024, 7, 10, 20, 59));
  // An offset in the text still counts: 20:59 at +02:00 is 18:59 UTC.
  const auto zoned = DateTime::tryParseUtc("2024-07-10T20:59:00+02:00", &hasZone);
  EXPECT_TRUE(hasZone);
  EXPECT_EQ(*zoned, DateTime::utc(2024, 7, 10, 18, 59));
  // The local reading is unchanged.
  EXPECT_EQ(DateTime::tryParse("2024-07-10 20:59")->toUtc(), DateTime::utc(2024, 7, 10, 11, 59));
}

}  // namespace
}  // namespace zedevid
