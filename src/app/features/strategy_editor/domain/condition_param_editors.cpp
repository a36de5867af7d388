/*
 * Reads a condition row's text params into typed values for editing, and turns each edit into a
 * fresh row or params map for the caller to keep. Row edits take the row's fields, change a few
 * and build a new row from them; time slot edits copy the map and overwrite single keys.
 * readTimeSlot is the centre of the time slot part: it supplies the defaults, and the weekday and
 * per-day edits start from its result before writing text back. Nothing is shared between calls,
 * so they need no order beyond passing each result on to the next edit.
 */
#include "app/features/strategy_editor/domain/condition_param_editors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

bool peOneOf(std::string_view value, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

// The fallback stands in for a missing key only; a stored empty text is returned as it is.
std::string peText(const ConditionParams& params, std::string_view key, std::string_view fallback) {
  const std::string* found = params.find(key);
  return found ? *found : std::string(fallback);
}

// A missing key and a text that is not a whole number both give the fallback. The range is not
// checked here, so a stored hour of 30 comes back as 30.
int peWholeOr(const ConditionParams& params, std::string_view key, int fallback) {
  const std::string* found = params.find(key);
  if (!found) return fallback;
  const auto value = tryParseInt(*found);
  return value ? static_cast<int>(*value) : fallback;
}

// Keeps the given order and any duplicates. An empty list gives an empty text, which readTimeSlot
// reads as no weekdays, not as its default days.
std::string peJoinDays(const std::vector<int>& days) {
  std::string out;
  for (const int day : days) {
    if (!out.empty()) out += ',';
    out += std::to_string(day);
  }
  return out;
}

// Any language other than French and Russian gets the English text.
const char* pePick(Language l, const char* en, const char* fr, const char* ru) {
  return l == Language::fr ? fr : l == Language::ru ? ru : en;
}

}  // namespace

// The first matching group wins, and within a group either name is enough. A live kind
// "CompositeConditionIsMet" with the row name "RandomCondition" therefore gets the random editor.
// The time slot is recognised by its live kind alone.
AtomicEditorKind atomicEditorFor(std::string_view liveKind, std::string_view rowName) {
  if (liveKind == "IsInSelectedTime") return AtomicEditorKind::timeSlot;
  if (peOneOf(liveKind, {"CurrentDealDirectionIs", "DealDirectionIsNoDeal", "CurrentDealDirectionIsNone",
                       "CurrentDealDirectionIsSell", "CurrentDealDirectionIsBuy"}) ||
      peOneOf(rowName, {"CurrentDealDirectionIsNone", "CurrentDealDirectionIs", "CurrentDealDirectionIsBuy",
                      "CurrentDealDirectionIsSell"})) {
    return AtomicEditorKind::dealDirection;
  }
  if (liveKind == "RandomCondition" || rowName == "RandomCondition") return AtomicEditorKind::random;
  if (peOneOf(liveKind, {"CompositeConditionIsMet", "LogicalStrategyIsMet"}) ||
      peOneOf(rowName, {"CompositeConditionIsMet", "CompositeConditions", "Composite", "LogicalStrategyIsMet"})) {
    return AtomicEditorKind::compositeReference;
  }
  return AtomicEditorKind::generic;
}

bool usesCandleTimeEditor(std::string_view liveKind, std::string_view rowName) {
  return peOneOf(liveKind, {"CandleXTimePassed", "CandleXTimePassedOrLogicalStrategy"}) ||
         peOneOf(rowName, {"CandleXTimePassed", "CandleXTimePassedOrLogicalStrategy"});
}

std::string inputCurrentText(const InputAtomicCondition& input, const std::optional<ConditionParams>& params) {
  // Presence decides, not content: a stored empty text is shown empty, so a field the user has
  // cleared does not jump back to the default.
  if (params) {
    if (const std::string* stored = params->find(input.title)) return *stored;
  }
  return inputValueText(input.value);
}

