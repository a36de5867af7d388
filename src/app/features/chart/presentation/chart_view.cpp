/*
 * Draws a live chart with its toolbar, legend, drawing tools, replay and trading layers, and hosts
 * it for a workspace. ChartView owns the widgets: controller and workspace notifications rebuild
 * or refresh the legend, while mouse events pass through eventFilter to hover, the trade preview
 * and then the canvas. WorkspaceChartHost picks the chart's parameters, makes the view, and
 * replaces it when the workspace moves to another period. Indicator edits run from storeList to
 * the host's list, the workspace layout and the controller. Geometry ends in sizeLegend and the
 * place methods, which need a canvas that is already sized.
 */
#include "app/features/chart/presentation/chart_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "app/core/errors/exception_text.h"
#include "app/core/network/http_service.h"
#include "app/core/state/core_providers.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/chart_hover_index.h"
#include "app/features/chart/application/legend_box_state.h"
#include "app/core/files/export_file_names.h"
#include "app/core/theme/app_theme_style.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/chart/application/chart_strategy_binding.h"
#include "app/features/chart/presentation/chart_replay_toolbar.h"
#include "app/features/chart/presentation/chart_drawing_toolbar.h"
#include "app/features/chart/presentation/chart_trading_overlays.h"
#include "app/features/chart/presentation/volume_profile_overlay.h"
#include "app/features/chart/application/volume_profile_service.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/chart/application/active_workspace.h"
#include "app/features/chart/presentation/indicator_settings_dialog.h"
#include "app/features/chart/presentation/legend_line_layout.h"
#include "domain/core/enum_traits.h"

namespace zedevid {
namespace {

// The texts stand in the order English, French, Russian, and in(language) picks one. They are read
// when a label or tooltip is written, so a language change shows after applyContext has written
// them again.
inline constexpr Tr kViewIndicators{"Indicators", "Indicateurs", "Индикаторы"};
inline constexpr Tr kViewReplay{"Bar replay", "Relecture des barres", "Воспроизведение баров"};
inline constexpr Tr kViewExport{"Export snapshot", "Exporter une capture", "Экспорт снимка"};
inline constexpr Tr kViewDrawing{"Drawing tools", "Outils de dessin", "Инструменты рисования"};
inline constexpr Tr kViewShowHide{"Show or hide", "Afficher ou masquer", "Показать или скрыть"};
inline constexpr Tr kViewSettings{"Settings", "Paramètres", "Настройки"};
inline constexpr Tr kViewRemove{"Remove", "Retirer", "Удалить"};
inline constexpr Tr kChartUnavailable{"Chart Unavailable", "Graphique indisponible", "График недоступен"};
// The sentence is built around the broker's name in translateUnavailable, so the space at the end
// of this text and the one that opens kConnectAfter belong to it. With a broker displayed as "X",
// English reads "Connect your X account in the dashboard to load live charts."
inline constexpr Tr kConnectBefore{"Connect your ", "Connectez votre compte ", "Подключите аккаунт "};
inline constexpr Tr kConnectAfter{" account in the dashboard to load live charts.", " dans le tableau de bord pour charger les graphiques en direct.",
                                  " на панели управления, чтобы загрузить графики в реальном времени."};
inline constexpr Tr kResetChartSize{"Reset Chart Size", "Réinitialiser la taille du graphique", "Сбросить размер графика"};
inline constexpr Tr kStrategyNamePlaceholder{"Strategy Name", "Nom de la stratégie", "Название стратегии"};
inline constexpr Tr kViewStrategyBuilder{"Strategy builder", "Constructeur de stratégie", "Конструктор стратегии"};
inline constexpr Tr kViewHideStrategy{"Hide strategy panels", "Masquer les panneaux de stratégie", "Скрыть панели стратегии"};

// What the legend leaves clear before the price axis.
constexpr int kLegendAxisGap = 4;

// A dark plate under a legend line keeps its light text readable over any candle or curve.
QString legendPlate(const QString& name) {
  // The rule selects the widget by its object name, so the background does not cascade into the
  // labels and buttons inside it. A plain QWidget paints it only with WA_StyledBackground set, and
  // the object name must match the one given here.
  return QStringLiteral("QWidget#%1 { background: rgba(15, 23, 42, 0.88); border-radius: 4px; }").arg(name);
}

QString viewRgbaCss(std::uint32_t argb, double opacity) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg((argb >> 16) & 0xFF).arg((argb >> 8) & 0xFF).arg(argb & 0xFF).arg(opacity);
}

// Masks off the alpha byte and pads to six hex digits, so that a colour with a small red part
// keeps its leading zeros: 0xFF00000A gives #00000a and not #a.
QString viewArgbCss(std::uint32_t argb) {
  return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

}  // namespace

// The instrument passes through safeFileName because it comes from market data, while the
// resolution's enum name is used as it is. exportSnapshot passes the epic here, not the display
// name shown in the header.
std::string snapshotFileName(const std::string& instrument, Resolution resolution) {
  return "zedevid_" + safeFileName(instrument) + "_" + std::string(enumName(resolution)) + ".png";
}

// Builds the widgets first and subscribes to the controller's changes near the end, because the
// handlers reach into the legend, the header and the strategy row without testing that each one
// exists. The controller is copied into controller_ and not moved, as the canvas further down
// still takes it from the parameter. The closing calls then fill and place what was built.
ChartView::ChartView(std::shared_ptr<ChartController> controller, ChartViewServices services, Subscription keepAlive,
                     std::function<void(std::vector<IndicatorSettings>)> store, QWidget* parent)
    : Screen(parent), controller_(controller), services_(std::move(services)), store_(std::move(store)) {
  setObjectName(QStringLiteral("chartView"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 4, 6, 4);
  auto button = [&](const char* name, const QString& text) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    bar->addWidget(b);
    return b;
  };
  auto* indicators = button("indicatorsButton", QStringLiteral("ƒx"));
  connect(indicators, &QToolButton::clicked, this, [this] { openIndicatorsDialog(); });
  auto* replay = button("replayButton", QStringLiteral("⏮"));
  connect(replay, &QToolButton::clicked, this, [this] {
    // The replay controller is looked up at the click, and a chart without one ignores the button.
    const auto& controller = controller_->replay();
    if (!controller) return;
    // Off: choose the start bar on the chart; on: leave replay.
    if (controller->state().isActive) controller->exitReplay();
    else controller->enterSelectingMode();
  });
  auto* exporter = button("exportSnapshotButton", QStringLiteral("⤓"));
  connect(exporter, &QToolButton::clicked, this, [this] { exportSnapshot(); });
  drawingTools_ = button("drawingToolsButton", QStringLiteral("✎"));
  auto* menu = new QMenu(drawingTools_);
  menu->setObjectName(QStringLiteral("drawingToolsMenu"));
  const std::vector<std::pair<ChartCanvas::Tool, QString>> tools{{ChartCanvas::Tool::none, QStringLiteral("↖")},
                                                                  {ChartCanvas::Tool::trendLine, QStringLiteral("╱")},
                                                                  {ChartCanvas::Tool::horizontalLine, QStringLiteral("―")},
                                                                  {ChartCanvas::Tool::rectangle, QStringLiteral("▭")},
                                                                  {ChartCanvas::Tool::fibonacciRetracement, QStringLiteral("Fib")},
                                                                  {ChartCanvas::Tool::measure, QStringLiteral("⇕")}};
  for (const auto& [tool, text] : tools) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QStringLiteral("drawingTool_%1").arg(static_cast<int>(tool)));
    const ChartCanvas::Tool chosen = tool;
    connect(action, &QAction::triggered, this, [this, chosen] { chooseTool(chosen); });
  }
  // Below 768 px it opens the floating drawing bar; wider, the quick menu (the strip stands beside the chart).
  connect(drawingTools_, &QToolButton::clicked, this, [this, menu] {
    if (drawingCompact()) {
      drawingBarOpen_ = !drawingBarOpen_;
      refreshDrawingToolbar();
    } else {
      menu->popup(drawingTools_->mapToGlobal(QPoint(0, drawingTools_->height())));
    }
  });
  bar->addStretch(1);
  root->addLayout(bar);

  canvas_ = new ChartCanvas(controller, this, std::move(keepAlive));
  // Without tracking, Qt sends moves only while a button is held, and the legend could not follow
  // a bare hover. The event filter on the next line is where those moves are read.
  canvas_->setMouseTracking(true);
  canvas_->installEventFilter(this);
  // When the canvas ends a tool by itself, the change goes through chooseTool, so the workspace's
  // stored tool and the toolbars return to none together with the canvas.
  canvas_->setOnToolEnded([this] { chooseTool(ChartCanvas::Tool::none); });
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  // A chart in a container has the drawing toolbars; one without needs the drawingToolbar flag.
  // The strip and the bar are made under the same condition, so refreshDrawingToolbar tests the
  // strip alone before it uses both.
  const bool drawing = services_.container != nullptr || services_.drawingToolbar;
  if (drawing) {
    drawingStrip_ = new BrokerWorkspaceDrawingToolbar(Qt::Vertical, this);
    body->addWidget(drawingStrip_);
  }
  body->addWidget(canvas_, 1);
  root->addLayout(body, 1);
  if (drawing) {
    drawingBar_ = new BrokerWorkspaceDrawingToolbar(Qt::Horizontal, canvas_);
    drawingBar_->hide();
  }
  // The cut overlay and the toolbar exist together or not at all. placeReplay and applyContext
  // rely on this: they test replayToolbar_ and then use replayOverlay_ as well.
  if (const auto& replay = controller_->replay()) {
    replayOverlay_ = new ChartReplayCutOverlay(controller_, replay, canvas_);
    replayToolbar_ = new ChartReplayToolbar(replay, canvas_);
    replayToolbar_->setResolutionLabel(qs(std::string(shortLabel(controller_->params().resolution))));
    replayChanged_ = replay->onChanged().listen([this](const ReplayChange&) { placeReplay(); });
  }
  legend_ = new QWidget(canvas_);
  legend_->setObjectName(QStringLiteral("chartLegend"));
  legendLayout_ = new QVBoxLayout(legend_);
  legendLayout_->setContentsMargins(8, 6, 8, 6);
  legendLayout_->setSpacing(2);
  legend_->move(0, 0);
  buildHeader();
  // The trade buttons, the ticket preview and the workspace subscription all need the container's
  // providers. A view without a container leaves their pointers null, which the refresh methods
  // check.
  if (ProviderContainer* container = services_.container) {
    tradeButtons_ = new TradeButtonsOverlay([container] { container->notifier(chartTradingProvider).requestTrade(TradeDirection::sell); },
                                            [container] { container->notifier(chartTradingProvider).requestTrade(TradeDirection::buy); },
                                            legend_);
    legendLayout_->addWidget(tradeButtons_, 0, Qt::AlignLeft);
    tradePreview_ = new ChartTradePreviewOverlay(
        controller_, [container](const DealTicketState& state) { container->notifier(chartTradingProvider).writeTicket(state); },
        canvas_);
    // A ticket opened for another market is passed on as none, so two charts in one window do not
    // both draw the same order. Raising the legend afterwards keeps its buttons above the preview,
    // which covers the whole canvas.
    auto follow = [this](const std::optional<ChartDealTicket>& ticket) {
      tradePreview_->setTicket(ticket && ticket->epic == controller_->params().epic ? ticket : std::nullopt);
      legend_->raise();
    };
    ticketChanged_ = container->listen(chartTradingProvider, [follow](const std::optional<ChartDealTicket>*,
                                                                       const std::optional<ChartDealTicket>& next) { follow(next); });
    // Reads the current value once, so that a ticket already open when the chart is made is drawn
    // without waiting for its next change.
    follow(container->read(chartTradingProvider));
    workspaceChanged_ = container->listen(activeBrokerWorkspaceProvider,
                                          [this](const std::optional<BrokerWorkspaceState>*, const std::optional<BrokerWorkspaceState>&) {
                                            followWorkspace();
                                          });
  }
  if (services_.connectivity != nullptr && services_.loop != nullptr) {
    feedBadge_ = new ChartOfflineFeedIndicator(*services_.connectivity, *services_.loop, canvas_);
    feedBadge_->setOnResized([this] { placeFeedBadge(); });
  }
  // The toggle is parented to the legend but joins its layout later: fitLegend adds it below the
  // indicator rows. Until this pointer is set, fitLegend returns at once.
  legendToggle_ = new QToolButton(legend_);
  legendToggle_->setObjectName(QStringLiteral("legendOverflowToggle"));
  legendToggle_->setAutoRaise(true);
  legendToggle_->setStyleSheet(QStringLiteral("color:#E2E8F0;font-size:12px;font-weight:600;"));
  legendToggle_->hide();
  connect(legendToggle_, &QToolButton::clicked, this, [this] {
    legendExpanded_ = !legendExpanded_;
    fitLegend();
  });
  // Back to the newest candles at automatic scales after a zoom or a drag went too far.
  resetSize_ = new QToolButton(canvas_);
  resetSize_->setObjectName(QStringLiteral("resetChartSize"));
  resetSize_->setText(QStringLiteral("⤢"));
  resetSize_->setAutoRaise(true);
  resetSize_->setFixedSize(32, 32);
  resetSize_->setStyleSheet(QStringLiteral("QToolButton{color:#E2E8F0;font-size:16px;background:rgba(15,23,42,0.8);border-radius:16px;}"));
  connect(resetSize_, &QToolButton::clicked, this, [this] { controller_->resetSize(); });
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("chartViewMessage"));
  message_->hide();
  root->addWidget(message_);

  buildStrategyRow();
  if (ChartStrategyBinding* binding = strategyBinding()) {
    strategyChanged_ = binding->onControllerChanged().listen([this](const bool&) { refreshStrategyRow(); });
  }
  chartChanged_ = controller_->onChartChanged().listen([this](const bool&) { rebuildLegend(); });
  valuesChanged_ = controller_->onIndicatorValuesChanged().listen([this](const FeedChangeType&) { refreshLegendValues(); });
  rebuildLegend();
  placeReplay();
  placeFeedBadge();
  placeResetButton();
  // Runs last because it takes over the workspace's tool, volume profile and strategy panels, and
  // so touches the canvas, the header and the strategy row built above.
  followWorkspace();
}

