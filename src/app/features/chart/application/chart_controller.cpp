/*
 * Runs one chart from its first history page to its disposal. Candles from history, the live
 * stream or a replay go into a feed whose index 0 is the newest bar; the indicators compute over
 * it, and their change events drive the rows of the data source and the repaints. Changes the rows
 * cannot follow build a whole new chart, which takes over the view of the old one. Answers may
 * come after disposal, so callbacks test a weak token for destruction and a flag for disposal.
 * Drawings are anchored to row numbers and follow their bars when older history is put in front.
 */
#include "app/features/chart/application/chart_controller.h"

#include <cstdio>

#include <algorithm>
#include <cmath>

#include "app/features/chart/domain/bar_end.h"
#include "app/features/chart/domain/chart_drawing_json.h"
#include "app/features/chart/domain/chart_dynamic_graphs.h"
#include "app/features/chart/domain/chart_formats.h"
#include "app/features/chart/domain/chart_trading.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "domain/logging/app_log.h"
#include "domain/models/chart/resolution_row_code.h"

namespace zedevid {

namespace {

constexpr std::string_view kChartControllerTag = "ChartController";
constexpr std::string_view kChartPaginationTag = "ChartPaginationMixin";
// Serves both as the count asked for and as the measure of a full page in fetchInlineGap: an
// answer with fewer candles than this ends the repair. Request and test must keep using the same
// number.
constexpr int kChartRepairPage = 500;
// Used for the first load, for the feeds of other timeframes and for each older page fetched while
// scrolling back.
constexpr int kChartHistoryPage = 1000;

}  // namespace

// The code handed to the drawings store with each save. The spelling is uneven: one minute is
// "1MINUTE" while one hour is "HOUR" and one day "DAY", so a code cannot be put together from a
// number and a unit. A value outside the enumerators falls through to "1MINUTE".
std::string_view drawingResolutionCode(Resolution r) {
  switch (r) {
    case Resolution::DAY: return "DAY";
    case Resolution::HOUR: return "HOUR";
    case Resolution::HOUR_2: return "2HOUR";
    case Resolution::HOUR_3: return "3HOUR";
    case Resolution::HOUR_4: return "4HOUR";
    case Resolution::MINUTE: return "1MINUTE";
    case Resolution::MINUTE_2: return "2MINUTE";
    case Resolution::MINUTE_3: return "3MINUTE";
    case Resolution::MINUTE_5: return "5MINUTE";
    case Resolution::MINUTE_10: return "10MINUTE";
    case Resolution::MINUTE_15: return "15MINUTE";
    case Resolution::MINUTE_30: return "30MINUTE";
    case Resolution::SECOND: return "SECOND";
    case Resolution::WEEK: return "WEEK";
    case Resolution::MONTH: return "MONTH";
  }
  return "1MINUTE";
}

void RepositoryDrawingsStore::load(const std::string& epic,
                                   std::function<void(std::optional<std::vector<Json>>, std::string)> done) {
  // A missing row and a failed read are told apart: no row gives an empty list, a failure gives
  // nullopt with the error text. loadDrawings relies on this, since an empty list replaces the
  // drawings and nullopt leaves them as they are.
  repository_->getDrawings(epic, [done = std::move(done)](Outcome<std::optional<ChartDrawing>> row) {
    if (!row) return done(std::nullopt, errorText(row.error()));
    done(row.value() ? row.value()->drawings() : std::vector<Json>{}, "");
  });
}

void RepositoryDrawingsStore::save(const std::vector<Json>& drawings, const std::string& epic, const std::string& resolutionCode,
                                   std::function<void(bool)> done) {
  // The repository answers with the saved row or nothing; the caller learns just whether there was
  // one.
  repository_->saveDrawings(drawings, epic, [done = std::move(done)](std::optional<ChartDrawing> saved) { done(saved.has_value()); },
                            resolutionCode);
}

// The feed holds as many candles as the broker's retention allows, or the feed's default where the
// broker states none. The data source is sized from this same capacity, plus the rows ahead of the
// newest bar.
std::size_t chartFeedCapacity(SupportedBroker broker) {
  const auto retention = maxHistoricalCandlesRetention(broker);
  return retention ? static_cast<std::size_t>(*retention) : CandlesFeed::kDefaultCapacity;
}

// Adapts the candle service to the history interface of the chart. The synthetic flag must be
// carried over, because the controller refuses such candles everywhere it loads history. The error
// field stays unset here, so a failure shows up as whatever candles the service handed back.
void CandleServiceHistorySource::fetchHistory(SupportedBroker broker, const std::string& epic, int count,
                                              Resolution resolution, std::optional<DateTime> from,
                                              std::optional<DateTime> to, Done done) {
  CandleService::Range range;
  range.from = from;
  range.to = to;
  service_->fetchHistory(
      broker, epic, count, resolution,
      [done = std::move(done)](CandleHistory history) {
        ChartHistoryResult result;
        result.candles = std::move(history.candles);
        result.synthetic = history.synthetic;
        done(std::move(result));
      },
      range);
}

// The price line, its axis tag and the countdown tag are made once and shared by every chart
// assembled later. updateMarkers therefore changes these objects in place, and a rebuilt chart
// shows the current price without copying anything over.
ChartController::ChartController(ChartParams params, Platform platform)
    : params_(std::move(params)), platform_(std::move(platform)), feed_(chartFeedCapacity(params_.broker)) {
  lastPriceAxisMarker_ = std::make_shared<chart::ValueAxisMarker>();
  lastPriceAxisMarker_->id = "last-price";
  lastPriceAxisMarker_->background = 0xFF2962FF;
  lastPriceAxisMarker_->textArgb = 0xFFFFFFFF;
  lastPriceLine_ = std::make_shared<chart::OverlayLineMarker>();
  lastPriceLine_->id = "last-price-line";
  lastPriceLine_->stroke = chart::StrokeStyle{0xFF2962FF, 1.0, {4, 4}};
  countdownMarker_ = std::make_shared<chart::ValueAxisMarker>();
  countdownMarker_->id = "countdown";
  countdownMarker_->bold = false;
  if (platform_.countdown) {
    // This listener captures the controller without the weak token; it is dispose() closing the
    // subscription that keeps it from running afterwards.
    countdownSubscription_ = platform_.countdown->onChanged().listen([this](const Duration& d) { updateCountdownMarker(d); });
  }
  setupReplayMode();
}

namespace {

// Every indicator gets an empty segment and box graph on the panel it draws on; kinds that keep
// such lists fill them after each change of the newest bar.
chart::Panel* dynamicPanelOf(chart::Chart& chart, const Indicator& indicator) {
  if (auto* own = chart.panel("panel_" + std::to_string(indicator.id()))) return own;
  return chart.panels().empty() ? nullptr : &chart.panels()[0];
}

// Adds two empty graphs for each indicator, named by its id: indicator 7 gets "7_segments" and
// "7_boxes". refreshDynamicGraphs finds them again by exactly these names, so both places must
// change together. It has to run after the indicator panels were added, or the graphs would land
// on the main panel.
void addDynamicGraphs(chart::Chart& chart, IndicatorsHandler& handler) {
  for (const Indicator* indicator : handler.view()) {
    chart::Panel* panel = dynamicPanelOf(chart, *indicator);
    if (panel == nullptr) continue;
    for (const auto kind : {chart::GraphKind::segments, chart::GraphKind::boxes}) {
      chart::Graph g;
      g.id = std::to_string(indicator->id()) + (kind == chart::GraphKind::segments ? "_segments" : "_boxes");
      g.kind = kind;
      g.visible = indicator->isVisible();
      panel->graphs.push_back(std::move(g));
    }
  }
}

chart::Graph* findGraph(chart::Chart& chart, const std::string& id, chart::GraphKind kind) {
  for (auto& panel : chart.panels()) {
    for (auto& g : panel.graphs) {
      if (g.kind == kind && g.id == id) return &g;
    }
  }
  return nullptr;
}

// Refills the segment and box graphs that addDynamicGraphs made, and takes over each indicator's
// visibility. Without rows there is nothing to place segments on, so it returns and leaves the
// graphs as they are. An indicator whose graphs are not found is skipped.
void refreshDynamicGraphs(chart::Chart& chart, IndicatorsHandler& handler, Resolution resolution,
                          std::unordered_map<std::int64_t, chart::SegmentPlacer>& placers) {
  if (chart.data().rowCount() == 0) return;
  // Durations count microseconds while rows carry milliseconds: a one-minute bar is 60,000,000 /
  // 1000 = 60,000.
  const auto barMs = static_cast<std::int64_t>(resolutionDuration(resolution).count() / 1000);
  // Placers of indicators that left the chart go with them.
  const auto indicators = handler.view();
  if (placers.size() > indicators.size()) {
    std::erase_if(placers, [&](const auto& entry) {
      return std::none_of(indicators.begin(), indicators.end(), [&](const Indicator* i) { return i->id() == entry.first; });
    });
  }
  for (const Indicator* indicator : indicators) {
    const std::string id = std::to_string(indicator->id());
    if (auto* g = findGraph(chart, id + "_segments", chart::GraphKind::segments)) {
      g->visible = indicator->isVisible();
      // The placer outlives the chart's graphs and remembers which version of the segments it
      // placed last, so the indicator is asked for what changed since then. The new version is
      // stored after placing; storing it earlier would make the read skip changes not yet drawn.
      chart::SegmentPlacer& placer = placers[indicator->id()];
      const Indicator::SegmentsRead read = indicator->customSegmentsSince(placer.segmentsVersion());
      placer.place(read.segments, chart.data(), barMs, g->segments, read.kept);
      placer.setSegmentsVersion(read.version);
    }
    if (auto* g = findGraph(chart, id + "_boxes", chart::GraphKind::boxes)) {
      g->visible = indicator->isVisible();
      // Boxes have no version and are converted anew on each refresh.
      g->boxes = chart::boxesOf(indicator->customBoxes());
    }
  }
}

}  // namespace

// The label moves once per whole second: 59.8 s and 59.2 s both count as 59, so the second call
// returns without a repaint. When the countdown belongs to another resolution or a replay runs,
// the label becomes empty; that too is passed on once, as the change from a number to nothing.
void ChartController::updateCountdownMarker(Duration remaining) {
  if (isDisposed_) return;
  // The window's countdown follows the active chart; another resolution's bar, or a replayed one,
  // says nothing here.
  const bool mine = platform_.countdown && platform_.countdown->resolution() == workingResolution() && !isReplayActive();
  const auto label = mine ? countdownLabel(remaining) : std::nullopt;
  const std::optional<std::int64_t> secondsLeft = label ? std::optional<std::int64_t>(remaining.count() / 1'000'000) : std::nullopt;
  if (secondsLeft == lastCountdownSeconds_) return;
  lastCountdownSeconds_ = secondsLeft;
  countdownMarker_->text = label;
  updateMarkers();
  // The markers were brought up to date just above, which the second argument says; the posted
  // repaint then need not do it again.
  scheduleCoalescedRepaint(false, true);
}

void ChartController::tellCountdown(bool forceRestart) {
  if (!platform_.countdown) return;
  const auto last = feed_.last();
  // The newest bar's open time is taken now, the resolution when the posted task runs. The task
  // tests both the token and the flag, since the controller may be disposed or destroyed in
  // between.
  platform_.loop->post([this, alive = std::weak_ptr<bool>(alive_), forceRestart,
                        open = last ? std::optional<DateTime>(last->openTime()) : std::nullopt] {
    if (alive.expired() || isDisposed_) return;
    platform_.countdown->setDuration(params_.epic, std::nullopt, workingResolution(), open, forceRestart);
  });
}

ChartController::~ChartController() { dispose(); }

// The one gate for candles from history, repairs and the stream. All four prices must be finite
// and above zero, and open and close must lie within low to high; a bar with four equal prices
// passes. Volume is not looked at.
bool ChartController::isCandleValid(const Candle& c) {
  const double o = c.open(), h = c.high(), l = c.low(), cl = c.close();
  for (const double v : {o, h, l, cl}) {
    if (!std::isfinite(v) || v <= 0) return false;
  }
  return h >= l && l <= o && o <= h && l <= cl && cl <= h;
}

std::int64_t ChartController::gapThresholdSeconds(Resolution resolution) {
  // Half a bar of tolerance over the normal distance: for one-minute bars the threshold is 1.5 *
  // 60 = 90 seconds. The next bar at 60 seconds is no gap, while one at 120 seconds means that a
  // bar is missing.
  const double bar = static_cast<double>(resolutionDuration(resolution).count()) / 1e6;
  return static_cast<std::int64_t>(std::llround(1.5 * bar));
}

// ---- First load and disposal ----

void ChartController::start() {
  std::weak_ptr<bool> alive = alive_;
  platform_.history->fetchHistory(
      params_.broker, params_.epic, kChartHistoryPage, params_.resolution, params_.startDate, params_.endDate,
      [this, alive](ChartHistoryResult result) {
        if (alive.expired() || isDisposed_) return;
        // A failed fetch goes on with an empty list instead of returning, so the chart is still
        // published, the drawings are loaded and the stream is opened.
        if (result.error) {
          AppLog::w("Error fetching primary history for " + params_.epic + ": " + *result.error, kChartControllerTag);
          result.candles.clear();
        }
        if (result.synthetic) {
          // Made-up prices are never shown as the market's: the chart waits for live candles.
          dataState_ = DataState::noData;
          result.candles.clear();
        } else {
          dataState_ = DataState::ready;
        }
        std::vector<Candle> valid;
        valid.reserve(result.candles.size());
        for (const Candle& c : result.candles) {
          if (isCandleValid(c)) valid.push_back(c);
        }
        feed_.addAll(valid);
        // The feeds of other timeframes must exist before init, which is given pointers to them.
        // Their histories are still under way and may arrive later; ensureTimeframeFeeds then has
        // the indicators computed again.
        ensureTimeframeFeeds(params_.indicators);
        indicators_.init(feed_, params_.indicators, timeframeFeedMap());
        // A changed indicator is swapped at once, so the curves are read again right away: the
        // old curve list would point at indicators the handler has just released.
        indicatorsChanged_ = indicators_.onIndicatorsChanged().listen([this](const IndicatorsChanged&) {
          if (!isDisposed_ && isInitialized_) reconfigureChart();
        });
        updateMarkers();
        auto chart = createChartFromFeed();
        // setInitialRange reads the width of the graph area and gives up when it is zero, so the
        // layout comes first.
        chart->layout(chart->area());
        setInitialRange(*chart);
        // Rows are written once the indicators have taken the change in.
        feedSubscription_ = indicators_.onFeedUpdatedWithIndicators().listen([this](const FeedChangeType& change) {
          // Bars written to another timeframe's feed may make the indicators announce a change,
          // but the rows of this chart belong to its own feed; the flag keeps such changes away
          // from them.
          if (isUpdatingTimeframeFeed_) return;
          onFeedChanged(change);
          if (!isDisposed_) indicatorValuesChanged_.emit(change);
        });
        // From here on, feed changes, stream events and indicator changes are taken; before this
        // their handlers return at once. The published chart precedes loadDrawings and the stream,
        // so both find a chart and a data source to work on.
        isInitialized_ = true;
        lastSeenCandleOpenTime_ = feed_.last() ? std::optional<DateTime>(feed_.last()->openTime()) : std::nullopt;
        tellCountdown(false);
        publish(std::move(chart));
        loadDrawings();
        subscribeToChartStream();
      });
}

// Ends the controller's work; a second call returns at once, which lets the destructor call it
// again. The order matters: listeners of disposing_ run while everything still works, then the
// flag is set, and subscriptions are closed before the indicators and the feed they read are
// disposed.
void ChartController::dispose() {
  if (isDisposed_) return;
  // The strategy lets its controller go below; nobody is told about it any more.
  tradeControllerChanged_.close();
  disposing_.emit(true);
  tradeController_ = nullptr;
  isDisposed_ = true;
  pendingEvents_.clear();
  indicatorsChanged_.close();
  countdownSubscription_.close();
  replaySubscription_.close();
  feedSubscription_.close();
  viewportSubscription_.close();
  closeStream();
  series_.clear();
  indicators_.dispose();
  feed_.dispose();
  // The saved list gets its bar times from the data source, which is still held at this point
  // although the feed is already disposed.
  if (chart_) chart_->detach();
  // A save still waiting is made now, with the list as it stood, before the list is emptied.
  if (saveDrawingsTimer_) {
    platform_.loop->cancel(*saveDrawingsTimer_);
    saveDrawingsTimer_.reset();
    saveDrawingsNow(*annotations_);
  }
  chart_.reset();
  annotations_->clear();
  undoStack_.clear();
  redoStack_.clear();
  *alive_ = false;
  attachment_.reset();
}

// ---- Live stream ----

void ChartController::subscribeToChartStream() {
  // Any earlier subscription is closed first, so one candle is not taken twice after subscribing
  // again. Without a streaming service the chart simply keeps its history.
  closeStream();
  if (!platform_.streaming) return;
  chartSubscription_ =
      platform_.streaming->subscribeChartConsolidatedCandleData(params_.candleType, params_.epic, params_.indicators,
                                                                workingResolution());
  // The reconnect callback is guarded by the weak token, whereas the event listener below ends
  // with its subscription. A stream that is already closed when it is handed out counts as no live
  // feed.
  chartSubscription_->setOnReconnected([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) syncGapOnReconnect();
  });
  hasLiveFeed_ = !chartSubscription_->stream().isClosed();
  ChartStreamListener listener;
  listener.onEvent = [this](const ChartStreamEvent& event) { onStreamEvent(event); };
  listener.onDone = [this] { hasLiveFeed_ = false; };
  streamSubscription_ = chartSubscription_->stream().listen(std::move(listener));
}

