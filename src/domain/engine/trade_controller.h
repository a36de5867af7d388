#pragma once

// The engine object of one strategy over one candle feed: its stored rule rows and the live reasons
// built from them, the indicators handler of the feed, the live and simulated trades, the last
// backtest report, and the answers conditions ask for (the engine interface of the condition
// layer). Every chart, strategy editor, backtest and background simulation creates one.
//
// The memo caches of the evaluation (atomic and composite results, feed alignment, reason answers,
// deal directions) belong to this controller alone: two controllers holding the same strategy never
// see each other's results. They are emptied on every live tick of the feeds the controller reads,
// at the start of every replay and whenever the rule set is rebuilt.
//
// One thread. The feed and the handler given to `init` are the caller's and must outlive the
// controller (or see `dispose` first).

#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/condition_memo.h"
#include "domain/conditions/reason_plan.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/broadcast.h"
#include "domain/engine/deal_ticket_pricing.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/simulation/strategy_simulation_worker.h"
#include "domain/engine/trade_list.h"
#include "domain/engine/trade_state_engine.h"
#include "domain/engine/trade_state_queries.h"
#include "domain/models/engine/trade_enums.h"
#include "domain/models/engine/trade_metrics.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

class EventLoop;
class TradeController;

// What runs one historical replay over a controller's feed and leaves its trades and report on the
// controller. The simulator installs itself with `setHistoricalReplay`.
class HistoricalReplay {
 public:
  virtual ~HistoricalReplay() = default;
  virtual void generateHistoricalTrades(TradeController& controller) = 0;

  // The live step over the forming candle, priced and sized like the replay: value the open trades
  // at the newest close, and re-decide the candle (returns whether the simulated lists changed).
  // Nothing without a simulator behind the replay.
  virtual void updateCurrentTradeMetrics(TradeController& controller) { (void)controller; }
  virtual bool updateVirtualStateOnLiveTick(TradeController& controller) {
    (void)controller;
    return false;
  }

  // How a background run replays a payload on its own thread; empty when this replay cannot.
  virtual StrategySimulationWorker::Simulate backgroundSimulation() const { return {}; }
  // The controller's simulated lists were refilled from elsewhere (a background result): whatever
  // the replay kept about them to continue from is stale.
  virtual void listsReplaced() {}
};

// Payload of `onChange`, which carries no value.
struct ControllerChanged {};

class TradeController final : public TradeStateEngine {
 public:
  // Portfolio gate for simulated entries: (epic, direction, quantity, price) -> allowed.
  using ExposureCheck = std::function<bool(std::string_view, DealDirection, double, double)>;

  // The defaults, or what the strategy record says: market, resolution, broker, contract size,
  // properties, pip size and dealing steps, and copies of its rows. The feed and handler are fresh
  // and empty until `init`.
  explicit TradeController(const StrategyByMarket* strategy = nullptr,
                           IntraBarCollisionPolicy intraBarCollisionPolicy = IntraBarCollisionPolicy::conservative);
  ~TradeController() override;
  TradeController(const TradeController&) = delete;
  TradeController& operator=(const TradeController&) = delete;

  // ---- Set-up ----

  // Attaches the feed and handler (the handler is (re)initialised with the strategy's indicators),
  // subscribes to its re-announced changes, builds the reasons, replays the history and notifies.
  void init(CandlesFeed& feed, IndicatorsHandler& handler);
  // Rebuilds the live reasons from the rows, replays and notifies.
  void initStrategies();
  // Copies of the strategy's id, indicators and rows; nothing is rebuilt.
  void initNamesAndStrings(std::string strategyId, std::vector<IndicatorSettings> indicatorSettings,
                           ReasonCompositeMap reasonStrings, std::vector<TriggerFunctionString> triggerFunctionStrings);
  // Results of `onChange` are delivered through `loop` when one is given (after the emitting call
  // has returned), else at once.
  void setEventLoop(EventLoop* loop) { eventLoop_ = loop; }
  // Releases the subscriptions, the lists and the rule set; closes the asset feeds' change channels.
  // The feed and the handler stay with their owner.
  void dispose();

