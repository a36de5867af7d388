#include "app/features/strategy_editor/presentation/strategy_editor_pages.h"

#include "app/core/widgets/titled_page.h"
#include "app/features/navigation/domain/navigation_texts.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"

namespace zedevid {

void registerStrategyEditorPages(PageRegistry& pages, ProviderContainer& container) {
  pages.addPage("strategyBuilder", [&container](const RouteMatch&) -> QWidget* {
    // Built with the page, kept for the window's life.
    container.notifier(strategyBuilderControllerProvider);
    return new TitledPage(navigation_texts::kStrategyEditor);
  });
}

}  // namespace zedevid