void ChartController::closeStream() {
  // The listener goes before the subscription, so closing the latter does not call back into this
  // object.
  streamSubscription_.close();
  if (chartSubscription_) chartSubscription_->close();
  chartSubscription_.reset();
}

void ChartController::onStreamEvent(const ChartStreamEvent& event) {
  if (!isInitialized_ || isDisposed_) return;
  // One event at a time: while a repair (or the events queued behind it) runs, later ones wait.
  if (isFetchingGap_ || isProcessing_) {
    pendingEvents_.push_back(event);
    return;
  }
  // Stays set until drainPendingEvents finds the queue empty. It is released there and not here
  // because processEvent may finish much later, after a gap has been fetched; events arriving
  // meanwhile are queued in their order.
  isProcessing_ = true;
  processEvent(event, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    drainPendingEvents();
  });
}

// Takes the queued events one by one, each started from the completion of the one before. If an
// event has to wait for a gap repair, the rest stay in the queue until its callback comes. Every
// path through processEvent must therefore call `done`, or the stream would stand still.
void ChartController::drainPendingEvents() {
  if (isDisposed_ || pendingEvents_.empty()) {
    isProcessing_ = false;
    return;
  }
  ChartStreamEvent next = std::move(pendingEvents_.front());
  pendingEvents_.pop_front();
  processEvent(next, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    drainPendingEvents();
  });
}

