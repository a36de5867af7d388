/*
 * Turns stored condition data into what an editor shows in English, French or Russian, and typed
 * text back into numbers. Display names come from fixed cases first, then a text lookup, then a
 * friendly form built from the raw name. Random chances pass through one shared percentage
 * rounding, so the name and the frequency sentence agree. A constant table ties condition names to
 * indicators; the list offered for a target is filtered by it, and the chosen name then becomes a
 * row carrying the target's id. No state of its own is kept between calls, so the functions can be
 * called in any order.
 */
#include "app/features/strategy_editor/domain/condition_presentation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <string_view>
#include <utility>

#include "app/features/strategy_editor/domain/condition_name_texts.h"
#include "domain/conditions/atomic_condition.h"
#include "domain/conditions/atomic_condition_factory.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/models/conditions/condition_catalogue.h"

namespace zedevid {

namespace {

// The three texts of a Tr stand in the order English, French, Russian. The initialisers are
// positional, so swapping two of them still compiles and shows the wrong language.
constexpr Tr kTimePassed{"Time Passed", "Temps écoulé", "Прошедшее время"};
constexpr Tr kCandleFullTimePassed{"Candle Full Time Passed", "Temps complet de la bougie écoulé",
                                   "Полное время свечи истекло"};
constexpr Tr kTimeSlot{"Time Slot", "Créneau horaire", "Временной слот"};
constexpr Tr kCompare{"Compare", "Comparer", "Сравнить"};
// Shared by two fixed condition names and by the "NO_DEAL" and "NONE" values of the direction
// parameter, so those routes read the same.
constexpr Tr kFlat{"Position: Flat (No Open Trade)", "Position : Flat (aucune position ouverte)",
                   "Позиция: Вне рынка (нет открытых сделок)"};
constexpr Tr kBuy{"Position: Buy (Long)", "Position : Achat (Long)", "Позиция: Покупка (Long)"};
constexpr Tr kSell{"Position: Sell (Short)", "Position : Vente (Short)", "Позиция: Продажа (Short)"};
constexpr Tr kPositionState{"Position State", "État de la position", "Состояние позиции"};
// Ends with a space because the referenced name is appended directly after it. The same holds for
// kRandomPrefix and its percentage.
constexpr Tr kRefPrefix{"Ref: ", "Réf : ", "Ссылка: "};
constexpr Tr kComposite{"Composite", "Composite", "Составное"};
constexpr Tr kRandom{"Random", "Aléatoire", "Случайно"};
constexpr Tr kRandomPrefix{"Random: ", "Aléatoire : ", "Случайно: "};

// Decides where a condition is offered. A name listed here appears only for a target with that
// indicator, while an unlisted name appears only when there is no target. A catalogue condition
// that belongs to an indicator therefore needs a row here, spelled exactly as in the catalogue,
// since names are compared byte for byte. Two spellings of one prefix, such as
// "QqeModIsFirstBlueBar" and "QqemodIsFirstBlueBar", each need their own row.
const std::pair<std::string_view, IndicatorName> kConditionIndicatorMap[] = {
    {"ChandelierExitDurationIsGreaterThanXMinutes", IndicatorName::chandelierExit},
    {"CeCloseIsAbovePriceLevelOfLastSwitch", IndicatorName::chandelierExit},
    {"CeCloseIsBelowPriceLevelOfLastSwitch", IndicatorName::chandelierExit},
    {"ParabolicSarStopLossReached", IndicatorName::parabolicSar},
    {"CandleGoesThroughZlsma", IndicatorName::zlsma},
    {"SqueezeIndexIsIncreasing", IndicatorName::squeezeIndex},
    {"CandlesRatiosLowerWickIsGreaterThanUpperWick", IndicatorName::candlesRatios},
    {"CandlesRatiosUpperWickIsGreaterThanLowerWick", IndicatorName::candlesRatios},
    {"CandlesRatiosBullishBodyRatioIsGreaterThanBearishBodyRatio", IndicatorName::candlesRatios},
    {"CandlesRatiosBearishBodyRatioIsGreaterThanBullishBodyRatio", IndicatorName::candlesRatios},
    {"WickCrossedAndBodyIsBelowLowerTrend", IndicatorName::superTrend},
    {"WickCrossedAndBodyIsAboveUpperTrend", IndicatorName::superTrend},
    {"PriceReboundsFromLastBullishOrderBlock", IndicatorName::orderBlockFinder},
    {"PriceReboundsFromLastBearishOrderBlock", IndicatorName::orderBlockFinder},
    {"PivotPointChangeOfCharacterBullish", IndicatorName::pivotPointHighLow},
    {"PivotPointChangeOfCharacterBearish", IndicatorName::pivotPointHighLow},
    {"PivotPointBreakOfStructureBullish", IndicatorName::pivotPointHighLow},
    {"PivotPointBreakOfStructureBearish", IndicatorName::pivotPointHighLow},
    {"LastPivotLowIsGreaterThanPrice", IndicatorName::pivotPointHighLow},
    {"LastPivotLowIsLessThanPrice", IndicatorName::pivotPointHighLow},
    {"LastPivotHighIsLessThanPrice", IndicatorName::pivotPointHighLow},
    {"LastPivotHighIsGreaterThanPrice", IndicatorName::pivotPointHighLow},
    {"LastPivotLowContainsPartiallyCandle", IndicatorName::pivotPointHighLow},
    {"LastPivotHighContainsPartiallyCandle", IndicatorName::pivotPointHighLow},
    {"LastPivotHighBelowPriceContainsPartiallyCandle", IndicatorName::pivotPointHighLow},
    {"LastPivotLowAbovePriceContainsPartiallyCandle", IndicatorName::pivotPointHighLow},
    {"LastPivotLowIsHigherLow", IndicatorName::pivotPointHighLow},
    {"LastPivotHighIsHigherHigh", IndicatorName::pivotPointHighLow},
    {"LastPivotLowIsLowerLow", IndicatorName::pivotPointHighLow},
    {"LastPivotHighIsLowerHigh", IndicatorName::pivotPointHighLow},
    {"LastPivotHighIsNewHigh", IndicatorName::pivotPointHighLow},
    {"LastPivotLowIsNewLow", IndicatorName::pivotPointHighLow},
    {"LastPivotPointIsHigh", IndicatorName::pivotPointHighLow},
    {"LastPivotPointIsLow", IndicatorName::pivotPointHighLow},
    {"CloseIsAboveLastHighAndPrevNo", IndicatorName::pivotPointHighLow},
    {"CloseIsAboveLastHigh", IndicatorName::pivotPointHighLow},
    {"CloseIsBelowLastLowAndPrevNo", IndicatorName::pivotPointHighLow},
    {"CloseIsBelowLastLow", IndicatorName::pivotPointHighLow},
    {"CloseIsAboveLastLowerHighAndPrevNo", IndicatorName::pivotPointHighLow},
    {"CloseIsAboveLastLowerHigh", IndicatorName::pivotPointHighLow},
    {"CloseIsAboveLastHigherHighAndPrevNo", IndicatorName::pivotPointHighLow},
    {"CloseIsAboveLastHigherHigh", IndicatorName::pivotPointHighLow},
    {"CloseIsBelowLastLowerLowAndPrevNo", IndicatorName::pivotPointHighLow},
    {"CloseIsBelowLastLowerLow", IndicatorName::pivotPointHighLow},
    {"CloseIsBelowLastHigherLowAndPrevNo", IndicatorName::pivotPointHighLow},
    {"CloseIsBelowLastHigherLow", IndicatorName::pivotPointHighLow},
    {"CloseIsAboveLastHigherLow", IndicatorName::pivotPointHighLow},
    {"CloseIsBelowLastLowerHigh", IndicatorName::pivotPointHighLow},
    {"ReachedAnyPivotLowWithUltraHighVolume", IndicatorName::pivotPointHighLow},
    {"ReachedAnyPivotHighWithUltraHighVolume", IndicatorName::pivotPointHighLow},
    {"PriceIsAboveTrendLineFromHighToHigh", IndicatorName::pivotPointHighLow},
    {"PriceIsBelowTrendLineFromHighToHigh", IndicatorName::pivotPointHighLow},
    {"PriceIsAboveTrendLineFromLowToLow", IndicatorName::pivotPointHighLow},
    {"PriceIsBelowTrendLineFromLowToLow", IndicatorName::pivotPointHighLow},
    {"LastTrendLineFromHighToHighIsPositive", IndicatorName::pivotPointHighLow},
    {"LastTrendLineFromHighToHighIsNegative", IndicatorName::pivotPointHighLow},
    {"LastTrendLineFromLowToLowIsPositive", IndicatorName::pivotPointHighLow},
    {"LastTrendLineFromLowToLowIsNegative", IndicatorName::pivotPointHighLow},
    {"LastTrendLineFromHighToHighCreatedLessThanXMinutesAgo", IndicatorName::pivotPointHighLow},
    {"LastTrendLineFromLowToLowCreatedLessThanXMinutesAgo", IndicatorName::pivotPointHighLow},
    {"PriceIsAboveEqualHighsTheHighestPrice", IndicatorName::pivotPointHighLow},
    {"PriceIsBelowEqualHighsTheLowestPrice", IndicatorName::pivotPointHighLow},
    {"PriceIsAboveEqualLowsTheHighestPrice", IndicatorName::pivotPointHighLow},
    {"PriceIsBelowEqualLowsTheLowestPrice", IndicatorName::pivotPointHighLow},
    {"PriceReboundUpOnAPreviousHighNotRespected", IndicatorName::pivotPointHighLow},
    {"PriceReboundDownOnAPreviousLowNotRespected", IndicatorName::pivotPointHighLow},
    {"PriceReboundUpOnAPreviousLow", IndicatorName::pivotPointHighLow},
    {"PriceReboundDownOnAPreviousHigh", IndicatorName::pivotPointHighLow},
    {"PriceReboundUpOnAPreviousHigh", IndicatorName::pivotPointHighLow},
    {"PriceReboundDownOnAPreviousLow", IndicatorName::pivotPointHighLow},
    {"LastEqualHighPriceReboundUp", IndicatorName::pivotPointHighLow},
    {"LastEqualHighPriceReboundDown", IndicatorName::pivotPointHighLow},
    {"LastEqualLowPriceReboundUp", IndicatorName::pivotPointHighLow},
    {"LastEqualLowPriceReboundDown", IndicatorName::pivotPointHighLow},
    {"LastEqualHighContainCandleClose", IndicatorName::pivotPointHighLow},
    {"LastEqualLowContainCandleClose", IndicatorName::pivotPointHighLow},
    {"LastEqualHighContainsCandleUpperWick", IndicatorName::pivotPointHighLow},
    {"LastEqualHighContainsCandleLowerWick", IndicatorName::pivotPointHighLow},
    {"LastEqualLowContainsCandleLowerWick", IndicatorName::pivotPointHighLow},
    {"LastEqualLowContainsCandleUpperWick", IndicatorName::pivotPointHighLow},
    {"LastEqualHighCandleCloseIsBelow", IndicatorName::pivotPointHighLow},
    {"LastEqualHighCandleCloseIsAbove", IndicatorName::pivotPointHighLow},
    {"LastEqualLowCandleCloseIsAbove", IndicatorName::pivotPointHighLow},
    {"LastEqualLowCandleCloseIsBelow", IndicatorName::pivotPointHighLow},
    {"BearishRoleReversal", IndicatorName::pivotPointHighLow},
    {"PriceReachedLastPivotLowAdxIsAboveX", IndicatorName::pivotPointHighLow},
    {"PriceReachedLastPivotHighAdxIsAboveX", IndicatorName::pivotPointHighLow},
    {"LastRsiDivergenceIsBearish", IndicatorName::relativeStrengthIndex},
    {"LastRsiDivergenceIsBullish", IndicatorName::relativeStrengthIndex},
    {"RsiIsBearishDivergence", IndicatorName::relativeStrengthIndex},
    {"RsiIsBullishDivergence", IndicatorName::relativeStrengthIndex},
    {"RsiIsProbableBullishDivergence", IndicatorName::relativeStrengthIndex},
    {"RsiIsProbableBearishDivergence", IndicatorName::relativeStrengthIndex},
    {"RsiTippingPointIsGreaterThan", IndicatorName::relativeStrengthIndex},
    {"RsiTippingPointIsLessThan", IndicatorName::relativeStrengthIndex},
    {"ReachedRsiPreviousOverbought", IndicatorName::relativeStrengthIndex},
    {"ReachedRsiPreviousOversold", IndicatorName::relativeStrengthIndex},
    {"QqeModIsFirstBlueBar", IndicatorName::qqeMod},
    {"QqeModIsFirstRedBar", IndicatorName::qqeMod},
    {"QqemodIsFirstBlueBar", IndicatorName::qqeMod},
    {"QqemodIsFirstRedBar", IndicatorName::qqeMod},
    {"WyckoffVolumeIsUltraHigh", IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsHigh", IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsNormal", IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsLow", IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsVeryLow", IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsVeryHighVolumeOrAbove", IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsHighVolumeOrAbove", IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsLowVolumeOrBelow", IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsAboveAverageHighVolume", IndicatorName::wyckoffVolumeIndicator},
    {"ConsecutiveVolumesAreIncreasing", IndicatorName::wyckoffVolumeIndicator},
    {"ConsecutiveVolumesAreDecreasing", IndicatorName::wyckoffVolumeIndicator},
    {"SpreadTotalIsNormal", IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsLow", IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsHigh", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsNormal", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLow", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsHigh", IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsAboveAverage", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsAboveAverage", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsGreaterThanXIndexPrevious", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLessThanXIndexPrevious", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLowerCategoryThanPrevious", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsGreaterCategoryThanPrevious", IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsVeryHighOrAbove", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsHighOrAbove", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsVeryHighOrAbove", IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsNormalOrBelow", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsNormalOrBelow", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsNormalOrAbove", IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsLowOrBelow", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLowOrBelow", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsVeryHigh", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsUltraHigh", IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsVeryLow", IndicatorName::spreadAtrIndicator},
    {"PinBarIsBullish", IndicatorName::pinBarIndicator},
    {"PinBarIsBearish", IndicatorName::pinBarIndicator},
    {"PinBarIsInverseBullish", IndicatorName::pinBarIndicator},
    {"PinBarIsInverseBearish", IndicatorName::pinBarIndicator},
};

// Accepts a null parameter set, so callers handle "no parameters" and "no such key" with a single
// null check. The result is a borrowed pointer, to be used only while the parameter set lives and
// stays unchanged.
const std::string* param(const ConditionParams* params, std::string_view key) {
  return params != nullptr ? params->find(key) : nullptr;
}

// The text after the last ".", whole when there is none.
std::string_view afterLastDot(std::string_view text) {
  // The last dot counts, so "a.b.BUY" gives "BUY"; a text ending in a dot gives an empty view. The
  // result views the caller's characters and must not outlive them.
  const std::size_t dot = text.rfind('.');
  return dot == std::string_view::npos ? text : text.substr(dot + 1);
}

}  // namespace

// Base reader for the random ratio and for typed decimals. Surrounding blanks are dropped first,
// so a field holding only spaces counts as empty and gives no value.
std::optional<double> readFiniteNumber(std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return std::nullopt;
  const std::optional<double> value = tryParseDouble(trimmed);
  // A successful parse is not enough: an infinity or NaN would spread through the later rounding
  // and clamping, so both are refused here and callers may rely on a finite result.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// Settles the decimal comma by language and leaves the actual parsing to readFiniteNumber, so
// typed numbers and stored ratios obey the same rules.
std::optional<double> readTypedNumber(std::string_view text, Language language) {
  // An owned copy is needed because the comma may be overwritten in place below.
  std::string local(trim(text));
  if (language != Language::en) {
    const auto comma = local.find(',');
    // Only a single comma with no point beside it is taken as the decimal sign. In French "1,5"
    // becomes "1.5", while "1,234.5" and "1,2,3" keep their commas because their grouping would be
    // ambiguous.
    if (comma != std::string::npos && local.find('.') == std::string::npos && local.find(',', comma + 1) == std::string::npos) {
      local[comma] = '.';
    }
  }
  // Any comma still present means the text was not a plain decimal in this language, so the whole
  // input is refused and not cut off at the comma: English "1,5" gives no value, not 1.
  if (local.find(',') != std::string::npos) return std::nullopt;
  return readFiniteNumber(local);
}

// Checks every character before converting, so text such as "12abc", "1.0" or "+5" is refused and
// not partly read. Leading zeros are accepted: "-007" gives -7.
std::optional<std::int64_t> readTypedWholeNumber(std::string_view text) {
  const std::string_view t = trim(text);
  // Index of the first digit: 1 after a minus sign, otherwise 0.
  std::size_t at = t.starts_with('-') ? 1 : 0;
  // The first test refuses both an empty text and a lone "-". The second allows at most 18 digits,
  // leading zeros included; the largest such value, 999999999999999999, is below the 64-bit limit
  // of about 9.22e18, so the conversion at the end cannot overflow and throw.
  if (at == t.size() || t.size() - at > 18) return std::nullopt;
  for (std::size_t i = at; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  }
  return std::stoll(std::string(t));
}

// French and Russian are tested by name and anything else gets English, the same fallback as in
// the two messages that follow.
std::string enterNumberText(Language language) {
  return language == Language::fr ? "Saisissez un nombre" : language == Language::ru ? "Введите число" : "Enter a number";
}

std::string enterWholeNumberText(Language language) {
  return language == Language::fr   ? "Saisissez un nombre entier"
         : language == Language::ru ? "Введите целое число"
                                    : "Enter a whole number";
}

std::string enterValueFromToText(double min, double max, Language language) {
  // The limits go through formatCleanValue, so whole bounds show without decimals: 0.0 and 100.0
  // read "from 0 to 100", while 0.5 stays "0.5".
  const std::string a = formatCleanValue(min), b = formatCleanValue(max);
  if (language == Language::fr) return "Saisissez une valeur de " + a + " à " + b;
  if (language == Language::ru) return "Введите значение от " + a + " до " + b;
  return "Enter a value from " + a + " to " + b;
}

// Adds chips in a fixed order: inverted, shifted, window, then one of "allCandles" or "atLeast".
// Callers that show or compare the list depend on that order, because equality of badges covers
// both kind and text. The kind is independent of the language; only the text is translated.
std::vector<AdvancedBadge> advancedBadges(std::optional<bool> isOpposite, std::optional<std::int64_t> previousIndex,
                                          std::optional<std::int64_t> period, std::optional<std::int64_t> yTime,
                                          std::optional<bool> alwaysOccurredOnXPeriods, Language language) {
  // Takes the three texts already built and returns the one for the captured language, so each
  // chip keeps its translations side by side.
  const auto pick = [language](std::string en, std::string fr, std::string ru) {
    return language == Language::fr ? fr : language == Language::ru ? ru : en;
  };
  std::vector<AdvancedBadge> out;
  // An absent field counts as 0, and the tests below need at least 1. Absent, zero and negative
  // values therefore all mean "not set" and add no chip.
  const std::int64_t shift = previousIndex.value_or(0), window = period.value_or(0), times = yTime.value_or(0);
  if (isOpposite.value_or(false)) out.push_back({"inverted", pick("Inverted (NOT)", "Inversé (NON)", "Инвертировано (НЕ)")});
  if (shift >= 1) {
    const std::string n = std::to_string(shift);
    out.push_back({"shifted", pick("Shifted: " + n + " bar(s) ago", "Décalé de : " + n + " bougie(s)", "Смещение: " + n + " бар назад")});
  }
  if (window >= 1) {
    const std::string n = std::to_string(window);
    out.push_back({"window", pick("Lookback: " + n + " candles", "Historique : " + n + " bougies", "Окно анализа: " + n + " свечей")});
  }
  // "All candles" is the stronger statement, so it replaces the "at least" chip and the two never
  // appear together. The count chip also needs a window: times 2 with period 5 gives "At least 2x
  // in window", but times 2 without a period adds nothing.
  if (alwaysOccurredOnXPeriods.value_or(false)) {
    out.push_back({"allCandles", pick("True on all window candles", "Vrai sur toutes les bougies de la fenêtre",
                                      "Истинно на всех свечах окна")});
  } else if (times >= 1 && window >= 1) {
    const std::string n = std::to_string(times);
    out.push_back({"atLeast", pick("At least " + n + "x in window", "Au moins " + n + "x dans la fenêtre", "Не менее " + n + " раз в окне")});
  }
  return out;
}

// Shared by the random condition's name and its frequency sentence. Halves round away from zero:
// 0.125 becomes 12.5 and then 13. The result is not limited to 0..100, so a caller that needs that
// range must clamp the ratio first, as resolveRatio does.
std::int64_t ratioPercent(double ratio) {
  const double p = std::round(ratio * 100.0);
  // Casting a double outside the 64-bit range is undefined behaviour, so NaN, infinities and
  // magnitudes above 9.0e18 are caught before the cast and give 50, the same default as a chance
  // of 0.5.
  if (!std::isfinite(p) || std::fabs(p) > 9.0e18) return 50;
  return static_cast<std::int64_t>(p);
}

// Tries the sources in order of precedence: fixed names, names whose text depends on a parameter,
// the text lookup, and last a friendly form of the raw name. A name handled by an early case never
// reaches the lookup, so changing its text there has no effect. Passing null parameters is allowed
// and gives the general label, such as "Position State" or "Random".
std::string getLocalizedConditionName(std::string_view name, const ConditionParams* params, Language language) {
  if (name.empty()) return {};
  // Matches on the prefix alone, whatever follows it, and has to come before the lookups, which
  // work on the whole name.
  if (name.starts_with("minified:")) return kTimePassed.str(language);
  if (name == "CandleFullTimePassed") return kCandleFullTimePassed.str(language);
  if (name == "CandleXTimePassed") return kTimePassed.str(language);
  if (name == "IsInSelectedTime") return kTimeSlot.str(language);
  if (name == "CompareValuesCondition") return kCompare.str(language);
  if (name == "CurrentDealDirectionIsNone" || name == "DealDirectionIsNoDeal") return kFlat.str(language);
  if (name == "CurrentDealDirectionIsBuy") return kBuy.str(language);
  if (name == "CurrentDealDirectionIsSell") return kSell.str(language);
  if (name == "CurrentDealDirectionIs") {
    if (const std::string* direction = param(params, "direction")) {
      // Accepts a qualified or a bare value in any ASCII case: "DealDirection.buy" is cut to "buy"
      // and compared as "BUY". Anything unrecognised falls through to the neutral "Position
      // State".
      const std::string d = toUpperAscii(afterLastDot(*direction));
      if (d == "BUY") return kBuy.str(language);
      if (d == "SELL") return kSell.str(language);
      if (d == "NO_DEAL" || d == "NONE") return kFlat.str(language);
    }
    return kPositionState.str(language);
  }
  if (name == "CompositeConditionIsMet" || name == "CompositeConditions" || name == "Composite" ||
      name == "LogicalStrategyIsMet") {
    const std::string* ref = param(params, "logicalStrategyName");
    // A value equal to the key's own name counts as no reference, just like a missing or empty
    // one, and the label stays "Composite".
    if (ref != nullptr && !ref->empty() && *ref != "logicalStrategyName") {
      // The referenced name is localised by the same function but without parameters. That also
      // bounds the recursion: if the reference is itself "Composite", the inner call finds no
      // further reference and returns the plain word, so the depth never exceeds one.
      return kRefPrefix.str(language) + getLocalizedConditionName(*ref, nullptr, language);
    }
    return kComposite.str(language);
  }
  if (name == "RandomCondition") {
    const std::string* ratio = param(params, "ratio");
    if (ratio == nullptr) return kRandom.str(language);
    // A ratio that is no finite number shows as the default chance.
    const double value = readFiniteNumber(*ratio).value_or(0.5);
    // A ratio of "0.25" gives "Random: 25%" in English.
    return kRandomPrefix.str(language) + std::to_string(ratioPercent(value)) + "%";
  }
  // A missing translation is not an error: the friendly form below takes over, so a condition
  // without a text entry can still be displayed.
  if (const std::optional<std::string_view> text = conditionNameText(name, language)) return std::string(*text);
  return AtomicCondition::toUserFriendlyName(name);
}

// Splits the label at single spaces, swaps the words found in the table and copies the rest.
// "Close > EMA 200" in French gives "Clôture > EMA 200". Because every space is written back,
// double, leading and trailing spaces survive unchanged.
std::string localizedAutomaticLabel(std::string_view label, Language language) {
  // The words of the compare dialog's short labels and of a reference's label.
  static constexpr Tr kWords[] = {
      {"Open", "Ouverture", "Открытие"}, {"High", "Haut", "Максимум"},   {"Low", "Bas", "Минимум"},
      {"Close", "Clôture", "Закрытие"},  {"Volume", "Volume", "Объем"},  {"Entry", "Entrée", "Вход"},
      {"isNull", "est vide", "пусто"},   {"isNotNull", "n'est pas vide", "не пусто"},
      {"Unknown", "Inconnu", "Неизвестно"}, {"Ref:", "Réf. :", "Ссылка:"},
  };
  // The English column is also the lookup key, so an English label is already in its final form
  // and is returned as it is.
  if (language == Language::en) return std::string(label);
  std::string out;
  std::size_t at = 0;
  // The bound is inclusive so that a label ending in a space gets one last pass with an empty
  // word. That pass, like the one for an ordinary last word, leaves through the break below.
  while (at <= label.size()) {
    // With no further space, find returns npos, and min turns it into the label's length, which
    // marks the last word.
    const std::size_t end = std::min(label.find(' ', at), label.size());
    const std::string_view word = label.substr(at, end - at);
    // Compares whole words, case included, so "Closed" and "close" are left alone. "Ref:" carries
    // its colon in the table because only spaces separate words.
    const auto known = std::find_if(std::begin(kWords), std::end(kWords), [&](const Tr& t) { return t.en == word; });
    out += known != std::end(kWords) ? known->in(language) : word;
    if (end == label.size()) break;
    out += ' ';
    at = end + 1;
  }
  return out;
}

std::string getCandlePropertyLabel(std::string_view property, Language language) {
  static constexpr std::pair<std::string_view, Tr> kLabels[] = {
      {"open", {"OPEN", "OUVERTURE", "ОТКРЫТИЕ"}},   {"high", {"HIGH", "HAUT", "МАКСИМУМ"}},
      {"low", {"LOW", "BAS", "МИНИМУМ"}},            {"close", {"CLOSE", "CLÔTURE", "ЗАКРЫТИЕ"}},
      {"volume", {"VOLUME", "VOLUME", "ОБЪЕМ"}},
  };
  // The table keys are lower case, so "Close" and "CLOSE" both match "close". Unknown properties
  // are upper-cased from the original text to keep the style of the known labels.
  const std::string lower = toLowerAscii(property);
  for (const auto& [key, label] : kLabels) {
    if (key == lower) return label.str(language);
  }
  return toUpperAscii(property);
}

std::string getTradePropertyLabel(std::string_view key, Language language) {
  static constexpr std::pair<std::string_view, Tr> kLabels[] = {
      {"entryPrice", {"Entry Price", "Prix d'entrée", "Цена входа"}},
      {"stopLoss", {"Stop Loss", "Stop Loss", "Стоп-лосс"}},
      {"takeProfit", {"Take Profit", "Take Profit", "Тейк-профит"}},
      {"currentRiskReward",
       {"Current Risk / Reward", "Ratio Risque / Rendement actuel", "Текущее соотношение риск/прибыль"}},
  };
  // Unlike the candle properties, these keys are matched with their case: "entryPrice" is found,
  // "entryprice" comes back as it was given.
  for (const auto& [k, label] : kLabels) {
    if (k == key) return label.str(language);
  }
  return std::string(key);
}

std::string getOccurrenceLabel(std::int64_t occurrence, Language language) {
  static constexpr Tr kLabels[] = {
      {"Last time (0)", "Dernière fois (0)", "Последний раз (0)"},
      {"1 time ago (1)", "1 fois avant (1)", "1 раз назад (1)"},
      {"2 times ago (2)", "2 fois avant (2)", "2 раза назад (2)"},
      {"3 times ago (3)", "3 fois avant (3)", "3 раза назад (3)"},
  };
  // The occurrence is used directly as the index, so this test keeps it inside the four entries. A
  // new entry in the table also needs the upper bound raised, or it will never be shown.
  if (occurrence >= 0 && occurrence <= 3) return kLabels[occurrence].str(language);
  return std::to_string(occurrence) + " times ago";
}

std::string toWeekdayName(int day, Language language) {
  static constexpr Tr kDays[] = {
      {"Monday", "Lundi", "Понедельник"},   {"Tuesday", "Mardi", "Вторник"},     {"Wednesday", "Mercredi", "Среда"},
      {"Thursday", "Jeudi", "Четверг"},     {"Friday", "Vendredi", "Пятница"},   {"Saturday", "Samedi", "Суббота"},
      {"Sunday", "Dimanche", "Воскресенье"},
  };
  // Days count from 1 while the table counts from 0, so day 1 reads entry 0 and day 7 entry 6. The
  // check must come before the subtraction is used as an index.
  if (day < 1 || day > 7) return {};
  return kDays[day - 1].str(language);
}

// Only pads and joins, without checking ranges: 7 and 5 give "07:05", and an hour of 123 stays
// "123". Callers must pass a valid time if they want one shown.
std::string formatHourMinute(std::int64_t hour, std::int64_t minute) {
  auto two = [](std::int64_t v) {
    std::string s = std::to_string(v);
    // The length test also protects the subtraction: for longer texts 2 - s.size() would wrap
    // around, since sizes are unsigned.
    return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
  };
  return two(hour) + ":" + two(minute);
}

// Special values are handled first so that the steps below deal with finite numbers only.
std::string formatCleanValue(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
  // Below 9.0e15 whole doubles are exact and well inside the 64-bit range, so the cast loses
  // nothing: 50.0 becomes "50". Larger whole values go through formatDouble, as fractions do.
  if (value == std::floor(value) && std::fabs(value) < 9.0e15) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  std::string text = formatDouble(value);
  // Whole values beyond exact integers keep the shortest form without the ".0".
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

// Works on the rounded percentage, not the raw ratio: 0.004 rounds to 0 and reads "Never", and
// 0.996 rounds to 100 and reads "Always". The special cases 0, 100 and 50 come before the general
// fraction, which would otherwise word them as "0 out of every 1", "1 out of every 1" and "1 out
// of every 2".
std::string getFrequencyDescription(double ratio, Language language) {
  const std::int64_t p = ratioPercent(ratio);
  if (p == 0) {
    return Tr{"Never triggers (0% chance)", "Ne se déclenche jamais (0% de chance)", "Никогда не срабатывает (шанс 0%)"}
        .str(language);
  }
  if (p == 100) {
    return Tr{"Always triggers on every candle (100% chance)", "Se déclenche toujours sur chaque bougie (100% de chance)",
              "Всегда срабатывает на каждой свече (шанс 100%)"}
        .str(language);
  }
  if (p == 50) {
    return Tr{"~1 out of every 2 candles will trigger (Coin toss)", "~1 bougie sur 2 se déclenchera (pile ou face)",
              "~1 из каждых 2 свечей сработает (бросок монеты)"}
        .str(language);
  }
  // Reduces the percentage to lowest terms: 30 has the common divisor 10 with 100 and gives "3 out
  // of every 10", while 33 shares only 1 and gives "33 out of every 100".
  const std::int64_t g = std::gcd(p, std::int64_t{100});
  const std::string k = std::to_string(p / g);
  const std::string m = std::to_string(100 / g);
  switch (language) {
    case Language::fr:
      return "~" + k + " bougies sur " + m + " se déclencheront";
    case Language::ru:
      return "~" + k + " из каждых " + m + " свечей сработают";
    case Language::en:
      break;
  }
  return "~" + k + " out of every " + m + " candles will trigger";
}

double resolveRatio(const AtomicConditionsString& condition) {
  // Turns the optional parameter set into the pointer that param expects, with null for an absent
  // set, so no copy is made.
  const std::string* ratio = param(condition.params() ? &*condition.params() : nullptr, "ratio");
  if (ratio == nullptr) return 0.5;
  const std::optional<double> value = readFiniteNumber(*ratio);
  if (!value) return 0.5;
  // Keeps the result within 0 to 1, so a stored "1.7" gives 1.0 and "-0.2" gives 0.0. Unreadable
  // text has already returned 0.5, so NaN cannot reach the clamp.
  return std::clamp(*value, 0.0, 1.0);
}

// The condition's name decides first; the "direction" parameter is read only when the name does
// not fix a direction. Missing or unrecognised values end as NO_DEAL, so there is always a
// selection to show.
DealDirection resolveCurrentDirection(const AtomicConditionsString& condition) {
  const std::string& name = condition.name();
  if (name == "CurrentDealDirectionIsBuy") return DealDirection::BUY;
  if (name == "CurrentDealDirectionIsSell") return DealDirection::SELL;
  if (name == "CurrentDealDirectionIsNone" || name == "DealDirectionIsNoDeal") return DealDirection::NO_DEAL;
  const std::string* direction = param(condition.params() ? &*condition.params() : nullptr, "direction");
  if (direction == nullptr) return DealDirection::NO_DEAL;
  // Drops a qualifier, so "DealDirection.SELL" and "SELL" give the same result.
  const std::string_view d = afterLastDot(*direction);
  if (d == "BUY") return DealDirection::BUY;
  if (d == "SELL") return DealDirection::SELL;
  return DealDirection::NO_DEAL;
}

// Scans the table from the top and returns the first exact match. An empty result is a meaningful
// answer: it marks a condition that belongs to no listed indicator.
std::optional<IndicatorName> conditionIndicator(std::string_view conditionName) {
  for (const auto& [name, indicator] : kConditionIndicatorMap) {
    if (name == conditionName) return indicator;
  }
  return std::nullopt;
}

std::vector<std::string> getAvailableConditionsForTarget(const std::optional<ConditionTarget>& target) {
  std::vector<std::string> names;
  for (std::string_view name : atomicConditionNames()) {
    const std::optional<IndicatorName> indicator = conditionIndicator(name);
    // With a target, only conditions of the same indicator pass; a condition without one fails
    // because an empty optional never equals a value. Without a target the test is reversed and
    // only those without an indicator pass. Each name thus belongs either to one indicator's list
    // or to the general list, never both.
    if (target ? indicator == target->name : !indicator) names.emplace_back(name);
  }
  return names;
}

AtomicConditionsString buildAtomicConditionsStringForTarget(std::string_view conditionName,
                                                           const std::optional<ConditionTarget>& target) {
  AtomicConditionsString row = getAtomicConditionsParams(conditionName);
  if (!target) return row;
  // Starts from the template's own parameters, or an empty set if it has none, so defaults stay in
  // place beside the added id.
  ConditionParams params = row.params().value_or(ConditionParams{});
  // Stored as text like the other parameters. Only the id goes into the row: the target's
  // indicator kind is not compared with the condition here, so the caller should pick the name
  // from the list made for the same target.
  params.set("indicatorId", std::to_string(target->indicatorId));
  // Only the params field is filled in, to ask copyWith for a row that differs from the template
  // in its parameters alone.
  AtomicConditionsStringChanges changes;
  changes.params = std::move(params);
  return row.copyWith(changes);
}

}  // namespace zedevid
