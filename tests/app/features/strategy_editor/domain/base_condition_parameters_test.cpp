// The advanced fields as the editor builds them from its controls, as a composite takes them, and
// the chips that summarise them in each language.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/domain/base_condition_parameters.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"

namespace zedevid {
namespace base_condition_parameters_test {

// The expected values are positional and their order differs from the inputs: inversion comes
// first, then the all-candles flag, period, count and shift, whereas a case lists `all` before
// `invert`.
TEST(BaseConditionParameters, BuiltFromTheEditorsFields) {
  using P = BaseConditionParameters;
  struct Case {
    bool window, all, invert;
    const char *period, *yTime, *shift;
    P expected;
  };
  // With the window on, a blank or "0" period becomes 5 and a blank or "0" count becomes 1, while
  // "4" and "2" are kept. The all-candles flag leaves no count, so the typed "9" disappears. A
  // shift that is blank, zero, not a number or too large becomes none.
  const Case cases[] = {
      {false, false, false, "", "", "", P{}},
      {false, true, false, "7", "3", "0", P{}},  // a window turned off keeps nothing of it
      {true, false, false, "", "", "", P{false, false, 5, 1, std::nullopt}},
      {true, false, false, "0", "0", "", P{false, false, 5, 1, std::nullopt}},
      {true, true, true, "3", "9", "2", P{true, true, 3, std::nullopt, 2}},
      {true, false, false, "4", "2", "abc", P{false, false, 4, 2, std::nullopt}},
      {false, false, false, "", "", "99999999999999999999", P{}},  // does not fit: none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(P::buildFrom(c.window, c.all, c.invert, c.period, c.yTime, c.shift), c.expected)
        << c.window << c.all << c.invert << " '" << c.period << "' '" << c.yTime << "' '" << c.shift << "'";
  }
  // A composite takes the five fields and keeps the rest.
  CompositeConditionString::Fields f;
  f.id = "c";
  f.name = "Trend";
  f.expressionString = "0";
  // A period is set beforehand so that the test can tell clearing from leaving alone: the
  // parameters applied below have no period, and the composite's 8 must be gone afterwards.
  f.period = 8;
  const CompositeConditionString applied = P{true, false, std::nullopt, std::nullopt, 1}.applyTo(CompositeConditionString(f));
  EXPECT_TRUE(applied.isOpposite());
  EXPECT_EQ(applied.period(), std::nullopt);
  EXPECT_EQ(applied.previousIndex(), 1);
  EXPECT_EQ(applied.name(), "Trend");
  EXPECT_EQ(applied.expressionString(), "0");
}

TEST(BaseConditionParameters, BadgesSummariseWhatIsSet) {
  // Reduces the badges to their texts, so the checks cover wording and order but none of a badge's
  // other properties.
  const auto texts = [](std::vector<AdvancedBadge> badges) {
    std::vector<std::string> out;
    for (auto& b : badges) out.push_back(b.text);
    return out;
  };
  EXPECT_TRUE(advancedBadges(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, Language::en).empty());
  // The arguments run inversion, shift, period, count, all-candles flag, which is not the order
  // used by `BaseConditionParameters`. Here the period is 3 and the count is 2.
  EXPECT_EQ(texts(advancedBadges(std::nullopt, std::nullopt, 3, 2, std::nullopt, Language::en)),
            (std::vector<std::string>{"Lookback: 3 candles", "At least 2x in window"}));
  // A count has no badge unless there is a period, because it only has meaning inside a window.
  // The all-candles flag in the next check does show without one.
  EXPECT_TRUE(advancedBadges(std::nullopt, std::nullopt, std::nullopt, 2, std::nullopt, Language::en).empty());
  EXPECT_EQ(texts(advancedBadges(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, Language::en)),
            (std::vector<std::string>{"True on all window candles"}));
  EXPECT_EQ(texts(advancedBadges(true, 2, std::nullopt, std::nullopt, std::nullopt, Language::fr)),
            (std::vector<std::string>{"Inversé (NON)", "Décalé de : 2 bougie(s)"}));
  // With everything passed at once the badges keep a fixed order: inversion, shift, window, count.
  // An all-candles flag of false adds no badge and leaves the count visible.
  EXPECT_EQ(texts(advancedBadges(true, 1, 4, 1, false, Language::ru)),
            (std::vector<std::string>{"Инвертировано (НЕ)", "Смещение: 1 бар назад", "Окно анализа: 4 свечей",
                                      "Не менее 1 раз в окне"}));
}

}  // namespace base_condition_parameters_test
}  // namespace zedevid
