/*
 * Puts a broker's chart, toolbar, order ticket, strategy panels and report on one page and keeps
 * them in step with one controller. Input goes to that controller; its state changes come back
 * through render, which passes the new state to a row of follow methods. Several of them compare
 * it with what they last applied before they reopen subscriptions to charts, engines and
 * strategies. Their order matters: followPositions uses the chart that followAlerts picked. Below
 * the desktop width the same widgets move into sheets. Callbacks that may run after the page is
 * gone check alive_ or a QPointer first.
 */
#include "app/features/workspace/presentation/broker_workspace_screen.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/device/desktop_notifications.h"
#include "app/core/device/display_wakelock.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/page_registry.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/application/workspace_providers.h"
#include "app/features/workspace/domain/workspace_texts.h"
#include "app/features/workspace/presentation/depth_of_market_panel.h"
#include "app/features/workspace/presentation/resizable_panels.h"
#include "app/features/workspace/presentation/workspace_deal_ticket_host.h"
#include "app/features/workspace/presentation/workspace_draggable_sheet.h"
#include "app/features/workspace/presentation/workspace_toolbar.h"
#include "app/features/workspace/presentation/strategy_search_dialog.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/strategies/application/community_providers.h"
#include "domain/core/exceptions/app_exception.h"
#include "app/features/workspace/domain/workspace_layout.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/core/state/core_providers.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/chart/application/chart_trading.h"
#include "domain/engine/trade_controller.h"
#include "app/features/chart/application/chart_strategy_binding.h"
#include "domain/models/broker/broker_vocabulary.h"

