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
#include "app/features/ai/application/ai_chat_controller.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/domain/broker_workspace_state.h"
#include "app/features/ai/domain/ai_strategy_log.h"
#include "domain/models/strategy/strategy_by_market.h"

class QLabel;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace zedevid {

// readOnly: the strategy view (the strategy shown without editing), else the builder.
using StrategyEditorFactory = std::function<Screen*(const std::string& strategyId, bool readOnly, QWidget* parent)>;
// What the workspace adds to the AI chat: each message's button and its press, and the strategy
// sent along as the one to change.
struct AiChatHooks {
  std::function<std::string(const ChatMessage& message, Language language)> messageButton;
  std::function<void(const ChatMessage& message)> pressMessageButton;
  std::function<std::optional<StrategyByMarket>()> activeStrategy;
};
using AiChatFactory = std::function<Screen*(AiChatHooks hooks, QWidget* parent)>;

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

// The AI assistant beside the chart: the copilot's chat, in which the assistant's strategy JSON can
// be loaded into the workspace (or applied to the attached strategy) and a strategy the chat saved
// opened in the builder; and the AI engine's logs and autonomous triggers of the attached strategy.
class AiAssistantPanel : public QWidget {
 public:
  struct Actions {
    // The workspace's `loadAiStrategy`; `attached` is the strategy to update, none for a new one.
    std::function<void(Json map, std::optional<StrategyByMarket> attached, std::function<void(AiStrategyLoadResult)> done)>
        loadStrategy;
    std::function<void(const std::string& strategyId)> openStrategy;
  };
  AiAssistantPanel(ProviderContainer& container, AiChatFactory chat, Actions actions, QWidget* parent = nullptr);
  ~AiAssistantPanel() override;
  // The chat is made the first time the panel shows, and kept for the window.
  void follow(const BrokerWorkspaceState& state);
  void applyContext(const ScreenContext& context);
  // A message's button and its press, as the chat shows them.
  std::string messageButton(const ChatMessage& message, Language language) const;
  void pressMessageButton(const ChatMessage& message);
  const std::optional<std::string>& activeStrategyId() const { return activeStrategyId_; }

 private:
  void tryLoadStrategy(const std::string& text);
  void showMessage(const QString& text, bool success);
  void renderLogs();
  void followStrategy(const std::optional<std::string>& epic);

  ProviderContainer& container_;
  AiChatFactory makeChat_;
  Actions actions_;
  ScreenContext context_;
  std::optional<std::string> epic_;
  std::optional<std::string> activeStrategyId_;
  std::optional<StrategyByMarket> attached_;
  Subscription strategyId_;
  Subscription strategy_;
  Subscription logs_;
  std::optional<AsyncValue<std::vector<AiStrategyLog>>> logValue_;
  QLabel* title_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWidget* chatTab_ = nullptr;
  QWidget* logsTab_ = nullptr;
  QVBoxLayout* logsColumn_ = nullptr;
  Screen* chat_ = nullptr;
  QLabel* message_ = nullptr;
  bool shown_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
