#pragma once

// The "/broker-workspace/:broker" and "/broker-workspace/:broker/:profileId" page: the workspace's
// controller (which restores the saved layout),  the chart area (the market
// search and the chart of the chosen market, built by the window), the buy and sell controls that
// open the deal ticket through the read-only guard, the ticket's host and the open positions list;
// trades the active chart's strategy has refused are told as a message.
// The screen announces its workspace as the one on screen one turn after it starts and withdraws
// it at its end while it is still its own.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>
#include <tuple>

#include "app/core/state/provider_container.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/screen.h"
#include "app/routing/navigator.h"
#include "app/features/chart/application/chart_params.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/presentation/strategy_report_panel.h"
#include "app/features/workspace/domain/strategy_search.h"
#include "app/features/workspace/presentation/workspace_side_panels.h"

class QVBoxLayout;

namespace zedevid {

class ChartController;
class DepthOfMarketPanel;
class TradeController;
class BrokerWorkspaceToolbar;
class DisplayWakelock;
class ResizableBottomPanel;
class ResizableLeftPanel;
class WorkspaceDraggableSheet;
class ResizableSidePanel;
class WorkspaceDealTicketHost;
class StrategySearchDialog;

// The panels' content that other features make: the report's cards and operations, the strategy editor and the
// AI chat. A missing one leaves its panel with its header and texts only.
struct WorkspacePanelFactories {
  ReportCardFactories reportCards;
  // The report's exports and Monte Carlo test, made anew each time the report opens.
  StrategyReportWidget::ControllerFactory reportController;
  StrategyEditorFactory strategyEditor;
  AiChatFactory aiChat;
  // The empty builder's "Create Strategy": the workspace's creation of a strategy for its market
  // under the blocking spinner over `anchor`, then its message through `notify`.
  std::function<void(std::shared_ptr<BrokerWorkspaceController> workspace, QWidget* anchor,
                     std::function<ScreenContext()> context, std::function<void(const std::string& text, bool success)> notify)>
      createNewStrategy;
  // The strip above the chart while the workspace's broker is degraded, in the language given; made
  // again when the language changes. None: no strip.
  std::function<QWidget*(SupportedBroker broker, Language language, QWidget* parent)> brokerBanner;
  // The runner chip of the strategy the workspace runs, in the toolbar's "runnerChip" slot; made
  // again when the strategy or the language changes. None: an empty slot.
  std::function<QWidget*(const std::string& strategyId, const std::string& strategyName, std::optional<SupportedBroker> broker,
                         Language language, QWidget* parent)>
      runnerChip;
  // The toolbar's exposure pill of the live strategies; none: an empty slot.
  std::function<QWidget*(QWidget* parent, std::function<Language()> language)> riskBanner;
  // The start/stop control of the strategy the workspace runs, in the toolbar's "strategyControls"
  // slot; `onStatusChanged` reloads that strategy. Made again when its id, status or the language
  // changes. None: an empty slot.
  std::function<QWidget*(const StrategyByMarket& strategy, Language language, std::function<void()> onStatusChanged,
                         QWidget* parent)>
      strategyControls;
};

class BrokerWorkspaceScreen : public Screen {
 public:
  // The window's navigator: in a workspace window a redirect changes the screen's parameters in
  // place, another account's market opens a window of its own and the back button hides.
  BrokerWorkspaceScreen(ProviderContainer& container, BrokerWorkspaceParams params, Screen* chartArea,
                        Navigator& navigator, WorkspacePanelFactories panels = {}, QWidget* parent = nullptr);
  ~BrokerWorkspaceScreen() override;
  void applyContext(const ScreenContext& context) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 public:
  BrokerWorkspaceController& controller() { return *controller_; }
  const BrokerWorkspaceParams& params() const { return params_; }
  // New inputs for the same screen: equal ones change nothing; otherwise the screen follows the
  // controller of the new parameters and announces them one turn later.
  void setParams(BrokerWorkspaceParams next);
  WorkspaceDealTicketHost* ticketHost() const { return host_; }
  // The buy and sell controls: the read-only guard first, then the ticket for that side.
  void openDealTicketAction(TradeDirection direction);
  // The chart area shows the workspace's active market through this (a restored layout's market).
  void setChartMarketOpener(std::function<void(const MarketData&)> open);
  // The toolbar's market button opens the chart area's search through this.
  void setChartSearchOpener(std::function<void()> open) { openChartSearch_ = std::move(open); }
  // A market chosen in the chart area.
  void marketPicked(const MarketData& market);