void ChartController::processEvent(const ChartStreamEvent& event, std::function<void()> done) {
  const auto* newCandle = event.as<NewCandleEvent>();
  if (newCandle == nullptr || isDisposed_) return done();
  const Candle& candle = newCandle->response.candle();
  if (!isCandleValid(candle)) return done();
  // During a replay the feed holds a slice of the past, so the live candle goes to the kept
  // history. This test must precede the gap check, which would take the distance from the replayed
  // bar to now for a hole.
  if (isReplayActive()) {
    keepLiveCandleForReplay(candle);
    return done();
  }
  if (const auto last = feed_.last()) {
    const std::int64_t gap =
        candle.openTime().difference(last->openTime()).count() / 1'000'000;  // whole seconds, toward zero
    if (gap > gapThresholdSeconds(workingResolution())) {
      AppLog::w("Inline gap detected on new candle: " + last->openTime().toIso8601String() + " -> " +
                    candle.openTime().toIso8601String() + ". Fetching gap candles...",
                kChartControllerTag);
      // The new candle is held back until the repair is over and is applied behind the merged
      // bars. It is applied even when the fetch failed or found nothing, so the chart goes on with
      // the hole left open.
      isFetchingGap_ = true;
      fetchInlineGap(last->openTime(), candle.openTime(),
                     [this, response = newCandle->response, done = std::move(done), alive = std::weak_ptr<bool>(alive_)] {
                       if (alive.expired()) return;
                       isFetchingGap_ = false;
                       if (!isDisposed_) applyCandle(response);
                       done();
                     });
      return;
    }
  }
  applyCandle(newCandle->response);
  done();
}

// Takes one candle through the other timeframes, the chart's own feed, the indicators and finally
// the rows. While the flag is set, onFeedChanged neither asks for a repaint nor writes rows for a
// replaced bar; both are done here, once the indicators have their final values.
void ChartController::applyCandle(const CandleResponse& response) {
  const Candle& candle = response.candle();
  isApplyingLiveCandle_ = true;
  if (dataSource_) dataSource_->suspendNotifications();
  // Runs on the normal path and on an exception alike. Without it a throw would leave the data
  // source muted and the flags set, and later feed changes would be ignored.
  auto resume = [this] {
    isUpdatingTimeframeFeed_ = false;
    if (dataSource_) dataSource_->resumeNotifications();
    isApplyingLiveCandle_ = false;
  };
  try {
    // The other timeframes' bars take the tick first, so that whatever the chart's own bar
    // announces reads their current values. One still waiting for its history is left alone: a
    // history arriving after a live bar would land behind it.
    isUpdatingTimeframeFeed_ = true;
    for (auto& [resolution, feed] : timeframeFeeds_) {
      if (resolution != workingResolution() && feed->isNotEmpty()) feed->onNewCandle(candle, resolution);
    }
    isUpdatingTimeframeFeed_ = false;
    feed_.onNewCandle(candle, workingResolution());
    indicators_.handleBackendResponse(response);
    syncLiveCandleToDataSource();
  } catch (...) {
    resume();
    throw;
  }
  resume();
  // A chart that started without usable history becomes ready with its first live candle.
  if (dataState_ == DataState::noData && feed_.isNotEmpty()) dataState_ = DataState::ready;
  for (const TradeMetrics& m : response.tradeMetrics()) {
    if (m.isRejected()) liveRejected_.emit(m);
  }
  updateMarkers();
  // The candle rewrote rows and moved markers; a strategy's trades may change any bar's marks.
  scheduleCoalescedRepaint(!response.tradeMetrics().empty(), true);
}

void ChartController::setTradeController(TradeController* controller) {
  // Setting the same pointer again announces nothing. The pointer is kept as given, and dispose()
  // drops it without deleting the object.
  if (controller == tradeController_) return;
  tradeController_ = controller;
  if (!isDisposed_) tradeControllerChanged_.emit(true);
}

// Keeps candles from `from` up to but not including `to`. With a newest bar of 10:00 and a live
// candle of 10:05, the bars 10:00 to 10:04 are merged: 10:00 is included because it may have been
// unfinished when the feed stopped, 10:05 is left to the live candle. Returns false when nothing
// was kept, so callers can spare the rebuild.
bool ChartController::mergeRepairCandles(std::vector<Candle> candles, const DateTime& from,
                                         const std::optional<DateTime>& to) {
  std::vector<Candle> kept;
  for (Candle& c : candles) {
    if (c.openTime().isBefore(from)) continue;
    if (to && !c.openTime().isBefore(*to)) continue;
    if (!isCandleValid(c)) continue;
    kept.push_back(std::move(c));
  }
  if (kept.empty()) return false;
  feed_.mergeCandles(kept);
  // The merge announces nothing: whoever reads the feed by index starts again.
  historyReplaced_.emit(true);
  return true;
}

void ChartController::fetchInlineGap(DateTime from, DateTime to, std::function<void()> done) {
  // Pages of 500 from the newest bar we have until the hole is closed or a page comes back short.
  struct Repair {
    DateTime from;
    DateTime to;
    bool merged = false;
    std::function<void()> done;
  };
  auto repair = std::make_shared<Repair>(Repair{from, to, false, std::move(done)});
  // Each page's request holds the next step; the step itself holds only a weak reference, so an
  // unanswered request leaves nothing behind.
  auto page = std::make_shared<std::function<void()>>();
  std::weak_ptr<bool> alive = alive_;
  *page = [this, repair, weakPage = std::weak_ptr<std::function<void()>>(page), alive] {
    // The strong reference taken here travels into the request's callback and keeps the step alive
    // until the answer. A strong capture in the step itself would be a cycle that is never freed.
    auto page = weakPage.lock();
    if (!page) return;
    platform_.history->fetchHistory(
        params_.broker, params_.epic, kChartRepairPage, workingResolution(), repair->from,
        repair->to.subtract(seconds(1)), [this, repair, page, alive](ChartHistoryResult result) {
          if (alive.expired()) return;
          // Every ending except destruction goes through here: the merged bars are shown first,
          // then the held candle is applied through `done`.
          auto finish = [this, repair] {
            if (repair->merged && !isDisposed_) reconfigureChart();
            auto done = std::move(repair->done);
            done();
          };
          if (isDisposed_) return finish();
          if (result.error) {
            AppLog::w("Inline gap fetch error: " + *result.error, kChartControllerTag);
            return finish();
          }
          // Made-up candles would close the hole with fiction: keep it open.
          if (result.synthetic || result.candles.empty()) return finish();
          const std::size_t count = result.candles.size();
          const DateTime newest = result.candles.back().openTime();
          AppLog::d("Inline gap: Found " + std::to_string(count) + " missing candles. Merging into feed.", kChartControllerTag);
          if (mergeRepairCandles(std::move(result.candles), repair->from, repair->to)) repair->merged = true;
          // Example with one-minute bars, a hole from 09:00 to 18:20 and pages that begin at
          // `from`: the first 500 candles end at 17:19, and 17:20 is still before 18:20, so a
          // second page starts at 17:19. It brings 61 candles, fewer than 500, and the repair
          // ends.
          const bool caughtUp = count < static_cast<std::size_t>(kChartRepairPage) ||
                                !newest.add(resolutionDuration(workingResolution())).isBefore(repair->to);
          // A page that brings nothing newer than its own start would be asked for again without
          // end, so it stops the repair.
          if (caughtUp || !newest.isAfter(repair->from)) return finish();
          repair->from = newest;
          (*page)();
        });
  };
  (*page)();
}

void ChartController::syncGapOnReconnect() {
  AppLog::i("WebSocket reconnected! Syncing missing candle gap...", kChartControllerTag);
  const auto last = feed_.last();
  // With an empty feed there is no bar to start from, and before the first load start() fetches
  // the history anyway.
  if (isDisposed_ || !isInitialized_ || !last) return;
  const DateTime from = last->openTime();
  platform_.history->fetchHistory(params_.broker, params_.epic, kChartRepairPage, workingResolution(), from, std::nullopt,
                                  [this, from, alive = std::weak_ptr<bool>(alive_)](ChartHistoryResult result) {
                                    if (alive.expired() || isDisposed_) return;
                                    if (result.error) {
                                      AppLog::w("Reconnection gap sync error: " + *result.error, kChartControllerTag);
                                      return;
                                    }
                                    if (result.synthetic) return;
                                    const std::size_t count = result.candles.size();
                                    // Without an upper bound, everything from the newest known bar
                                    // on is taken, that bar included. The chart is rebuilt just
                                    // when a candle was kept, because the merge itself does not
                                    // move the rows.
                                    if (mergeRepairCandles(std::move(result.candles), from, std::nullopt)) {
                                      AppLog::d("Reconnection gap sync: Found " + std::to_string(count) +
                                                    " missing candles. Merging to feed.",
                                                kChartControllerTag);
                                      reconfigureChart();
                                    }
                                  });
}

