/*
 * Fills the two panes beside the chart from workspace state. Each pane has a follow step that
 * takes the latest state, closes and reopens provider subscriptions when the market changes, and
 * lets their callbacks redraw it. In the builder pane those callbacks go through one pure choice
 * of content, and an editor is kept only while its strategy id and engine both stay the same.
 * Engines are borrowed by the editor, so an editor has to go before the engine it works on. The
 * assistant pane matches the active strategy id against the separately loaded strategy before
 * using it, since the two arrive through different subscriptions.
 */
#include "app/features/workspace/presentation/workspace_side_panels.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "app/features/strategy_editor/application/shared_engine_editor.h"
#include "app/features/workspace/domain/workspace_texts.h"
#include "app/core/widgets/app_theme.h"
#include "app/features/workspace/domain/ai_strategy_json.h"
#include "app/features/workspace/domain/workspace_panel_texts.h"
#include "domain/core/enum_traits.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace wsc = workspace_texts;
namespace wpn = workspace_panel_texts;

// Pure decision without side effects, so it can be asked again after every change. A market
// outranks the route: with an epic set and nothing loaded yet the answer is loading, even if the
// route names a strategy.
BuilderPaneChoice chooseBuilderPane(const std::optional<std::string>& epic, const std::optional<StrategyByMarket>& attached,
                                    const std::optional<std::string>& routeStrategyId) {
  if (!epic) {
    if (!routeStrategyId) return {};
    return {BuilderPaneContent::editor, *routeStrategyId};
  }
  // No value yet is different from a loaded value that says there is no strategy; mixing them up
  // would flash the empty state during each load.
  if (!attached) return {BuilderPaneContent::loading, {}};
  // Both the id "none" and an empty id mean the market has no strategy, so neither may reach the
  // editor factory.
  if (attached->id() == "none" || attached->id().empty()) return {BuilderPaneContent::noStrategyAttached, {}};
  return {BuilderPaneContent::editor, attached->id()};
}