// Cuts the ways back into the view before its members go: provider subscriptions are closed and
// pending loop timers are cancelled, since their callbacks capture this. Dialog callbacks also
// hold a weak reference to alive_, which expires with the view.
ChartView::~ChartView() {
  *alive_ = false;
  // The badge outlives this part of the chart while Qt deletes the children: a resize then must not
  // place it on a chart that is gone.
  if (feedBadge_ != nullptr) feedBadge_->setOnResized({});
  ticketChanged_.close();
  workspaceChanged_.close();
  strategyChanged_.close();
  if (services_.loop != nullptr) {
    if (hoverTimer_) services_.loop->cancel(*hoverTimer_);
    if (messageTimer_) services_.loop->cancel(*messageTimer_);
  }
  // A settings dialog still open over this chart closes without touching it.
  if (settingsDialog_) settingsDialog_->reject();
}

// Writes language and theme into widgets that already exist and forces the cached parts to be made
// again. The colours must be stored before rebuildLegend at the end, since refreshHeader reads
// profitColour_ while it restyles. A null style leaves the colours as they were and still changes
// the language.
void ChartView::applyContext(const ScreenContext& context) {
  language_ = context.language;
  canvas_->applyContext(context);
  findChild<QToolButton*>(QStringLiteral("indicatorsButton"))->setToolTip(qs(kViewIndicators.in(language_)));
  findChild<QToolButton*>(QStringLiteral("replayButton"))->setToolTip(qs(kViewReplay.in(language_)));
  findChild<QToolButton*>(QStringLiteral("exportSnapshotButton"))->setToolTip(qs(kViewExport.in(language_)));
  drawingTools_->setToolTip(qs(kViewDrawing.in(language_)));
  resetSize_->setToolTip(qs(kResetChartSize.in(language_)));
  if (feedBadge_ != nullptr) feedBadge_->setLanguage(language_);
  if (volumeProfile_ != nullptr && context.style != nullptr) {
    volumeProfile_->setColours({context.style->emerald, context.style->error,
                                context.style->tertiary != 0 ? context.style->tertiary : context.style->secondary, context.style->warning});
  }
  refreshDrawingToolbar();
  if (tradePreview_ != nullptr && context.style != nullptr) tradePreview_->setColours({context.style->primary, context.style->error});
  // A theme whose success colour is 0 counts as having none, and emerald takes its place.
  if (context.style != nullptr) profitColour_ = context.style->success != 0 ? context.style->success : context.style->emerald;
  headerBuilt_ = false;  // colours and words again
  if (replayToolbar_ != nullptr) {
    replayToolbar_->setLanguage(language_);
    replayOverlay_->setLanguage(language_);
    placeReplay();
  }
  // rebuildLegend makes rows only when the indicator ids differ from rowOrder_, so the list is
  // emptied to force it. The row tooltips are translated when a row is made, and keeping the rows
  // would keep the old words.
  rowOrder_.clear();  // the rows are made again in the new language
  rebuildLegend();
}

// Turns a canvas x into a feed index, where 0 is the newest candle, while chart rows count from
// the oldest. With 100 candles and 5 placeholder rows the chart has 105 rows: row 0 gives 100 - 1
// - 0 = 99, row 99 gives 0, and placeholder row 103 gives -4, which is clamped to 0. A chart not
// laid out yet, or an x without a row, gives 0 too, so the legend then reads the newest candle.
std::int64_t ChartView::hoverIndexAt(double x) const {
  const auto& chart = controller_->chart();
  if (!chart || chart->panels().empty() || !chart->pointViewport().range()) return 0;
  const auto& area = chart->panels()[0].graphArea;
  const double point = chart::xToPoint(x, *chart->pointViewport().range(), area.left, area.width);
  const auto row = chart->data().rowOfPoint(static_cast<std::int64_t>(std::llround(point)));
  if (!row) return 0;
  const auto n = static_cast<std::int64_t>(controller_->feed().length());
  const auto placeholders = controller_->indicatorSeries().maxOffset();
  const auto real = static_cast<std::int64_t>(chart->data().rowCount()) - placeholders;
  const std::int64_t feedIndex = real - 1 - static_cast<std::int64_t>(*row);
  // Placeholder bars after the newest candle read as the newest.
  return std::clamp<std::int64_t>(feedIndex, 0, std::max<std::int64_t>(0, n - 1));
}

// Waits until the pointer has rested for kHoverDelay before the legend's values are computed
// again, as each move cancels the timer of the one before. Leaving is told to the listener at
// once, while the legend returns to the newest candle after the delay. Without a loop both happen
// immediately. The index is worked out now and not when the timer fires, so it belongs to the
// chart as it was under the pointer.
void ChartView::setHoverX(std::optional<double> x) {
  const std::int64_t next = x ? hoverIndexAt(*x) : 0;
  if (!x && hoverListener_) hoverListener_(std::nullopt);
  if (services_.loop == nullptr) {
    hoverIndex_ = next;
    if (x && hoverListener_) hoverListener_(next);
    refreshLegendValues();
    return;
  }
  if (hoverTimer_) services_.loop->cancel(*hoverTimer_);
  const bool over = x.has_value();
  hoverTimer_ = services_.loop->schedule(kHoverDelay, [this, next, over, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    hoverTimer_.reset();
    // The listener is told before the comparison below. Hovering the newest candle gives index 0,
    // the same as no hover, and with the order turned round the listener would miss that the
    // pointer is over the chart.
    if (over && hoverListener_) hoverListener_(next);
    if (hoverIndex_ == next) return;
    hoverIndex_ = next;
    refreshLegendValues();
  });
}