  // ---- Market and execution settings (callers set what they know better before `init`) ----

  const StrategyByMarket* strategy() const { return strategy_ ? &*strategy_ : nullptr; }
  const std::string& byMarketId() const { return byMarketId_; }
  std::string_view epic() const override { return epic_; }
  void setEpic(std::string epic);
  std::optional<Resolution> resolution() const override { return resolution_; }
  Resolution mainResolution() const { return resolution_; }
  void setResolution(Resolution resolution) { resolution_ = resolution; }
  const std::optional<SupportedBroker>& broker() const { return broker_; }
  void setBroker(std::optional<SupportedBroker> broker);
  const std::string& quoteCurrency() const { return quoteCurrency_; }
  void setQuoteCurrency(std::string currency) { quoteCurrency_ = std::move(currency); }
  const std::string& expiry() const { return expiry_; }
  void setExpiry(std::string expiry) { expiry_ = std::move(expiry); }
  double contractSize() const { return contractSize_; }
  void setContractSize(double size) { contractSize_ = size; }
  const std::optional<double>& pipSizeOverride() const { return pipSizeOverride_; }
  void setPipSizeOverride(std::optional<double> pipSize);
  double minStepDistance() const { return minStepDistance_; }
  void setMinStepDistance(double step) { minStepDistance_ = step; }
  double minDealSize() const { return minDealSize_; }
  void setMinDealSize(double size) { minDealSize_ = size; }
  // A backtest's first tradable moment: the bars before it warm the indicators up (no entries).
  const std::optional<DateTime>& tradingStart() const { return tradingStart_; }
  void setTradingStart(std::optional<DateTime> start) { tradingStart_ = start; }
  // Whether the strategy trades: a chart sets it from the strategy's status, the editor's switch
  // directly (then announces it with `notify`).
  bool tradingActive() const { return tradingActive_; }
  void setTradingActive(bool active) { tradingActive_ = active; }
  IntraBarCollisionPolicy intraBarCollisionPolicy() const { return intraBarCollisionPolicy_; }
  void setIntraBarCollisionPolicy(IntraBarCollisionPolicy policy) { intraBarCollisionPolicy_ = policy; }
  // Null without properties.
  const StrategyProperties* properties() const { return properties_ ? &*properties_ : nullptr; }
  // Stores different properties, replays and notifies; equal properties change nothing.
  void updateStrategyProperties(std::optional<StrategyProperties> properties);
  DealDirection dealDirection() const { return dealDirection_; }
  void setDealDirection(DealDirection direction) { dealDirection_ = direction; }
  bool isRunning() const { return isRunning_; }
  bool isEditMode() const { return isEditMode_; }
  void setEditMode(bool editMode) { isEditMode_ = editMode; }
  bool simulationMode() const { return simulationMode_; }
  void setSimulationMode(bool simulationMode) { simulationMode_ = simulationMode; }
  const ExposureCheck& exposureCheck() const { return exposureCheck_; }
  void setExposureCheck(ExposureCheck check) { exposureCheck_ = std::move(check); }
  void setOnSaveTriggerFunctions(StrategyConditionParser::SaveTriggerFunctions save);

  // Feeds of other symbols for cross-asset value sources, under "SYMBOL_RESOLUTION" or "SYMBOL";
  // the caller owns them. Their live ticks empty the memos too.
  void addAssetFeed(std::string key, CandlesFeed& feed);
  const std::map<std::string, CandlesFeed*>& assetFeeds() const { return assetFeeds_; }

  // ---- Feed, indicators, rule set ----

  CandlesFeed& feed() { return *feed_; }
  const CandlesFeed& candlesFeed() const override { return *feed_; }
  IndicatorsHandler& indicatorsHandler() { return *handler_; }
  const IndicatorsHandler& indicatorsHandler() const { return *handler_; }
  const std::vector<IndicatorSettings>& strategyIndicatorSettings() const { return indicatorSettings_; }
  StrategyConditionParser& conditionParser() { return *parser_; }
  const StrategyConditionParser& conditionParser() const { return *parser_; }
  // The newest candle; none when the feed is empty.
  std::optional<Candle> lastCandle() const { return feed_->last(); }

