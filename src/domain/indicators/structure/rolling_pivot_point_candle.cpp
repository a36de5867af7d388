/*
 * Finds swing highs and lows in a stream of candles and publishes the result as a shared structure
 * with a matching data map. A new candle first commits what the one before it contributed; then
 * detect and classify judge the candidate in each window against committed pivots alone. Their
 * findings wait as pending items, visible through the published views but absent from the logs, so
 * a live update can still replace or withdraw them. base_ shows the committed state, while
 * published_ also shows the pending items. commitAtOnce and publishNewCandle do the same work for
 * a history pass.
 */
#include "domain/indicators/structure/rolling_pivot_point_candle.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace {

// The extra one is the candidate itself: 8 left and 8 right bars give a window of 17. Both counts
// must already be non-negative, or the cast to an unsigned size would give a huge capacity.
std::size_t windowCapacity(std::int64_t left, std::int64_t right) { return static_cast<std::size_t>(left + right + 1); }

PivotBarsConfig sanitised(const PivotBarsConfig& c) {
  return PivotBarsConfig{std::max<std::int64_t>(c.leftBarsHigh, 0), std::max<std::int64_t>(c.leftBarsLow, 0),
                         std::max<std::int64_t>(c.rightBarsHigh, 0), std::max<std::int64_t>(c.rightBarsLow, 0)};
}

// NaN, once among the prices, stays the extreme: no comparison with it holds.
void widen(std::optional<double>& highest, std::optional<double>& lowest, double price) {
  // Both optionals are set together, so testing one is enough to know that neither holds a price
  // yet.
  if (!highest) {
    highest = price;
    lowest = price;
    return;
  }
  if (std::isnan(*highest)) return;
  if (std::isnan(price)) {
    highest = price;
    lowest = price;
    return;
  }
  highest = std::max(*highest, price);
  lowest = std::min(*lowest, price);
}

}  // namespace

// Tails comes first among the bases because bases are built in that order: the pending pivots and
// lines are in place before the views receive their addresses. Those addresses lie inside this
// very object, so the items live as long as the structure.
class RollingPivotPointCandle::TailedStructure final : private Tails, public PivotStructure {
 public:
  TailedStructure(const Side& highs, const std::optional<Pending>& high, const Side& lows,
                  const std::optional<Pending>& low)
      : Tails(tailsOf(high, low)),
        PivotStructure(viewOf(highs, high, &highPivot, &highLine), viewOf(lows, low, &lowPivot, &lowLine)) {}

 private:
  // A side with nothing pending keeps default tails. They are never shown, because viewOf ignores
  // the pointers it is given unless the matching pending item exists.
  static Tails tailsOf(const std::optional<Pending>& high, const std::optional<Pending>& low) {
    Tails t;
    if (high) {
      t.highPivot = high->pivot;
      if (high->line) t.highLine = *high->line;
    }
    if (low) {
      t.lowPivot = low->pivot;
      if (low->line) t.lowLine = *low->line;
    }
    return t;
  }
};

// Each entry uses the aliasing form of shared_ptr: it points at one member but shares ownership of
// the whole structure. The number of entries added here has to agree with MapRecord::kEntries.
void RollingPivotPointCandle::MapRecord::list(PlotDataMap::Entries& out) const {
  if (!structure) return;
  const std::shared_ptr<const PivotStructure>& s = structure;
  out.emplace_back(SharedText("pivotsList"), PlotData::object(std::shared_ptr<const PivotPointList>(s, &s->pivotsList())));
  out.emplace_back(SharedText("openTimeLows"), PlotData::object(std::shared_ptr<const PivotOpenTimes>(s, &s->openTimeLows())));
  out.emplace_back(SharedText("openTimeHighs"), PlotData::object(std::shared_ptr<const PivotOpenTimes>(s, &s->openTimeHighs())));
  out.emplace_back(SharedText("trendLines"), PlotData::object(std::shared_ptr<const TrendLineList>(s, &s->trendLines())));
  out.emplace_back(SharedText("equalHighsLows"),
                   PlotData::object(std::shared_ptr<const EqualHighsLowsList>(s, &s->equalHighsLows())));
}

RollingPivotPointCandle::RollingPivotPointCandle(const PivotBarsConfig& config)
    : config_(sanitised(config)),
      highWindow_(windowCapacity(config_.leftBarsHigh, config_.rightBarsHigh)),
      lowWindow_(windowCapacity(config_.leftBarsLow, config_.rightBarsLow)) {
  // Publishes an empty structure and map, so that both getters return something before the first
  // candle arrives.
  resetSnapshots();
}