// ---- Feed changes into rows ----

chart::DataRow ChartController::mapIndexToData(std::int64_t i) const {
  chart::DataRow row;
  row.values.assign(5, chart::kNaN);
  const auto n = static_cast<std::int64_t>(feed_.length());
  if (i >= 0 && i < n) {
    const Candle& c = feed_[i];
    row.pointValue = c.openTime().millisecondsSinceEpoch();
    row.values = {c.open(), c.high(), c.low(), c.close(), c.volume()};
  } else if (i < 0) {
    if (n > 0) {
      const Candle& newest = feed_[0];
      // Times ahead are counted on by the newest bar's own length: with a bar from 10:00 to 10:01,
      // index -3 gives 10:00 plus 3 * 60,000 ms, which is 10:03.
      row.pointValue = newest.openTime().millisecondsSinceEpoch() +
                       newest.closeTime().difference(newest.openTime()).count() / 1000 * (-i);
    } else {
      row.pointValue = platform_.loop->now().millisecondsSinceEpoch();
    }
  }
  series_.appendValues(row.values, i, n);
  return row;
}

// Rewrites the rows at the end that a change of the newest bar can touch, instead of all of them.
// Rows run from oldest to newest and feed indexes the other way, hence the two counters.
void ChartController::syncLiveCandleToDataSource() {
  if (!dataSource_ || dataSource_->rowCount() == 0 || isDisposed_) return;
  const auto rows = static_cast<std::int64_t>(dataSource_->rowCount());
  const auto n = static_cast<std::int64_t>(feed_.length());
  rowUpdateBuffer_.clear();
  // With curve offsets from -26 to 26 the span is 26 + 2 + 26 = 54, so the feed indexes -26 to 28
  // are written. Without offsets it is 2, which covers the newest three bars.
  const int span = maxCurveOffset_ + std::max(0, 2) - minCurveOffset_;
  for (int i = 0; i <= span; ++i) {
    const std::int64_t r = rows - 1 - i;
    if (r < 0) continue;
    const std::int64_t feedIndex = i - maxCurveOffset_;
    if (feedIndex >= n) continue;
    rowUpdateBuffer_.emplace(static_cast<std::size_t>(r), mapIndexToData(feedIndex));
  }
  dataSource_->updateRows(rowUpdateBuffer_);
  rowUpdateBuffer_.clear();
}

// Turns a change of the feed into the smallest change of the rows, and keeps the view on the same
// bars or at the live edge. It does nothing during a replay rebuild, where reconfigureChart reads
// the whole feed afterwards.
void ChartController::onFeedChanged(FeedChangeType change) {
  if (isDisposed_ || !isInitialized_ || !chart_ || chart_->isDetached() || isRebuildingForReplay_) return;
  // Prepended history repaints by itself below, and a live candle asks for its repaint at the end
  // of applyCandle. A replaced last bar needs no whole repaint, since the other bars stay where
  // they are.
  if (change != FeedChangeType::prependedMany && !isApplyingLiveCandle_) {
    scheduleCoalescedRepaint(change != FeedChangeType::onlyLastReplaced && change != FeedChangeType::none);
  }
  const auto newest = feed_.last();
  const std::optional<DateTime> newestOpen = newest ? std::optional<DateTime>(newest->openTime()) : std::nullopt;
  // The open time is compared as well as the kind of change, so the countdown also learns of a
  // newest bar that came in with several others or through a replacement.
  const bool moved = newestOpen.has_value() != lastSeenCandleOpenTime_.has_value() ||
                     (newestOpen && !newestOpen->isAtSameMomentAs(*lastSeenCandleOpenTime_));
  if (change == FeedChangeType::appendedOne || moved) {
    lastSeenCandleOpenTime_ = newestOpen;
    // A replayed bar has no countdown.
    if (!isReplayActive()) tellCountdown(change == FeedChangeType::appendedOne);
  }
  auto& viewport = chart_->pointViewport();
  switch (change) {
    case FeedChangeType::none:
      return;
    case FeedChangeType::onlyLastReplaced:
      // A live candle writes its rows once its indicators and strategies have taken it.
      if (!isApplyingLiveCandle_) syncLiveCandleToDataSource();
      return;
    case FeedChangeType::appendedOne: {
      // A new bar pushes every index up by one. The row added is the furthest one ahead, and the
      // rewrite then fills the former first row ahead with the new bar; without a curve offset the
      // added row is the new bar itself.
      dataSource_->appendRow(mapIndexToData(-maxCurveOffset_));
      syncLiveCandleToDataSource();
      const auto rows = static_cast<double>(dataSource_->rowCount());
      if (viewport.range()) {
        // The view follows when its end is within a few bars of the newest one. With 100 rows and
        // no offset, an end of 94 or more moves on by one bar, while a reader further back keeps
        // his place. The free space to the right ends at 99 + 5 = 104.
        if (viewport.range()->end >= rows - maxCurveOffset_ - 6) viewport.shiftBy(1, false);
        viewport.setLargestEndPoint(rows - 1 + 5);
      }
      return;
    }
    case FeedChangeType::appendedMany: {
      const auto real = static_cast<std::int64_t>(dataSource_->rowCount()) - maxCurveOffset_;
      const std::int64_t k = static_cast<std::int64_t>(feed_.length()) - real;
      if (k <= 0) return;
      // Judged before the rows are added, against the old number of real bars; afterwards a view
      // at the live edge would look left behind.
      const bool follow = viewport.range() && viewport.range()->end >= static_cast<double>(real) - 6;
      for (std::int64_t j = k - 1; j >= 0; --j) dataSource_->appendRow(mapIndexToData(j));
      syncLiveCandleToDataSource();
      if (viewport.range()) {
        if (follow) viewport.shiftBy(static_cast<double>(k), false);
        viewport.setLargestEndPoint(static_cast<double>(dataSource_->rowCount()) - 1 + 5);
      }
      return;
    }
    case FeedChangeType::prependedMany: {
      const auto n = static_cast<double>(feed_.lastChangeCount());
      // The data source still has its old rows here although the feed has already grown, so this
      // is the last row before the change.
      const double oldLast = static_cast<double>(dataSource_->rowCount()) - 1;
      const bool follow = dataSource_->rowCount() > 0 && viewport.range() && viewport.range()->end >= oldLast - 6;
      std::vector<chart::DataRow> rows;
      rows.reserve(feed_.length() + static_cast<std::size_t>(maxCurveOffset_));
      for (auto i = static_cast<std::int64_t>(feed_.length()) - 1; i >= -maxCurveOffset_; --i) rows.push_back(mapIndexToData(i));
      const double newLast = static_cast<double>(rows.size()) - 1;
      if (viewport.range()) {
        const double width = viewport.range()->width();
        // The limit is raised before the range moves, as the new range may lie beyond the old
        // limit.
        viewport.setLargestEndPoint(newLast + 5);
        if (follow) {
          viewport.setRange({newLast + 5 - width, newLast + 5}, false);
        } else {
          // Row numbers grow by the count of bars put in front. After 500 older bars, a view of
          // rows 100 to 200 becomes 600 to 700 and shows the same candles.
          viewport.shiftBy(n, false);
        }
      }
      // Drawings, and every snapshot undo or redo may bring back, stay on their bars.
      auto shift = [n](chart::AnnotationList& list) {
        for (auto& a : list) {
          for (auto& p : a.anchors) p.point += n;
        }
      };
      shift(*annotations_);
      for (auto& s : undoStack_) shift(s);
      for (auto& s : redoStack_) shift(s);
      dataSource_->setRows(rows);
      updateMarkers();
      ++repaintCount_;
      chart_->repaint();
      // Tells the listeners of the view about its new place. Among them is checkPaginationScroll,
      // which returns while fetchOlderHistory is still at work; that fetch looks again itself when
      // it ends.
      if (viewport.range()) viewport.onChanged().emit(*viewport.range());
      return;
    }
  }
}

// Gathers the requests of one turn of the loop into a single repaint. The demands add up: one
// caller wanting a whole repaint is enough to get it, and one caller that did not refresh the
// markers is enough to have them refreshed.
void ChartController::scheduleCoalescedRepaint(bool whole, bool markersUpdated) {
  if (isDisposed_ || !chart_ || chart_->isDetached()) return;
  repaintWhole_ = repaintWhole_ || whole;
  markersStale_ = markersStale_ || !markersUpdated;
  if (repaintScheduled_) return;
  repaintScheduled_ = true;
  platform_.loop->post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    // Cleared before the tests below, so a repaint dropped for a detached chart does not block
    // later requests.
    repaintScheduled_ = false;
    const bool whole = std::exchange(repaintWhole_, false);
    if (isDisposed_ || !chart_ || chart_->isDetached()) return;
    // A live candle or the countdown moved the markers before asking: refreshed once per tick.
    if (std::exchange(markersStale_, false)) updateMarkers();
    ++repaintCount_;
    chart_->repaint(whole);
  });
}