namespace zedevid {

namespace {

namespace wsc = workspace_texts;

// The style in a context is optional, so code that needs colours goes through here. The result is
// a reference to the context's own style, so take it anew after applyContext instead of storing
// it.
const AppThemeStyle& workspaceStyleOf(const ScreenContext& context) {
  return context.style != nullptr ? *context.style : obsidianHybridStyle();
}

// Writes a colour for a style sheet. The opacity argument alone sets the transparency, and the
// colour's own alpha is not read: pure red with 0.6 gives "rgba(255,0,0,0.6)".
QString workspaceRgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

}  // namespace

// Builds the widgets once; later layout changes only move, show or hide them. The controller comes
// first because the ticket host and the saved panel ratios need it, and the first render comes
// last because it touches nearly all the widgets made here.
BrokerWorkspaceScreen::BrokerWorkspaceScreen(ProviderContainer& container, BrokerWorkspaceParams params, Screen* chartArea,
                                             Navigator& navigator, WorkspacePanelFactories panels, QWidget* parent)
    : Screen(parent), container_(container), params_(std::move(params)), navigator_(navigator), chartArea_(chartArea) {
  setObjectName(QStringLiteral("brokerWorkspaceScreen"));
  // The toolbar's arrow is the page's one back control.
  setProperty(kOwnBackControl, true);
  // The display stays awake while a workspace shows; the program counts the requests.
  wakelock_ = container_.read(displayWakelockProvider);
  // Paired with the release in the destructor. The provider may give no wakelock, so both places
  // test the pointer.
  if (wakelock_ != nullptr) wakelock_->acquire();
  followController();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column_ = column;
  bannerFactory_ = panels.brokerBanner;
  chipFactory_ = panels.runnerChip;
  controlsFactory_ = panels.strategyControls;
  // The host is handed the controller itself, unlike the callbacks below, which read controller_
  // when they run. That is why setParams has to call setController on it.
  host_ = new WorkspaceDealTicketHost(container_, controller_, this);

  WorkspaceToolbarActions actions;
  // A workspace window has no page to go back to.
  if (!navigator_.isWorkspaceWindow()) actions.back = [this] { navigator_.back("/strategy-hub"); };
  // The opener may not be set when the toolbar is built, so it is looked up at the click; without
  // one the click does nothing.
  actions.openMarketSearch = [this] {
    if (openChartSearch_) openChartSearch_();
  };
  actions.resolutionChanged = [this](Resolution r) { controller_->setResolution(r); };
  actions.dateRangeChanged = [this](std::optional<DateTime> start, std::optional<DateTime> end) {
    controller_->setDateRange(start, end);
  };
  // Through the screen: new parameters bring another controller.
  actions.toggleStrategyBuilder = [this] { controller_->toggleStrategyBuilder(!controller_->state().isStrategyBuilderVisible); };
  actions.toggleStrategyView = [this] { controller_->toggleStrategyView(!controller_->state().isStrategyViewVisible); };
  actions.toggleStrategyReport = [this] { controller_->toggleStrategyReport(); };
  actions.toggleAiAssistant = [this] { controller_->toggleAiAssistant(); };
  actions.detachStrategy = [this] { detachStrategy(); };
  actions.openStrategySearch = [this] { openStrategySearch(); };
  toolbar_ = new BrokerWorkspaceToolbar(std::move(actions), this);
  column->addWidget(toolbar_);
  // The banner gets a function for the language, not the value, since context_ is replaced by each
  // applyContext. The factory may return null, and then the slot stays empty.
  if (panels.riskBanner) {
    if (QWidget* pill = panels.riskBanner(toolbar_->riskBanner(), [this] { return context_.language; })) toolbar_->riskBanner()->layout()->addWidget(pill);
  }
  domToggle_ = new QPushButton(this);
  domToggle_->setObjectName(QStringLiteral("toggleDom"));
  domToggle_->setCheckable(true);
  toolbar_->trailing()->addWidget(domToggle_);
  sell_ = new QPushButton(this);
  sell_->setObjectName(QStringLiteral("openDealTicketSell"));
  buy_ = new QPushButton(this);
  buy_->setObjectName(QStringLiteral("openDealTicketBuy"));
  for (auto* b : {sell_, buy_}) {
    b->setMinimumWidth(96);
    b->setCursor(Qt::PointingHandCursor);
    toolbar_->trailing()->addWidget(b);
  }
  // The chart area: the market search and the chart (the chart's host fills it).
  chartArea_->setParent(this);
  // A chart area that brings its own object name keeps it; the default name is only for one
  // without.
  chartArea_->setObjectName(chartArea_->objectName().isEmpty() ? QStringLiteral("workspaceChartArea") : chartArea_->objectName());
  auto* chartRow = new QWidget(this);
  chartRow->setObjectName(QStringLiteral("workspaceChartRow"));
  auto* middle = new QHBoxLayout(chartRow);
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(chartArea_, 1);
  chartArea_->setMinimumWidth(static_cast<int>(kWorkspaceChartMinWidth));
  // The panel's own close control passes false, so it can only close the ladder, while the toolbar
  // button toggles it. Its messages go out through showBar.
  dom_ = new DepthOfMarketPanel([this] { controller_->toggleDom(false); }, [this](const QString& text) { showBar(text); }, chartRow);
  dom_->hide();
  middle->addWidget(dom_);
  // The ticket, while open, is a resizable pane left of the chart; the builder or the AI assistant
  // a pane right of both; the report runs under all of them.
  auto* left = new ResizableLeftPanel(host_, chartRow, this);
  left_ = left;
  sidePane_ = new QWidget(this);
  sidePane_->setObjectName(QStringLiteral("workspaceSidePane"));
  auto* sideColumn = new QVBoxLayout(sidePane_);
  sideColumn->setContentsMargins(0, 0, 0, 0);
  sideColumn->setSpacing(0);
  builder_ = new StrategyBuilderWrapper(container_, panels.strategyEditor, params_.strategyId, sidePane_);
  if (panels.createNewStrategy) {
    // The two message colours are copied at the click, so an answer that arrives after a theme
    // change still uses the earlier ones. The context goes along as a function and is therefore
    // current whenever the creation flow asks for it.
    builder_->setCreateNewStrategy([this, create = panels.createNewStrategy] {
      const AppThemeStyle& style = workspaceStyleOf(context_);
      create(controller_, this, [this] { return context_; },
             [this, success = style.success, error = style.error](const std::string& text, bool made) {
               showBar(qs(text), made ? success : error);
             });
    });
  }
  AiAssistantPanel::Actions aiActions;
  aiActions.loadStrategy = [this](Json map, std::optional<StrategyByMarket> attached, std::function<void(AiStrategyLoadResult)> done) {
    controller_->loadAiStrategy(std::move(map), attached, std::move(done));
  };
  // The id is stored first, then the market's cached strategy is invalidated so that it is read
  // again with that id, and only then does the builder open. The epic is copied because market
  // refers into the controller's state, which the last call changes. Without an active market
  // nothing happens.
  aiActions.openStrategy = [this](const std::string& strategyId) {
    const auto& market = controller_->state().activeMarket;
    if (!market) return;
    const std::string epic = market->epic();
    container_.notifier(activeStrategyIdProvider(epic)).setState(strategyId);
    container_.invalidate(activeStrategyByMarketProvider(epic));
    controller_->toggleStrategyBuilder(true);
  };
  ai_ = new AiAssistantPanel(container_, panels.aiChat, std::move(aiActions), sidePane_);
  // The builder and the assistant share one column. The pane around them starts hidden, and
  // followPanels shows it once one of the two wants to be seen.
  sideColumn->addWidget(builder_, 1);
  sideColumn->addWidget(ai_, 1);
  sidePane_->hide();
  // The saved ratios are read here so that both resizable panels start with them; the default is
  // used only where none is saved. Drags travel back to the controller through the callbacks given
  // to the panels.
  const BrokerWorkspaceState& first = controller_->state();
  side_ = new ResizableSidePanel(left, sidePane_, first.strategyBuilderWidthRatio.value_or(kSidePanelDefaultRatio),
                                 [this](double ratio) { controller_->updateStrategyBuilderWidthRatio(ratio); }, this);
  const ReportCardFactories cards = panels.reportCards;
  const StrategyReportWidget::ControllerFactory reportController = panels.reportController;
  // The factory also fills report_. It has to run inside the panel's constructor, as the lines
  // right after this statement already use report_.
  bottom_ = new ResizableBottomPanel(
      side_,
      [this, cards, reportController](const BottomPanelCommands& commands, QWidget* parent) -> QWidget* {
        report_ = new StrategyReportWidget(commands, [this] { controller_->toggleStrategyReport(); }, cards, parent,
                                           reportController);
        return report_;
      },
      first.strategyReportHeightRatio.value_or(kBottomPanelDefaultRatio),
      [this](double ratio) { controller_->updateStrategyReportHeightRatio(ratio); }, this);
  bottom_->setOnStateChanged([this](const BottomPanelState& state) { report_->setPanelState(state); });
  report_->hide();
  // "Run strategy" runs the attached strategy over the chart's candles; without one, the trader picks one.
  report_->setOnRunStrategy([this] {
    // Each step may come back empty: no market means no parameters, hence no chart and no binding.
    // A chart without an attached strategy ends at the same place, the message and the strategy
    // search, while a binding is rerun and the method returns.
    const std::optional<ChartParams> params = activeChartParams(controller_->state());
    const std::shared_ptr<ChartController> chart = params ? container_.read(chartControllerProvider(*params)) : nullptr;
    if (ChartStrategyBinding* binding = chart ? chartStrategyBindingOf(*chart) : nullptr) {
      binding->rerun();
      return;
    }
    showBar(qs(wsc::kPickStrategyToRun.str(context_.language)));
    openStrategySearch();
  });
  // A trade picked in the report moves the chart to it.
  report_->setOnJumpToTime([this](const DateTime& time) {
    const std::optional<ChartParams> params = activeChartParams(controller_->state());
    if (!params) return;
    if (const std::shared_ptr<ChartController> chart = container_.read(chartControllerProvider(*params))) chart->jumpToTime(time);
  });
  column->addWidget(bottom_, 1);

  positionsList_ = new QFrame(this);
  positionsList_->setObjectName(QStringLiteral("positionsList"));
  positionsList_->setFixedHeight(84);
  auto* positions = new QVBoxLayout(positionsList_);
  positions->setContentsMargins(32, 8, 32, 12);
  positionsTitle_ = roleLabel(TextStyle::labelLarge, "positionsTitle", positionsList_);
  positionsEmpty_ = roleLabel(TextStyle::labelMuted, "positionsEmpty", positionsList_);
  positions->addWidget(positionsTitle_);
  positions->addWidget(positionsEmpty_);
  positions->addStretch(1);
  column->addWidget(positionsList_);

  // The phone's sheets over the body, drawn ticket, report, AI assistant, builder (later over earlier).
  BrokerWorkspaceScreen* sheets = this;
  // These sheets are made for both layouts and stay empty on the desktop; arrange fills them. A
  // sheet shows only while its panel is open, so the toggles passed as close callbacks act as
  // "close".
  ticketSheet_ = new WorkspaceDraggableSheet("dealTicketSheet", QStringLiteral("⇅"), dealTicketSheetSizes(),
                                             [sheets] { sheets->controller_->closeDealTicket(); }, bottom_, this);
  reportSheet_ = new WorkspaceDraggableSheet("strategyReportSheet", QStringLiteral("▤"), strategyReportSheetSizes(),
                                             [sheets] { sheets->controller_->toggleStrategyReport(); }, bottom_, this);
  aiSheet_ = new WorkspaceDraggableSheet("aiAssistantSheet", QStringLiteral("✦"), aiAssistantSheetSizes(),
                                         [sheets] { sheets->controller_->toggleAiAssistant(); }, bottom_, this);
  builderSheet_ = new WorkspaceDraggableSheet("strategyBuilderSheet", QStringLiteral("⚙"), strategyBuilderSheetSizes(),
                                              [sheets] {
                                                BrokerWorkspaceController& c = *sheets->controller_;
                                                // One sheet serves both the builder and the strategy
                                                // view, so closing it must switch off the flag that
                                                // is set. The builder is tested first: with both
                                                // flags set, the first close ends the builder and
                                                // leaves the view.
                                                if (c.state().isStrategyBuilderVisible) {
                                                  c.toggleStrategyBuilder(false);
                                                } else {
                                                  c.toggleStrategyView(false);
                                                }
                                              },
                                              bottom_, this);
  bottomBar_ = new QWidget(this);
  bottomBar_->setObjectName(QStringLiteral("workspaceBottomBar"));
  bottomBar_->setFixedHeight(56);
  auto* bar = new QHBoxLayout(bottomBar_);
  bar->setContentsMargins(8, 4, 8, 4);
  // The labels are English in every language.
  const std::pair<const char*, const char*> items[] = {
      {"bottomBarChart", "Chart"}, {"bottomBarBuilder", "Builder"}, {"bottomBarAi", "AI"}, {"bottomBarReport", "Report"}};
  // The order of the items is a contract: the clicks below are wired by index, and followSheets
  // casts the layout's selected value to the same index. With AI at index 2, a selected value of 2
  // marks that button.
  for (const auto& [name, label] : items) {
    auto* item = new QPushButton(QString::fromLatin1(label), bottomBar_);
    item->setObjectName(QString::fromLatin1(name));
    item->setFlat(true);
    bar->addWidget(item, 1);
    bottomItems_.push_back(item);
  }
  connect(bottomItems_[0], &QPushButton::clicked, this, [this] { controller_->hideStrategyPanels(); });
  connect(bottomItems_[1], &QPushButton::clicked, this,
          [this] { controller_->toggleStrategyBuilder(!controller_->state().isStrategyBuilderVisible); });
  connect(bottomItems_[2], &QPushButton::clicked, this, [this] { controller_->toggleAiAssistant(); });
  connect(bottomItems_[3], &QPushButton::clicked, this, [this] { controller_->toggleStrategyReport(); });
  bottomBar_->hide();
  column->addWidget(bottomBar_);

  connect(domToggle_, &QPushButton::clicked, this, [this] { controller_->toggleDom(); });
  if (ConnectivityController* connectivity = container_.read(connectivityControllerProvider)) {
    connection_ = connectivity->onStateChanged().listen([this](const ConnectivityState& state) {
      dom_->setConnectionDown(state.status == ConnectionStatus::reconnecting || state.status == ConnectionStatus::offline);
    });
    // The listener above reports changes, so the status held now is applied separately. A page
    // opened while the connection is already offline would otherwise show the ladder as connected
    // until the next change.
    const ConnectionStatus now = connectivity->state().status;
    dom_->setConnectionDown(now == ConnectionStatus::reconnecting || now == ConnectionStatus::offline);
  }
  connect(sell_, &QPushButton::clicked, this, [this] { openDealTicketAction(TradeDirection::sell); });
  connect(buy_, &QPushButton::clicked, this, [this] { openDealTicketAction(TradeDirection::buy); });
  // The chart's own SELL and BUY pass the same guard.
  chartTrades_ = container_.notifier(chartTradingProvider).onTradeRequested().listen(
      [this](const TradeDirection& direction) { openDealTicketAction(direction); });
  // A change of positions alters no workspace state, so it triggers a render with the state at
  // hand. That refreshes the count in the list and the marks on the chart.
  if (WorkspacePositions* source = container_.read(workspacePositionsProvider)) {
    positions_ = source->onChanged().listen([this](const int&) { render(controller_->state()); });
  }
  engine_ = container_.listen(activeChartTradeControllerProvider,
                             [this](TradeController* const*, TradeController* const& next) { followRejections(next); }, true);
  // The read-only flag is kept loaded for the guard and the order gate.
  readOnly_ = container_.listen(isBrokerReadOnlyProvider(BrokerEnvKey{params_.broker, params_.isDemo}),
                                [](const AsyncValue<bool>*, const AsyncValue<bool>&) {});

  // From here on each state change is drawn. The state that already exists has not been drawn yet,
  // which is why render is also called once by hand.
  changes_ = controller_->onChanged().listen([this](const BrokerWorkspaceState& state) { render(state); });
  announce();
  render(controller_->state());
}

// Points controller_ at the entry for params_. Listeners on the earlier controller are left alone:
// the caller closes changes_ beforehand, listens again afterwards and gives the ticket host the
// new controller, as setParams does.
void BrokerWorkspaceScreen::followController() {
  // The controller lives while this screen holds its entry.
  Subscription held = container_.listen(brokerWorkspaceControllerProvider(params_),
                                        [](const std::shared_ptr<BrokerWorkspaceController>*, const std::shared_ptr<BrokerWorkspaceController>&) {});
  controller_ = container_.read(brokerWorkspaceControllerProvider(params_));
  // The earlier entry goes only now, so equal keys never rebuild their controller.
  held_ = std::move(held);
}

// Publishes this page's parameters and account as the active ones in the next turn of the event
// loop. The parameters are copied, so two quick changes queue two announcements and the later one
// stands.
void BrokerWorkspaceScreen::announce() {
  // Announced after the start or the change, never during it.
  std::weak_ptr<int> alive = alive_;
  ProviderContainer* c = &container_;
  const BrokerWorkspaceParams announced = params_;
  QTimer::singleShot(0, this, [alive, c, announced] {
    if (alive.expired()) return;
    c->notifier(activeBrokerWorkspaceParamsProvider).set(announced);
    c->notifier(activeWorkspaceAccountProvider).set(ActiveWorkspaceAccount{announced.broker, announced.isDemo});
  });
}

// Takes new parameters in three ways. Equal parameters with the same market do nothing. Equal
// parameters with another initial market are stored, announced and drawn with the same controller.
// Parameters that compare unequal also replace the controller and what listens to it.
void BrokerWorkspaceScreen::setParams(BrokerWorkspaceParams next) {
  const bool sameMarket = next.initialMarketData.has_value() == params_.initialMarketData.has_value() &&
                          (!next.initialMarketData || next.initialMarketData->epic() == params_.initialMarketData->epic());
  if (next == params_ && sameMarket) return;
  const bool sameKey = next == params_;
  params_ = std::move(next);
  if (!sameKey) {
    // Closed before the controller is replaced, so that the earlier controller can no longer draw
    // its state on a page that already holds the new parameters.
    changes_.close();
    followController();
    host_->setController(controller_);
    // The flag belonged to the earlier controller's redirect. Left set, it would make followLayout
    // ignore the first redirect of the new controller.
    redirecting_ = false;
    changes_ = controller_->onChanged().listen([this](const BrokerWorkspaceState& state) { render(state); });
  }
  announce();
  render(controller_->state());
}

// The subscriptions close here by hand because their callbacks use this page and its child
// widgets, which are torn down after this body. Timers are covered separately: they check alive_,
// or are cancelled together with the object they were started for.
BrokerWorkspaceScreen::~BrokerWorkspaceScreen() {
  if (wakelock_ != nullptr) wakelock_->release();
  engine_.close();
  rejections_.close();
  changes_.close();
  chartTrades_.close();
  toolbarStrategy_.close();
  reportChart_.close();
  reportEngine_.close();
  positions_.close();
  connection_.close();
  domFeed_.close();
  domChart_.close();
  alertFeed_.close();
  alertChart_.close();
  readOnly_.close();
  // Withdrawn only while it is this screen's own; deferred, as the container may be notifying.
  ProviderContainer* c = &container_;
  const BrokerWorkspaceParams mine = params_;
  auto clear = [c, mine] {
    const auto current = c->read(activeBrokerWorkspaceParamsProvider);
    if (current && *current == mine) {
      c->notifier(activeBrokerWorkspaceParamsProvider).clearIfMatches(mine);
      c->notifier(activeWorkspaceAccountProvider).set(std::nullopt);
      // Read now, so that the active workspace lets go of this controller: the next visit of the
      // same route builds a new one, which reads the saved layouts again.
      (void)c->read(activeBrokerWorkspaceProvider);
    }
  };
  clear();
  // Given up after the active parameters are withdrawn, so this page holds its controller entry
  // until the rest of the program has been told that the workspace is gone.
  held_.close();
}

// Shows or hides the depth ladder and ties it to the active chart. Hiding drops the subscriptions,
// the controller and the key, so reopening subscribes afresh even for the same chart. While the
// key stays equal, a call only shows the panel. The early return also guarantees a market, without
// which there would be no chart parameters to read.
void BrokerWorkspaceScreen::followDom(const BrokerWorkspaceState& state) {
  domToggle_->setChecked(state.isDomVisible);
  if (!state.isDomVisible || !state.activeMarket) {
    dom_->hide();
    domFeed_.close();
    domChart_.close();
    domController_.reset();
    domKey_.reset();
    return;
  }
  // The workspace's own chart entry (its key ignores the indicators and count): another period or
  // range is another chart, and the old one is let go.
  const ChartParams params = *activeChartParams(state);
  if (!(domKey_ && *domKey_ == params)) {
    // The newest close of the workspace's chart centres the ladder.
    domFeed_.close();
    domChart_.close();
    // The empty listener only keeps the chart's entry alive in the container; the controller
    // itself is fetched by the read that follows. The earlier feed subscription is closed before
    // that, since its callback points into the controller about to be replaced.
    domChart_ = container_.listen(chartControllerProvider(params),
                                  [](const std::shared_ptr<ChartController>*, const std::shared_ptr<ChartController>&) {});
    domController_ = container_.read(chartControllerProvider(params));
    domKey_ = params;
    if (domController_) {
      // A plain pointer into the controller. It can be captured because domController_ shares
      // ownership of that controller until domFeed_ has been closed.
      auto* feed = const_cast<CandlesFeed*>(&domController_->feed());
      domFeed_ = feed->onInfoChanged().listen([this, feed](const FeedChangeType&) {
        const auto last = feed->last();
        dom_->setPrice(last ? last->close() : 0.0);
      });
      // The feed may already hold candles, so the price is set once without waiting for a change.
      // An empty feed gives 0.0, as it does in the listener.
      const auto last = feed->last();
      dom_->setPrice(last ? last->close() : 0.0);
    }
  }
  dom_->show();
}

// Keeps one subscription for price alerts on the active chart and leaves its controller in
// alertController_, where followPositions picks it up. It runs on each render, so an unchanged key
// must cost nothing.
void BrokerWorkspaceScreen::followAlerts(const BrokerWorkspaceState& state) {
  PriceAlertStore* alerts = container_.read(priceAlertStoreProvider);
  const std::optional<std::string> epic = state.activeMarket ? std::optional<std::string>(state.activeMarket->epic()) : std::nullopt;
  const std::optional<ChartParams> key = activeChartParams(state);
  // Optional keys are equal when both are absent, or both present with equal values. Going from no
  // market to a market, or from one period to another, passes this test and subscribes again; a
  // mere panel toggle stops here.
  if (alerts == nullptr || (key.has_value() == alertKey_.has_value() && (!key || *key == *alertKey_))) return;
  alertFeed_.close();
  alertChart_.close();
  alertController_.reset();
  alertKey_ = key;
  // Tested only after the old subscriptions are gone, so that losing the market also ends its
  // alerts. Past this point a market exists, which is what allows the key to be read.
  if (!epic) return;
  // Each live candle of the market is held against its alerts, from the workspace's one chart.
  const ChartParams params = *key;
  alertChart_ = container_.listen(chartControllerProvider(params),
                                  [](const std::shared_ptr<ChartController>*, const std::shared_ptr<ChartController>&) {});
  alertController_ = container_.read(chartControllerProvider(params));
  if (!alertController_) return;
  auto* feed = const_cast<CandlesFeed*>(&alertController_->feed());
  const std::string market = *epic;
  alertFeed_ = feed->onInfoChanged().listen([this, feed, alerts, market](const FeedChangeType& change) {
    // Only an update of the last candle or a single new candle counts as live. Any other kind of
    // change, which may concern older candles, must not set off alerts.
    if (change != FeedChangeType::onlyLastReplaced && change != FeedChangeType::appendedOne) return;
    const auto last = feed->last();
    if (!last) return;
    // The whole range of the candle is passed, not its close. With a high of 105, a low of 99 and
    // a close of 100, the store can still see that 104 was touched.
    for (const auto& fired : alerts->onCandle(market, last->high(), last->low())) {
      const PriceAlertNotice notice = priceAlertNotice(fired, context_.language);
      // French puts a space before the colon, so the separator depends on the language.
      showBar(qs(notice.title + (context_.language == Language::fr ? " : " : ": ") + notice.body));
      // Also outside the window: the trader may be looking at another program.
      if (DesktopNotifications* desktop = container_.read(desktopNotificationsProvider)) desktop->notify(notice.title, notice.body);
    }
  });
}

// The opener arrives after the constructor has already rendered. followLayout runs again at once,
// otherwise a market that is already active would stay off the chart until the next state change.
void BrokerWorkspaceScreen::setChartMarketOpener(std::function<void(const MarketData&)> open) {
  openChartMarket_ = std::move(open);
  followLayout(controller_->state());
}

// Takes a market chosen in the chart's search. A market of another broker leaves this workspace;
// any other is added to the controller, unless the chart already shows it.
void BrokerWorkspaceScreen::marketPicked(const MarketData& market) {
  // Another broker's market opens that broker's workspace instead.
  if (const auto location = otherBrokerWorkspaceLocation(market, params_.broker, params_.isDemo)) {
    // Not during the search's own call: the page may go.
    const std::string to = *location;
    // Everything the delayed call needs is copied now, because the market is only a reference from
    // the caller. The page itself is held by a QPointer and checked when the call runs.
    const std::string broker(enumName(*market.broker()));
    const bool demo = params_.isDemo;
    Navigator* navigator = &navigator_;
    QPointer<BrokerWorkspaceScreen> self(this);
    QTimer::singleShot(0, this, [self, navigator, broker, demo, to] {
      if (self) navigator->openWorkspace(broker, demo, to);
    });
    return;
  }
  if (chartEpic_ == market.epic()) return;
  // Set before addMarket, because that call changes the state and followLayout then compares
  // epics. Going from "A" to "B", it finds "B" on both sides and does not open the market a second
  // time.
  chartEpic_ = market.epic();
  controller_->addMarket(market);
}

void BrokerWorkspaceScreen::followLayout(const BrokerWorkspaceState& state) {
  // The other half of the exchange with marketPicked. The epic is stored before the opener runs,
  // so if the chart reports the same market back, marketPicked sees an equal epic and returns
  // instead of going round again.
  if (state.activeMarket && chartEpic_ != state.activeMarket->epic() && openChartMarket_) {
    chartEpic_ = state.activeMarket->epic();
    openChartMarket_(*state.activeMarket);
  }
  // Several renders can happen while one redirect is pending. The flag lets the first of them
  // queue the timer and turns the others away.
  if (!state.pendingRedirect || redirecting_) return;
  // Taken once, after this turn: the state is not changed while it is being announced.
  redirecting_ = true;
  std::weak_ptr<int> alive = alive_;
  const std::string profile = *state.pendingRedirect;
  QTimer::singleShot(0, this, [this, alive, profile] {
    if (alive.expired()) return;
    // The request is cleared and the flag reset before the target is worked out, so a redirect
    // that leads nowhere is used up as well. The active market is read here, not when the timer
    // was queued, so the target is built from the current one.
    controller_->clearPendingRedirect();
    redirecting_ = false;
    const auto next = redirectedWorkspaceParams(params_, profile, controller_->state().activeMarket);
    if (!next) return;
    // A workspace window has no routes: the same screen takes the layout's parameters.
    if (navigator_.isWorkspaceWindow()) return setParams(*next);
    // Kept as the last step, since going to another route may remove this page.
    navigator_.go(brokerWorkspaceLocation(*next));
  });
}

// Depends on followAlerts having run earlier in the same render, because it marks the chart held
// in alertController_. Without a positions source it passes an empty list, so the chart is given
// no positions to mark.
void BrokerWorkspaceScreen::followPositions(const BrokerWorkspaceState& state) {
  // The chart of the market (the same engine as the chart view's) marks the account's positions on it.
  if (!alertController_ || !state.activeMarket) return;
  WorkspacePositions* source = container_.read(workspacePositionsProvider);
  alertController_->setOpenPositions(source != nullptr ? source->positionsFor(state.activeMarket->epic())
                                                       : std::vector<BrokerPosition>{});
}

void BrokerWorkspaceScreen::followRejections(TradeController* engine) {
  // Listening twice to the same engine would show each rejection twice, so an unchanged engine
  // ends here. A null engine passes the test once, which closes the old stream and leaves nothing
  // to listen to.
  if (engine == rejectionSource_) return;
  rejections_.close();
  rejectionSource_ = engine;
  if (engine == nullptr) return;
  std::weak_ptr<int> alive = alive_;
  rejections_ = engine->tradeRejectionsStream().listen([this, alive](const std::string& text) {
    if (alive.expired()) return;
    showBar(qs(wsc::kTradeRejected.str(context_.language) + text));
  });
}

// The one place where state reaches the widgets. It is called for state changes, position changes,
// new contexts, new parameters and a resize across the phone width, so the steps must bear being
// run repeatedly with the same state.
void BrokerWorkspaceScreen::render(const BrokerWorkspaceState& state) {
  followLayout(state);
  host_->follow(state);
  followDom(state);
  followAlerts(state);
  followPositions(state);
  followPanels(state);
  const Language l = context_.language;
  WorkspacePositions* source = container_.read(workspacePositionsProvider);
  // No epic is given here, unlike in followPositions, so the title counts what the source holds
  // and not just the positions of the market on the chart.
  const std::size_t count = source != nullptr ? source->count() : 0;
  positionsTitle_->setText(qs(wsc::kPositionsTitle.str(l)) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")"));
  positionsEmpty_->setText(qs(wsc::kNoPositions.str(l)));
  positionsEmpty_->setVisible(count == 0);
}