void RollingPivotPointCandle::add(const Candle& candle, bool isNewCandle) {
  if (isNewCandle) {
    // Has to run before detection, which compares the new candidate with the committed pivots;
    // otherwise the last pivot would be missing from that comparison.
    commitPending();
    // The newest candle so far becomes one before the newest.
    if (highWindow_.length() > 0) {
      // Only settled candles enter this flag. With opens 100, 200 and then a new 300, it takes in
      // 200 > 100 here, and 300 is judged separately below, so a live update that changes the
      // newest open time leaves nothing to undo.
      riseBeforeNewest_ = riseBeforeNewest_ && newestOpen_ > beforeNewestOpen_;
      beforeNewestOpen_ = newestOpen_;
    }
    highWindow_.addFast(candle);
    lowWindow_.addFast(candle);
  } else {
    highWindow_.replaceLive(candle);
    lowWindow_.replaceLive(candle);
  }
  newestOpen_ = openTimeKey(candle);
  const bool timesRise = riseBeforeNewest_ && newestOpen_ > beforeNewestOpen_;
  takePending(detect(highWindow_, config_.rightBarsHigh, PivotPointType::high, highs_, timesRise),
              detect(lowWindow_, config_.rightBarsLow, PivotPointType::low, lows_, timesRise), isNewCandle);
}

void RollingPivotPointCandle::commitPending() {
  if (pendingHigh_) commit(highs_, *pendingHigh_);
  if (pendingLow_) commit(lows_, *pendingLow_);
  pendingHigh_.reset();
  pendingLow_.reset();
  // The committed state now shows exactly what the last published structure showed.
  if (base_.structure != published_.structure || base_.map != published_.map) base_ = published_;
}

// Commits before publishing, so the plain views already cover the new pivots and no tails are
// needed. Without new pivots the published structure stays as it is.
void RollingPivotPointCandle::commitAtOnce() {
  if (!pendingHigh_ && !pendingLow_) {
    if (published_.structure != base_.structure) published_ = base_;
    return;
  }
  if (pendingHigh_) commit(highs_, *pendingHigh_);
  if (pendingLow_) commit(lows_, *pendingLow_);
  pendingHigh_.reset();
  pendingLow_.reset();
  base_ = publish(highs_, std::nullopt, lows_, std::nullopt);
  published_ = base_;
}

// Leaves the pending items in place: the next new candle commits them through commitPending.
void RollingPivotPointCandle::publishNewCandle() {
  if (!pendingHigh_ && !pendingLow_) {
    if (published_.structure != base_.structure || published_.map != base_.map) published_ = base_;
  } else {
    published_ = publish(highs_, pendingHigh_, lows_, pendingLow_);
  }
}

void RollingPivotPointCandle::takePending(std::optional<Pending> high, std::optional<Pending> low, bool isNewCandle) {
  if (!high && !low) {
    // A live update can withdraw a pivot, for instance when the newest high rises above the
    // candidate; the committed snapshot is then shown again.
    published_ = base_;
  } else if (isNewCandle || !samePending(high, pendingHigh_) || !samePending(low, pendingLow_)) {
    // Must come before the moves below, since it still reads both arguments.
    published_ = publish(highs_, high, lows_, low);
  }
  pendingHigh_ = std::move(high);
  pendingLow_ = std::move(low);
}

std::optional<RollingPivotPointCandle::Pending> RollingPivotPointCandle::detect(const CircularBuffer<Candle>& window,
                                                                                std::int64_t rightBars,
                                                                                PivotPointType type,
                                                                                const Side& side,
                                                                                bool timesRise) {
  // No candidate is judged until its window is full: with 8 bars on each side, the 17th candle
  // brings the first test.
  if (window.length() != window.capacity()) return std::nullopt;
  // Index 0 is the newest candle, so this one has exactly rightBars newer candles, and the oldest
  // sits at n - 1.
  const Candle& candidate = window[rightBars];
  const bool isHigh = type == PivotPointType::high;
  const double price = isHigh ? candidate.high() : candidate.low();
  const auto n = static_cast<std::int64_t>(window.length());
  for (std::int64_t j = 0; j < n; ++j) {
    if (j == rightBars) continue;
    // A strictly more extreme candle disqualifies; an equal one or a NaN does not.
    if (isHigh ? window[j].high() > price : window[j].low() < price) return std::nullopt;
  }
  std::optional<Pending> out;
  // With no left bars the candidate is itself the oldest in the window, and there is no older
  // neighbour to pass.
  classify(candidate, rightBars + 1 < n ? &window[rightBars + 1] : nullptr, openTimeKey(window[n - 1]), timesRise,
           type, side, out);
  return out;
}