  // The live reasons, parser-built first and then any added with `addStrategyReason`.
  const std::vector<const Reason*>& buyReasons() const { return buyList_; }
  const std::vector<const Reason*>& sellReasons() const { return sellList_; }
  const std::vector<const Reason*>& closeReasons() const { return closeList_; }
  // Appends a live reason to the list of its category (trigger-function reasons are ignored); no
  // rebuild, replay or notification.
  void addStrategyReason(Reason reason);
  // The first reason of the buy, sell, then close list with that display name.
  const Reason* getReasonByName(std::string_view name) const;

  // ---- Reason queries ----

  // The switched-on reasons met at candle `index`, in list order; memoised per (index, feed
  // version). `ids` carries the keys under evaluation (null starts a fresh tree).
  std::vector<const Reason*> buyConditions(std::int64_t index, EvaluatingIds* ids = nullptr);
  std::vector<const Reason*> sellConditions(std::int64_t index, EvaluatingIds* ids = nullptr);
  std::vector<const Reason*> closeConditions(std::int64_t index, EvaluatingIds* ids = nullptr);
  // The first of those, without copying the list; null when none is met.
  const Reason* firstBuyCondition(std::int64_t index, EvaluatingIds* ids = nullptr) {
    return firstMet(buyMemo_, buyList_, index, ids);
  }
  const Reason* firstSellCondition(std::int64_t index, EvaluatingIds* ids = nullptr) {
    return firstMet(sellMemo_, sellList_, index, ids);
  }
  const Reason* firstCloseCondition(std::int64_t index, EvaluatingIds* ids = nullptr) {
    return firstMet(closeMemo_, closeList_, index, ids);
  }
  // The first switched-on reason of `reasons` met at `index` for `tradeContext`; not memoised.
  const Reason* metReasonsAt(std::int64_t index, std::span<const Reason* const> reasons,
                             const Trade* tradeContext = nullptr);
  // As `metReasonsAt` over the close reasons for `trade`; when none of them reads the trade, the
  // memoised answer of the candle, which is then the same for every trade.
  const Reason* firstCloseConditionFor(std::int64_t index, const Trade& trade) {
    return closeReadsTrade_ == 0 ? firstCloseCondition(index) : firstCloseConditionAsked(index, trade);
  }
  // During a replay: whether the answers held for the block of candles around `index` say that no
  // reason of the buy, sell or close list is met there. False when no block holds `index` (ask then).
  bool knownUnmet(ReasonCategory category, std::int64_t index) const {
    const ReasonMemo& memo = category == ReasonCategory::buy    ? buyMemo_
                             : category == ReasonCategory::sell ? sellMemo_
                                                                : closeMemo_;
    return index >= memo.blockStart && index < memo.blockEnd &&
           memo.blockMet[static_cast<std::size_t>(index - memo.blockStart)] == 0;
  }
  // As `knownUnmet` for the close reasons asked for a trade: known only when none reads the trade.
  bool knownUnmetClose(std::int64_t index) const {
    return closeReadsTrade_ == 0 && knownUnmet(ReasonCategory::close, index);
  }
  const Reason* getBuyConditionMetAt(std::int64_t index) { return metReasonsAt(index, buyList_); }
  const Reason* getSellConditionMetAt(std::int64_t index) { return metReasonsAt(index, sellList_); }
  const Reason* getCloseConditionMetAt(std::int64_t index) { return metReasonsAt(index, closeList_); }
  // The newest candle at or before `atOrOlderThan` (default: the present candle) at which a buy
  // (sell) reason is met; none when there is none.
  std::optional<std::int64_t> getLastBuyConditionIndex(std::optional<std::int64_t> atOrOlderThan = std::nullopt);
  std::optional<std::int64_t> getLastSellConditionIndex(std::optional<std::int64_t> atOrOlderThan = std::nullopt);

