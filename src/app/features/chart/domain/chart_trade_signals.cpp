/*
 * Turns the trades, rejected entries and met conditions of a bound controller into marks on the
 * chart's bars. Bars are addressed by feed index, with 0 the newest and index - 1 the bar that
 * follows. Historical trades and rejections are first indexed by time into lookup maps, which the
 * per-bar queries read next to the controller's current lists. The graphs built at the end call
 * those queries back whenever a point's shape is asked for, so they reflect the state at that
 * moment. Bind first, then rebuild the maps, or past bars show no historical marks.
 */
#include "app/features/chart/domain/chart_trade_signals.h"

#include <algorithm>

#include "domain/candles/resolution.h"
#include "domain/conditions/reason.h"
#include "domain/engine/trade_controller.h"

namespace zedevid::chart {

namespace {
// The marks' sizes are half-extents; the painter takes whole pixels.
constexpr double kSmallMark = 2 * 4;
// Twice 6 gives 12, used for the cross of a close and the plus of a rejection; the triangles take
// the smaller 8.
constexpr double kLargeMark = 2 * 6;
}  // namespace

// An absent workspace closes the gate, and so does a present one with all three panels off.
bool tradesOverlayGateOpen(bool showSignals, const std::optional<SignalPanels>& workspace) {
  return showSignals && workspace && (workspace->builder || workspace->view || workspace->report);
}

// Keeps plain pointers and touches neither maps nor caches, so these still describe the previous
// controller until they are rebuilt or cleared.
void TradeSignals::bind(TradeController* controller, const CandlesFeed* feed) {
  controller_ = controller;
  feed_ = feed;
}

// Dereferences the controller unchecked, so callers test it for null first.
Duration TradeSignals::barDuration() const { return resolutionDuration(controller_->mainResolution()); }

// The trade maps hold pointers into the controller's historical trades without owning them, so run
// this again whenever that list is replaced. With no controller bound the maps are left empty.
void TradeSignals::rebuildLookupMaps() {
  tradesByOpenTime_.clear();
  tradesByCloseTime_.clear();
  rejectedByEntryTime_.clear();
  rejectedDirectionsByBar_.clear();
  if (controller_ == nullptr) return;
  for (const auto& t : controller_->historicalClosedTrades()) tradesByOpenTime_[t->openTime].push_back(t.get());
  for (const auto& t : controller_->historicalClosedTrades()) {
    if (t->closeTime) tradesByCloseTime_[*t->closeTime].push_back(t.get());
  }
  const Duration bar = barDuration();
  for (const TradeMetrics& m : controller_->historicalRejectedTrades()) {
    if (!m.entryTime()) continue;
    rejectedByEntryTime_[*m.entryTime()].push_back(m);
    // With five-minute bars an entry stamped 10:05 is filed under 10:00, the bar it was decided
    // on.
    auto& directions = rejectedDirectionsByBar_[m.entryTime()->subtract(bar)];
    // Each direction is stored once per bar, however many entries were rejected there.
    if (std::find(directions.begin(), directions.end(), m.direction()) == directions.end()) {
      directions.push_back(m.direction());
    }
  }
}

// Drops the remembered answers together with the maps they were derived from. Live rejections are
// kept, since they can't be recovered from the controller's history.
void TradeSignals::clearCaches() {
  buyCache_.clear();
  sellCache_.clear();
  rebuildLookupMaps();
}

// Unlike clearCaches, this also forgets the live rejections and leaves the maps empty until the
// next rebuild.
void TradeSignals::clearAll() {
  buyCache_.clear();
  sellCache_.clear();
  tradesByOpenTime_.clear();
  tradesByCloseTime_.clear();
  rejectedByEntryTime_.clear();
  rejectedDirectionsByBar_.clear();
  liveRejected_.clear();
}

// An entry without a time can't be placed on a bar and is ignored. For a repeated direction and
// entry time the first one stays.
void TradeSignals::addLiveRejected(const TradeMetrics& metrics) {
  if (!metrics.entryTime()) return;
  for (const TradeMetrics& m : liveRejected_) {
    if (m.direction() == metrics.direction() && m.entryTime() == metrics.entryTime()) return;
  }
  liveRejected_.push_back(metrics);
}

bool TradeSignals::inFeed(std::int64_t index) const {
  return feed_ != nullptr && index >= 0 && index < static_cast<std::int64_t>(feed_->length());
}

// Empty for the newest bar, which has no successor. The index must already have passed inFeed, as
// nothing is checked against the feed here.
std::optional<DateTime> TradeSignals::nextOpen(std::int64_t index) const {
  if (index <= 0) return std::nullopt;
  return (*feed_)[index - 1].openTime();
}

// Live trades win over projected ones, and those over historical ones. On five-minute bars a live
// trade opened at 10:07 marks the 10:05 bar, while a historical one opened at exactly 10:05 marks
// the 10:00 bar.
const Trade* TradeSignals::tradeOpenedAt(std::int64_t index, DealDirection direction) const {
  if (controller_ == nullptr || !inFeed(index)) return nullptr;
  const Candle& candle = (*feed_)[index];
  const DateTime& open = candle.openTime();
  const Resolution resolution = controller_->mainResolution();
  // A live trade marks the bar it was opened in.
  for (const TradeList* list : {&controller_->activeTrades(), &controller_->closedTrades()}) {
    for (const auto& t : *list) {
      if (t->direction == direction && toScaleBucket(t->openTime, resolution) == open) return t.get();
    }
  }
  // A simulated trade decided on a bar opens at the next bar's open (the newest bar's close).
  const std::optional<DateTime> next = nextOpen(index);
  const DateTime projectedOpen = next ? *next : candle.closeTime();
  for (const auto& t : controller_->projectionTrades()) {
    if (t->direction == direction && t->openTime == projectedOpen) return t.get();
  }
  // The newest bar has no next open to look up, so it never matches a historical trade.
  if (next) {
    const auto found = tradesByOpenTime_.find(*next);
    if (found != tradesByOpenTime_.end()) {
      for (const Trade* t : found->second) {
        if (t->direction == direction) return t;
      }
    }
  }
  return nullptr;
}

// Controller-closed trades match by interval, from this bar's open up to but excluding the next:
// between 10:00 and 10:05, a close at 10:04 counts and one at 10:05 goes to the next bar. On the
// newest bar the interval has no end. Historical trades need an exact time instead, the next bar's
// open. Direction plays no part.
const Trade* TradeSignals::tradeClosedAt(std::int64_t index) const {
  if (controller_ == nullptr || !inFeed(index)) return nullptr;
  const DateTime& open = (*feed_)[index].openTime();
  const std::optional<DateTime> next = nextOpen(index);
  for (const auto& t : controller_->closedTrades()) {
    if (t->closeTime && !t->closeTime->isBefore(open) && (!next || t->closeTime->isBefore(*next))) return t.get();
  }
  // The newest bar lacks a successor, so its end is computed from the bar length.
  const DateTime key = next ? *next : open.add(barDuration());
  const auto found = tradesByCloseTime_.find(key);
  if (found != tradesByCloseTime_.end() && !found->second.empty()) return found->second.front();
  return nullptr;
}

std::optional<SignalReason> TradeSignals::signal(std::int64_t index, DealDirection direction) {
  if (controller_ == nullptr || !inFeed(index)) return std::nullopt;
  const bool buy = direction == DealDirection::BUY;
  const ReasonCategory category = buy ? ReasonCategory::buy : ReasonCategory::sell;
  if (index == 0) {
    // The newest bar is asked afresh every time (the controller memoises per feed version).
    const Reason* met = buy ? controller_->firstBuyCondition(0) : controller_->firstSellCondition(0);
    if (met == nullptr) return std::nullopt;
    return SignalReason{met->reason(), category};
  }
  // Keyed by open time rather than index, because a bar's index shifts as newer bars arrive.
  auto& cache = buy ? buyCache_ : sellCache_;
  const DateTime open = (*feed_)[index].openTime();
  // A remembered "no signal" is returned here too, so later changes to an older bar appear after
  // the caches are cleared.
  if (const auto found = cache.find(open); found != cache.end()) return found->second;
  std::optional<std::string> text;
  if (const Trade* t = tradeOpenedAt(index, direction)) {
    // An opened trade's reason takes precedence over that of a rejected entry on the same bar.
    text = t->openReason;
  } else if (const auto next = nextOpen(index)) {
    const auto rejected = rejectedByEntryTime_.find(*next);
    if (rejected != rejectedByEntryTime_.end()) {
      for (const TradeMetrics& m : rejected->second) {
        if (m.direction() != direction) continue;
        text = m.openReason();
        break;
      }
    }
  }
  if (!text) {
    cache.emplace(open, std::nullopt);
    return std::nullopt;
  }
  SignalReason answer{*text, category};
  cache.emplace(open, answer);
  return answer;
}

// Live rejections match anywhere inside the bar's interval, open-ended on the newest bar;
// historical ones need their exact key.
bool TradeSignals::isRejectedAt(std::int64_t index, DealDirection direction) const {
  if (!inFeed(index)) return false;
  const DateTime& open = (*feed_)[index].openTime();
  const std::optional<DateTime> next = nextOpen(index);
  for (const TradeMetrics& m : liveRejected_) {
    if (m.direction() == direction && m.entryTime() && !m.entryTime()->isBefore(open) &&
        (!next || m.entryTime()->isBefore(*next))) {
      return true;
    }
  }
  if (index == 0) return false;
  // A simulated entry decided on this bar is stamped with the next bar's open, so it is kept under
  // that time minus one bar: this bar's open when the bars are contiguous.
  const auto found = rejectedDirectionsByBar_.find(open);
  return found != rejectedDirectionsByBar_.end() &&
         std::find(found->second.begin(), found->second.end(), direction) != found->second.end();
}

// The returned callbacks share ownership of the data but capture this object by plain pointer, so
// it must outlive the graphs.
std::vector<Graph> TradeSignals::buildGraphs(std::shared_ptr<const ChartDataSource> data) {
  // The feed index of a painted point, absent on placeholder rows and outside the store.
  auto indexOf = [this, data](std::int64_t point) -> std::optional<std::int64_t> {
    if (feed_ == nullptr) return std::nullopt;
    const auto row = data->rowOfPoint(point);
    const auto length = static_cast<std::int64_t>(feed_->length());
    if (!row || static_cast<std::int64_t>(*row) >= length) return std::nullopt;
    // Rows run oldest first and feed indexes newest first: of 100 bars, row 99 becomes index 0 and
    // row 0 becomes index 99.
    return length - static_cast<std::int64_t>(*row) - 1;
  };
  auto shapesGraph = [](const char* id, const char* key) {
    Graph g;
    g.id = id;
    g.kind = GraphKind::shapes;
    g.seriesKeys = {key};
    g.layer = 2000;
    return g;
  };
  auto levelGraph = [&](const char* id, DealDirection direction) {
    Graph g = shapesGraph(id, "open");
    const bool buy = direction == DealDirection::BUY;
    g.shapeAt = [this, indexOf, direction, buy](std::int64_t point) -> std::optional<ShapeAt> {
      const auto i = indexOf(point);
      if (!i) return std::nullopt;
      const Trade* t = tradeOpenedAt(*i, direction);
      // A rejected entry gets no price-level label, even when a trade is found; the candle graph
      // marks it instead.
      if (t == nullptr || isRejectedAt(*i, direction)) return std::nullopt;
      ShapeAt s;
      s.value = t->entryPrice;
      // Right- and left-pointing triangles: the painter has no sideways triangle, so the label
      // travels with a triangle pointing the trade's way.
      s.type = buy ? ShapeType::triangleUp : ShapeType::triangleDown;
      s.argb = s.textArgb = buy ? kSignalBlue : kSignalRed;
      s.text = buy ? "Long" : "Short";
      s.size = kSmallMark;
      return s;
    };
    return g;
  };
  auto candleGraph = [&](const char* id, DealDirection direction) {
    const bool buy = direction == DealDirection::BUY;
    Graph g = shapesGraph(id, buy ? "low" : "high");
    const auto valueKey = data->seriesIndex(buy ? "low" : "high");
    g.shapeAt = [this, indexOf, direction, buy, data, valueKey](std::int64_t point) -> std::optional<ShapeAt> {
      const auto i = indexOf(point);
      if (!i || !valueKey) return std::nullopt;
      const auto reason = signal(*i, direction);
      if (!reason) return std::nullopt;
      ShapeAt s;
      // The row is certain to exist, because indexOf gave an index for this same point.
      s.value = data->value(*data->rowOfPoint(point), *valueKey);
      s.placement = buy ? ShapePlacement::belowBar : ShapePlacement::aboveBar;
      // A rejection is a red plus with the reason's name, whatever its direction; an accepted
      // signal is a triangle without text.
      if (isRejectedAt(*i, direction)) {
        s.type = ShapeType::plus;
        s.argb = s.textArgb = kSignalRed;
        s.text = reason->name;
        s.size = kLargeMark;
      } else {
        s.type = buy ? ShapeType::triangleUp : ShapeType::triangleDown;
        s.argb = s.textArgb = buy ? kSignalBlue : kSignalRed;
        s.size = kSmallMark;
      }
      return s;
    };
    return g;
  };
  std::vector<Graph> graphs;
  graphs.push_back(levelGraph(kBuyLevelSignals, DealDirection::BUY));
  graphs.push_back(candleGraph(kBuyCandleSignals, DealDirection::BUY));
  graphs.push_back(levelGraph(kSellLevelSignals, DealDirection::SELL));
  graphs.push_back(candleGraph(kSellCandleSignals, DealDirection::SELL));
  Graph close = shapesGraph(kCloseSignals, "close");
  const auto closeKey = data->seriesIndex("close");
  close.shapeAt = [this, indexOf, data, closeKey](std::int64_t point) -> std::optional<ShapeAt> {
    const auto i = indexOf(point);
    if (!i) return std::nullopt;
    const Trade* t = tradeClosedAt(*i);
    if (t == nullptr) return std::nullopt;
    ShapeAt s;
    // Without a recorded close price the mark falls back to the bar's close, or to NaN when the
    // data has no such series.
    s.value = t->closePrice ? *t->closePrice
                            : (closeKey ? data->value(*data->rowOfPoint(point), *closeKey) : kNaN);
    s.type = ShapeType::cross;
    s.argb = s.textArgb = kSignalPurple;
    s.text = "Close";
    s.size = kLargeMark;
    return s;
  };
  graphs.push_back(std::move(close));
  return graphs;
}

}  // namespace zedevid::chart
