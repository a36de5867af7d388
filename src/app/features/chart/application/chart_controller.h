#pragma once

// One chart's engine: it loads the market's history into the chart's candle feed, keeps the feed
// live from the market stream, repairs holes, pages older history in as the user scrolls back, and
// assembles the chart object a canvas paints (panels, rows, candles, last-price markers), swapping
// in a complete new chart whenever the structure changes while live candles only rewrite the
// newest rows.
//
// Live candles: an invalid candle (non-finite or non-positive prices, high below low, open or close
// outside the range) is dropped; a candle opening more than 1.5 bars after the newest one first
// fetches the hole (pages of 500 until caught up) while later events wait in arrival order; a
// repair that fails still lets the waiting events through. Made-up (synthetic) history is never
// merged: the hole stays. Feed changes coalesce into one repaint posted to the loop.
//
// Ownership: the controller owns its feed, its subscription and every chart it assembles; a canvas
// holds the current chart through `chart()` and hears `onChartChanged`. Loop thread only; every
// asynchronous continuation checks whether the controller was disposed meanwhile.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/chart/application/chart_drawings_store.h"
#include "app/features/chart/application/chart_history_source.h"
#include "app/features/chart/application/chart_indicator_series.h"
#include "app/features/chart/application/chart_params.h"
#include "app/features/chart/application/countdown_controller.h"
#include "app/features/chart/application/replay_controller.h"
#include "app/features/chart/domain/chart_dynamic_graphs.h"
#include "app/features/chart/domain/chart_model.h"
#include "domain/models/ig/account_response.h"
#include "app/features/market_data/domain/market_streaming_repository.h"
#include "domain/candles/candles_feed.h"
#include "domain/core/event_loop.h"
#include "domain/engine/indicators_handler.h"
#include "domain/models/engine/trade_metrics.h"

namespace zedevid {

class TradeController;

class ChartController {
 public:
  struct Platform {
    EventLoop* loop = nullptr;
    std::shared_ptr<ChartHistorySource> history;
    MarketStreamingRepositoryPtr streaming;
    // The window's countdown of the current bar; none in tests that do not look at it.
    std::shared_ptr<CountdownController> countdown;
    // Where the market's drawings are kept; none keeps them in memory only.
    std::shared_ptr<ChartDrawingsStore> drawings;
    // The window's bar replay; none in tests that do not replay.
    std::shared_ptr<ReplayController> replay;
    // Told after each successful save of the drawings (the other windows showing the market follow).
    std::function<void(const std::string& epic, const std::vector<Json>& drawings)> drawingsSaved;
  };

  static constexpr Duration kSaveDrawingsDelay = milliseconds(500);

  // What the chart can show: its first load is running, it has candles (or is waiting for live
  // ones), or no source had the market's history.
  enum class DataState { loading, ready, noData };

  ChartController(ChartParams params, Platform platform);
  ~ChartController();
  ChartController(const ChartController&) = delete;
  ChartController& operator=(const ChartController&) = delete;

  // The first load: history, first chart, live stream. Called once by the entry that made it.
  void start();
  void dispose();

  const ChartParams& params() const { return params_; }
  const std::shared_ptr<chart::Chart>& chart() const { return chart_; }
  // A new chart was published (the first one, or a reassembly).
  Broadcast<bool>& onChartChanged() { return chartChanged_; }
  DataState dataState() const { return dataState_; }
  // False when the market has no live feed (the subscription ended at once).
  bool hasLiveFeed() const { return hasLiveFeed_; }
  const CandlesFeed& feed() const { return feed_; }
  bool isInitialized() const { return isInitialized_; }
  bool isDisposed() const { return isDisposed_; }

  // Shows the newest 50 bars and rescales every panel.
  void resetSize();
  // Centres the view on the bar that opened at `time` (compared as instants); nothing when no
  // bar opened then.
  void jumpToTime(const DateTime& time);
  void setOnPanelsResized(std::function<void(const std::vector<double>&)> callback);
  // The language of day and month names on the time axis (the screen's, switched live).
  void setLanguage(Language language) { language_ = language; }