  // ---- Editing the stored rows (through `conditionParser()`: each edit rebuilds the reasons,
  // replays and notifies) ----

  // Notifies once more after the rebuild.
  void updateStrategyReason(const Reason& reason, std::string_view reasonId) {
    parser_->updateStrategyReason(reason, reasonId);
    notify();
  }

  // ---- Trades ----

  TradeList& activeTrades() { return activeTrades_; }
  TradeList& closedTrades() { return closedTrades_; }
  TradeList& projectionTrades() { return projectionTrades_; }
  TradeList& historicalClosedTrades() { return historicalClosedTrades_; }
  std::vector<TradeMetrics>& historicalRejectedTrades() { return historicalRejectedTrades_; }
  const TradeList& activeTrades() const { return activeTrades_; }
  const TradeList& closedTrades() const { return closedTrades_; }
  const TradeList& projectionTrades() const { return projectionTrades_; }
  const TradeList& historicalClosedTrades() const { return historicalClosedTrades_; }
  const std::vector<TradeMetrics>& historicalRejectedTrades() const { return historicalRejectedTrades_; }
  // Owners replace the account's open positions wholesale; the deal direction follows the newest.
  void replaceActiveTrades(TradeList trades);
  const std::optional<BacktestReport>& lastReport() const { return lastReport_; }
  void setLastReport(BacktestReport report) { lastReport_ = std::move(report); }

  // ---- Replay ----

  // Installs what `generateHistoricalTrades` runs; without one a replay only starts afresh (empty
  // simulated lists, cleared caches, one more run counted).
  void setHistoricalReplay(std::unique_ptr<HistoricalReplay> replay) { replay_ = std::move(replay); }
  void generateHistoricalTrades();
  // Starts the replay in the background, over copies of the feed (oldest first), the other
  // timeframes' candles, the current rules and properties and the market settings; the result is
  // applied on this thread by `pollSimulationResult`, never from the worker. An empty feed, or a
  // replay that cannot run in the background, replays here at once.
  void generateHistoricalTradesAsync();
  // Applies finished background replays: a result replaces the simulated lists and the report
  // only when no replay started after it (in the background or here) has been applied, so a late
  // result of an older run never replaces a newer one. With `wait`, waits for every pending run
  // first. Returns whether a result was applied; a disposed controller drops them.
  bool pollSimulationResult(bool wait = false);
  bool hasPendingSimulation() const { return !pendingSimulations_.empty(); }
  std::int64_t simulationRunCount() const { return simulationRunCount_; }
  void incrementSimulationRunCount() { ++simulationRunCount_; }

  // While a replay runs, the trade-state questions are answered from the replay's own trades (its
  // open trades in `projectionTrades`, its closed ones in `historicalClosedTrades`) as of the step
  // being decided, never from the account's live trades nor from a newer candle. The replay holds
  // one scope for its whole pass and moves it along with `setPosition`.
  class ReplayScope {
   public:
    explicit ReplayScope(TradeController& controller);
    ~ReplayScope();
    ReplayScope(const ReplayScope&) = delete;
    ReplayScope& operator=(const ReplayScope&) = delete;
    // The feed position the replay decides next (0 = newest).
    void setPosition(std::int64_t position);
    // For a replay that keeps its trades itself: its open and its closed trades (closing order),
    // read afresh at every question. Without it the controller's `projectionTrades` and
    // `historicalClosedTrades` are the replay's.
    void setTrades(const std::vector<Trade>& open, const std::vector<Trade>& closed);

   private:
    TradeController& controller_;
  };
  bool isReplaying() const { return replayDepth_ > 0; }
  // The candle evaluations stand on: 0 live, the replay's step during a replay.
  std::int64_t presentIndex() const { return replayDepth_ > 0 ? replayPosition_ : 0; }
  // A replay decides each bar at its close; the newest bar is decided now when it has not closed yet.
  DateTime decisionTime() const override;

  // ---- Live virtual trading (run on every feed change, after any replay) ----

