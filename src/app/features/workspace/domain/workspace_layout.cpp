/*
 * Derives from the workspace state what is shown, what the phone's sheets are called and which
 * route leads to a workspace. The functions keep no state and change none of their arguments; a
 * caller passes the state or parameters and gets a new value back. An empty optional from the two
 * redirect helpers means that there is nowhere else to go.
 */
#include "app/features/workspace/domain/workspace_layout.h"

#include "app/features/workspace/domain/workspace_texts.h"
#include "domain/core/enum_traits.h"
#include "domain/services/url.h"

namespace zedevid {

// A width of 767 gives the phone arrangement, 768 the desktop's. side and selected are both filled
// whichever of the two applies.
WorkspaceLayoutChoice chooseWorkspaceLayout(const BrokerWorkspaceState& state, double windowWidth) {
  WorkspaceLayoutChoice choice;
  choice.isMobile = windowWidth < kWorkspaceDesktopMinWidth;
  // The chart's parameters exist with an active market.
  const bool chart = state.activeMarket.has_value();
  choice.dealTicket = state.isDealTicketVisible && chart;
  choice.report = state.isStrategyReportVisible && chart;
  // The builder needs no market, unlike the assistant pane below. With both visible the side pane
  // shows the builder.
  if (state.isStrategyBuilderVisible || state.isStrategyViewVisible) {
    choice.side = WorkspaceSidePane::builder;
  } else if (state.isAiAssistantVisible && chart) {
    choice.side = WorkspaceSidePane::aiAssistant;
  }
  // The order is the reverse of the side pane's: with assistant and builder both visible, side is
  // builder but selected is ai. Only the visibility flags count here, not whether a market is
  // active.
  if (state.isAiAssistantVisible) {
    choice.selected = WorkspaceBottomItem::ai;
  } else if (state.isStrategyBuilderVisible || state.isStrategyViewVisible) {
    choice.selected = WorkspaceBottomItem::builder;
  } else if (state.isStrategyReportVisible) {
    choice.selected = WorkspaceBottomItem::report;
  }
  return choice;
}

std::string workspaceBuilderSheetTitle(const BrokerWorkspaceState& state) {
  return state.isStrategyViewVisible ? "Strategy View" : "Strategy Builder";
}

// The name falls back in steps: instrument name, then epic, then the translated "Order", which
// also serves a market where both are empty.
std::string workspaceDealTicketSheetTitle(const BrokerWorkspaceState& state, Language language) {
  std::string name = workspace_texts::kOrder.str(language);
  if (state.activeMarket) {
    if (!state.activeMarket->instrumentName().empty()) {
      name = state.activeMarket->instrumentName();
    } else if (!state.activeMarket->epic().empty()) {
      name = state.activeMarket->epic();
    }
  }
  return workspace_texts::kDealTicketSheet.str(language) + name;
}

std::optional<std::string> otherBrokerWorkspaceLocation(const MarketData& market, SupportedBroker current, bool isDemo) {
  if (!market.broker() || *market.broker() == current) return std::nullopt;
  return "/broker-workspace/" + std::string(enumName(*market.broker())) + "?epic=" + percentEncode(market.epic()) +
         "&isDemo=" + (isDemo ? "true" : "false");
}

std::optional<BrokerWorkspaceParams> redirectedWorkspaceParams(const BrokerWorkspaceParams& current,
                                                               const std::string& profileId,
                                                               const std::optional<MarketData>& activeMarket) {
  // profileId is optional, and an empty one equals no string, so a screen without a saved layout
  // always gets new parameters.
  if (current.profileId == profileId) return std::nullopt;
  BrokerWorkspaceParams next = current;
  next.profileId = profileId;
  // This replaces the copied market even when none is active, so the old initial market is not
  // carried along.
  next.initialMarketData = activeMarket;
  return next;
}

std::string brokerWorkspaceLocation(const BrokerWorkspaceParams& params) {
  std::string location = "/broker-workspace/" + std::string(enumName(params.broker));
  if (params.profileId) location += "/" + percentEncode(*params.profileId);
  // isDemo is written in every route, which is why it can carry the "?" and each later parameter
  // can start with "&".
  location += std::string("?isDemo=") + (params.isDemo ? "true" : "false");
  // The table points at the optionals inside params instead of copying them, and its order is the
  // order in the route. With isDemo false, epic "AAPL" and no other option the route ends in
  // "?isDemo=false&epic=AAPL".
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"epic", &params.epic}, {"strategyId", &params.strategyId}, {"resolution", &params.resolution}};
  for (const auto& [key, value] : texts) {
    if (*value) location += std::string("&") + key + "=" + percentEncode(**value);
  }
  if (params.showBuilder) location += "&showBuilder=true";
  // showReport has three states: unset leaves the parameter out, while a given false is written as
  // "showReport=false". showBuilder is a plain flag, so its false is left out.
  if (params.showReport) location += std::string("&showReport=") + (*params.showReport ? "true" : "false");
  return location;
}

}  // namespace zedevid
