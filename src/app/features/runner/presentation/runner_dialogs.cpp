/*
 * Builds the runner's modal dialogs: a three-way confirmation, choosing a server for a strategy,
 * choosing a strategy for a server, and moving a session to another server. A dialog is assembled
 * on a ModalOverlay, wired to its buttons, opened and returned to the caller, so results arrive
 * later through callbacks. The server work itself goes through the runner operations controller,
 * whose replies may come after the dialog has closed; the handlers therefore hold weak pointers
 * and check them before touching a widget. The server chooser redraws its tiles from the session
 * stream and a small shared state, while the other dialogs build their contents once. Failures
 * appear in a label inside the dialog, and successes close it.
 */
#include "app/features/runner/presentation/runner_dialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/runner/domain/runner_texts.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/telemetry/analytics_service.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

namespace rt = runner_texts;

namespace {

// A null colour leaves the button with its default look, which the Cancel buttons use. Otherwise
// the colour becomes the background when filled is true, or the text and border when it is false.
// Only the filled style has its own grey for the disabled state.
QPushButton* runnerDialogButton(const char* name, const QString& text, const char* colour, bool filled, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(36);
  if (colour != nullptr) {
    // The outlined style contains %1 twice, and a single arg call replaces both, so text and
    // border get the same colour.
    b->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 6px 14px; }"
                                             "QPushButton:disabled { background: #9CA3AF; }")
                                  .arg(QString::fromLatin1(colour))
                            : QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 6px 14px; }")
                                  .arg(QString::fromLatin1(colour)));
  }
  return b;
}

QLabel* runnerDialogLabel(TextStyle style, const char* name, const QString& text, QWidget* parent) {
  auto* label = roleLabel(style, name, parent);
  label->setText(text);
  return label;
}

std::string runnerUnnamed(const std::string& name, Language l) { return name.empty() ? rt::kUnnamedStrategy.str(l) : name; }

// The sessions the window has streamed so far (the dialogs open from screens that listen to them).
std::vector<RunnerSession> runnerCurrentSessions(ProviderContainer& container) {
  const auto value = container.read(userRunnerSessionsStreamProvider);
  // A stream that has no value yet gives an empty list, so callers can't tell "still loading" from
  // "no sessions"; the server chooser shows its empty panel in both cases.
  return value.valueOrNull() ? *value.valueOrNull() : std::vector<RunnerSession>{};
}

}  // namespace

// A strategy without a broker gets a fixed default name, so the controller calls and the tile text
// have a broker to work with.
std::string runnerBrokerOf(const StrategyByMarket& strategy) {
  return strategy.broker() ? std::string(enumName(*strategy.broker())) : std::string("binance");
}

// Calls done when the dialog closes: true for the confirm button, false for Cancel, and an empty
// optional when it was closed without either. The running count is used only in the stopServer
// text.
ModalOverlay* askRunnerConfirmation(QWidget* host, Language l, RunnerConfirmation kind, const std::string& name, int running,
                                    std::function<void(std::optional<bool>)> done) {
  auto* dialog = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 460);
  dialog->setObjectName(QStringLiteral("runnerConfirmDialog"));
  dialog->setProperty("kind", static_cast<int>(kind));
  // Shared by both button handlers and the close handler. It starts empty, and that is how a close
  // without a button press is told apart from Cancel.
  auto answer = std::make_shared<std::optional<bool>>();
  auto callback = std::make_shared<std::function<void(std::optional<bool>)>>(std::move(done));
  dialog->setOnClosed([answer, callback] {
    if (*callback) (*callback)(*answer);
  });
  QWidget* panel = dialog->panel();
  QString title, body, confirm;
  switch (kind) {
    case RunnerConfirmation::stopStrategy:
      title = qs(rt::kStopTitle.in(l));
      body = qs(rt::fill(rt::kStopBody, l, {name}));
      confirm = qs(rt::kStopConfirm.in(l));
      break;
    case RunnerConfirmation::unloadStrategy:
      title = qs(rt::kUnloadTitle.in(l));
      body = qs(rt::fill(rt::kUnloadBody, l, {name}));
      confirm = qs(rt::kUnload.in(l));
      break;
    case RunnerConfirmation::stopServer:
      title = qs(rt::kStopAllTitle.in(l));
      // The order of the values matters and differs from the other two cases: the count comes
      // first, then the name. With running 3 and name "alpha" the text is filled from "3" and
      // "alpha".
      body = qs(rt::fill(rt::kStopAllBody, l, {std::to_string(running), name}));
      confirm = qs(rt::kStopVps.in(l));
      break;
  }
  dialog->content()->addWidget(runnerDialogLabel(TextStyle::titleLarge, "runnerConfirmTitle", title, panel));
  auto* text = runnerDialogLabel(TextStyle::bodyMedium, "runnerConfirmBody", body, panel);
  // Stopping the whole server affects every strategy on it, so its text alone is set in a tinted,
  // bordered box.
  if (kind == RunnerConfirmation::stopServer) {
    text->setStyleSheet(QStringLiteral("QLabel { background: rgba(239,68,68,0.08); border: 1px solid %1; border-radius: 8px; padding: 10px; }")
                            .arg(QString::fromLatin1(kRunnerError)));
  }
  dialog->content()->addWidget(text);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = runnerDialogButton("runnerConfirmCancel", qs(rt::kCancel.in(l)), nullptr, false, panel);
  auto* ok = runnerDialogButton("runnerConfirmOk", confirm, kRunnerError, true, panel);
  row->addWidget(cancel);
  row->addWidget(ok);
  dialog->content()->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, answer] {
    *answer = false;
    // The answer has to be written before this call, because the close handler reads it. In the
    // other order the caller would get an empty answer instead of false.
    dialog->dismiss();
  });
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, answer] {
    *answer = true;
    dialog->dismiss();
  });
  dialog->open();
  return dialog;
}