// Returning true keeps an event from the canvas, which is how a dragged stop or limit line stops
// the chart from panning. Other events fall through to the base class. The strategy row's Enter
// and Leave are only noted here, and the row still receives them.
bool ChartView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == strategyRow_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    strategyHovered_ = event->type() == QEvent::Enter;
    refreshStrategyRow();
  }
  if (watched == canvas_) {
    if (event->type() == QEvent::Resize) {
      // After the canvas has laid its panels out at the new size.
      QMetaObject::invokeMethod(this, [this] { fitLegend(); }, Qt::QueuedConnection);
      placeReplay();
      placeFeedBadge();
      placeResetButton();
      // The preview covers the canvas but sits in no layout, so its geometry is copied by hand on
      // each resize. The volume profile needs the same.
      if (tradePreview_ != nullptr) tradePreview_->setGeometry(canvas_->rect());
      if (volumeProfile_ != nullptr) volumeProfile_->setGeometry(canvas_->rect());
      refreshDrawingToolbar();
    } else if (event->type() == QEvent::MouseMove) {
      // The hover is updated before the preview may claim the move, so the legend keeps following
      // the pointer while a line is dragged.
      setHoverX(static_cast<QMouseEvent*>(event)->position().x());
      if (tradePreview_ != nullptr && tradePreview_->handleMouse(static_cast<QMouseEvent*>(event))) return true;
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
      // A stop or limit line takes the press before the chart pans.
      if (tradePreview_ != nullptr && tradePreview_->handleMouse(static_cast<QMouseEvent*>(event))) return true;
      // A drawing made, selected or moved: the toolbar's tool and flags follow once the canvas is done.
      QMetaObject::invokeMethod(this, [this] { refreshDrawingToolbar(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::KeyRelease) {
      // A key can delete a drawing or end a tool on the canvas. The refresh is queued because this
      // filter runs before the canvas handles the event, and a direct call would read the state
      // from before the key.
      QMetaObject::invokeMethod(this, [this] { refreshDrawingToolbar(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::Leave) {
      setHoverX(std::nullopt);
    }
  }
  return Screen::eventFilter(watched, event);
}

// Shrinks the toolbar to the canvas when it is wider. On an 800 px canvas a 300 px toolbar stands
// at x = 250; on a 240 px canvas it is cut to 240 and stands at 0. The bottom edge stays 12 px
// above the time axis unless the canvas is too low, where the top is held at 0.
void ChartView::placeReplay() {
  if (replayToolbar_ == nullptr) return;
  replayOverlay_->setGeometry(canvas_->rect());
  replayToolbar_->adjustSize();
  // Centred near the bottom, above the time axis.
  const int width = std::min(replayToolbar_->width(), canvas_->width());
  replayToolbar_->resize(width, replayToolbar_->height());
  replayToolbar_->move((canvas_->width() - width) / 2,
                       std::max(0, canvas_->height() - static_cast<int>(chart::Chart::kTimeAxisHeight) - replayToolbar_->height() - 12));
  replayToolbar_->raise();
}

// Puts the badge in the top right corner and moves it down past what it would cover. On a 400 px
// canvas the room is 368, and a 150 px badge starts at x = 400 - 16 - 150 = 234. The room is set
// before adjustSize because the text, and with it the size, depends on it. It runs again after
// each sizeLegend, as the header can grow under the badge.
void ChartView::placeFeedBadge() {
  if (feedBadge_ == nullptr || !feedBadge_->isVisibleTo(canvas_)) return;
  // As far from the left edge as from the right: a narrow chart cuts the pill's words short.
  feedBadge_->setRoom(std::max(0, canvas_->width() - 2 * 16));
  feedBadge_->adjustSize();
  QRect place(std::max(0, canvas_->width() - 16 - feedBadge_->width()), 12, feedBadge_->width(), feedBadge_->height());
  // On a narrow chart the top right corner reaches the market header and the trade plates: the
  // badge steps down under them so that the change figure and the prices still read.
  for (QWidget* line : {static_cast<QWidget*>(header_), static_cast<QWidget*>(tradeButtons_)}) {
    if (line == nullptr || !line->isVisibleTo(canvas_)) continue;
    // The header is a child of the legend and the buttons sit in its layout, so their place is
    // mapped to canvas coordinates before it is compared.
    const QRect taken(line->mapTo(canvas_, QPoint(0, 0)), line->size());
    // QRect::bottom() is the last row inside the rectangle, so adding 5 leaves 4 clear pixels: a
    // header from 6 to 29 moves the badge to 34. The header is tested before the trade buttons
    // below it, so a badge pushed down by the first is checked against the second at its new
    // place.
    if (place.intersects(taken)) place.moveTop(taken.bottom() + 5);
  }
  feedBadge_->move(place.topLeft());
  feedBadge_->raise();
}

// Keeps 16 px from the left and bottom edges: on a canvas 400 px high the 32 px button stands at y
// = 352. A canvas lower than 48 px holds it at the top.
void ChartView::placeResetButton() {
  resetSize_->move(16, std::max(0, canvas_->height() - 16 - resetSize_->height()));
  resetSize_->raise();
}

// Measures the whole window and not the chart, so a narrow chart in a wide window keeps the strip.
// At 767 px the layout is compact, at 768 it is not.
bool ChartView::drawingCompact() const { return window()->width() < 768; }

// True means that the workspace holds a state and an active market with this chart's epic. Callers
// lean on that and dereference the workspace after this check without another one. A chart without
// a container is never in a workspace.
bool ChartView::inActiveWorkspace() const {
  if (services_.container == nullptr) return false;
  const auto& workspace = services_.container->read(activeBrokerWorkspaceProvider);
  return workspace && workspace->activeMarket && workspace->activeMarket->epic() == controller_->params().epic;
}

// The single way to change tool from the menu, the toolbars and the canvas. The canvas is set
// first; the workspace is written only when it shows this market, so a chart of another market
// leaves its stored tool alone. That write can come back through followWorkspace, which sets the
// tool again from the stored name.
void ChartView::chooseTool(ChartCanvas::Tool tool) {
  canvas_->setTool(tool);
  if (inActiveWorkspace()) services_.container->notifier(activeBrokerWorkspaceProvider).setDrawingTool(drawingToolName(tool));
  refreshDrawingToolbar();
}

// Brings the chart into line with the workspace. The canvas takes over the stored tool only when
// the workspace shows this market; otherwise it keeps its own. The volume profile overlay exists
// just while it is switched on for this chart: it is made on the first need and deleted when
// switched off or when the workspace turns to another market.
void ChartView::followWorkspace() {
  if (services_.container == nullptr) return;
  const auto& workspace = services_.container->read(activeBrokerWorkspaceProvider);
  const bool ours = inActiveWorkspace();
  if (ours) canvas_->setTool(drawingToolFromName(workspace->activeDrawingTool));
  const bool profile = ours && workspace->isVolumeProfileVisible;
  if (profile && volumeProfile_ == nullptr) {
    // The plain calculation runs on the calling thread and is the fallback. It is replaced below
    // when the window provides the service, and stays in use when that provider gives null or
    // throws.
    VolumeProfileFollower::Calculate calculate = [](std::vector<Candle> candles, std::function<void(VolumeProfileData)> done) {
      done(VolumeProfileCalculator::calculate(candles));
    };
    try {
      // Large feeds go to the window's worker.
      if (auto service = services_.container->read(volumeProfileServiceProvider)) {
        calculate = [service](std::vector<Candle> candles, std::function<void(VolumeProfileData)> done) {
          service->calculateAsync(std::move(candles), std::move(done));
        };
      }
    } catch (...) {
      // No worker in this window: on the loop.
    }
    volumeProfile_ = new VolumeProfileOverlay(controller_, std::move(calculate), canvas_);
    volumeProfile_->setGeometry(canvas_->rect());
    volumeProfile_->show();
    // A new child widget is stacked on top of its siblings, so the legend, the order preview and
    // the badge are lifted above the profile again, in this order.
    legend_->raise();
    if (tradePreview_ != nullptr) tradePreview_->raise();
    if (feedBadge_ != nullptr) feedBadge_->raise();
  } else if (!profile && volumeProfile_ != nullptr) {
    delete volumeProfile_;
    volumeProfile_ = nullptr;
  }
  refreshDrawingToolbar();
  // The returned width change can be dropped here, because refreshStrategyRow on the next line
  // ends in fitLegend or sizeLegend and so measures the header again.
  refreshHeader();
  refreshStrategyRow();
}

// Builds one model from the canvas, the controller and the workspace and shows it in both
// toolbars. It is called after each action that may change the tool, the undo state or the
// selection, since the toolbars do not watch these themselves. The callbacks read the controller
// again when pressed, so they do not act on the values of this moment.
void ChartView::refreshDrawingToolbar() {
  if (drawingStrip_ == nullptr) return;
  const bool compact = drawingCompact();
  ProviderContainer* container = services_.container;
  DrawingToolbarModel model;
  model.activeTool = canvas_->tool();
  model.onTool = [this](ChartCanvas::Tool tool) {
    // A second press on the active tool switches it off.
    chooseTool(canvas_->tool() == tool ? ChartCanvas::Tool::none : tool);
  };
  // The profile and depth switches are the workspace's; a chart without one has neither.
  if (container != nullptr) {
    const auto& workspace = container->read(activeBrokerWorkspaceProvider);
    const bool ours = inActiveWorkspace();
    model.volumeProfileVisible = ours && workspace->isVolumeProfileVisible;
    model.onVolumeProfile = [container] { container->notifier(activeBrokerWorkspaceProvider).toggleVolumeProfile(); };
    model.domVisible = ours && workspace->isDomVisible;
    model.onDom = [container] { container->notifier(activeBrokerWorkspaceProvider).toggleDom(); };
  }
  model.canUndo = controller_->canUndo();
  model.canRedo = controller_->canRedo();
  model.hasAnnotations = controller_->hasAnnotations();
  const auto& chart = controller_->chart();
  // The selected id counts only while a drawing with that id exists. The undo and redo handlers
  // below leave the selection as it is, so it may name a drawing that is no longer in the list.
  model.hasSelection = chart && chart->selectedAnnotation() &&
                       std::any_of(controller_->annotations().begin(), controller_->annotations().end(),
                                   [&](const chart::Annotation& a) { return a.id == *chart->selectedAnnotation(); });
  model.onUndo = [this] {
    controller_->undo();
    refreshDrawingToolbar();
  };
  model.onRedo = [this] {
    controller_->redo();
    refreshDrawingToolbar();
  };
  // The drawing is removed first and the selection cleared after, as the id to remove is read from
  // the selection.
  model.onDeleteSelected = [this] {
    const auto& chart = controller_->chart();
    if (!chart || !chart->selectedAnnotation()) return;
    controller_->removeAnnotation(*chart->selectedAnnotation());
    chart->setSelectedAnnotation(std::nullopt);
    refreshDrawingToolbar();
  };
  // The list is edited in place between beginAnnotationEdit and finishAnnotationEdit. The
  // selection goes in the same step, or it would point to a drawing just cleared. With no drawings
  // it returns before an edit is begun.
  model.onDeleteAll = [this] {
    if (!controller_->hasAnnotations()) return;
    controller_->beginAnnotationEdit();
    controller_->editableAnnotations().clear();
    if (const auto& chart = controller_->chart()) {
      chart->setSelectedAnnotation(std::nullopt);
      chart->repaint();
    }
    controller_->finishAnnotationEdit();
    refreshDrawingToolbar();
  };
  // The strip and the bar exclude each other: the strip stands in the wide layout, the bar can
  // appear only in the compact one. onClose is filled in after the strip has been shown the model,
  // so it is the bar's alone.
  drawingStrip_->setVisible(!compact);
  drawingStrip_->showModel(model, language_);
  // The floating bar: while opened or while a tool is active; closing it ends drawing.
  const bool bar = compact && (drawingBarOpen_ || canvas_->tool() != ChartCanvas::Tool::none);
  model.onClose = [this] {
    drawingBarOpen_ = false;
    chooseTool(ChartCanvas::Tool::none);
  };
  drawingBar_->showModel(model, language_);
  drawingBar_->setVisible(bar);
  if (bar) {
    // The bar floats over the canvas, 12 px from the left, right and bottom edges: on a 360 by 500
    // canvas a 40 px bar gets x 12, y 448 and width 336.
    drawingBar_->setGeometry(12, canvas_->height() - 12 - drawingBar_->height(), std::max(0, canvas_->width() - 24), drawingBar_->height());
    drawingBar_->raise();
  }
}

// Bid and offer stay 0 when the workspace shows another market or has no detail loaded, and
// tradeButtonPrices then has only the last candle to work from.
void ChartView::refreshTradeButtons() {
  if (tradeButtons_ == nullptr) return;
  double bid = 0;
  double offer = 0;
  // The workspace's snapshot quote of this market, when the candles carry none.
  const auto& workspace = services_.container->read(activeBrokerWorkspaceProvider);
  if (workspace && workspace->activeMarket && workspace->activeMarket->epic() == controller_->params().epic &&
      workspace->activeMarketDetail) {
    bid = workspace->activeMarketDetail->snapshot().bid().toDouble();
    offer = workspace->activeMarketDetail->snapshot().offer().toDouble();
  }
  tradeButtons_->setPrices(tradeButtonPrices(controller_->params().epic, controller_->feed().last(), bid, offer));
}

// Makes the rows again only when the indicators' ids or their order changed; otherwise the widgets
// stay and just their fit and values are refreshed. This runs on each chart change, so keeping the
// rows avoids building widgets for nothing. The three calls at the end go from the strategy row,
// which takes space, to the fit, and then to the values that may widen the legend.
void ChartView::rebuildLegend() {
  auto& handler = controller_->indicatorsHandler();
  std::vector<std::int64_t> ids;
  for (const Indicator* i : handler.view()) ids.push_back(i->id());
  if (ids != rowOrder_) {
    // A click in one of these rows can lead here, so the widgets are deleted later and not under
    // the running handler. Until then they would still be found by name, and the new rows may
    // carry the same ids, so the old names are cleared first.
    for (auto& [id, row] : rows_) {
      row.widget->hide();
      row.widget->setObjectName(QString());
      for (auto* child : row.widget->findChildren<QWidget*>()) child->setObjectName(QString());
      row.widget->deleteLater();
    }
    rows_.clear();
    rowOrder_ = ids;
    std::set<std::int64_t> overlays;
    // Being an overlay decides where a row lives for its whole life: overlays are children of the
    // legend and join its layout, others are children of the canvas and are placed by fitLegend.
    for (const Indicator* i : handler.overlays()) overlays.insert(i->id());
    for (std::int64_t id : ids) {
      Row row;
      // An oscillator's row sits on its own panel, not in the price panel's list.
      row.ownPanel = overlays.count(id) == 0;
      row.widget = new QWidget(row.ownPanel ? static_cast<QWidget*>(canvas_) : legend_);
      row.widget->setObjectName(QStringLiteral("legendRow_%1").arg(id));
      // A dark plate under the row keeps its light text readable over any candle or curve.
      row.widget->setAttribute(Qt::WA_StyledBackground, true);
      row.widget->setStyleSheet(QStringLiteral("QWidget#legendRow_%1 { background: rgba(15, 23, 42, 0.88); border-radius: 4px; }").arg(id));
      row.line = new LegendLineLayout(row.widget);
      row.line->setContentsMargins(6, 1, 6, 1);
      // The title and its marks keep together; the values go below them on a narrow chart.
      row.head = new QWidget(row.widget);
      auto* h = new QHBoxLayout(row.head);
      h->setContentsMargins(0, 0, 0, 0);
      h->setSpacing(6);
      row.title = new QLabel(row.head);
      row.title->setObjectName(QStringLiteral("legendTitle_%1").arg(id));
      row.title->setStyleSheet(QStringLiteral("color:#CBD5E1;font-size:12px;"));
      h->addWidget(row.title);
      auto tool = [&](const QString& name, const QString& text, const Tr& tip) {
        auto* b = new QToolButton(row.head);
        b->setObjectName(name.arg(id));
        b->setText(text);
        b->setToolTip(qs(tip.in(language_)));
        b->setAutoRaise(true);
        // The window palette's dark text vanished on the chart's dark background.
        b->setStyleSheet(QStringLiteral("color:#CBD5E1;"));
        h->addWidget(b);
        return b;
      };
      auto* eye = tool(QStringLiteral("legendVisibility_%1"), QStringLiteral("👁"), kViewShowHide);
      // The handlers keep the indicator's id and not a pointer, because the indicators may be made
      // anew while the row stays. Each one takes the current list, changes its copy and hands it
      // to storeList.
      connect(eye, &QToolButton::clicked, this, [this, id] {
        auto list = controller_->indicatorList();
        for (auto& s : list) {
          if (s.id == id) s.isVisible = !s.isVisible;
        }
        storeList(std::move(list));
      });
      auto* gear = tool(QStringLiteral("legendSettings_%1"), QStringLiteral("⚙"), kViewSettings);
      connect(gear, &QToolButton::clicked, this, [this, id] { openSettings(id); });
      auto* remove = tool(QStringLiteral("legendRemove_%1"), QStringLiteral("×"), kViewRemove);
      connect(remove, &QToolButton::clicked, this, [this, id] {
        auto list = controller_->indicatorList();
        std::erase_if(list, [id](const IndicatorSettings& s) { return s.id == id; });
        storeList(std::move(list));
      });
      row.line->addPiece(row.head, 0);
      row.values = new QLabel(row.widget);
      row.values->setObjectName(QStringLiteral("legendValues_%1").arg(id));
      row.values->setTextFormat(Qt::RichText);
      row.line->addPiece(row.values, 6);
      // Each row has its own controller, which keeps the computed title and values between
      // refreshes. Rebuilding the rows drops it, so a new row computes its text afresh.
      row.controller = std::make_unique<IndicatorLegendRowController>();
      if (!row.ownPanel) legendLayout_->addWidget(row.widget);
      row.widget->show();
      rows_.emplace(id, std::move(row));
    }
    legend_->show();
    legend_->raise();
  }
  refreshStrategyRow();
  fitLegend();
  refreshLegendValues();
}

// Decides which overlay rows fit the price panel, places the oscillators' rows on their panels,
// and puts the toggle and the strategy row at the end. It must run after the canvas has laid out
// its panels; before that it uses the canvas's height for the price panel. It calls sizeLegend
// last because hidden rows must not count for the width.
void ChartView::fitLegend() {
  if (legendToggle_ == nullptr) return;
  double panelHeight = canvas_->height();
  if (const auto& chart = controller_->chart(); chart && !chart->panels().empty() && chart->panels().front().area.height > 0) {
    panelHeight = chart->panels().front().area.height;
  }
  // Only the price panel's rows fold: an oscillator's row stands for its own panel, where one row
  // always fits.
  std::vector<std::int64_t> overlays;
  for (const Indicator* i : controller_->indicatorsHandler().overlays()) overlays.push_back(i->id());
  const bool strategy = strategyRowShown();
  const auto fit = LegendBoxState::compute(overlays, legendExpanded_, true, strategy, panelHeight);
  const std::set<std::int64_t> shown(fit.visibleIndicators.begin(), fit.visibleIndicators.end());
  const auto& chart = controller_->chart();
  for (auto& [id, row] : rows_) {
    if (!row.ownPanel) {
      row.widget->setVisible(shown.count(id) != 0);
      continue;
    }
    // Top left of the oscillator's panel; without a laid-out panel the row waits unseen.
    const chart::Panel* panel = chart ? chart->panel("panel_" + std::to_string(id)) : nullptr;
    // A panel is looked up as "panel_" and the indicator's id, so indicator 7 uses "panel_7". One
    // that is missing or still has no area would put the row in the corner over the price legend.
    const bool placed = panel != nullptr && panel->graphArea.width > 0 && panel->graphArea.height > 0;
    row.widget->setVisible(placed);
    if (!placed) continue;
    row.line->setRoom(panelRoom(*panel));
    row.widget->adjustSize();
    row.widget->move(static_cast<int>(panel->graphArea.left) + 8, static_cast<int>(panel->graphArea.top) + 6);
    row.widget->raise();
  }
  // New rows are appended to the layout, which would leave the toggle above them. Taking it out
  // and adding it again moves it to the end without making a new widget; the strategy row below
  // gets the same treatment.
  legendLayout_->removeWidget(legendToggle_);
  legendLayout_->addWidget(legendToggle_, 0, Qt::AlignLeft);
  legendToggle_->setVisible(fit.hasOverflow);
  // With three rows hidden the button reads "+3" over an up arrow. With none hidden it shows the
  // down arrow, which is seen only while there is an overflow.
  legendToggle_->setText(fit.hiddenCount > 0 ? QStringLiteral("+%1\n▲").arg(fit.hiddenCount) : QStringLiteral("▼"));
  legendToggle_->setProperty("expanded", fit.hasOverflow && fit.isExpanded);
  // The strategy's row comes after the indicators and their toggle.
  legendLayout_->removeWidget(strategyRow_);
  legendLayout_->addWidget(strategyRow_, 0, Qt::AlignLeft);
  sizeLegend();
}

// Runs on each tick and hover change, so it touches only what differs and calls sizeLegend once at
// the end if some width or visibility changed. The header and the trade prices are refreshed
// first, and the preview is repainted because its lines depend on the quote.
void ChartView::refreshLegendValues() {
  bool relayout = refreshHeader();
  refreshTradeButtons();
  if (tradePreview_ != nullptr) tradePreview_->update();
  auto& handler = controller_->indicatorsHandler();
  for (auto& [id, row] : rows_) {
    const Indicator* indicator = handler.getIndicatorById(id);
    if (indicator == nullptr) continue;
    const int before = row.controller->valueComputations();
    row.controller->updateData(controller_->params().epic, controller_->feed(), hoverIndex_, *indicator, handler);
    // updateData counts the times it really computed values. An unchanged count means the row's
    // text is still right and the row is skipped, except for a new row whose title is still empty.
    if (row.controller->valueComputations() == before && !row.title->text().isEmpty()) continue;
    const auto& s = row.controller->state();
    const QString title = qs(s.title);
    if (title != row.title->text()) {
      row.title->setText(title);
      relayout = true;
    }
    // Two texts are built side by side: the rich one is shown, the plain one with the same
    // non-breaking spaces is measured, since measuring plain text is much cheaper.
    QString values;
    QString plain;
    for (const auto& v : s.plotValues) {
      const QString text = qs(v.valueText);
      values += QStringLiteral("<span style='color:") + viewArgbCss(v.argb) + QStringLiteral("'>") + text.toHtmlEscaped() + QStringLiteral("</span>&nbsp;&nbsp;");
      plain += text + QStringLiteral("\u00a0\u00a0");
    }
    if (values != row.values->text()) {
      row.values->setText(values);
      if (reserveValuesWidth(row, plain)) relayout = true;
    }
    const bool visible = indicator->isVisible();
    // isHidden equals the wanted visibility exactly when the label is in the wrong state, so this
    // sets it only on a change. An indicator switched off keeps its title and buttons, and the eye
    // can bring it back.
    if (row.values->isHidden() == visible) {
      row.values->setVisible(visible);
      relayout = true;
    }
  }
  if (relayout) sizeLegend();
}

// Returns true when the reserved size grew and the legend must be laid out again. If 80 px are
// reserved, a text of 72 px returns false and one of 95 px is measured. The reserve does not
// shrink, so the row does not jitter as digits change; it starts again from nothing when the row
// is rebuilt.
bool ChartView::reserveValuesWidth(Row& row, const QString& plain) {
  // The label keeps the width of the widest values it has shown, so that a tick's new digits repaint
  // it in place: a fixed-size label's new text asks no layout of its row, and measuring rich text
  // was most of a live candle's cost.
  if (!row.valueMetrics || row.valueMetrics->font != row.values->font()) row.valueMetrics = Row::Metrics{row.values->font(), QFontMetrics(row.values->font())};
  const int plainWidth = row.valueMetrics->metrics.horizontalAdvance(plain);
  if (plainWidth <= row.reservedPlainWidth) return false;
  row.reservedPlainWidth = plainWidth;
  // The limits set by the last setFixedSize are lifted before the size hint is taken, so that the
  // hint follows the new text and not the old fixed size.
  row.values->setMinimumSize(0, 0);
  row.values->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const QSize hint = row.values->sizeHint();
  // The plain width only decides whether to measure. The size kept is the larger one in each
  // direction, so a hint smaller than the reserve cannot shrink the label.
  row.reservedSize = row.reservedSize.expandedTo(hint);
  row.values->setFixedSize(row.reservedSize);
  return true;
}

// Sets the room of the header and rows, drops the sizes their layouts cached, and then sizes the
// legend by hand. The order runs from the inside out: a piece must be invalidated before its line,
// and a line before the legend's layout, or a stale inner size is used again.
void ChartView::sizeLegend() {
  // The rows' layouts still hold the sizes of their old texts until their queued relayout; the
  // legend sits in no layout, so nothing would widen it after that.
  int width = 0;
  const QMargins margins = legendLayout_->contentsMargins();
  // The header keeps left of the price axis: on a narrow chart its prices go onto lines below.
  const auto& chart = controller_->chart();
  const bool laidOut = chart && !chart->panels().empty() && chart->panels().front().graphArea.width > 0;
  // With the graph's right edge at 500, the legend at x = 0 and a left margin of 8, the room is
  // 500 - 4 - 0 - 8 = 488. Before the first layout there is no axis to keep clear of and the room
  // is unlimited.
  const int room = laidOut ? std::max(0, static_cast<int>(chart->panels().front().graphArea.right()) - kLegendAxisGap - legend_->x() -
                                             margins.left())
                           : QWIDGETSIZE_MAX;
  headerLayout_->setRoom(room);
  // Each price sits in a box of its own, whose size the header's layout keeps until it is told.
  for (QWidget* piece : headerPieces_) {
    piece->layout()->invalidate();
    piece->updateGeometry();
  }
  // Both lines can be hidden, and a hidden one must not widen the legend. isVisibleTo asks about
  // the legend only, so the answer is right even while the window itself is not shown.
  for (QWidget* line : {header_, strategyRow_}) {
    if (line == nullptr || !line->isVisibleTo(legend_)) continue;
    line->layout()->invalidate();
    line->updateGeometry();
    width = std::max(width, line->sizeHint().width());
  }
  for (auto& [id, row] : rows_) {
    if (!row.ownPanel) {
      row.line->setRoom(room);
    } else if (const chart::Panel* panel = chart ? chart->panel("panel_" + std::to_string(id)) : nullptr; panel != nullptr) {
      row.line->setRoom(panelRoom(*panel));
    }
    row.head->layout()->invalidate();
    row.head->updateGeometry();
    row.widget->layout()->invalidate();
    // Drops the size the legend's layout keeps for the row.
    row.widget->updateGeometry();
    // Overlay rows count towards the legend's width. Oscillator rows lie outside the legend, on
    // the canvas, so they take their own size instead.
    if (!row.ownPanel && row.widget->isVisibleTo(legend_)) width = std::max(width, row.widget->sizeHint().width());
    if (row.ownPanel) row.widget->adjustSize();
  }
  legendLayout_->invalidate();
  legendLayout_->activate();
  legend_->adjustSize();
  // The legend is only widened here: a widest line of 300 px needs 300 + 8 + 8 = 316, and if
  // adjustSize already gave more, that stays.
  const int needed = width + margins.left() + margins.right();
  if (legend_->width() < needed) legend_->resize(needed, legend_->height());
  // The price panel's legend ends where its panel does, never over the oscillators below.
  if (chart && chart->panels().size() > 1) {
    const auto bottom = static_cast<int>(chart->panels().front().area.bottom());
    if (bottom > 0 && legend_->geometry().bottom() > bottom) legend_->resize(legend_->width(), std::max(0, bottom - legend_->y()));
  }  // The header's width moves with its figures; the badge keeps clear of it.
  placeFeedBadge();
}

// The width left for an oscillator's row between its inset and the gap before the axis: a graph
// area from 100 to 500 gives 500 - 4 - 100 - 8 = 388. The inset must match the 8 px used in
// fitLegend when the row is moved, or long values run onto the axis.
int ChartView::panelRoom(const chart::Panel& panel) const {
  // An oscillator's row stands 8 px in from its panel's left edge.
  if (panel.graphArea.width <= 0) return QWIDGETSIZE_MAX;
  return std::max(0, static_cast<int>(panel.graphArea.right()) - kLegendAxisGap - static_cast<int>(panel.graphArea.left) - 8);
}

// Makes the header as separate pieces, which LegendLineLayout can wrap one by one on a narrow
// chart. The texts stay empty until refreshHeader fills them. headerPieces_ begins with the name
// piece, followed by open, high, low and close, and headerPrices_ holds the four values in the
// same order; refreshHeader depends on both orders.
void ChartView::buildHeader() {
  header_ = new QWidget(legend_);
  header_->setObjectName(QStringLiteral("chartMarketHeader"));
  header_->setAttribute(Qt::WA_StyledBackground, true);
  header_->setStyleSheet(legendPlate(header_->objectName()));
  headerLayout_ = new LegendLineLayout(header_);
  headerLayout_->setContentsMargins(6, 2, 6, 2);
  const auto label = [](QWidget* parent, const char* name, const QString& style) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(style);
    return l;
  };
  // A piece of the line: its words keep together when the line wraps.
  const auto piece = [this](const char* name) {
    auto* w = new QWidget(header_);
    w->setObjectName(QString::fromLatin1(name));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    return std::make_pair(w, h);
  };
  const QString muted = QStringLiteral("color:#94A3B8;font-size:12px;");
  auto [prefix, p] = piece("chartMarketPrefix");
  headerName_ = label(prefix, "chartMarketName", QStringLiteral("color:#F1F5F9;font-size:13px;font-weight:600;"));
  p->addWidget(headerName_);
  p->addSpacing(6);
  headerResolution_ = label(prefix, "chartMarketResolution", muted);
  p->addWidget(headerResolution_);
  p->addSpacing(8);
  headerBadge_ = label(prefix, "chartEnvironmentBadge", QString());
  p->addWidget(headerBadge_);
  headerLayout_->addPiece(prefix, 0);
  headerPieces_.push_back(prefix);
  const std::vector<std::array<const char*, 3>> letters{{"O", "chartHlocOpen", "chartHlocOpenPiece"},
                                                        {"H", "chartHlocHigh", "chartHlocHighPiece"},
                                                        {"L", "chartHlocLow", "chartHlocLowPiece"},
                                                        {"C", "chartHlocClose", "chartHlocClosePiece"}};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    auto [box, v] = piece(letters[i][2]);
    auto* letter = new QLabel(QString::fromLatin1(letters[i][0]), box);
    letter->setStyleSheet(muted);
    v->addWidget(letter);
    v->addSpacing(3);
    auto* value = new QLabel(box);
    value->setObjectName(QString::fromLatin1(letters[i][1]));
    v->addWidget(value);
    headerPrices_.push_back(value);
    headerLayout_->addPiece(box, i == 0 ? 12 : 8);
    headerPieces_.push_back(box);
  }
  headerChange_ = new QLabel(header_);
  headerChange_->setObjectName(QStringLiteral("chartHlocChange"));
  headerLayout_->addPiece(headerChange_, 10);
  legendLayout_->addWidget(header_, 0, Qt::AlignLeft);
}

// Prefers the market's display name from the workspace and falls back to the epic when the
// workspace shows another market or the name is empty.
std::string ChartView::instrumentName() const {
  if (inActiveWorkspace()) {
    const auto& workspace = services_.container->read(activeBrokerWorkspaceProvider);
    if (!workspace->activeMarket->instrumentName().empty()) return workspace->activeMarket->instrumentName();
  }
  return controller_->params().epic;
}

// Computes the header for the hovered candle and writes it only if it differs from the last one.
// The result says whether the header's width may have changed and the legend must be sized again.
// The first call, and the first after applyContext, report a change because headerBuilt_ is false.
bool ChartView::refreshHeader() {
  chart::MarketAndHlocRowArgs args;
  args.feed = &controller_->feed();
  args.hoverIndex = hoverIndex_;
  args.instrumentName = instrumentName();
  args.resolution = controller_->params().resolution;
  args.broker = controller_->params().broker;
  args.isDemo = controller_->params().isDemo;
  auto next = chart::MarketAndHlocRowState::compute(args);
  if (headerBuilt_ && next == headerState_) return false;
  // Compared before headerState_ is overwritten below. A change in the name, period, account kind
  // or presence of a candle can change the width by itself, so the price widths are then not
  // measured.
  const bool sameLabels = headerBuilt_ && next.instrumentName == headerState_.instrumentName &&
                          next.resolutionLabel == headerState_.resolutionLabel && next.isDemo == headerState_.isDemo &&
                          next.hasCandle == headerState_.hasCandle;
  headerState_ = std::move(next);
  headerBuilt_ = true;
  const auto& s = headerState_;
  // Restyling a label costs far more than comparing its style; on a live candle only the prices move.
  const auto restyle = [](QLabel* label, const QString& style) {
    if (label->styleSheet() != style) label->setStyleSheet(style);
  };
  headerName_->setText(qs(s.instrumentName));
  headerResolution_->setText(qs(s.resolutionLabel));
  headerBadge_->setText(QString::fromLatin1(chart::environmentBadgeText(s.isDemo)));
  // Orange on a paper account, the theme's success colour on emerald on a real one.
  const std::uint32_t tint = s.isDemo ? 0xFFF97316 : 0xFF10B981;
  const std::uint32_t ink = s.isDemo ? 0xFFF97316 : profitColour_;
  restyle(headerBadge_, QStringLiteral("color:%1;background:%2;border:1px solid %3;border-radius:4px;padding:1px 6px;"
                                       "font-family:monospace;font-size:10px;font-weight:700;")
                            .arg(viewArgbCss(ink), viewRgbaCss(tint, 0.12), viewRgbaCss(tint, 0.35)));
  // Starts at 1 to leave the name piece visible: without a candle the header still shows the
  // market, its period and its badge.
  for (std::size_t i = 1; i < headerPieces_.size(); ++i) headerPieces_[i]->setVisible(s.hasCandle);
  headerChange_->setVisible(s.hasCandle);
  const QString value = QStringLiteral("color:%1;font-family:monospace;font-size:14px;font-weight:700;")
                            .arg(viewArgbCss(s.isUp ? profitColour_ : lossColour_));
  // A price as wide as the one before leaves the header's width, and so the legend's, as it was.
  bool sameWidths = sameLabels;
  // Writes one figure and notes whether it kept its width. In a monospace font 1.2345 to 1.2346
  // stays as wide, and the legend is left alone, while 99.9 to 100.1 gains a digit and asks for a
  // new layout. After the first difference the measuring stops, as the answer is settled.
  const auto show = [&](QLabel* label, const QString& text) {
    restyle(label, value);
    const QString before = label->text();
    if (before == text) return;
    if (sameWidths) {
      const QFontMetrics metrics = label->fontMetrics();
      sameWidths = metrics.horizontalAdvance(before) == metrics.horizontalAdvance(text);
    }
    label->setText(text);
  };
  const std::vector<const std::string*> prices{&s.openText, &s.highText, &s.lowText, &s.closeText};
  for (std::size_t i = 0; i < prices.size(); ++i) show(headerPrices_[i], qs(*prices[i]));
  show(headerChange_, qs(s.changeText + " (" + s.changePercentText + ")"));
  header_->setProperty("up", s.isUp);
  return !sameWidths;
}

ChartStrategyBinding* ChartView::strategyBinding() const { return chartStrategyBindingOf(*controller_); }

// Used by both the row itself and fitLegend, so the space counted for the row agrees with whether
// it is shown. A name that is present but empty still shows the row, with the placeholder text.
bool ChartView::strategyRowShown() const {
  // A strategy named for the market and one of the workspace's strategy panels open.
  if (!services_.strategyName || !inActiveWorkspace()) return false;
  const auto& workspace = services_.container->read(activeBrokerWorkspaceProvider);
  if (!workspace->isStrategyBuilderVisible && !workspace->isStrategyViewVisible && !workspace->isStrategyReportVisible) return false;
  return services_.strategyName().has_value();
}

// The row begins hidden and without text; refreshStrategyRow fills it. The event filter set here
// reports Enter and Leave, which reveal the buttons. The handlers look up the binding and the
// workspace at the click, so a strategy or workspace that came later is found.
void ChartView::buildStrategyRow() {
  strategyRow_ = new QWidget(legend_);
  strategyRow_->setObjectName(QStringLiteral("strategyLegendRow"));
  strategyRow_->setAttribute(Qt::WA_StyledBackground, true);
  strategyRow_->setAttribute(Qt::WA_Hover, true);
  strategyRow_->installEventFilter(this);
  auto* h = new QHBoxLayout(strategyRow_);
  h->setContentsMargins(8, 2, 8, 2);
  h->setSpacing(0);
  strategyName_ = new QLabel(strategyRow_);
  strategyName_->setObjectName(QStringLiteral("strategyLegendName"));
  h->addWidget(strategyName_);
  auto tool = [&](const char* name, const QString& text, int before) {
    auto* b = new QToolButton(strategyRow_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("color:#CBD5E1;padding:2px;"));
    h->addSpacing(before);
    h->addWidget(b);
    return b;
  };
  strategyEye_ = tool("strategyLegendVisibility", QStringLiteral("👁"), 8);
  connect(strategyEye_, &QToolButton::clicked, this, [this] {
    if (ChartStrategyBinding* binding = strategyBinding()) binding->toggleSignalsVisibility();
    refreshStrategyRow();
  });
  strategyGear_ = tool("strategyLegendSettings", QStringLiteral("⚙"), 8);
  connect(strategyGear_, &QToolButton::clicked, this, [this] {
    if (services_.container == nullptr) return;
    // Goes through the workspace's controls, which are null when no workspace is open. A builder
    // that is already visible is left as it is.
    const auto workspace = services_.container->notifier(activeBrokerWorkspaceProvider).controls();
    if (workspace && !workspace->state().isStrategyBuilderVisible) workspace->toggleStrategyBuilder(true);
  });
  strategyClose_ = tool("strategyLegendHide", QStringLiteral("×"), 8);
  connect(strategyClose_, &QToolButton::clicked, this, [this] {
    if (services_.container == nullptr) return;
    if (const auto workspace = services_.container->notifier(activeBrokerWorkspaceProvider).controls()) workspace->hideStrategyPanels();
  });
  h->addStretch(1);
  strategyRow_->hide();
  legendLayout_->addWidget(strategyRow_, 0, Qt::AlignLeft);
}

// Writes the row's text, style and buttons from the binding, the workspace and the hover state,
// then lays the legend out. It is called on hover too, so it compares the visibility first: a full
// fitLegend is needed when the row appears or goes, while otherwise new widths are enough.
void ChartView::refreshStrategyRow() {
  if (strategyRow_ == nullptr) return;
  const bool shown = strategyRowShown();
  const bool changed = shown != strategyRow_->isVisibleTo(legend_);
  // A row that disappears under the pointer should not come back highlighted, so the hover ends
  // with it.
  if (!shown) strategyHovered_ = false;
  const ChartStrategyBinding* binding = strategyBinding();
  // Without a binding the signals count as visible, and the eye then behaves as for a strategy
  // whose signals are shown.
  const bool signalsVisible = binding == nullptr || binding->signalsVisible();
  const bool active = strategyHovered_;
  const std::optional<std::string> name = shown ? services_.strategyName() : std::nullopt;
  strategyName_->setText(qs(name && !name->empty() ? *name : std::string(kStrategyNamePlaceholder.in(language_))));
  strategyName_->setStyleSheet(active ? QStringLiteral("color:#FFFFFF;font-size:13px;font-weight:700;")
                                      : QStringLiteral("color:#CBD5E1;font-size:12px;"));
  strategyRow_->setStyleSheet(
      active ? QStringLiteral("QWidget#strategyLegendRow { background: rgba(30, 41, 59, 0.95); border: 1px solid rgba(148, 163, 184, 0.24); border-radius: 4px; }")
             : legendPlate(strategyRow_->objectName()));
  strategyEye_->setText(signalsVisible ? QStringLiteral("👁") : QStringLiteral("⊘"));
  strategyEye_->setToolTip(qs(kViewShowHide.in(language_)));
  strategyGear_->setToolTip(qs(kViewStrategyBuilder.in(language_)));
  strategyClose_->setToolTip(qs(kViewHideStrategy.in(language_)));
  // The eye also stays without hover while the signals are hidden, as a sign that they are off and
  // as the way to bring them back.
  strategyEye_->setVisible(active || !signalsVisible);
  strategyGear_->setVisible(active);
  strategyClose_->setVisible(active);
  strategyRow_->setProperty("signalsVisible", signalsVisible);
  strategyRow_->setVisible(shown);
  // Showing or hiding the row changes how many indicator rows fit above it.
  if (changed) fitLegend();
  else sizeLegend();
}

// The owner's copy is stored before the controller applies the list. In a workspace the host
// writes it to the layout during store_, so its record is already up to date when the controller
// reports the change.
void ChartView::storeList(std::vector<IndicatorSettings> list) {
  if (store_) store_(list);
  controller_->updateIndicators(std::move(list));
}

// Opens one dialog at a time and needs the event loop. Favourites are refreshed before the
// controller is made with them. Changes come back through storeList while the dialog is open, so
// they reach the chart and the layout together.
void ChartView::openIndicatorsDialog() {
  if (indicatorsDialog_ || services_.loop == nullptr) return;
  if (services_.favorites) services_.favorites->refresh();
  auto controller = std::make_unique<IndicatorsDialogController>(
      *services_.loop, controller_->indicatorList(), services_.favorites, services_.popularity);
  indicatorsDialog_ = new IndicatorsDialog(
      std::move(controller), [this](const std::vector<IndicatorSettings>& list) { storeList(list); }, language_,
      *services_.loop, services_.urls, this);
  indicatorsDialog_->setAttribute(Qt::WA_DeleteOnClose);
  indicatorsDialog_->open();
}

// Opens the settings of one indicator and returns null when there is no loop or the id is unknown.
// The settings are read from the live indicator, not from the stored list. A dialog already open
// is rejected first, since two live previews would work on the same handler.
IndicatorSettingsDialog* ChartView::openSettings(std::int64_t id) {
  if (services_.loop == nullptr) return nullptr;
  auto& handler = controller_->indicatorsHandler();
  const Indicator* indicator = handler.getIndicatorById(id);
  if (indicator == nullptr) return nullptr;
  if (settingsDialog_) settingsDialog_->reject();
  IndicatorSettings settings;
  settings.id = id;
  settings.indicatorName = indicator->name();
  settings.inputIndicators = indicator->inputs();
  settings.isVisible = indicator->isVisible();
  settings.timeframe = indicator->timeframe();
  auto* dialog = new IndicatorSettingsDialog(settings, handler, {}, language_, *services_.loop, &controller_->onDisposing(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  settingsDialog_ = dialog;
  dialog->setOnFinished([this, alive = std::weak_ptr<bool>(alive_)](std::optional<IndicatorSettings> result) {
    if (alive.expired() || !result || controller_->isDisposed()) return;
    // The list is fetched again because it may have changed while the dialog was open. If the
    // indicator was removed meanwhile, its id is not found and nothing is stored, so closing the
    // dialog does not bring it back.
    auto list = controller_->indicatorList();
    bool found = false;
    for (auto& s : list) {
      if (s.id == result->id) {
        s = *result;
        found = true;
      }
    }
    // The chart already shows the result (the live preview); the lists follow.
    if (found) storeList(std::move(list));
  });
  dialog->show();
  return dialog;
}

// Collects the dialog's inputs from the chart and returns null when there is no file service. The
// compact form uses the same 768 px window limit as the drawing tools. The dialog reports its
// outcome through showMessage as long as the view still exists.
ChartExportDialog* ChartView::exportSnapshot() {
  if (!services_.files) return nullptr;
  // One dialog at a time; a closed one may still wait for its deletion.
  if (exportDialog_ && exportDialog_->isVisible()) return exportDialog_;
  ChartExportDialog::Inputs inputs;
  inputs.view = this;
  inputs.instrument = controller_->params().epic;
  inputs.resolutionName = std::string(enumName(controller_->params().resolution));
  if (services_.strategyName) inputs.strategy = services_.strategyName();
  inputs.fileName = snapshotFileName(controller_->params().epic, controller_->params().resolution);
  inputs.files = services_.files;
  inputs.loop = services_.loop;
  inputs.language = language_;
  inputs.compact = window()->width() < 768;
  auto* dialog = new ChartExportDialog(std::move(inputs), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOnMessage([this, alive = std::weak_ptr<bool>(alive_)](const QString& text, bool failure) {
    if (!alive.expired()) showMessage(text, failure);
  });
  exportDialog_ = dialog;
  dialog->open();
  return dialog;
}

QString ChartView::lastMessage() const { return message_->isVisible() ? message_->text() : QString(); }

// Shows the text on red for a failure and on green otherwise, for 3 seconds. A second message
// cancels the first one's timer, or it would be hidden too early: with messages at 0 s and 2 s the
// bar closes at 5 s. Without a loop the text stays until the next message replaces it.
void ChartView::showMessage(const QString& text, bool failure) {
  message_->setText(text);
  message_->setStyleSheet(QStringLiteral("color:white;padding:6px;background:") + (failure ? QStringLiteral("#EF4444") : QStringLiteral("#10B981")) + QStringLiteral(";"));
  message_->show();
  if (services_.loop == nullptr) return;
  if (messageTimer_) services_.loop->cancel(*messageTimer_);
  messageTimer_ = services_.loop->schedule(seconds(3), [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    messageTimer_.reset();
    message_->hide();
  });
}

// Settles the indicators, the parameters and the services before showChart, which reads all three.
// The subscriptions come after it, because their handlers work on view_.
WorkspaceChartHost::WorkspaceChartHost(ProviderContainer& container, ChartParams params, ChartViewServices services,
                                       QWidget* parent)
    : Screen(parent), container_(container), indicators_(params.indicators) {
  setObjectName(QStringLiteral("workspaceChartHost"));
  const auto workspace = container.read(activeBrokerWorkspaceProvider);
  // The workspace's saved layout brings its indicators for this market.
  if (indicators_.empty() && workspace && workspace->activeMarket && workspace->activeMarket->epic() == params.epic) {
    // The saved list is used only if the caller gave none and the workspace shows this market, so
    // indicators passed in on purpose win over the layout.
    indicators_ = workspace->activeIndicators;
  }
  // The chart shows the workspace's period (the route's or the toolbar's), not one of its own.
  if (workspace) params = withWorkspaceKey(std::move(params), *workspace);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A workspace's chart trades and shows when its feed is down.
  services.container = &container;
  if (services.connectivity == nullptr) services.connectivity = container.read(connectivityControllerProvider);
  if (!services.strategyName) {
    // Read afresh at each call, so the legend follows a strategy chosen later. The epic is copied
    // into the lambda because params is moved into showChart below.
    services.strategyName = [&container, epic = params.epic]() -> std::optional<std::string> {
      // The placeholder of a market without a strategy names none.
      const AsyncValue<StrategyByMarket> value = container.read(activeStrategyByMarketProvider(epic));
      const StrategyByMarket* strategy = value.valueOrNull();
      if (strategy == nullptr || strategy->id() == "none") return std::nullopt;
      return strategy->name();
    };
  }
  services_ = std::move(services);
  // The broker and the demo flag are taken out here, before params is moved away, as the
  // connection watch needs them.
  broker_ = params.broker;
  const bool isDemo = params.isDemo;
  showChart(std::move(params));
  // A crypto exchange's candles are public: its chart loads with or without the trader's account.
  if (services_.watchBrokerConnected && !isCrypto(broker_)) {
    // The callback shares ownership of the flag, so it can still read it after the host is gone;
    // the destructor sets it to false, and a late answer is then dropped.
    brokerConnected_ = services_.watchBrokerConnected(broker_, isDemo, [this, alive = alive_](std::optional<bool> connected) {
      if (*alive) showConnected(connected);
    });
  }
  // The first call records the layout's current list as the one to compare with. From then on only
  // a difference to it replaces the chart's indicators.
  followLayout(container.read(activeBrokerWorkspaceProvider));
  layoutChanged_ = container.listen(activeBrokerWorkspaceProvider,
                                    [this](const std::optional<BrokerWorkspaceState>*, const std::optional<BrokerWorkspaceState>& next) {
                                      followLayout(next);
                                    });
  // What the window's HTTP client publishes (a mirror that fails, a host paused by its breaker)
  // shows in the chart's message bar rather than only in the log.
  if (HttpService* http = container.read(httpServiceProvider)) {
    outsideErrors_ = http->errorStream().listen([this](const AppExceptionPtr& error) {
      // A null error is ignored, as is one that arrives while there is no view. Before the first
      // context the text is in English.
      if (!error || view_ == nullptr) return;
      const Language language = context_ ? context_->language : Language::en;
      view_->showMessage(qs(getExceptionString(*error, language)), true);
    });
  }
}

WorkspaceChartHost::~WorkspaceChartHost() {
  outsideErrors_.close();
  brokerConnected_.close();
  *alive_ = false;
}

// Replaces the whole chart, as another period needs another controller. The host's indicators go
// into the parameters first, since these select the controller. Hover, context and connection
// state are then given to the new view, which knows nothing of the old one.
void WorkspaceChartHost::showChart(ChartParams params) {
  ProviderContainer& container = container_;
  params.indicators = indicators_;
  // The old chart's strategy panel and view go first: they read the old controller.
  alignment_.reset();
  if (view_ != nullptr) {
    layout()->removeWidget(view_);
    delete view_;
    view_ = nullptr;
  }
  // The subscription is taken before the controller is read and does nothing when told; it is
  // there to hold the provider. It moves on into the view's canvas, so the hold ends when that
  // chart is deleted.
  Subscription keepAlive = container.listen(chartControllerProvider(params),
                                            [](const std::shared_ptr<ChartController>*, const std::shared_ptr<ChartController>&) {});
  auto controller = container.read(chartControllerProvider(params));
  // Two hosts of one market share a controller: the host's list is the one it shows.
  controller->updateIndicators(indicators_);
  EventLoop* loop = services_.loop;
  view_ = new ChartView(std::move(controller), services_, std::move(keepAlive),
                        [this](std::vector<IndicatorSettings> list) {
                          // The host's list changes before keepInLayout writes the workspace.
                          // followLayout then sees a layout equal to its own list and does not
                          // apply it a second time.
                          indicators_ = std::move(list);
                          keepInLayout();
                        },
                        this);
  layout()->addWidget(view_);
  // A chart replaced while the account is not connected stays hidden behind the notice, as the one
  // before it was.
  if (unavailable()) view_->hide();
  view_->setHoverListener([&container](std::optional<std::int64_t> index) {
    container.notifier(chartHoverIndexProvider).set(index);
  });
  if (context_) view_->applyContext(*context_);
  if (loop != nullptr) {
    // The market's active strategy and the chart's list are kept in step here until the workspace
    // screen selects strategies itself.
    ChartStrategyAlignment::Deps deps;
    deps.container = &container;
    deps.loop = loop;
    deps.epic = params.epic;
    // The host's own list is handed over at each question, so the alignment sees edits made after
    // it was built. Its changes return through replaceIndicators, which also updates the layout.
    deps.indicators = [this] { return indicators_; };
    deps.updateIndicators = [this](std::vector<IndicatorSettings> list) { replaceIndicators(std::move(list)); };
    // Cancel hides the strategy panels of the workspace showing this chart.
    ProviderContainer* c = &container;
    deps.hideStrategyPanels = [c] {
      if (const auto workspace = c->notifier(activeBrokerWorkspaceProvider).controls()) workspace->hideStrategyPanels();
    };
    // "Create New Strategy": the workspace makes one for its market and opens it in the builder.
    deps.createNewStrategy = [c](std::shared_ptr<MissingIndicatorsScreen> screen, std::function<void()> done) {
      std::shared_ptr<WorkspaceControls> workspace = c->notifier(activeBrokerWorkspaceProvider).controls();
      // Without an open workspace nothing can be created, yet done is still called so that the
      // caller is not left waiting.
      if (!workspace) return done();
      createNewStrategyAction(
          screen, [workspace](std::function<void(bool)> made) { workspace->createNewStrategy(std::move(made)); },
          std::move(done));
    };
    auto screen = std::make_shared<WidgetMissingIndicatorsScreen>(
        view_, *loop, [this] { return context_.value_or(ScreenContext{}); },
        [view = QPointer<ChartView>(view_)](const std::string& text, bool success) {
          // The view is held by a QPointer, which turns null when it is deleted, so a late message
          // is dropped. The flag is inverted because showMessage asks for failure and not success.
          if (view) view->showMessage(qs(text), !success);
        });
    alignment_ = std::make_unique<ChartStrategyAlignment>(std::move(deps), std::move(screen));
  }
}

namespace {
// Gives lists a form that compares by content. The order of the indicators counts, so a layout
// that only reorders them is a change too.
Json indicatorListMap(const std::vector<IndicatorSettings>& list) {
  Json out = Json::array();
  for (const auto& s : list) out.push_back(s.toMap());
  return out;
}
}  // namespace

// Answers a change in the workspace in two separate ways: a new period makes another chart, and a
// new indicator list goes to the current one. Both are skipped while the workspace shows another
// market.
void WorkspaceChartHost::followLayout(const std::optional<BrokerWorkspaceState>& state) {
  if (!state || !state->activeMarket || state->activeMarket->epic() != view_->controller().params().epic) return;
  // Another period (or price side, or range) is another chart: its candles load and its indicators
  // and strategy run on them. Not inside this notification: the old view listens to it too.
  const ChartParams key = withWorkspaceKey(view_->controller().params(), *state);
  if (!(key == view_->controller().params()) && !rekeyPending_) {
    // The flag merges changes that come before the timer fires: two switches of period in a row
    // make one chart. The state is read again inside the callback, so that chart has the last
    // period, and none is made if the workspace has gone back or moved to another market.
    rekeyPending_ = true;
    QTimer::singleShot(0, this, [this, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.expired()) return;
      rekeyPending_ = false;
      const auto now = container_.read(activeBrokerWorkspaceProvider);
      if (!now || !now->activeMarket || now->activeMarket->epic() != view_->controller().params().epic) return;
      const ChartParams next = withWorkspaceKey(view_->controller().params(), *now);
      if (!(next == view_->controller().params())) showChart(next);
    });
  }
  // Compares with the last layout seen and not with the chart's own list. If the layout holds A
  // and the chart A and B, a notification about something else leaves B in place, while a layout
  // changed to A and C replaces the list. The new value is recorded before the early return, so
  // each change is judged once.
  Json list = indicatorListMap(state->activeIndicators);
  const bool changed = layoutList_ && *layoutList_ != list;
  layoutList_ = list;
  if (!changed || list == indicatorListMap(indicators_)) return;
  indicators_ = state->activeIndicators;
  view_->controller().updateIndicators(indicators_);
}

// The context is kept as well as passed on, because showChart must give it to charts made later.
void WorkspaceChartHost::applyContext(const ScreenContext& context) {
  context_ = context;
  view_->applyContext(context);
  translateUnavailable();
}

// Swaps the chart for a notice when the account is known to be missing. The notice is built on the
// first need and then hidden or shown again. The chart is only hidden, so it returns with its
// state once the connection is there.
void WorkspaceChartHost::showConnected(std::optional<bool> connected) {
  // A state not known yet shows the chart: only a known missing connection hides it.
  const bool missing = connected.has_value() && !*connected;
  if (missing && unavailable_ == nullptr) {
    unavailable_ = new QWidget(this);
    unavailable_->setObjectName(QStringLiteral("chartUnavailable"));
    auto* column = new QVBoxLayout(unavailable_);
    column->addStretch(1);
    auto* icon = new QLabel(QStringLiteral("☁"), unavailable_);
    icon->setObjectName(QStringLiteral("chartUnavailableIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size:48px;color:rgba(226,232,240,0.4);"));
    column->addWidget(icon);
    column->addSpacing(16);
    auto* title = new QLabel(unavailable_);
    title->setObjectName(QStringLiteral("chartUnavailableTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:500;"));
    column->addWidget(title);
    column->addSpacing(8);
    auto* body = new QLabel(unavailable_);
    body->setObjectName(QStringLiteral("chartUnavailableBody"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    column->addWidget(body);
    column->addStretch(1);
    layout()->addWidget(unavailable_);
    translateUnavailable();
  }
  if (unavailable_ != nullptr) unavailable_->setVisible(missing);
  view_->setVisible(!missing);
}

// Also called right after the notice is built, since applyContext may have run before there was
// something to translate. The labels are found by the object names given in showConnected, so the
// names must stay the same in both places.
void WorkspaceChartHost::translateUnavailable() {
  if (unavailable_ == nullptr) return;
  const Language language = context_ ? context_->language : Language::en;
  unavailable_->findChild<QLabel*>(QStringLiteral("chartUnavailableTitle"))->setText(qs(kChartUnavailable.in(language)));
  unavailable_->findChild<QLabel*>(QStringLiteral("chartUnavailableBody"))
      ->setText(qs(std::string(kConnectBefore.in(language)) + std::string(displayName(broker_)) + std::string(kConnectAfter.in(language))));
}

// Writes the host's indicators into the workspace's layout. Nothing is written without an open
// workspace or when it shows another market, whose saved indicators would otherwise be overwritten
// by this chart's.
void WorkspaceChartHost::keepInLayout() {
  const auto controller = container_.notifier(activeBrokerWorkspaceProvider).controls();
  if (!controller) return;
  const auto& state = controller->state();
  if (!state.activeMarket || state.activeMarket->epic() != view_->controller().params().epic) return;
  controller->updateIndicators(indicators_);
}

// Used by the strategy alignment to change the list from outside the legend. The host's list is
// set first, so that the layout change coming back through followLayout matches it and is ignored;
// the controller gets the list last.
void WorkspaceChartHost::replaceIndicators(std::vector<IndicatorSettings> list) {
  indicators_ = list;
  keepInLayout();
  view_->controller().updateIndicators(std::move(list));
}

}  // namespace zedevid
