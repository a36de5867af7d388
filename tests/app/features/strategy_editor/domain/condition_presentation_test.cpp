// Condition presentation: the conditions offered per indicator kind, the pick's starting row,
// the frequency sentence, the ratio and direction readers and the small labels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/features/strategy_editor/domain/condition_presentation.h"

namespace zedevid {
namespace condition_presentation_test {

// Checks what the strategy editor offers and shows for conditions: the pick lists per indicator,
// the row a pick starts from, and the functions that turn stored or typed text into numbers,
// directions and words. The functions are called directly with literal input, and nothing is
// shared between tests. Readers of stored params fall back to a default on bad text, whereas
// readers of typed text return nothing so that the screen can show a message. A last test walks
// the whole catalogue of names and checks its translations.
bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ConditionPresentation, ConditionsOfferedPerTarget) {
  // Only the indicator name varies between calls; the id 3 is the same for each target.
  const auto target = [](IndicatorName name) { return std::optional<ConditionTarget>(ConditionTarget{3, name}); };
  const auto pivots = getAvailableConditionsForTarget(target(IndicatorName::pivotPointHighLow));
  // The sizes pin the catalogue: adding or removing an offered condition changes them and has to
  // be matched here.
  EXPECT_EQ(pivots.size(), 73u);
  EXPECT_TRUE(contains(pivots, "BearishRoleReversal"));
  // The bullish twin is held back from this indicator but is offered when no indicator is given,
  // as checked below.
  EXPECT_FALSE(contains(pivots, "BullishRoleReversal"));
  const auto strategyWide = getAvailableConditionsForTarget(std::nullopt);
  EXPECT_EQ(strategyWide.size(), 142u);
  for (const char* name : {"BullishRoleReversal", "CompareValuesCondition", "RandomCondition"}) {
    EXPECT_TRUE(contains(strategyWide, name)) << name;
  }
  // Compared as a whole vector, so the alphabetical order is part of the contract as well as the
  // names.
  EXPECT_EQ(getAvailableConditionsForTarget(target(IndicatorName::wyckoffVolumeIndicator)),
            (std::vector<std::string>{"ConsecutiveVolumesAreDecreasing", "ConsecutiveVolumesAreIncreasing",
                                      "WyckoffVolumeIsAboveAverageHighVolume", "WyckoffVolumeIsHighVolumeOrAbove",
                                      "WyckoffVolumeIsLowVolumeOrBelow", "WyckoffVolumeIsVeryHighVolumeOrAbove"}));
  EXPECT_EQ(getAvailableConditionsForTarget(target(IndicatorName::relativeStrengthIndex)).size(), 8u);
  EXPECT_EQ(getAvailableConditionsForTarget(target(IndicatorName::spreadAtrIndicator)).size(), 17u);
  // An indicator without conditions gets an empty list; it does not fall back to the strategy-wide
  // one.
  EXPECT_TRUE(getAvailableConditionsForTarget(target(IndicatorName::macd)).empty());
}

TEST(ConditionPresentation, PickStartsFromTheTemplate) {
  const AtomicConditionsString random =
      buildAtomicConditionsStringForTarget("RandomCondition", ConditionTarget{7, IndicatorName::macd});
  // The starting ratio comes from the template, and the target's id is added as text under
  // indicatorId.
  EXPECT_EQ(random.params(), (ConditionParams{{"ratio", "0.5"}, {"indicatorId", "7"}}));
  // An unknown pick gives a row named "Unknown" and does not throw, so callers should check the
  // name.
  EXPECT_EQ(buildAtomicConditionsStringForTarget("NoSuchCondition", std::nullopt).name(), "Unknown");
}

TEST(ConditionPresentation, FrequencySentences) {
  struct Case {
    double ratio;
    const char* en;
  };
  // The results follow the ratio rounded to whole percents and then reduced: 0.004 becomes 0% and
  // "never", 0.995 becomes 100% and "always", 0.005 becomes 1% or 1 in 100, 0.25 becomes 1 in 4
  // and 0.3 becomes 3 in 10. One in two has a wording of its own.
  const Case cases[] = {
      {0.004, "Never triggers (0% chance)"},
      {0.995, "Always triggers on every candle (100% chance)"},
      {0.5, "~1 out of every 2 candles will trigger (Coin toss)"},
      {0.005, "~1 out of every 100 candles will trigger"},
      {0.25, "~1 out of every 4 candles will trigger"},
      {0.3, "~3 out of every 10 candles will trigger"},
  };
  for (const Case& c : cases) EXPECT_EQ(getFrequencyDescription(c.ratio, Language::en), c.en) << c.ratio;
  EXPECT_EQ(getFrequencyDescription(0.3, Language::fr), "~3 bougies sur 10 se déclencheront");
  EXPECT_EQ(getFrequencyDescription(0.3, Language::ru), "~3 из каждых 10 свечей сработают");
}

// The params are present even when empty, so these tests cover a missing key and not a missing
// map.
AtomicConditionsString cond(std::string name, ConditionParams params) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = std::move(params);
  return AtomicConditionsString(f);
}