// Stores the context first, because the callbacks and the render at the end read language and
// style from context_. The context then goes to the child views, and the texts that depend on the
// state as well as the language are left to render.
void BrokerWorkspaceScreen::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language l = context.language;
  // Brokers name the two sides of a trade differently, so the button texts come from the
  // vocabulary of this broker and not from the workspace texts.
  const auto& vocabulary = BrokerVocabulary::forBroker(params_.broker);
  sell_->setText(qs(textIn(vocabulary.sellLabel, l)));
  buy_->setText(qs(textIn(vocabulary.buyLabel, l)));
  const AppThemeStyle& s = workspaceStyleOf(context);
  sell_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 14px; font-weight: 600; }")
                           .arg(workspaceRgba(s.error, 1.0), workspaceRgba(s.onError, 1.0)));
  buy_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 14px; font-weight: 600; }")
                          .arg(workspaceRgba(s.primary, 1.0), workspaceRgba(s.onPrimary, 1.0)));
  positionsList_->setStyleSheet(QStringLiteral("QFrame#positionsList { border-top: 1px solid %1; }").arg(workspaceRgba(s.outlineVariant, 1.0)));
  // The strip is rebuilt only for another language, so a change of theme alone keeps the one
  // already shown. The factory may return null, and then nothing is inserted.
  if (bannerFactory_ && bannerLanguage_ != l) {
    // Under the toolbar, above the chart: the strip names the broker's incident in the language.
    if (banner_ != nullptr) banner_->deleteLater();
    banner_ = bannerFactory_(params_.broker, l, this);
    bannerLanguage_ = l;
    if (banner_ != nullptr) {
      banner_->setObjectName(QStringLiteral("brokerDegradedBanner"));
      column_->insertWidget(column_->indexOf(toolbar_) + 1, banner_);
    }
  }
  chartArea_->applyContext(context);
  // Unlike the other views, the strategy search exists only after openStrategySearch has made it,
  // so it is tested first.
  if (search_) search_->applyContext(context);
  host_->applyContext(context);
  report_->applyContext(context);
  toolbar_->applyContext(context);
  for (WorkspaceDraggableSheet* sheet : {ticketSheet_, reportSheet_, aiSheet_, builderSheet_}) sheet->applyContext(context);
  builder_->applyContext(context);
  ai_->applyContext(context);
  dom_->applyContext(context);
  domToggle_->setText(qs(wsc::kDomToggle.str(l)));
  (void)l;
  render(controller_->state());
}