StrategyBuilderWrapper::StrategyBuilderWrapper(ProviderContainer& container, StrategyEditorFactory editor,
                                               std::optional<std::string> routeStrategyId, QWidget* parent)
    : QWidget(parent), container_(container), makeEditor_(std::move(editor)), routeStrategyId_(std::move(routeStrategyId)) {
  setObjectName(QStringLiteral("strategyBuilderWrapper"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_);
  none_ = roleLabel(TextStyle::bodyMedium, "builderNoStrategy", stack_);
  none_->setAlignment(Qt::AlignCenter);
  stack_->addWidget(none_);
  empty_ = new QWidget(stack_);
  empty_->setObjectName(QStringLiteral("builderEmptyState"));
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setContentsMargins(24, 24, 24, 24);
  emptyColumn->addStretch(1);
  emptyTitle_ = roleLabel(TextStyle::titleMedium, "builderEmptyTitle", empty_);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyText_ = roleLabel(TextStyle::bodyMedium, "builderEmptyText", empty_);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  emptyIcon_ = new QLabel(empty_);
  emptyIcon_->setObjectName(QStringLiteral("builderEmptyIcon"));
  emptyIcon_->setAlignment(Qt::AlignCenter);
  create_ = primaryButton("builderCreateStrategy", empty_);
  // The callback is looked up at the click, so it may be set after construction; until then the
  // button does nothing.
  connect(create_, &QPushButton::clicked, this, [this] {
    if (createNewStrategy_) createNewStrategy_();
  });
  emptyColumn->addWidget(emptyIcon_);
  emptyColumn->addWidget(emptyTitle_);
  emptyColumn->addWidget(emptyText_);
  emptyColumn->addSpacing(12);
  emptyColumn->addWidget(create_, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);
  stack_->addWidget(empty_);
  loading_ = new QWidget(stack_);
  loading_->setObjectName(QStringLiteral("builderLoading"));
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(new BusyRing(QColor(0x8b, 0x5c, 0xf6), loading_, 32), 0, Qt::AlignHCenter);
  loadingColumn->addStretch(1);
  stack_->addWidget(loading_);
  texts();
}

// Subscriptions close first so that no provider callback can reach a pane that is half destroyed.
// The editor is deleted here directly, because leaving it to the QWidget base would destroy it
// after the members, including the engine it uses.
StrategyBuilderWrapper::~StrategyBuilderWrapper() {
  strategy_.close();
  chartEngine_.close();
  offline_.close();
  shownToken_.reset();
  // The editor works on the bundle's engine: it goes first.
  delete editor_;
  editor_ = nullptr;
  bundle_.reset();
}

// Takes the editor out of use at once but destroys it from the event loop. The fields are cleared
// straight away, so a new editor can be made in the same call while the old one is still waiting
// to go.
void StrategyBuilderWrapper::dropEditor() {
  if (editor_ == nullptr) return;
  // Later: the change may come from inside the editor. An offline engine it works on stays until it
  // is gone.
  stack_->removeWidget(editor_);
  // Removing a widget from the stack leaves it a child of the stack, so it must be hidden by hand
  // or it could stay visible until it is deleted.
  editor_->hide();
  // Only an editor on the offline engine needs this. The lambda does nothing when called; its
  // captured pointer is the point, as it keeps the bundle alive until the connection goes with the
  // editor. A chart engine belongs to its owner and is not held.
  if (bundle_ && editorEngine_ == &bundle_->controller()) {
    std::shared_ptr<OfflineTradeBundle> kept = bundle_;
    connect(editor_, &QObject::destroyed, [kept] {});
  }
  // Has to happen now and not at deletion: a chart engine is not kept alive here, so the waiting
  // editor must not hold on to it.
  if (auto* forge = dynamic_cast<SharedEngineEditor*>(editor_)) forge->releaseEngine();
  editor_->deleteLater();
  editor_ = nullptr;
  editorId_.clear();
  editorEngine_ = nullptr;
}

// Drops the editor first if it works on this bundle, since dropEditor needs bundle_ still set to
// pass on its share. An editor on the chart's engine is left alone.
void StrategyBuilderWrapper::releaseBundle() {
  if (editor_ != nullptr && bundle_ && editorEngine_ == &bundle_->controller()) dropEditor();
  bundle_.reset();
}

// Clearing offlineId_ along with the subscription matters: followOffline returns early on an equal
// id and would otherwise never listen again. The pane is not redrawn here; the next follow shows
// the new id.
void StrategyBuilderWrapper::setRouteStrategyId(std::optional<std::string> strategyId) {
  if (strategyId == routeStrategyId_) return;
  routeStrategyId_ = std::move(strategyId);
  offline_.close();
  offlineId_.clear();
  releaseBundle();
}

// May be called on each state change: subscriptions are reopened only when the market differs or
// none is active, and the last show leaves a matching editor in place.
void StrategyBuilderWrapper::follow(const BrokerWorkspaceState& state) {
  const bool shown = state.isStrategyBuilderVisible || state.isStrategyViewVisible;
  setVisible(shown);
  workspaceBroker_ = state.broker;
  chartResolution_ = state.activeResolution;
  // The view is the strategy without its editing; switching between the two builds the editor anew.
  const bool readOnly = state.isStrategyViewVisible && !state.isStrategyBuilderVisible;
  // readOnly is handed to the factory only at creation, so an existing editor cannot change mode.
  if (readOnly != readOnly_) dropEditor();
  readOnly_ = readOnly;
  const std::optional<std::string> epic =
      state.activeMarket ? std::optional<std::string>(state.activeMarket->epic()) : std::nullopt;
  // Forgetting epic_ and attached_ makes the next opening look like a change of market, which
  // opens the subscriptions again.
  if (!shown) {
    // The editor and the offline engine go with the pane; so does what a late save would say.
    shown_ = false;
    shownToken_.reset();
    strategy_.close();
    chartEngine_.close();
    chartEngineValue_ = nullptr;
    offline_.close();
    offlineId_.clear();
    epic_.reset();
    attached_.reset();
    // The default choice is noStrategySelected, which drops the editor whatever engine it used;
    // the bundle is released only after that.
    show({});
    releaseBundle();
    return;
  }
  // One token for each opening. Closing and reopening makes a new one, so a save begun in the
  // earlier opening still finds its own token expired.
  if (!shown_) {
    shown_ = true;
    shownToken_ = std::make_shared<int>(0);
  }
  // The second half of the test reopens the subscriptions for an unchanged market whose strategy
  // subscription is no longer active.
  if (epic != epic_ || (epic && !strategy_.active())) {
    strategy_.close();
    chartEngine_.close();
    chartEngineValue_ = nullptr;
    epic_ = epic;
    attached_.reset();
    if (epic) {
      // With a chart the editor works on the chart's engine: one offline engine is not needed.
      offline_.close();
      offlineId_.clear();
      releaseBundle();
      // Listened to before the strategy, so that the engine is normally known when the strategy id
      // arrives and the editor can be made at once. A null engine shows the loading ring.
      chartEngine_ = container_.listen(
          activeChartTradeControllerProvider,
          [this](TradeController* const*, TradeController* const& next) {
            chartEngineValue_ = next;
            show(chooseBuilderPane(epic_, attached_, routeStrategyId_));
          },
          true);
      strategy_ = container_.listen(
          activeStrategyByMarketProvider(*epic),
          [this](const AsyncValue<StrategyByMarket>*, const AsyncValue<StrategyByMarket>& next) {
            // A reload keeps the strategy it had until the new value comes.
            if (const StrategyByMarket* value = next.valueOrNull()) attached_ = *value;
            show(chooseBuilderPane(epic_, attached_, routeStrategyId_));
          },
          true);
    }
  }
  // Needed without a market, where neither subscription above is opened and nothing else would
  // show the route's strategy. With one it repeats the same choice harmlessly.
  show(chooseBuilderPane(epic_, attached_, routeStrategyId_));
}

// Starts loading the route's strategy for offline work, once per id.
void StrategyBuilderWrapper::followOffline(const std::string& strategyId) {
  // Set before listening: the first value comes at once and shows the pane again.
  if (offlineId_ == strategyId) return;
  offline_.close();
  offlineId_ = strategyId;
  offline_ = container_.listen(
      offlineStrategyInitProvider(strategyId),
      [this](const AsyncValue<OfflineStrategyInit>*, const AsyncValue<OfflineStrategyInit>& next) {
        // The engine is built or refreshed before the pane is shown, because show looks for it in
        // bundle_. While loading or on an error there is no value and the existing bundle stays.
        if (const OfflineStrategyInit* init = next.valueOrNull()) initOffline(*init);
        show(chooseBuilderPane(epic_, attached_, routeStrategyId_));
      },
      true);
}

// Exceptions stop here and are logged. If building a new engine throws, the old one is already
// released, so bundle_ is empty and the pane stays on the loading ring.
void StrategyBuilderWrapper::initOffline(const OfflineStrategyInit& init) {
  try {
    // The same strategy again: the engine and its listeners stay.
    if (bundle_ && bundle_->strategyId() == init.strategy.id()) {
      bundle_->refresh(init);
      return;
    }
    releaseBundle();
    std::weak_ptr<int> shown = shownToken_;
    ProviderContainer* container = &container_;
    QPointer<StrategyBuilderWrapper> self(this);
    // The bundle can outlive this pane while an old editor waits for deletion, so the lambda holds
    // a guarded pointer and not a plain this. The container is held by plain address and must
    // outlive every bundle.
    auto save = [container, shown, self](const std::string& id, const std::vector<TriggerFunctionString>& functions) {
      container->notifier(strategyBuilderControllerProvider).saveTriggerFunctions(id, functions, [shown, self](Result<Unit> saved) {
        // Told only while the pane that made the edit still shows.
        if (saved || shown.expired() || !self) return;
        self->showSaveFailure(getExceptionString(*saved.error(), self->context_.language));
      });
    };
    // The broker is read once, here; a later change of broker reaches workspaceBroker_ but not an
    // engine already built.
    bundle_ = std::make_shared<OfflineTradeBundle>(init, workspaceBroker_, std::move(save));
  } catch (const std::exception& error) {
    AppLog::e(std::string("❌ Failed to init offline trade controller in wrapper: ") + error.what(), "StrategyBuilderWrapper");
  }
}

// Floats a bar over the bottom of the pane, outside the layout, so its place is worked out by hand
// and does not follow a later resize.
void StrategyBuilderWrapper::showSaveFailure(const std::string& text) {
  auto* bar = new QLabel(qs(std::string(wsc::kTriggerSaveFailed.str(context_.language)) + text), this);
  bar->setObjectName(QStringLiteral("builderSaveFailed"));
  bar->setWordWrap(true);
  bar->setStyleSheet(QStringLiteral("QLabel { background: #EF4444; color: white; border-radius: 8px; padding: 12px 16px; }"));
  // At most 480 wide with 16 free on each side. A pane 600 wide gives min(568, 480) = 480 and x =
  // 60; one 300 wide gives 268 and x = 16. The outer max stops a pane narrower than 32 from asking
  // for a negative width.
  bar->setFixedWidth(std::max(std::min(width() - 32, 480), 0));
  bar->adjustSize();
  bar->move((width() - bar->width()) / 2, height() - bar->height() - 16);
  bar->show();
  bar->raise();
  // With the bar as context the timer is dropped if the pane, and the bar with it, is destroyed
  // sooner.
  QTimer::singleShot(4000, bar, [bar] { bar->deleteLater(); });
}

// Brings the stack in line with a choice, making or dropping the editor as needed. It can be
// entered again from inside itself through followOffline.
void StrategyBuilderWrapper::show(const BuilderPaneChoice& choice) {
  switch (choice.content) {
    case BuilderPaneContent::noStrategySelected:
      dropEditor();
      stack_->setCurrentWidget(none_);
      return;
    case BuilderPaneContent::noStrategyAttached:
      dropEditor();
      stack_->setCurrentWidget(empty_);
      return;
    case BuilderPaneContent::loading:
      // An existing editor stays in view during loading, so a reload does not replace it with the
      // ring.
      stack_->setCurrentWidget(editor_ != nullptr ? static_cast<QWidget*>(editor_) : loading_);
      return;
    case BuilderPaneContent::editor:
      break;
  }
  // The engine: the chart's with a market, else the offline one once built for this strategy.
  TradeController* engine = nullptr;
  if (epic_) {
    engine = chartEngineValue_;
  } else {
    // Listening may deliver a value at once, which runs show inside this call and may already make
    // the editor. The lines below then find the same id and engine and leave it as it is.
    followOffline(choice.strategyId);
    // The bundle may still be that of the previous strategy while the new one loads; its engine
    // must not be paired with the new id.
    if (bundle_ && bundle_->strategyId() == choice.strategyId) engine = &bundle_->controller();
  }
  // Another strategy or engine replaces the editor instead of reusing it.
  if (editor_ != nullptr && (editorId_ != choice.strategyId || editorEngine_ != engine)) dropEditor();
  if (engine == nullptr) {
    stack_->setCurrentWidget(loading_);
    return;
  }
  // The chart's period is passed only with a market; an offline editor gets none.
  if (editor_ == nullptr && makeEditor_) {
    editor_ = makeEditor_(choice.strategyId, readOnly_, engine,
                          epic_ ? std::optional<Resolution>(chartResolution_) : std::nullopt, stack_);
    editorId_ = choice.strategyId;
    editorEngine_ = engine;
    if (editor_ != nullptr) {
      // A change of market or strategy replaces the editor; its key says which it is.
      editor_->setProperty("panelKey", QString::fromStdString(epic_ ? "strategy_panel_" + *epic_
                                                                   : "strategy_panel_offline_" + choice.strategyId));
      // The editor is new and has missed earlier calls of applyContext, so it gets the stored
      // context before it is shown.
      editor_->applyContext(context_);
      stack_->addWidget(editor_);
    }
  }
  // A factory that is unset or returns null leaves the ring showing.
  stack_->setCurrentWidget(editor_ != nullptr ? static_cast<QWidget*>(editor_) : loading_);
}

void StrategyBuilderWrapper::applyContext(const ScreenContext& context) {
  context_ = context;
  texts();
  if (editor_ != nullptr) editor_->applyContext(context);
}

void StrategyBuilderWrapper::texts() {
  const Language l = context_.language;
  none_->setText(qs(wsc::kNoStrategySelected.str(l)));
  emptyTitle_->setText(qs(wsc::kNoStrategyTitle.str(l)));
  emptyText_->setText(qs(wsc::kNoStrategyText.str(l)));
  create_->setText(qs(wsc::kCreateStrategy.str(l)));
  // The constructor calls this before any context has been applied, so the icons wait until there
  // is a style to take colours from.
  if (context_.style != nullptr) {
    const qreal ratio = devicePixelRatioF();
    emptyIcon_->setPixmap(renderIcon(strategyHubIcon(), QColor::fromRgba(context_.style->primary), 64, ratio));
    create_->setIcon(makeIcon(plusIcon(), QColor::fromRgba(context_.style->onPrimary), 18));
  }
}

// Builds the frame with two tabs and starts hidden. The chat is left out until follow first shows
// the panel, and the texts come with applyContext.
AiAssistantPanel::AiAssistantPanel(ProviderContainer& container, AiChatFactory chat, Actions actions, QWidget* parent)
    : QWidget(parent), container_(container), makeChat_(std::move(chat)), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("aiAssistantPanel"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  title_ = roleLabel(TextStyle::titleSmall, "aiAssistantTitle", this);
  title_->setContentsMargins(16, 12, 16, 8);
  title_->setFixedHeight(48);
  column->addWidget(title_);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("aiAssistantTabs"));
  tabs_->setDocumentMode(true);
  chatTab_ = new QWidget(tabs_);
  chatTab_->setObjectName(QStringLiteral("aiAssistantChatTab"));
  auto* chatColumn = new QVBoxLayout(chatTab_);
  chatColumn->setContentsMargins(0, 0, 0, 0);
  logsTab_ = new QWidget(tabs_);
  logsTab_->setObjectName(QStringLiteral("aiAssistantLogsTab"));
  auto* scroll = new QScrollArea(logsTab_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* logsBody = new QWidget(scroll);
  logsColumn_ = new QVBoxLayout(logsBody);
  logsColumn_->setContentsMargins(12, 12, 12, 12);
  scroll->setWidget(logsBody);
  auto* logsOuter = new QVBoxLayout(logsTab_);
  logsOuter->setContentsMargins(0, 0, 0, 0);
  logsOuter->addWidget(scroll);
  tabs_->addTab(chatTab_, QString());
  tabs_->addTab(logsTab_, QString());
  column->addWidget(tabs_, 1);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("aiAssistantMessage"));
  message_->setWordWrap(true);
  message_->hide();
  column->addWidget(message_);
  hide();
}

