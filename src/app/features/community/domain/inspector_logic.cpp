/*
 * Turns a strategy's reason map into three text columns by going over the whole map once per row
 * of a fixed table and keeping the reasons whose category matches that row. A kept reason adds a
 * heading line, and its composites add one indented line each right below it. Missing texts fall
 * back to translated defaults, so an empty name or expression does not leave a bare arrow.
 */
#include "app/features/community/domain/inspector_logic.h"

namespace zedevid {

namespace {

constexpr Tr kReason{"Reason: ", "Motif : ", "Причина: "};
constexpr Tr kUntitledReason{"Untitled Reason", "Motif sans titre", "Причина без названия"};
constexpr Tr kActiveCondition{"Active Condition", "Condition active", "Активное условие"};

struct ColumnTexts {
  ReasonCategory category;
  Tr title;
  Tr placeholder;
};

// The loop below indexes this table with the length of its result, 3, so a row added or removed
// here needs the same change in the array's size. The row order is the column order.
constexpr ColumnTexts kColumns[] = {
    {ReasonCategory::buy,
     {"COLUMN 1 : BUY SIGNALS", "COLONNE 1 : SIGNAUX D'ACHAT", "КОЛОНКА 1 : СИГНАЛЫ НА ПОКУПКУ (BUY)"},
     {"No active BUY conditions configured for this strategy.", "Aucune condition d'ACHAT active configurée pour cette stratégie.",
      "Для этой стратегии не настроены активные условия на покупку (BUY)."}},
    {ReasonCategory::sell,
     {"COLUMN 2 : SELL SIGNALS", "COLONNE 2 : SIGNAUX DE VENTE", "КОЛОНКА 2 : СИГНАЛЫ НА ПРОДАЖУ (SELL)"},
     {"No active SELL conditions configured for this strategy.", "Aucune condition de VENTE active configurée pour cette stratégie.",
      "Для этой стратегии не настроены активные условия на продажу (SELL)."}},
    {ReasonCategory::close,
     {"COLUMN 3 : RISK MANAGEMENT & CLOSE SIGNALS", "COLONNE 3 : GESTION DU RISQUE & SIGNAUX DE CLÔTURE",
      "КОЛОНКА 3 : УПРАВЛЕНИЕ РИСКАМИ И СИГНАЛЫ НА ЗАКРЫТИЕ"},
     {"No active CLOSE / Risk conditions configured for this strategy.",
      "Aucune condition de CLÔTURE / Risque active configurée pour cette stratégie.",
      "Для этой стратегии не настроены активные условия на закрытие / ограничение риска."}},
};

}  // namespace

std::array<InspectorLogicColumn, 3> inspectorLogicColumns(const ReasonCompositeMap& logic, Language l) {
  std::array<InspectorLogicColumn, 3> out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const ColumnTexts& c = kColumns[i];
    InspectorLogicColumn& column = out[i];
    column.category = c.category;
    column.title = c.title.str(l);
    // Disabled reasons too: the inspector shows what was published, not what runs.
    for (const auto& [reason, composites] : logic) {
      if (reason.category() != c.category) continue;
      column.lines.push_back(kReason.str(l) + (reason.reason().empty() ? kUntitledReason.str(l) : reason.reason()));
      for (const auto& composite : composites) {
        // Text is picked in the order expression, name, default: a composite with an empty
        // expression and the name "RSI low" shows as "  ↳ RSI low".
        const auto& expression = composite.expressionString();
        const std::string text = expression && !expression->empty() ? *expression
                                 : !composite.name().empty()         ? composite.name()
                                                                     : kActiveCondition.str(l);
        column.lines.push_back("  ↳ " + text);
      }
    }
    // Taken before the placeholder goes in, since afterwards the list has a line either way and
    // the flag would be false.
    column.empty = column.lines.empty();
    if (column.empty) column.lines.push_back(c.placeholder.str(l));
  }
  return out;
}

}  // namespace zedevid
