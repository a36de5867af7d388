#pragma once

// The swing-high and swing-low detector on candles. A candle is a pivot high when no other candle
// of the window around it (`leftBarsHigh` older candles, `rightBarsHigh` newer ones) has a strictly
// higher high; it is found once its newer candles have arrived, on the candle that completes the
// window. Each new pivot is classed against the previous one of its kind. A candle at exactly the
// price of a recorded pivot of its kind inside its own window is the same swing and is dropped; the
// same price reached again later (a double top or bottom) is a pivot. Lows mirror highs.
//
// The structure after every add (pivots, open-time sets, trend lines, equal highs and lows) is
// published as an immutable snapshot that shares all committed state with the earlier ones (see
// pivot_structure.h). What the newest candle adds is held apart until the next candle arrives, so
// a live update recomputes the newest candle from the committed state and allocates nothing unless
// its answer changes.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/candles/circular_buffer.h"
#include "domain/indicators/data_map_blocks.h"
#include "domain/indicators/plot.h"
#include "domain/indicators/record_data_map.h"
#include "domain/indicators/rolling/chunked_extreme.h"
#include "domain/indicators/structure/pivot_point.h"
#include "domain/indicators/structure/pivot_structure.h"

namespace zedevid {

struct PivotBarsConfig {
  std::int64_t leftBarsHigh = 8;
  std::int64_t leftBarsLow = 8;
  std::int64_t rightBarsHigh = 8;
  std::int64_t rightBarsLow = 8;
  bool operator==(const PivotBarsConfig&) const = default;
};

class RollingPivotPointCandle {
 public:
  // Negative counts are taken as 0.
  explicit RollingPivotPointCandle(const PivotBarsConfig& config = {});

  // A new candle commits what the previous one added; a live update (false) replaces the newest
  // candle and fails with the window's state error when no candle was added yet.
  void add(const Candle& candle, bool isNewCandle);

  // Clears, then adds every candle of `feed` as a new one, oldest first, calling `each(index)` after
  // the candle at newest-first `index` was added. Ends in the state those adds leave; a candle is a
  // candidate only where it is its window's extreme, read from block extremes of the prices instead
  // of a scan of both windows a candle.
  template <typename Each>
  void addHistory(const CandlesFeed& feed, Each&& each);

  // The structure known after the last add; never null.
  const std::shared_ptr<const PivotStructure>& currentValue() const { return published_.structure; }
  // The same structure as the plot data map of the pivot indicator ("pivotsList", "openTimeLows",
  // "openTimeHighs", "trendLines", "equalHighsLows").
  const std::shared_ptr<const PlotDataMap>& currentDataMap() const { return published_.map; }

  // A changed count rebuilds the windows and clears; the same counts change nothing.
  void reconfigure(const PivotBarsConfig& config);
  void clear();

  const PivotBarsConfig& config() const { return config_; }

 private:
  // The open time of the newest pivot recorded at each exact price (never a NaN price), open
  // addressed in one array: a record touches one slot, and a whole history frees one block rather
  // than a node per pivot. 0 and -0, equal prices, are one key.
  class PriceTimes {
   public:
    const std::int64_t* find(double price) const {
      if (slots_.empty()) return nullptr;
      for (std::size_t i = slotOf(price);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& s = slots_[i];
        if (s.time == kEmpty) return nullptr;
        if (s.price == price) return &s.time;
      }
    }
    void assign(double price, std::int64_t time) {
      if (2 * (size_ + 1) > slots_.size()) grow(std::max<std::size_t>(16, 2 * slots_.size()));
      put(price, time);
    }
    // Room for `count` prices without growing.
    void reserve(std::size_t count) {
      std::size_t n = 16;
      while (n < 2 * count) n *= 2;
      if (n > slots_.size()) grow(n);
    }