// The node selection dialog: one tile per server that passes the search, the auto-start box, the
// way to a new server. Rebuilt on every change of the sessions and of its own state.
namespace {

// What the chooser must remember between redraws, since the tiles themselves are thrown away each
// time. It is held by shared pointer because the widget handlers, the stream listener and pending
// deployments all use it.
struct SelectNodeState {
  // Key of the server a deployment is running for; empty when none is pending.
  std::optional<std::string> deployingKey;
  // Must agree with the initial tick of the auto-start box, which is set before its signal is
  // connected and so doesn't reach this field.
  bool autoStart = true;
  std::string query;
  Subscription sessions;
};

// Declared ahead because the two functions need each other: a tile's button calls deployToNode,
// which redraws the tiles.
void renderSelectNode(QPointer<ModalOverlay> dialog, RunnerScreenDeps deps, StrategyByMarket strategy,
                      std::shared_ptr<SelectNodeState> state, QWidget* list, QLineEdit* search);

// Marks the server as busy, redraws, then starts the deployment. Success closes the dialog and
// shows a message on its parent; failure redraws the tiles and shows the error. The arguments are
// taken by value, so they don't depend on the clicked tile, which the redraw discards.
void deployToNode(QPointer<ModalOverlay> dialog, RunnerScreenDeps deps, StrategyByMarket strategy,
                  std::shared_ptr<SelectNodeState> state, QWidget* list, QLineEdit* search, VpsNode node) {
  auto operations = deps.container->read(runnerOperationsControllerProvider);
  // Set before the redraw, so that the new tile for this server comes up with a disabled button
  // and an ellipsis.
  state->deployingKey = node.key;
  renderSelectNode(dialog, deps, strategy, state, list, search);
  // Fetched while the dialog is still open, because the success message appears after it has been
  // dismissed and needs a widget to belong to.
  QPointer<QWidget> host = dialog ? dialog->parentWidget() : nullptr;
  operations->deployStrategyToNode(
      state->autoStart, runnerBrokerOf(strategy), node, strategy.id(),
      [dialog, deps, strategy, state, list, search, host](Outcome<RunnerSession> done) {
        // Cleared before the redraw further down; otherwise the button would stay disabled after a
        // failure and the user couldn't try again.
        state->deployingKey.reset();
        // Two checks are needed: the dialog object may be destroyed, or it may still exist but
        // already be dismissed. In both cases the result is dropped without a message.
        if (!dialog || dialog->dismissed()) return;
        if (done) {
          dialog->dismiss();
          showRunnerMessage(host, qs(rt::kLoaded.in(deps.language)), RunnerMessageRole::success);
          return;
        }
        renderSelectNode(dialog, deps, strategy, state, list, search);
        // The error label sits outside the tile list, so the redraw just before doesn't remove it.
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("selectNodeError"));
        if (error) {
          error->setText(qs(getExceptionString(done.error(), deps.language)));
          error->show();
        }
      });
}