AiAssistantPanel::~AiAssistantPanel() {
  strategyId_.close();
  strategy_.close();
  logs_.close();
}

// Subscriptions follow the active market even while the panel is hidden, so the logs and the
// attached strategy are current when it opens.
void AiAssistantPanel::follow(const BrokerWorkspaceState& state) {
  // The builder and the view take precedence; the assistant needs a market.
  const bool shown = state.isAiAssistantVisible && state.activeMarket && !state.isStrategyBuilderVisible &&
                     !state.isStrategyViewVisible;
  if (shown && chat_ == nullptr && makeChat_) {
    // The hooks capture this and are asked later, each time with the strategy active at that
    // moment. The chat lives inside chatTab_, a child of this panel.
    AiChatHooks hooks;
    hooks.messageButton = [this](const ChatMessage& m, Language l) { return messageButton(m, l); };
    hooks.pressMessageButton = [this](const ChatMessage& m) { pressMessageButton(m); };
    hooks.activeStrategy = [this]() -> std::optional<StrategyByMarket> {
      // The id and the loaded strategy come from separate subscriptions and can disagree for a
      // while. Until they match, the chat is told there is no strategy to change.
      if (!isAttachedStrategyId(activeStrategyId_) || !attached_ || attached_->id() != *activeStrategyId_) return std::nullopt;
      return attached_;
    };
    chat_ = makeChat_(std::move(hooks), chatTab_);
    if (chat_ != nullptr) {
      chat_->applyContext(context_);
      static_cast<QVBoxLayout*>(chatTab_->layout())->addWidget(chat_, 1);
    }
  }
  // Each opening starts on the chat.
  if (shown && !shown_) tabs_->setCurrentIndex(0);
  shown_ = shown;
  followStrategy(state.activeMarket ? std::optional<std::string>(state.activeMarket->epic()) : std::nullopt);
  setVisible(shown);
}