TEST(ConditionPresentation, RatioAndDirectionReaders) {
  // A number outside the range is clamped to the nearest end, while text that is no number gives
  // the default 0.5.
  EXPECT_EQ(resolveRatio(cond("RandomCondition", {{"ratio", "1.5"}})), 1.0);
  EXPECT_EQ(resolveRatio(cond("RandomCondition", {{"ratio", "-2"}})), 0.0);
  EXPECT_EQ(resolveRatio(cond("RandomCondition", {{"ratio", "abc"}})), 0.5);
  // Common number parsers accept "nan", and clamping would let it through because its comparisons
  // are false. It has to be caught on its own to reach the default.
  EXPECT_EQ(resolveRatio(cond("RandomCondition", {{"ratio", "nan"}})), 0.5);
  EXPECT_EQ(resolveRatio(cond("RandomCondition", {})), 0.5);
  // Here the direction comes from the name alone; the params are empty.
  EXPECT_EQ(resolveCurrentDirection(cond("CurrentDealDirectionIsSell", {})), DealDirection::SELL);
  // The enum prefix before the dot is allowed in stored text.
  EXPECT_EQ(resolveCurrentDirection(cond("CurrentDealDirectionIs", {{"direction", "DealDirection.BUY"}})),
            DealDirection::BUY);
  // This reader matches case exactly, so lower-case "sell" gives NO_DEAL. The label function below
  // accepts the same text as Sell, so the two cannot stand in for each other.
  EXPECT_EQ(resolveCurrentDirection(cond("CurrentDealDirectionIs", {{"direction", "DealDirection.sell"}})),
            DealDirection::NO_DEAL);
  // The pointer refers into a temporary condition, which lives until this full expression ends. It
  // must not be kept for a later statement.
  EXPECT_EQ(getLocalizedConditionName("CurrentDealDirectionIs", &*cond("x", {{"direction", "DealDirection.sell"}}).params(),
                                      Language::en),
            "Position: Sell (Short)");
}

TEST(ConditionPresentation, SmallLabels) {
  EXPECT_EQ(formatHourMinute(7, 5), "07:05");
  EXPECT_EQ(formatHourMinute(16, 30), "16:30");
  EXPECT_EQ(formatCleanValue(50.0), "50");
  EXPECT_EQ(formatCleanValue(0.25), "0.25");
  EXPECT_EQ(formatCleanValue(-3.0), "-3");
  // Infinity has a symbol of its own and needs handling ahead of the whole-number path.
  EXPECT_EQ(formatCleanValue(std::numeric_limits<double>::infinity()), "∞");
  EXPECT_EQ(getOccurrenceLabel(5, Language::ru), "5 times ago");
  EXPECT_EQ(getOccurrenceLabel(2, Language::fr), "2 fois avant (2)");
  // Weekdays run from 1 to 7 with Sunday as 7; a number on either side gives empty text, not an
  // error.
  EXPECT_EQ(toWeekdayName(0, Language::en), "");
  EXPECT_EQ(toWeekdayName(8, Language::en), "");
  EXPECT_EQ(toWeekdayName(7, Language::ru), "Воскресенье");
  // Property lookup ignores case. A property without a translated word, such as hl2 in French, is
  // shown in capitals.
  EXPECT_EQ(getCandlePropertyLabel("Close", Language::en), "CLOSE");
  EXPECT_EQ(getCandlePropertyLabel("hl2", Language::fr), "HL2");
  EXPECT_EQ(getCandlePropertyLabel("close", Language::fr), "CLÔTURE");
  EXPECT_EQ(getTradePropertyLabel("stopLoss", Language::ru), "Стоп-лосс");
  // A trade property the table does not know is returned as written.
  EXPECT_EQ(getTradePropertyLabel("other", Language::ru), "other");
  EXPECT_EQ(getLocalizedConditionName("minified:5m", nullptr, Language::fr), "Temps écoulé");
  EXPECT_EQ(getLocalizedConditionName("", nullptr, Language::fr), "");
}

}  // namespace condition_presentation_test
}  // namespace zedevid