// Puts the price line, the price tag and the countdown on the newest close and colours them alike.
// An empty feed leaves the markers as they were. It also refreshes the segments and boxes of the
// chart on screen, so a caller that has just run it need not do that separately.
void ChartController::updateMarkers() {
  const auto last = feed_.last();
  if (!last) return;
  // Unchanged (or unknown) since the bar opened: neither side's colour.
  const std::uint32_t colour = last->close() > last->open()   ? 0xFF10B981
                               : last->close() < last->open() ? 0xFFEF4444
                                                              : 0xFF94A3B8;
  lastPriceAxisMarker_->value = last->close();
  lastPriceAxisMarker_->background = colour;
  lastPriceAxisMarker_->textArgb = chart::tabTextColor(colour);
  lastPriceLine_->value = last->close();
  lastPriceLine_->stroke.argb = colour;
  // Without a label the countdown gets no value, and so no place on the axis.
  countdownMarker_->value = countdownMarker_->text ? last->close() : chart::kNaN;
  countdownMarker_->background = colour;
  countdownMarker_->textArgb = lastPriceAxisMarker_->textArgb;
  series_.updateMarkers();
  if (chart_ && !chart_->isDetached()) refreshDynamicGraphs(*chart_, indicators_, workingResolution(), segmentPlacers_);
}

// Replaces the line and axis tag of each open position. Listeners receive the full list, while
// positions without a finite, positive level get no marker. Markers keep the number of their
// position in the list: if the first of two has no level, the second is still "position-line-1".
void ChartController::setOpenPositions(const std::vector<BrokerPosition>& positions) {
  if (isDisposed_) return;
  openPositions_ = positions;
  openPositionsChanged_.emit(openPositions_);
  std::vector<std::shared_ptr<chart::OverlayLineMarker>> lines;
  std::vector<std::shared_ptr<chart::ValueAxisMarker>> tags;
  const auto newest = feed_.last();
  const int precision = chart::pricePrecision(params_.epic, newest ? std::optional<double>(newest->close()) : std::nullopt);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const BrokerPosition& p = positions[i];
    if (!std::isfinite(p.level) || p.level <= 0) continue;
    const bool buy = p.direction == DealDirection::BUY;
    const std::uint32_t colour = buy ? 0xFF10B981 : 0xFFEF4444;
    auto line = std::make_shared<chart::OverlayLineMarker>();
    line->id = "position-line-" + std::to_string(i);
    line->value = p.level;
    line->stroke = chart::StrokeStyle{colour, 1.0, {6, 3}};
    auto tag = std::make_shared<chart::ValueAxisMarker>();
    tag->id = "position-tag-" + std::to_string(i);
    tag->value = p.level;
    tag->background = colour;
    tag->textArgb = chart::tabTextColor(colour);
    tag->isStatic = true;
    tag->text = positionMarkerText(buy, p.size, p.level, precision);
    lines.push_back(std::move(line));
    tags.push_back(std::move(tag));
  }
  // Nothing shown before and nothing to show now: the chart need not be touched. When the last
  // position closes, the old lines are still there and the removal below runs.
  if (lines.empty() && positionLines_.empty()) return;
  // The chart on screen swaps its markers in place; later assemblies take the new ones.
  if (chart_ && !chart_->panels().empty()) {
    auto& main = chart_->panels().front();
    // The common prefix "position-" marks what is to be removed, so the price and countdown
    // markers in the same lists stay. Any new id for a position marker must begin with it.
    auto isOld = [](const auto& marker) { return marker->id.rfind("position-", 0) == 0; };
    std::erase_if(main.overlayMarkers, isOld);
    std::erase_if(main.axisMarkers, isOld);
    main.overlayMarkers.insert(main.overlayMarkers.end(), lines.begin(), lines.end());
    main.axisMarkers.insert(main.axisMarkers.end(), tags.begin(), tags.end());
  }
  positionLines_ = std::move(lines);
  positionTags_ = std::move(tags);
  if (chart_ && !chart_->isDetached() && !isDisposed_) chart_->repaint();
}

// ---- Assembly ----

std::shared_ptr<chart::Chart> ChartController::createChartFromFeed() {
  ++assemblyCount_;
  // Must come first: the offsets read next depend on it, and they decide how many rows lie ahead
  // of the newest bar.
  series_.prepare(indicators_);
  maxCurveOffset_ = series_.maxOffset();
  minCurveOffset_ = series_.minOffset();
  const auto last = feed_.last();
  const int precision = chart::pricePrecision(params_.epic, last ? std::optional<double>(last->close()) : std::nullopt);
  // The order of these five matches the first five values written by mapIndexToData; the indicator
  // series follow behind them in both places.
  std::vector<chart::SeriesProperty> series = {{"open", "Open", precision},
                                               {"high", "High", precision},
                                               {"low", "Low", precision},
                                               {"close", "Close", precision},
                                               {"volume", "Volume", 0}};
  series_.appendSeriesProperties(series, precision);
  dataSource_ = std::make_shared<chart::ChartDataSource>(std::move(series), feed_.capacity() + static_cast<std::size_t>(maxCurveOffset_));
  std::vector<chart::DataRow> rows;
  rows.reserve(feed_.length());
  // Rows are written from the oldest bar to the furthest one ahead. An empty feed would still give
  // rows ahead, with times but no bar to belong to, so they are removed again.
  for (auto i = static_cast<std::int64_t>(feed_.length()) - 1; i >= -maxCurveOffset_; --i) rows.push_back(mapIndexToData(i));
  if (feed_.isEmpty()) rows.clear();
  dataSource_->setRows(rows);

  auto chart = std::make_shared<chart::Chart>(dataSource_, annotations_);
  chart::Panel main;
  main.id = "panel_main";
  main.weight = 1.0;
  main.timeAxis = true;
  main.valueAxisWidth = chart::valueAxisWidthFor(precision);
  main.valueViewport.setPrecision(precision);
  main.valueViewport.setStrategy(std::make_shared<chart::MarginAutoScale>(
      std::vector<std::string>{"open", "high", "low", "close"}, 0.1, 0.1));
  chart::Graph grid;
  grid.id = "grid";
  grid.kind = chart::GraphKind::grid;
  grid.layer = 0;
  chart::Graph candles;
  candles.id = "candles";
  candles.kind = chart::GraphKind::candles;
  candles.seriesKeys = {"open", "high", "low", "close"};
  main.graphs = {grid, candles};
  main.overlayAxisMarker = lastPriceAxisMarker_;
  main.axisMarkers.push_back(countdownMarker_);
  main.overlayMarkers = {lastPriceLine_};
  // Positions set earlier are taken into the new chart here; setOpenPositions itself changes just
  // the chart on screen.
  main.overlayMarkers.insert(main.overlayMarkers.end(), positionLines_.begin(), positionLines_.end());
  main.axisMarkers.insert(main.axisMarkers.end(), positionTags_.begin(), positionTags_.end());
  chart->panels().push_back(std::move(main));
  series_.addGraphs(*chart, indicators_, precision);
  series_.updateMarkers();
  addDynamicGraphs(*chart, indicators_);
  refreshDynamicGraphs(*chart, indicators_, workingResolution(), segmentPlacers_);
  if (priceOverlay_) {
    auto overlay = priceOverlay_(dataSource_);
    auto& graphs = chart->panels()[0].graphs;
    for (auto& g : overlay) graphs.push_back(std::move(g));
  }
  chart->setTimeLabelFormatter([this](std::int64_t ms, bool crosshair) { return formatPointAxisTime(ms, crosshair); });
  // The callback is looked up when a panel is resized, so setOnPanelsResized also takes effect on
  // a chart built before it.
  chart->setOnPanelsResized([this](const std::vector<double>& weights) {
    if (onPanelsResized_) onPanelsResized_(weights);
  });

  auto& viewport = chart->pointViewport();
  // Five bars of free space after the last row: 1000 candles without an offset end at row 999, and
  // the view may reach 1004.
  const double largestEnd = feed_.isEmpty() ? chart::kUnbounded
                                            : static_cast<double>(feed_.length()) + maxCurveOffset_ - 1 + 5;
  viewport.setLargestEndPoint(largestEnd);
  const chart::Rect area = chart_ ? chart_->area() : chart::Rect{0, 0, 500, 500};
  chart->layout(area);
  if (chart_ && chart_->pointViewport().range() && (feed_.isEmpty() || chart_->data().rowCount() > 0) &&
      chart_->pointViewport().range()->end > 5) {
    viewport.setRange(*chart_->pointViewport().range(), false);
  } else if (feed_.isNotEmpty()) {
    // About ten pixels per bar: with 940 pixels left beside the value axis the view takes 94 bars,
    // from 910 to 1004. The lower bound of 200 pixels keeps at least 20 bars' width in view in a
    // very small window.
    const double width = std::max((area.width > 0 ? area.width : 1000) - chart->panels()[0].valueAxisWidth, 200.0);
    viewport.setRange({std::max(0.0, largestEnd - width / 10), largestEnd}, false);
  }
  return chart;
}

// Sets the indicators up before the first history has arrived, for a caller that needs them early.
// start() runs init again over the loaded feed, and updateIndicators has a branch for the time in
// between.
void ChartController::attachIndicators() {
  if (isDisposed_ || indicators_.isInitialized()) return;
  ensureTimeframeFeeds(params_.indicators);
  indicators_.init(feed_, params_.indicators, timeframeFeedMap());
}

// Null for a timeframe without a feed of its own, which includes the chart's own resolution unless
// it was asked for as another one.
const CandlesFeed* ChartController::timeframeFeed(Resolution resolution) const {
  const auto found = timeframeFeeds_.find(resolution);
  return found == timeframeFeeds_.end() ? nullptr : found->second.get();
}

