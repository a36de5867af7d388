#include "app/features/ai/presentation/ai_pages.h"

#include <QPointer>
#include <cctype>
#include <memory>

#include "app/features/ai/presentation/strategy_hub_tab.h"
#include "app/routing/route_table.h"

namespace zedevid {

void registerAiPages(PageRegistry& pages, AiPagesDeps deps) {
  pages.addPage("strategyHub", [deps](const RouteMatch& match) -> QWidget* {
    const auto mode = match.location.queryValue("mode");
    if (mode && deps.community) {
      std::string lower = *mode;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "community" || lower == "library") return deps.community(match);
    }
    const bool copilot = mode == std::optional<std::string>("copilot");
    // The list's own "Create with AI" buttons reach the hub made after it.
    auto hub = std::make_shared<QPointer<StrategyHubTab>>();
    Screen* list = deps.listTab([hub] {
      if (*hub) (*hub)->showCopilot();
    });
    auto* tab = new StrategyHubTab(list, [deps](QWidget* parent) -> Screen* {
      if (deps.copilotPage) return deps.copilotPage(parent);
      return new AiCopilotScreen(deps.copilot(), parent);
    }, copilot, nullptr, deps.importer);
    tab->setListCreatesWithAi();
    *hub = tab;
    return tab;
  });
}

}  // namespace zedevid
