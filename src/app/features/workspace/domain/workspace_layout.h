#pragma once

// Which arrangement the workspace shows and what goes in it: the desktop's panes from a window 768
// wide, the phone's sheets and bottom bar below that. The builder or view comes before the AI
// assistant; the report and the ticket need the chart of a market.

#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/features/chart/domain/broker_workspace_state.h"

namespace zedevid {

inline constexpr double kWorkspaceDesktopMinWidth = 768;

enum class WorkspaceSidePane { none, builder, aiAssistant };
enum class WorkspaceBottomItem { chart, builder, ai, report };

struct WorkspaceLayoutChoice {
  bool isMobile = false;
  bool dealTicket = false;  // the pane left of the chart, or its sheet
  bool report = false;      // the bottom panel, or its sheet
  WorkspaceSidePane side = WorkspaceSidePane::none;
  WorkspaceBottomItem selected = WorkspaceBottomItem::chart;  // the bottom bar's, phones only
  bool operator==(const WorkspaceLayoutChoice&) const = default;
};

WorkspaceLayoutChoice chooseWorkspaceLayout(const BrokerWorkspaceState& state, double windowWidth);
// The phone's builder sheet: "Strategy View" while the view shows, else "Strategy Builder" (English
// in every language); its close hides the builder when that shows, else the view.
std::string workspaceBuilderSheetTitle(const BrokerWorkspaceState& state);
// "Deal Ticket - " and the market's name, else its symbol, else "Order".
std::string workspaceDealTicketSheetTitle(const BrokerWorkspaceState& state, Language language);
// A market picked in the search that names another broker opens that broker's workspace with the
// market and this workspace's demo flag; none for a market of this broker or of none.
std::optional<std::string> otherBrokerWorkspaceLocation(const MarketData& market, SupportedBroker current, bool isDemo);

// The workspace a pending redirect to the saved layout `profileId` leads to: the screen's own
// parameters with that layout, and the active market handed over; none when the screen shows that
// layout already.
std::optional<BrokerWorkspaceParams> redirectedWorkspaceParams(const BrokerWorkspaceParams& current,
                                                               const std::string& profileId,
                                                               const std::optional<MarketData>& activeMarket);
// The route of a workspace: "/broker-workspace/<broker>[/<profileId>]" with "isDemo", then "epic",
// "strategyId" and "resolution" when set, "showBuilder=true" when set, "showReport" when given.
std::string brokerWorkspaceLocation(const BrokerWorkspaceParams& params);

}  // namespace zedevid
