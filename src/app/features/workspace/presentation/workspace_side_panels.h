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
#include "app/features/workspace/domain/broker_workspace_state.h"
#include "domain/models/strategy/strategy_by_market.h"

class QLabel;
class QStackedWidget;

namespace zedevid {

class TradeController;

// readOnly: the strategy view (the strategy shown without editing), else the builder. `engine`: the
// engine the editor works on, which its owner keeps (the chart's, or the builder's offline one).
// `chartResolution`: the chart's period, which the editor shows for a strategy that names none.
using StrategyEditorFactory = std::function<Screen*(const std::string& strategyId, bool readOnly, TradeController* engine,
                                                    std::optional<Resolution> chartResolution, QWidget* parent)>;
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
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QWidget* loading_ = nullptr;
  Screen* editor_ = nullptr;
  std::string editorId_;
  TradeController* editorEngine_ = nullptr;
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
