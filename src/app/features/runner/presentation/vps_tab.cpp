/*
 * Shows the user's servers, the selected server's state and vitals, and a filterable grid of its
 * strategies. The constructor builds the fixed widgets once; render() then fills them from the
 * latest sessions and strategies and rebuilds the node tabs and cards. Clicks on tabs, filters and
 * sorting write to the shared view state and emit a change, which leads back to render(). Click
 * handlers work on the copies that the last render() stored, such as active_ and current_. A
 * repeating timer renders again so that the online state can lapse without new data.
 */
#include "app/features/runner/presentation/vps_tab.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include "app/core/errors/exception_text.h"
#include "app/core/state/core_providers.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/runner/domain/runner_texts.h"
#include "app/features/runner/presentation/runner_dialogs.h"
#include "app/features/runner/presentation/strategy_vps_actions.h"
#include "domain/core/enum_traits.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace rt = runner_texts;

namespace {

// Text of blanks alone gives an empty string, which callers treat as no address. Otherwise the
// length is last minus first plus one: for " ab " that is 2 - 1 + 1 = 2.
std::string vpsTrimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A filled button has the colour as its background, an outlined one as its border and text,
// turning solid while checked. Without a colour the neutral grey is used. One arg() call replaces
// each %1 in the sheet.
QPushButton* vpsButton(const char* name, QWidget* parent, const char* colour = nullptr, bool filled = false) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(34);
  const QString c = QString::fromLatin1(colour != nullptr ? colour : "#6B7280");
  b->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 6px 12px; }"
                                           "QPushButton:disabled { background: #9CA3AF; }")
                                .arg(c)
                          : QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 6px 12px; }"
                                           "QPushButton:checked { background: %1; color: white; }"
                                           "QPushButton:disabled { color: #9CA3AF; border-color: #D1D5DB; }")
                                .arg(c));
  return b;
}

// The tone property names the state that the colour stands for, so it can be read without parsing
// the style sheet. Colour and tone are passed separately, and callers must keep them in step.
void vpsSetTone(QLabel* label, const char* colour, const char* tone) {
  label->setProperty("tone", QString::fromLatin1(tone));
  label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; border: 1px solid %1; border-radius: 10px; padding: 2px 8px; }")
                           .arg(QString::fromLatin1(colour)));
}

// takeAt() hands over the layout item, which has to be deleted here; deleting it does not delete
// the widget it held. Spacers have no widget, so for them the item alone goes.
void vpsClearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Gone from lookups at once; deleted once the event that rebuilt it has run.
      w->hide();
      w->setObjectName(QString());
      w->deleteLater();
    }
    delete item;
  }
}

std::string vpsJoined(const std::vector<std::string>& items) {
  std::string out;
  // The separator is added once there is text before it, so "1h" and "4h" give "1h, 4h", and an
  // empty list gives an empty string.
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

}  // namespace

// The lower bound of each step belongs to the wider layout: 649 gives one column, 650 and 1099
// give two, 1100 gives three. The result is never 0, which renderGrid() relies on to force a new
// placement.
int VpsTab::gridColumnsFor(int width) {
  if (width < 650) return 1;
  if (width < 1100) return 2;
  return 3;
}

