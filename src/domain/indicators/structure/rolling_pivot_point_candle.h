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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "domain/candles/candle.h"
#include "domain/candles/circular_buffer.h"
#include "domain/indicators/plot.h"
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
  // One side's committed state.
  struct Side {
    AppendLog<PivotPoint> pivots;
    AppendLog<TrendLine> lines;
    AppendLog<PivotPoint> markers;
    std::array<std::int64_t, 3> lastOfSubType{-1, -1, -1};
    std::optional<double> markerHighest;
    std::optional<double> markerLowest;
    // The open time of the newest pivot recorded at each exact price (NaN prices are never found).
    std::unordered_map<double, std::int64_t> priceTimes;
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

  static std::optional<Pending> detect(const CircularBuffer<Candle>& window, std::int64_t rightBars,
                                       PivotPointType type, const Side& side);
  static void commit(Side& side, const Pending& pending);
  static PivotSide viewOf(const Side& side, const std::optional<Pending>& pending);
  static bool samePending(const std::optional<Pending>& a, const std::optional<Pending>& b);
  static Published publish(const Side& highs, const std::optional<Pending>& high, const Side& lows,
                           const std::optional<Pending>& low);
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
};

}  // namespace zedevid