// Looks at the window's width, not the page's own, just as followPanels does; two different
// measures could disagree about the layout. arrange stores the result in mobile_, so further
// resizing on the same side of the limit renders nothing.
void BrokerWorkspaceScreen::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // A window resized across the phone width switches the arrangement.
  if ((window()->width() < kWorkspaceDesktopMinWidth) != mobile_) render(controller_->state());
}

// Moves the single ticket, report, assistant and builder between the phone's sheets and the
// desktop's panes. No widget is created or deleted, so what they hold survives a switch in either
// direction. followPanels calls it only when the layout really changes.
void BrokerWorkspaceScreen::arrange(bool mobile) {
  mobile_ = mobile;
  // Beside the ticket, the depth ladder and the builder the chart keeps room for its candles and
  // price axis; the side pane narrows first. A phone's chart fills the screen anyway.
  chartArea_->setMinimumWidth(mobile ? 0 : static_cast<int>(kWorkspaceChartMinWidth));
  if (mobile) {
    ticketSheet_->setContent(host_);
    reportSheet_->setContent(report_);
    aiSheet_->setContent(ai_);
    builderSheet_->setContent(builder_);
    // Both widgets of this pane have just moved into sheets, so it would only take up empty space.
    sidePane_->hide();
  } else {
    for (WorkspaceDraggableSheet* sheet : {ticketSheet_, reportSheet_, aiSheet_, builderSheet_}) {
      // The sheets let go before the widgets get their desktop parents below, so that no sheet
      // still counts a widget as its content after it has moved.
      sheet->setContent(nullptr);
      sheet->hide();
    }
    host_->setParent(left_);
    auto* sideColumn = static_cast<QVBoxLayout*>(sidePane_->layout());
    builder_->setParent(sidePane_);
    ai_->setParent(sidePane_);
    // A widget that gets another parent drops out of its former layout. Setting the parent back is
    // therefore not enough, and both are added again, in the order the constructor used.
    sideColumn->addWidget(builder_, 1);
    sideColumn->addWidget(ai_, 1);
    report_->setParent(bottom_->contentHost());
  }
  // On a phone the sheet around the report carries the title that followSheets sets, so the
  // report's own header shows only on the desktop.
  report_->setHeaderShown(!mobile);
  bottomBar_->setVisible(mobile);
}

