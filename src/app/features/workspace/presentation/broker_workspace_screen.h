#pragma once

// The "/broker-workspace/:broker" and "/broker-workspace/:broker/:profileId" page: the workspace's
// controller (which restores the saved layout),  the chart area (the market
// search and the chart of the chosen market, built by the window), the buy and sell controls that
// open the deal ticket through the read-only guard, the ticket's host and the open positions list.
// The screen announces its workspace as the one on screen one turn after it starts and withdraws
// it at its end while it is still its own.

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/workspace/application/broker_workspace_controller.h"

namespace zedevid {

class ChartController;
class DepthOfMarketPanel;
class WorkspaceDealTicketHost;

struct WorkspaceNavigation {
  // Opens a route over the workspace.
  std::function<void(const std::string& location)> push;
  // Replaces the workspace's route (the switch to a saved layout's own route).
  std::function<void(const std::string& location)> go;
  // The editor's panel of one strategy, read-only for the strategy view (none: no strategy panel).
  std::function<Screen*(const std::string& strategyId, bool readOnly, QWidget* parent)> strategyPanel;
};

class BrokerWorkspaceScreen : public Screen {
 public:
  BrokerWorkspaceScreen(ProviderContainer& container, BrokerWorkspaceParams params, Screen* chartArea,
                        WorkspaceNavigation navigation, QWidget* parent = nullptr);
  ~BrokerWorkspaceScreen() override;
  void applyContext(const ScreenContext& context) override;

  BrokerWorkspaceController& controller() { return *controller_; }
  WorkspaceDealTicketHost* ticketHost() const { return host_; }
  // The buy and sell controls: the read-only guard first, then the ticket for that side.
  void openDealTicketAction(TradeDirection direction);
  // The chart area shows the workspace's active market through this (a restored layout's market).
  void setChartMarketOpener(std::function<void(const MarketData&)> open);
  // A market chosen in the chart area.
  void marketPicked(const MarketData& market);

 private:
  void render(const BrokerWorkspaceState& state);
  void showGuard(std::function<void(bool)> answered);
  void showBar(const QString& text);
  void followDom(const BrokerWorkspaceState& state);
  void followAlerts(const BrokerWorkspaceState& state);
  void followLayout(const BrokerWorkspaceState& state);
  void followPositions(const BrokerWorkspaceState& state);
  void followStrategyView(const BrokerWorkspaceState& state);

 public:
  DepthOfMarketPanel* domPanel() const { return dom_; }
  Screen* strategyPanel() const { return strategyPanel_; }

 private:

  ProviderContainer& container_;
  BrokerWorkspaceParams params_;
  WorkspaceNavigation navigation_;
  std::shared_ptr<BrokerWorkspaceController> controller_;
  Subscription held_;
  Subscription changes_;
  Subscription readOnly_;
  Subscription positions_;
  ScreenContext context_;
  Screen* chartArea_ = nullptr;
  WorkspaceDealTicketHost* host_ = nullptr;
  QPushButton* sell_ = nullptr;
  QPushButton* buy_ = nullptr;
  QPushButton* domToggle_ = nullptr;
  QPushButton* viewToggle_ = nullptr;
  QWidget* chartRow_ = nullptr;
  Screen* strategyPanel_ = nullptr;
  std::string strategyPanelId_;
  DepthOfMarketPanel* dom_ = nullptr;
  Subscription domChart_;
  Subscription domFeed_;
  Subscription connection_;
  std::shared_ptr<ChartController> domController_;
  std::optional<std::string> domEpic_;
  Subscription alertChart_;
  Subscription alertFeed_;
  std::shared_ptr<ChartController> alertController_;
  std::optional<std::string> alertEpic_;
  QLabel* positionsTitle_ = nullptr;
  QLabel* positionsEmpty_ = nullptr;
  QWidget* positionsList_ = nullptr;
  std::function<void(const MarketData&)> openChartMarket_;
  std::optional<std::string> chartEpic_;
  bool redirecting_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