  // Values the live and the simulated open trades at the newest close, then trails their stops and
  // takes partial profits.
  void updateCurrentTradeMetrics();
  // Re-decides the forming candle: undoes the last change's live entries and closes, closes what
  // the candle now touches or a close reason now meets, opens what the entry reasons now meet.
  void updateVirtualStateOnLiveTick();

  // ---- Stops, targets, deal tickets ----

  double pipSize() const;
  DealTicketSettings getDealTicketForReason(const Reason* reason) const;
  std::optional<double> getStopLoss(DealDirection direction, std::int64_t index, const Reason* reason,
                                    const DealTicketSettings* dealTicket = nullptr);
  std::optional<double> getTakeProfit(DealDirection direction, std::int64_t index, const Reason* reason);
  // The same as a level or a distance from the price, for entries that measure from their fill.
  ProtectivePricing priceStopLoss(DealDirection direction, std::int64_t index, const DealTicketSettings& ticket) const;
  ProtectivePricing priceTakeProfit(DealDirection direction, std::int64_t index,
                                    const DealTicketSettings& ticket) const;
  // Both, the stop priced once.
  ProtectivePair priceProtection(DealDirection direction, std::int64_t index, const DealTicketSettings& ticket) const;

  // ---- Trade-state queries (what conditions ask comes through `TradeStateEngine`) ----

  // The questions about trades, answered from the current evaluation context.
  TradeStateQueries tradeState() override;

  // ---- Caches and notification ----

  // Empties every memo of the evaluation: reasons, deal directions, the parser's, the conditions'.
  // A replay clears at every bar, mostly with nothing stored: that case costs a few loads here.
  void clearConditionCaches() {
    if (buyMemo_.used.empty() && sellMemo_.used.empty() && closeMemo_.used.empty() && directionMemo_.empty() &&
        (!parser_ || parser_->cachesEmpty()) && memo_.empty()) {
      return;
    }
    clearStoredConditionCaches();
  }
  // Clears the buy and sell memos and announces a change.
  void notify();
  Broadcast<ControllerChanged>& onChange() { return *onChange_; }
  Broadcast<std::string>& tradeRejectionsStream() { return *tradeRejections_; }

  // ---- The engine interface of the condition layer ----

  const CandlesFeed* resolutionFeed(Resolution resolution) const override;
  const CandlesFeed* getAssetFeed(std::string_view symbol, std::optional<Resolution> timeframe) const override;
  const Indicator* getIndicatorById(std::int64_t id) const override;
  const std::shared_ptr<const void>* indicatorsToken() const override;
  const Indicator* getIndicatorByName(IndicatorName name) const override;
  std::span<const IndicatorSettings> indicatorSettings() const override { return indicatorSettings_; }
  ConditionMemo& conditionMemo() override { return memo_; }
  const Reason* firstMetReason(ReasonCategory category, std::int64_t index, EvaluatingIds* ids) override;
  const CompositeCondition* getCompositeCondition(ReasonCategory category, std::string_view compositeName,
                                                  std::string_view reasonName,
                                                  std::optional<std::string_view> reasonId) override;
  bool isConditionMetByName(std::string_view name, std::int64_t index, const Trade* tradeContext) override;
  bool allReasonsIsInverted() const override;
  bool allReasonsIsNotInverted() const override;
  const Trade& positionAt(std::size_t i) const override;
  bool isOppositeDealFor(const Trade& trade, std::int64_t index) override;
  // The risk/reward a trade opened at the newest signal would have now: entry at the signal
  // candle's close, stop at the ATR band there, valued at the present close. None while a position
  // is open, without both kinds of signal, without ATR bands, or with no risk.
  std::optional<double> hypotheticalRiskRewardRatioFromLastDisableCondition() override;
  void onRuleSetRebuilt() override;