// Moves both subscriptions to another market. The old id and strategy are cleared first, so
// nothing of the previous market is shown or updated under the new one.
void AiAssistantPanel::followStrategy(const std::optional<std::string>& epic) {
  if (epic == epic_) return;
  epic_ = epic;
  strategyId_.close();
  strategy_.close();
  activeStrategyId_.reset();
  attached_.reset();
  if (!epic) return renderLogs();
  strategyId_ = container_.listen(
      activeStrategyIdProvider(*epic),
      [this](const std::optional<std::string>*, const std::optional<std::string>& id) {
        if (id == activeStrategyId_) return;
        activeStrategyId_ = id;
        // The old logs are forgotten with their subscription; renderLogs then shows the loading
        // mark and not another strategy's entries.
        logs_.close();
        logValue_.reset();
        if (isAttachedStrategyId(id)) {
          logs_ = container_.listen(
              aiLogsProvider(*id),
              [this](const AsyncValue<std::vector<AiStrategyLog>>*, const AsyncValue<std::vector<AiStrategyLog>>& next) {
                logValue_ = next;
                renderLogs();
              },
              true);
        }
        renderLogs();
      },
      true);
  strategy_ = container_.listen(
      activeStrategyByMarketProvider(*epic),
      [this](const AsyncValue<StrategyByMarket>*, const AsyncValue<StrategyByMarket>& next) {
        // While loading or on an error the last strategy stays; readers compare its id with the
        // active one before using it.
        if (const StrategyByMarket* value = next.valueOrNull()) attached_ = *value;
        renderLogs();
      },
      true);
}