// The parameter has been moved from by the time the body runs, so everything below reads deps_.
// The controller, view state and event loop are fetched first because the widgets' initial values,
// the handlers and the final render() use them. Most texts are left blank here and set by
// render(), which is how a change of language reaches them.
VpsTab::VpsTab(RunnerScreenDeps deps, QWidget* parent) : Screen(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("vpsTab"));
  ProviderContainer& c = *deps_.container;
  operations_ = c.read(runnerOperationsControllerProvider);
  view_ = c.read(vpsViewStateProvider);
  // The loop may be null. The tab then has no periodic refresh, and search edits apply at once
  // instead of after a pause.
  loop_ = c.read(eventLoopProvider);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("vpsScroll"));
  // The page follows the viewport's width, so labels wrap and the grid gets a real width to choose
  // its columns from.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(16);
  // The status line sits beside content_ and not inside it, because render() hides the whole
  // content while it shows a progress or error text.
  status_ = roleLabel(TextStyle::bodyMedium, "vpsStatus", page);
  status_->setAlignment(Qt::AlignCenter);
  column->addWidget(status_);
  content_ = new QWidget(page);
  content_->setObjectName(QStringLiteral("vpsContent"));
  column->addWidget(content_);
  column->addStretch(1);
  auto* body = new QVBoxLayout(content_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(16);

  // Title row.
  auto* titleRow = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  title_ = roleLabel(TextStyle::headlineMedium, "vpsTitle", content_);
  subtitle_ = roleLabel(TextStyle::bodyMedium, "vpsSubtitle", content_);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  titleRow->addLayout(titles, 1);
  activePill_ = roleLabel(TextStyle::labelMedium, "vpsActivePill", content_);
  activePill_->setWordWrap(false);
  vpsSetTone(activePill_, kRunnerSuccess, "success");
  titleRow->addWidget(activePill_, 0, Qt::AlignTop);
  body->addLayout(titleRow);

  // Node tabs.
  tabs_ = new QWidget(content_);
  tabs_->setObjectName(QStringLiteral("vpsNodeTabs"));
  tabsLayout_ = new QHBoxLayout(tabs_);
  tabsLayout_->setContentsMargins(0, 0, 0, 0);
  tabsLayout_->setSpacing(8);
  body->addWidget(tabs_);

  // Status header: identity and buttons side by side from 900 px, stacked below.
  header_ = new QFrame(content_);
  header_->setObjectName(QStringLiteral("vpsNodeHeader"));
  header_->setStyleSheet(QStringLiteral("QFrame#vpsNodeHeader { border: 1px solid rgba(156,163,175,0.35); border-radius: 14px; }"));
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(16, 16, 16, 16);
  headerLayout_ = new QBoxLayout(QBoxLayout::LeftToRight);
  auto* identity = new QWidget(header_);
  identity->setObjectName(QStringLiteral("vpsNodeIdentity"));
  auto* identityColumn = new QVBoxLayout(identity);
  identityColumn->setContentsMargins(0, 0, 0, 0);
  auto* nameRow = new QHBoxLayout;
  nodeName_ = roleLabel(TextStyle::titleLarge, "vpsNodeName", identity);
  nodeName_->setWordWrap(false);
  badge_ = roleLabel(TextStyle::labelSmall, "vpsNodeBadge", identity);
  badge_->setWordWrap(false);
  nameRow->addWidget(nodeName_);
  nameRow->addWidget(badge_);
  nameRow->addStretch(1);
  identityColumn->addLayout(nameRow);
  identity_ = roleLabel(TextStyle::bodySmall, "vpsNodeLine", identity);
  identityColumn->addWidget(identity_);
  auto* startRow = new QHBoxLayout;
  start_ = vpsButton("vpsStartVps", identity, kRunnerSuccess, true);
  lowerDeploy_ = vpsButton("vpsLowerDeploy", identity, kRunnerPrimary);
  startRow->addWidget(start_);
  startRow->addWidget(lowerDeploy_);
  startRow->addStretch(1);
  identityColumn->addLayout(startRow);
  headerLayout_->addWidget(identity, 1);
  auto* actions = new QWidget(header_);
  actions->setObjectName(QStringLiteral("vpsHeaderActions"));
  auto* actionsRow = new QHBoxLayout(actions);
  actionsRow->setContentsMargins(0, 0, 0, 0);
  actionsRow->setSpacing(8);
  live_ = vpsButton("vpsLiveConnect", actions);
  audit_ = vpsButton("vpsAudit", actions);
  emergency_ = vpsButton("vpsEmergencyAll", actions, kRunnerError);
  stopVps_ = vpsButton("vpsStopVps", actions, kRunnerError);
  deployNew_ = vpsButton("vpsHeaderDeployNew", actions, kRunnerPrimary);
  for (QPushButton* b : {live_, audit_, emergency_, stopVps_, deployNew_}) actionsRow->addWidget(b);
  headerLayout_->addWidget(actions);
  headerColumn->addLayout(headerLayout_);
  auto* vitals = new QHBoxLayout;
  // This order of CPU, RAM, latency and uptime is the index order that renderHeader() uses to fill
  // the labels and values.
  static const char* kVitalNames[4] = {"vpsVitalCpu", "vpsVitalRam", "vpsVitalLatency", "vpsVitalUptime"};
  for (int i = 0; i < 4; ++i) {
    auto* box = new QFrame(header_);
    box->setObjectName(QString::fromLatin1(kVitalNames[i]));
    auto* v = new QVBoxLayout(box);
    vitalLabels_[i] = roleLabel(TextStyle::labelSmall, "vpsVitalLabel", box);
    vitalValues_[i] = roleLabel(TextStyle::titleMedium, "vpsVitalValue", box);
    v->addWidget(vitalLabels_[i]);
    v->addWidget(vitalValues_[i]);
    vitals->addWidget(box, 1);
  }
  headerColumn->addLayout(vitals);
  body->addWidget(header_);

  // Strategy execution section.
  executionTitle_ = roleLabel(TextStyle::titleLarge, "vpsExecutionTitle", content_);
  executionText_ = roleLabel(TextStyle::bodyMedium, "vpsExecutionText", content_);
  body->addWidget(executionTitle_);
  body->addWidget(executionText_);
  auto* toolbar = new QHBoxLayout;
  search_ = new QLineEdit(content_);
  search_->setObjectName(QStringLiteral("vpsSearch"));
  search_->setClearButtonEnabled(false);
  // The query lives in the shared view state, so a newly built tab starts with the text that the
  // filter is already using. The box and the stored query would disagree without this line.
  search_->setText(qs(view_->dashboard.searchQuery));
  clear_ = vpsButton("vpsClearSearch", content_);
  clear_->setText(QStringLiteral("✕"));
  sort_ = vpsButton("vpsSort", content_);
  load_ = vpsButton("vpsLoadStrategy", content_, kRunnerPrimary, true);
  toolbar->addWidget(search_, 1);
  toolbar->addWidget(clear_);
  toolbar->addWidget(sort_);
  toolbar->addWidget(load_);
  body->addLayout(toolbar);
  auto* segments = new QHBoxLayout;
  // The position in this array is cast to VpsStrategyFilter on a click, and renderGrid() compares
  // with the same cast and fills the counts by the same index. Names, counts and enum values must
  // keep one order.
  static const char* kSegmentNames[3] = {"vpsFilterAll", "vpsFilterRunning", "vpsFilterStopped"};
  for (int i = 0; i < 3; ++i) {
    segments_[i] = vpsButton(kSegmentNames[i], content_);
    segments_[i]->setCheckable(true);
    segments->addWidget(segments_[i]);
    connect(segments_[i], &QPushButton::clicked, this, [this, i] {
      view_->dashboard.filter = static_cast<VpsStrategyFilter>(i);
      // A checkable button flips its own state when clicked, so clicking the selected filter again
      // would uncheck it. The render that follows this change sets the checked state back from the
      // stored filter.
      view_->changes.emit(0);
    });
  }
  segments->addStretch(1);
  body->addLayout(segments);
  noMatch_ = roleLabel(TextStyle::bodyMedium, "vpsNoMatch", content_);
  noMatch_->setAlignment(Qt::AlignCenter);
  noMatch_->setContentsMargins(0, 32, 0, 32);
  body->addWidget(noMatch_);
  grid_ = new QWidget(content_);
  grid_->setObjectName(QStringLiteral("vpsStrategyGrid"));
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setSpacing(16);
  body->addWidget(grid_);
  empty_ = new QFrame(content_);
  empty_->setObjectName(QStringLiteral("vpsEmptyState"));
  empty_->setStyleSheet(QStringLiteral("QFrame#vpsEmptyState { border: 1px solid rgba(156,163,175,0.35); border-radius: 14px; }"));
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setContentsMargins(24, 32, 24, 32);
  emptyTitle_ = roleLabel(TextStyle::titleMedium, "vpsEmptyTitle", empty_);
  emptyText_ = roleLabel(TextStyle::bodyMedium, "vpsEmptyText", empty_);
  // Wrapped labels take the column's width (an aligned item would get its unwrapped width and
  // clip its second line); the text itself is centred.
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyAction_ = vpsButton("vpsEmptyAction", empty_, kRunnerPrimary, true);
  emptyColumn->addWidget(emptyTitle_);
  emptyColumn->addWidget(emptyText_);
  emptyColumn->addWidget(emptyAction_, 0, Qt::AlignHCenter);
  body->addWidget(empty_);

  // Layout changes can resize the header and the grid without the tab itself being resized, so
  // both are watched as well as handled in resizeEvent().
  header_->installEventFilter(this);
  grid_->installEventFilter(this);

  // Actions.
  connect(search_, &QLineEdit::textEdited, this, [this] { onSearchEdited(); });
  connect(clear_, &QPushButton::clicked, this, [this] {
    search_->clear();
    // Clearing the box from code raises no textEdited, so the query is emptied here directly and
    // takes effect without the delay. A delayed search still pending reads the box when it fires
    // and finds it empty too.
    view_->dashboard.searchQuery.clear();
    view_->changes.emit(0);
  });
  connect(sort_, &QPushButton::clicked, this, [this] {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("vpsSortMenu"));
    // A new menu is built for each click and deletes itself when closed. popup() returns at once,
    // so the handlers inside capture what they need by value.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const Language l = deps_.language;
    for (auto [sort, text] : {std::pair{VpsStrategySort::name, rt::kSortName}, std::pair{VpsStrategySort::status, rt::kSortStatus}}) {
      QAction* a = menu->addAction(qs(text.in(l)));
      a->setCheckable(true);
      a->setChecked(view_->dashboard.sort == sort);
      // The init capture copies the structured binding; before C++20 a lambda cannot capture such
      // a name directly.
      connect(a, &QAction::triggered, this, [this, sort = sort] {
        view_->dashboard.sort = sort;
        view_->changes.emit(0);
      });
    }
    menu->popup(sort_->mapToGlobal(QPoint(0, sort_->height())));
  });
  // The node and both strategy lists are those of the last render. The button is hidden without a
  // node, and the test keeps the dereference below valid in any case.
  connect(load_, &QPushButton::clicked, this, [this] {
    if (!active_) return;
    showVpsLoadStrategyDialog(window(), deps_, *active_, strategiesNotOnNode(myStrategies_, nodeStrategies_));
  });
  // The button has two jobs, matching the label that renderGrid() gives it: load a strategy onto
  // the selected node, or deploy a server when there is none.
  connect(emptyAction_, &QPushButton::clicked, this, [this] {
    if (active_) {
      showVpsLoadStrategyDialog(window(), deps_, *active_, strategiesNotOnNode(myStrategies_, nodeStrategies_));
    } else {
      deploy(myStrategies_);
    }
  });
  connect(deployNew_, &QPushButton::clicked, this, [this] { deploy(myStrategies_); });
  connect(lowerDeploy_, &QPushButton::clicked, this, [this] { deploy(myStrategies_); });
  connect(start_, &QPushButton::clicked, this, [this] { startNode(); });
  connect(stopVps_, &QPushButton::clicked, this, [this] { stopNode(); });
  connect(audit_, &QPushButton::clicked, this, [this] {
    if (!current_ || !deps_.openers.incidents) return;
    // Both the session and the opener are optional, and the click does nothing when either is
    // absent. The title falls back to a default text when a session exists without a selected
    // node.
    deps_.openers.incidents(window(), current_->strategyId, active_ ? active_->name : rt::kDefaultTitle.str(deps_.language));
  });
  connect(emergency_, &QPushButton::clicked, this, [this] {
    if (!current_ || !deps_.openers.emergency) return;
    deps_.openers.emergency(window(), *current_, current_->strategyId,
                            active_ ? active_->name : rt::kDefaultTitle.str(deps_.language));
  });
  connect(live_, &QPushButton::clicked, this, [this] {
    auto link = deps_.container->read(vpsLiveTelemetryControllerProvider);
    if (!link) return;
    // The node's address is preferred, then the current session's, then none. Trimming matters
    // because the result is compared with the address the link reports; a stray blank would make a
    // connected link look like one to another server.
    const std::string ip = vpsTrimmed(active_ && active_->serverIp ? *active_->serverIp
                                          : current_ && current_->serverIp ? *current_->serverIp : std::string());
    // The button is a toggle for this server only: connected here, it disconnects; otherwise,
    // including when the link is connected to another address, it asks for a connection to this
    // one. An empty address starts nothing.
    if (link->state().isConnected && link->state().connectedIp == ip) {
      link->disconnect();
    } else if (!ip.empty()) {
      link->connect(ip);
    }
    render();
  });

  // What the page follows.
  subscriptions_.push_back(c.listen(
      userRunnerSessionsStreamProvider,
      [this](const AsyncValue<std::vector<RunnerSession>>*, const AsyncValue<std::vector<RunnerSession>>& next) {
        // The new state is combined with the one held before, so a value already received can
        // remain beside a later error. render() depends on that to keep the page up instead of
        // replacing it with an error text.
        sessions_ = next.copyWithPrevious(sessions_);
        render();
      },
      true));
  subscriptions_.push_back(c.listen(
      myStrategiesStreamProvider,
      [this](const AsyncValue<StrategyList>*, const AsyncValue<StrategyList>& next) {
        strategies_ = next.copyWithPrevious(strategies_);
        render();
      },
      true));
  subscriptions_.push_back(view_->changes.listen([this](const int&) { render(); }));
  subscriptions_.push_back(operations_->onBusyChanged().listen([this](const bool&) { render(); }));
  subscriptions_.push_back(c.read(runnerPingProvider)->onChanged().listen([this](const int&) { render(); }));
  // The live link may be absent, and then there is nothing to follow. The Live button handler and
  // renderHeader() make the same test.
  if (auto link = c.read(vpsLiveTelemetryControllerProvider)) {
    subscriptions_.push_back(link->onChanged().listen([this](const VpsLiveTelemetryState&) { render(); }));
  }
  subscriptions_.push_back(operations_->onActionsChanged().listen([this](const std::string&) { render(); }));
  subscriptions_.push_back(operations_->writer().onRequestedChanged().listen([this](const std::string&) { render(); }));
  scheduleTick();
  render();
}

