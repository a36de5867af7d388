#pragma once

// The controller of one broker workspace: the only owner of its `BrokerWorkspaceState`, which it
// replaces by a copy on every change. It opens markets (with their detail), the chart's period,
// the panels and the deal ticket, and places orders: read-only account and market connection
// first, then the pre-trade rules with the market's own minimum size and step, then the markets
// service, which in this system has no order route and refuses every order. Loop thread only; log
// tag "BrokerWorkspaceController".

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/connectivity/connectivity_controller.h"
#include "app/core/state/provider_container.h"
#include "app/features/chart/application/active_workspace.h"
#include "app/features/market_data/application/markets_service.h"
#include "app/features/chart/domain/broker_workspace_state.h"
#include "domain/core/event_loop.h"
#include "domain/models/chart/chart_profile.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/core/broadcast.h"
#include "app/features/market_data/domain/broker_env_key.h"
#include "app/features/market_data/domain/otc_order_result.h"
#include "domain/telemetry/analytics_service.h"
#include "domain/core/json.h"
#include "domain/services/outcome.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

// The checks of every order, wherever its ticket was: the account's read-only flag (none while it
// loads: Binance and Bybit then count as read-only), the market connection, the pre-trade rules
// with the market's own minimum size and step; then the markets service.
struct OrderGate {
  std::function<std::optional<bool>()> readOnly;
  std::function<ConnectionStatus()> connection;
  std::shared_ptr<MarketsService> markets;
  // Set in every window but the main one: the order goes to the main window as "place_trade",
  // which runs the checks above there (the one gate of the program) and answers with the outcome.
  std::function<void(const CreatePositionRequest&, std::function<void(OtcOrderResult)>)> forward;
  bool readOnlyNow(SupportedBroker broker) const;
};
// `placed` hears of an order the service took, before `done`.
void placeGuardedOrder(SupportedBroker broker, const OrderGate& gate, const CreatePositionRequest& request,
                       const MarketDetail* detail, std::function<void(OtcOrderResult)> done,
                       std::function<void(const CreatePositionRequest&)> placed = {});
// The gate of one account as the window's container gives it; the main window checks the orders
// of its sub-windows with it, and a sub-window's gate forwards them there.
OrderGate orderGateFor(ProviderContainer& container, const BrokerEnvKey& key);
// The order of a sub-window's ticket for that account, with the detail the markets service gives
// for its market.
void placeAccountOrder(ProviderContainer& container, const BrokerEnvKey& key, const CreatePositionRequest& request,
                       std::function<void(OtcOrderResult)> done);

// What became of a strategy the AI assistant handed over: the strategy as stored, or the
// validator's errors (nothing saved), or the store's failure (a locked strategy among them).
struct AiStrategyLoadResult {
  std::optional<StrategyByMarket> strategy;
  std::vector<std::string> errors;
  std::exception_ptr error;
  bool ok() const { return strategy.has_value(); }
};

class BrokerWorkspaceController final : public WorkspaceControls {
 public:
  struct Deps {
    // The account's read-only flag, the connection and the markets service.
    OrderGate gate;
    AnalyticsService* analytics = nullptr;
    // The layout's save: the loop of its debounce, the signed-in user, the upsert of the row.
    EventLoop* loop = nullptr;
    std::function<std::optional<std::string>()> userId;
    std::function<void(const ChartProfile& profile, std::function<void(std::exception_ptr)> done)> upsertProfile;
    // The saved layouts: a row by id and the account's newest (none when missing or unreadable);
    // the market of an epic (none when the lookup fails); a market's attached strategy.
    std::function<void(const std::string& id, std::function<void(std::optional<ChartProfile>)> done)> getProfile;
    std::function<void(std::function<void(std::optional<ChartProfile>)> done)> getLatestProfile;
    std::function<void(const std::string& epic, std::function<void(std::optional<MarketData>)> done)> findMarket;
    std::function<std::optional<std::string>(const std::string& epic)> activeStrategyId;
    std::function<void(const std::string& epic, const std::string& strategyId)> setActiveStrategy;
    // Stores a new strategy (none, or the failure's text); after it, the market's strategy and the
    // strategy's stored logic are read again.
    std::function<void(const StrategyByMarket& strategy, std::function<void(std::optional<std::string> failure)> done)>
        createStrategy;
    // Creates (`update` false) or overwrites a strategy, the store's lock check first; answers it
    // as stored. Then the market's strategy and its stored logic are read again.
    std::function<void(const StrategyByMarket& strategy, bool update, std::function<void(Outcome<StrategyByMarket>)> done)>
        saveStrategy;
    std::function<void(const std::string& epic, const std::string& strategyId)> reloadStrategy;
  };
  static constexpr Duration kSaveDebounce = seconds(1);

  // The first state: a named profile is restored (its market, period, indicators, panels and
  // sizes), else the requested market is opened, else the account's newest profile becomes the
  // pending redirect, else the broker's first default market is opened and saved (signed out, the
  // route's market or none: layouts are the user's own). Until a read
  // answers, `restoring()` is true and the state holds only what the parameters give.
  BrokerWorkspaceController(BrokerWorkspaceParams params, Deps deps);
  // A layout change still waiting for its save is written now.
  ~BrokerWorkspaceController() override;
  BrokerWorkspaceController(const BrokerWorkspaceController&) = delete;
  BrokerWorkspaceController& operator=(const BrokerWorkspaceController&) = delete;