IndicatorsHandler::ResolutionFeeds ChartController::timeframeFeedMap() const {
  IndicatorsHandler::ResolutionFeeds map;
  // The map lends plain pointers; the feeds stay owned by the controller.
  for (const auto& [resolution, feed] : timeframeFeeds_) map.emplace(resolution, feed.get());
  return map;
}

// Creates a feed and requests its history for each timeframe the settings name beyond the chart's
// own. Timeframes already present are skipped, so two indicators on the same one share a feed and
// a request.
void ChartController::ensureTimeframeFeeds(const std::vector<IndicatorSettings>& settings) {
  bool added = false;
  for (const IndicatorSettings& s : settings) {
    if (!s.timeframe || *s.timeframe == params_.resolution || timeframeFeeds_.count(*s.timeframe) > 0) continue;
    const Resolution resolution = *s.timeframe;
    // Entered before the request goes out, because the callback looks the feed up by resolution.
    // If the history fails or is synthetic the feed stays empty, and applyCandle leaves empty
    // feeds alone.
    timeframeFeeds_.emplace(resolution, std::make_unique<CandlesFeed>(CandlesFeed::kDefaultCapacity));
    added = true;
    platform_.history->fetchHistory(
        params_.broker, params_.epic, kChartHistoryPage, resolution, params_.startDate, params_.endDate,
        [this, alive = std::weak_ptr<bool>(alive_), resolution](ChartHistoryResult result) {
          if (alive.expired() || isDisposed_) return;
          if (result.error) {
            AppLog::w("Error fetching " + std::string(resolutionShortLabel(resolution)) + " history for " +
                          params_.epic + ": " + *result.error,
                      kChartControllerTag);
            return;
          }
          if (result.synthetic) return;
          std::vector<Candle> valid;
          for (const Candle& c : result.candles) {
            if (isCandleValid(c)) valid.push_back(c);
          }
          auto& feed = *timeframeFeeds_.at(resolution);
          // Keeps the listener set up in start() from taking this filling for a change of the
          // chart's own bars.
          isUpdatingTimeframeFeed_ = true;
          feed.addAll(valid);
          isUpdatingTimeframeFeed_ = false;
          // The indicators of that timeframe are computed again over the history that arrived.
          if (indicators_.isInitialized()) indicators_.initIndicators();
          // Several timeframes may answer close together; the request is merged into one rebuild.
          if (isInitialized_) requestReassembly();
        });
  }
  // A timeframe first asked for after the handler was set up: the handler takes the new feed.
  if (added && indicators_.isInitialized()) indicators_.init(feed_, indicators_.indicatorSettings(), timeframeFeedMap());
}

// Puts the rebuild off to a later turn of the loop, so that any number of requests until then cost
// one reconfigureChart. The flag is cleared before the rebuild, which lets a request made during
// it count again.
void ChartController::requestReassembly() {
  if (reassemblyScheduled_ || isDisposed_) return;
  reassemblyScheduled_ = true;
  platform_.loop->post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    reassemblyScheduled_ = false;
    if (!isDisposed_ && isInitialized_) reconfigureChart();
  });
}

// Takes over a new indicator list with as little computing as possible. The chart itself is
// rebuilt by the listener set up in start(), when the handler reports that an indicator changed.
void ChartController::updateIndicators(std::vector<IndicatorSettings> settings) {
  if (isDisposed_) return;
  std::vector<IndicatorSettings> old = std::move(params_.indicators);
  // Stored before anything else, so that a first load still under way starts with the new list.
  params_.indicators = settings;
  ensureTimeframeFeeds(settings);
  if (!isInitialized_) {
    // A strategy bound before the first load set the handler up already: it follows the list.
    if (indicators_.isInitialized()) indicators_.updateIndicators(std::move(settings));
    return;
  }
  auto same = [](const IndicatorSettings& a, const IndicatorSettings& b) {
    return a.id == b.id && a.isVisible == b.isVisible && a.hasSameConfiguration(b);
  };
  // True when the old ids are the beginning of the new list in the same order. Going from A, B to
  // A, B, C adds just C; going from A, B to B, or to B, A, takes the full update.
  const bool sameIds = old.size() <= settings.size() &&
                       std::equal(old.begin(), old.end(), settings.begin(),
                                  [](const IndicatorSettings& a, const IndicatorSettings& b) { return a.id == b.id; });
  if (sameIds) {
    // Only what changed is computed again: an add computes the new indicator alone, an edit the
    // edited one, a visibility switch nothing.
    for (std::size_t i = 0; i < old.size(); ++i) {
      if (same(old[i], settings[i])) continue;
      if (old[i].hasSameConfiguration(settings[i])) {
        indicators_.setIndicatorVisibility(settings[i].id, settings[i].isVisible);
      } else {
        indicators_.updateIndicatorSettings(settings[i]);
      }
    }
    for (std::size_t i = old.size(); i < settings.size(); ++i) indicators_.addIndicator(settings[i]);
  } else {
    indicators_.updateIndicators(std::move(settings));
  }
  // Reads the stored list because `settings` may have been moved from above.
  if (chartSubscription_) chartSubscription_->updateIndicators(params_.indicators);
}

void ChartController::setInitialRange(chart::Chart& chart) const {
  const auto rows = chart.data().rowCount();
  if (rows == 0 || chart.panels().empty()) return;
  const double w = chart.panels()[0].graphArea.width;
  if (w <= 0) return;
  auto& viewport = chart.pointViewport();
  const double lastRow = static_cast<double>(rows) - 1;
  // Steps in when no range was set, or when the view ends within the first five rows although
  // there are more than eleven. A range already chosen during assembly is otherwise kept.
  if (!viewport.range() || (viewport.range()->end <= 5 && lastRow > 10)) {
    const double end = std::isfinite(viewport.largestEndPoint()) ? viewport.largestEndPoint() : lastRow + 5;
    viewport.setRange({std::max(0.0, end - w / 10), end}, false);
  }
  chart.autoScale();
}

// Rebuilds the chart and carries over what the user sees: the range or its width, automatic
// scaling and the value scale of each panel. Needed whenever the series or the bars changed in a
// way that single rows cannot follow.
void ChartController::reconfigureChart() {
  if (isDisposed_) return;
  auto old = chart_;
  auto next = createChartFromFeed();
  if (old) {
    const auto& oldRange = old->pointViewport().range();
    auto& viewport = next->pointViewport();
    const double newLast = static_cast<double>(next->data().rowCount()) - 1;
    // The old chart had no rows, so its range says nothing about the new ones; a fresh range at
    // the live edge is chosen as on the first load.
    const bool dataArrived = old->data().rowCount() == 0 && next->data().rowCount() > 0;
    if ((!oldRange || dataArrived || oldRange->end <= 5) && next->data().rowCount() > 0) {
      const double end = std::isfinite(viewport.largestEndPoint()) ? viewport.largestEndPoint() : newLast + 5;
      const double w = next->panels()[0].graphArea.width;
      const double bars = w > 0 ? w / 10 : 100;
      viewport.setRange({std::max(0.0, end - bars), end}, false);
    } else if (oldRange) {
      const double width = oldRange->width();
      const double oldLast = static_cast<double>(old->data().rowCount()) - 1;
      if (isReplayActive() && next->data().rowCount() > 0) {
        // Replaying: the view keeps its width and ends just after the slice's newest bar.
        viewport.setRange({newLast + 5 - width, newLast + 5}, false);
      } else if (oldRange->end >= oldLast - 6 && newLast > oldLast) {
        viewport.setRange({newLast + 5 - width, newLast + 5}, false);
      } else {
        viewport.setRange(*oldRange, false);
      }
      viewport.setAutoScale(old->pointViewport().autoScale());
    }
    // Value scales by panel id.
    for (const auto& oldPanel : old->panels()) {
      // A panel that is gone from the new chart loses its scale, and a new panel keeps its fresh
      // one.
      if (auto* p = next->panel(oldPanel.id)) {
        if (oldPanel.valueViewport.range()) p->valueViewport.setRange(*oldPanel.valueViewport.range());
        p->valueViewport.setAutoScale(oldPanel.valueViewport.autoScale());
      }
    }
    // Detached before the new chart is laid out and published, so that posted repaints still due
    // skip the old one.
    old->detach();
  }
  next->layout(old ? old->area() : next->area());
  next->autoScale();
  publish(std::move(next));
}

void ChartController::publish(std::shared_ptr<chart::Chart> chart) {
  // The new subscription takes the place of the one on the former chart. The member is set before
  // the change is announced, so listeners already reach the new chart.
  viewportSubscription_ = chart->pointViewport().onChanged().listen([this](const chart::PointRange&) { checkPaginationScroll(); });
  chart_ = std::move(chart);
  chartChanged_.emit(true);
}

// The crosshair gets the full time. Axis labels take their format from the time span between the
// first and last visible rows, so zooming out can switch them to a coarser one; without a range or
// rows they show hour and minute. The time is converted to local time first.
std::string ChartController::formatPointAxisTime(std::int64_t ms, bool crosshair) const {
  const Language language = language_;
  const CalendarFields label = DateTime::fromMillisecondsSinceEpoch(ms, true).toLocal().fields();
  if (crosshair) return chart::formatTimeLabel(label, chart::TimeLabelFormat::fullTime, language);
  chart::TimeLabelFormat format = chart::TimeLabelFormat::hourMin;
  if (chart_ && chart_->pointViewport().range() && dataSource_ && dataSource_->rowCount() > 0) {
    const auto& range = *chart_->pointViewport().range();
    const auto rows = static_cast<std::int64_t>(dataSource_->rowCount());
    // The view may reach beyond the rows on both sides, for example into the free space on the
    // right, so both ends are brought back to existing rows.
    const auto first = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(range.start)), 0, rows - 1);
    const auto last = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(range.end)), 0, rows - 1);
    format = chart::tickLabelFormat(dataSource_->pointValue(static_cast<std::size_t>(last)) -
                                        dataSource_->pointValue(static_cast<std::size_t>(first)),
                                    label);
  }
  return chart::formatTimeLabel(label, format, language);
}