void RollingPivotPointCandle::classify(const Candle& candidate, const Candle* older, std::int64_t oldestKey,
                                       bool timesRise, PivotPointType type, const Side& side,
                                       std::optional<Pending>& out) {
  const bool isHigh = type == PivotPointType::high;
  const double price = isHigh ? candidate.high() : candidate.low();
  const std::int64_t key = openTimeKey(candidate);
  // A NaN price equals nothing, so it cannot continue a plateau and goes straight on to become a
  // pivot.
  if (!std::isnan(price)) {
    // A plateau is one swing: an earlier pivot at exactly this price inside this window, or an
    // older neighbour at this price continuing it. The same price reached again after a dip is a
    // double top or bottom, and a pivot.
    const bool continuesAt = older != nullptr && (isHigh ? older->high() : older->low()) == price;
    // While open times rise, the newest pivot at this price lies inside the window only if one of
    // the side's newest pivots, those inside it, has this price: most candidates need no lookup.
    bool lookUp = !timesRise || continuesAt;
    for (std::size_t i = side.pivots.size(); !lookUp && i-- > 0;) {
      const PivotPoint& p = side.pivots[i];
      // Stopping here relies on rising open times, which put the pivots in time order: all earlier
      // ones lie outside the window too.
      if (p.openTimeMs() < oldestKey) break;
      lookUp = p.price() == price;
    }
    const std::int64_t* time = lookUp ? side.priceTimes.find(price) : nullptr;
    // With one bar on each side, highs 5, 7, 7, 7, 3 at times 1 to 5 record a pivot at time 2. The
    // candle at 3 is dropped because time 2 is in its window. For the candle at 4 the window
    // starts at 3, but its older neighbour is also 7, so it is dropped as well. Highs 5, 7, 4, 7,
    // 4 give two pivots, as neither test holds for the second 7.
    if (time != nullptr && *time != key) {
      const bool inWindow = *time >= oldestKey;
      if (inWindow || continuesAt) return;
    }
  }

  const PivotPoint* previous = side.pivots.back();
  PivotPointSubType subType;
  if (previous == nullptr) {
    subType = isHigh ? PivotPointSubType::newHigh : PivotPointSubType::newLow;
  } else if (isHigh) {
    // The comparison is strict, so a high equal to the previous one is classed as a lower high,
    // and an equal low as a higher low. A NaN on either side ends up the same way.
    subType = price > previous->price() ? PivotPointSubType::higherHigh : PivotPointSubType::lowerHigh;
  } else {
    subType = price < previous->price() ? PivotPointSubType::lowerLow : PivotPointSubType::higherLow;
  }

  Pending& pending = out.emplace(Pending{});
  pending.pivot = PivotPoint{candidate, type, subType};
  if (previous != nullptr) {
    if (!rangesOverlap(previous->candle, candidate)) {
      const auto t1 = static_cast<double>(previous->openTimeMs());
      const auto t2 = static_cast<double>(key);
      const double p1 = previous->price();
      // The slope is price per millisecond and the intercept is the price at time 0. From 100 at
      // 1000 to 110 at 2000 the slope is 0.01 and the intercept 90, and 90 + 2000 * 0.01 gives 110
      // again.
      const double slope = (price - p1) / (t2 - t1);
      const double intercept = p1 - t1 * slope;
      // A NaN price, or equal prices at equal times, makes the slope NaN; the pivot is then kept
      // without a line.
      if (!std::isnan(slope) && !std::isnan(intercept)) {
        pending.line = TrendLine{isHigh ? TrendLineType::fromHighToHigh : TrendLineType::fromLowToLow, slope, intercept};
      }
    }
    // The marker looks back two pivots but the line only one, so a pivot that overlaps just the
    // earlier of the two gets both a line and a marker.
    const PivotPoint* beforePrevious = side.pivots.size() >= 2 ? &side.pivots[side.pivots.size() - 2] : nullptr;
    pending.marker = rangesOverlap(previous->candle, candidate) ||
                     (beforePrevious != nullptr && rangesOverlap(beforePrevious->candle, candidate));
  }
}

