/*
 * Supports the workspace state with three things: resolutions to and from text, a hash for the
 * parameters, and new states made from old ones. A change never alters the state it starts from;
 * it works on a copy and returns it. Reading a resolution does not fail but falls back to one
 * minute.
 */
#include "app/features/chart/domain/broker_workspace_state.h"

#include <functional>

#include "domain/core/enum_traits.h"

namespace zedevid {

// The reader below compares against these texts, so changing one also changes which texts it
// recognises.
std::string_view workspaceResolutionText(Resolution resolution) {
  switch (resolution) {
    case Resolution::DAY: return "DAY";
    case Resolution::HOUR: return "HOUR";
    case Resolution::HOUR_2: return "2HOUR";
    case Resolution::HOUR_3: return "3HOUR";
    case Resolution::HOUR_4: return "4HOUR";
    case Resolution::MINUTE: return "1MINUTE";
    case Resolution::MINUTE_10: return "10MINUTE";
    case Resolution::MINUTE_15: return "15MINUTE";
    case Resolution::MINUTE_2: return "2MINUTE";
    case Resolution::MINUTE_3: return "3MINUTE";
    case Resolution::MINUTE_30: return "30MINUTE";
    case Resolution::MINUTE_5: return "5MINUTE";
    case Resolution::MONTH: return "MONTH";
    case Resolution::SECOND: return "SECOND";
    case Resolution::WEEK: return "WEEK";
  }
  return "1MINUTE";
}

// Tries parseResolution first, then this file's own texts and the enum names, so several spellings
// lead to one value: both 2HOUR and HOUR_2 match in the loop if the parser did not take them.
// Absent or unknown text gives MINUTE.
Resolution workspaceResolutionFromText(const std::optional<std::string>& text) {
  if (!text) return Resolution::MINUTE;
  if (const auto parsed = parseResolution(*text)) return *parsed;
  for (const Resolution r : enumValues<Resolution>()) {
    if (workspaceResolutionText(r) == *text || enumName(r) == *text) return r;
  }
  return Resolution::MINUTE;
}

// Each mix depends on the value built so far, so the order of the fields matters and the same text
// as epic or as strategyId normally gives different hashes. Parameters that compare equal must
// hash equal, so mix in only what the comparison also looks at.
std::size_t BrokerWorkspaceParams::hash() const {
  std::size_t h = std::hash<int>{}(static_cast<int>(broker));
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  // An absent text still mixes a fixed value; if it were skipped, a lone profileId and a lone epic
  // with the same text would hash alike.
  auto text = [](const std::optional<std::string>& t) { return t ? std::hash<std::string>{}(*t) : 0x51ULL; };
  mix(isDemo ? 1 : 2);
  mix(text(profileId));
  mix(text(epic));
  mix(text(strategyId));
  mix(text(resolution));
  mix(showBuilder ? 3 : 4);
  // Keeps three cases apart: true mixes 5, false 6 and not given 7.
  mix(showReport ? (*showReport ? 5 : 6) : 7);
  return h;
}

BrokerWorkspaceState BrokerWorkspaceState::empty(SupportedBroker broker, bool isDemo) {
  BrokerWorkspaceState state;
  state.broker = broker;
  state.isDemo = isDemo;
  return state;
}

// Fields not set in the change keep their old value. The clear flags are tested after the values
// they concern, so clearing wins when a change carries both; keep that order when adding fields.
BrokerWorkspaceState BrokerWorkspaceState::copyWith(const BrokerWorkspaceChanges& c) const {
  BrokerWorkspaceState next = *this;
  if (c.selectedMarkets) next.selectedMarkets = *c.selectedMarkets;
  // A new market does not touch the detail of the old one: the change must also bring a new detail
  // or set clearActiveMarketDetail.
  if (c.activeMarket) next.activeMarket = *c.activeMarket;
  if (c.activeMarketDetail) next.activeMarketDetail = *c.activeMarketDetail;
  if (c.clearActiveMarketDetail) next.activeMarketDetail.reset();
  if (c.activeResolution) next.activeResolution = *c.activeResolution;
  if (c.activeIndicators) next.activeIndicators = *c.activeIndicators;
  if (c.activeDrawingTool) next.activeDrawingTool = *c.activeDrawingTool;
  if (c.clearActiveDrawingTool) next.activeDrawingTool.reset();
  if (c.isStrategyBuilderVisible) next.isStrategyBuilderVisible = *c.isStrategyBuilderVisible;
  if (c.isStrategyViewVisible) next.isStrategyViewVisible = *c.isStrategyViewVisible;
  if (c.isStrategyReportVisible) next.isStrategyReportVisible = *c.isStrategyReportVisible;
  if (c.isAiAssistantVisible) next.isAiAssistantVisible = *c.isAiAssistantVisible;
  if (c.isCreatingStrategy) next.isCreatingStrategy = *c.isCreatingStrategy;
  if (c.isDealTicketVisible) next.isDealTicketVisible = *c.isDealTicketVisible;
  if (c.dealTicketDirection) next.dealTicketDirection = *c.dealTicketDirection;
  // A pending redirect can only be dropped here, not set; without the flag it is carried into the
  // next state.
  if (c.clearPendingRedirect) next.pendingRedirect.reset();
  if (c.activeCandleType) next.activeCandleType = *c.activeCandleType;
  if (c.strategyReportHeightRatio) next.strategyReportHeightRatio = *c.strategyReportHeightRatio;
  if (c.strategyBuilderWidthRatio) next.strategyBuilderWidthRatio = *c.strategyBuilderWidthRatio;
  if (c.chartPanelHeights) next.chartPanelHeights = *c.chartPanelHeights;
  if (c.isVolumeProfileVisible) next.isVolumeProfileVisible = *c.isVolumeProfileVisible;
  if (c.isDomVisible) next.isDomVisible = *c.isDomVisible;
  if (c.startDate) next.startDate = *c.startDate;
  if (c.endDate) next.endDate = *c.endDate;
  // Drops both ends of the range together, after any dates set just above.
  if (c.clearDates) {
    next.startDate.reset();
    next.endDate.reset();
  }
  return next;
}

}  // namespace zedevid