// Applies the phone's layout choice to the sheets and the bottom bar. chooseWorkspaceLayout
// decides from the state and the window's width which panels are open; this method turns that into
// titles, visibility and the marked button.
void BrokerWorkspaceScreen::followSheets(const BrokerWorkspaceState& state) {
  const WorkspaceLayoutChoice choice = chooseWorkspaceLayout(state, window()->width());
  const Language l = context_.language;
  ticketSheet_->setTitle(qs(workspaceDealTicketSheetTitle(state, l)));
  reportSheet_->setTitle(qs(wsc::kReportTitle.str(l)));
  aiSheet_->setTitle(qs(wsc::kAiPanelTitle.str(l)));
  builderSheet_->setTitle(qs(workspaceBuilderSheetTitle(state)));
  const std::pair<WorkspaceDraggableSheet*, bool> shown[] = {{ticketSheet_, choice.dealTicket},
                                                             {reportSheet_, choice.report},
                                                             {aiSheet_, choice.side == WorkspaceSidePane::aiAssistant},
                                                             {builderSheet_, choice.side == WorkspaceSidePane::builder}};
  for (const auto& [sheet, show] : shown) {
    // A sheet that appears starts from its initial size.
    if (show && sheet->isHidden()) sheet->reset();
    sheet->setVisible(show);
    // Raised in the order of the array, so with several sheets open the later one covers the
    // earlier: the builder lies over the assistant, the report and the ticket.
    if (show) sheet->raise();
  }
  const int selected = static_cast<int>(choice.selected);
  for (int i = 0; i < static_cast<int>(bottomItems_.size()); ++i) {
    // The style sheet selects on this dynamic property. Qt does not restyle a widget just because
    // a property changed, so the sheet has to be set after this loop; otherwise the old button
    // would stay marked.
    bottomItems_[static_cast<std::size_t>(i)]->setProperty("selected", i == selected);
    bottomItems_[static_cast<std::size_t>(i)]->setChecked(false);
  }
  const AppThemeStyle& s = workspaceStyleOf(context_);
  bottomBar_->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton[selected=\"true\"] { color: %2; font-weight: 600; }")
                                .arg(workspaceRgba(s.onSurface, 0.6), workspaceRgba(s.primary, 1.0)));
}

