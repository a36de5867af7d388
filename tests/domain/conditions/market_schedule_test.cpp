// Market calendars on the exchange's clock, across the spring and autumn clock changes, and the
// per-day schedule text of the time-slot editor.

#include "domain/conditions/market_schedule.h"

#include <gtest/gtest.h>

namespace zedevid::testing {
namespace {

// Seconds default to zero because just one check, 02:00:45 in the daily schedules, depends on
// them.
DateTime utc(int y, int mo, int d, int h, int mi, int s = 0) { return DateTime::utc(y, mo, d, h, mi, s); }

// The rows sit close to the session edges in both halves of the year. US equities open at 09:30 in
// New York, so 14:30 UTC in January (UTC-5) and 13:30 UTC in July (UTC-4) are the same local
// minute. The edges differ in kind: the closing minute of US equities and EU indices still counts
// as open (21:00 UTC yes, 21:01 no in January), while gold and forex are already shut at 21:00 UTC
// on a July Friday.
TEST(MarketCalendars, SessionsFollowTheExchangeClockAcrossDaylightSavingChanges) {
  struct Case {
    const char* label;
    MarketCalendar calendar;
    // An instant in UTC. The evaluator has to turn it into local time itself, and that conversion
    // is what the rows test.
    DateTime at;
    bool open;
  };
  // US clocks went forward on 2024-03-10 and back on 2024-11-03; European ones on 2024-03-31 and
  // 2024-10-27. 2024-07-05 and 2024-01-05 are Fridays.
  const Case cases[] = {
      {"gold, Sunday 21:59 UTC in summer", MarketCalendar::gold, utc(2024, 7, 7, 21, 59), false},
      {"gold, Sunday 22:00 UTC in summer", MarketCalendar::gold, utc(2024, 7, 7, 22, 0), true},
      {"gold, Wednesday 21:30 UTC in summer (daily break)", MarketCalendar::gold, utc(2024, 7, 10, 21, 30), false},
      {"gold, Wednesday 21:30 UTC in winter (still trading)", MarketCalendar::gold, utc(2024, 1, 10, 21, 30), true},
      {"gold, Wednesday 22:30 UTC in winter (daily break)", MarketCalendar::gold, utc(2024, 1, 10, 22, 30), false},
      {"gold, Friday 20:59 UTC in summer", MarketCalendar::gold, utc(2024, 7, 5, 20, 59), true},
      {"gold, Friday 21:00 UTC in summer", MarketCalendar::gold, utc(2024, 7, 5, 21, 0), false},
      {"gold, Friday 21:30 UTC in winter", MarketCalendar::gold, utc(2024, 1, 5, 21, 30), true},
      {"gold, Saturday", MarketCalendar::gold, utc(2024, 7, 6, 12, 0), false},
      {"forex, Friday 20:59 UTC in July", MarketCalendar::forex, utc(2024, 7, 5, 20, 59), true},
      {"forex, Friday 21:00 UTC in July", MarketCalendar::forex, utc(2024, 7, 5, 21, 0), false},
      {"forex, Sunday 21:00 UTC in July", MarketCalendar::forex, utc(2024, 7, 7, 21, 0), true},
      {"forex, Friday 21:59 UTC in January", MarketCalendar::forex, utc(2024, 1, 5, 21, 59), true},
      {"forex, Friday 22:00 UTC in January", MarketCalendar::forex, utc(2024, 1, 5, 22, 0), false},
      {"forex, Sunday 21:00 UTC in January", MarketCalendar::forex, utc(2024, 1, 7, 21, 0), false},
      {"forex, Sunday 22:00 UTC in January", MarketCalendar::forex, utc(2024, 1, 7, 22, 0), true},
      {"US equities, 14:29 UTC in January", MarketCalendar::usEquities, utc(2024, 1, 10, 14, 29), false},
      {"US equities, 14:30 UTC in January", MarketCalendar::usEquities, utc(2024, 1, 10, 14, 30), true},
      {"US equities, 21:00 UTC in January", MarketCalendar::usEquities, utc(2024, 1, 10, 21, 0), true},
      {"US equities, 21:01 UTC in January", MarketCalendar::usEquities, utc(2024, 1, 10, 21, 1), false},
      {"US equities, 13:30 UTC in July", MarketCalendar::usEquities, utc(2024, 7, 10, 13, 30), true},
      {"US equities, 20:00 UTC in July", MarketCalendar::usEquities, utc(2024, 7, 10, 20, 0), true},
      {"US equities, 20:01 UTC in July", MarketCalendar::usEquities, utc(2024, 7, 10, 20, 1), false},
      // The Monday after the US spring change opens at 13:30 UTC, the Friday before at 14:30.
      {"US equities, Friday before the change, 13:30 UTC", MarketCalendar::usEquities, utc(2024, 3, 8, 13, 30), false},
      {"US equities, Monday after the change, 13:30 UTC", MarketCalendar::usEquities, utc(2024, 3, 11, 13, 30), true},
      {"US equities, Monday after the autumn change, 13:30 UTC", MarketCalendar::usEquities,
       utc(2024, 11, 4, 13, 30), false},
      {"US equities, Saturday", MarketCalendar::usEquities, utc(2024, 7, 13, 15, 0), false},
      {"EU indices, 07:00 UTC in January", MarketCalendar::euIndices, utc(2024, 1, 10, 7, 0), true},
      {"EU indices, 06:59 UTC in January", MarketCalendar::euIndices, utc(2024, 1, 10, 6, 59), false},
      {"EU indices, 20:00 UTC in January", MarketCalendar::euIndices, utc(2024, 1, 10, 20, 0), true},
      {"EU indices, 20:01 UTC in January", MarketCalendar::euIndices, utc(2024, 1, 10, 20, 1), false},
      {"EU indices, 06:00 UTC in July", MarketCalendar::euIndices, utc(2024, 7, 10, 6, 0), true},
      {"EU indices, 19:01 UTC in July", MarketCalendar::euIndices, utc(2024, 7, 10, 19, 1), false},
      {"EU indices, Friday before the European change, 06:30 UTC", MarketCalendar::euIndices,
       utc(2024, 3, 29, 6, 30), false},
      {"EU indices, Monday after the European change, 06:30 UTC", MarketCalendar::euIndices, utc(2024, 4, 1, 6, 30),
       true},
      {"crypto, Saturday night", MarketCalendar::crypto, utc(2024, 7, 6, 3, 0), true},
  };
  for (const Case& c : cases) {
    // The calendar is named outright, so no row depends on a choice by symbol. A failing row
    // prints its label and the remaining rows still run.
    EXPECT_EQ(MarketScheduleEvaluator::isMarketOpen(c.at, c.calendar, ""), c.open) << c.label;
  }
}

// With currentMarket the symbol decides which sessions apply, so one instant can be open for one
// symbol and closed for another.
TEST(MarketCalendars, CurrentMarketFollowsTheSymbolAndNamesMatchExactly) {
  // A Wednesday, 17:30 in New York (21:30 UTC less four hours), inside gold's daily break but
  // within the forex week.
  const DateTime goldBreak = utc(2024, 7, 10, 21, 30);
  // Of the calendars tested above, crypto is the one that trades on a Saturday, so an open answer
  // here shows the crypto sessions were chosen.
  const DateTime saturday = utc(2024, 7, 6, 12, 0);
  EXPECT_FALSE(MarketScheduleEvaluator::isMarketOpen(goldBreak, MarketCalendar::currentMarket, "XAUUSD"));
  EXPECT_TRUE(MarketScheduleEvaluator::isMarketOpen(goldBreak, MarketCalendar::currentMarket, "EURUSD"));
  // The symbol is matched in lower case too, unlike the calendar names further down.
  EXPECT_TRUE(MarketScheduleEvaluator::isMarketOpen(saturday, MarketCalendar::currentMarket, "btcusdt"));
  EXPECT_FALSE(MarketScheduleEvaluator::isMarketOpen(saturday, MarketCalendar::currentMarket, ""));
  // 13:00 UTC in July is 09:00 in New York, half an hour before equities open. Gold trades at that
  // time, so the closed answer shows the symbol was not given gold's sessions.
  EXPECT_FALSE(MarketScheduleEvaluator::isMarketOpen(utc(2024, 7, 10, 13, 0), MarketCalendar::currentMarket, "US500"));
  EXPECT_TRUE(MarketScheduleEvaluator::isMarketOpen(utc(2024, 7, 10, 7, 0), MarketCalendar::currentMarket, "GER40DAX"));
  EXPECT_EQ(marketCalendarFromString("forex"), MarketCalendar::forex);
  // Calendar names are case-sensitive, and a name that does not match becomes gold without an
  // error. Renaming a calendar would therefore move stored texts to gold's hours.
  EXPECT_EQ(marketCalendarFromString("FOREX"), MarketCalendar::gold);
  EXPECT_EQ(marketCalendarFromString("currentMarket"), MarketCalendar::currentMarket);
}

// Days are keyed 1 to 7 from Monday. A range that ends before it starts runs past midnight and
// belongs to the day on which it starts.
TEST(DailySchedules, WrappingRangesSecondsAndBadTexts) {
  DailySchedule schedule = MarketScheduleEvaluator::parseDailySchedule("");
  // Monday 22:00 to Tuesday 02:00, in the order enabled, start hour, start minute, end hour, end
  // minute.
  schedule[1] = DayTimeRange{true, 22, 0, 2, 0};
  // With Tuesday's own range off, an open answer early on Tuesday can come from nothing but the
  // tail of Monday's range.
  schedule[2] = schedule[2].copyWith(false);
  // 2024-01-02 is a Tuesday.
  EXPECT_TRUE(MarketScheduleEvaluator::isScheduleOpen(utc(2024, 1, 2, 1, 30), schedule));
  // Seconds are ignored and the end minute is included: 02:00:45 counts as 02:00, and the range
  // ends for good at 02:01.
  EXPECT_TRUE(MarketScheduleEvaluator::isScheduleOpen(utc(2024, 1, 2, 2, 0, 45), schedule));
  EXPECT_FALSE(MarketScheduleEvaluator::isScheduleOpen(utc(2024, 1, 2, 2, 1), schedule));
  // Monday evening is the first part of the same range, and 21:59 is the last minute before it.
  EXPECT_TRUE(MarketScheduleEvaluator::isScheduleOpen(utc(2024, 1, 1, 23, 0), schedule));
  EXPECT_FALSE(MarketScheduleEvaluator::isScheduleOpen(utc(2024, 1, 1, 21, 59), schedule));

  const std::string text = MarketScheduleEvaluator::encodeDailySchedule(schedule);
  // The first 82 characters cover Monday's whole entry and the key of the next day. This fixes the
  // day order, the field order and the lack of spaces in the stored text.
  EXPECT_EQ(text.substr(0, 82), R"({"1":{"enabled":true,"startHour":22,"startMinute":0,"endHour":2,"endMinute":0},"2")");
  // Reading the text back must give an equal schedule, with the range over midnight and the
  // disabled Tuesday intact.
  EXPECT_EQ(MarketScheduleEvaluator::parseDailySchedule(text), schedule);

  const DailySchedule defaults = MarketScheduleEvaluator::parseDailySchedule("");
  // Text that cannot be read as JSON gives the default schedule instead of an error.
  EXPECT_EQ(MarketScheduleEvaluator::parseDailySchedule("not json"), defaults);
  const DailySchedule saturdayOnly = MarketScheduleEvaluator::parseDailySchedule(R"({"6":{"enabled":true}})");
  EXPECT_TRUE(saturdayOnly.at(6).enabled);
  // Days left out of the text keep their defaults, so Monday stays on although the text names
  // Saturday alone. Fields left out of a day are accepted as well.
  EXPECT_TRUE(saturdayOnly.at(1).enabled);
  EXPECT_FALSE(saturdayOnly.at(7).enabled);
  // A bad field stops the reading; the days read before it stay.
  const DailySchedule partial =
      MarketScheduleEvaluator::parseDailySchedule(R"({"6":{"enabled":true},"9":{},"7":{"startHour":"x"}})");
  EXPECT_TRUE(partial.at(6).enabled);
  // Sunday's start hour is not a number, so the day is left as it is by default, which is off.
  EXPECT_FALSE(partial.at(7).enabled);
}

}  // namespace
}  // namespace zedevid::testing
