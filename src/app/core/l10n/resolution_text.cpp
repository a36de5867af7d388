/*
 * Writes a candle period as a number and a unit word that agrees with it in the chosen language.
 * The switch fixes the count and the unit for each period, and `counted` asks the shared plural
 * rule for the category and picks the word. A value the switch does not handle falls back to the
 * short label.
 */
#include "app/core/l10n/resolution_text.h"

namespace zedevid {

namespace {

// The unit in each language, by count: one, few (Russian 2-4), many.
struct Unit {
  Tr one;
  Tr few;
  Tr many;
};

// Each group is one form in the order English, French, Russian; the strings are matched by
// position, so swapping two shows the wrong language without a compile error.
constexpr Unit kSecond{{"second", "seconde", "секунда"}, {"seconds", "secondes", "секунды"}, {"seconds", "secondes", "секунд"}};
constexpr Unit kMinute{{"min", "min", "мин"}, {"min", "min", "мин"}, {"min", "min", "мин"}};
constexpr Unit kHour{{"hour", "heure", "час"}, {"hours", "heures", "часа"}, {"hours", "heures", "часов"}};
constexpr Unit kDay{{"day", "jour", "день"}, {"days", "jours", "дня"}, {"days", "jours", "дней"}};
constexpr Unit kWeek{{"week", "semaine", "неделя"}, {"weeks", "semaines", "недели"}, {"weeks", "semaines", "недель"}};
constexpr Unit kMonth{{"month", "mois", "месяц"}, {"months", "mois", "месяца"}, {"months", "mois", "месяцев"}};

std::string counted(int count, const Unit& unit, Language language) {
  const PluralCategory category = pluralCategory(language, count);
  // English and French report `other` for counts above one, which lands on `many`; `few` is
  // reached by Russian alone. Four hours in Russian take `few` and give "4 часа".
  const Tr& word = category == PluralCategory::one ? unit.one : category == PluralCategory::few ? unit.few : unit.many;
  return std::to_string(count) + " " + word.str(language);
}

}  // namespace

std::string resolutionText(Resolution resolution, Language language) {
  switch (resolution) {
    case Resolution::SECOND:
      return counted(1, kSecond, language);
    case Resolution::MINUTE:
      return counted(1, kMinute, language);
    case Resolution::MINUTE_2:
      return counted(2, kMinute, language);
    case Resolution::MINUTE_3:
      return counted(3, kMinute, language);
    case Resolution::MINUTE_5:
      return counted(5, kMinute, language);
    case Resolution::MINUTE_10:
      return counted(10, kMinute, language);
    case Resolution::MINUTE_15:
      return counted(15, kMinute, language);
    case Resolution::MINUTE_30:
      return counted(30, kMinute, language);
    case Resolution::HOUR:
      return counted(1, kHour, language);
    case Resolution::HOUR_2:
      return counted(2, kHour, language);
    case Resolution::HOUR_3:
      return counted(3, kHour, language);
    case Resolution::HOUR_4:
      return counted(4, kHour, language);
    case Resolution::DAY:
      return counted(1, kDay, language);
    case Resolution::WEEK:
      return counted(1, kWeek, language);
    case Resolution::MONTH:
      return counted(1, kMonth, language);
  }
  // The switch has no default case, so compilers can warn when a new period lacks an entry.
  return std::string(shortLabel(resolution));
}

}  // namespace zedevid
