#include "app/features/workspace/presentation/broker_workspace_screen.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/device/desktop_notifications.h"
#include "app/core/device/display_wakelock.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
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

const AppThemeStyle& workspaceStyleOf(const ScreenContext& context) {
  return context.style != nullptr ? *context.style : obsidianHybridStyle();
}

QString workspaceRgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

}  // namespace

BrokerWorkspaceScreen::BrokerWorkspaceScreen(ProviderContainer& container, BrokerWorkspaceParams params, Screen* chartArea,
                                             WorkspaceNavigation navigation, WorkspacePanelFactories panels, QWidget* parent)
    : Screen(parent), container_(container), params_(std::move(params)), navigation_(std::move(navigation)), chartArea_(chartArea) {
  setObjectName(QStringLiteral("brokerWorkspaceScreen"));
  // The display stays awake while a workspace shows; the program counts the requests.
  wakelock_ = container_.read(displayWakelockProvider);
  if (wakelock_ != nullptr) wakelock_->acquire();
  // The controller lives while this screen holds its entry.
  held_ = container_.listen(brokerWorkspaceControllerProvider(params_),
                            [](const std::shared_ptr<BrokerWorkspaceController>*, const std::shared_ptr<BrokerWorkspaceController>&) {});
  controller_ = container_.read(brokerWorkspaceControllerProvider(params_));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  host_ = new WorkspaceDealTicketHost(container_, controller_, this);

  WorkspaceToolbarActions actions;
  actions.back = navigation_.back;
  actions.openMarketSearch = [this] {
    if (openChartSearch_) openChartSearch_();
  };
  actions.resolutionChanged = [this](Resolution r) { controller_->setResolution(r); };
  actions.dateRangeChanged = [this](std::optional<DateTime> start, std::optional<DateTime> end) {
    controller_->setDateRange(start, end);
  };
  BrokerWorkspaceController* workspace = controller_.get();
  actions.toggleStrategyBuilder = [workspace] { workspace->toggleStrategyBuilder(!workspace->state().isStrategyBuilderVisible); };
  actions.toggleStrategyView = [workspace] { workspace->toggleStrategyView(!workspace->state().isStrategyViewVisible); };
  actions.toggleStrategyReport = [workspace] { workspace->toggleStrategyReport(); };
  actions.toggleAiAssistant = [workspace] { workspace->toggleAiAssistant(); };
  actions.detachStrategy = [this] { detachStrategy(); };
  toolbar_ = new BrokerWorkspaceToolbar(std::move(actions), this);
  column->addWidget(toolbar_);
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
  chartArea_->setObjectName(chartArea_->objectName().isEmpty() ? QStringLiteral("workspaceChartArea") : chartArea_->objectName());
  auto* chartRow = new QWidget(this);
  chartRow->setObjectName(QStringLiteral("workspaceChartRow"));
  auto* middle = new QHBoxLayout(chartRow);
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(chartArea_, 1);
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
  ai_ = new AiAssistantPanel(panels.aiChat, sidePane_);
  sideColumn->addWidget(builder_, 1);
  sideColumn->addWidget(ai_, 1);
  sidePane_->hide();
  const BrokerWorkspaceState& first = controller_->state();
  side_ = new ResizableSidePanel(left, sidePane_, first.strategyBuilderWidthRatio.value_or(kSidePanelDefaultRatio),
                                 [this](double ratio) { controller_->updateStrategyBuilderWidthRatio(ratio); }, this);
  const ReportFiguresFactory figures = panels.reportFigures;
  bottom_ = new ResizableBottomPanel(
      side_,
      [this, figures](const BottomPanelCommands& commands, QWidget* parent) -> QWidget* {
        report_ = new StrategyReportWidget(commands, [this] { controller_->toggleStrategyReport(); }, figures, parent);
        return report_;
      },
      first.strategyReportHeightRatio.value_or(kBottomPanelDefaultRatio),
      [this](double ratio) { controller_->updateStrategyReportHeightRatio(ratio); }, this);
  bottom_->setOnStateChanged([this](const BottomPanelState& state) { report_->setPanelState(state); });
  report_->hide();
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
  BrokerWorkspaceController* sheets = controller_.get();
  ticketSheet_ = new WorkspaceDraggableSheet("dealTicketSheet", QStringLiteral("⇅"), dealTicketSheetSizes(),
                                             [sheets] { sheets->closeDealTicket(); }, bottom_, this);
  reportSheet_ = new WorkspaceDraggableSheet("strategyReportSheet", QStringLiteral("▤"), strategyReportSheetSizes(),
                                             [sheets] { sheets->toggleStrategyReport(); }, bottom_, this);
  aiSheet_ = new WorkspaceDraggableSheet("aiAssistantSheet", QStringLiteral("✦"), aiAssistantSheetSizes(),
                                         [sheets] { sheets->toggleAiAssistant(); }, bottom_, this);
  builderSheet_ = new WorkspaceDraggableSheet("strategyBuilderSheet", QStringLiteral("⚙"), strategyBuilderSheetSizes(),
                                              [sheets] {
                                                if (sheets->state().isStrategyBuilderVisible) {
                                                  sheets->toggleStrategyBuilder(false);
                                                } else {
                                                  sheets->toggleStrategyView(false);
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
  for (const auto& [name, label] : items) {
    auto* item = new QPushButton(QString::fromLatin1(label), bottomBar_);
    item->setObjectName(QString::fromLatin1(name));
    item->setFlat(true);
    bar->addWidget(item, 1);
    bottomItems_.push_back(item);
  }
  connect(bottomItems_[0], &QPushButton::clicked, this, [sheets] { sheets->hideStrategyPanels(); });
  connect(bottomItems_[1], &QPushButton::clicked, this,
          [sheets] { sheets->toggleStrategyBuilder(!sheets->state().isStrategyBuilderVisible); });
  connect(bottomItems_[2], &QPushButton::clicked, this, [sheets] { sheets->toggleAiAssistant(); });
  connect(bottomItems_[3], &QPushButton::clicked, this, [sheets] { sheets->toggleStrategyReport(); });
  bottomBar_->hide();
  column->addWidget(bottomBar_);

  connect(domToggle_, &QPushButton::clicked, this, [this] { controller_->toggleDom(); });
  if (ConnectivityController* connectivity = container_.read(connectivityControllerProvider)) {
    connection_ = connectivity->onStateChanged().listen([this](const ConnectivityState& state) {
      dom_->setConnectionDown(state.status == ConnectionStatus::reconnecting || state.status == ConnectionStatus::offline);
    });
    const ConnectionStatus now = connectivity->state().status;
    dom_->setConnectionDown(now == ConnectionStatus::reconnecting || now == ConnectionStatus::offline);
  }
  connect(sell_, &QPushButton::clicked, this, [this] { openDealTicketAction(TradeDirection::sell); });
  connect(buy_, &QPushButton::clicked, this, [this] { openDealTicketAction(TradeDirection::buy); });
  // The chart's own SELL and BUY pass the same guard.
  chartTrades_ = container_.notifier(chartTradingProvider).onTradeRequested().listen(
      [this](const TradeDirection& direction) { openDealTicketAction(direction); });
  changes_ = controller_->onChanged().listen([this](const BrokerWorkspaceState& state) { render(state); });
  if (WorkspacePositions* source = container_.read(workspacePositionsProvider)) {
    positions_ = source->onChanged().listen([this](const int&) { render(controller_->state()); });
  }
  engine_ = container_.listen(activeChartTradeControllerProvider,
                             [this](TradeController* const*, TradeController* const& next) { followRejections(next); }, true);
  // The read-only flag is kept loaded for the guard and the order gate.
  readOnly_ = container_.listen(isBrokerReadOnlyProvider(BrokerEnvKey{params_.broker, params_.isDemo}),
                                [](const AsyncValue<bool>*, const AsyncValue<bool>&) {});

  // Announced after the start, never during it.
  std::weak_ptr<int> alive = alive_;
  ProviderContainer* c = &container_;
  const BrokerWorkspaceParams announced = params_;
  QTimer::singleShot(0, this, [alive, c, announced] {
    if (alive.expired()) return;
    c->notifier(activeBrokerWorkspaceParamsProvider).set(announced);
    c->notifier(activeWorkspaceAccountProvider).set(ActiveWorkspaceAccount{announced.broker, announced.isDemo});
  });
  render(controller_->state());
}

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
  held_.close();
}

void BrokerWorkspaceScreen::followDom(const BrokerWorkspaceState& state) {
  domToggle_->setChecked(state.isDomVisible);
  if (!state.isDomVisible || !state.activeMarket) {
    dom_->hide();
    domFeed_.close();
    domChart_.close();
    domController_.reset();
    domEpic_.reset();
    return;
  }
  if (domEpic_ != state.activeMarket->epic()) {
    // The newest close of the workspace's chart centres the ladder.
    domFeed_.close();
    domChart_.close();
    // The workspace's own chart entry (its key ignores the indicators and count).
    const ChartParams params = *activeChartParams(state);
    domChart_ = container_.listen(chartControllerProvider(params),
                                  [](const std::shared_ptr<ChartController>*, const std::shared_ptr<ChartController>&) {});
    domController_ = container_.read(chartControllerProvider(params));
    domEpic_ = state.activeMarket->epic();
    if (domController_) {
      auto* feed = const_cast<CandlesFeed*>(&domController_->feed());
      domFeed_ = feed->onInfoChanged().listen([this, feed](const FeedChangeType&) {
        const auto last = feed->last();
        dom_->setPrice(last ? last->close() : 0.0);
      });
      const auto last = feed->last();
      dom_->setPrice(last ? last->close() : 0.0);
    }
  }
  dom_->show();
}

void BrokerWorkspaceScreen::followAlerts(const BrokerWorkspaceState& state) {
  PriceAlertStore* alerts = container_.read(priceAlertStoreProvider);
  const std::optional<std::string> epic = state.activeMarket ? std::optional<std::string>(state.activeMarket->epic()) : std::nullopt;
  if (alerts == nullptr || epic == alertEpic_) return;
  alertFeed_.close();
  alertChart_.close();
  alertController_.reset();
  alertEpic_ = epic;
  if (!epic) return;
  // Each live candle of the market is held against its alerts.
  const ChartParams params = *activeChartParams(state);
  alertChart_ = container_.listen(chartControllerProvider(params),
                                  [](const std::shared_ptr<ChartController>*, const std::shared_ptr<ChartController>&) {});
  alertController_ = container_.read(chartControllerProvider(params));
  if (!alertController_) return;
  auto* feed = const_cast<CandlesFeed*>(&alertController_->feed());
  const std::string market = *epic;
  alertFeed_ = feed->onInfoChanged().listen([this, feed, alerts, market](const FeedChangeType& change) {
    if (change != FeedChangeType::onlyLastReplaced && change != FeedChangeType::appendedOne) return;
    const auto last = feed->last();
    if (!last) return;
    for (const auto& fired : alerts->onCandle(market, last->high(), last->low())) {
      const PriceAlertNotice notice = priceAlertNotice(fired, context_.language);
      showBar(qs(notice.title + (context_.language == Language::fr ? " : " : ": ") + notice.body));
      // Also outside the window: the trader may be looking at another program.
      if (DesktopNotifications* desktop = container_.read(desktopNotificationsProvider)) desktop->notify(notice.title, notice.body);
    }
  });
}

void BrokerWorkspaceScreen::setChartMarketOpener(std::function<void(const MarketData&)> open) {
  openChartMarket_ = std::move(open);
  followLayout(controller_->state());
}

void BrokerWorkspaceScreen::marketPicked(const MarketData& market) {
  // Another broker's market opens that broker's workspace instead.
  if (const auto location = otherBrokerWorkspaceLocation(market, params_.broker, params_.isDemo)) {
    if (navigation_.go) {
      const std::string to = *location;
      QPointer<BrokerWorkspaceScreen> self(this);
      QTimer::singleShot(0, this, [self, to] {
        if (self) self->navigation_.go(to);
      });
    }
    return;
  }
  if (chartEpic_ == market.epic()) return;
  chartEpic_ = market.epic();
  controller_->addMarket(market);
}

void BrokerWorkspaceScreen::followLayout(const BrokerWorkspaceState& state) {
  if (state.activeMarket && chartEpic_ != state.activeMarket->epic() && openChartMarket_) {
    chartEpic_ = state.activeMarket->epic();
    openChartMarket_(*state.activeMarket);
  }
  if (!state.pendingRedirect || redirecting_) return;
  // Taken once, after this turn: the state is not changed while it is being announced.
  redirecting_ = true;
  std::weak_ptr<int> alive = alive_;
  const std::string profile = *state.pendingRedirect;
  QTimer::singleShot(0, this, [this, alive, profile] {
    if (alive.expired()) return;
    controller_->clearPendingRedirect();
    redirecting_ = false;
    if (params_.profileId == profile) return;
    const std::string location = "/broker-workspace/" + std::string(enumName(params_.broker)) + "/" + profile +
                                 "?isDemo=" + (params_.isDemo ? "true" : "false");
    if (navigation_.go) {
      navigation_.go(location);
    } else if (navigation_.push) {
      navigation_.push(location);
    }
  });
}

void BrokerWorkspaceScreen::followPositions(const BrokerWorkspaceState& state) {
  // The chart of the market (the same engine as the chart view's) marks the account's positions on it.
  if (!alertController_ || !state.activeMarket) return;
  WorkspacePositions* source = container_.read(workspacePositionsProvider);
  alertController_->setOpenPositions(source != nullptr ? source->positionsFor(state.activeMarket->epic())
                                                       : std::vector<BrokerPosition>{});
}

void BrokerWorkspaceScreen::followRejections(TradeController* engine) {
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

void BrokerWorkspaceScreen::render(const BrokerWorkspaceState& state) {
  followLayout(state);
  host_->follow(state);
  followDom(state);
  followAlerts(state);
  followPositions(state);
  followPanels(state);
  const Language l = context_.language;
  WorkspacePositions* source = container_.read(workspacePositionsProvider);
  const std::size_t count = source != nullptr ? source->count() : 0;
  positionsTitle_->setText(qs(wsc::kPositionsTitle.str(l)) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")"));
  positionsEmpty_->setText(qs(wsc::kNoPositions.str(l)));
  positionsEmpty_->setVisible(count == 0);
}

void BrokerWorkspaceScreen::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language l = context.language;
  const auto& vocabulary = BrokerVocabulary::forBroker(params_.broker);
  sell_->setText(qs(vocabulary.sellLabel));
  buy_->setText(qs(vocabulary.buyLabel));
  const AppThemeStyle& s = workspaceStyleOf(context);
  sell_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 14px; font-weight: 600; }")
                           .arg(workspaceRgba(s.error, 1.0), workspaceRgba(s.onError, 1.0)));
  buy_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 14px; font-weight: 600; }")
                          .arg(workspaceRgba(s.primary, 1.0), workspaceRgba(s.onPrimary, 1.0)));
  positionsList_->setStyleSheet(QStringLiteral("QFrame#positionsList { border-top: 1px solid %1; }").arg(workspaceRgba(s.outlineVariant, 1.0)));
  chartArea_->applyContext(context);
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

