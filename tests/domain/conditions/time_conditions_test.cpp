// The candle-time condition against the moment of the decision.

#include "domain/conditions/time_conditions.h"

#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// Three hourly candles from 2024-01-01 00:00 UTC: index 0 runs 02:00 to 03:00, index 1 01:00 to 02:00.
TEST(CandleXTimePassed, MetOnceTheFractionOfTheCandleHasPassedAtTheDecision) {
  // `decision` becomes the engine's decision clock, so a row fixes both the candle asked about and
  // the instant at which it is asked.
  struct Case {
    const char* label;
    ConditionParams params;
    std::int64_t index;
    DateTime decision;
    bool expected;
  };
  // Milliseconds are added on top of whole seconds so that a row can sit exactly one millisecond
  // short of a boundary.
  const auto at = [](int hour, int minute, int second = 0, int ms = 0) {
    return DateTime::utc(2024, 1, 1, hour, minute, second).add(milliseconds(ms));
  };
  // The boundary itself counts as passed: half of the hour from 02:00 ends at 02:30, so
  // 02:29:59.999 is not met and 02:30 is. For index 1 a quarter is 15 minutes after 01:00, hence
  // 01:15. The last three rows use a late clock, so lack of time cannot be what makes them false;
  // index 3 is one past the oldest of the three candles.
  const Case cases[] = {
      {"full candle, a millisecond before the close", {{"value", "1"}}, 0, at(2, 59, 59, 999), false},
      {"full candle, at the close", {{"value", "1"}}, 0, at(3, 0), true},
      {"full candle, long after", {{"value", "1"}}, 0, at(9, 0), true},
      {"nothing, at the open", {{"value", "0"}}, 0, at(2, 0), true},
      {"nothing, before the open", {{"value", "0"}}, 0, at(1, 59, 59, 999), false},
      {"half, just before", {{"value", "0.5"}}, 0, at(2, 29, 59, 999), false},
      {"half, at the middle", {{"value", "0.5"}}, 0, at(2, 30), true},
      {"a quarter of an older candle", {{"value", "0.25"}}, 1, at(1, 15), true},
      {"a quarter of an older candle, just before", {{"value", "0.25"}}, 1, at(1, 14, 59, 999), false},
      {"no value", {}, 0, at(9, 0), false},
      {"a value that is no number", {{"value", "soon"}}, 0, at(9, 0), false},
      {"outside the feed", {{"value", "0"}}, 3, at(9, 0), false},
  };
  // Each row gets its own engine, so no clock setting or remembered result carries over from the
  // row before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeConditionEngine engine(hourlyCandles({{1, 2, 0.5, 1.5}, {1.5, 2, 1, 1.8}, {1.8, 2.2, 1.6, 2}}));
    engine.decisionClock = c.decision;
    std::vector<ConditionLoadWarning> warnings;
    const auto condition = AtomicConditionFactory::getAtomicCondition(atomicRow("CandleXTimePassed", c.params),
                                                                      engine, &warnings);
    // This holds for the rows without a usable value too: a missing value or "soon" gives a
    // condition that is not met, not a load warning.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(condition->checkAt(c.index), c.expected);
  }
}

TEST(CandleXTimePassed, ListsItsFractionForTheEditor) {
  FakeConditionEngine engine;
  // Built directly with empty params, because the input list does not depend on what is stored.
  // The default of 1.0 is only what the editor is offered; a stored condition without a value does
  // not fall back on it, as the "no value" row above shows.
  const CandleXTimePassed condition(engine, {});
  const auto inputs = condition.createDefaultInputs();
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].title, "value");
  EXPECT_EQ(inputs[0].type, InputType::double_);
  EXPECT_EQ(std::get<double>(inputs[0].value), 1.0);
  EXPECT_EQ(inputs[0].minValue, 0.0);
  EXPECT_EQ(inputs[0].maxValue, 1.0);
}

}  // namespace
}  // namespace zedevid::testing

