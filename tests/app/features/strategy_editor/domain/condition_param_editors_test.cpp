// The rules behind the atomic parameters dialog: which panel a condition gets, the time slot's
// params (read leniently, every update a new map, the per-day schedule seeded once and kept), the
// random chance, the position-state rows and the candle-progress durations.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/domain/condition_param_editors.h"

namespace zedevid {
namespace condition_param_editors_test {

// Builds small condition rows and params maps, passes them through the editor functions and
// compares what comes back as exact text or values. An update does not change its argument: it
// returns a new map or condition, so tests chain edits by passing one result into the next call,
// and read time slots back through readTimeSlot. Stored params are strings, which makes number
// format, key names and absent keys part of what is checked. The tests share no state and can run
// in any order.
AtomicConditionsString row(std::string name, std::optional<ConditionParams> params = std::nullopt) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

// Spells one day of the stored schedule. The result is compared as a plain string, so key order,
// missing spaces and unpadded numbers must match the writer: day(6, false, 0, 0, 23, 59) gives
// "6":{"enabled":false,"startHour":0,"startMinute":0,"endHour":23,"endMinute":59}. The caller adds
// the outer braces and the commas between days.
std::string day(int n, bool on, int sh, int sm, int eh, int em) {
  return "\"" + std::to_string(n) + "\":{\"enabled\":" + (on ? "true" : "false") + ",\"startHour\":" +
         std::to_string(sh) + ",\"startMinute\":" + std::to_string(sm) + ",\"endHour\":" + std::to_string(eh) +
         ",\"endMinute\":" + std::to_string(em) + "}";
}

TEST(AtomicEditorRouting, FirstMatchingRowDecides) {
  struct Case {
    const char* live;
    const char* name;
    AtomicEditorKind kind;
  };
  // Each row pairs the live condition's name with the stored one. When the live name is "Unknown"
  // the stored name still finds the panel, as with CurrentDealDirectionIsSell. The other way
  // round, a live CompositeConditionIsMet is enough even if the stored name is free text such as
  // "Long entry".
  const Case cases[] = {
      {"IsInSelectedTime", "IsInSelectedTime", AtomicEditorKind::timeSlot},
      {"DealDirectionIsNoDeal", "DealDirectionIsNoDeal", AtomicEditorKind::dealDirection},
      {"Unknown", "CurrentDealDirectionIsSell", AtomicEditorKind::dealDirection},
      {"RandomCondition", "RandomCondition", AtomicEditorKind::random},
      {"CompositeConditionIsMet", "Long entry", AtomicEditorKind::compositeReference},  // a reason's name
      {"CompositeConditionIsMet", "CompositeConditions", AtomicEditorKind::compositeReference},
      {"Unknown", "Composite", AtomicEditorKind::compositeReference},
      {"CandleXTimePassed", "CandleXTimePassed", AtomicEditorKind::generic},
      {"RsiIsAbove", "RsiIsAbove", AtomicEditorKind::generic},
  };
  for (const Case& c : cases) EXPECT_EQ(atomicEditorFor(c.live, c.name), c.kind) << c.live << " / " << c.name;
  // The candle-time editor is a separate question from the kind: CandleXTimePassed routes to
  // generic above and still answers true here. A caller that looks at the kind alone would miss
  // it. Either name may match.
  EXPECT_TRUE(usesCandleTimeEditor("CandleXTimePassed", "x"));
  EXPECT_TRUE(usesCandleTimeEditor("Unknown", "CandleXTimePassedOrLogicalStrategy"));
  EXPECT_FALSE(usesCandleTimeEditor("IsTimeOfDay", "IsTimeOfDay"));
}

TEST(AtomicGenericInputs, StoredTextWinsAndEditsKeepEveryKey) {
  const InputAtomicCondition value{"value", InputType::double_, 0.2, 0.0, 1.0};
  // With no stored params the input shows its own starting value, 0.2.
  EXPECT_EQ(inputCurrentText(value, std::nullopt), "0.2");
  // Stored text comes back as it is, even when it is no number, so the field shows what was saved
  // and not the starting value.
  EXPECT_EQ(inputCurrentText(value, ConditionParams{{"value", "abc"}}), "abc");
  // Clearing a field stores an empty string under its key. The key is not removed, and the
  // neighbour "a" is left alone.
  const AtomicConditionsString edited = withParam(row("X", ConditionParams{{"a", "1"}, {"value", "0.3"}}), "value", "");
  ASSERT_TRUE(edited.params());
  EXPECT_EQ(*edited.params(), (ConditionParams{{"a", "1"}, {"value", ""}}));
  // The part up to the dot is dropped; a value without a dot passes through unchanged.
  EXPECT_EQ(enumValueName("ReasonCategory.sell"), "sell");
  EXPECT_EQ(enumValueName("BUY"), "BUY");
  EXPECT_EQ(storedNumberText(0.5), "0.5");
  // A whole number keeps its ".0" in storage. Display text made by formatCleanValue drops it, so
  // the two are not interchangeable.
  EXPECT_EQ(storedNumberText(1.0), "1.0");

  // The label is trimmed before it is stored, and once set it replaces the translated name in each
  // language.
  const AtomicConditionsString labelled = withCustomLabel(row("CandleIsBullish"), "  Green bar ");
  EXPECT_EQ(labelled.customLabel(), "Green bar");
  EXPECT_EQ(atomicConditionLabel(labelled, Language::fr), "Green bar");
  // A label of spaces trims to nothing and clears the field, so the condition has no custom label
  // instead of an empty one.
  EXPECT_FALSE(withCustomLabel(labelled, "   ").customLabel().has_value());
}

TEST(TimeSlotParams, EmptyParamsReadAsTheDefaults) {
  const TimeSlotView v = readTimeSlot({});
  EXPECT_FALSE(v.marketMode);
  EXPECT_TRUE(v.sameEveryDay);
  EXPECT_EQ(v.calendar, MarketCalendar::gold);
  // The default window ends at 23:59, the last minute of the same day, so it does not count as
  // crossing midnight.
  EXPECT_EQ((std::array{v.startHour, v.startMinute, v.endHour, v.endMinute}), (std::array{0, 0, 23, 59}));
  EXPECT_EQ(v.weekdays, (std::set<int>{1, 2, 3, 4, 5}));
  // An unknown calendar name falls back to gold, in market mode too.
  EXPECT_EQ(readTimeSlot({{"marketCalendar", "mars"}, {"calendarMode", "market"}}).calendar, MarketCalendar::gold);
  EXPECT_EQ(readTimeSlot({{"startHour", "nine"}, {"sameEveryDay", "no"}}).startHour, 0);
  // "no" is not a recognised false, so the default of true stands. The writer stores the word
  // "false", as the seeding test shows.
  EXPECT_TRUE(readTimeSlot({{"sameEveryDay", "no"}}).sameEveryDay);
  // A setter adds its own key and does not write out the defaults of the others.
  EXPECT_EQ(time_slot::setMarketCalendar({}, MarketCalendar::forex), (ConditionParams{{"marketCalendar", "forex"}}));
}

TEST(TimeSlotParams, WeekdaysReadLenientlyAndTheLastDayStays) {
  // One string holds several kinds of bad entry: a leading space is trimmed, "x" is no number, 9
  // is outside 1 to 7, and the second 1 is a duplicate. What remains is {1, 7}.
  const ConditionParams messy{{"weekdays", " 7,1,x,9,1"}};
  EXPECT_EQ(readTimeSlot(messy).weekdays, (std::set<int>{1, 7}));
  // Toggling parses first and then writes the set back sorted, so the junk in the stored text
  // disappears with the first edit.
  EXPECT_EQ(*time_slot::toggleWeekday(messy, 2).find("weekdays"), "1,2,7");
  // Day 5 is the only one left, so switching it off changes nothing; a slot keeps at least one
  // weekday.
  EXPECT_EQ(*time_slot::toggleWeekday({{"weekdays", "5"}}, 5).find("weekdays"), "5");
  EXPECT_EQ(*time_slot::toggleWeekday({{"weekdays", "1,5"}}, 5).find("weekdays"), "1");
  EXPECT_EQ(*time_slot::setPresetWeekdays(messy, {6, 7}).find("weekdays"), "6,7");
}

TEST(TimeSlotParams, TimesAreWrittenWithoutPaddingAndEditsChain) {
  // The start time is written as hour and minute together, and the map returned here must be
  // passed on to the next call or this edit is lost.
  ConditionParams p = time_slot::updateStartTime({}, 7, 5);
  p = time_slot::updateEndTime(p, 16, 30);
  EXPECT_EQ(p, (ConditionParams{{"startHour", "7"}, {"startMinute", "5"}, {"endHour", "16"}, {"endMinute", "30"}}));
  struct Case {
    int sh, sm, eh, em;
    bool overnight;
  };
  // Minutes count as well as hours: 8:30 to 8:15 is 510 against 495 minutes and runs overnight.
  // Equal start and end, 8:15 to 8:15, does not.
  for (const Case c : {Case{22, 0, 6, 0, true}, Case{8, 15, 8, 15, false}, Case{8, 30, 8, 15, true},
                       Case{9, 0, 17, 30, false}}) {
    EXPECT_EQ(crossesMidnight(c.sh, c.sm, c.eh, c.em), c.overnight) << c.sh << ":" << c.sm << "-" << c.eh << ":" << c.em;
  }
}

TEST(TimeSlotParams, PerDayScheduleIsSeededOnceFromTheUniformKeys) {
  const ConditionParams seeded = time_slot::toggleSameEveryDay({}, false);
  EXPECT_EQ(*seeded.find("sameEveryDay"), "false");
  // Switching to per-day form writes a full week. Days 6 and 7 are off because the default
  // weekdays are 1 to 5, yet they carry the same hours, ready to be switched on.
  EXPECT_EQ(*seeded.find("dailySchedule"), "{" + day(1, true, 0, 0, 23, 59) + "," + day(2, true, 0, 0, 23, 59) + "," +
                                               day(3, true, 0, 0, 23, 59) + "," + day(4, true, 0, 0, 23, 59) + "," +
                                               day(5, true, 0, 0, 23, 59) + "," + day(6, false, 0, 0, 23, 59) + "," +
                                               day(7, false, 0, 0, 23, 59) + "}");
  // The start minute is left out on purpose: it reads as 0, and the derived days start at 9:00.
  const ConditionParams tueThu{{"weekdays", "2,4"}, {"startHour", "9"}, {"endHour", "17"}, {"endMinute", "30"}};
  const TimeSlotView derived = readTimeSlot(time_slot::toggleSameEveryDay(tueThu, false));
  for (int d = 1; d <= 7; ++d) {
    // The weekday list decides only the enabled flag; a disabled day gets the 9:00 to 17:30 window
    // too.
    EXPECT_EQ(derived.daily.at(d), (DayTimeRange{d == 2 || d == 4, 9, 0, 17, 30})) << d;
  }

  // Edits of the per-day form survive a switch back and forth.
  ConditionParams p = time_slot::updateDailyDay(seeded, 3, DayTimeRange{true, 9, 30, 16, 0});
  p = time_slot::toggleSameEveryDay(p, true);
  // The uniform keys still read 0:00 to 23:59 here. Seeding again at this step would overwrite day
  // 3, so the existing schedule has to be kept.
  p = time_slot::toggleSameEveryDay(p, false);
  EXPECT_EQ(readTimeSlot(p).daily.at(3), (DayTimeRange{true, 9, 30, 16, 0}));

  // The copy returns an optional, which is asserted before it is read.
  const auto copied = time_slot::copyTimeToAllDays(p, 3);
  ASSERT_TRUE(copied);
  const TimeSlotView all = readTimeSlot(*copied);
  // Only the times are copied. Each day keeps its own enabled flag, so 6 and 7 stay off with the
  // new hours.
  for (int d = 1; d <= 7; ++d) EXPECT_EQ(all.daily.at(d), (DayTimeRange{d <= 5, 9, 30, 16, 0})) << d;

  // A schedule that is no object reads as the parser's default week.
  const TimeSlotView array = readTimeSlot({{"sameEveryDay", "false"}, {"dailySchedule", "[1,2]"}});
  for (int d = 1; d <= 7; ++d) EXPECT_EQ(array.daily.at(d), (DayTimeRange{d <= 5, 0, 0, 23, 59})) << d;

  // Switching to market mode and back leaves every custom key.
  EXPECT_EQ(time_slot::setMode(time_slot::setMode(p, true), false),
            [&] {
              ConditionParams expected = p;
              expected.set("calendarMode", "custom");
              return expected;
            }());
}

TEST(RandomChance, RatioIsClampedToWholePercentsAndOtherParamsStay) {
  struct Case {
    double ratio;
    const char* written;
  };
  // Halves round up, so 0.005 is written as 0.01, while 1.7 and -3 stop at the ends of the range.
  // The ends are written "1.0" and "0.0", in the stored number format.
  for (const Case c : {Case{0.25, "0.25"}, Case{1.0, "1.0"}, Case{0.0, "0.0"}, Case{0.333, "0.33"}, Case{0.005, "0.01"},
                       Case{1.7, "1.0"}, Case{-3, "0.0"}}) {
    const auto out = withRatio(row("RandomCondition", ConditionParams{{"seed", "4"}, {"ratio", "0.5"}}), c.ratio);
    EXPECT_EQ(*out.params(), (ConditionParams{{"seed", "4"}, {"ratio", c.written}})) << c.ratio;
  }
  // A condition without params gets a new map holding just the ratio.
  EXPECT_EQ(*withRatio(row("RandomCondition"), 0.75).params(), (ConditionParams{{"ratio", "0.75"}}));
}

TEST(RandomChance, RollPassesBelowTheChanceAndShowsOneDecimal) {
  // A draw of 0.0 must still fail at chance 0, and 0.999 must pass at chance 1. This needs a
  // strict comparison: passed means draw < chance.
  for (const double draw : {0.0, 0.07, 0.5, 0.999}) {
    EXPECT_FALSE(simulateRoll(0.0, draw).passed) << draw;
    EXPECT_TRUE(simulateRoll(1.0, draw).passed) << draw;
  }
  const SimulatedRoll roll = simulateRoll(0.5, 0.07);
  EXPECT_TRUE(roll.passed);
  // The roll is the draw as a percentage. 0.07 * 100 is not exact in binary, hence the tolerance.
  EXPECT_NEAR(roll.roll, 7.0, 1e-9);
  // The edge itself fails: a draw equal to the chance is not below it.
  EXPECT_FALSE(simulateRoll(0.5, 0.5).passed);
  EXPECT_EQ(rollResultText(SimulatedRoll{true, 7.0}, Language::en), "Rolled 7.0% -> Passed (Condition would trigger)");
  // 64.25 is exact in binary and so a true tie at one decimal. It must show 64.3; formatting that
  // breaks ties to even would give 64.2.
  EXPECT_EQ(rollResultText(SimulatedRoll{false, 64.25}, Language::fr), "Tirage 64.3% -> Échoué (ne s'est pas déclenchée)");
  EXPECT_EQ(rollResultText(SimulatedRoll{false, 12.0}, Language::ru), "Выпало 12.0% -> Не пройдено (не сработало)");
}

TEST(PositionState, ChoicesRewriteNameAndParamsOnly) {
  AtomicConditionsString::Fields f;
  f.name = "CurrentDealDirectionIsSell";
  f.customLabel = "Short only";
  // Opposite flag, period and label are set so that the test can see them survive a change of
  // direction.
  f.isOpposite = true;
  f.period = 3;
  const AtomicConditionsString sell{f};
  const auto buy = withDealDirection(sell, DealDirection::BUY);
  // A name with the direction built in is replaced by the general name, and the direction moves
  // into params.
  EXPECT_EQ(buy.name(), "CurrentDealDirectionIs");
  EXPECT_EQ(*buy.params(), (ConditionParams{{"direction", "BUY"}}));
  EXPECT_EQ(buy.customLabel(), "Short only");
  EXPECT_EQ(buy.isOpposite(), true);
  EXPECT_EQ(buy.period(), 3);
  const auto flat = withDealDirection(buy, DealDirection::NO_DEAL);
  EXPECT_EQ(flat.name(), "CurrentDealDirectionIsNone");
  // Flat has a name of its own and needs no direction. The params become an empty map, not an
  // absent one, so the old BUY does not linger.
  EXPECT_TRUE(flat.params() && flat.params()->empty());
  EXPECT_EQ(*withDealDirection(flat, DealDirection::SELL).params(), (ConditionParams{{"direction", "SELL"}}));
}

TEST(CandleProgress, DurationsAndOffsets) {
  struct Case {
    std::int64_t seconds;
    double ratio;
    const char* timeframe;
    const char* offset;
  };
  // Offsets are not turned into hours: 14400 * 0.5 is 7200 seconds, shown as "120m". 59 * 0.5 is
  // 29.5 seconds and rounds to 30s, and a ratio of 1.4 is held at 1. The timeframe text keeps
  // whole units only, so 5400 seconds reads "1h" although its full offset reads "90m".
  const Case cases[] = {
      {900, 0.5, "15m", "7m 30s"}, {3600, 0.25, "1h", "15m"},  {60, 0.75, "1m", "45s"},
      {14400, 0.5, "4h", "120m"},  {59, 0.5, "59s", "30s"},     {5400, 1.0, "1h", "90m"},
      {900, 0.0, "15m", "0s"},     {900, 1.4, "15m", "15m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(candleTimeframeText(c.seconds), c.timeframe) << c.seconds;
    EXPECT_EQ(candleOffsetText(c.seconds, c.ratio), c.offset) << c.seconds << " x " << c.ratio;
  }
  EXPECT_DOUBLE_EQ(roundToHundredths(0.504), 0.5);
  EXPECT_DOUBLE_EQ(roundToHundredths(0.996), 1.0);
}

TEST(MarketCalendars, EveryCalendarHasItsTitleInEachLanguage) {
  EXPECT_EQ(marketCalendarTitle(MarketCalendar::forex, Language::fr), "Forex (24/5)");
  EXPECT_EQ(marketCalendarTitle(MarketCalendar::crypto, Language::ru), "Криптовалюты (24/7)");
  EXPECT_EQ(marketCalendarDescription(MarketCalendar::euIndices, Language::en), "Mon - Fri 08:00 - 21:00 CET");
  // Walks the whole calendar list, so a calendar added to it without a title or description in one
  // of the languages fails here.
  for (const MarketCalendar c : kMarketCalendars) {
    for (const Language l : {Language::en, Language::fr, Language::ru}) {
      EXPECT_FALSE(marketCalendarTitle(c, l).empty());
      EXPECT_FALSE(marketCalendarDescription(c, l).empty());
    }
  }
}

}  // namespace condition_param_editors_test
}  // namespace zedevid