   private:
    static constexpr std::int64_t kEmpty = std::numeric_limits<std::int64_t>::min();
    struct Slot {
      double price = 0.0;
      std::int64_t time = kEmpty;
    };
    std::size_t slotOf(double price) const {
      const std::uint64_t bits = price == 0.0 ? 0 : std::bit_cast<std::uint64_t>(price);
      return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> shift_);
    }
    void put(double price, std::int64_t time) {
      for (std::size_t i = slotOf(price);; i = (i + 1) & (slots_.size() - 1)) {
        Slot& s = slots_[i];
        if (s.time == kEmpty) {
          s = Slot{price, time};
          ++size_;
          return;
        }
        if (s.price == price) {
          s.time = time;
          return;
        }
      }
    }
    void grow(std::size_t capacity) {
      std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
      shift_ = 64 - std::countr_zero(capacity);
      size_ = 0;
      for (const Slot& s : old) {
        if (s.time != kEmpty) put(s.price, s.time);
      }
    }
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    int shift_ = 64;
  };
  // One side's committed state.
  struct Side {
    AppendLog<PivotPoint> pivots;
    AppendLog<TrendLine> lines;
    AppendLog<PivotPoint> markers;
    std::array<std::int64_t, 3> lastOfSubType{-1, -1, -1};
    std::optional<double> markerHighest;
    std::optional<double> markerLowest;
    // The open time of the newest pivot recorded at each exact price (NaN prices are never found).
    PriceTimes priceTimes;
  };
  // What the newest candle adds to one side.
  struct Pending {
    PivotPoint pivot;
    std::optional<TrendLine> line;
    bool marker = false;
  };
  struct Published {
    std::shared_ptr<const PivotStructure> structure;
    std::shared_ptr<const PlotDataMap> map;
  };
  // What the map of a structure stands for: its entries are listed from the structure when the map
  // is first read, so a pivot costs the structure and a small map, not a map of five entries.
  struct MapRecord {
    static constexpr std::size_t kEntries = 5;
    std::shared_ptr<const PivotStructure> structure;
    void list(PlotDataMap::Entries& out) const;
    bool sameAs(const MapRecord& o) const { return structure == o.structure; }
  };
  // What the newest candle adds that a structure's views show after the committed items.
  struct Tails {
    PivotPoint highPivot;
    PivotPoint lowPivot;
    TrendLine highLine;
    TrendLine lowLine;
  };
  // A structure that shows what the newest candle adds, holding those items beside its views.
  class TailedStructure;

  static std::optional<Pending> detect(const CircularBuffer<Candle>& window, std::int64_t rightBars,
                                       PivotPointType type, const Side& side, bool timesRise);
  // The pending pivot of a candidate no candle of its window outdoes: `older` is the candle just
  // before it (null when the window has none), `oldestKey` the open time of the window's oldest;
  // `timesRise` when every candle so far opened after the one before. Sets `out` (empty before) to
  // it, or leaves `out` empty when it continues a recorded swing.
  static void classify(const Candle& candidate, const Candle* older, std::int64_t oldestKey, bool timesRise,
                       PivotPointType type, const Side& side, std::optional<Pending>& out);
  // A new candle: what the previous one added becomes committed.
  void commitPending();
  // The newest candle's pending pivots, published when there are any.
  void takePending(std::optional<Pending> high, std::optional<Pending> low, bool isNewCandle);
  // As `takePending` on a new candle whose pivots are already pending.
  void publishNewCandle();
  static void commit(Side& side, const Pending& pending);
  // The side's view with `pending` after its items: `pivot` and `line` are where the structure
  // keeps the pending pivot and line.
  static PivotSide viewOf(const Side& side, const std::optional<Pending>& pending, const PivotPoint* pivot,
                          const TrendLine* line);
  static bool samePending(const std::optional<Pending>& a, const std::optional<Pending>& b);
  Published publish(const Side& highs, const std::optional<Pending>& high, const Side& lows,
                    const std::optional<Pending>& low);
  // In a history pass, a candle before the newest: its pivots go straight into the committed state,
  // published without pending items.
  void commitAtOnce();
  void resetSnapshots();