namespace zedevid::testing {
namespace {

// One candle per instant given, each a minute long, oldest first.
std::vector<Candle> candlesAt(const std::vector<DateTime>& opens) {
  std::vector<Candle> out;
  // The prices are the same for each candle, so only the opening times can make results differ.
  for (const DateTime& t : opens) out.emplace_back(t, t.add(minutes(1)), 1.0, 1.2, 0.9, 1.1, 10.0);
  return out;
}

// Whether the condition built from `params` is met on a lone candle opening at `open`.
bool metAt(const char* name, const ConditionParams& params, DateTime open, std::string epic = "EURUSD") {
  FakeConditionEngine engine(candlesAt({open}));
  // Set before the condition is built, so the symbol is in place whether it is read during the
  // build or in checkAt.
  engine.epicName = std::move(epic);
  std::vector<ConditionLoadWarning> warnings;
  const auto condition = AtomicConditionFactory::getAtomicCondition(atomicRow(name, params), engine, &warnings);
  EXPECT_TRUE(warnings.empty()) << name;
  return condition->checkAt(0);
}

// The weekday list has three outcomes: absent means every day, a readable list means those days,
// and a list with only unusable pieces such as "x, 9" means no day at all.
TEST(IsInSelectedTime, UniformWindowsPerDaySchedulesAndMarkets) {
  const ConditionParams defaults{{"calendarMode", "custom"}, {"sameEveryDay", "true"}, {"marketCalendar", "gold"},
                                 {"dailySchedule", ""},      {"startHour", "0"},      {"startMinute", "0"},
                                 {"endHour", "23"},          {"endMinute", "59"},     {"weekdays", "1,2,3,4,5"}};
  // The end hour lies before the start hour, so the window runs over midnight and belongs to the
  // day on which it opens: Friday 22:00 to Saturday 02:00. Saturday 01:00 is therefore met
  // although only day 5 is listed, and Friday 01:00 is not, since that night opened on Thursday.
  const ConditionParams nightFriday{{"startHour", "22"}, {"endHour", "2"}, {"endMinute", "0"}, {"weekdays", "5"}};
  // Tuesday is disabled, yet Tuesday 01:30 is met, because the time still belongs to the range
  // Monday opened at 22:00. At 02:01 that range is over and Tuesday has none of its own.
  const ConditionParams perDay{{"sameEveryDay", "false"},
                               {"dailySchedule", R"({"1":{"startHour":22,"endHour":2,"endMinute":0},"2":{"enabled":false}})"}};
  // Days are in January 2024, so 5 is a Friday, 6 a Saturday, 7 a Sunday and 10 a Wednesday.
  const auto utc = [](int d, int h, int m, int s = 0) { return DateTime::utc(2024, 1, d, h, m, s); };
  struct Case {
    const char* label;
    ConditionParams params;
    DateTime open;
    bool met;
  };
  // 2024-01-01 is a Monday.
  const Case cases[] = {
      {"defaults, Monday midnight", defaults, utc(1, 0, 0), true},
      {"defaults, Friday 23:59:00", defaults, utc(5, 23, 59), true},
      {"defaults, Friday 23:59:30 lies past the end instant", defaults, utc(5, 23, 59, 30), false},
      {"defaults, Saturday", defaults, utc(6, 12, 0), false},
      {"no weekdays stored: every day", {}, utc(7, 12, 0), true},
      {"a single day read back from a number", {{"weekdays", "3"}}, utc(3, 12, 0), true},
      {"a single day, another day", {{"weekdays", "3"}}, utc(4, 12, 0), false},
      {"only bad day pieces", {{"weekdays", "x, 9"}}, utc(3, 12, 0), false},
      {"Friday night window, Saturday 01:00", nightFriday, utc(6, 1, 0), true},
      {"Friday night window, Friday 01:00 (opened Thursday)", nightFriday, utc(5, 1, 0), false},
      {"Friday night window, Friday 23:00", nightFriday, utc(5, 23, 0), true},
      {"per day: Tuesday 01:30 through Monday's range", perDay, utc(2, 1, 30), true},
      {"per day: Tuesday 02:01", perDay, utc(2, 2, 1), false},
      {"per day, empty text: uniform window", {{"sameEveryDay", "false"}, {"dailySchedule", ""}, {"weekdays", "2"}},
       utc(2, 3, 0), true},
      {"market gold, Wednesday 22:30 UTC in winter", {{"calendarMode", "market"}}, utc(10, 22, 30), false},
      {"market forex, Wednesday 22:30 UTC", {{"calendarMode", "market"}, {"marketCalendar", "forex"}}, utc(10, 22, 30),
       true},
      // Before the epoch the day and the time of day still count from that day's midnight.
      {"defaults, Wednesday 1969-12-31 23:59:00", defaults, DateTime::utc(1969, 12, 31, 23, 59), true},
      {"defaults, Saturday 1969-12-27", defaults, DateTime::utc(1969, 12, 27, 12, 0), false},
      {"Friday night window, Saturday 1969-12-27 01:59:59", nightFriday, DateTime::utc(1969, 12, 27, 1, 59, 59), true},
      // A local time reads the zone's calendar.
      {"Friday night window, local Saturday 00:30", nightFriday, DateTime::local(2024, 1, 6, 0, 30), true},
      {"defaults, local Sunday", defaults, DateTime::local(2024, 1, 7, 9, 0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(metAt("IsInSelectedTime", c.params, c.open), c.met) << c.label;
  // The current market follows the strategy's symbol.
  EXPECT_TRUE(metAt("IsInSelectedTime", {{"calendarMode", "market"}, {"marketCalendar", "currentMarket"}},
                    utc(6, 12, 0), "BTCUSD"));
  // The same Saturday noon as in the check above; only the symbol differs, so the symbol alone
  // decides which calendar applies.
  EXPECT_FALSE(metAt("IsInSelectedTime", {{"calendarMode", "market"}, {"marketCalendar", "currentMarket"}},
                     utc(6, 12, 0), "EURUSD"));
}

// The two minutes before the weekly gold close, which is 17:00 in New York: 20:58 UTC in summer,
// 21:58 UTC in winter. On a fixed UTC rule one of the two seasons would be an hour off.
TEST(GoldMarketIsClosed, TheTwoMinutesBeforeTheWeeklyCloseInEitherSeason) {
  // 5 July and 5 January 2024 are Fridays. The window includes its start and excludes the close
  // itself: 20:58 is met, 21:00 is not. Thursday 4 July at 20:58 is not met, since only the weekly
  // close counts, and 20:58 in January is 15:58 in New York, an hour too early.
  struct Case {
    DateTime open;
    bool met;
  } cases[] = {
      {DateTime::utc(2024, 7, 5, 20, 57), false}, {DateTime::utc(2024, 7, 5, 20, 58), true},
      {DateTime::utc(2024, 7, 5, 20, 59, 30), true}, {DateTime::utc(2024, 7, 5, 21, 0), false},
      {DateTime::utc(2024, 7, 4, 20, 58), false},   {DateTime::utc(2024, 1, 5, 20, 58), false},
      {DateTime::utc(2024, 1, 5, 21, 58), true},    {DateTime::utc(2024, 1, 5, 21, 59), true},
      {DateTime::utc(2024, 1, 5, 22, 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(metAt("GoldMarketIsClosed", {}, c.open), c.met) << c.open.toString();
}

TEST(TimeOfDayAndClose, ReadTheCandleAndTheDecisionNotTheMachineClock) {
  const DateTime nine = DateTime::utc(2024, 1, 3, 9, 0);
  EXPECT_TRUE(metAt("IsTimeOfDay", {{"hour", "9"}, {"minute", "0"}}, nine));
  // Seconds are ignored: 09:00:30 still lies in the minute 09:00, while 09:01 does not.
  EXPECT_TRUE(metAt("IsTimeOfDay", {{"hour", "9"}, {"minute", "0"}}, nine.add(seconds(30))));
  EXPECT_FALSE(metAt("IsTimeOfDay", {{"hour", "9"}, {"minute", "0"}}, nine.add(minutes(1))));
  // A missing minute does not stand for zero, so this is not met even at 09:00 sharp.
  EXPECT_FALSE(metAt("IsTimeOfDay", {{"hour", "9"}}, nine));

  FakeConditionEngine engine(candlesAt({nine}));  // closes at 09:01
  const auto before = AtomicConditionFactory::getAtomicCondition(atomicRow("CandleXSecondsBeforeClose", {{"seconds", "10"}}), engine);
  const auto atClose = AtomicConditionFactory::getAtomicCondition(atomicRow("CandleXSecondsBeforeClose", {{"seconds", "0"}}), engine);
  // Ten seconds before 09:01 is 09:00:50. That exact instant is not yet met; one millisecond later
  // it is.
  engine.decisionClock = nine.add(seconds(50));
  EXPECT_FALSE(before->checkAt(0));
  // The condition stays the same while the clock moves, so the memo is emptied first; a result
  // kept for candle 0 could otherwise hide the new time.
  engine.memo().clear();
  engine.decisionClock = nine.add(seconds(50)).add(milliseconds(1));
  EXPECT_TRUE(before->checkAt(0));
  EXPECT_FALSE(atClose->checkAt(0));
  engine.memo().clear();
  // With zero seconds the limit is the close itself, so the first instant tested as met is
  // 09:01:00.001.
  engine.decisionClock = nine.add(minutes(1)).add(milliseconds(1));
  EXPECT_TRUE(atClose->checkAt(0));
}

TEST(CandleXTimePassedOrLogicalStrategy, TheTimeTestOrTheNamedComposite) {
  FakeConditionEngine engine(hourlyCandles({{1, 2, 0.5, 1.5}, {1.5, 2, 1, 1.2}}));  // index 0 bearish, opens 01:00
  ReasonCompositeMap rows;
  rows.set(reasonRow("b", "Entry", ReasonCategory::buy),
           {compositeRow("c", "0", {{"0", atomicRow("CandleIsBullish")}}, "bull")});
  engine.setReasons(rows);
  // Category, reason and composite name together point to the "bull" row stored above.
  const ConditionParams params{{"value", "0.5"}, {"category", "buy"}, {"reason", "Entry"}, {"logicalStrategyName", "bull"}};
  const auto condition = AtomicConditionFactory::getAtomicCondition(atomicRow("CandleXTimePassedOrLogicalStrategy", params), engine);
  // Ten of candle 0's sixty minutes have passed, which is less than the half asked for.
  engine.decisionClock = DateTime::utc(2024, 1, 1, 1, 10);
  EXPECT_FALSE(condition->checkAt(0));  // too early, and the candle is bearish
  EXPECT_TRUE(condition->checkAt(1));   // long past candle 1's middle
  engine.memo().clear();
  // Exactly half of candle 0 has passed, so the time test alone makes it met; the candle is still
  // bearish.
  engine.decisionClock = DateTime::utc(2024, 1, 1, 1, 30);
  EXPECT_TRUE(condition->checkAt(0));
  // An unknown composite is not met, whatever the time.
  const auto missing = AtomicConditionFactory::getAtomicCondition(
      atomicRow("CandleXTimePassedOrLogicalStrategy",
                {{"value", "0"}, {"category", "buy"}, {"reason", "Entry"}, {"logicalStrategyName", "other"}}),
      engine);
  // A value of 0 has already been satisfied at 01:30, so only the unresolved name can make this
  // false.
  EXPECT_FALSE(missing->checkAt(0));
}

}  // namespace
}  // namespace zedevid::testing
