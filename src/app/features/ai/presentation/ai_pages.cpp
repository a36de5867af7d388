#include "app/features/ai/presentation/ai_pages.h"

#include <QPointer>
#include <cctype>
#include <memory>

#include "app/features/ai/presentation/strategy_hub_tab.h"
#include "app/routing/route_table.h"

namespace zedevid {

namespace {

QWidget* makeHub(const AiPagesDeps& deps, const RouteMatch& match, bool community) {
  const auto mode = match.location.queryValue("mode");
  if (mode) {
    std::string lower = *mode;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "community" || lower == "library") community = true;
  }
  community = community && deps.community;
  const bool copilot = !community && mode == std::optional<std::string>("copilot");
  // The list's own "Create with AI" buttons reach the hub made after it.
  auto hub = std::make_shared<QPointer<StrategyHubTab>>();
  Screen* list = deps.listTab([hub] {
    if (*hub) (*hub)->showCopilot();
  });
  std::function<Screen*(QWidget*)> makeCommunity;
  if (deps.community) {
    makeCommunity = [make = deps.community, match](QWidget* parent) -> Screen* {
      Screen* explorer = make(match);
      explorer->setParent(parent);
      return explorer;
    };
  }
  auto* tab = new StrategyHubTab(
      list,
      [deps](QWidget* parent) -> Screen* {
        if (deps.copilotPage) return deps.copilotPage(parent);
        return new AiCopilotScreen(deps.copilot(), parent);
      },
      copilot, nullptr, deps.importer, std::move(makeCommunity));
  tab->setListCreatesWithAi();
  if (community) tab->showCommunity();
  *hub = tab;
  return tab;
}

}  // namespace

void registerAiPages(PageRegistry& pages, AiPagesDeps deps) {
  pages.addPage("strategyHub", [deps](const RouteMatch& match) -> QWidget* { return makeHub(deps, match, false); });
  // The community explorer's own route: the hub on its library tab.
  pages.addPage("discovery", [deps](const RouteMatch& match) -> QWidget* { return makeHub(deps, match, true); });
}

}  // namespace zedevid
