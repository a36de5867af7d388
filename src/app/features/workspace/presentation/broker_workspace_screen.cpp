#include "app/features/workspace/presentation/broker_workspace_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/device/desktop_notifications.h"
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
#include "app/core/state/core_providers.h"
#include "app/features/chart/application/chart_providers.h"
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
                                             WorkspaceNavigation navigation, QWidget* parent)
    : Screen(parent), container_(container), params_(std::move(params)), navigation_(std::move(navigation)), chartArea_(chartArea) {
  setObjectName(QStringLiteral("brokerWorkspaceScreen"));
  // The controller lives while this screen holds its entry.
  held_ = container_.listen(brokerWorkspaceControllerProvider(params_),
                            [](const std::shared_ptr<BrokerWorkspaceController>*, const std::shared_ptr<BrokerWorkspaceController>&) {});
  controller_ = container_.read(brokerWorkspaceControllerProvider(params_));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  host_ = new WorkspaceDealTicketHost(container_, controller_, this);

  auto* toolbar = new QHBoxLayout();
  toolbar->setContentsMargins(32, 12, 32, 0);
  toolbar->setSpacing(8);
  toolbar->addStretch(1);
  domToggle_ = new QPushButton(this);
  domToggle_->setObjectName(QStringLiteral("toggleDom"));
  domToggle_->setCheckable(true);
  toolbar->addWidget(domToggle_);
  viewToggle_ = new QPushButton(QStringLiteral("Strategy View"), this);
  viewToggle_->setObjectName(QStringLiteral("toggleStrategyView"));
  viewToggle_->setCheckable(true);
  viewToggle_->setVisible(static_cast<bool>(navigation_.strategyPanel));
  toolbar->addWidget(viewToggle_);
  sell_ = new QPushButton(this);
  sell_->setObjectName(QStringLiteral("openDealTicketSell"));
  buy_ = new QPushButton(this);
  buy_->setObjectName(QStringLiteral("openDealTicketBuy"));
  for (auto* b : {sell_, buy_}) {
    b->setMinimumWidth(96);
    b->setCursor(Qt::PointingHandCursor);
    toolbar->addWidget(b);
  }
  column->addLayout(toolbar);
  // The chart area: the market search and the chart (the chart's host fills it).
  chartArea_->setParent(this);
  chartArea_->setObjectName(chartArea_->objectName().isEmpty() ? QStringLiteral("workspaceChartArea") : chartArea_->objectName());
  auto* chartRow = new QWidget(this);
  chartRow_ = chartRow;
  chartRow->setObjectName(QStringLiteral("workspaceChartRow"));
  auto* middle = new QHBoxLayout(chartRow);
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(chartArea_, 1);
  dom_ = new DepthOfMarketPanel([this] { controller_->toggleDom(false); }, [this](const QString& text) { showBar(text); }, chartRow);
  dom_->hide();
  middle->addWidget(dom_);
  // The ticket, while open, is a resizable pane left of the chart.
  column->addWidget(new ResizableLeftPanel(host_, chartRow, this), 1);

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

  connect(domToggle_, &QPushButton::clicked, this, [this] { controller_->toggleDom(); });
  connect(viewToggle_, &QPushButton::clicked, this, [this] { controller_->toggleStrategyView(!controller_->state().isStrategyViewVisible); });
  if (ConnectivityController* connectivity = container_.read(connectivityControllerProvider)) {
    connection_ = connectivity->onStateChanged().listen([this](const ConnectivityState& state) {
      dom_->setConnectionDown(state.status == ConnectionStatus::reconnecting || state.status == ConnectionStatus::offline);
    });
    const ConnectionStatus now = connectivity->state().status;
    dom_->setConnectionDown(now == ConnectionStatus::reconnecting || now == ConnectionStatus::offline);
  }
  connect(sell_, &QPushButton::clicked, this, [this] { openDealTicketAction(TradeDirection::sell); });
  connect(buy_, &QPushButton::clicked, this, [this] { openDealTicketAction(TradeDirection::buy); });
  changes_ = controller_->onChanged().listen([this](const BrokerWorkspaceState& state) { render(state); });
  if (WorkspacePositions* source = container_.read(workspacePositionsProvider)) {
    positions_ = source->onChanged().listen([this](const int&) { render(controller_->state()); });
  }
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
  changes_.close();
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
    ChartParams params;
    params.broker = state.broker;
    params.isDemo = state.isDemo;
    params.epic = state.activeMarket->epic();
    params.resolution = state.activeResolution;
    params.candleType = state.activeCandleType;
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
  ChartParams params;
  params.broker = state.broker;
  params.isDemo = state.isDemo;
  params.epic = *epic;
  params.resolution = state.activeResolution;
  params.candleType = state.activeCandleType;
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

void BrokerWorkspaceScreen::render(const BrokerWorkspaceState& state) {
  followLayout(state);
  host_->follow(state);
  followDom(state);
  followAlerts(state);
  followPositions(state);
  followStrategyView(state);
  const Language l = context_.language;
  WorkspacePositions* source = container_.read(workspacePositionsProvider);
  const std::size_t count = source != nullptr ? source->count() : 0;
  positionsTitle_->setText(qs(wsc::kPositionsTitle.str(l)) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")"));
  positionsEmpty_->setText(qs(wsc::kNoPositions.str(l)));
  positionsEmpty_->setVisible(count == 0);
}

void BrokerWorkspaceScreen::followStrategyView(const BrokerWorkspaceState& state) {
  if (!navigation_.strategyPanel) return;
  viewToggle_->setChecked(state.isStrategyViewVisible);
  // The strategy the route names, else the one attached to the active market.
  std::string id = params_.strategyId.value_or("");
  if (id.empty() && state.activeMarket) {
    const auto attached = container_.read(activeStrategyIdProvider(state.activeMarket->epic()));
    if (attached && *attached != "none") id = *attached;
  }
  const std::string wanted = state.isStrategyViewVisible ? id : std::string();
  if (wanted == strategyPanelId_) return;
  if (strategyPanel_) {
    strategyPanel_->hide();
    strategyPanel_->deleteLater();
    strategyPanel_ = nullptr;
  }
  strategyPanelId_ = wanted;
  if (wanted.empty()) return;
  // A panel per strategy: another strategy starts afresh.
  strategyPanel_ = navigation_.strategyPanel(wanted, true, chartRow_);
  strategyPanel_->setObjectName(QStringLiteral("workspaceStrategyView"));
  strategyPanel_->setMinimumWidth(250);
  auto* middle = static_cast<QHBoxLayout*>(chartRow_->layout());
  middle->insertWidget(middle->indexOf(chartArea_) + 1, strategyPanel_, 7);
  middle->setStretchFactor(chartArea_, 13);
  strategyPanel_->applyContext(context_);
  strategyPanel_->show();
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
  dom_->applyContext(context);
  if (strategyPanel_) strategyPanel_->applyContext(context);
  domToggle_->setText(qs(wsc::kDomToggle.str(l)));
  (void)l;
  render(controller_->state());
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
      self->controller_->openDealTicket(direction);
      // The ticket takes the side panel's place.
      self->controller_->hideStrategyPanels();
      return;
    }
    self->showGuard([self, direction](bool connect) {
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
