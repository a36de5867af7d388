#include "app/features/workspace/presentation/workspace_side_panels.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "app/features/workspace/domain/workspace_texts.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace wsc = workspace_texts;

BuilderPaneChoice chooseBuilderPane(const std::optional<std::string>& epic, const std::optional<StrategyByMarket>& attached,
                                    const std::optional<std::string>& routeStrategyId) {
  if (!epic) {
    if (!routeStrategyId) return {};
    return {BuilderPaneContent::editor, *routeStrategyId};
  }
  if (!attached) return {BuilderPaneContent::loading, {}};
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
  emptyColumn->addWidget(emptyTitle_);
  emptyColumn->addWidget(emptyText_);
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

void StrategyBuilderWrapper::dropEditor() {
  if (editor_ == nullptr) return;
  // Later: the change may come from inside the editor. An offline engine it works on stays until it
  // is gone.
  stack_->removeWidget(editor_);
  editor_->hide();
  if (bundle_ && editorEngine_ == &bundle_->controller()) {
    std::shared_ptr<OfflineTradeBundle> kept = bundle_;
    connect(editor_, &QObject::destroyed, [kept] {});
  }
  editor_->deleteLater();
  editor_ = nullptr;
  editorId_.clear();
  editorEngine_ = nullptr;
}

void StrategyBuilderWrapper::releaseBundle() {
  if (editor_ != nullptr && bundle_ && editorEngine_ == &bundle_->controller()) dropEditor();
  bundle_.reset();
}

void StrategyBuilderWrapper::setRouteStrategyId(std::optional<std::string> strategyId) {
  if (strategyId == routeStrategyId_) return;
  routeStrategyId_ = std::move(strategyId);
  offline_.close();
  offlineId_.clear();
  releaseBundle();
}

void StrategyBuilderWrapper::follow(const BrokerWorkspaceState& state) {
  const bool shown = state.isStrategyBuilderVisible || state.isStrategyViewVisible;
  setVisible(shown);
  workspaceBroker_ = state.broker;
  chartResolution_ = state.activeResolution;
  // The view is the strategy without its editing; switching between the two builds the editor anew.
  const bool readOnly = state.isStrategyViewVisible && !state.isStrategyBuilderVisible;
  if (readOnly != readOnly_) dropEditor();
  readOnly_ = readOnly;
  const std::optional<std::string> epic =
      state.activeMarket ? std::optional<std::string>(state.activeMarket->epic()) : std::nullopt;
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
    show({});
    releaseBundle();
    return;
  }
  if (!shown_) {
    shown_ = true;
    shownToken_ = std::make_shared<int>(0);
  }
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
  show(chooseBuilderPane(epic_, attached_, routeStrategyId_));
}

void StrategyBuilderWrapper::followOffline(const std::string& strategyId) {
  // Set before listening: the first value comes at once and shows the pane again.
  if (offlineId_ == strategyId) return;
  offline_.close();
  offlineId_ = strategyId;
  offline_ = container_.listen(
      offlineStrategyInitProvider(strategyId),
      [this](const AsyncValue<OfflineStrategyInit>*, const AsyncValue<OfflineStrategyInit>& next) {
        if (const OfflineStrategyInit* init = next.valueOrNull()) initOffline(*init);
        show(chooseBuilderPane(epic_, attached_, routeStrategyId_));
      },
      true);
}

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
    auto save = [container, shown, self](const std::string& id, const std::vector<TriggerFunctionString>& functions) {
      container->notifier(strategyBuilderControllerProvider).saveTriggerFunctions(id, functions, [shown, self](Result<Unit> saved) {
        // Told only while the pane that made the edit still shows.
        if (saved || shown.expired() || !self) return;
        self->showSaveFailure(getExceptionString(*saved.error(), self->context_.language));
      });
    };
    bundle_ = std::make_shared<OfflineTradeBundle>(init, workspaceBroker_, std::move(save));
  } catch (const std::exception& error) {
    AppLog::e(std::string("❌ Failed to init offline trade controller in wrapper: ") + error.what(), "StrategyBuilderWrapper");
  }
}

void StrategyBuilderWrapper::showSaveFailure(const std::string& text) {
  auto* bar = new QLabel(qs(std::string(wsc::kTriggerSaveFailed.str(context_.language)) + text), this);
  bar->setObjectName(QStringLiteral("builderSaveFailed"));
  bar->setWordWrap(true);
  bar->setStyleSheet(QStringLiteral("QLabel { background: #EF4444; color: white; border-radius: 8px; padding: 12px 16px; }"));
  bar->setFixedWidth(std::max(std::min(width() - 32, 480), 0));
  bar->adjustSize();
  bar->move((width() - bar->width()) / 2, height() - bar->height() - 16);
  bar->show();
  bar->raise();
  QTimer::singleShot(4000, bar, [bar] { bar->deleteLater(); });
}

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
    followOffline(choice.strategyId);
    if (bundle_ && bundle_->strategyId() == choice.strategyId) engine = &bundle_->controller();
  }
  // Another strategy or engine replaces the editor instead of reusing it.
  if (editor_ != nullptr && (editorId_ != choice.strategyId || editorEngine_ != engine)) dropEditor();
  if (engine == nullptr) {
    stack_->setCurrentWidget(loading_);
    return;
  }
  if (editor_ == nullptr && makeEditor_) {
    editor_ = makeEditor_(choice.strategyId, readOnly_, engine,
                          epic_ ? std::optional<Resolution>(chartResolution_) : std::nullopt, stack_);
    editorId_ = choice.strategyId;
    editorEngine_ = engine;
    if (editor_ != nullptr) {
      // A change of market or strategy replaces the editor; its key says which it is.
      editor_->setProperty("panelKey", QString::fromStdString(epic_ ? "strategy_panel_" + *epic_
                                                                   : "strategy_panel_offline_" + choice.strategyId));
      editor_->applyContext(context_);
      stack_->addWidget(editor_);
    }
  }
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
}

AiAssistantPanel::AiAssistantPanel(AiChatFactory chat, QWidget* parent) : QWidget(parent), makeChat_(std::move(chat)) {
  setObjectName(QStringLiteral("aiAssistantPanel"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  title_ = roleLabel(TextStyle::titleSmall, "aiAssistantTitle", this);
  title_->setContentsMargins(16, 12, 16, 8);
  column->addWidget(title_);
  hide();
}

void AiAssistantPanel::follow(const BrokerWorkspaceState& state) {
  // The builder and the view take precedence; the assistant needs a market.
  const bool shown = state.isAiAssistantVisible && state.activeMarket && !state.isStrategyBuilderVisible &&
                     !state.isStrategyViewVisible;
  if (shown && chat_ == nullptr && makeChat_) {
    chat_ = makeChat_(this);
    if (chat_ != nullptr) {
      chat_->applyContext(context_);
      static_cast<QVBoxLayout*>(layout())->addWidget(chat_, 1);
    }
  }
  setVisible(shown);
}

void AiAssistantPanel::applyContext(const ScreenContext& context) {
  context_ = context;
  title_->setText(qs(wsc::kAiPanelTitle.str(context.language)));
  if (chat_ != nullptr) chat_->applyContext(context);
}

}  // namespace zedevid