void RollingPivotPointCandle::commit(Side& side, const Pending& pending) {
  const PivotPoint& p = pending.pivot;
  // Read before the push, when the size is still the index the pivot is about to take.
  side.lastOfSubType[subTypeSlot(p.subType)] = static_cast<std::int64_t>(side.pivots.size());
  side.pivots.push(p);
  if (pending.line) side.lines.push(*pending.line);
  if (pending.marker) {
    side.markers.push(p);
    widen(side.markerHighest, side.markerLowest, p.price());
  }
  const double price = p.price();
  // Overwrites an earlier time at the same price, so a lookup finds the newest pivot there. A NaN
  // key would never match and would take a new slot each time.
  if (!std::isnan(price)) side.priceTimes.assign(price, p.openTimeMs());
}

// Has to show exactly what commit would store, because commitPending adopts the published
// structure as the new base instead of building another. A change to one of the two needs the same
// change in the other.
PivotSide RollingPivotPointCandle::viewOf(const Side& side, const std::optional<Pending>& pending,
                                          const PivotPoint* pivot, const TrendLine* line) {
  PivotSide view;
  view.lastOfSubType = side.lastOfSubType;
  view.markerHighest = side.markerHighest;
  view.markerLowest = side.markerLowest;
  if (!pending) {
    view.pivots = side.pivots.view();
    view.lines = side.lines.view();
    view.markers = side.markers.view();
    return view;
  }
  const PivotPoint& p = pending->pivot;
  view.lastOfSubType[subTypeSlot(p.subType)] = static_cast<std::int64_t>(side.pivots.size());
  // Uses the pointer into the structure and not p, which belongs to the caller's pending item and
  // may be gone while the view is still in use.
  view.pivots = side.pivots.view(pivot);
  view.lines = pending->line ? side.lines.view(line) : side.lines.view();
  if (pending->marker) {
    view.markers = side.markers.view(pivot);
    widen(view.markerHighest, view.markerLowest, p.price());
  } else {
    view.markers = side.markers.view();
  }
  return view;
}

// With one or more right bars the candidate is not the live candle, so many live updates find the
// same pivot again and the published structure can stay.
bool RollingPivotPointCandle::samePending(const std::optional<Pending>& a, const std::optional<Pending>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // The rest follows from the committed state, which a live update does not change.
  return a->pivot.openTimeMs() == b->pivot.openTimeMs() && a->pivot.subType == b->pivot.subType &&
         a->pivot.candle == b->pivot.candle;
}

RollingPivotPointCandle::Published RollingPivotPointCandle::publish(const Side& highs,
                                                                    const std::optional<Pending>& high,
                                                                    const Side& lows,
                                                                    const std::optional<Pending>& low) {
  Published out;
  if (high || low) {
    out.structure = blocks_.makeOf<TailedStructure>(highs, high, lows, low);
  } else {
    out.structure = blocks_.makeOf<PivotStructure>(viewOf(highs, high, nullptr, nullptr),
                                                   viewOf(lows, low, nullptr, nullptr));
  }
  // The listed entries point into the structure and keep it alive; the structure does not hold the map.
  out.map = blocks_.makeOf<RecordDataMap<MapRecord>>(MapRecord{out.structure});
  return out;
}

void RollingPivotPointCandle::resetSnapshots() {
  base_ = publish(highs_, std::nullopt, lows_, std::nullopt);
  published_ = base_;
}

void RollingPivotPointCandle::reconfigure(const PivotBarsConfig& config) {
  const PivotBarsConfig next = sanitised(config);
  // Compares the clamped counts, so asking for -3 where 0 is in force keeps all state.
  if (next == config_) return;
  config_ = next;
  highWindow_ = CircularBuffer<Candle>(windowCapacity(config_.leftBarsHigh, config_.rightBarsHigh));
  lowWindow_ = CircularBuffer<Candle>(windowCapacity(config_.leftBarsLow, config_.rightBarsLow));
  clear();
}

void RollingPivotPointCandle::clear() {
  highWindow_.clear();
  lowWindow_.clear();
  highs_ = Side{};
  lows_ = Side{};
  riseBeforeNewest_ = true;
  // The lowest possible value lets the first real open time count as rising.
  beforeNewestOpen_ = std::numeric_limits<std::int64_t>::min();
  newestOpen_ = std::numeric_limits<std::int64_t>::min();
  pendingHigh_.reset();
  pendingLow_.reset();
  // Comes last, since it publishes whatever the two sides hold at this point.
  resetSnapshots();
}

}  // namespace zedevid