// The label and the press both ask aiMessageButton with the same inputs, so a button does what it
// says. An empty string means no button.
std::string AiAssistantPanel::messageButton(const ChatMessage& message, Language language) const {
  switch (aiMessageButton(message.role, message.strategyId, message.text, activeStrategyId_)) {
    case AiMessageButton::none: return {};
    case AiMessageButton::openStrategy: return std::string(wpn::kOpenInBuilder.in(language));
    case AiMessageButton::applyChanges: return std::string(wpn::kApplyChanges.in(language));
    case AiMessageButton::loadStrategy: return std::string(wpn::kLoadToWorkspace.in(language));
  }
  return {};
}

void AiAssistantPanel::pressMessageButton(const ChatMessage& message) {
  switch (aiMessageButton(message.role, message.strategyId, message.text, activeStrategyId_)) {
    case AiMessageButton::none: return;
    case AiMessageButton::openStrategy:
      // Reads the message's strategyId without a check, so this choice must come only for messages
      // that carry one.
      if (actions_.openStrategy) actions_.openStrategy(*message.strategyId);
      return;
    case AiMessageButton::applyChanges:
    // Both go the same way: tryLoadStrategy decides between updating and creating by the strategy
    // active at the press.
    case AiMessageButton::loadStrategy: return tryLoadStrategy(message.text);
  }
}