namespace zedevid {
namespace condition_presentation_test {

TEST(ConditionPresentation, TypedNumbersReadTheSameInEveryField) {
  struct Case {
    const char* text;
    std::optional<double> en, fr;
  };
  // The comma is a decimal mark in French and Russian but not in English. Outer spaces are
  // ignored. "inf", "nan" and "0x10" are refused although C's strtod would read them, and so is
  // text with two marks, whether repeated or mixed.
  const Case cases[] = {
      {"1.5", 1.5, 1.5},        {"1,5", std::nullopt, 1.5}, {"-2e3", -2000.0, -2000.0},
      {" 7 ", 7.0, 7.0},        {"", std::nullopt, std::nullopt}, {"abc", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt}, {"nan", std::nullopt, std::nullopt}, {"0x10", std::nullopt, std::nullopt},
      {"1,5,0", std::nullopt, std::nullopt}, {"1.5,0", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readTypedNumber(c.text, Language::en), c.en) << c.text;
    EXPECT_EQ(readTypedNumber(c.text, Language::fr), c.fr) << c.text;
    // Russian is held to the French column, as both use the decimal comma.
    EXPECT_EQ(readTypedNumber(c.text, Language::ru), c.fr) << c.text;
  }
  EXPECT_EQ(readTypedWholeNumber("42"), 42);
  EXPECT_EQ(readTypedWholeNumber("-3"), -3);
  // Whole numbers are read more strictly than decimals: "4.0" and "1e2" are refused even though
  // their values are whole, and so are a lone minus and a leading plus.
  for (const char* bad : {"", "-", "4.0", "1e2", "0x10", "12a", "+5"}) EXPECT_EQ(readTypedWholeNumber(bad), std::nullopt) << bad;
  // Bounds are printed without a needless fraction: 1 gives "1", while 2.5 keeps its decimal.
  EXPECT_EQ(enterValueFromToText(1, 100000, Language::en), "Enter a value from 1 to 100000");
  EXPECT_EQ(enterValueFromToText(0, 2.5, Language::fr), "Saisissez une valeur de 0 à 2.5");
  EXPECT_EQ(enterNumberText(Language::ru), "Введите число");
  EXPECT_EQ(enterWholeNumberText(Language::fr), "Saisissez un nombre entier");
}

}  // namespace condition_presentation_test
}  // namespace zedevid

#include "app/features/strategy_editor/domain/condition_name_texts.h"
#include "domain/conditions/atomic_condition.h"
#include "domain/models/conditions/condition_catalogue.h"

namespace zedevid {
namespace condition_presentation_test {

// Every name the catalogue offers reads as words of the screen's language: a French and a Russian
// text of their own (Russian in Cyrillic), English as the name's own words, and the stored name
// itself unchanged, so rows saved before still load and show translated.
TEST(ConditionPresentation, EveryCatalogueNameHasItsWordsInEachLanguage) {
  const auto texts = conditionNameTexts();
  // Sorting with < lets equal neighbours through, so duplicates need the next check. That one
  // compares neighbours only and relies on the order proved here.
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
  EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            texts.end());
  // In UTF-8 the basic Russian letters start with byte D0 or D1. One such letter is enough, so
  // names like RSI may stay in Latin script.
  const auto cyrillic = [](std::string_view s) { return s.find("\xD0") != std::string_view::npos || s.find("\xD1") != std::string_view::npos; };
  for (std::string_view name : atomicConditionNames()) {
    const std::optional<std::string_view> en = conditionNameText(name, Language::en);
    const std::optional<std::string_view> fr = conditionNameText(name, Language::fr);
    const std::optional<std::string_view> ru = conditionNameText(name, Language::ru);
    // Asserted because the lines below dereference all three; the name is printed to show which
    // entry is absent.
    ASSERT_TRUE(en && fr && ru) << name;
    // The stored English text must equal the words derived from the name, which keeps the table
    // and that function in step.
    EXPECT_EQ(*en, AtomicCondition::toUserFriendlyName(name)) << name;
    // Catches an English text left in the French column.
    EXPECT_NE(*fr, *en) << name;
    EXPECT_TRUE(cyrillic(*ru)) << name << ": " << *ru;
  }
  // A few read by a trader, through the one function every screen uses.
  struct Case {
    const char* name;
    const char* fr;
    const char* ru;
  };
  const Case cases[] = {
      {"CandleIsBullishEngulfing", "Avalement haussier", "Бычье поглощение"},
      {"RsiIsBullishDivergence", "Divergence RSI haussière", "Бычья дивергенция RSI"},
      {"SpreadTotalIsNormal", "Étendue totale normale", "Полный размах обычный"},
      {"StopLossReached", "Stop loss atteint", "Достигнут стоп-лосс"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getLocalizedConditionName(c.name, nullptr, Language::fr), c.fr);
    EXPECT_EQ(getLocalizedConditionName(c.name, nullptr, Language::ru), c.ru);
  }
}

}  // namespace condition_presentation_test
}  // namespace zedevid