VpsTab::~VpsTab() {
  *alive_ = false;
  // Both timers' callbacks capture this tab, so a pending one must be cancelled before the tab
  // goes away.
  if (loop_ != nullptr) {
    if (debounce_) loop_->cancel(*debounce_);
    if (tick_) loop_->cancel(*tick_);
  }
}

DateTime VpsTab::now() const { return operations_->clock().now(); }

void VpsTab::scheduleTick() {
  if (loop_ == nullptr) return;
  // Heartbeats age without a new row: the online tests are taken again every 5 s.
  std::weak_ptr<bool> alive = alive_;
  tick_ = loop_->schedule(seconds(5), [this, alive] {
    if (alive.expired()) return;
    // The handle belongs to a timer that has now fired, so it is dropped before anything else and
    // the destructor cannot cancel a spent one. scheduleTick() then stores the next handle; each
    // timer fires once and has to be armed again.
    tick_.reset();
    render();
    scheduleTick();
  });
}

void VpsTab::onSearchEdited() {
  if (loop_ == nullptr) {
    view_->dashboard.searchQuery = toStd(search_->text());
    view_->changes.emit(0);
    return;
  }
  // Each keystroke cancels the waiting search and starts the delay again, so typing "btc" quickly
  // leads to one filter change and not three.
  if (debounce_) loop_->cancel(*debounce_);
  std::weak_ptr<bool> alive = alive_;
  debounce_ = loop_->schedule(kSearchDebounce, [this, alive] {
    if (alive.expired()) return;
    debounce_.reset();
    // The text is read when the delay ends, not when it was scheduled, so the latest contents of
    // the box are what gets stored.
    view_->dashboard.searchQuery = toStd(search_->text());
    view_->changes.emit(0);
  });
}

