#pragma once

// The rules behind the atomic parameters dialog and its dedicated editors: which editor a condition
// gets, what text each generic input shows and how an edit is written, the time slot's params
// (custom window, per-day schedule or market calendar), the random chance, the position-state choice
// and the candle-progress durations. Every update takes the current value and answers a new one;
// the given value is never changed.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/conditions/input_atomic_condition.h"
#include "domain/conditions/market_schedule.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/condition_params.h"
#include "domain/models/deal_enums.h"

namespace zedevid {

// ---- Which editor ----

enum class AtomicEditorKind { timeSlot, dealDirection, random, compositeReference, generic };

// `liveKind`: the name of the condition the engine builds for the row (a reference to a reason or
// composite becomes "CompositeConditionIsMet"); `rowName`: the stored name.
AtomicEditorKind atomicEditorFor(std::string_view liveKind, std::string_view rowName);
// Whether the input "value" of this condition gets the candle progress editor.
bool usesCandleTimeEditor(std::string_view liveKind, std::string_view rowName);

// ---- Generic inputs ----

// The stored text under the input's name, else the input's default as text.
std::string inputCurrentText(const InputAtomicCondition& input, const std::optional<ConditionParams>& params);
// The row with `key` set to `text` (as typed: nothing is trimmed, checked or removed).
AtomicConditionsString withParam(const AtomicConditionsString& row, const std::string& key, const std::string& text);
// The label field: trimmed; an empty text removes the custom label.
AtomicConditionsString withCustomLabel(const AtomicConditionsString& row, std::string_view typed);
// The custom label when set and not empty, else the localised name with the params.
std::string atomicConditionLabel(const AtomicConditionsString& row, Language language);
// The part after the last ".", as drop-downs of enumerations select it ("ReasonCategory.sell" -> "sell").
std::string enumValueName(std::string_view text);
// A number as stored: shortest text that reads back the same, always with a fraction ("0.5", "1.0").
std::string storedNumberText(double value);

// ---- Time slot ----

struct TimeSlotView {
  bool marketMode = false;
  MarketCalendar calendar = MarketCalendar::gold;
  bool sameEveryDay = true;
  int startHour = 0;
  int startMinute = 0;
  int endHour = 23;
  int endMinute = 59;
  std::set<int> weekdays;
  DailySchedule daily;
};

TimeSlotView readTimeSlot(const ConditionParams& params);
// The calendars in the order the selector lists them, with their titles and hours.
inline constexpr MarketCalendar kMarketCalendars[] = {MarketCalendar::gold,       MarketCalendar::forex,
                                                      MarketCalendar::crypto,     MarketCalendar::usEquities,
                                                      MarketCalendar::euIndices,  MarketCalendar::currentMarket};
std::string marketCalendarTitle(MarketCalendar calendar, Language language);
std::string marketCalendarDescription(MarketCalendar calendar, Language language);
// End before start: the window runs past midnight. Equal ends do not.
bool crossesMidnight(int startHour, int startMinute, int endHour, int endMinute);

namespace time_slot {
ConditionParams setMode(const ConditionParams& params, bool market);
ConditionParams setMarketCalendar(const ConditionParams& params, MarketCalendar calendar);
// Turning the per-day form on seeds the schedule from the uniform keys when none is stored.
ConditionParams toggleSameEveryDay(const ConditionParams& params, bool same);
// The last selected day stays selected.
ConditionParams toggleWeekday(const ConditionParams& params, int day);
ConditionParams setPresetWeekdays(const ConditionParams& params, const std::vector<int>& days);
ConditionParams updateStartTime(const ConditionParams& params, int hour, int minute);
ConditionParams updateEndTime(const ConditionParams& params, int hour, int minute);
ConditionParams updateDailyDay(const ConditionParams& params, int day, const DayTimeRange& range);
// Every day takes the day's times and keeps its own flag; none when the day has no entry.
std::optional<ConditionParams> copyTimeToAllDays(const ConditionParams& params, int day);
}  // namespace time_slot

// ---- Random chance ----

// The chance clamped to 0..1 and rounded to whole percents, written under "ratio"; other params stay.
AtomicConditionsString withRatio(const AtomicConditionsString& row, double ratio);

struct SimulatedRoll {
  bool passed = false;
  double roll = 0;  // percent, 0 up to 100
  bool operator==(const SimulatedRoll&) const = default;
};
// `draw` is a uniform number in [0, 1).
SimulatedRoll simulateRoll(double ratio, double draw);
std::string rollResultText(const SimulatedRoll& roll, Language language);

// ---- Position state ----

// NO_DEAL -> "CurrentDealDirectionIsNone" without params; BUY / SELL -> "CurrentDealDirectionIs"
// with "direction". Label, inversion and the window stay.
AtomicConditionsString withDealDirection(const AtomicConditionsString& row, DealDirection direction);

// ---- Candle progress ----

// Whole hours ("1h"), else whole minutes ("15m"), else seconds ("59s").
std::string candleTimeframeText(std::int64_t seconds);
// The offset into a candle of `seconds` at `ratio` (clamped): "7m 30s", "120m", "45s", "0s".
std::string candleOffsetText(std::int64_t seconds, double ratio);
// The slider's value as reported: rounded to two decimals.
double roundToHundredths(double value);

}  // namespace zedevid