 private:
  // Answers by candle index, each stamped with the feed version it was computed for; emptied in
  // O(1) by moving to a new epoch, so the many clears of a replay and of live ticks cost nothing
  // and a pass over the history allocates only once.
  // Which reasons of a list were met at a candle, one bit per position; lists longer than the
  // mask are evaluated without the memo.
  // Answers of a reason list by candle, valid for one epoch. Held in chunks of candles: a replay
  // empties the memo at every bar and asks about one candle there, so the chunk of an earlier bar
  // serves a later one instead of a table over the whole feed being zeroed and touched once.
  struct ReasonMemo {
    static constexpr std::size_t kMaxReasons = 64;
    static constexpr std::size_t kChunk = 512;
    struct Slot {
      std::uint64_t epoch = 0;
      std::int64_t version = 0;
      std::uint64_t met = 0;
    };
    std::vector<std::unique_ptr<Slot[]>> chunks;  // by candle / kChunk; null when unused this epoch
    std::vector<std::size_t> used;                // the chunk numbers holding one
    std::vector<std::unique_ptr<Slot[]>> spare;   // emptied chunks: their slots are of past epochs
    std::uint64_t epoch = 1;
    // During a replay, a fully planned list's answers over one block of candles, [blockStart,
    // blockEnd); they outlast the per-bar clears, since the plans read nothing a bar changes.
    std::int64_t blockStart = -1;
    std::int64_t blockEnd = -1;
    std::array<std::uint64_t, ReasonPlans::kBlock> blockMet{};
    void dropBlock() { blockStart = blockEnd = -1; }
    Slot& slot(std::size_t at) {
      const std::size_t n = at / kChunk;
      if (n >= chunks.size()) chunks.resize(n + 1);
      std::unique_ptr<Slot[]>& chunk = chunks[n];
      if (!chunk) {
        if (spare.empty()) {
          chunk = std::make_unique<Slot[]>(kChunk);
        } else {
          chunk = std::move(spare.back());
          spare.pop_back();
        }
        used.push_back(n);
      }
      return chunk[at % kChunk];
    }
    // Without a chunk nothing was answered this epoch, and the next may stay the same.
    void clear() {
      if (used.empty()) return;
      ++epoch;
      for (const std::size_t n : used) spare.push_back(std::move(chunks[n]));
      used.clear();
    }
  };

  [[gnu::noinline]] void clearStoredConditionCaches();
  TradeStateContext stateContext() const;
  TradeStateQueries constTradeState() const override { return TradeStateQueries(stateContext(), nullptr); }
  DealTicketContext ticketContext() const;
  std::vector<const Reason*> metReasons(ReasonMemo& memo, const std::vector<const Reason*>& list, std::int64_t index,
                                        EvaluatingIds* ids);
  const Reason* firstMet(ReasonMemo& memo, const std::vector<const Reason*>& list, std::int64_t index,
                         EvaluatingIds* ids) {
    if (index >= memo.blockStart && index < memo.blockEnd) {
      const std::uint64_t met = memo.blockMet[static_cast<std::size_t>(index - memo.blockStart)];
      return met == 0 ? nullptr : list[static_cast<std::size_t>(std::countr_zero(met))];
    }
    return firstMetAsked(memo, list, index, ids);
  }
  const Reason* firstMetAsked(ReasonMemo& memo, const std::vector<const Reason*>& list, std::int64_t index,
                              EvaluatingIds* ids);
  void dropReplayBlocks();
  const Reason* firstCloseConditionAsked(std::int64_t index, const Trade& trade);
  // The memo's bits for the candle, evaluating the list when they are stale; the list fits the mask.
  std::uint64_t metMask(ReasonMemo& memo, const std::vector<const Reason*>& list, std::int64_t index,
                        EvaluatingIds* ids);
  // The plan numbers of a reason list, by position (compiling the plans after the lists changed).
  const std::vector<std::int32_t>& plansOf(const std::vector<const Reason*>& list, bool& allPlanned);
  void compilePlans();
  void dropPlans();
  std::optional<std::int64_t> lastSignalIndex(ReasonCategory category, std::optional<std::int64_t> from);
  void refreshReasonLists();
  void onFeedTick(FeedChangeType change);
  StrategySimulationPayload simulationPayload() const;
  void applySimulationResult(StrategySimulationResult result);
  void hookFeed(CandlesFeed& feed);
  void unhookFeeds();
  void emitChange();