  PivotBarsConfig config_;
  CircularBuffer<Candle> highWindow_;
  CircularBuffer<Candle> lowWindow_;
  Side highs_;
  Side lows_;
  std::optional<Pending> pendingHigh_;
  std::optional<Pending> pendingLow_;
  // The structure of the committed state alone, and the one last published.
  Published base_;
  Published published_;
  // Where the structures and their maps come from: a history pass makes one of each a pivot.
  DataMapBlocks blocks_;
  // Whether every candle before the newest opened after the one before it, and the open times of
  // the newest two: a live candidate then finds a recorded swing among the side's newest pivots,
  // without a lookup in the prices of the whole history.
  bool riseBeforeNewest_ = true;
  std::int64_t beforeNewestOpen_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t newestOpen_ = std::numeric_limits<std::int64_t>::min();
};

template <typename Each>
void RollingPivotPointCandle::addHistory(const CandlesFeed& feed, Each&& each) {
  clear();
  const auto length = static_cast<std::int64_t>(feed.length());
  if (length == 0) return;
  const auto highSpan = static_cast<std::int64_t>(highWindow_.capacity());
  const auto lowSpan = static_cast<std::int64_t>(lowWindow_.capacity());
  const std::int64_t highRight = config_.rightBarsHigh;
  const std::int64_t lowRight = config_.rightBarsLow;
  // A NaN price never outdoes a candidate: it enters the extremes as a value that never wins.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  rolling_detail::ChunkedExtreme<rolling_detail::Greater> highest(static_cast<std::size_t>(highSpan));
  rolling_detail::ChunkedExtreme<rolling_detail::Less> lowest(static_cast<std::size_t>(lowSpan));
  highs_.priceTimes.reserve(static_cast<std::size_t>(length / highSpan + 1));
  lows_.priceTimes.reserve(static_cast<std::size_t>(length / lowSpan + 1));
  auto candles = feed.readFromOldest(length - 1);
  bool timesRise = true;
  std::int64_t lastOpen = std::numeric_limits<std::int64_t>::min();
  for (std::int64_t index = length - 1; index >= 0; --index) {
    const Candle& candle = candles.next();
    CandlesFeed::readAheadOf(candle);
    const std::int64_t open = openTimeKey(candle);
    riseBeforeNewest_ = timesRise;
    beforeNewestOpen_ = lastOpen;
    newestOpen_ = open;
    timesRise = timesRise && open > lastOpen;
    lastOpen = open;
    const double h = candle.high();
    const double l = candle.low();
    const double top = highest.push(h != h ? -kInf : h);
    const double bottom = lowest.push(l != l ? kInf : l);
    const std::int64_t taken = length - index;
    // Nothing to commit: the candle before went into the committed state at once.
    if (taken >= highSpan) {
      const Candle& c = feed[index + highRight];
      // Nothing strictly higher in the window; a NaN candidate is never outdone.
      if (!(top > c.high())) {
        classify(c, highRight + 1 < highSpan ? &feed[index + highRight + 1] : nullptr,
                 openTimeKey(feed[index + highSpan - 1]), timesRise, PivotPointType::high, highs_, pendingHigh_);
      }
    }
    if (taken >= lowSpan) {
      const Candle& c = feed[index + lowRight];
      if (!(bottom < c.low())) {
        classify(c, lowRight + 1 < lowSpan ? &feed[index + lowRight + 1] : nullptr,
                 openTimeKey(feed[index + lowSpan - 1]), timesRise, PivotPointType::low, lows_, pendingLow_);
      }
    }
    if (index > 0) {
      commitAtOnce();
    } else {
      publishNewCandle();
    }
    each(index);
  }
  // The windows hold the newest candles, as the adds would have left them.
  for (std::int64_t i = std::min(length, highSpan) - 1; i >= 0; --i) highWindow_.addFast(feed[i]);
  for (std::int64_t i = std::min(length, lowSpan) - 1; i >= 0; --i) lowWindow_.addFast(feed[i]);
}

}  // namespace zedevid
