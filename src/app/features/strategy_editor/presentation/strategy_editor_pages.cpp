#include "app/routing/route_table.h"
#include "app//features/strategy_editor/presentation/strategy_editor_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"

namespace zedevid {

void registerStrategyEditorPages(PageRegistry& pages) {
  addTitledPlaceholder(pages, "strategyBuilder", navigation_texts::kStrategyEditor);
}

}  // namespace zedevid