// Reads JSON out of a chat message and hands it to the workspace. Text without any ends silently,
// text that fails to parse as an object shows the error, and the outcome of the load arrives later
// in the callback.
void AiAssistantPanel::tryLoadStrategy(const std::string& text) {
  const Language l = context_.language;
  AiStrategyJson read = readStrategyJson(text);
  if (read.kind == AiStrategyJson::Kind::nothing) return;
  if (read.kind == AiStrategyJson::Kind::notAnObject) {
    return showMessage(qs(wpn::kParseFailed.in(l)) + qs(getExceptionStringOfText(read.error, l)), false);
  }
  // Only the names of the top-level keys go to the log, not their values.
  std::vector<std::string> keys;
  for (auto it = read.map.begin(); it != read.map.end(); ++it) keys.push_back(it.key());
  AppLog::d("Successfully decoded Strategy JSON: " + join(keys, ", "), "AiAssistantPanel");
  const bool applying = isAttachedStrategyId(activeStrategyId_);
  std::optional<StrategyByMarket> attached;
  if (applying) {
    // The attached strategy as loaded; updating one not yet read would write over it blind.
    if (!attached_ || attached_->id() != *activeStrategyId_) {
      return showMessage(qs(wpn::kLoadFailed.in(l)) + qs(unexpectedErrorText(l)), false);
    }
    attached = attached_;
  }
  if (!actions_.loadStrategy) return;
  QPointer<AiAssistantPanel> self(this);
  // The answer may come after the panel is closed or destroyed, and is then dropped. applying is
  // captured because the active strategy may have changed since, and the message has to describe
  // what was asked.
  actions_.loadStrategy(std::move(read.map), attached, [self, applying](AiStrategyLoadResult result) {
    if (!self || !self->isVisible()) return;
    // Read again and not taken from l, so the message is in the language used when the answer
    // comes.
    const Language language = self->context_.language;
    if (result.ok()) return self->showMessage(qs((applying ? wpn::kChangesApplied : wpn::kLoaded).in(language)), true);
    // Listed errors win over the exception: two of them, "a" and "b", read "a; b".
    const std::string reason = result.errors.empty() ? getExceptionString(result.error, language) : join(result.errors, "; ");
    self->showMessage(qs(wpn::kLoadFailed.in(language)) + qs(reason), false);
  });
}

