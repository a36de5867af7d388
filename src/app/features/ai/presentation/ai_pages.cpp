#include "app/features/ai/presentation/ai_pages.h"

#include <QPointer>
#include <memory>

#include "app/features/ai/presentation/strategy_hub_tab.h"
#include "app/routing/route_table.h"

namespace zedevid {

namespace {

QWidget* makeHub(const AiPagesDeps& deps, const std::shared_ptr<StrategyHubSubMode>& shown, const RouteMatch& match,
                 bool community) {
  if (community && deps.community) {
    *shown = StrategyHubSubMode::communityLibrary;
  } else if (const auto mode = match.location.queryValue("mode")) {
    if (const auto named = strategyHubSubModeOfRoute(*mode)) *shown = *named;
  }
  // The list's own "Create with AI" buttons reach the hub made after it.
  auto hub = std::make_shared<QPointer<StrategyHubTab>>();
  StrategyHubBodies bodies;
  bodies.list = deps.listTab([hub] {
    if (*hub) (*hub)->setSubMode(StrategyHubSubMode::aiCopilot);
  });
  bodies.copilot = [deps](QWidget* parent) -> Screen* {
    if (deps.copilotPage) return deps.copilotPage(parent);
    return new AiCopilotScreen(deps.copilot(), parent);
  };
  bodies.importer = deps.importer;
  if (deps.community) {
    bodies.community = [make = deps.community, match](QWidget* parent) -> Screen* {
      Screen* explorer = make(match);
      explorer->setParent(parent);
      return explorer;
    };
  }
  bodies.back = deps.back;
  auto* tab = new StrategyHubTab(std::move(bodies), shown);
  *hub = tab;
  return tab;
}

}  // namespace

void registerAiPages(PageRegistry& pages, AiPagesDeps deps) {
  // What the hub shows lives as long as the window's pages.
  auto shown = std::make_shared<StrategyHubSubMode>(StrategyHubSubMode::theForge);
  pages.addPage("strategyHub",
                [deps, shown](const RouteMatch& match) -> QWidget* { return makeHub(deps, shown, match, false); });
  // The community explorer's own route: the hub on its library tab.
  pages.addPage("discovery",
                [deps, shown](const RouteMatch& match) -> QWidget* { return makeHub(deps, shown, match, true); });
}

}  // namespace zedevid