  // Drawings. Each edit keeps one snapshot of the list before it for undo (a whole drag is one
  // edit, opened by `beginAnnotationEdit`); at most 50 are kept and a new edit clears redo.
  static constexpr std::size_t kMaxUndoSnapshots = 50;
  const chart::AnnotationList& annotations() const { return *annotations_; }
  chart::AnnotationList& editableAnnotations() { return *annotations_; }
  void beginAnnotationEdit();
  // A drag or another edit through `editableAnnotations` ended: the save waits 500 ms for quiet.
  void finishAnnotationEdit() { scheduleSaveDrawings(); }
  void scheduleSaveDrawings();
  // The market's drawings as another window saved them: they replace this chart's, unsaved here.
  void applySyncedDrawings(const std::vector<Json>& drawings);
  // Adds a drawing; one without an id gets one no other drawing has.
  void addAnnotation(chart::Annotation annotation);
  void removeAnnotation(const std::string& id);
  bool undo();
  bool redo();
  bool canUndo() const { return !undoStack_.empty(); }
  bool canRedo() const { return !redoStack_.empty(); }
  bool hasAnnotations() const { return !annotations_->empty(); }
  std::size_t undoDepth() const { return undoStack_.size(); }

  // Bar replay. Started on this chart at a bar (rounded and clamped to the rows), the chart keeps
  // the full history aside and shows candles 0 .. k at step k; live candles meanwhile go into the
  // kept history, so the exit restores it with them. A chart of the window on which replay was not
  // started is neither sliced nor rebuilt.
  void startReplayAtBarIndex(std::int64_t index);
  bool isReplayActive() const;
  // The window's bar replay this chart follows; none without one.
  const std::shared_ptr<ReplayController>& replay() const { return platform_.replay; }
  std::size_t replayCandleCount() const { return replayCandles_.size(); }

  // The chart's indicators, computed over its feed. A new list rebuilds the set; an edit of one
  // indicator goes through `indicatorsHandler().updateIndicatorSettings`. Either reassembles the
  // chart once, after the loop's current task.
  IndicatorsHandler& indicatorsHandler() { return indicators_; }
  const IndicatorsHandler& indicatorsHandler() const { return indicators_; }
  void updateIndicators(std::vector<IndicatorSettings> settings);
  // The chart's indicator list as last given.
  const std::vector<IndicatorSettings>& indicatorList() const { return params_.indicators; }
  const ChartIndicatorSeries& indicatorSeries() const { return series_; }
  // The feed changed and every indicator has absorbed it (values the legend reads are current).
  Broadcast<FeedChangeType>& onIndicatorValuesChanged() { return indicatorValuesChanged_; }
  // The controller is being disposed: dialogs bound to its handler close first.
  Broadcast<bool>& onDisposing() { return disposing_; }

  // Feeds one live event as the stream would (the stream listener calls it).
  void onStreamEvent(const ChartStreamEvent& event);

  static bool isCandleValid(const Candle& candle);
  // The gap threshold in whole seconds: 1.5 bars, rounded half away from zero.
  static std::int64_t gapThresholdSeconds(Resolution resolution);

  // For tests and benchmarks: how often the chart was repainted and reassembled.
  int repaintCount() const { return repaintCount_; }
  int assemblyCount() const { return assemblyCount_; }
  bool isFetchingOlder() const { return isFetchingOlder_; }
  bool historyExhausted() const { return historyExhausted_; }
  std::size_t pendingEventCount() const { return pendingEvents_.size(); }
  // The last-price markers shared by every chart this controller assembles.
  const std::shared_ptr<chart::ValueAxisMarker>& lastPriceAxisMarker() const { return lastPriceAxisMarker_; }
  const std::shared_ptr<chart::OverlayLineMarker>& lastPriceLine() const { return lastPriceLine_; }
  // The time left in the current bar, as a tag under the last price; absent text when none.
  const std::shared_ptr<chart::ValueAxisMarker>& countdownMarker() const { return countdownMarker_; }
  // The broker positions open on this market: each a dashed line at its opening level, green for a
  // buy and red for a sell, with a tag on the value axis ("BUY 0.5"). A new list replaces the old
  // one; an empty list removes them. They follow every pan and zoom as the last price does.
  void setOpenPositions(const std::vector<BrokerPosition>& positions);
  const std::vector<BrokerPosition>& openPositions() const { return openPositions_; }
  // A new list was given (the chart's strategy hands it to its trade controller).
  Broadcast<std::vector<BrokerPosition>>& onOpenPositionsChanged() { return openPositionsChanged_; }
  const std::vector<std::shared_ptr<chart::OverlayLineMarker>>& positionLines() const { return positionLines_; }
  const std::vector<std::shared_ptr<chart::ValueAxisMarker>>& positionTags() const { return positionTags_; }
  // Builds a chart from the feed without publishing it (benchmarks measure the assembly).
  std::shared_ptr<chart::Chart> assembleForMeasurement() { return createChartFromFeed(); }

