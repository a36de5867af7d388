// The inspector's three logic columns from a stored logic map: reasons by category in map order,
// disabled ones included and trigger functions left out; each condition by its expression, else its
// name, else "Active Condition"; a column without reasons shows its placeholder alone.

#include <gtest/gtest.h>

#include "app/features/community/domain/inspector_logic.h"

namespace zedevid {
namespace {

// Builds one small map of reasons and conditions by hand, turns it into columns in three languages
// and compares titles, lines and empty flags with written-out expectations. The helpers fill just
// the fields the columns depend on. The map is built once and shared by the cases, so a difference
// between them comes from the language alone.
ReasonString reason(const std::string& id, const std::string& name, ReasonCategory category, bool enabled = true) {
  ReasonString::Fields f;
  f.id = id;
  f.reason = name;
  f.category = category;
  f.isEnable = enabled;
  return ReasonString(f);
}

// The id is made from the name, so the unnamed condition gets "-id". A missing expression and an
// empty one stay distinct, since both must fall back to the name.
CompositeConditionString composite(std::optional<std::string> expression, const std::string& name) {
  CompositeConditionString::Fields f;
  f.id = name + "-id";
  f.expressionString = std::move(expression);
  f.name = name;
  return CompositeConditionString(f);
}

TEST(InspectorLogic, ColumnsByCategoryInMapOrder) {
  ReasonCompositeMap logic;
  // Walks the fallback: the expression wins over the name Channel, an empty expression counts as
  // none, and an empty name leaves the fixed text.
  logic.set(reason("b2", "Breakout", ReasonCategory::buy), {composite("close > high(20)", "Channel"), composite("", "Named only"),
                                                              composite(std::nullopt, "")});
  logic.set(reason("t1", "Helper", ReasonCategory::trigger_function), {composite("x > 1", "Hidden")});
  // Set after b2 although its id sorts first, so reading the map by id would fail. Without name
  // and conditions it yields one heading and no arrow line.
  logic.set(reason("b1", "", ReasonCategory::buy, false), {});
  logic.set(reason("c1", "Trailing stop", ReasonCategory::close), {composite("atr(14) * 2", "ATR")});
  struct Case {
    Language language;
    std::vector<std::string> buy;
    std::vector<std::string> sell;
    std::vector<std::string> close;
    const char* buyTitle;
  };
  const Case cases[] = {
      {Language::en,
       {"Reason: Breakout", "  ↳ close > high(20)", "  ↳ Named only", "  ↳ Active Condition", "Reason: Untitled Reason"},
       {"No active SELL conditions configured for this strategy."},
       {"Reason: Trailing stop", "  ↳ atr(14) * 2"},
       "COLUMN 1 : BUY SIGNALS"},
      {Language::fr,
       {"Motif : Breakout", "  ↳ close > high(20)", "  ↳ Named only", "  ↳ Condition active", "Motif : Motif sans titre"},
       {"Aucune condition de VENTE active configurée pour cette stratégie."},
       {"Motif : Trailing stop", "  ↳ atr(14) * 2"},
       "COLONNE 1 : SIGNAUX D'ACHAT"},
      {Language::ru,
       {"Причина: Breakout", "  ↳ close > high(20)", "  ↳ Named only", "  ↳ Активное условие", "Причина: Причина без названия"},
       {"Для этой стратегии не настроены активные условия на продажу (SELL)."},
       {"Причина: Trailing stop", "  ↳ atr(14) * 2"},
       "КОЛОНКА 1 : СИГНАЛЫ НА ПОКУПКУ (BUY)"},
  };
  for (const Case& c : cases) {
    const auto columns = inspectorLogicColumns(logic, c.language);
    EXPECT_EQ(columns[0].category, ReasonCategory::buy);
    EXPECT_EQ(columns[0].title, c.buyTitle);
    EXPECT_EQ(columns[0].lines, c.buy);
    // The sell column holds one line, its placeholder, and is still flagged empty.
    EXPECT_EQ(columns[1].lines, c.sell);
    EXPECT_EQ(columns[2].lines, c.close);
    EXPECT_FALSE(columns[0].empty);
    EXPECT_TRUE(columns[1].empty);
    EXPECT_FALSE(columns[2].empty);
  }
}

}  // namespace
}  // namespace zedevid