// Empties the tile list and fills it again from the current sessions, the search text and the
// pending deployment. Typing, stream updates and deployments all come through here, so the tiles
// have a single source.
void renderSelectNode(QPointer<ModalOverlay> dialog, RunnerScreenDeps deps, StrategyByMarket strategy,
                      std::shared_ptr<SelectNodeState> state, QWidget* list, QLineEdit* search) {
  // This has to come first: list and search are plain pointers to widgets inside the dialog and
  // are valid only as long as it exists.
  if (!dialog) return;
  const Language l = deps.language;
  const auto nodes = groupVpsNodes(runnerCurrentSessions(*deps.container));
  // Taken once, so that all tiles judge online state and active strategies at the same moment.
  const DateTime now = deps.container->read(runnerOperationsControllerProvider)->clock().now();
  // The field appears from three servers on: with 2 it is hidden, with 3 it is shown. The count is
  // taken before filtering, so a search that leaves one match doesn't hide the field being typed
  // in.
  search->setVisible(nodes.size() >= 3);
  // The cast relies on showVpsSelectNodeDialog giving the list a vertical box layout; another
  // layout type there would break this line.
  auto* layout = static_cast<QVBoxLayout*>(list->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Gone from lookups at once; deleted once the event that rebuilt it has run.
      w->hide();
      w->setObjectName(QString());
      w->deleteLater();
    }
    // takeAt hands the item over to the caller, so it is deleted here. The trailing stretch has no
    // widget and needs nothing more than this.
    delete item;
  }
  // These lookups aren't checked for null, so the three widgets must exist under exactly these
  // names before the first redraw. Visibility depends on the unfiltered servers: a search without
  // matches shows an empty list, not the "no servers" panel.
  dialog->findChild<QWidget*>(QStringLiteral("selectNodeEmpty"))->setVisible(nodes.empty());
  dialog->findChild<QWidget*>(QStringLiteral("selectNodeListBox"))->setVisible(!nodes.empty());
  dialog->findChild<QWidget*>(QStringLiteral("selectNodeAutoStart"))->setVisible(!nodes.empty());
  for (const VpsNode& node : searchVpsNodes(nodes, state->query)) {
    // True if any session on this server belongs to the strategy, whatever state that session is
    // in. Such a tile is highlighted and can't be deployed to again.
    const bool current = std::any_of(node.sessions.begin(), node.sessions.end(),
                                     [&](const RunnerSession& s) { return s.strategyId == strategy.id(); });
    auto* tile = new QFrame(list);
    tile->setObjectName(qs("selectNodeTile_" + node.key));
    tile->setProperty("currentHost", current);
    tile->setStyleSheet(current ? QStringLiteral("QFrame { background: rgba(99,102,241,0.10); border-radius: 10px; }")
                                : QStringLiteral("QFrame { border: 1px solid rgba(156,163,175,0.3); border-radius: 10px; }"));
    auto* row = new QHBoxLayout(tile);
    auto* dot = new QLabel(tile);
    dot->setObjectName(QStringLiteral("selectNodeDot"));
    dot->setFixedSize(10, 10);
    const bool online = node.isOnline(now);
    dot->setProperty("online", online);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(QString::fromLatin1(online ? kRunnerSuccess : kRunnerWarning)));
    row->addWidget(dot);
    auto* column = new QVBoxLayout;
    auto* name = runnerDialogLabel(TextStyle::titleSmall, "selectNodeName", qs(node.name), tile);
    column->addWidget(name);
    if (current) column->addWidget(runnerDialogLabel(TextStyle::badgePrimary, "selectNodeCurrent", qs(rt::kCurrentHost.in(l)), tile));
    // A server without an address shows the cloud text instead, and one without a region shows
    // "auto".
    std::string line = rt::fill(rt::kNodeLine, l,
                                {node.serverIp.value_or(rt::kCloud.str(l)), node.datacenterRegion.value_or("auto"),
                                 std::to_string(node.activeStrategiesCount(now))});
    // Latency below 1 and a processor load of zero are left out of the line instead of being shown
    // as measurements.
    if (node.latencyMs() >= 1) line += "   " + std::to_string(node.latencyMs()) + "ms";
    // Adding 0.5 before cutting off the fraction rounds to the nearest whole number: 12.5 becomes
    // 13 and 12.4 becomes 12. A load of 0.3 passes the check and is shown as 0%.
    if (node.cpuPercent() > 0) line += "   " + std::to_string(static_cast<long long>(node.cpuPercent() + 0.5)) + "%";
    column->addWidget(runnerDialogLabel(TextStyle::bodySmall, "selectNodeLine", qs(line), tile));
    row->addLayout(column, 1);
    // Comparing an empty optional with a string gives false, so no tile counts as deploying while
    // nothing is pending.
    const bool deploying = state->deployingKey == node.key;
    auto* button = runnerDialogButton("selectNodeDeploy", qs(current ? rt::kVpsLoaded.in(l) : rt::kDeployHere.in(l)), kRunnerPrimary,
                                true, tile);
    // Replaces the shared name given above with one per server, so a single button can be looked
    // up: key "n1" gives "deployHere_n1".
    button->setObjectName(qs("deployHere_" + node.key));
    button->setEnabled(!deploying && !current);
    if (deploying) button->setText(QStringLiteral("…"));
    // The tile is the context object, so the connection ends when the tile is deleted. The node is
    // copied into the handler because the loop variable is gone by the time of a click.
    QObject::connect(button, &QPushButton::clicked, tile, [dialog, deps, strategy, state, list, search, node] {
      deployToNode(dialog, deps, strategy, state, list, search, node);
    });
    row->addWidget(button);
    layout->addWidget(tile);
  }
  layout->addStretch(1);
}

}  // namespace

