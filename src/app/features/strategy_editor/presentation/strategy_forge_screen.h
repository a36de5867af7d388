#pragma once

// The strategy editor route: builds one offline engine for the strategy named by the route (with an
// empty feed, so met marks and live values show their empty forms), keeps it while the stored
// strategy refreshes and disposes it with the screen. A title bar (name, chart and backtest
// shortcuts) over three tabs: Triggers (the reason columns), Trigger Functions and Properties. A
// composite card opens the composite dialog and the edit changes the engine first, then saves, and
// puts the engine back when the store refuses; the add controls save a new composite first. A
// strategy locked on the server, or whose lock check failed, turns every input off.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/market_data/domain/broker_env_key.h"
#include "app/features/strategy_editor/application/shared_engine_editor.h"
#include "domain/core/subscription.h"
#include "domain/models/strategy/strategy_by_market.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zedevid {

class BusyRing;

class CandlesFeed;
class IndicatorsHandler;
class TradeController;
class StrategyBuilderPanel;
class StrategyPropertiesTab;
class TriggerFunctionsTab;
class StrategyViewTab;

// The name for a new composite among `existing`: the default name, numbered " 2", " 3"… when taken
// in any letter case (references resolve by name).
std::string newCompositeName(const std::vector<std::string>& existing, Language language);

// A tab that another feature adds after Properties (the AI manager's instructions).
struct ForgeExtraTab {
  std::string objectName;
  std::function<std::string(Language)> label;
  std::function<Screen*(const std::string& strategyId, QWidget* parent)> make;
  // The card shown above the editor (the fork's originality): the widget and what to tell it the
  // edited strategy with; none: no card.
  std::function<std::pair<Screen*, std::function<void(const StrategyByMarket&)>>(QWidget* parent)> meter;
};

class StrategyForgeScreen : public Screen, public SharedEngineEditor {
 public:
  // `go` replaces the window's location (the chart and backtest shortcuts).
  // `readOnly`: the strategy shown without editing (the workspace's strategy view) in place of the
  // title bar and the tabs.
  // `engine`: an engine another owner keeps (a chart's, or the workspace builder's offline one):
  // the editor works on it and builds none of its own. `fallbackResolution`: the period the editor
  // shows for a strategy that names none (a chart's; the stored strategy is not changed).
  StrategyForgeScreen(ProviderContainer& container, std::string strategyId, QWidget* parent = nullptr,
                      std::function<void(const std::string&)> go = {}, ForgeExtraTab extraTab = {},
                      bool readOnly = false, TradeController* engine = nullptr,
                      std::optional<Resolution> fallbackResolution = std::nullopt);
  ~StrategyForgeScreen() override;
  void applyContext(const ScreenContext& context) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 public:

  const TradeController* engine() const { return engine_; }
  void releaseEngine() override;
  void editComposite(const std::string& reasonId, const std::string& compositeId,
                     const std::optional<CompositeConditionString>& edited = std::nullopt);
  void addComposite(const std::string& reasonId, std::optional<CompositeConditionString> composite = std::nullopt);
  // 0 Triggers, 1 Trigger Functions, 2 Properties, 3 the extra tab when there is one.
  void selectTab(int index);
  int selectedTab() const { return tab_; }
  bool isLocked() const { return locked_; }
  StrategyBuilderPanel* builderPanel() const { return panel_; }
  TriggerFunctionsTab* triggerFunctionsTab() const { return triggerFunctions_; }
  StrategyPropertiesTab* propertiesTab() const { return properties_; }
  StrategyViewTab* strategyView() const { return view_; }
  bool isReadOnly() const { return readOnly_; }
  static std::string backtestLocation(const StrategyByMarket& strategy);
  // The broker workspace with the strategy attached to its market: the first recommended market,
  // else its epic, else EURUSD; the strategy's broker, else the first linked one, else Binance.
  static std::string workspaceLocation(const StrategyByMarket& strategy, const std::vector<BrokerEnvKey>& linked);