void BrokerWorkspaceScreen::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // A window resized across the phone width switches the arrangement.
  if ((window()->width() < kWorkspaceDesktopMinWidth) != mobile_) render(controller_->state());
}

void BrokerWorkspaceScreen::arrange(bool mobile) {
  mobile_ = mobile;
  if (mobile) {
    ticketSheet_->setContent(host_);
    reportSheet_->setContent(report_);
    aiSheet_->setContent(ai_);
    builderSheet_->setContent(builder_);
    sidePane_->hide();
  } else {
    for (WorkspaceDraggableSheet* sheet : {ticketSheet_, reportSheet_, aiSheet_, builderSheet_}) {
      sheet->setContent(nullptr);
      sheet->hide();
    }
    host_->setParent(left_);
    auto* sideColumn = static_cast<QVBoxLayout*>(sidePane_->layout());
    builder_->setParent(sidePane_);
    ai_->setParent(sidePane_);
    sideColumn->addWidget(builder_, 1);
    sideColumn->addWidget(ai_, 1);
    report_->setParent(bottom_->contentHost());
  }
  report_->setHeaderShown(!mobile);
  bottomBar_->setVisible(mobile);
}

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
    if (show) sheet->raise();
  }
  const int selected = static_cast<int>(choice.selected);
  for (int i = 0; i < static_cast<int>(bottomItems_.size()); ++i) {
    bottomItems_[static_cast<std::size_t>(i)]->setProperty("selected", i == selected);
    bottomItems_[static_cast<std::size_t>(i)]->setChecked(false);
  }
  const AppThemeStyle& s = workspaceStyleOf(context_);
  bottomBar_->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton[selected=\"true\"] { color: %2; font-weight: 600; }")
                                .arg(workspaceRgba(s.onSurface, 0.6), workspaceRgba(s.primary, 1.0)));
}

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
  const bool side = builder_->isVisibleTo(sidePane_) || ai_->isVisibleTo(sidePane_);
  // A pane that appears starts from the stored share; one already shown keeps its own.
  side_->setInitialWidthRatio(state.strategyBuilderWidthRatio.value_or(kSidePanelDefaultRatio));
  if (side != sidePane_->isVisibleTo(side_)) sidePane_->setVisible(side);
  bottom_->setInitialHeightRatio(state.strategyReportHeightRatio.value_or(kBottomPanelDefaultRatio));
  // The report needs the chart of a market.
  const bool report = state.isStrategyReportVisible && state.activeMarket.has_value();
  if (report != report_->isVisibleTo(bottom_)) report_->setVisible(report);
  bottom_->relayout();
  followReport(state);
  followToolbar(state);
}