// Creates the fixed widgets first, then the handlers and the stream listener, and fills the tiles
// just before opening. Returns the open dialog; a deployment's result is reported inside it or on
// the host, not to the caller.
ModalOverlay* showVpsSelectNodeDialog(QWidget* host, const RunnerScreenDeps& deps, const StrategyByMarket& strategy) {
  const Language l = deps.language;
  auto* dialog = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 480);
  dialog->setObjectName(QStringLiteral("vpsSelectNodeDialog"));
  QWidget* panel = dialog->panel();
  auto state = std::make_shared<SelectNodeState>();
  dialog->content()->addWidget(runnerDialogLabel(TextStyle::titleLarge, "selectNodeTitle", qs(rt::kSelectTitle.in(l)), panel));
  dialog->content()->addWidget(
      runnerDialogLabel(TextStyle::bodyMedium, "selectNodePrompt", qs(rt::fill(rt::kSelectPrompt, l, {runnerUnnamed(strategy.name(), l)})), panel));
  auto* search = new QLineEdit(panel);
  search->setObjectName(QStringLiteral("selectNodeSearch"));
  search->setPlaceholderText(qs(rt::kSelectSearch.in(l)));
  dialog->content()->addWidget(search);
  auto* empty = new QFrame(panel);
  empty->setObjectName(QStringLiteral("selectNodeEmpty"));
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addWidget(runnerDialogLabel(TextStyle::titleMedium, "noNodesTitle", qs(rt::kNoNodesTitle.in(l)), empty));
  emptyColumn->addWidget(runnerDialogLabel(TextStyle::bodySmall, "noNodesText", qs(rt::kNoNodesText.in(l)), empty));
  dialog->content()->addWidget(empty);
  auto* box = new QScrollArea(panel);
  box->setObjectName(QStringLiteral("selectNodeListBox"));
  box->setWidgetResizable(true);
  box->setFrameShape(QFrame::NoFrame);
  // Caps the tile area so that a long server list scrolls instead of stretching the dialog.
  box->setMaximumHeight(280);
  auto* list = new QWidget(box);
  list->setObjectName(QStringLiteral("selectNodeList"));
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(8);
  box->setWidget(list);
  dialog->content()->addWidget(box);
  auto* autoStart = new QCheckBox(qs(rt::kAutoStart.in(l)), panel);
  autoStart->setObjectName(QStringLiteral("selectNodeAutoStart"));
  autoStart->setChecked(true);
  dialog->content()->addWidget(autoStart);
  auto* error = runnerDialogLabel(TextStyle::errorText, "selectNodeError", QString(), panel);
  error->hide();
  dialog->content()->addWidget(error);
  auto* deployNew = runnerDialogButton("selectNodeDeployNew", qs(rt::kDeployNewServer.in(l)), kRunnerPrimary, false, panel);
  dialog->content()->addWidget(deployNew);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = runnerDialogButton("selectNodeCancel", qs(rt::kCancel.in(l)), nullptr, false, panel);
  row->addWidget(cancel);
  dialog->content()->addLayout(row);

  // The stream listener and pending deployments can run after the dialog is destroyed; this
  // pointer then reads as null and the redraw returns at once.
  QPointer<ModalOverlay> shown(dialog);
  QObject::connect(search, &QLineEdit::textChanged, dialog, [shown, deps, strategy, state, list, search](const QString& text) {
    state->query = toStd(text);
    renderSelectNode(shown, deps, strategy, state, list, search);
  });
  // Just stored here; deployToNode reads it at the moment of the click, so the latest choice
  // counts.
  QObject::connect(autoStart, &QCheckBox::toggled, dialog, [state](bool on) { state->autoStart = on; });
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
  QPointer<QWidget> hostPtr(host);
  // Closes this dialog before opening the deployment one on the same host. If no opener was
  // supplied, or the host is gone, the button merely closes the dialog.
  QObject::connect(deployNew, &QPushButton::clicked, dialog, [dialog, deps, strategy, hostPtr] {
    dialog->dismiss();
    if (deps.openers.deployment && hostPtr) {
      deps.openers.deployment(hostPtr, {strategy.id(), strategy.name(),
                                        strategy.broker() ? std::optional<std::string>(std::string(enumName(*strategy.broker())))
                                                          : std::nullopt,
                                        true});
    }
  });
  // Both values handed to the listener are ignored, because the redraw reads the current sessions
  // itself.
  state->sessions = deps.container->listen(
      userRunnerSessionsStreamProvider,
      [shown, deps, strategy, state, list, search](const AsyncValue<std::vector<RunnerSession>>*,
                                                    const AsyncValue<std::vector<RunnerSession>>&) {
        renderSelectNode(shown, deps, strategy, state, list, search);
      });
  // The state owns the subscription and the listener captures the state, so the subscription is
  // replaced on close instead of waiting for the state to be destroyed.
  dialog->setOnClosed([state] { state->sessions = Subscription(); });
  renderSelectNode(shown, deps, strategy, state, list, search);
  dialog->open();
  return dialog;
}

