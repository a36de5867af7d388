// The settings dialog's headless rules: style inputs, camel-case labels, number fields (ranges from
// the inputs' bounds or the kinds' checks, the refusals in three languages, the French comma),
// numbered titles, timeframe choices, and style rows that hold each input once.

#include <gtest/gtest.h>

#include <set>

#include "app/features/chart/domain/indicator_settings_form.h"
#include "domain/indicators/indicator_factory.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {
namespace {

// A capital starts a new word wherever it stands, so the run in "changeATR" comes out as three
// single letters. A label that already has its space, "Sampling Period", does not gain a second
// one, and an empty title stays empty.
TEST(IndicatorSettingsForm, LabelsAndStyleInputs) {
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{{"conversionLine", "Conversion Line"},
                                                                                {"leadingSpanA", "Leading Span A"},
                                                                                {"Sampling Period", "Sampling Period"},
                                                                                {"length", "Length"},
                                                                                {"changeATR", "Change A T R"},
                                                                                {"", ""}}) {
    EXPECT_EQ(formatIndicatorTitle(in), out);
  }
  EXPECT_TRUE(checkIsStyleProperty(InputIndicator("upperColor", std::nullopt, InputType::color, SharedColor(1))));
  // The colour, the boolean and this level count as style, while the integer "length" below does
  // not. The double here has a level's title, so this case alone does not show that every double
  // input is a style input.
  EXPECT_TRUE(checkIsStyleProperty(InputIndicator("overboughtLevel", std::nullopt, InputType::double_, 70.0)));
  EXPECT_TRUE(checkIsStyleProperty(InputIndicator("Show Signals", std::nullopt, InputType::boolean, true)));
  EXPECT_FALSE(checkIsStyleProperty(InputIndicator("length", std::nullopt, InputType::integer, std::int64_t{14})));
}

TEST(IndicatorSettingsForm, NumberFieldsRefuseWhatTheKindWouldNotComputeWith) {
  // The bounds sit on the input itself, so the range should come back as 1 to 200. The integer
  // type is what makes "2.5" a refusal further down, although 2.5 lies inside those bounds.
  InputIndicator bounded("period", std::nullopt, InputType::integer, std::int64_t{14});
  bounded.withMin(1).withMax(200);
  const NumberFieldRange r = numberFieldRange(IndicatorName::relativeStrengthIndex, bounded);
  struct Case {
    std::string text;
    Language language;
    std::optional<double> value;
    std::string error;
  };
  // "inf" is text that the standard parsers accept as a double, so its case holds the rule that a
  // value must be finite. The spaces around 30 are ignored, while an empty field is refused like
  // any other text that is not a number.
  for (const Case& c : std::vector<Case>{
           {"abc", Language::en, std::nullopt, "Enter a number"},
           {"inf", Language::en, std::nullopt, "Enter a number"},
           {"", Language::en, std::nullopt, "Enter a number"},
           {"500", Language::en, std::nullopt, "Enter a value from 1 to 200"},
           {"0", Language::en, std::nullopt, "Enter a value from 1 to 200"},
           {"2.5", Language::en, std::nullopt, "Enter a whole number"},
           {" 30 ", Language::en, 30.0, ""},
           {"500", Language::fr, std::nullopt, "Saisissez une valeur de 1 à 200"},
           {"500", Language::ru, std::nullopt, "Введите значение от 1 до 200"},
       }) {
    const auto check = checkNumberField(c.text, r, c.language);
    // Both halves are compared for each case: a refusal must carry no value beside its message,
    // and an accepted text must leave the message empty.
    EXPECT_EQ(check.value, c.value) << c.text;
    EXPECT_EQ(check.error, c.error) << c.text;
  }
  // A minimum of 0.5, no maximum, and fractions allowed. The English wording depends on which
  // bounds exist: "from … to …" needs both, and a single bound gives "at least" or "at most".
  const NumberFieldRange real{0.5, std::nullopt, false};
  // The comma is a decimal sign in French only. In English the same text is refused outright, not
  // cut to 2 or joined to 25.
  EXPECT_EQ(checkNumberField("2,5", real, Language::fr).value, 2.5);
  EXPECT_EQ(checkNumberField("2,5", real, Language::en).error, "Enter a number");
  EXPECT_EQ(checkNumberField("0.1", real, Language::en).error, "Enter a value of at least 0.5");
  EXPECT_EQ(checkNumberField("0.1", NumberFieldRange{std::nullopt, 0.05, false}, Language::en).error,
            "Enter a value of at most 0.05");
}