// Fits the panels to the state. A change between phone and desktop is carried out first, so that
// the widgets already sit in their right parents when they are shown. The phone then uses sheets
// and returns early, while the desktop sizes its three resizable panels.
void BrokerWorkspaceScreen::followPanels(const BrokerWorkspaceState& state) {
  const bool mobile = window()->width() < kWorkspaceDesktopMinWidth;
  if (mobile != mobile_) arrange(mobile);
  builder_->follow(state);
  ai_->follow(state);
  host_->follow(state);
  if (mobile_) {
    left_->relayout();
    report_->setVisible(state.isStrategyReportVisible && state.activeMarket.has_value());
    followSheets(state);
    followReport(state);
    followToolbar(state);
    return;
  }
  left_->relayout();
  side_->relayout();
  // isVisibleTo asks whether a widget would show if the pane did. isVisible would not work here:
  // inside a hidden pane it is false even for a builder that wants to show, and the pane could
  // never open.
  const bool side = builder_->isVisibleTo(sidePane_) || ai_->isVisibleTo(sidePane_);
  // A pane that appears starts from the stored share; one already shown keeps its own.
  side_->setInitialWidthRatio(state.strategyBuilderWidthRatio.value_or(kSidePanelDefaultRatio));
  // Compared with the pane's own wish to be visible, again with isVisibleTo, so the result holds
  // even while the whole page is hidden. An unchanged answer leaves the pane untouched.
  if (side != sidePane_->isVisibleTo(side_)) sidePane_->setVisible(side);
  bottom_->setInitialHeightRatio(state.strategyReportHeightRatio.value_or(kBottomPanelDefaultRatio));
  // The report needs the chart of a market.
  const bool report = state.isStrategyReportVisible && state.activeMarket.has_value();
  if (report != report_->isVisibleTo(bottom_)) report_->setVisible(report);
  bottom_->relayout();
  followReport(state);
  followToolbar(state);
}

// Starts or stops the supply of data to the report. Closing the report releases what it holds. A
// report that is switched on but has no market is only emptied and stays ready for the next one.
void BrokerWorkspaceScreen::followReport(const BrokerWorkspaceState& state) {
  const bool shown = state.isStrategyReportVisible && state.activeMarket;
  if (!shown) {
    reportChart_.close();
    reportEngine_.close();
    // Cleared together with the subscriptions, so that refreshReport cannot read an engine that
    // the page no longer follows.
    reportSource_ = nullptr;
    // Closed: its Monte Carlo result and messages go with it.
    if (!state.isStrategyReportVisible) {
      report_->release();
    } else {
      report_->showReport(std::nullopt);
    }
    return;
  }
  // This method runs on each render, and a live subscription already follows changes of the engine
  // by itself. Subscribing again would only repeat the work.
  if (reportChart_.active()) return;
  // The active chart's engine: another strategy or chart replaces it.
  reportChart_ = container_.listen(
      activeChartTradeControllerProvider,
      [this](TradeController* const*, TradeController* const& next) {
        // The old engine's subscription ends before the source changes, so a late signal from it
        // cannot refresh the report. A null engine leaves no subscription, and refreshReport then
        // empties the report.
        reportEngine_.close();
        reportSource_ = next;
        // Every simulation announces itself.
        if (next != nullptr) reportEngine_ = next->onChange().listen([this](const ControllerChanged&) { refreshReport(); });
        refreshReport();
      },
      true);
}

// Hands the report its latest result, its provenance and copies of the open trades. Because they
// are copies, the report does not depend on the engine's lists, which go on changing.
void BrokerWorkspaceScreen::refreshReport() {
  TradeController* engine = reportSource_;
  if (engine == nullptr) return report_->showReport(std::nullopt);
  // The open live trades, then the open simulated ones.
  std::vector<Trade> open;
  for (const TradeList* list : {&engine->activeTrades(), &engine->projectionTrades()}) {
    for (const auto& trade : *list) {
      // Entries of the lists may be null and are skipped, as each trade is copied by value.
      if (trade) open.push_back(*trade);
    }
  }
  report_->showReport(engine->lastReport(), workspaceAuditProvenance(engine), std::move(open));
}

// Draws the toolbar for the market's strategy and rebuilds the chip and the controls when their
// key has changed. It is called by followPanels and again by its own subscription once the
// strategy is known.
void BrokerWorkspaceScreen::followToolbar(const BrokerWorkspaceState& state) {
  const std::optional<std::string> epic =
      state.activeMarket ? std::optional<std::string>(state.activeMarket->epic()) : std::nullopt;
  if (epic != toolbarEpic_) {
    toolbarStrategy_.close();
    // Set before the subscription is made. The listener calls this method again, and a call that
    // comes during listen has to find equal epics, or it would subscribe a second time.
    toolbarEpic_ = epic;
    // Forgets the previous market's strategy, so its name does not stand beside the new market
    // while the new one loads.
    toolbarStrategyValue_.reset();
    if (epic) {
      // Only the toolbar follows the market's strategy; a reload keeps the earlier one meanwhile.
      toolbarStrategy_ = container_.listen(
          activeStrategyByMarketProvider(*epic),
          [this](const AsyncValue<StrategyByMarket>*, const AsyncValue<StrategyByMarket>& next) {
            if (const StrategyByMarket* value = next.valueOrNull()) toolbarStrategyValue_ = *value;
            followToolbar(controller_->state());
          },
          true);
    }
  }
  std::optional<std::string> name;
  std::optional<std::string> id;
  if (toolbarStrategyValue_) {
    name = toolbarStrategyValue_->name();
    id = toolbarStrategyValue_->id();
  }
  toolbar_->render(state, name, id);
  if (chipFactory_) {
    // The chip is keyed by strategy id and language. From ("s1", en) to ("s1", fr) it is rebuilt,
    // while the same pair again keeps the widget and whatever it is doing. No strategy, an empty
    // id or "none" gives an empty key, which removes the chip.
    std::optional<std::pair<std::string, Language>> wanted;
    if (id && !id->empty() && *id != "none") wanted.emplace(*id, context_.language);
    if (wanted != chipFor_) {
      chipFor_ = wanted;
      QWidget* slot = toolbar_->runnerChipSlot();
      for (QWidget* old : slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // deleteLater waits for the event loop, so the old chip is hidden at once; otherwise it
        // would stand next to its successor for a moment. Only direct children are taken, as they
        // delete their own.
        old->hide();
        old->deleteLater();
      }
      if (wanted) {
        if (QWidget* chip = chipFactory_(*id, name.value_or(""), toolbarStrategyValue_ ? toolbarStrategyValue_->broker() : std::nullopt,
                                         context_.language, slot)) {
          slot->layout()->addWidget(chip);
        }
      }
    }
  }
  if (controlsFactory_) {
    // The status is part of this key, unlike the chip's, so a strategy that changes its status
    // gets a new control. An id is set only when toolbarStrategyValue_ is, which is why the status
    // can be read without another test.
    std::optional<std::tuple<std::string, StrategyStatus, Language>> wanted;
    if (id && !id->empty() && *id != "none") wanted.emplace(*id, toolbarStrategyValue_->status(), context_.language);
    if (wanted != controlsFor_) {
      controlsFor_ = wanted;
      QWidget* slot = toolbar_->strategyControlsSlot();
      for (QWidget* old : slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
      }
      if (wanted && toolbarEpic_) {
        // After each attempt the market's strategy is read again, so the control follows its status.
        auto reload = [this, epic = *toolbarEpic_] { container_.invalidate(activeStrategyByMarketProvider(epic)); };
        // The reload callback carries its own copy of the epic. If an attempt finishes after the
        // trader has moved to another market, the strategy of the control's own market is still
        // the one read again.
        if (QWidget* control = controlsFactory_(*toolbarStrategyValue_, context_.language, std::move(reload), slot)) {
          slot->layout()->addWidget(control);
        }
      }
    }
  }
}

