#pragma once

// The panes right of the chart: the strategy builder (or the read-only view) of the strategy
// attached to the active market, and the AI assistant. The editor and the chat are the strategy
// editor's and the AI copilot's own screens, made by the window.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/workspace/domain/broker_workspace_state.h"
#include "domain/models/strategy/strategy_by_market.h"

class QLabel;
class QStackedWidget;

namespace zedevid {

// readOnly: the strategy view (the strategy shown without editing), else the builder.
using StrategyEditorFactory = std::function<Screen*(const std::string& strategyId, bool readOnly, QWidget* parent)>;
using AiChatFactory = std::function<Screen*(QWidget* parent)>;

// What the builder pane shows for the active market's strategy (or the route's, without a market).
enum class BuilderPaneContent { noStrategySelected, noStrategyAttached, loading, editor };
struct BuilderPaneChoice {
  BuilderPaneContent content = BuilderPaneContent::noStrategySelected;
  std::string strategyId;  // the editor's strategy
};
// epic: the active market's; attached: the loaded strategy of that market (none while it loads);
// routeStrategyId: the route's strategy, used only without a market.
BuilderPaneChoice chooseBuilderPane(const std::optional<std::string>& epic, const std::optional<StrategyByMarket>& attached,
                                    const std::optional<std::string>& routeStrategyId);

class StrategyBuilderWrapper : public QWidget {
 public:
  StrategyBuilderWrapper(ProviderContainer& container, StrategyEditorFactory editor, std::optional<std::string> routeStrategyId,
                         QWidget* parent = nullptr);
  ~StrategyBuilderWrapper() override;
  // Shown while the builder or the view is; follows the active market's strategy.
  void follow(const BrokerWorkspaceState& state);
  void applyContext(const ScreenContext& context);
  const std::string& editorStrategyId() const { return editorId_; }

 private:
  void show(const BuilderPaneChoice& choice);
  void texts();

  ProviderContainer& container_;
  StrategyEditorFactory makeEditor_;
  std::optional<std::string> routeStrategyId_;
  bool readOnly_ = false;
  ScreenContext context_;
  std::optional<std::string> epic_;
  std::optional<StrategyByMarket> attached_;
  Subscription strategy_;
  QStackedWidget* stack_ = nullptr;
  QLabel* none_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  Screen* editor_ = nullptr;
  std::string editorId_;
};

class AiAssistantPanel : public QWidget {
 public:
  AiAssistantPanel(AiChatFactory chat, QWidget* parent = nullptr);
  // The chat is made the first time the panel shows, and kept for the window.
  void follow(const BrokerWorkspaceState& state);
  void applyContext(const ScreenContext& context);

 private:
  AiChatFactory makeChat_;
  ScreenContext context_;
  QLabel* title_ = nullptr;
  Screen* chat_ = nullptr;
};

}  // namespace zedevid