  // What a strategy bound to this chart works on. The feed is the chart's own; `attachIndicators`
  // initialises the indicators over it, with the feeds of the other timeframes they read, unless
  // that was done already (a strategy bound before the first load must not run its higher-timeframe
  // indicators on this feed).
  CandlesFeed& strategyFeed() { return feed_; }
  void attachIndicators();
  // The feed of another timeframe an indicator reads (its own history, fetched when first asked
  // for); null when none was asked for.
  const CandlesFeed* timeframeFeed(Resolution resolution) const;
  // One reassembly after the current task, however often asked meanwhile.
  void requestReassembly();
  // One repaint with the markers moved, shared with the live candle's repaint.
  void requestRepaint() { scheduleCoalescedRepaint(); }
  // Graphs appended to the price panel at every assembly, after the indicators' own.
  using PriceOverlay = std::function<std::vector<chart::Graph>(std::shared_ptr<const chart::ChartDataSource>)>;
  void setPriceOverlay(PriceOverlay overlay) { priceOverlay_ = std::move(overlay); }
  // The feed's history was replaced wholesale (a replay step or exit, a repaired hole, a reconnect),
  // told before the chart is reassembled.
  Broadcast<bool>& onHistoryReplaced() { return historyReplaced_; }
  // Kept as long as the controller and released first (the strategy binding that reads its feed).
  void keepAttachment(std::shared_ptr<void> attachment) { attachment_ = std::move(attachment); }
  // The trade controller of the strategy bound to this chart, null without one; the binding sets
  // it, and every change is announced (other screens follow the chart's engine).
  TradeController* tradeController() const { return tradeController_; }
  void setTradeController(TradeController* controller);
  Broadcast<bool>& onTradeControllerChanged() { return tradeControllerChanged_; }
  // An entry the live stream reports refused, as each candle brings it.
  Broadcast<TradeMetrics>& onLiveRejected() { return liveRejected_; }
  const std::shared_ptr<void>& attachment() const { return attachment_; }

 private:
  void subscribeToChartStream();
  void closeStream();
  void processEvent(const ChartStreamEvent& event, std::function<void()> done);
  void applyCandle(const CandleResponse& response);
  void drainPendingEvents();
  void fetchInlineGap(DateTime from, DateTime to, std::function<void()> done);
  void syncGapOnReconnect();
  bool mergeRepairCandles(std::vector<Candle> candles, const DateTime& from, const std::optional<DateTime>& to);

  void onFeedChanged(FeedChangeType change);
  void syncLiveCandleToDataSource();
  chart::DataRow mapIndexToData(std::int64_t feedIndex) const;
  // `whole` false: only the newest rows' values and the markers moved since the last frame.
  // `markersUpdated`: the caller has just brought the markers up to date, so the repaint need not
  // unless another change is scheduled before it runs.
  void scheduleCoalescedRepaint(bool whole = true, bool markersUpdated = false);
  void updateMarkers();
  void updateCountdownMarker(Duration remaining);
  void tellCountdown(bool forceRestart);

  std::shared_ptr<chart::Chart> createChartFromFeed();
  void reconfigureChart();
  void publish(std::shared_ptr<chart::Chart> chart);
  void setInitialRange(chart::Chart& chart) const;
  std::string formatPointAxisTime(std::int64_t ms, bool crosshair) const;

  void loadDrawings();
  void replaceDrawings(const std::vector<Json>& drawings);
  void saveDrawingsNow(const chart::AnnotationList& list);
  std::optional<DateTime> timeForPoint(double point) const;

  void setupReplayMode();
  void onReplayStep(std::int64_t step);
  void applyReplaySlice(std::int64_t step);
  void onReplayExit();
  void showCandles(std::span<const Candle> candles);
  void keepLiveCandleForReplay(const Candle& candle);

