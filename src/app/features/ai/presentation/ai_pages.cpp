#include "app/features/ai/presentation/ai_pages.h"

#include "app/features/ai/presentation/strategy_hub_tab.h"
#include "app/routing/route_table.h"

namespace zedevid {

void registerAiPages(PageRegistry& pages, AiPagesDeps deps) {
  pages.addPage("strategyHub", [deps](const RouteMatch& match) -> QWidget* {
    const bool copilot = match.location.queryValue("mode") == std::optional<std::string>("copilot");
    return new StrategyHubTab(deps.listTab(), [deps](QWidget* parent) -> Screen* {
      return new AiCopilotScreen(deps.copilot(), parent);
    }, copilot, nullptr, deps.importer);
  });
}

}  // namespace zedevid
