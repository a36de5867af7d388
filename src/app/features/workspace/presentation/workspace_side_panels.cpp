#include "app/features/workspace/presentation/workspace_side_panels.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/domain/workspace_texts.h"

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
  texts();
}

StrategyBuilderWrapper::~StrategyBuilderWrapper() { strategy_.close(); }

void StrategyBuilderWrapper::follow(const BrokerWorkspaceState& state) {
  const bool shown = state.isStrategyBuilderVisible || state.isStrategyViewVisible;
  setVisible(shown);
  // The view is the strategy without its editing; switching between the two builds the editor anew.
  const bool readOnly = state.isStrategyViewVisible && !state.isStrategyBuilderVisible;
  if (readOnly != readOnly_ && editor_ != nullptr) {
    editor_->deleteLater();
    editor_ = nullptr;
    editorId_.clear();
  }
  readOnly_ = readOnly;
  const std::optional<std::string> epic =
      state.activeMarket ? std::optional<std::string>(state.activeMarket->epic()) : std::nullopt;
  if (!shown) {
    // The editor and its engine go with the pane.
    strategy_.close();
    epic_.reset();
    attached_.reset();
    show({});
    return;
  }
  if (epic != epic_ || !strategy_.active()) {
    strategy_.close();
    epic_ = epic;
    attached_.reset();
    if (epic) {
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

void StrategyBuilderWrapper::show(const BuilderPaneChoice& choice) {
  if (choice.content != BuilderPaneContent::editor && choice.content != BuilderPaneContent::loading && editor_ != nullptr) {
    editor_->deleteLater();
    editor_ = nullptr;
    editorId_.clear();
  }
  switch (choice.content) {
    case BuilderPaneContent::noStrategySelected:
      stack_->setCurrentWidget(none_);
      return;
    case BuilderPaneContent::noStrategyAttached:
      stack_->setCurrentWidget(empty_);
      return;
    case BuilderPaneContent::loading:
      if (editor_ != nullptr) stack_->setCurrentWidget(editor_);
      return;
    case BuilderPaneContent::editor:
      break;
  }
  // Another strategy replaces the editor instead of reusing it.
  if (editor_ != nullptr && editorId_ != choice.strategyId) {
    editor_->deleteLater();
    editor_ = nullptr;
  }
  if (editor_ == nullptr && makeEditor_) {
    editor_ = makeEditor_(choice.strategyId, readOnly_, stack_);
    editorId_ = choice.strategyId;
    if (editor_ != nullptr) {
      editor_->applyContext(context_);
      stack_->addWidget(editor_);
    }
  }
  if (editor_ != nullptr) stack_->setCurrentWidget(editor_);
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