// ---- Pagination and viewport commands ----

// ---- Bar replay ----

void ChartController::setupReplayMode() {
  if (!platform_.replay) return;
  const std::weak_ptr<bool> alive = alive_;
  // A step or an exit may reach this chart twice, through the callbacks and through the listener
  // below. The second one does no harm: onReplayStep ignores a step already shown, and
  // onReplayExit finds nothing left to restore.
  platform_.replay->registerCallbacks(
      [this, alive] {
        if (!alive.expired() && !isDisposed_) onReplayExit();
      },
      [this, alive](std::int64_t step) {
        if (!alive.expired() && !isDisposed_) onReplayStep(step);
      });
  // Every chart of the window listens, so the chart replay was started on follows the steps
  // whichever chart holds the callbacks.
  replaySubscription_ = platform_.replay->onChanged().listen([this](const ReplayChange& change) {
    if (isDisposed_) return;
    if (change.previous.isActive && !change.current.isActive) {
      onReplayExit();
    } else if (change.current.isActive && change.current.totalCandlesCount > 0 &&
               change.current.currentStepIndex != change.previous.currentStepIndex) {
      onReplayStep(change.current.currentStepIndex);
    }
  });
}

// True as soon as this chart has started a replay or the window's replay runs, so it can hold for
// a chart that was not itself started on.
bool ChartController::isReplayActive() const {
  return replayStarted_ || (platform_.replay && platform_.replay->state().isActive);
}

// Starts a replay at a bar counted from the oldest, 0 being the first. An index out of range is
// brought to the nearest end: 5000 in a history of 1000 bars becomes 999.
void ChartController::startReplayAtBarIndex(std::int64_t index) {
  if (isDisposed_ || !platform_.replay || feed_.isEmpty()) return;
  // A new start bar during a replay counts from the history kept at the first start.
  if (replayCandles_.empty()) replayCandles_ = feed_.candles();
  const auto count = static_cast<std::int64_t>(replayCandles_.size());
  const std::int64_t k = std::clamp<std::int64_t>(index, 0, count - 1);
  replayStarted_ = true;
  // Forgetting the last step makes the slice be built even if it is the same bar as before.
  // Together with replayStarted_ it must be set before initializeReplay, which may report the step
  // back at once; the line after the call then sees that it was shown already.
  lastReplayStep_.reset();
  platform_.replay->initializeReplay(k, replayCandles_[static_cast<std::size_t>(k)].openTime(), count);
  if (lastReplayStep_ != k) applyReplaySlice(k);
}

void ChartController::onReplayStep(std::int64_t step) {
  if (!replayStarted_ || replayCandles_.empty() || lastReplayStep_ == step) return;
  applyReplaySlice(step);
}

// Shows the history up to and including bar `step`, either by adding one candle or by rebuilding
// from the slice, and then reports the bar's open time to the replay.
void ChartController::applyReplaySlice(std::int64_t step) {
  const auto previous = lastReplayStep_;
  lastReplayStep_ = step;
  const auto count = static_cast<std::int64_t>(replayCandles_.size());
  const auto k = static_cast<std::size_t>(std::clamp<std::int64_t>(step, 0, count - 1));
  // Tests that the feed really ends one bar before the wanted one. Going from step 41 to 42 it
  // must hold bars 0 to 41, that is 42 candles or as many as its capacity allows, with bar 41 as
  // the newest. Steps back and jumps fail this and rebuild.
  const bool oneForward = previous && *previous + 1 == static_cast<std::int64_t>(k) && k > 0 &&
                          feed_.length() == std::min(k, feed_.capacity()) && feed_.last() &&
                          feed_.last()->openTime() == replayCandles_[k - 1].openTime();
  if (oneForward && chart_ && !chart_->isDetached()) {
    // One step forward is one new candle: the live path appends it, its rows and the indicators'
    // newest values, instead of rebuilding the chart from the whole slice.
    feed_.onNewCandle(replayCandles_[k], workingResolution());
    countdownMarker_->text.reset();
    lastCountdownSeconds_.reset();
    historyReplaced_.emit(true);
    updateMarkers();
  } else {
    showCandles(std::span<const Candle>(replayCandles_).first(k + 1));
  }
  if (platform_.replay) platform_.replay->updateCurrentTime(replayCandles_[k].openTime());
}

// Restores the full history, with the live candles that arrived meanwhile. The started flag is
// cleared first, because showCandles asks isReplayActive() to decide about the countdown and the
// view.
void ChartController::onReplayExit() {
  const bool started = replayStarted_;
  replayStarted_ = false;
  lastReplayStep_.reset();
  if (!started || replayCandles_.empty()) {
    replayCandles_.clear();
    return;
  }
  const std::vector<Candle> full = std::move(replayCandles_);
  replayCandles_.clear();
  showCandles(full);
}

// Replaces the whole content of the feed. The flag mutes onFeedChanged while the feed is cleared
// and filled, so the rows are built once at the end instead of following half a change.
void ChartController::showCandles(std::span<const Candle> candles) {
  isRebuildingForReplay_ = true;
  feed_.clear();
  feed_.addAll(candles);
  isRebuildingForReplay_ = false;
  historyReplaced_.emit(true);
  // onFeedChanged keeps this up to date elsewhere; as it was muted, it is set by hand, or the next
  // live bar would be compared with a stale time.
  lastSeenCandleOpenTime_ = feed_.last() ? std::optional<DateTime>(feed_.last()->openTime()) : std::nullopt;
  if (isReplayActive()) {
    countdownMarker_->text.reset();
    lastCountdownSeconds_.reset();
  } else {
    tellCountdown(true);
  }
  updateMarkers();
  reconfigureChart();
}

// Carries the hidden history forward while the replay shows the past. A newer candle is added, one
// with the same open time replaces the unfinished last bar, and an older one is dropped.
void ChartController::keepLiveCandleForReplay(const Candle& candle) {
  if (replayCandles_.empty()) replayCandles_ = feed_.candles();
  if (replayCandles_.empty() || replayCandles_.back().openTime().isBefore(candle.openTime())) {
    replayCandles_.push_back(candle);
  } else if (replayCandles_.back().openTime().isAtSameMomentAs(candle.openTime())) {
    replayCandles_.back() = candle;
  }
}

// Asks for older bars when the view begins within the first 50 rows. A missing range counts as row
// 0 and so asks too. The fetching flag keeps scroll events during a request from starting another.
void ChartController::checkPaginationScroll() {
  if (!chart_ || feed_.isEmpty() || isFetchingOlder_ || historyExhausted_ || isDisposed_) return;
  const auto& range = chart_->pointViewport().range();
  const double start = range ? range->start : 0;
  if (start <= 50) fetchOlderHistory();
}

void ChartController::fetchOlderHistory() {
  const auto oldest = feed_.first();
  if (!oldest) return;
  isFetchingOlder_ = true;
  if (dataSource_) dataSource_->setLoading(true);
  const DateTime oldestTime = oldest->openTime();
  platform_.history->fetchHistory(
      params_.broker, params_.epic, kChartHistoryPage, params_.resolution, std::nullopt, oldestTime,
      [this, oldestTime, alive = std::weak_ptr<bool>(alive_)](ChartHistoryResult result) {
        if (alive.expired()) return;
        auto finish = [this] {
          isFetchingOlder_ = false;
          if (dataSource_) dataSource_->setLoading(false);
          // The view may still be near the beginning after a page, with no further scroll event to
          // come, so the check is repeated on a later turn of the loop.
          if (!historyExhausted_ && !isDisposed_ && chart_) {
            const auto& range = chart_->pointViewport().range();
            if (!range || range->start <= 50) {
              platform_.loop->post([this, alive = std::weak_ptr<bool>(alive_)] {
                if (!alive.expired()) checkPaginationScroll();
              });
            }
          }
        };
        if (isDisposed_) return finish();
        if (result.error) {
          AppLog::w("Error fetching older history: " + *result.error, kChartPaginationTag);
          historyExhausted_ = true;
          return finish();
        }
        // A made-up page is no history: stop rather than show it.
        if (result.synthetic || result.candles.empty()) {
          historyExhausted_ = true;
          return finish();
        }
        std::vector<Candle> older;
        // Walks the page backwards, so that the bar next to the known history comes first. Bars at
        // or after the oldest known one are left out, which removes the overlap at the boundary.
        for (auto it = result.candles.rbegin(); it != result.candles.rend(); ++it) {
          if (it->openTime().isBefore(oldestTime) && isCandleValid(*it)) older.push_back(*it);
        }
        if (older.empty()) {
          historyExhausted_ = true;
          return finish();
        }
        const std::size_t before = feed_.length();
        feed_.insertOldest(older);
        // A feed that did not grow, for example because it is at its capacity, would be asked to
        // take the same bars again and again; this ends the paging.
        if (feed_.length() == before) historyExhausted_ = true;
        finish();
      });
}