  void checkPaginationScroll();
  void fetchOlderHistory();

  Resolution workingResolution() const { return params_.resolution; }
  void ensureTimeframeFeeds(const std::vector<IndicatorSettings>& settings);
  IndicatorsHandler::ResolutionFeeds timeframeFeedMap() const;

  ChartParams params_;
  Platform platform_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  CandlesFeed feed_;
  // Before the handler that points at them.
  std::map<Resolution, std::unique_ptr<CandlesFeed>> timeframeFeeds_;
  std::shared_ptr<chart::Chart> chart_;
  std::shared_ptr<chart::ChartDataSource> dataSource_;
  std::shared_ptr<chart::AnnotationList> annotations_ = std::make_shared<chart::AnnotationList>();
  std::deque<chart::AnnotationList> undoStack_;
  std::deque<chart::AnnotationList> redoStack_;
  std::int64_t lastAnnotationId_ = 0;
  // Whether the stored drawings have answered, and whether the trader drew before they did.
  bool drawingsLoaded_ = false;
  bool editedBeforeLoad_ = false;
  std::optional<TimerId> saveDrawingsTimer_;
  std::shared_ptr<chart::ValueAxisMarker> lastPriceAxisMarker_;
  std::shared_ptr<chart::OverlayLineMarker> lastPriceLine_;
  std::shared_ptr<chart::ValueAxisMarker> countdownMarker_;
  std::vector<std::shared_ptr<chart::OverlayLineMarker>> positionLines_;
  std::vector<std::shared_ptr<chart::ValueAxisMarker>> positionTags_;
  std::vector<BrokerPosition> openPositions_;
  Broadcast<std::vector<BrokerPosition>> openPositionsChanged_;
  Subscription countdownSubscription_;
  std::optional<std::int64_t> lastCountdownSeconds_;
  std::optional<DateTime> lastSeenCandleOpenTime_;
  std::function<void(const std::vector<double>&)> onPanelsResized_;
  Broadcast<bool> chartChanged_;
  IndicatorsHandler indicators_;
  ChartIndicatorSeries series_;
  // Where each drawing indicator's segments landed, by indicator id (see `chart::SegmentPlacer`).
  std::unordered_map<std::int64_t, chart::SegmentPlacer> segmentPlacers_;
  Subscription indicatorsChanged_;
  bool reassemblyScheduled_ = false;
  Broadcast<FeedChangeType> indicatorValuesChanged_;
  Broadcast<bool> disposing_;

  Subscription feedSubscription_;
  Subscription viewportSubscription_;
  ChartSubscriptionPtr chartSubscription_;
  Subscription streamSubscription_;
  std::deque<ChartStreamEvent> pendingEvents_;
  std::map<std::size_t, chart::DataRow> rowUpdateBuffer_;
  Subscription replaySubscription_;
  std::vector<Candle> replayCandles_;  // the full history while replaying, oldest first
  bool replayStarted_ = false;
  bool isRebuildingForReplay_ = false;
  std::optional<std::int64_t> lastReplayStep_;

  Language language_ = Language::en;
  DataState dataState_ = DataState::loading;
  bool hasLiveFeed_ = true;
  bool isInitialized_ = false;
  bool isDisposed_ = false;
  bool isFetchingGap_ = false;
  bool isProcessing_ = false;
  bool isApplyingLiveCandle_ = false;
  bool repaintScheduled_ = false;
  bool repaintWhole_ = false;
  bool markersStale_ = false;  // a change scheduled for repaint has not been brought to the markers
  bool isFetchingOlder_ = false;
  bool historyExhausted_ = false;
  int maxCurveOffset_ = 0;
  int minCurveOffset_ = 0;
  int repaintCount_ = 0;
  int assemblyCount_ = 0;
  PriceOverlay priceOverlay_;
  Broadcast<bool> historyReplaced_;
  TradeController* tradeController_ = nullptr;
  Broadcast<bool> tradeControllerChanged_;
  Broadcast<TradeMetrics> liveRejected_;
  // Another timeframe's feed is changing: the handler's announcement is not about this chart's bars.
  bool isUpdatingTimeframeFeed_ = false;
  // Last, so that it goes first.
  std::shared_ptr<void> attachment_;
};

}  // namespace zedevid