// The language is kept in deps_, which the handlers and dialogs also read, so they follow the
// change together with the labels that render() writes.
void VpsTab::applyContext(const ScreenContext& context) {
  deps_.language = context.language;
  render();
}

void VpsTab::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  arrangeHeader();
  placeCards();
}

bool VpsTab::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == header_) arrangeHeader();
    if (watched == grid_) placeCards();
  }
  // The event is passed on after the rearrangement and not consumed, so the watched widgets still
  // handle their own resize.
  return Screen::eventFilter(watched, event);
}

void VpsTab::arrangeHeader() {
  // Also stacked when the identity and the buttons do not fit side by side (longer French and
  // Russian labels): the page's width is the tab's, less its margins and the header's.
  const auto* identity = header_->findChild<QWidget*>(QStringLiteral("vpsNodeIdentity"));
  const auto* actions = header_->findChild<QWidget*>(QStringLiteral("vpsHeaderActions"));
  const int sideBySide = identity->minimumSizeHint().width() + headerLayout_->spacing() + actions->sizeHint().width();
  // For a tab 1000 px wide the header gets 952 px and its contents 1000 - 48 - 32 = 920 px. If the
  // two halves need 950 px they are stacked, although 952 is above the fixed limit. The tab's
  // width is used for this because the page can grow wider than the viewport when its contents
  // demand it. The 24 and 16 must match the margins set in the constructor.
  const bool stacked = header_->width() < kHeaderStackedBelow || sideBySide > width() - 2 * 24 - 2 * 16;
  header_->setProperty("stacked", stacked);
  headerLayout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Opens the deployment screen for the first strategy of the list; the rest are not passed on. With
// an empty list the request carries a fixed name and no strategy id. A strategy without a broker
// leaves that field unset.
void VpsTab::deploy(const std::vector<StrategyByMarket>& strategies) {
  if (!deps_.openers.deployment) return;
  RunnerDeploymentRequest request;
  request.forceShowDeployer = true;
  if (strategies.empty()) {
    request.strategyName = std::string(rt::kDeployStrategyName);
  } else {
    const auto& s = strategies.front();
    request.strategyId = s.id();
    request.strategyName = s.name();
    if (s.broker()) request.broker = std::string(enumName(*s.broker()));
  }
  deps_.openers.deployment(window(), request);
}

void VpsTab::startNode() {
  const std::string address = vpsTrimmed(active_ && active_->serverIp ? *active_->serverIp
                                             : current_ && current_->serverIp ? *current_->serverIp : std::string());
  // Without an address there is no server to start, so the click leads to deployment, which is
  // also what the button's label says in that case.
  if (address.empty()) return deploy(myStrategies_);
  QPointer<VpsTab> shown(this);
  const Language l = deps_.language;
  // A node start covers the node and reports a count; without a node the current session alone is
  // started. A non-empty address came from one of the two, so one of these branches applies.
  if (active_) {
    operations_->startVpsNode(*active_, [shown, l](NodeControlOutcome outcome) {
      if (!shown) return;
      if (outcome.allSucceeded()) return showRunnerMessage(shown, qs(rt::kOnline.in(l)), RunnerMessageRole::success);
      // A partial start is reported as an error with its numbers, such as 2 of 3, followed by the
      // first failure's text when there is one. Further failures are not shown.
      std::string text = rt::fill(rt::kNodePartialStart, l, {std::to_string(outcome.succeeded), std::to_string(outcome.total)});
      if (!outcome.failures.empty()) text += ": " + getExceptionStringOfText(outcome.failures.front(), l);
      showRunnerMessage(shown, qs(text), RunnerMessageRole::error);
    });
  } else if (current_) {
    operations_->startVpsSession(*current_, [shown, l](Outcome<RunnerCommand> done) {
      if (!shown) return;
      if (done) return showRunnerMessage(shown, qs(rt::kOnline.in(l)), RunnerMessageRole::success);
      showRunnerMessage(shown, qs(getExceptionString(done.error(), l)), RunnerMessageRole::error);
    });
  }
}

void VpsTab::stopNode() {
  if (!active_) return;
  // The dialog stays open while renders go on replacing active_. The copy makes sure that the node
  // stopped is the one named in the question, even if another is selected meanwhile.
  const VpsNode node = *active_;
  QPointer<VpsTab> shown(this);
  const Language l = deps_.language;
  auto operations = operations_;
  askRunnerConfirmation(window(), l, RunnerConfirmation::stopServer, node.name, node.activeStrategiesCount(now()),
                        [shown, operations, node, l](std::optional<bool> answer) {
                          // A closed dialog gives no answer and is treated like a "no". The tab
                          // must also still exist, otherwise the stop is not sent.
                          if (!answer || !*answer || !shown) return;
                          operations->stopVpsNode(node, [shown, node, l](NodeControlOutcome outcome) {
                            if (!shown) return;
                            if (outcome.allSucceeded()) {
                              return showRunnerMessage(shown, qs(rt::fill(rt::kStopVpsDone, l, {node.name})), RunnerMessageRole::success);
                            }
                            // Some runners did not confirm: "n of m stopped" and the first reason.
                            std::string why = rt::fill(rt::kNodePartial, l, {std::to_string(outcome.succeeded), std::to_string(outcome.total)});
                            if (!outcome.failures.empty()) why += " (" + getExceptionStringOfText(outcome.failures.front(), l) + ")";
                            showRunnerMessage(shown, qs(rt::fill(rt::kStopVpsFailed, l, {why})), RunnerMessageRole::error);
                          });
                        });
}

void VpsTab::render() {
  // Changing widgets can trigger events that lead back here. A nested call is dropped, not queued,
  // and each early return below has to reset the flag, or the tab would stop updating.
  if (rendering_) return;
  rendering_ = true;
  const Language l = deps_.language;
  // First load: a progress text; a failure: its text in place of the content.
  const std::exception_ptr failure = sessions_.hasError() ? sessions_.errorOrNull() : strategies_.errorOrNull();
  // An error replaces the page only while one of the two values is missing. When both have been
  // received before, the page stays and shows the last known data.
  if (failure && !(sessions_.hasValue() && strategies_.hasValue())) {
    AppLog::w("The VPS tab could not load", "VpsTab", errorText(failure));
    status_->setText(qs(getExceptionString(failure, l)));
    status_->show();
    content_->hide();
    rendering_ = false;
    return;
  }
  if (!sessions_.hasValue() || !strategies_.hasValue()) {
    status_->setText(QStringLiteral("…"));
    status_->setProperty("loading", true);
    status_->show();
    content_->hide();
    rendering_ = false;
    return;
  }
  status_->hide();
  content_->show();
  const auto& sessions = *sessions_.valueOrNull();
  nodes_ = groupVpsNodes(sessions);
  const VpsNode* active = activeVpsNode(nodes_, view_->selectedNodeKey);
  // The pointer serves this render only. The handlers run later, when nodes_ may have been
  // replaced, so they get a copy.
  active_ = active ? std::optional<VpsNode>(*active) : std::nullopt;
  const VpsTabData data = buildVpsTabData(sessions, strategies_.valueOrNull()->items, active, now());
  myStrategies_ = data.myStrategies;
  nodeStrategies_ = data.nodeStrategies;
  // The node's primary session comes first; without a node, or when the node has none, the first
  // session of the tab's data stands in. The header, the audit and the emergency button share this
  // choice.
  current_ = active && active->primarySession() ? std::optional<RunnerSession>(*active->primarySession()) : data.firstSession;
  renderTitle(data);
  renderTabs(nodes_, active);
  renderHeader(active, current_);
  renderGrid(active, data);
  rendering_ = false;
}

void VpsTab::renderTitle(const VpsTabData& data) {
  const Language l = deps_.language;
  title_->setText(qs(rt::kTabTitle));
  subtitle_->setText(qs(rt::kTabSubtitle.in(l)));
  // The count comes from the tab data and not from the filtered grid, so searching does not change
  // it.
  activePill_->setText(qs(rt::fill(rt::kActivePill, l, {std::to_string(data.runningCount)})));
}

void VpsTab::renderTabs(const std::vector<VpsNode>& nodes, const VpsNode* active) {
  vpsClearLayout(tabsLayout_);
  tabs_->setVisible(!nodes.empty());
  // With no nodes the whole row is hidden, including its deploy button; the header and the empty
  // state offer deployment instead.
  if (nodes.empty()) return;
  const DateTime t = now();
  for (const VpsNode& node : nodes) {
    // Green marks a node that is online and grey one that is not, while the filling marks the
    // selected one. The two are independent, so an offline node can be selected. The generic name
    // given here is replaced on the next line by one with the node's key.
    auto* tab = vpsButton("vpsNodeTab", tabs_, node.isOnline(t) ? kRunnerSuccess : nullptr, active && active->key == node.key);
    tab->setObjectName(qs("vpsNodeTab_" + node.key));
    tab->setCheckable(true);
    tab->setChecked(active && active->key == node.key);
    const int count = node.activeStrategiesCount(t);
    // The number appears only above zero: two active strategies give "name  (2)", none gives the
    // bare name.
    tab->setText(qs(node.name) + (count > 0 ? QStringLiteral("  (%1)").arg(count) : QString()));
    connect(tab, &QPushButton::clicked, this, [this, key = node.key] {
      // The selection is stored by key and not by position, because the nodes are grouped anew in
      // each render and their order may change.
      view_->selectedNodeKey = key;
      view_->changes.emit(0);
    });
    tabsLayout_->addWidget(tab);
  }
  auto* deploy = vpsButton("vpsTabsDeployNew", tabs_, kRunnerPrimary);
  deploy->setText(qs(rt::kDeployNewVps.in(deps_.language)));
  // The local button named deploy hides the method of that name, hence the explicit this.
  connect(deploy, &QPushButton::clicked, this, [this] { this->deploy(myStrategies_); });
  tabsLayout_->addWidget(deploy);
  tabsLayout_->addStretch(1);
}

void VpsTab::renderHeader(const VpsNode* active, const std::optional<RunnerSession>& current) {
  const Language l = deps_.language;
  const DateTime t = now();
  // A selected node decides the online state by itself; the session is consulted only when there
  // is no node.
  const bool online = active ? active->isOnline(t) : current ? current->isActuallyOnline(t) : false;
  const bool paused = current && current->status == RunnerStatus::paused;
  const bool hasNodeOrSession = active != nullptr || current.has_value();
  std::string name = active ? active->name : std::string(rt::kNoNodeName);
  if (!active && current) {
    name = current->cloudProvider;
    // The cast to unsigned char is required: std::toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  const std::string ip = active && active->serverIp ? *active->serverIp : current && current->serverIp ? *current->serverIp : "";
  const std::string region = active && active->datacenterRegion ? *active->datacenterRegion
                             : current && current->datacenterRegion ? *current->datacenterRegion
                                                                    : rt::kCloud.str(l);
  const bool hasAddress = !vpsTrimmed(ip).empty();
  nodeName_->setText(qs(name));
  // Paused is shown only while online. A session whose status still says paused but whose
  // heartbeat has lapsed falls through to offline, so an old status does not pass for a running
  // server.
  if (online && paused) {
    badge_->setText(qs(rt::kPaused.in(l)));
    vpsSetTone(badge_, kRunnerWarning, "warning");
  } else if (online) {
    badge_->setText(qs(rt::kOnline.in(l)));
    vpsSetTone(badge_, kRunnerSuccess, "success");
  } else {
    badge_->setText(qs(rt::kOffline.in(l)));
    // Offline is a warning when a server is known, and neutral when there is nothing that could be
    // online.
    if (hasNodeOrSession) {
      vpsSetTone(badge_, kRunnerWarning, "warning");
    } else {
      vpsSetTone(badge_, kRunnerNeutral, "neutral");
    }
  }
  identity_->setText(hasNodeOrSession && !ip.empty() ? qs(ip + " • " + region) : qs(rt::kIdentityLine.in(l)));
  const bool busy = operations_->isBusy();
  // A start that the runner has not executed yet says so on its button.
  const bool requested = active && std::any_of(active->sessions.begin(), active->sessions.end(), [this](const RunnerSession& s) {
    return operations_->writer().isRequested(s.id);
  });
  // Start shows while offline and Stop while a node is online, so the two are not visible
  // together. An online session without a node gets neither.
  start_->setVisible(!online);
  start_->setText(requested ? qs(rt::kRequested.in(l)) : hasAddress ? qs(rt::kStartVps.in(l)) : qs(rt::kDeployVpsNode.in(l)));
  start_->setProperty("requested", requested);
  start_->setEnabled(!busy);
  lowerDeploy_->setText(qs(rt::kDeployNewVps.in(l)));
  lowerDeploy_->setEnabled(!busy);
  audit_->setText(buttonText(qs(rt::kAuditSafetyNet.in(l))));
  emergency_->setText(qs(rt::kEmergencyAll.in(l)));
  stopVps_->setText(requested ? qs(rt::kRequested.in(l)) : qs(rt::kStopVps.in(l)));
  stopVps_->setVisible(active != nullptr && online);
  deployNew_->setText(qs(rt::kDeployNewVps.in(l)));

  // The live link: through the SSH tunnel only, so without a key the button says what is missing.
  auto link = deps_.container->read(vpsLiveTelemetryControllerProvider);
  const auto platform = deps_.container->read(runnerPlatformProvider);
  const bool sshKey = platform && platform->ssh.identityFile && !platform->ssh.identityFile->empty();
  const std::string linkIp = vpsTrimmed(ip);
  const VpsLiveTelemetryState linkState = link ? link->state() : VpsLiveTelemetryState{};
  // The link's state counts only if it belongs to the address shown. While it is connected to
  // another server, this header treats the link as unused and offers to connect.
  const bool linkHere = link && linkState.connectedIp && *linkState.connectedIp == linkIp;
  // Being connected is not enough: until the first telemetry arrives the button already says
  // connected, with the last ping, while the vitals still come from the stored rows.
  const bool live = linkHere && linkState.isConnected && linkState.telemetry.has_value();
  live_->setProperty("linkState", QString());
  if (linkHere && linkState.isConnected) {
    const std::int64_t ms = linkState.telemetry ? linkState.telemetry->brokerLatencyMs : linkState.lastPingMs;
    live_->setText(qs(rt::fill(rt::kLiveConnected, l, {std::to_string(ms)})));
    live_->setToolTip(qs(rt::fill(rt::kLiveActiveTooltip, {linkIp, std::to_string(linkState.connectedPort)})));
    // Enabled without regard to the online state, so an open link can still be closed after the
    // heartbeat lapses. During connecting and reconnecting the button is disabled, which keeps a
    // second click from reaching the toggle.
    live_->setEnabled(true);
    live_->setProperty("linkState", QStringLiteral("connected"));
  } else if (linkHere && linkState.isReconnecting) {
    live_->setText(qs(rt::fill(rt::kLiveReconnecting, l, {std::to_string(linkState.reconnectAttempt)})));
    live_->setToolTip(QString());
    live_->setEnabled(false);
  } else if (linkHere && linkState.isConnecting) {
    live_->setText(qs(rt::kLiveConnecting.in(l)));
    live_->setToolTip(QString());
    live_->setEnabled(false);
  } else {
    live_->setText(qs(rt::kLiveConnect.in(l)));
    // The first missing condition decides the tooltip: the address, then the link or its SSH key,
    // then the server being online. An offline server keeps the ordinary tooltip but cannot be
    // clicked.
    if (linkIp.empty()) {
      live_->setToolTip(qs(rt::kLiveNoAddress.in(l)));
      live_->setEnabled(false);
    } else if (!link || !sshKey) {
      live_->setToolTip(qs(rt::kLiveNoSshKey.in(l)));
      live_->setEnabled(false);
    } else {
      live_->setToolTip(qs(rt::fill(rt::kLiveTooltip, {linkIp})));
      live_->setEnabled(online);
    }
  }

  // The four vitals: the live link's while it streams this server, else the backend's rows.
  const VpsLiveTelemetry* telemetry = live ? &*linkState.telemetry : nullptr;
  // The last probe's round trip stands in for the runner's own latency figure.
  const std::optional<std::int64_t> ping = deps_.container->read(runnerPingProvider)->lastMeasuredMs();
  vitalLabels_[0]->setText(qs((live ? rt::kCpuLiveLabel : rt::kCpuLabel).in(l)));
  vitalLabels_[1]->setText(qs((live ? rt::kRamLiveLabel : rt::kRamLabel).in(l)));
  vitalLabels_[2]->setText(qs((live ? rt::kLatencyLiveLabel : rt::kLatencyLabel).in(l)));
  vitalLabels_[3]->setText(qs((live ? rt::kUptimeLiveLabel : rt::kUptimeLabel).in(l)));
  // The pointer refers into the local copy of the link state, so it holds for this call only.
  if (telemetry) {
    vitalValues_[0]->setText(qs(telemetry->formattedCpu()));
    vitalValues_[1]->setText(qs(telemetry->formattedRam()));
    vitalValues_[2]->setText(qs(std::to_string(telemetry->brokerLatencyMs) + " ms"));
    vitalValues_[3]->setText(qs(telemetry->uptime));
  } else if (online) {
    vitalValues_[0]->setText(qs(active ? active->formattedCpu() : current ? current->formattedCpu() : "0.0 %"));
    vitalValues_[1]->setText(qs(active ? active->formattedRam() : current ? current->formattedRam() : "0.0 MB"));
    // The sources are tried in order: the last probe, the node, the session, then 0. With a probe
    // of 42 ms and a node figure of 57 ms the header shows "42 ms". A measured 0 is used as well,
    // since the test is for presence.
    const std::int64_t latency = ping ? *ping : active ? active->latencyMs() : current ? current->latencyMs : 0;
    vitalValues_[2]->setText(qs(std::to_string(latency) + " ms"));
    vitalValues_[3]->setText(qs(active ? active->formattedUptime() : current ? current->formattedUptime() : "0s"));
  } else {
    // Old figures are not shown for an offline server. The probe's latency is the exception,
    // because it was measured separately from the runner's rows.
    for (int i = 0; i < 4; ++i) vitalValues_[i]->setText(QStringLiteral("-"));
    if (ping) vitalValues_[2]->setText(qs(std::to_string(*ping) + " ms"));
  }
  // The texts set above change how much room the buttons need, so the choice between side by side
  // and stacked is made again even though nothing was resized.
  arrangeHeader();
}

void VpsTab::renderGrid(const VpsNode* active, const VpsTabData& data) {
  const Language l = deps_.language;
  executionTitle_->setText(qs(rt::kExecutionTitle.in(l)));
  executionText_->setText(qs(rt::kExecutionText.in(l)));
  search_->setPlaceholderText(qs(rt::kSearchHint.in(l)));
  clear_->setToolTip(qs(rt::kClearSearch.in(l)));
  // Visibility follows the stored query and not the box, so while typing the button appears once
  // the search delay has passed.
  clear_->setVisible(!view_->dashboard.searchQuery.empty());
  sort_->setToolTip(qs(rt::kSortOptions.in(l)));
  sort_->setText(qs((view_->dashboard.sort == VpsStrategySort::name ? rt::kSortName : rt::kSortStatus).in(l)));
  load_->setText(qs(rt::kLoadStrategy.in(l)));
  load_->setVisible(active != nullptr);
  const std::vector<RunnerSession> nodeSessions = active ? active->sessions : std::vector<RunnerSession>{};
  const DateTime t = now();
  // The counts use the node's full list, before search and filter, so the numbers on the segments
  // stay the same while the user searches.
  const VpsStrategyCounts counts = countVpsStrategies(nodeSessions, data.nodeStrategies, t);
  const Tr* segmentTexts[3] = {&rt::kSegmentAll, &rt::kSegmentRunning, &rt::kSegmentStopped};
  const int values[3] = {counts.all, counts.running, counts.stopped};
  for (int i = 0; i < 3; ++i) {
    segments_[i]->setText(qs(rt::fill(*segmentTexts[i], l, {std::to_string(values[i])})));
    segments_[i]->setChecked(static_cast<int>(view_->dashboard.filter) == i);
  }
  const auto filtered = filterVpsStrategies(view_->dashboard, nodeSessions, data.nodeStrategies, t);
  // The old cards go through deferred deletion because the render may have been started from one
  // of their own buttons. Their names are blanked since a new card for the same strategy takes the
  // same name.
  for (QWidget* card : cards_) {
    card->hide();
    card->setObjectName(QString());
    card->deleteLater();
  }
  cards_.clear();
  const bool hasStrategies = !data.nodeStrategies.empty();
  noMatch_->setText(qs(rt::kNothingMatches.in(l)));
  // Strategies without a match show the "nothing matches" line, a node without strategies shows
  // the empty state, and otherwise the grid appears. An empty result of a search is thus not
  // mistaken for an empty server.
  noMatch_->setVisible(hasStrategies && filtered.empty());
  grid_->setVisible(!filtered.empty());
  empty_->setVisible(!hasStrategies);
  if (!hasStrategies) {
    if (active) {
      emptyTitle_->setText(qs(rt::fill(rt::kNodeEmptyTitle, l, {active->name})));
      emptyText_->setText(qs(rt::kNodeEmptyText.in(l)));
      emptyAction_->setText(qs(rt::fill(rt::kLoadStrategyTo, l, {active->name})));
    } else {
      emptyTitle_->setText(qs(rt::kNoNodeTitle.in(l)));
      emptyText_->setText(qs(rt::kNoNodeText.in(l)));
      emptyAction_->setText(qs(rt::kDeployNewVps.in(l)));
    }
  }
  std::map<std::string, RunnerSession> byStrategy;
  // The map is built from the sessions of all nodes, not just the selected one. If two sessions
  // name the same strategy, the later one replaces the earlier.
  for (const auto& s : sessions_.valueOrNull() ? *sessions_.valueOrNull() : std::vector<RunnerSession>{}) byStrategy[s.strategyId] = s;
  for (const auto& s : filtered) {
    const auto found = byStrategy.find(s.id());
    // A strategy without a session gets a card all the same; makeCard() then offers to load it
    // instead of unloading it.
    cards_.push_back(makeCard(s, found != byStrategy.end() ? std::optional<RunnerSession>(found->second) : std::nullopt));
  }
  // No real column count is 0, so placeCards() cannot take its early return. Without this reset
  // the new cards would stay out of the layout whenever the number of columns had not changed.
  shownColumns_ = 0;
  placeCards();
}

void VpsTab::placeCards() {
  const int width = grid_->width();
  const int columns = gridColumnsFor(width);
  grid_->setProperty("columns", columns);
  // Placing cards can resize the grid, which calls this method again through the event filter.
  // Stopping when the count is unchanged ends that cycle and makes ordinary resizes cheap.
  if (columns == shownColumns_) return;
  shownColumns_ = columns;
  while (QLayoutItem* item = gridLayout_->takeAt(0)) delete item;
  // Cards fill row by row: with two columns, the card at index 4 goes to row 4 / 2 = 2, column 4 %
  // 2 = 0.
  for (int i = 0; i < static_cast<int>(cards_.size()); ++i) gridLayout_->addWidget(cards_[i], i / columns, i % columns);
  // All three possible columns are set, since the layout keeps old stretch factors. Going from
  // three columns to one would otherwise leave width reserved for the two unused ones.
  for (int c = 0; c < 3; ++c) gridLayout_->setColumnStretch(c, c < columns ? 1 : 0);
}

// Builds one card as a snapshot of the strategy and its session. Nothing updates a card
// afterwards; a change of state reaches it by the next render() replacing it. The optional session
// decides between loading and unloading, and its online state between running and stopping.
QWidget* VpsTab::makeCard(const StrategyByMarket& strategy, const std::optional<RunnerSession>& session) {
  const Language l = deps_.language;
  const DateTime t = now();
  const bool online = session && session->isActuallyOnline(t);
  auto* card = new QFrame(grid_);
  card->setObjectName(qs("vpsCard_" + strategy.id()));
  // The selector carries the object name, so the border does not spread to the labels, which are
  // frames too. The name must therefore be set before the sheet is built.
  card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 14px; }")
                          .arg(card->objectName(), online ? QStringLiteral("rgba(34,197,94,0.45)") : QStringLiteral("rgba(156,163,175,0.35)")));
  card->setMinimumHeight(180);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 12);
  const std::string displayName = strategy.name().empty() ? rt::kUnnamedStrategy.str(l) : strategy.name();
  auto* headerRow = new QHBoxLayout;
  auto* name = roleLabel(TextStyle::titleMedium, "vpsCardName", card);
  name->setWordWrap(false);
  name->setText(qs(displayName));
  headerRow->addWidget(name, 1);
  auto* pill = roleLabel(TextStyle::labelSmall, "vpsCardPill", card);
  pill->setWordWrap(false);
  if (!session) {
    pill->setText(qs(rt::kNotInVps.in(l)));
    vpsSetTone(pill, kRunnerNeutral, "neutral");
  } else if (session->status == RunnerStatus::error) {
    pill->setText(qs(rt::kNodeError.in(l)));
    vpsSetTone(pill, kRunnerError, "error");
  } else if (online) {
    pill->setText(qs(rt::kOnline.in(l)));
    vpsSetTone(pill, kRunnerSuccess, "success");
  } else {
    pill->setText(qs(rt::kOffline.in(l)));
    vpsSetTone(pill, kRunnerNeutral, "neutral");
  }
  headerRow->addWidget(pill);
  auto* menuButton = vpsButton("vpsCardMenu", card);
  menuButton->setText(QStringLiteral("⋮"));
  headerRow->addWidget(menuButton);
  column->addLayout(headerRow);

  auto* telemetry = roleLabel(TextStyle::bodySmall, "vpsCardTelemetry", card);
  telemetry->setTextFormat(Qt::RichText);
  if (!session || !online) {
    telemetry->setText(qs(rt::kOffline.in(l)));
    telemetry->setProperty("grade", QString());
  } else {
    // The grade drives both the colour of the dot and the property, so the two cannot drift apart.
    const LatencyGrade grade = latencyGrade(session->latencyMs);
    const char* colour = grade == LatencyGrade::good ? kRunnerSuccess : grade == LatencyGrade::fair ? kRunnerWarning : kRunnerError;
    telemetry->setProperty("grade", QString::fromLatin1(grade == LatencyGrade::good ? "success" : grade == LatencyGrade::fair ? "warning" : "error"));
    // The region is shown when it has text, otherwise the address; with neither, the part is left
    // out below.
    std::string where = session->datacenterRegion && !session->datacenterRegion->empty() ? *session->datacenterRegion
                                                                                           : session->serverIp.value_or("");
    std::transform(where.begin(), where.end(), where.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    QString text = QStringLiteral("<span style=\"color:%1\">●</span> %2ms &nbsp; CPU %3 &nbsp; RAM %4")
                       .arg(QString::fromLatin1(colour))
                       .arg(session->latencyMs)
                       .arg(qs(session->formattedCpu()), qs(session->formattedRam()));
    // The label renders rich text, so the region has to be escaped; otherwise characters such as
    // "<" in it would be read as markup.
    if (!where.empty()) text += QStringLiteral(" &nbsp; ") + qs(where).toHtmlEscaped();
    telemetry->setText(text);
  }
  column->addWidget(telemetry);
  auto* markets = roleLabel(TextStyle::bodySmall, "vpsCardMarkets", card);
  markets->setWordWrap(false);
  const std::string list = vpsJoined(strategy.recommendedMarkets());
  // An empty list of markets is shown as all markets and not as a blank.
  markets->setText(qs(rt::fill(rt::kMarkets, l, {list.empty() ? rt::kAllMarkets.str(l) : list})));
  column->addWidget(markets);
  std::vector<std::string> frames;
  for (Resolution r : strategy.resolutions()) frames.emplace_back(enumName(r));
  auto* timeframes = roleLabel(TextStyle::bodySmall, "vpsCardTimeframes", card);
  timeframes->setText(qs(rt::fill(rt::kTimeframes, l, {vpsJoined(frames)})));
  column->addWidget(timeframes);
  column->addStretch(1);

  // The busy marks are kept per action and strategy. They are set and cleared in loadUnload() and
  // toggleRunStop() under the same keys, so one strategy's pending load does not block the buttons
  // of another card.
  const bool loadBusy = operations_->isActionLoading(kLoadUnloadAction, strategy.id());
  const bool runBusy = operations_->isActionLoading(kRunStopAction, strategy.id());
  // A request can outlast the busy mark's meaning for the user: it says that the runner has not
  // yet carried out the command, and the label shows that in place of run or stop.
  const bool requested = session && operations_->writer().isRequested(session->id);
  auto* controls = new QHBoxLayout;
  auto* left = vpsButton("vpsCardLoadUnload", card, session ? nullptr : kRunnerPrimary);
  left->setText(qs((session ? rt::kUnload : rt::kLoadToVps).in(l)));
  left->setEnabled(!loadBusy);
  left->setProperty("busy", loadBusy);
  auto* right = vpsButton("vpsCardRunStop", card, online ? kRunnerError : kRunnerSuccess, true);
  right->setText(requested ? qs(rt::kRequested.in(l)) : qs((online ? rt::kStop : rt::kRun).in(l)));
  right->setProperty("requested", requested);
  right->setProperty("busy", runBusy);
  right->setEnabled(!runBusy);
  controls->addWidget(left, 4);
  controls->addWidget(right, 5);
  column->addLayout(controls);

  StrategyVpsTarget target{strategy.id(), strategy.name(), std::nullopt};
  // A missing broker stays unset here, and loadUnload() then falls back to its default.
  if (strategy.broker()) target.broker = std::string(enumName(*strategy.broker()));
  // The tab is passed as the screen and not the card, because the callbacks check that the screen
  // still exists. A card may be replaced by any render during the wait, and the outcome would then
  // go unreported.
  connect(left, &QPushButton::clicked, this, [this, session, target] { loadUnload(this, deps_, session, target); });
  connect(right, &QPushButton::clicked, this, [this, session, target] { toggleRunStop(this, deps_, session, target); });
  connect(menuButton, &QPushButton::clicked, this, [this, menuButton, session, target, displayName] {
    // The menu belongs to the tab, so it stays open when the periodic render replaces the card
    // beneath it. Its entries hold copies of the session and target for the same reason.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("vpsCardMenuPopup"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const Language l = deps_.language;
    QAction* deploy = menu->addAction(buttonText(qs(rt::kMenuDeploy.in(l))));
    deploy->setData(QStringLiteral("deploy"));
    connect(deploy, &QAction::triggered, this, [this, target, displayName] {
      if (deps_.openers.deployment) deps_.openers.deployment(window(), {target.strategyId, displayName, target.broker, false});
    });
    // Incidents and the emergency dialog are offered only for a strategy with a session. The
    // emergency entry dereferences the captured session, which this test makes valid.
    if (session) {
      QAction* incidents = menu->addAction(buttonText(qs(rt::kAuditSafetyNet.in(l))));
      incidents->setData(QStringLiteral("incidents"));
      connect(incidents, &QAction::triggered, this, [this, target, displayName] {
        if (deps_.openers.incidents) deps_.openers.incidents(window(), target.strategyId, displayName);
      });
      QAction* emergency = menu->addAction(buttonText(qs(rt::kMenuEmergency.in(l))));
      emergency->setData(QStringLiteral("emergency"));
      connect(emergency, &QAction::triggered, this, [this, session, target, displayName] {
        if (deps_.openers.emergency) deps_.openers.emergency(window(), *session, target.strategyId, displayName);
      });
    }
    menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
  });
  return card;
}

}  // namespace zedevid