 private:
  void onStrategy(const StrategyByMarket& strategy);
  // The view or the tabs over the engine, once it is there.
  void buildEditor(const StrategyByMarket& strategy);
  void render();
  void fitTitleBar();
  // Moves the strip's shown tabs one tab on that side (-1 left, 1 right).
  void stepTabs(int direction);
  // Shows the tabs from the first shown one that fit whole, and the arrows while some do not.
  void fitTabs();
  // The width the tabs have, beside the arrows or without them.
  int tabRoom(bool arrows) const;
  // The last tab that fits whole after `first`; the tabs' width from `first` on.
  int lastShownTab(int first) const;
  int tabsWidth(int first) const;
  // Puts a tab's label on two lines when it would not fit in the strip even alone.
  void fitTabLabels();
  void showMessage(const std::string& text, bool error);
  void setLocked(bool locked);
  std::optional<CompositeConditionString> openCompositeDialog(QWidget* owner, const CompositeConditionString& composite);

  ProviderContainer& container_;
  std::string strategyId_;
  ScreenContext context_;
  std::function<void(const std::string&)> go_;
  Subscription subscription_;
  Subscription lockSubscription_;
  Subscription tourSubscription_;
  bool locked_ = false;
  int tab_ = 0;
  std::shared_ptr<int> engineAlive_ = std::make_shared<int>(0);
  std::optional<StrategyByMarket> strategy_;
  std::unique_ptr<CandlesFeed> feed_;
  std::unique_ptr<IndicatorsHandler> handler_;
  std::unique_ptr<TradeController> ownEngine_;
  TradeController* sharedEngine_ = nullptr;
  std::optional<Resolution> fallbackResolution_;
  // The engine edited: the own one or the given one.
  TradeController* engine_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Reasons whose new composite is being saved.
  std::set<std::string> addingComposites_;
  QLabel* title_;
  QLabel* status_;
  // Centred while the strategy and its engine are not ready yet.
  BusyRing* loadingRing_;
  QLabel* message_;
  QLabel* badge_;
  QPushButton* rename_;
  QPushButton* tour_;
  QString fullTitle_;
  QString chartLabel_;
  QString backtestLabel_;
  QScrollArea* tabStrip_ = nullptr;
  QWidget* tabStripRow_ = nullptr;
  bool compactTitle_ = false;
  int firstTab_ = 0;
  bool tabsReady_ = false;
  QPushButton* tabsBack_ = nullptr;
  QPushButton* tabsForward_ = nullptr;
  QPushButton* openInChart_;
  QPushButton* backtest_;
  std::vector<QPushButton*> tabs_;
  // The tabs' labels on one line; a tab may show its own on two.
  std::vector<QString> tabLabels_;
  QStackedWidget* body_;
  QWidget* triggersHost_;
  QWidget* triggerFunctionsHost_;
  TriggerFunctionsTab* triggerFunctions_ = nullptr;
  StrategyBuilderPanel* panel_ = nullptr;
  StrategyPropertiesTab* properties_ = nullptr;
  ForgeExtraTab extraTab_;
  Screen* meter_ = nullptr;
  std::function<void(const StrategyByMarket&)> meterUpdate_;
  Screen* extra_ = nullptr;
  bool readOnly_ = false;
  QWidget* titleRow_ = nullptr;
  StrategyViewTab* view_ = nullptr;
};

// The editor of one strategy inside another screen (the workspace's builder and view), on the
// engine its owner keeps: the chart's, or an offline one over an empty feed. The editor loads the
// strategy's stored rows itself and never disposes the engine.
class StrategyByMarketInitPanelWidget : public StrategyForgeScreen {
 public:
  // `chartResolution`: the chart's period, the editor's only one for a strategy without any.
  StrategyByMarketInitPanelWidget(ProviderContainer& container, std::string strategyId, TradeController& engine, bool readOnly,
                                  std::optional<Resolution> chartResolution = std::nullopt, QWidget* parent = nullptr,
                                  std::function<void(const std::string&)> go = {}, ForgeExtraTab extraTab = {})
      : StrategyForgeScreen(container, std::move(strategyId), parent, std::move(go), std::move(extraTab), readOnly, &engine,
                            chartResolution) {}
};

}  // namespace zedevid