  const BrokerWorkspaceParams& params() const { return params_; }
  const BrokerWorkspaceState& state() const override { return state_; }
  Broadcast<BrokerWorkspaceState>& onChanged() { return changes_; }

  // Markets and the chart.
  void addMarket(const MarketData& market);
  void setResolution(Resolution resolution);
  void setDateRange(std::optional<DateTime> start, std::optional<DateTime> end);
  // The chart's indicator list, kept in the layout (and saved with it).
  void updateIndicators(std::vector<IndicatorSettings> indicators) override;
  // Panels.
  void toggleStrategyBuilder(bool visible) override;
  void toggleStrategyView(bool visible);
  void toggleAiAssistant();
  void toggleStrategyReport();
  void hideStrategyPanels() override;
  void toggleDom(std::optional<bool> value = std::nullopt);
  void toggleVolumeProfile();
  // The chart's active drawing tool by its name; none clears it. Not part of the saved layout.
  void setDrawingTool(std::optional<std::string> tool);
  void openDealTicket(TradeDirection direction);
  void closeDealTicket();

  // A default strategy for the active market: the chart's indicators are emptied at once (and
  // saved), the strategy is stored and attached to the market, and the builder and report open.
  // False without an active market or when the store fails; the indicators stay emptied.
  void createNewStrategy(std::function<void(bool)> done) override;

  // Saves the layout one second after the last request, as a chart profile row of its own id (a
  // new UUID at the first save without one); nothing without a signed-in user or an active market.
  void saveProfile(std::optional<std::vector<double>> panelHeights = std::nullopt);
  bool hasPendingSave() const { return saveTimer_ != 0; }
  bool restoring() const { return restoring_; }
  // The screen takes the redirect, then switches to that profile's route.
  void clearPendingRedirect();
  void updateStrategyReportHeightRatio(double ratio);
  void updateStrategyBuilderWidthRatio(double ratio);
  const std::optional<std::string>& currentProfileId() const { return currentProfileId_; }

  // The read-only flag now; while it loads Binance and Bybit count as read-only.
  bool isReadOnlySync() const;
  void placeOtcOrder(const CreatePositionRequest& request, std::function<void(OtcOrderResult)> done);

  // The strategy search's pick: it becomes the strategy of `epic` (read afresh when that market is
  // on screen), the layout is saved, another market opens (a placeholder when its lookup fails),
  // and the builder and the report show.
  void selectStrategy(const std::string& epic, const std::string& strategyId);

  // A strategy map from the AI assistant, for the active market: checked by the validator (errors
  // refuse it), saved stopped as a new strategy, or over `attached` (its id, status and author
  // kept, under the store's lock check); then it is the market's strategy, with its indicators on
  // the chart and the builder and report shown. Nothing happens without an active market.
  void loadAiStrategy(Json map, const std::optional<StrategyByMarket>& attached, std::function<void(AiStrategyLoadResult)> done);

 private:
  void replace(BrokerWorkspaceState next);
  // Opens a market without the analytics of a pick: the first build's markets.
  void openMarket(const MarketData& market);
  void restoreProfile(const std::optional<ChartProfile>& profile);
  void openLatestOrDefault(const std::optional<ChartProfile>& latest);
  void logEvent(AnalyticsEventType type, Json metadata);
  void writeProfile(const BrokerWorkspaceState& snapshot, const std::optional<std::vector<double>>& heights);

  BrokerWorkspaceParams params_;
  Deps deps_;
  BrokerWorkspaceState state_;
  Broadcast<BrokerWorkspaceState> changes_;
  std::optional<std::string> currentProfileId_;
  TimerId saveTimer_ = 0;
  bool building_ = false;
  bool restoring_ = false;
  std::optional<BrokerWorkspaceState> pendingSnapshot_;
  std::optional<std::vector<double>> pendingHeights_;
  std::optional<std::string> pendingStrategyId_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// One controller per parameters while a screen holds it.
extern const Family<Provider<std::shared_ptr<BrokerWorkspaceController>>, BrokerWorkspaceParams>
    brokerWorkspaceControllerProvider;

// The parameters of the workspace on screen; a screen that goes clears them only while they are its own.
class ActiveBrokerWorkspaceParamsNotifier : public Notifier<std::optional<BrokerWorkspaceParams>> {
 public:
  std::optional<BrokerWorkspaceParams> build(Ref&) override { return std::nullopt; }
  void set(const BrokerWorkspaceParams& params) { setState(params); }
  void clearIfMatches(const BrokerWorkspaceParams& params) {
    if (state() && *state() == params) setState(std::nullopt);
  }
};
extern const NotifierProvider<ActiveBrokerWorkspaceParamsNotifier> activeBrokerWorkspaceParamsProvider;

// The workspace on screen for the charts (`activeBrokerWorkspaceProvider`): the controller of the
// active parameters. `workspaceOverrides` puts it in the window's container.
class BrokerWorkspaceNotifier final : public ActiveWorkspaceNotifier {
 public:
  std::optional<BrokerWorkspaceState> build(Ref& ref) override;
  void toggleDom() override;
  void toggleVolumeProfile() override;
  void setDrawingTool(std::optional<std::string> tool) override;
  std::shared_ptr<WorkspaceControls> controls() override;

 private:
  Subscription changes_;
  ProviderContainer* container_ = nullptr;
};

}  // namespace zedevid