  std::optional<StrategyByMarket> strategy_;
  IntraBarCollisionPolicy intraBarCollisionPolicy_;
  std::string byMarketId_;
  std::string epic_;
  Resolution resolution_ = Resolution::MINUTE;
  std::optional<SupportedBroker> broker_;
  std::string quoteCurrency_ = "USD";
  std::string expiry_ = "-";
  double contractSize_ = 1.0;
  std::optional<double> pipSizeOverride_;
  double minStepDistance_ = 0.0001;
  double minDealSize_ = 0.0;
  std::optional<StrategyProperties> properties_;
  std::optional<DateTime> tradingStart_;
  bool tradingActive_ = false;
  DealDirection dealDirection_ = DealDirection::NO_DEAL;
  bool isRunning_ = false;
  bool isEditMode_ = false;
  bool simulationMode_ = false;
  std::vector<IndicatorSettings> indicatorSettings_;
  ExposureCheck exposureCheck_;

  // Fresh until `init` attaches the caller's.
  std::unique_ptr<CandlesFeed> ownFeed_;
  std::unique_ptr<IndicatorsHandler> ownHandler_;
  CandlesFeed* feed_ = nullptr;
  IndicatorsHandler* handler_ = nullptr;
  // The token of the handler's indicator set at one of its versions.
  mutable std::shared_ptr<const void> indicatorsToken_;
  mutable const IndicatorsHandler* tokenHandler_ = nullptr;
  mutable std::int64_t tokenVersion_ = 0;
  std::optional<SubscriptionId> handlerSubscription_;
  std::vector<std::pair<CandlesFeed*, SubscriptionId>> tickHooks_;
  std::map<std::string, CandlesFeed*> assetFeeds_;

  ConditionMemo memo_;
  std::unique_ptr<StrategyConditionParser> parser_;
  std::unique_ptr<HistoricalReplay> replay_;
  std::vector<const Reason*> buyList_;
  std::vector<const Reason*> sellList_;
  std::vector<const Reason*> closeList_;
  // Reasons added to the live lists by hand; a deque keeps their addresses.
  std::deque<Reason> addedReasons_;
  // Whether a close reason reads the trade it is asked for; unknown (-1) after the lists change.
  std::int8_t closeReadsTrade_ = -1;
  // The reasons a plan covers are asked through it; by list position, `ReasonPlans::kNotPlanned`
  // where the reason is asked itself. Compiled on first use after the lists change.
  ReasonPlans plans_;
  std::vector<std::int32_t> buyPlans_;
  std::vector<std::int32_t> sellPlans_;
  std::vector<std::int32_t> closePlans_;
  // Whether every reason of the list has a plan.
  bool buyPlanned_ = false;
  bool sellPlanned_ = false;
  bool closePlanned_ = false;
  bool plansCompiled_ = false;

  TradeList activeTrades_;
  TradeList closedTrades_;
  TradeList projectionTrades_;
  TradeList historicalClosedTrades_;
  std::vector<TradeMetrics> historicalRejectedTrades_;
  std::optional<BacktestReport> lastReport_;
  std::int64_t simulationRunCount_ = 0;
  // Every replay, here or in the background, takes the next generation when it starts.
  SimulationGenerations generations_;
  std::vector<std::future<StrategySimulationResult>> pendingSimulations_;

  int replayDepth_ = 0;
  std::int64_t replayPosition_ = 0;
  const std::vector<Trade>* replayOpen_ = nullptr;
  const std::vector<Trade>* replayClosed_ = nullptr;

  mutable std::optional<double> pipSizeCache_;
  DirectionMemo directionMemo_;
  ReasonMemo buyMemo_;
  ReasonMemo sellMemo_;
  ReasonMemo closeMemo_;

  EventLoop* eventLoop_ = nullptr;
  // Shared with tasks posted to the loop, which may run after the controller is gone.
  std::shared_ptr<Broadcast<ControllerChanged>> onChange_;
  std::shared_ptr<Broadcast<std::string>> tradeRejections_;
  bool disposed_ = false;
};

}  // namespace zedevid