void BrokerWorkspaceScreen::followReport(const BrokerWorkspaceState& state) {
  const bool shown = state.isStrategyReportVisible && state.activeMarket && alertController_;
  if (!shown) {
    reportChart_.close();
    reportEngine_.close();
    reportFor_ = nullptr;
    report_->showReport(std::nullopt);
    return;
  }
  if (reportFor_ == alertController_.get()) return;
  reportChart_.close();
  reportEngine_.close();
  reportFor_ = alertController_.get();
  // A finished simulation repaints the chart; a new strategy replaces the engine.
  reportChart_ = alertController_->onChartChanged().listen([this](const bool&) { refreshReport(); });
  if (ChartStrategyBinding* binding = chartStrategyBindingOf(*alertController_)) {
    reportEngine_ = binding->onControllerChanged().listen([this](const bool&) { refreshReport(); });
  }
  refreshReport();
}

void BrokerWorkspaceScreen::refreshReport() {
  ChartStrategyBinding* binding = alertController_ ? chartStrategyBindingOf(*alertController_) : nullptr;
  TradeController* engine = binding != nullptr ? binding->tradeController() : nullptr;
  report_->showReport(engine != nullptr ? engine->lastReport() : std::nullopt);
}

void BrokerWorkspaceScreen::followToolbar(const BrokerWorkspaceState& state) {
  const std::optional<std::string> epic =
      state.activeMarket ? std::optional<std::string>(state.activeMarket->epic()) : std::nullopt;
  if (epic != toolbarEpic_) {
    toolbarStrategy_.close();
    toolbarEpic_ = epic;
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
}

void BrokerWorkspaceScreen::detachStrategy() {
  const auto& market = controller_->state().activeMarket;
  if (!market) return;
  const std::string epic = market->epic();
  container_.notifier(activeStrategyIdProvider(epic)).setState(std::string("none"));
  controller_->saveProfile();
  container_.invalidate(activeStrategyByMarketProvider(epic));
  controller_->hideStrategyPanels();
}

void BrokerWorkspaceScreen::showBar(const QString& text) {
  auto* bar = new QLabel(text, this);
  bar->setObjectName(QStringLiteral("workspaceMessage"));
  bar->setWordWrap(true);
  const AppThemeStyle& s = workspaceStyleOf(context_);
  bar->setStyleSheet(QStringLiteral("QLabel#workspaceMessage { background: %1; color: %2; border-radius: 8px; padding: 12px 16px; }")
                         .arg(workspaceRgba(s.warning, 1.0), workspaceRgba(s.scaffoldBackgroundColor, 1.0)));
  bar->setFixedWidth(std::max(std::min(width() - 32, 560), 0));
  bar->adjustSize();
  bar->move((width() - bar->width()) / 2, height() - bar->height() - 24);
  bar->show();
  bar->raise();
  QTimer::singleShot(4000, bar, [bar] { bar->deleteLater(); });
}

void BrokerWorkspaceScreen::openDealTicketAction(TradeDirection direction) {
  if (!controller_->state().activeMarket) {
    showBar(qs(wsc::kChooseMarketFirst.str(context_.language)));
    return;
  }
  QPointer<BrokerWorkspaceScreen> self(this);
  const BrokerEnvKey key{params_.broker, params_.isDemo};
  auto decide = std::make_shared<std::function<void(bool)>>([self, direction](bool readOnly) {
    if (self.isNull()) return;
    if (!readOnly) {
      // The ticket's pane, the side pane and the report are independent of one another.
      self->controller_->openDealTicket(direction);
      return;
    }
    self->showGuard([self](bool connect) {
      if (self.isNull() || !connect || !self->navigation_.push) return;
      self->navigation_.push("/broker-integration?broker=" + std::string(enumName(self->params_.broker)) +
                             "&isDemo=" + (self->params_.isDemo ? "true" : "false"));
    });
  });
  const auto value = container_.read(isBrokerReadOnlyProvider(key));
  if (const bool* flag = value.valueOrNull()) return (*decide)(*flag);
  // Waits for the flag once.
  auto waiting = std::make_shared<Subscription>();
  *waiting = container_.listen(isBrokerReadOnlyProvider(key), [decide, waiting](const AsyncValue<bool>*, const AsyncValue<bool>& next) {
    if (const bool* flag = next.valueOrNull()) {
      auto answer = *decide;
      QTimer::singleShot(0, [waiting] { waiting->close(); });
      answer(*flag);
    }
  });
}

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
  auto answer = std::make_shared<std::function<void(bool)>>(std::move(answered));
  QPointer<ModalOverlay> guard(overlay);
  // Dismissing the layer counts as "Close".
  overlay->setOnClosed([answer] {
    if (*answer) std::exchange(*answer, nullptr)(false);
  });
  QObject::connect(close, &QPushButton::clicked, overlay, [guard] {
    if (guard) guard->dismiss();
  });
  QObject::connect(connect, &QPushButton::clicked, overlay, [guard, answer] {
    if (*answer) std::exchange(*answer, nullptr)(true);
    if (guard) guard->dismiss();
  });
  overlay->open();
}

}  // namespace zedevid