AtomicConditionsString withParam(const AtomicConditionsString& row, const std::string& key, const std::string& value) {
  // A row without params starts from an empty map, so its first edit stores just this key.
  ConditionParams params = row.params().value_or(ConditionParams());
  params.set(key, value);
  AtomicConditionsString::Fields f = row.fields();
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

AtomicConditionsString withCustomLabel(const AtomicConditionsString& row, std::string_view typed) {
  AtomicConditionsString::Fields f = row.fields();
  const std::string_view trimmed = trim(typed);
  if (trimmed.empty()) {
    f.customLabel.reset();
  } else {
    f.customLabel = std::string(trimmed);
  }
  return AtomicConditionsString(std::move(f));
}

std::string atomicConditionLabel(const AtomicConditionsString& row, Language language) {
  // An empty label counts as no label, in line with withCustomLabel, which removes it instead of
  // storing an empty text.
  if (row.customLabel() && !row.customLabel()->empty()) return *row.customLabel();
  return getLocalizedConditionName(row.name(), row.params() ? &*row.params() : nullptr, language);
}

std::string enumValueName(std::string_view value) {
  // The last dot counts: "a.b.c" gives "c", and a text without a dot comes back whole.
  const auto dot = value.rfind('.');
  return std::string(dot == std::string_view::npos ? value : value.substr(dot + 1));
}

std::string storedNumberText(double value) { return formatDouble(value); }

// ---- Time slot ----

TimeSlotView readTimeSlot(const ConditionParams& params) {
  TimeSlotView v;
  v.marketMode = peText(params, "calendarMode", "custom") == "market";
  v.calendar = marketCalendarFromString(peText(params, "marketCalendar", "gold"));
  // Only the exact text "false" selects the per-day form; any other stored text leaves the same
  // hours for every day.
  v.sameEveryDay = peText(params, "sameEveryDay", "true") != "false";
  v.startHour = peWholeOr(params, "startHour", 0);
  v.startMinute = peWholeOr(params, "startMinute", 0);
  v.endHour = peWholeOr(params, "endHour", 23);
  v.endMinute = peWholeOr(params, "endMinute", 59);
  const std::string days = peText(params, "weekdays", "1,2,3,4,5");
  for (const std::string& piece : split(days, ",")) {
    // A piece that is not a number becomes 0 and falls out with the range check. The set sorts and
    // removes repeats, so "5, 1,x,9,5" gives days 1 and 5.
    const auto day = tryParseInt(trim(piece)).value_or(0);
    if (day >= 1 && day <= 7) v.weekdays.insert(static_cast<int>(day));
  }
  const std::string daily = peText(params, "dailySchedule", "");
  if (!daily.empty()) {
    v.daily = MarketScheduleEvaluator::parseDailySchedule(daily);
  } else {
    // Without a stored schedule all seven days get the uniform window, enabled when they are among
    // the selected weekdays. This has to come after the hours and weekdays are read, and it is
    // what toggleSameEveryDay stores as the first schedule.
    for (int day = 1; day <= 7; ++day) {
      v.daily[day] = DayTimeRange{v.weekdays.contains(day), v.startHour, v.startMinute, v.endHour, v.endMinute};
    }
  }
  return v;
}

std::string marketCalendarTitle(MarketCalendar calendar, Language l) {
  switch (calendar) {
    case MarketCalendar::gold: return pePick(l, "Gold (XAU/USD)", "Or (XAU/USD)", "Золото (XAU/USD)");
    case MarketCalendar::forex: return pePick(l, "Forex (24/5)", "Forex (24/5)", "Форекс (24/5)");
    case MarketCalendar::crypto: return pePick(l, "Crypto (24/7)", "Crypto (24/7)", "Криптовалюты (24/7)");
    case MarketCalendar::usEquities:
      return pePick(l, "US Equities (NYSE / NASDAQ)", "Actions américaines (NYSE / NASDAQ)", "Акции США (NYSE / NASDAQ)");
    case MarketCalendar::euIndices:
      return pePick(l, "European Indices (DAX, CAC)", "Indices européens (DAX, CAC)", "Европейские индексы (DAX, CAC)");
    case MarketCalendar::currentMarket:
      return pePick(l, "Current Chart Market", "Marché du graphique actuel", "Текущий рынок на графике");
  }
  // Reached only by a value outside the cases above, which then has an empty title.
  return {};
}

std::string marketCalendarDescription(MarketCalendar calendar, Language l) {
  switch (calendar) {
    case MarketCalendar::gold:
      return pePick(l, "Sun 22:00 - Fri 21:00 UTC (daily 21-22h maintenance break)",
                  "Dim 22:00 - Ven 21:00 UTC (pause de maintenance quotidienne 21h-22h)",
                  "Вс 22:00 – Пт 21:00 UTC (ежедневный тех. перерыв 21:00–22:00)");
    case MarketCalendar::forex:
      return pePick(l, "Sun 21/22:00 - Fri 21/22:00 UTC (continuous 24/5)",
                  "Dim 21/22:00 - Ven 21/22:00 UTC (en continu 24/5)",
                  "Вс 21/22:00 – Пт 21/22:00 UTC (круглосуточно 24/5)");
    case MarketCalendar::crypto:
      return pePick(l, "Open 24/7 non-stop, all days", "Ouvert 24/7 sans interruption, tous les jours",
                  "Открыт 24/7 без перерывов, каждый день");
    case MarketCalendar::usEquities:
      return pePick(l, "Mon - Fri 09:30 - 16:00 US Eastern (Regular Trading Hours)",
                  "Lun - Ven 09:30 - 16:00 heure de l'Est des États-Unis (heures régulières de trading)",
                  "Пн – Пт 09:30 – 16:00 US Eastern (основная торговая сессия)");
    case MarketCalendar::euIndices:
      return pePick(l, "Mon - Fri 08:00 - 21:00 CET", "Lun - Ven 08:00 - 21:00 CET", "Пн – Пт 08:00 – 21:00 CET");
    case MarketCalendar::currentMarket:
      return pePick(l, "Automatically adapts to the current chart instrument",
                  "S'adapte automatiquement à l'instrument du graphique actuel",
                  "Автоматически подстраивается под инструмент текущего графика");
  }
  return {};
}

bool crossesMidnight(int startHour, int startMinute, int endHour, int endMinute) {
  // 22:00 to 06:00 crosses, and so does 10:30 to 10:15; 10:30 to 10:30 does not.
  return endHour < startHour || (endHour == startHour && endMinute < startMinute);
}

namespace time_slot {

ConditionParams setMode(const ConditionParams& params, bool market) {
  ConditionParams out = params;
  // The custom hours, the weekdays and the chosen calendar stay stored, so switching back finds
  // them again.
  out.set("calendarMode", market ? "market" : "custom");
  return out;
}

ConditionParams setMarketCalendar(const ConditionParams& params, MarketCalendar calendar) {
  ConditionParams out = params;
  // readTimeSlot turns this name back with marketCalendarFromString, so the two functions must
  // agree on the spelling.
  out.set("marketCalendar", std::string(marketCalendarName(calendar)));
  return out;
}

ConditionParams toggleSameEveryDay(const ConditionParams& params, bool same) {
  ConditionParams out = params;
  out.set("sameEveryDay", same ? "true" : "false");
  const std::string* daily = params.find("dailySchedule");
  // A schedule already stored is kept, so per-day edits survive switching the form off and on.
  // Once seeded, later changes to the uniform hours or weekdays no longer reach the schedule.
  if (!same && (!daily || daily->empty())) {
    out.set("dailySchedule", MarketScheduleEvaluator::encodeDailySchedule(readTimeSlot(params).daily));
  }
  return out;
}

ConditionParams toggleWeekday(const ConditionParams& params, int day) {
  // Starts from the parsed days, so unreadable or out-of-range pieces in the stored text are gone
  // after the toggle. With days 1 and 5 selected, toggling 3 writes "1,3,5"; with only 3 selected,
  // toggling 3 writes "3" again.
  std::set<int> days = readTimeSlot(params).weekdays;
  if (!days.contains(day)) {
    days.insert(day);
  } else if (days.size() > 1) {
    days.erase(day);
  }
  ConditionParams out = params;
  out.set("weekdays", peJoinDays(std::vector<int>(days.begin(), days.end())));
  return out;
}

ConditionParams setPresetWeekdays(const ConditionParams& params, const std::vector<int>& days) {
  ConditionParams out = params;
  // Replaces the whole selection, in the order given.
  out.set("weekdays", peJoinDays(days));
  return out;
}

ConditionParams updateStartTime(const ConditionParams& params, int hour, int minute) {
  ConditionParams out = params;
  // Only the uniform start is written; it is not compared with the end, since an end before the
  // start means a window past midnight.
  out.set("startHour", std::to_string(hour));
  out.set("startMinute", std::to_string(minute));
  return out;
}

ConditionParams updateEndTime(const ConditionParams& params, int hour, int minute) {
  ConditionParams out = params;
  out.set("endHour", std::to_string(hour));
  out.set("endMinute", std::to_string(minute));
  return out;
}

ConditionParams updateDailyDay(const ConditionParams& params, int day, const DayTimeRange& range) {
  // When no schedule is stored yet this one is built from the uniform keys, so the first edit of
  // one day also fixes the other six at their present times.
  DailySchedule schedule = readTimeSlot(params).daily;
  schedule[day] = range;
  ConditionParams out = params;
  out.set("dailySchedule", MarketScheduleEvaluator::encodeDailySchedule(schedule));
  return out;
}

std::optional<ConditionParams> copyTimeToAllDays(const ConditionParams& params, int day) {
  DailySchedule schedule = readTimeSlot(params).daily;
  const auto source = schedule.find(day);
  // Happens for a day outside 1 to 7, or one that a stored schedule leaves out; the built schedule
  // has all seven.
  if (source == schedule.end()) return std::nullopt;
  // Copied out because the loop below writes to the same map, including the source day's own
  // entry.
  const DayTimeRange from = source->second;
  for (int d = 1; d <= 7; ++d) {
    const auto own = schedule.find(d);
    // A day without an entry is added as enabled. If the source day runs 08:00 to 17:00 and day 6
    // is disabled, day 6 takes those times and stays disabled.
    const bool enabled = own == schedule.end() ? true : own->second.enabled;
    schedule[d] = DayTimeRange{enabled, from.startHour, from.startMinute, from.endHour, from.endMinute};
  }
  ConditionParams out = params;
  out.set("dailySchedule", MarketScheduleEvaluator::encodeDailySchedule(schedule));
  return out;
}

}  // namespace time_slot

// ---- Random chance ----

AtomicConditionsString withRatio(const AtomicConditionsString& row, double ratio) {
  // NaN is replaced first, because clamp would let it through. A ratio of 0.337 then becomes 34
  // percent and is stored as "0.34".
  const double clamped = std::clamp(std::isnan(ratio) ? 0.5 : ratio, 0.0, 1.0);
  const double percent = std::round(clamped * 100.0);
  return withParam(row, "ratio", storedNumberText(percent / 100.0));
}

SimulatedRoll simulateRoll(double ratio, double draw) {
  const double roll = draw * 100.0;
  // The comparison is strict: a ratio of 0 never passes, and a ratio of 1 passes for every draw
  // below 1. A draw of 0.5 against a ratio of 0.5 fails.
  return {roll / 100.0 < ratio, roll};
}

std::string rollResultText(const SimulatedRoll& roll, Language l) {
  // The rounding is for display only. A roll of 49.96 against a ratio of 0.5 shows as 50.0 and
  // still passes, because the outcome was settled on the unrounded number.
  const std::string x = toStringAsFixed(roll.roll, 1);
  if (roll.passed) {
    return pePick(l, "Rolled ", "Tirage ", "Выпало ") + x +
           pePick(l, "% -> Passed (Condition would trigger)", "% -> Réussi (la condition se déclencherait)",
                "% -> Пройдено (условие сработало бы)");
  }
  return pePick(l, "Rolled ", "Tirage ", "Выпало ") + x +
         pePick(l, "% -> Failed (Did not trigger)", "% -> Échoué (ne s'est pas déclenchée)",
              "% -> Не пройдено (не сработало)");
}

// ---- Position state ----

AtomicConditionsString withDealDirection(const AtomicConditionsString& row, DealDirection direction) {
  AtomicConditionsString::Fields f = row.fields();
  // Name and params change together, and the old params are replaced as a whole, so no direction
  // is left behind on the no-deal form. atomicEditorFor knows both names written here, so the row
  // keeps this editor after the change.
  if (direction == DealDirection::NO_DEAL) {
    f.name = "CurrentDealDirectionIsNone";
    f.params = ConditionParams();
  } else {
    f.name = "CurrentDealDirectionIs";
    f.params = ConditionParams{{"direction", direction == DealDirection::BUY ? "BUY" : "SELL"}};
  }
  return AtomicConditionsString(std::move(f));
}

// ---- Candle progress ----

std::string candleTimeframeText(std::int64_t seconds) {
  // The remainder is dropped: 5400 seconds gives "1h" and 90 gives "1m".
  if (seconds >= 3600) return std::to_string(seconds / 3600) + "h";
  if (seconds >= 60) return std::to_string(seconds / 60) + "m";
  return std::to_string(seconds) + "s";
}

std::string candleOffsetText(std::int64_t seconds, double ratio) {
  const double v = std::clamp(ratio, 0.0, 1.0);
  // Rounded to whole seconds before the split, so the seconds part never shows 60: an offset of
  // 119.6 becomes 120 and reads "2m". Hours are not split off, so half of 14400 reads "120m".
  const auto s = static_cast<std::int64_t>(std::round(static_cast<double>(seconds) * v));
  const std::int64_t m = s / 60;
  const std::int64_t r = s % 60;
  if (m == 0) return std::to_string(r) + "s";
  if (r == 0) return std::to_string(m) + "m";
  return std::to_string(m) + "m " + std::to_string(r) + "s";
}

double roundToHundredths(double value) {
  // Going through the decimal text gives the number that text stands for, so 0.3333 becomes 0.33.
  // If the text cannot be read back, the value is returned unrounded.
  return tryParseDouble(toStringAsFixed(value, 2)).value_or(value);
}

}  // namespace zedevid