// The counterpart of the server chooser: the server is fixed and the user picks a strategy. The
// caller decides which candidates are offered, and the tiles are built once and don't follow the
// session stream. An empty list shows the "all loaded" text instead.
ModalOverlay* showVpsLoadStrategyDialog(QWidget* host, const RunnerScreenDeps& deps, const VpsNode& node,
                                        std::vector<StrategyByMarket> candidates) {
  const Language l = deps.language;
  auto* dialog = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 480);
  dialog->setObjectName(QStringLiteral("vpsLoadStrategyDialog"));
  QWidget* panel = dialog->panel();
  dialog->content()->addWidget(runnerDialogLabel(TextStyle::titleLarge, "loadStrategyTitle", qs(rt::fill(rt::kLoadStrategyTo, l, {node.name})), panel));
  dialog->content()->addWidget(runnerDialogLabel(TextStyle::bodyMedium, "loadStrategyPrompt", qs(rt::fill(rt::kLoadPrompt, l, {node.name})), panel));
  // Created before the tiles because their handlers capture it, but added to the layout after them
  // so that it appears below the list.
  auto* error = runnerDialogLabel(TextStyle::errorText, "loadStrategyError", QString(), panel);
  error->hide();
  if (candidates.empty()) {
    auto* all = runnerDialogLabel(TextStyle::bodyMedium, "loadStrategyAllLoaded", qs(rt::kAllLoaded.in(l)), panel);
    all->setAlignment(Qt::AlignCenter);
    dialog->content()->addWidget(all);
  } else {
    auto* box = new QScrollArea(panel);
    box->setObjectName(QStringLiteral("loadStrategyListBox"));
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setMaximumHeight(320);
    auto* list = new QWidget(box);
    list->setObjectName(QStringLiteral("loadStrategyList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QPointer<ModalOverlay> shown(dialog);
    QPointer<QWidget> hostPtr(host);
    auto buttons = std::make_shared<std::vector<QPointer<QPushButton>>>();
    for (const StrategyByMarket& s : candidates) {
      auto* tile = new QFrame(list);
      tile->setObjectName(qs("loadStrategyTile_" + s.id()));
      auto* row = new QHBoxLayout(tile);
      auto* texts = new QVBoxLayout;
      texts->addWidget(runnerDialogLabel(TextStyle::titleSmall, "loadStrategyName", qs(runnerUnnamed(s.name(), l)), tile));
      std::string markets;
      // The separator is added only once something is already there: "A" and "B" give "A, B", and
      // no markets give an empty string.
      for (const auto& m : s.recommendedMarkets()) markets += (markets.empty() ? "" : ", ") + m;
      // Upper case is for display only; the load request below sends the name unchanged.
      QString broker = qs(runnerBrokerOf(s)).toUpper();
      texts->addWidget(runnerDialogLabel(TextStyle::bodySmall, "loadStrategyLine", broker + QStringLiteral(" • ") + qs(markets), tile));
      row->addLayout(texts, 1);
      auto* load = runnerDialogButton("loadStrategyButton", qs(rt::kLoadToVps.in(l)), kRunnerPrimary, true, tile);
      load->setObjectName(qs("loadToVps_" + s.id()));
      buttons->push_back(load);
      row->addWidget(load);
      QPointer<QPushButton> me(load);
      QObject::connect(load, &QPushButton::clicked, tile, [shown, hostPtr, deps, node, s, me, error] {
        // Prevents a second request for the same strategy while the first is pending. It is
        // enabled again only on failure, as success closes the dialog.
        if (me) me->setEnabled(false);
        error->hide();
        deps.container->read(runnerOperationsControllerProvider)
            ->loadStrategyToVpsNode(runnerBrokerOf(s), node, s.id(), [shown, hostPtr, deps, me, error](Outcome<RunnerSession> done) {
              // Must precede any use of the error label, a plain pointer to a child of the dialog.
              // If the user has closed the dialog meanwhile, neither success nor failure is
              // reported.
              if (!shown || shown->dismissed()) return;
              if (done) {
                shown->dismiss();
                showRunnerMessage(hostPtr, qs(rt::kLoaded.in(deps.language)), RunnerMessageRole::success);
                return;
              }
              if (me) me->setEnabled(true);
              error->setText(qs(getExceptionString(done.error(), deps.language)));
              error->show();
            });
      });
      column->addWidget(tile);
    }
    column->addStretch(1);
    box->setWidget(list);
    dialog->content()->addWidget(box);
  }
  dialog->content()->addWidget(error);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = runnerDialogButton("loadStrategyCancel", qs(rt::kCancel.in(l)), nullptr, false, panel);
  row->addWidget(cancel);
  dialog->content()->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
  dialog->open();
  return dialog;
}

// Calls done with true once the session has moved and with false on Cancel. Unlike
// askRunnerConfirmation, it doesn't call done at all if the dialog is closed any other way, even
// if a running migration later succeeds.
ModalOverlay* showVpsMigrationDialog(QWidget* host, const RunnerScreenDeps& deps, const RunnerSession& session,
                                     std::function<void(bool)> done) {
  const Language l = deps.language;
  auto* dialog = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 520);
  dialog->setObjectName(QStringLiteral("vpsMigrationDialog"));
  QWidget* panel = dialog->panel();
  auto answer = std::make_shared<std::optional<bool>>();
  auto callback = std::make_shared<std::function<void(bool)>>(std::move(done));
  dialog->setOnClosed([answer, callback] {
    // The first star on answer reaches the shared optional, the second its value; the check makes
    // sure there is one before it is read.
    if (*callback && *answer) (*callback)(**answer);
  });
  dialog->content()->addWidget(runnerDialogLabel(TextStyle::titleLarge, "migrationTitle", qs(rt::kMigrateTitle.in(l)), panel));
  dialog->content()->addWidget(runnerDialogLabel(TextStyle::bodySmall, "migrationSubtitle", qs(rt::kMigrateSubtitle.in(l)), panel));
  dialog->content()->addWidget(runnerDialogLabel(TextStyle::bodyMedium, "migrationText", qs(rt::kMigrateText.in(l)), panel));
  // An empty instance id counts the same as a missing one. Without an id there is no old cloud
  // server to offer for removal, so the box is left out and the token pointer stays null.
  const bool cloudServer = session.cloudInstanceId && !session.cloudInstanceId->empty();
  auto destroy = std::make_shared<bool>(true);
  QLineEdit* token = nullptr;
  if (cloudServer) {
    auto* frame = new QFrame(panel);
    frame->setObjectName(QStringLiteral("migrationDestroyBox"));
    auto* column = new QVBoxLayout(frame);
    auto* sw = new QCheckBox(qs(rt::kDestroyOld.in(l)), frame);
    sw->setObjectName(QStringLiteral("migrationDestroy"));
    sw->setChecked(true);
    column->addWidget(sw);
    column->addWidget(runnerDialogLabel(TextStyle::bodySmall, "migrationDestroyText", qs(rt::kDestroyOldText.in(l)), frame));
    column->addWidget(runnerDialogLabel(TextStyle::labelMedium, "migrationTokenLabel", qs(rt::kOldToken.in(l)), frame));
    token = new QLineEdit(frame);
    token->setObjectName(QStringLiteral("migrationToken"));
    token->setEchoMode(QLineEdit::Password);
    token->setPlaceholderText(qs(rt::kOldTokenHint.in(l)));
    column->addWidget(token);
    // Unticking the box hides the token field and its label but keeps the typed text, which
    // reappears when the box is ticked again.
    QObject::connect(sw, &QCheckBox::toggled, frame, [destroy, token, frame](bool on) {
      *destroy = on;
      token->setVisible(on);
      frame->findChild<QLabel*>(QStringLiteral("migrationTokenLabel"))->setVisible(on);
    });
    dialog->content()->addWidget(frame);
  }
  auto* error = runnerDialogLabel(TextStyle::errorText, "migrationError", QString(), panel);
  error->hide();
  dialog->content()->addWidget(error);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = runnerDialogButton("migrationCancel", qs(rt::kCancel.in(l)), nullptr, false, panel);
  auto* confirm = runnerDialogButton("migrationConfirm", qs(rt::kConfirmMigration.in(l)), kRunnerPrimary, true, panel);
  row->addWidget(cancel);
  row->addWidget(confirm);
  dialog->content()->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, answer] {
    *answer = false;
    dialog->dismiss();
  });
  QPointer<ModalOverlay> shown(dialog);
  QPointer<QWidget> hostPtr(host);
  QObject::connect(confirm, &QPushButton::clicked, dialog, [shown, hostPtr, deps, session, destroy, token, error, cancel, confirm, answer] {
    error->hide();
    // Both buttons are locked while the migration runs, so it can't be started twice or answered
    // with Cancel halfway through.
    cancel->setEnabled(false);
    confirm->setEnabled(false);
    // The token is passed on only when the field exists and removal is still ticked. One that was
    // typed before unticking is replaced by an empty string.
    const std::string typed = token != nullptr && *destroy ? toStd(token->text()) : std::string();
    deps.container->read(runnerOperationsControllerProvider)
        ->executeFullSessionMigration(*destroy, typed, session, [shown, hostPtr, deps, session, error, cancel, confirm, answer](RunnerMigrationResult result) {
          // Logged before the check on the dialog, so the outcome is recorded even if the user has
          // closed it. The provider may give null, in which case logging is skipped.
          if (AnalyticsService* analytics = deps.container->read(strategyAnalyticsProvider)) {
            UserActionDetails details;
            details.status = result.moved ? UserActionStatus::success : UserActionStatus::failed;
            details.metadata = Json{{"session_id", session.id}, {"cloud_provider", session.cloudProvider}};
            // Whether the old server was destroyed is recorded only for a completed move; a failed
            // one carries the error text instead, or an empty string if there is none.
            if (result.moved) {
              details.metadata["destroyed_old_instance"] = result.oldServerDestroyed;
            } else {
              details.errorDetails = Json{{"error", result.errorMessage.value_or("")}};
            }
            analytics->logUserAction("runner_migration_started", AnalyticsFeature::runner, std::move(details));
          }
          if (!shown || shown->dismissed()) return;
          const Language l = deps.language;
          // Unlocked before the result is examined, so that after a failure the user can correct
          // the token and retry, or cancel.
          cancel->setEnabled(true);
          confirm->setEnabled(true);
          if (!result.moved) {
            error->setText(qs(rt::fill(rt::kMigrationError, l, {getExceptionStringOfText(result.errorMessage.value_or(""), l)})));
            error->show();
            return;
          }
          *answer = true;
          // The close handler picks up the answer set just before, which is how the caller learns
          // of the move.
          shown->dismiss();
          // The record moved; an old server the host would not destroy is named, never passed off as gone.
          if (result.errorMessage) showRunnerMessage(hostPtr, qs(*result.errorMessage), RunnerMessageRole::warning);
        });
  });
  dialog->open();
  return dialog;
}

}  // namespace zedevid
