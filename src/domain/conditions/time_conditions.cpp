/*
 * Answers whether a candle, or the moment of decision, falls at a wanted time. A class name
 * selects a row of the kind table; the condition keeps a pointer to that row and forwards
 * evaluations to its test function, which reads inputs and candles back through the condition. A
 * daily window is prepared ahead: the constructor parses it once and the test then compares plain
 * numbers. The elapsed share of a candle has a class of its own, outside the table, because the
 * either-or test also builds one and calls it directly.
 */
#include "domain/conditions/time_conditions.h"

#include <array>
#include <cmath>
#include <string>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/market_schedule.h"
#include "domain/conditions/condition_kind_table.h"

namespace zedevid {

namespace {

// Tests that read f[index] ask this first; an empty feed refuses every index. The length is cast
// to signed so that the comparison stays between signed numbers.
bool inFeed(const CandlesFeed& f, std::int64_t index) {
  return index >= 0 && index < static_cast<std::int64_t>(f.length());
}

// Leaves minValue and maxValue as the struct sets them; a caller that wants a range adds it
// afterwards, as CandleXTimePassed does.
InputAtomicCondition timeInput(std::string title, InputType type, ConditionInputValue value) {
  InputAtomicCondition i;
  i.title = std::move(title);
  i.type = type;
  i.value = std::move(value);
  return i;
}

// Reads days from comma-separated text and drops each piece that is not a number from 1 to 7, so
// "1, 3 ,9,x" gives 1 and 3. Duplicates stay in the list and merge later in dayBits. Text without
// a valid day gives an empty list, which uniformWindow never meets.
std::vector<int> weekdayList(const std::string& text) {
  std::vector<int> days;
  std::size_t from = 0;
  // The bound is inclusive because a trailing comma leaves `from` equal to the size: substr then
  // yields an empty piece, which is dropped, and the loop ends for want of another comma.
  while (from <= text.size()) {
    const std::size_t comma = text.find(',', from);
    std::string piece = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    const auto first = piece.find_first_not_of(" \t");
    const auto last = piece.find_last_not_of(" \t");
    piece = first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
    // Digits only and at most two of them, so std::stoi can neither throw nor overflow. "12" is
    // one number and is dropped below, not read as days 1 and 2.
    if (!piece.empty() && piece.find_first_not_of("0123456789") == std::string::npos && piece.size() <= 2) {
      const int d = std::stoi(piece);
      if (d >= 1 && d <= 7) days.push_back(d);
    }
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return days;
}

// A stored number reads back as "3.0"; a weekday list of one day must still read as that day.
std::string weekdaysText(const AtomicCondition& c) {
  // An absent input means all seven days, unlike the default inputs, which list Monday to Friday.
  // An input that is present but has no text form gives no days.
  const ConditionInputValue* v = c.findInput("weekdays");
  if (v == nullptr) return "1,2,3,4,5,6,7";
  if (const auto* d = std::get_if<double>(v)) return std::to_string(static_cast<std::int64_t>(*d));
  return inputAsText(*v).value_or("");
}

// Turns the inputs into a window, with absent hours and minutes meaning 00:00 to 23:59. For 22:00
// to 06:00 the offsets are 79,200,000,000 and 21,600,000,000 microseconds, and `wraps` is set.
SelectedTimeWindow readWindow(const AtomicCondition& c) {
  SelectedTimeWindow w;
  w.startHour = c.getInputValue<std::int64_t>("startHour").value_or(0);
  w.startMinute = c.getInputValue<std::int64_t>("startMinute").value_or(0);
  w.endHour = c.getInputValue<std::int64_t>("endHour").value_or(23);
  w.endMinute = c.getInputValue<std::int64_t>("endMinute").value_or(59);
  w.weekdays = weekdayList(weekdaysText(c));
  w.startOffset = (hours(w.startHour) + minutes(w.startMinute)).count();
  w.endOffset = (hours(w.endHour) + minutes(w.endMinute)).count();
  // Days 1 to 7 use bits 1 to 7, which just fit the eight-bit field; bit 0 stays clear. Monday to
  // Friday gives 2+4+8+16+32 = 62.
  for (const int d : w.weekdays) w.dayBits = static_cast<std::uint8_t>(w.dayBits | (1U << d));
  // The minutes decide when the hours are equal, so 22:30 to 22:15 runs past midnight too. Equal
  // start and end do not wrap: that window is the single instant.
  w.wraps = w.endHour < w.startHour || (w.endHour == w.startHour && w.endMinute < w.startMinute);
  return w;
}

// Market hours, or a daily schedule that is given: not one window for every day.
bool readsCalendar(const AtomicCondition& c) {
  if (c.getInputValue<std::string>("calendarMode").value_or("custom") == "market") return true;
  // Only the exact text "false" asks for a daily schedule; with an absent or empty schedule the
  // condition still falls back to the uniform window.
  if (c.getInputValue<std::string>("sameEveryDay").value_or("true") != "false") return false;
  const auto schedule = c.getInputValue<std::string>("dailySchedule");
  return schedule && !schedule->empty();
}

// The window's ends lie at midnight plus their offsets, and `t` at midnight plus its time of day,
// so the window compares times of day. A UTC time's day and weekday come from plain division; a
// local one's from the zone's rules.
bool uniformWindow(const SelectedTimeWindow& w, const DateTime& t) {
  constexpr std::int64_t kDayUs = 86'400'000'000LL;
  // With no listed day nothing can match, so the time need not be split at all.
  if (w.dayBits == 0) return false;
  std::int64_t timeOfDay = 0;
  int weekday = 0;
  if (t.isUtc()) {
    const std::int64_t us = t.microsecondsSinceEpoch();
    // Rounds down for times before 1970 as well, where plain division would round towards zero.
    // One microsecond before the epoch gives day -1 and a time of day of 86,399,999,999, not a
    // negative one.
    const std::int64_t day = us >= 0 ? us / kDayUs : -((-us + kDayUs - 1) / kDayUs);
    timeOfDay = us - day * kDayUs;
    // Day 0 gives 3 and so weekday 4, Thursday. The remainder can be negative in C++: day -4 gives
    // -1, is raised to 6 and becomes weekday 7, Sunday.
    const std::int64_t shifted = (day + 3) % 7;
    weekday = static_cast<int>(shifted < 0 ? shifted + 7 : shifted) + 1;  // 1970-01-01 was a Thursday
  } else {
    const CalendarFields f = t.fields();
    timeOfDay = (hours(f.hour) + minutes(f.minute) + seconds(f.second) + milliseconds(f.millisecond) +
                 Duration(f.microsecond))
                    .count();
    weekday = f.weekday;
  }
  const auto listed = [&](int d) { return ((w.dayBits >> d) & 1U) != 0; };
  // Both ends are included to the microsecond: a window ending at 17:00 admits 17:00:00 and
  // refuses 17:00:01.
  if (!w.wraps) return timeOfDay >= w.startOffset && timeOfDay <= w.endOffset && listed(weekday);
  // The part after midnight belongs to the day on which the window opened. With 22:00 to 06:00 and
  // only Friday listed, Saturday 03:00 asks for Friday and is met, while Friday 03:00 asks for
  // Thursday and is not. Monday looks back to Sunday, day 7.
  if (timeOfDay >= w.startOffset - kDayUs && timeOfDay <= w.endOffset) return listed(weekday == 1 ? 7 : weekday - 1);
  if (timeOfDay >= w.startOffset && timeOfDay <= w.endOffset + kDayUs) return listed(weekday);
  return false;
}

using TimeTest = bool (*)(const TimeCondition& c, EvaluatingIds& ids, std::int64_t index);
using TimeDefaults = std::vector<InputAtomicCondition> (*)();

bool isInSelectedTime(const TimeCondition& c, EvaluatingIds&, std::int64_t index) {
  const CandlesFeed& f = c.engine().candlesFeed();
  if (!inFeed(f, index)) return false;
  const DateTime t = f[index].openTime();
  // Asked at every candle of a replay: the window was read when the condition was built.
  if (const SelectedTimeWindow* window = c.selectedWindow()) return uniformWindow(*window, t);
  // The calendar and schedule branches ask the same questions as readsCalendar, whose yes left the
  // stored window empty. A change to what counts as a calendar has to be made in both places.
  if (c.getInputValue<std::string>("calendarMode").value_or("custom") == "market") {
    const auto calendar = marketCalendarFromString(c.getInputValue<std::string>("marketCalendar").value_or("gold"));
    return MarketScheduleEvaluator::isMarketOpen(t, calendar, c.engine().epic());
  }
  if (c.getInputValue<std::string>("sameEveryDay").value_or("true") == "false") {
    const auto schedule = c.getInputValue<std::string>("dailySchedule");
    if (schedule && !schedule->empty()) {
      return MarketScheduleEvaluator::isScheduleOpen(t, MarketScheduleEvaluator::parseDailySchedule(*schedule));
    }
  }
  return uniformWindow(readWindow(c), t);
}

// The candle's own open time, so that a replay answers as the live run did.
bool isTimeOfDay(const TimeCondition& c, EvaluatingIds&, std::int64_t index) {
  const auto hour = c.getInputValue<std::int64_t>("hour");
  const auto minute = c.getInputValue<std::int64_t>("minute");
  const CandlesFeed& f = c.engine().candlesFeed();
  if (!hour || !minute || !inFeed(f, index)) return false;
  // Matches the minute in which the candle opened, not a time inside it: hourly candles opening on
  // the hour never meet 09:30.
  const CalendarFields fields = f[index].openTime().fields();
  return fields.hour == *hour && fields.minute == *minute;
}

bool secondsBeforeClose(const TimeCondition& c, EvaluatingIds&, std::int64_t index) {
  const auto secs = c.getInputValue<std::int64_t>("seconds");
  const CandlesFeed& f = c.engine().candlesFeed();
  if (!secs || !inFeed(f, index)) return false;
  const std::int64_t close = f[index].closeTime().millisecondsSinceEpoch();
  // Strictly later, and with no upper end. For a close at 10:00:00 and 30 seconds, 09:59:30.000 is
  // not met, 09:59:30.001 is, and so is any moment after the close. With 0 seconds the close
  // itself is not enough.
  return c.engine().decisionTime().millisecondsSinceEpoch() > close - *secs * 1000;
}

bool timePassedOrComposite(const TimeCondition& c, EvaluatingIds& ids, std::int64_t index) {
  const auto category = c.getInputValue<ReasonCategory>("category");
  const auto reason = c.getInputValue<std::string>("reason");
  const auto composite = c.getInputValue<std::string>("logicalStrategyName");
  if (!category || !reason || !composite) return false;
  // The lookup comes before the time test, so a composite that is not found leaves the condition
  // unmet even when the time has passed.
  const CompositeCondition* found = c.engine().getCompositeCondition(*category, *composite, *reason, std::nullopt);
  if (found == nullptr) return false;
  // Only the inputs go to the inner test: shift, windows and inversion are this condition's own
  // and were applied once already.
  AtomicConditionSettings inner;
  inner.inputs = c.inputs();
  const CandleXTimePassed passed(c.engine(), std::move(inner));
  // Time is asked first, which spares the composite's evaluation once the share has passed.
  if (passed.passedAt(index)) return true;
  return found->checkAt(index, &ids, nullptr);
}

// The weekly close of gold is Friday 17:00 in New York; the two minutes before it.
bool goldMarketIsClosed(const TimeCondition& c, EvaluatingIds&, std::int64_t index) {
  const CandlesFeed& f = c.engine().candlesFeed();
  if (!inFeed(f, index)) return false;
  const CalendarFields ny = newYorkClock(f[index].openTime()).fields();
  // The candle has to open in those two minutes: a one-minute candle of 16:58 or 16:59 qualifies,
  // a five-minute candle of 16:55 does not.
  return ny.weekday == 5 && ny.hour == 16 && ny.minute >= 58;
}

std::vector<InputAtomicCondition> selectedTimeDefaults() {
  return {timeInput("calendarMode", InputType::string, std::string("custom")),
          timeInput("sameEveryDay", InputType::string, std::string("true")),
          timeInput("marketCalendar", InputType::string, std::string("gold")),
          timeInput("dailySchedule", InputType::string, std::string()),
          timeInput("startHour", InputType::integer, std::int64_t{0}),
          timeInput("startMinute", InputType::integer, std::int64_t{0}),
          timeInput("endHour", InputType::integer, std::int64_t{23}),
          timeInput("endMinute", InputType::integer, std::int64_t{59}),
          timeInput("weekdays", InputType::string, std::string("1,2,3,4,5"))};
}
std::vector<InputAtomicCondition> timeOfDayDefaults() {
  return {timeInput("hour", InputType::integer, std::int64_t{9}), timeInput("minute", InputType::integer, std::int64_t{0})};
}
std::vector<InputAtomicCondition> secondsDefaults() { return {timeInput("seconds", InputType::integer, std::int64_t{0})}; }
// "value" has to keep this name: the inputs are copied whole into a CandleXTimePassed, which reads
// its fraction from it.
std::vector<InputAtomicCondition> orCompositeDefaults() {
  return {timeInput("value", InputType::double_, 0.5), timeInput("category", InputType::reasonCategory, std::string("buy")),
          timeInput("reason", InputType::string, std::string("reason")),
          timeInput("logicalStrategyName", InputType::string, std::string("logicalStrategyName"))};
}
std::vector<InputAtomicCondition> noTimeInputs() { return {}; }

}  // namespace

// Declared outside the anonymous namespace because the header names it for TimeCondition.
struct TimeConditionKind {
  std::string_view name;
  TimeTest test;
  TimeDefaults defaults;
};

namespace {

const TimeConditionKind kTimeKinds[] = {
    {"IsInSelectedTime", isInSelectedTime, selectedTimeDefaults},
    {"IsTimeOfDay", isTimeOfDay, timeOfDayDefaults},
    {"CandleXSecondsBeforeClose", secondsBeforeClose, secondsDefaults},
    {"CandleXTimePassedOrLogicalStrategy", timePassedOrComposite, orCompositeDefaults},
    {"GoldMarketIsClosed", goldMarketIsClosed, noTimeInputs},
};

// Written by hand, since CandleXTimePassed has no row in kTimeKinds. A new row needs its name here
// too, or timeConditionNames() will not report it.
constexpr std::array<std::string_view, 6> kTimeNames{"CandleXTimePassed",  "IsInSelectedTime",
                                                 "IsTimeOfDay",        "CandleXSecondsBeforeClose",
                                                 "CandleXTimePassedOrLogicalStrategy", "GoldMarketIsClosed"};

}  // namespace

CandleXTimePassed::CandleXTimePassed(ConditionEngine& engine, AtomicConditionSettings settings)
    : AtomicCondition("CandleXTimePassed", engine, std::move(settings)) {}

std::vector<InputAtomicCondition> CandleXTimePassed::createDefaultInputs() const {
  InputAtomicCondition value = timeInput("value", InputType::double_, 1.0);
  value.minValue = 0.0;
  value.maxValue = 1.0;
  return {value};
}

bool CandleXTimePassed::passedAt(std::int64_t index) const {
  const std::optional<double> fraction = getInputValue<double>("value");
  const CandlesFeed& f = feed();
  if (!fraction || !std::isfinite(*fraction) || !inFeed(f, index)) return false;
  const Candle& candle = f[index];
  const auto open = static_cast<double>(candle.openTime().millisecondsSinceEpoch());
  const auto close = static_cast<double>(candle.closeTime().millisecondsSinceEpoch());
  const double threshold = open + (close - open) * *fraction;
  return static_cast<double>(engine().decisionTime().millisecondsSinceEpoch()) >= threshold;
}

bool CandleXTimePassed::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  return passedAt(index);
}

TimeCondition::TimeCondition(const TimeConditionKind& kind, ConditionEngine& engine, AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)), kind_(&kind) {
  // The base already holds the inputs at this point, so they can be read through *this.
  if (kind.test == isInSelectedTime && !readsCalendar(*this)) window_ = readWindow(*this);
}

std::string_view TimeCondition::className() const { return kind_->name; }

std::vector<InputAtomicCondition> TimeCondition::createDefaultInputs() const { return kind_->defaults(); }

bool TimeCondition::testReadsCandlesOnly() const {
  // The tests are told apart by function address. A new kind counts as reading more than candles
  // until it is added here.
  return kind_->test == isInSelectedTime || kind_->test == isTimeOfDay || kind_->test == goldMarketIsClosed;
}

bool TimeCondition::performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade*) const {
  return kind_->test(*this, ids, index);
}

std::span<const std::string_view> timeConditionNames() { return kTimeNames; }

std::unique_ptr<AtomicCondition> makeTimeCondition(std::string_view className, ConditionEngine& engine,
                                                   AtomicConditionSettings settings) {
  // Has to come before the table lookup, which has no row for this name.
  if (className == "CandleXTimePassed") return std::make_unique<CandleXTimePassed>(engine, std::move(settings));
  return makeFromKindTable<TimeCondition>(kTimeKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
