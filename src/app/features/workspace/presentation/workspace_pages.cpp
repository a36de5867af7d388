/*
 * Turns workspace routes into pages. registerWorkspacePages() adds titled placeholders, and
 * registerWorkspaceScreen() adds the real page under the same two names. That page builds the
 * chart area first, reads the route through brokerWorkspaceParamsOf(), and wraps the area in a
 * BrokerWorkspaceScreen, connecting the two in both directions.
 */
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

namespace {

// A parameter present but empty, as in "epic=", counts as not given.
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

}  // namespace

// For the demo flag "isDemo" wins over "demo", and any text but "false" means demo: "demo=false"
// alone gives a live account, "isDemo=true&demo=false" a demo one.
std::optional<BrokerWorkspaceParams> brokerWorkspaceParamsOf(const RouteMatch& match) {
  const auto broker = enumFromName<SupportedBroker>(match.pathParameter("broker").value_or(""));
  if (!broker) return std::nullopt;
  BrokerWorkspaceParams params;
  params.broker = *broker;
  // The account cards write "isDemo", the workspace windows "demo".
  params.isDemo = match.queryParameter("isDemo").value_or(match.queryParameter("demo").value_or("true")) != "false";
  params.profileId = nonEmpty(match.pathParameter("profileId"));
  params.epic = nonEmpty(match.queryParameter("epic"));
  params.strategyId = nonEmpty(match.queryParameter("strategyId"));
  params.resolution = nonEmpty(match.queryParameter("resolution"));
  params.showBuilder = match.queryParameter("showBuilder") == std::optional<std::string>("true");
  // Three outcomes: any text other than "true" or "false" leaves showReport unset, just like a
  // missing parameter.
  if (const auto report = match.queryParameter("showReport"); report == std::optional<std::string>("true")) {
    params.showReport = true;
  } else if (report == std::optional<std::string>("false")) {
    params.showReport = false;
  }
  return params;
}

void registerWorkspaceScreen(PageRegistry& pages, ProviderContainer& container, WorkspaceChartAreaFactory chartArea,
                             Navigator& navigator, WorkspacePanelFactories panels) {
  // The container and navigator are captured by reference and must outlive the registered pages;
  // the factories are copied.
  auto page = [&container, chartArea, &navigator, panels](const RouteMatch& match) -> QWidget* {
    // Broker and demo flag are read here as well because the chart area is built even when the
    // broker is unknown. The flag's rule must stay the same as in brokerWorkspaceParamsOf(), or
    // chart and workspace would open different accounts.
    const std::string brokerText = match.pathParameter("broker").value_or("");
    // The account cards write "isDemo", the workspace windows "demo".
    const bool isDemo = match.queryParameter("isDemo").value_or(match.queryParameter("demo").value_or("true")) != "false";
    // The controller is told of the markets once the screen exists.
    auto screen = std::make_shared<QPointer<BrokerWorkspaceScreen>>();
    // The callback is made before the screen it reports to, so it goes through a shared holder
    // that is filled below. Picks that come before that, or after the screen is deleted, find a
    // null pointer and are ignored.
    WorkspaceChartAreaParts area = chartArea(brokerText, isDemo, [screen](const MarketData& market) {
      if (*screen) (*screen)->marketPicked(market);
    });
    const auto params = brokerWorkspaceParamsOf(match);
    if (!params) return area.screen;
    auto* shown = new BrokerWorkspaceScreen(container, *params, area.screen, navigator, panels);
    *screen = shown;
    shown->setChartMarketOpener(std::move(area.openMarket));
    shown->setChartSearchOpener(std::move(area.openSearch));
    return shown;
  };
  // One factory serves both routes; they differ just in whether the path carries a profileId.
  pages.addPage("brokerWorkspace", page);
  pages.addPage("brokerWorkspaceProfile", page);
}

}  // namespace zedevid