// Shows one line below the tabs for four seconds, green for success and red for failure. The fixed
// colours serve only until a style has been applied.
void AiAssistantPanel::showMessage(const QString& text, bool success) {
  const AppThemeStyle* s = context_.style;
  const QString background = s == nullptr ? (success ? QStringLiteral("#16a34a") : QStringLiteral("#dc2626"))
                                          : toQColor(success ? s->success : s->error).name();
  message_->setText(text);
  message_->setProperty("success", success);
  message_->setStyleSheet(
      QStringLiteral("QLabel#aiAssistantMessage { background: %1; color: white; border-radius: 8px; padding: 8px 12px; margin: 8px; }")
          .arg(background));
  message_->show();
  QPointer<QLabel> shown(message_);
  // An older timer must not hide a newer message. With A shown at 0 s and B at 2 s, the timer of A
  // fires at 4 s, sees the text of B and leaves it; that of B hides it at 6 s.
  QTimer::singleShot(4000, message_, [shown, text] {
    if (shown && shown->text() == text) shown->hide();
  });
}

// Rebuilds the whole tab from the stored values on every change, so it can be called at any time
// and in any order. Cards the user had opened come back closed.
void AiAssistantPanel::renderLogs() {
  const Language l = context_.language;
  // takeAt passes ownership of the item to the caller, so it is deleted here, while its widget is
  // deleted separately. A stretch has no widget.
  while (QLayoutItem* item = logsColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  // Adds a wrapped label at the end of the column and returns it, so that a caller can still align
  // it. The order of calls is the order on screen.
  auto text = [this](const char* name, const QString& value, TextStyle style = TextStyle::bodyMedium) {
    auto* label = roleLabel(style, name, logsColumn_->parentWidget());
    label->setText(value);
    label->setWordWrap(true);
    logsColumn_->addWidget(label);
    return label;
  };
  if (!isAttachedStrategyId(activeStrategyId_)) {
    logsColumn_->addStretch(1);
    text("aiLogsNoStrategy", qs(wpn::kNoActiveStrategy.in(l)))->setAlignment(Qt::AlignCenter);
    logsColumn_->addStretch(1);
    return;
  }
  // Skipped until the loaded strategy is the active one; the logs below do not depend on it.
  if (attached_ && attached_->id() == *activeStrategyId_) {
    // Pointers into attached_, good only within this call, during which it is not changed.
    std::vector<const TriggerFunctionString*> ai;
    for (const auto& trigger : attached_->triggerFunctions()) {
      // The name prefix alone marks a trigger as the assistant's: "AI: exit" is listed, "Exit" is
      // not.
      if (startsWith(trigger.name(), "AI:")) ai.push_back(&trigger);
    }
    if (ai.empty()) {
      text("aiLogsPosture", qs(wpn::kNeutralPosture.in(l)));
    } else {
      text("aiLogsPosture", qs(wpn::kActivePosture.in(l)), TextStyle::titleSmall);
      for (const auto* trigger : ai) {
        text("aiLogsTrigger", QStringLiteral("✦ ") + qs(trigger->name()) + QStringLiteral("\n") + qs(wpn::kAction.in(l)) +
                                  qs(enumName(trigger->actionType())));
      }
    }
  }
  text("aiLogsHeading", qs(wpn::kLiveEngineLogs.in(l)), TextStyle::titleSmall);
  // No value yet and a reload look the same, so a reload replaces the visible entries with the
  // mark.
  if (!logValue_ || logValue_->isLoading()) {
    text("aiLogsLoading", QStringLiteral("…"));
  } else if (const auto* logs = logValue_->valueOrNull()) {
    if (logs->empty()) {
      text("aiLogsEmpty", qs(wpn::kNoLogs.in(l)) + QStringLiteral("\n") + qs(wpn::kNoLogsHint.in(l)))->setAlignment(Qt::AlignCenter);
    }
    for (const auto& log : *logs) {
      // Local time with a space for the ISO separator: 10:20:30 stands after a blank and not after
      // a T.
      const QString when = qs(log.createdAt.toLocal().toIso8601String()).replace(QLatin1Char('T'), QLatin1Char(' '));
      auto* card = new QToolButton(logsColumn_->parentWidget());
      card->setObjectName(QStringLiteral("aiLogCard"));
      card->setCheckable(true);
      card->setToolButtonStyle(Qt::ToolButtonTextOnly);
      card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      card->setText(qs(log.summary.value_or(std::string(wpn::kAiInteraction.in(l)))) + QStringLiteral("\n") +
                    qs(wpn::kTime.in(l)) + when);
      logsColumn_->addWidget(card);
      // Each card has its own payload box right below it, hidden until the card is toggled. An
      // entry without a response shows an empty object.
      auto* payload = new QPlainTextEdit(logsColumn_->parentWidget());
      payload->setObjectName(QStringLiteral("aiLogPayload"));
      payload->setReadOnly(true);
      payload->setPlainText(qs(wpn::kPayload.in(l)) + QStringLiteral("\n") + qs(log.aiResponse ? log.aiResponse->dump(2) : "{}"));
      payload->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      payload->hide();
      logsColumn_->addWidget(payload);
      connect(card, &QToolButton::toggled, payload, &QWidget::setVisible);
    }
  } else {
    text("aiLogsError", qs(getExceptionString(logValue_->errorOrNull(), l)));
  }
  // Takes up the spare height, so that short content stays at the top.
  logsColumn_->addStretch(1);
}

// The logs are rendered again because their labels are made with the language of the moment and
// are not kept for a later change of text.
void AiAssistantPanel::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language l = context.language;
  title_->setText(QStringLiteral("✨  ") + qs(wsc::kAiPanelTitle.str(l)));
  tabs_->setTabText(0, qs(wpn::kGeneratorChat.in(l)));
  tabs_->setTabText(1, qs(wpn::kLiveEngineLogs.in(l)));
  if (chat_ != nullptr) chat_->applyContext(context);
  renderLogs();
}

}  // namespace zedevid