 private:
  void render(const BrokerWorkspaceState& state);
  void showGuard(std::function<void(bool)> answered);
  void showBar(const QString& text);
  void showBar(const QString& text, Argb background);
  void followDom(const BrokerWorkspaceState& state);
  void followAlerts(const BrokerWorkspaceState& state);
  void followLayout(const BrokerWorkspaceState& state);
  void followPositions(const BrokerWorkspaceState& state);
  void followRejections(TradeController* engine);
  void followPanels(const BrokerWorkspaceState& state);
  void followReport(const BrokerWorkspaceState& state);
  void refreshReport();
  void followToolbar(const BrokerWorkspaceState& state);
  // Moves the panels between the desktop's containers and the phone's sheets.
  void arrange(bool mobile);
  void followSheets(const BrokerWorkspaceState& state);
  void detachStrategy();
  // Holds the controller of `params_` and re-renders on its changes.
  void followController();
  void announce();
  // The toolbar's "Search Strategy": the dialog over the user's strategies and the community's.
  void openStrategySearch();
  void onStrategySelectedAction(const StrategySearchItem& strategy);

 public:
  DepthOfMarketPanel* domPanel() const { return dom_; }
  ResizableBottomPanel* bottomPanel() const { return bottom_; }
  ResizableSidePanel* sidePanel() const { return side_; }
  StrategyReportWidget* reportPanel() const { return report_; }
  StrategyBuilderWrapper* builderPanel() const { return builder_; }
  AiAssistantPanel* aiPanel() const { return ai_; }
  bool isMobileLayout() const { return mobile_; }
  WorkspaceDraggableSheet* reportSheet() const { return reportSheet_; }
  WorkspaceDraggableSheet* builderSheet() const { return builderSheet_; }

 private:

  ProviderContainer& container_;
  BrokerWorkspaceParams params_;
  Navigator& navigator_;
  std::shared_ptr<BrokerWorkspaceController> controller_;
  Subscription held_;
  Subscription changes_;
  Subscription chartTrades_;
  Subscription readOnly_;
  Subscription positions_;
  ScreenContext context_;
  Screen* chartArea_ = nullptr;
  WorkspaceDealTicketHost* host_ = nullptr;
  QPushButton* sell_ = nullptr;
  QPushButton* buy_ = nullptr;
  QPushButton* domToggle_ = nullptr;
  DepthOfMarketPanel* dom_ = nullptr;
  Subscription domChart_;
  Subscription domFeed_;
  Subscription connection_;
  std::shared_ptr<ChartController> domController_;
  // The workspace chart the ladder and the alerts read: the key it is shown at.
  std::optional<ChartParams> domKey_;
  Subscription alertChart_;
  Subscription alertFeed_;
  std::shared_ptr<ChartController> alertController_;
  std::optional<ChartParams> alertKey_;
  // The active chart's engine and its refused trades, told as a message.
  Subscription engine_;
  Subscription rejections_;
  TradeController* rejectionSource_ = nullptr;
  QLabel* positionsTitle_ = nullptr;
  QLabel* positionsEmpty_ = nullptr;
  QWidget* positionsList_ = nullptr;
  std::function<void(const MarketData&)> openChartMarket_;
  std::optional<std::string> chartEpic_;
  bool redirecting_ = false;
  ResizableBottomPanel* bottom_ = nullptr;
  ResizableSidePanel* side_ = nullptr;
  QWidget* sidePane_ = nullptr;
  StrategyReportWidget* report_ = nullptr;
  StrategyBuilderWrapper* builder_ = nullptr;
  AiAssistantPanel* ai_ = nullptr;
  BrokerWorkspaceToolbar* toolbar_ = nullptr;
  std::function<QWidget*(SupportedBroker, Language, QWidget*)> bannerFactory_;
  QWidget* banner_ = nullptr;
  std::optional<Language> bannerLanguage_;
  decltype(WorkspacePanelFactories::runnerChip) chipFactory_;
  // What the chip in the slot was made for: strategy id and language.
  std::optional<std::pair<std::string, Language>> chipFor_;
  decltype(WorkspacePanelFactories::strategyControls) controlsFactory_;
  // What the control in the slot was made for: strategy id, status and language.
  std::optional<std::tuple<std::string, StrategyStatus, Language>> controlsFor_;
  QVBoxLayout* column_ = nullptr;
  ResizableLeftPanel* left_ = nullptr;
  WorkspaceDraggableSheet* ticketSheet_ = nullptr;
  WorkspaceDraggableSheet* reportSheet_ = nullptr;
  WorkspaceDraggableSheet* aiSheet_ = nullptr;
  WorkspaceDraggableSheet* builderSheet_ = nullptr;
  QWidget* bottomBar_ = nullptr;
  std::vector<QPushButton*> bottomItems_;
  bool mobile_ = false;
  DisplayWakelock* wakelock_ = nullptr;
  std::function<void()> openChartSearch_;
  Subscription toolbarStrategy_;
  std::optional<std::string> toolbarEpic_;
  std::optional<StrategyByMarket> toolbarStrategyValue_;
  Subscription reportChart_;
  Subscription reportEngine_;
  TradeController* reportSource_ = nullptr;
  const ChartController* reportFor_ = nullptr;
  // The open strategy search, which follows the language.
  QPointer<StrategySearchDialog> search_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