TEST(IndicatorSettingsForm, ALengthWithoutBoundsTakesTheRangeOfTheKindsCheck) {
  // Building the kind runs its checks, which note the range they hold "length" to.
  const auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::bollingerBands);
  const auto bands = createRawIndicator(IndicatorName::bollingerBands, 1, inputs);
  // Stays null when no input has the title "length"; the assertion after the loop then ends the
  // test before the pointer is dereferenced.
  const InputIndicator* length = nullptr;
  for (const auto& in : bands->inputs()) {
    if (in.title() == "length") length = &in;
  }
  ASSERT_NE(length, nullptr);
  const auto range = numberFieldRange(IndicatorName::bollingerBands, *length);
  ASSERT_TRUE(range.min);
  EXPECT_EQ(*range.min, 1);
  // The "at least" wording belongs to a range without a maximum, so this line also shows that the
  // kind's check set no upper limit for the length.
  EXPECT_EQ(checkNumberField("0", range, Language::en).error, "Enter a value of at least 1");
  EXPECT_TRUE(checkNumberField("30", range, Language::en).ok());
}

TEST(IndicatorSettingsForm, TitlesTimeframesAndStyleRowsOfBollingerBands) {
  const auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::relativeStrengthIndex);
  auto a = createRawIndicator(IndicatorName::relativeStrengthIndex, 1, inputs);
  auto b = createRawIndicator(IndicatorName::relativeStrengthIndex, 2, inputs);
  auto m = createRawIndicator(IndicatorName::macd, 3, IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::macd));
  // The MACD stands between the two RSIs, so the 2 in the second RSI's title counts indicators of
  // its own kind, not places in the list. The MACD has id 3 and is the only one of its kind, and
  // its title gets no number. The list holds bare pointers; a, b and m own the indicators and must
  // outlive it.
  const std::vector<Indicator*> list{a.get(), m.get(), b.get()};
  EXPECT_EQ(settingsDialogTitle(indicatorDisplayTitle(IndicatorName::relativeStrengthIndex, 2, list), Language::en),
            std::string(displayName(IndicatorName::relativeStrengthIndex)) + " 2 Settings");
  EXPECT_EQ(indicatorDisplayTitle(IndicatorName::macd, 3, list), displayName(IndicatorName::macd));

  EXPECT_EQ(timeframeEntries({Resolution::HOUR, Resolution::DAY}, std::nullopt),
            (std::vector<Resolution>{Resolution::HOUR, Resolution::DAY}));
  // A current timeframe that is not among the offered ones is added, so that the dialog can still
  // show it. With none set, the offered list comes back as it was.
  EXPECT_EQ(timeframeEntries({Resolution::HOUR, Resolution::DAY}, Resolution::MINUTE_5),
            (std::vector<Resolution>{Resolution::MINUTE_5, Resolution::HOUR, Resolution::DAY}));
  // An empty offer does not mean no choice: it gives a full list of 15 entries.
  EXPECT_EQ(timeframeEntries({}, std::nullopt).size(), 15u);

  const auto bbInputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::bollingerBands);
  auto bands = createRawIndicator(IndicatorName::bollingerBands, 4, bbInputs);
  std::vector<InputIndicator> working = bands->inputs();
  std::set<const InputIndicator*> consumed;
  const auto rows = buildStyleTargetRows(*bands, working, consumed);
  ASSERT_FALSE(rows.empty());
  // The set compares addresses, not titles, so the same input placed in two rows makes the insert
  // return false, while two inputs that share a title would pass.
  std::set<const InputIndicator*> seen;
  int withColour = 0;
  for (const auto& row : rows) {
    for (const InputIndicator* c : row.colorInputs) {
      EXPECT_TRUE(seen.insert(c).second) << "one input in two rows: " << c->title();
      ++withColour;
    }
  }
  // This counts colour inputs, not rows, and is a lower limit, so further coloured parts do not
  // break the test.
  EXPECT_GE(withColour, 3) << "upper, basis and lower each have their colour";
  std::vector<std::string> inputsTab;
  // What checkIsStyleProperty turns down goes to the inputs tab, and "length" has to end up there.
  for (const auto& in : working) {
    if (!checkIsStyleProperty(in)) inputsTab.push_back(in.title());
  }
  EXPECT_NE(std::find(inputsTab.begin(), inputsTab.end(), "length"), inputsTab.end());
}

}  // namespace
}  // namespace zedevid