// Detaching means storing the id "none" for the market. The id is set before the profile is saved
// and the cached strategy invalidated, so both steps work with the new value. The epic is copied
// because the calls below may change the state that market refers to.
void BrokerWorkspaceScreen::detachStrategy() {
  const auto& market = controller_->state().activeMarket;
  if (!market) return;
  const std::string epic = market->epic();
  container_.notifier(activeStrategyIdProvider(epic)).setState(std::string("none"));
  controller_->saveProfile();
  container_.invalidate(activeStrategyByMarketProvider(epic));
  controller_->hideStrategyPanels();
}

// Collects the services the search dialog needs as functions. They capture the container and the
// account services but not this page, so a request still running when the page closes does not
// touch it.
void BrokerWorkspaceScreen::openStrategySearch() {
  ProviderContainer* container = &container_;
  StrategySearchDeps deps;
  deps.loop = container->read(eventLoopProvider);
  deps.search = [container](const std::string& query, std::function<void(Outcome<std::vector<StrategySearchItem>>)> done) {
    auto repository = container->read(strategyByMarketRepositoryProvider);
    // With no repository or no user there are no own strategies to search, which is reported as an
    // empty success and not as an error.
    if (!repository || !container->read(strategyUserIdProvider)) {
      return done(Outcome<std::vector<StrategySearchItem>>::success({}));
    }
    // Any failure is an empty list.
    repository->getMyStrategies([query, done = std::move(done)](Outcome<std::vector<StrategyByMarket>> mine) {
      done(Outcome<std::vector<StrategySearchItem>>::success(mine ? searchOwnStrategies(mine.value(), query)
                                                                  : std::vector<StrategySearchItem>{}));
    });
  };
  deps.community = [container](std::function<void(std::vector<StrategySearchItem>)> done) {
    container->read(strategyServiceProvider)
        ->fetchStrategies(StrategyFilter::publishedFilter(), std::nullopt, [done = std::move(done)](std::vector<StrategyModel> list) {
          std::vector<StrategySearchItem> items;
          items.reserve(list.size());
          for (const auto& s : list) items.push_back(StrategySearchItem::of(s));
          done(std::move(items));
        });
  };
  // Deletion reports through an exception pointer, and null means success. The error object can
  // only raise itself, so it is thrown and caught on the spot to obtain that pointer.
  deps.deleteStrategy = [container](const std::string& id, std::function<void(std::exception_ptr)> done) {
    container->read(strategyByMarketServiceProvider)->deleteStrategyByMarket(id, [done = std::move(done)](Result<Unit> deleted) {
      if (deleted) return done(nullptr);
      std::exception_ptr error;
      try {
        deleted.error()->raise();
      } catch (...) {
        error = std::current_exception();
      }
      done(error);
    });
  };
  AccountServices* accounts = container->read(accountServicesProvider);
  // The arguments change places on the way: the dialog gives flag, strategy and user, the service
  // takes user, strategy and flag. Without account services the dialog gets an
  // UnavailableException through the same callback as any other failure.
  deps.toggleFavorite = [accounts](bool isFavorite, const std::string& strategyId, const std::string& userId,
                                   std::function<void(std::exception_ptr)> done) {
    if (accounts == nullptr) return done(std::make_exception_ptr(UnavailableException()));
    accounts->users().toggleFavoriteStrategy(userId, strategyId, isFavorite, std::move(done));
  };
  deps.readUser = [accounts, container](std::function<void(std::optional<StrategySearchUser>)> done) {
    const auto userId = container->read(strategyUserIdProvider);
    // An empty answer means that nobody is signed in. A signed-in user without a stored record
    // still gets an answer, with an empty list of favourites.
    if (accounts == nullptr || !userId) return done(std::nullopt);
    accounts->users().fetchUser(*userId, [userId = *userId, done = std::move(done)](std::optional<AppUserModel> user) {
      // Without its record the user still owns their strategies; only the stars are unknown.
      done(StrategySearchUser{userId, user ? user->favoriteStrategies : std::vector<std::string>{}});
    });
  };
  std::weak_ptr<int> alive = alive_;
  // The choice may arrive after the page is gone, so alive_ is checked before the page is touched.
  // The dialog is remembered in search_ so that applyContext can pass on a new language or style.
  search_ = StrategySearchDialog::open(this, std::make_unique<StrategySearchController>(std::move(deps)),
                             [this, alive](const StrategySearchItem& strategy) {
                               if (!alive.expired()) onStrategySelectedAction(strategy);
                             },
                             context_);
}

// Attaches a chosen strategy to a market. Its recommended markets are first translated into this
// broker's epics, since only then can they be compared with the active one. strategyAttachPlan
// then keeps the chart's market, opens the strategy's own, or asks the trader.
void BrokerWorkspaceScreen::onStrategySelectedAction(const StrategySearchItem& strategy) {
  std::vector<std::string> markets;
  for (const std::string& market : strategy.recommendedMarkets) markets.push_back(mapEpic(params_.broker, market));
  const auto& active = controller_->state().activeMarket;
  const std::optional<std::string> current = active ? std::optional<std::string>(active->epic()) : std::nullopt;
  // The first recommended market counts as the strategy's own; without recommendations this is
  // empty.
  const std::string strategyEpic = markets.empty() ? std::string() : markets.front();
  // Two plans finish here. The third goes on to the dialog, which reads the current market
  // directly, so the plan may ask only while a market is active.
  switch (strategyAttachPlan(current, markets)) {
    case StrategyAttachPlan::keepMarket: return controller_->selectStrategy(current.value_or(strategyEpic), strategy.id);
    case StrategyAttachPlan::openStrategyMarket: return controller_->selectStrategy(strategyEpic, strategy.id);
    case StrategyAttachPlan::ask: break;
  }
  // The strategy names other markets: the trader says whether the chart moves.
  const Language l = context_.language;
  // The layer belongs to the window, not to this page, so it can cover the toolbar and may outlive
  // the page. The choice below therefore checks both of them.
  auto* overlay = new ModalOverlay(window(), ModalOverlay::Placement::centredDialog, 440);
  overlay->setObjectName(QStringLiteral("attachStrategyLayer"));
  if (context_.style != nullptr) {
    overlay->panel()->setStyleSheet(QStringLiteral("QFrame#modalPanel { background: %1; border-radius: 16px; }")
                                        .arg(toQColor(context_.style->surface).name()));
  }
  auto* title = roleLabel(TextStyle::titleMedium, "attachStrategyTitle", overlay->panel());
  title->setText(qs(wsc::kAttachTitle.str(l)));
  auto* text = roleLabel(TextStyle::bodyMedium, "attachStrategyText", overlay->panel());
  text->setWordWrap(true);
  text->setText(qs(wsc::kAttachQuestionStart.str(l) + strategy.name + wsc::kAttachQuestionMiddle.str(l) + strategyEpic +
                   wsc::kAttachQuestionEnd.str(l) + *current + "."));
  overlay->content()->addWidget(title);
  overlay->content()->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* keep = new QPushButton(qs(wsc::kAttachKeep.str(l) + *current), overlay->panel());
  keep->setObjectName(QStringLiteral("attachKeepMarket"));
  auto* open = new QPushButton(qs(wsc::kAttachOpenOn.str(l) + strategyEpic), overlay->panel());
  open->setObjectName(QStringLiteral("attachOpenOnStrategyMarket"));
  buttons->addWidget(keep);
  buttons->addWidget(open);
  overlay->content()->addLayout(buttons);
  QPointer<ModalOverlay> layer(overlay);
  std::weak_ptr<int> alive = alive_;
  // Id and epic are copied, because the strategy reference is no longer valid when a button is
  // clicked. The layer goes first, then the strategy is attached. Leaving the dialog in another
  // way calls nothing, so the strategy stays unattached.
  auto choose = [this, alive, layer, id = strategy.id](const std::string& epic) {
    if (layer) layer->dismiss();
    if (!alive.expired()) controller_->selectStrategy(epic, id);
  };
  connect(keep, &QPushButton::clicked, overlay, [choose, epic = *current] { choose(epic); });
  connect(open, &QPushButton::clicked, overlay, [choose, epic = strategyEpic] { choose(epic); });
  overlay->open();
}