// Shows the newest 50 bars with automatic scaling: 1000 bars give the range 950 to 1000, while 30
// bars give 0 to 30.
void ChartController::resetSize() {
  if (!chart_ || feed_.isEmpty()) return;
  const auto n = static_cast<double>(feed_.length());
  chart_->pointViewport().setRange({n > 50 ? n - 50 : 0, n}, true);
  chart_->resetAutoScale();
  chart_->repaint();
}

// Centres the view on the row with exactly this time in milliseconds and keeps its width. A time
// between two bars finds no row and changes nothing.
void ChartController::jumpToTime(const DateTime& time) {
  if (!chart_ || feed_.isEmpty() || !dataSource_) return;
  const auto times = dataSource_->pointValues();
  const std::int64_t ms = time.millisecondsSinceEpoch();
  const auto it = std::find(times.begin(), times.end(), ms);
  if (it == times.end()) return;
  const double i = static_cast<double>(it - times.begin());
  const auto& range = chart_->pointViewport().range();
  const double half = range ? range->width() / 2 : 50;
  double start = i - half, end = i + half;
  const auto rows = static_cast<double>(times.size());
  // Moves the view back inside without changing its width: row 10 with a width of 100 gives -40 to
  // 60, which becomes 0 to 100. At the other end of 200 rows, row 190 gives 140 to 240, which
  // becomes 100 to 200. If the rows are fewer than the width, the start is cut to 0.
  if (start < 0) {
    end += -start;
    start = 0;
  }
  if (end > rows) {
    start -= end - rows;
    end = rows;
    if (start < 0) start = 0;
  }
  chart_->pointViewport().setRange({start, end}, true);
  chart_->resetAutoScale();
  chart_->repaint();
}

// ---- Drawings ----

void ChartController::beginAnnotationEdit() {
  // Remembered for loadDrawings, which then joins the stored drawings with this edit instead of
  // replacing it.
  if (!drawingsLoaded_) editedBeforeLoad_ = true;
  undoStack_.push_back(*annotations_);
  while (undoStack_.size() > kMaxUndoSnapshots) undoStack_.pop_front();
  redoStack_.clear();
}

void ChartController::addAnnotation(chart::Annotation annotation) {
  if (isDisposed_) return;
  beginAnnotationEdit();
  auto taken = [this](const std::string& id) {
    return std::any_of(annotations_->begin(), annotations_->end(), [&](const chart::Annotation& a) { return a.id == id; });
  };
  // Ids must be unique, since removal and the joining of stored drawings go by them. The counter
  // is tried until a free one is found, because loaded drawings may already use names such as
  // "drawing_1".
  if (annotation.id.empty() || taken(annotation.id)) {
    do {
      annotation.id = "drawing_" + std::to_string(++lastAnnotationId_);
    } while (taken(annotation.id));
  }
  annotations_->push_back(std::move(annotation));
  if (chart_) chart_->repaint();
  scheduleSaveDrawings();
}

void ChartController::removeAnnotation(const std::string& id) {
  const auto it = std::find_if(annotations_->begin(), annotations_->end(), [&](const chart::Annotation& a) { return a.id == id; });
  if (it == annotations_->end()) return;
  // Runs just when the drawing exists, so removing an unknown id leaves no empty step in the undo
  // stack.
  beginAnnotationEdit();
  annotations_->erase(std::find_if(annotations_->begin(), annotations_->end(), [&](const chart::Annotation& a) { return a.id == id; }));
  if (chart_) chart_->repaint();
  scheduleSaveDrawings();
}

// Swaps the present list with the last snapshot and keeps the present one for redo. The result is
// saved like any other edit. Returns false when there is nothing to undo.
bool ChartController::undo() {
  if (undoStack_.empty()) return false;
  redoStack_.push_back(*annotations_);
  *annotations_ = std::move(undoStack_.back());
  undoStack_.pop_back();
  if (chart_) chart_->repaint();
  scheduleSaveDrawings();
  return true;
}

bool ChartController::redo() {
  if (redoStack_.empty()) return false;
  undoStack_.push_back(*annotations_);
  *annotations_ = std::move(redoStack_.back());
  redoStack_.pop_back();
  if (chart_) chart_->repaint();
  scheduleSaveDrawings();
  return true;
}

// Each edit starts the delay again, so a run of quick edits leads to one save of the final list.
// dispose() makes a save that is still waiting at once.
void ChartController::scheduleSaveDrawings() {
  if (isDisposed_ || !platform_.drawings) return;
  if (saveDrawingsTimer_) platform_.loop->cancel(*saveDrawingsTimer_);
  saveDrawingsTimer_ = platform_.loop->schedule(kSaveDrawingsDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    saveDrawingsTimer_.reset();
    if (!isDisposed_) saveDrawingsNow(*annotations_);
  });
}

// The time of the row nearest to a point: 12.4 belongs to row 12, 12.6 to row 13. Rows ahead of
// the newest bar have times too; a point outside all rows has none.
std::optional<DateTime> ChartController::timeForPoint(double point) const {
  if (!dataSource_ || dataSource_->rowCount() == 0) return std::nullopt;
  const auto row = static_cast<std::int64_t>(std::llround(point));
  if (row < 0 || row >= static_cast<std::int64_t>(dataSource_->rowCount())) return std::nullopt;
  return DateTime::fromMillisecondsSinceEpoch(dataSource_->pointValue(static_cast<std::size_t>(row)), true);
}

void ChartController::saveDrawingsNow(const chart::AnnotationList& list) {
  if (!platform_.drawings) return;
  // Works on a copy, so the drawings on screen are left as they are. Just anchors without a time
  // get one; it lets replaceDrawings find their bars again after the row numbers have changed.
  chart::AnnotationList stamped = list;
  for (auto& a : stamped) {
    for (auto& p : a.anchors) {
      if (!p.time) p.time = timeForPoint(p.point);
    }
  }
  std::vector<Json> drawings = chart::serializeAnnotations(stamped);
  // Held by value: a save made at disposal answers after the controller is gone.
  platform_.drawings->save(drawings, params_.epic, std::string(drawingResolutionCode(params_.resolution)),
                           [drawings, epic = params_.epic, told = platform_.drawingsSaved](bool saved) {
                             if (!saved) {
                               AppLog::w("Failed to save chart drawings", "ChartAnnotationsMixin");
                               return;
                             }
                             if (told) told(epic, drawings);
                           });
}

void ChartController::loadDrawings() {
  if (!platform_.drawings) return;
  // Both flags are reset before the request, because an answer may come at once and the edits made
  // until then must be counted from here.
  drawingsLoaded_ = false;
  editedBeforeLoad_ = false;
  platform_.drawings->load(params_.epic, [this, alive = std::weak_ptr<bool>(alive_)](std::optional<std::vector<Json>> maps,
                                                                                     std::string error) {
    if (alive.expired() || isDisposed_) return;
    drawingsLoaded_ = true;
    // After a failed load the drawings on screen stay and count as loaded.
    if (!maps) {
      AppLog::w("Error loading chart drawings: " + error, "ChartAnnotationsMixin");
      return;
    }
    if (!editedBeforeLoad_) {
      replaceDrawings(*maps);
      return;
    }
    // A line drawn before the stored ones arrived stays: they join it, and the whole list is saved.
    const chart::AnnotationList drawn = *annotations_;
    replaceDrawings(*maps);
    for (const chart::Annotation& a : drawn) {
      // Where both lists have the same id the stored drawing is kept, so no id appears twice.
      const bool stored = std::any_of(annotations_->begin(), annotations_->end(), [&](const chart::Annotation& b) { return b.id == a.id; });
      if (!stored) annotations_->push_back(a);
    }
    if (chart_) chart_->repaint();
    scheduleSaveDrawings();
  });
}

void ChartController::applySyncedDrawings(const std::vector<Json>& maps) {
  if (isDisposed_) return;
  // Another window's edit is not this window's to undo, and is saved already.
  undoStack_.clear();
  redoStack_.clear();
  replaceDrawings(maps);
}

void ChartController::replaceDrawings(const std::vector<Json>& maps) {
  {
    // Into a list of its own first: entries that do not read are skipped, the rest replace the old.
    chart::AnnotationList loaded = chart::deserializeAnnotations(maps, platform_.loop->now().millisecondsSinceEpoch());
    const auto times = dataSource_ ? dataSource_->pointValues() : std::span<const std::int64_t>();
    const std::int64_t barMs = resolutionDuration(params_.resolution).count() / 1000;
    for (auto& a : loaded) {
      for (auto& p : a.anchors) {
        // The bar time wins over the stored point: the history may have moved since the save.
        if (p.time && !times.empty()) {
          // The row is looked up by time, and the part between two bars is kept. An anchor saved
          // at 12.3 with the time of row 12 has the fraction 0.3; if that bar is now row 112, it
          // goes to 112.3. Without a stored time, or before there are rows, the stored point is
          // used as it is.
          p.point = chart::pointForTime(times, p.time->millisecondsSinceEpoch(), barMs) + (p.point - std::round(p.point));
        }
      }
    }
    *annotations_ = std::move(loaded);
    if (chart_) chart_->repaint();
  }
}

void ChartController::setOnPanelsResized(std::function<void(const std::vector<double>&)> callback) {
  onPanelsResized_ = std::move(callback);
}

}  // namespace zedevid
