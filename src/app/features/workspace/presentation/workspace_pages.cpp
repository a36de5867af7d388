#include "app/features/workspace/presentation/workspace_pages.h"

#include <QPointer>

#include "app/features/navigation/domain/navigation_texts.h"
#include "app/routing/route_table.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

void registerWorkspacePages(PageRegistry& pages, bool subWindow) {
  addTitledPlaceholder(pages, "brokerWorkspace",
                       subWindow ? navigation_texts::kWorkspaceWindow : navigation_texts::kBrokerWorkspace);
  addTitledPlaceholder(pages, "brokerWorkspaceProfile", navigation_texts::kBrokerWorkspace);
}

void registerWorkspaceScreen(PageRegistry& pages, ProviderContainer& container, WorkspaceChartAreaFactory chartArea,
                             WorkspaceNavigation navigation) {
  auto page = [&container, chartArea, navigation](const RouteMatch& match) -> QWidget* {
    const std::string brokerText = match.pathParameter("broker").value_or("");
    // The account cards write "isDemo", the workspace windows "demo".
    const bool isDemo = match.queryParameter("isDemo").value_or(match.queryParameter("demo").value_or("true")) != "false";
    const auto broker = enumFromName<SupportedBroker>(brokerText);
    // The controller is told of the markets once the screen exists.
    auto screen = std::make_shared<QPointer<BrokerWorkspaceScreen>>();
    WorkspaceChartAreaParts area = chartArea(brokerText, isDemo, [screen](const MarketData& market) {
      if (*screen) (*screen)->marketPicked(market);
    });
    if (!broker) return area.screen;
    BrokerWorkspaceParams params;
    params.broker = *broker;
    params.isDemo = isDemo;
    params.profileId = match.pathParameter("profileId");
    if (params.profileId && params.profileId->empty()) params.profileId.reset();
    auto* shown = new BrokerWorkspaceScreen(container, params, area.screen, navigation);
    *screen = shown;
    shown->setChartMarketOpener(std::move(area.openMarket));
    return shown;
  };
  pages.addPage("brokerWorkspace", page);
  pages.addPage("brokerWorkspaceProfile", page);
}

}  // namespace zedevid