// Messages without a colour of their own appear in the warning colour; the creation of a strategy
// passes the success or error colour instead.
void BrokerWorkspaceScreen::showBar(const QString& text) { showBar(text, workspaceStyleOf(context_).warning); }

// Shows a message near the lower edge for four seconds. Each call makes its own label and raises
// it, so a second message covers the first, and each disappears by its own timer.
void BrokerWorkspaceScreen::showBar(const QString& text, Argb background) {
  auto* bar = new QLabel(text, this);
  bar->setObjectName(QStringLiteral("workspaceMessage"));
  bar->setWordWrap(true);
  const AppThemeStyle& s = workspaceStyleOf(context_);
  bar->setStyleSheet(QStringLiteral("QLabel#workspaceMessage { background: %1; color: %2; border-radius: 8px; padding: 12px 16px; }")
                         .arg(workspaceRgba(background, 1.0), workspaceRgba(s.scaffoldBackgroundColor, 1.0)));
  // At most 560 wide with 16 free on either side, and never negative: a page 1000 wide gives 560,
  // one 400 wide gives 368 and one 20 wide gives 0. The width is fixed before adjustSize so that
  // the height follows from the wrapped text.
  bar->setFixedWidth(std::max(std::min(width() - 32, 560), 0));
  bar->adjustSize();
  bar->move((width() - bar->width()) / 2, height() - bar->height() - 24);
  bar->show();
  bar->raise();
  // The label is the timer's context object. If the page deletes it earlier, Qt drops the timer
  // and the callback never sees a dead pointer.
  QTimer::singleShot(4000, bar, [bar] { bar->deleteLater(); });
}

// The common way to the order ticket for the toolbar's buttons and the chart's. It needs a market
// and the broker's read-only flag: a known flag decides at once, an unknown one is awaited. A
// read-only account gets the guard dialog instead of the ticket.
void BrokerWorkspaceScreen::openDealTicketAction(TradeDirection direction) {
  if (!controller_->state().activeMarket) {
    showBar(qs(wsc::kChooseMarketFirst.str(context_.language)));
    return;
  }
  QPointer<BrokerWorkspaceScreen> self(this);
  const BrokerEnvKey key{params_.broker, params_.isDemo};
  // The decision is one shared function because it runs either right away or from the listener
  // below, after this method has returned. It checks the page through the QPointer, since the flag
  // can arrive late.
  auto decide = std::make_shared<std::function<void(bool)>>([self, direction](bool readOnly) {
    if (self.isNull()) return;
    if (!readOnly) {
      // A trade asked for from the chart or the toolbar puts the ticket where the strategy panels were.
      self->controller_->openDealTicket(direction);
      self->controller_->hideStrategyPanels();
      return;
    }
    // Only "connect" leads on, to a route such as "/broker-integration?broker=...&isDemo=true";
    // closing the dialog leaves everything as it was. The page is checked again because the answer
    // comes at some later click.
    self->showGuard([self](bool connect) {
      if (self.isNull() || !connect) return;
      self->navigator_.push("/broker-integration?broker=" + std::string(enumName(self->params_.broker)) +
                             "&isDemo=" + (self->params_.isDemo ? "true" : "false"));
    });
  });
  const auto value = container_.read(isBrokerReadOnlyProvider(key));
  // A flag already loaded answers immediately, so usually no subscription is needed. valueOrNull
  // gives null while there is no value, and that is the case handled below.
  if (const bool* flag = value.valueOrNull()) return (*decide)(*flag);
  // Waits for the flag once.
  auto waiting = std::make_shared<Subscription>();
  *waiting = container_.listen(isBrokerReadOnlyProvider(key), [decide, waiting](const AsyncValue<bool>*, const AsyncValue<bool>& next) {
    // Updates without a value are passed over and the wait goes on. The subscription holds this
    // callback and the callback holds the subscription, so it lives until it is closed. Closing it
    // here would destroy the running callback, hence the timer and the copy of the decision.
    if (const bool* flag = next.valueOrNull()) {
      auto answer = *decide;
      QTimer::singleShot(0, [waiting] { waiting->close(); });
      answer(*flag);
    }
  });
}

// Tells the trader that the account is read-only and calls answered once, with true for connecting
// and false for any other way of closing.
void BrokerWorkspaceScreen::showGuard(std::function<void(bool)> answered) {
  const Language l = context_.language;
  auto* overlay = new ModalOverlay(window(), ModalOverlay::Placement::centredDialog, 420);
  overlay->setObjectName(QStringLiteral("readOnlyGuardLayer"));
  const AppThemeStyle& s = workspaceStyleOf(context_);
  overlay->panel()->setStyleSheet(QStringLiteral("QFrame#modalPanel { background: %1; border-radius: 16px; }").arg(workspaceRgba(s.surface, 1.0)));
  auto* title = roleLabel(TextStyle::titleLarge, "guardTitle", overlay->panel());
  title->setText(qs(wsc::kGuardTitle.str(l)));
  auto* text = roleLabel(TextStyle::bodyMedium, "guardText", overlay->panel());
  text->setText(qs(wsc::kGuardTextA.str(l) + std::string(displayName(params_.broker)) + wsc::kGuardTextB.str(l)));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* close = new QPushButton(qs(wsc::kClose.str(l)), overlay->panel());
  close->setObjectName(QStringLiteral("guardClose"));
  auto* connect = new QPushButton(qs(wsc::kConnectAccount.str(l)), overlay->panel());
  connect->setObjectName(QStringLiteral("guardConnect"));
  buttons->addWidget(close);
  buttons->addWidget(connect);
  overlay->content()->addWidget(title);
  overlay->content()->addWidget(text);
  overlay->content()->addLayout(buttons);
  // Shared by the close handler and the connect button. Whoever answers first swaps the function
  // for an empty one, so the other finds nothing left to call.
  auto answer = std::make_shared<std::function<void(bool)>>(std::move(answered));
  QPointer<ModalOverlay> guard(overlay);
  // Dismissing the layer counts as "Close".
  overlay->setOnClosed([answer] {
    if (*answer) std::exchange(*answer, nullptr)(false);
  });
  // This button sends no answer itself: dismissing the layer triggers the close handler, which
  // answers false. The QObject prefix is required because the local button named connect hides the
  // member function.
  QObject::connect(close, &QPushButton::clicked, overlay, [guard] {
    if (guard) guard->dismiss();
  });
  QObject::connect(connect, &QPushButton::clicked, overlay, [guard, answer] {
    // Answered before the layer is dismissed. In the other order the close handler would run first
    // and report false for a click on connect. The answer may also lead to another page, so the
    // layer is checked again before it is dismissed.
    if (*answer) std::exchange(*answer, nullptr)(true);
    if (guard) guard->dismiss();
  });
  overlay->open();
}

}  // namespace zedevid
