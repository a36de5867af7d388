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
#include "app/features/workspace/application/offline_trade_bundle.h"
#include "app/features/strategies/domain/ai_chat_message.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/chart/domain/broker_workspace_state.h"
#include "app/features/strategies/domain/ai_strategy_log.h"
#include "domain/models/strategy/strategy_by_market.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace zedevid {

class TradeController;

// readOnly: the strategy view (the strategy shown without editing), else the builder. `engine`: the
// engine the editor works on, which its owner keeps (the chart's, or the builder's offline one).
// `chartResolution`: the chart's period, which the editor shows for a strategy that names none.
using StrategyEditorFactory = std::function<Screen*(const std::string& strategyId, bool readOnly, TradeController* engine,
                                                    std::optional<Resolution> chartResolution, QWidget* parent)>;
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

// The builder or the view beside the chart. With a market, the editor works on the strategy attached
// to it and on the chart's own engine; without one but with the route's strategy, on an offline
// engine this pane builds, refreshes in place while the strategy id stays, and releases when the id
// changes or the pane closes. A failed save of that engine's trigger functions is told only while
// the pane shows.
class StrategyBuilderWrapper : public QWidget {
 public:
  StrategyBuilderWrapper(ProviderContainer& container, StrategyEditorFactory editor, std::optional<std::string> routeStrategyId,
                         QWidget* parent = nullptr);
  ~StrategyBuilderWrapper() override;
  // Shown while the builder or the view is; follows the active market's strategy.
  void follow(const BrokerWorkspaceState& state);
  // The route's strategy; another id releases the offline engine.
  void setRouteStrategyId(std::optional<std::string> strategyId);
  void applyContext(const ScreenContext& context);
  // The empty state's "Create Strategy": the workspace's creation of a strategy for its market.
  void setCreateNewStrategy(std::function<void()> create) { createNewStrategy_ = std::move(create); }
  const std::string& editorStrategyId() const { return editorId_; }
  const OfflineTradeBundle* offlineBundle() const { return bundle_.get(); }
  // The engine the editor works on (none without an editor).
  TradeController* editorEngine() const { return editor_ != nullptr ? editorEngine_ : nullptr; }

 private:
  void show(const BuilderPaneChoice& choice);
  void dropEditor();
  void followOffline(const std::string& strategyId);
  void initOffline(const OfflineStrategyInit& init);
  void releaseBundle();
  void showSaveFailure(const std::string& text);
  void texts();

  ProviderContainer& container_;
  StrategyEditorFactory makeEditor_;
  std::optional<std::string> routeStrategyId_;
  bool readOnly_ = false;
  bool shown_ = false;
  ScreenContext context_;
  std::optional<std::string> epic_;
  std::optional<StrategyByMarket> attached_;
  std::optional<SupportedBroker> workspaceBroker_;
  Resolution chartResolution_ = Resolution::MINUTE;
  Subscription strategy_;
  Subscription chartEngine_;
  TradeController* chartEngineValue_ = nullptr;
  Subscription offline_;
  std::string offlineId_;
  // Shared only with an editor on its way out, which the engine outlives.
  std::shared_ptr<OfflineTradeBundle> bundle_;
  // Lives while the pane shows: a save answered after it closed tells nothing.
  std::shared_ptr<int> shownToken_;
  QStackedWidget* stack_ = nullptr;
  QLabel* none_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyIcon_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QPushButton* create_ = nullptr;
  std::function<void()> createNewStrategy_;
  QWidget* loading_ = nullptr;
  Screen* editor_ = nullptr;
  std::string editorId_;
  TradeController* editorEngine_ = nullptr;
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
