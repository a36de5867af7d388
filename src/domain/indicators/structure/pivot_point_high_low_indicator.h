#pragma once

// Swing highs and lows over the price chart, with the market-structure questions that strategy
// conditions ask about them. Every candle's first plot ("pivotHigh") carries in its data map the
// structure known once that candle was processed: "pivotsList", "openTimeLows", "openTimeHighs",
// "trendLines" and "equalHighsLows" (see pivot_structure.h for their views). The queries read only
// that map at the asked candle and the candles of the given feed at that index and the one before,
// so an answer at candle i never depends on a newer candle.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/row_column.h"
#include "domain/indicators/structure/pivot_point.h"
#include "domain/indicators/structure/pivot_structure.h"
#include "domain/indicators/structure/rolling_pivot_point_candle.h"

namespace zedevid {

struct PivotPointHighLowParams {
  PivotBarsConfig bars;
  SharedColor textColorH{0xFF000000};
  SharedColor labelColorH{0xFFFFFFFF};
  SharedColor textColorL{0xFF000000};
  SharedColor labelColorL{0xFFFFFFFF};
};

class PivotPointHighLowIndicator final
    : public IndicatorKind<PivotPointHighLowIndicator, RollingPivotPointCandle, PivotPointHighLowParams> {
 public:
  using Params = PivotPointHighLowParams;

  // Takes the four bar counts from `inputs` by exact title (a later input of a title wins; a value
  // that is not a number fails with a `TypeError`), then applies `inputs` through the inputs.
  static std::unique_ptr<PivotPointHighLowIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs,
                                                          bool isVisible = true);

  std::vector<std::string> availableCurveNames() const override { return {"pivotHigh", "pivotLow"}; }
  void resetState() override;
  const Params& params() const { return settings_; }

  // A pivot is found this many candles after its own.
  std::int64_t lookbackConfirmationOffset() const override;

  // The lines and markers of a pivot list (ascending by open time), recomputed from scratch: what
  // the detector keeps incrementally.
  static std::vector<TrendLine> calculateTrendLine(std::span<const PivotPoint> pivots);
  static std::vector<EqualHighsLows> calculateEqualHighsLows(std::span<const PivotPoint> pivots);

  // ---- The data map at a candle; null when there is no history or no map. An index outside the
  // history fails with the history's `IndexError`. ----
  const PlotDataMap* dataAt(std::int64_t index) const;
  const PivotPointList* pivotsAt(std::int64_t index) const;
  const TrendLineList* trendLinesAt(std::int64_t index) const;
  const EqualHighsLowsList* equalHighsLowsAt(std::int64_t index) const;

  // ---- Closes against the last pivot of a class (close of candle i; prevClose of candle i + 1,
  // read only when the first comparison holds). ----
  bool breakOfStructureBullish(const CandlesFeed& feed, std::int64_t index) const;
  bool breakOfStructureBearish(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsAboveLastHighAndPrevNo(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsBelowLastLowAndPrevNo(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsAboveLastLowerHighAndPrevNo(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsAboveLastLowerHigh(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsBelowLastLowerHigh(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsAboveLastHigherHighAndPrevNo(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsAboveLastHigherHigh(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsBelowLastLowerLowAndPrevNo(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsBelowLastLowerLow(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsBelowLastHigherLowAndPrevNo(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsBelowLastHigherLow(const CandlesFeed& feed, std::int64_t index) const;
  bool closeIsAboveLastHigherLow(const CandlesFeed& feed, std::int64_t index) const;
  // Only when the last pivot high is a lower high (the last pivot low a higher low).
  bool changeOfCharacterBullish(const CandlesFeed& feed, std::int64_t index) const;
  bool changeOfCharacterBearish(const CandlesFeed& feed, std::int64_t index) const;

  // ---- The last pivot against a price or a candle. ----
  bool lastPivotLowIsGreaterThanPrice(std::int64_t index, double price) const;
  bool lastPivotLowIsLessThanPrice(std::int64_t index, double price) const;
  bool lastPivotHighIsLessThanPrice(std::int64_t index, double price) const;
  bool lastPivotHighIsGreaterThanPrice(std::int64_t index, double price) const;
  bool lastPivotLowContainsPartiallyCandle(const Candle& candle, std::int64_t index) const;
  bool lastPivotHighContainsPartiallyCandle(const Candle& candle, std::int64_t index) const;
  bool lastPivotHighBelowPriceContainsPartiallyCandle(const Candle& candle, std::int64_t index) const;
  bool lastPivotLowAbovePriceContainsPartiallyCandle(const Candle& candle, std::int64_t index) const;

  // ---- Class and order of the last pivots. ----
  bool lastPivotHighIsHigherHigh(std::int64_t index) const;
  bool lastPivotHighIsLowerHigh(std::int64_t index) const;
  bool lastPivotHighIsNewHigh(std::int64_t index) const;
  bool lastPivotLowIsHigherLow(std::int64_t index) const;
  bool lastPivotLowIsLowerLow(std::int64_t index) const;
  bool lastPivotLowIsNewLow(std::int64_t index) const;
  bool lastPivotPointIsHigh(std::int64_t index) const;
  bool lastPivotPointIsLow(std::int64_t index) const;

  // ---- Trend lines (line price at candle i's open time). ----
  bool priceIsAboveTrendLineFromHighToHigh(const CandlesFeed& feed, std::int64_t index) const;
  bool priceIsBelowTrendLineFromHighToHigh(const CandlesFeed& feed, std::int64_t index) const;
  bool priceIsAboveTrendLineFromLowToLow(const CandlesFeed& feed, std::int64_t index) const;
  bool priceIsBelowTrendLineFromLowToLow(const CandlesFeed& feed, std::int64_t index) const;
  bool lastTrendLineFromHighToHighIsPositive(std::int64_t index) const;
  bool lastTrendLineFromHighToHighIsNegative(std::int64_t index) const;
  bool lastTrendLineFromLowToLowIsPositive(std::int64_t index) const;
  bool lastTrendLineFromLowToLowIsNegative(std::int64_t index) const;
  // The lines of candle i were built by candle i's calculation, at its open time.
  bool lastTrendLineFromHighToHighCreatedLessThanXMinutesAgo(const CandlesFeed& feed, std::int64_t index,
                                                             std::int64_t minutes) const;
  bool lastTrendLineFromLowToLowCreatedLessThanXMinutesAgo(const CandlesFeed& feed, std::int64_t index,
                                                           std::int64_t minutes) const;

  // ---- Closes against the extremes of the equal highs and lows. ----
  bool priceIsAboveEqualHighsTheHighestPrice(const CandlesFeed& feed, std::int64_t index) const;
  bool priceIsBelowEqualHighsTheLowestPrice(const CandlesFeed& feed, std::int64_t index) const;
  bool priceIsAboveEqualLowsTheHighestPrice(const CandlesFeed& feed, std::int64_t index) const;
  bool priceIsBelowEqualLowsTheLowestPrice(const CandlesFeed& feed, std::int64_t index) const;

  // ---- Crosses through any equal high or low (up: close > P and prevClose < P). ----
  bool priceReboundUpOnAPreviousHighNotRespected(const CandlesFeed& feed, std::int64_t index) const;
  bool priceReboundDownOnAPreviousLowNotRespected(const CandlesFeed& feed, std::int64_t index) const;
  bool priceReboundUpOnAPreviousLow(const CandlesFeed& feed, std::int64_t index) const;
  bool priceReboundDownOnAPreviousHigh(const CandlesFeed& feed, std::int64_t index) const;
  bool priceReboundDownOnAPreviousLow(const CandlesFeed& feed, std::int64_t index) const;
  bool priceReboundUpOnAPreviousHigh(const CandlesFeed& feed, std::int64_t index) const;

  // ---- The last equal high or low. ----
  bool lastEqualHighPriceReboundUp(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualHighPriceReboundDown(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualLowPriceReboundUp(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualLowPriceReboundDown(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualHighContainCandleClose(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualLowContainCandleClose(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualHighContainsCandleUpperWick(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualHighContainsCandleLowerWick(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualLowContainsCandleLowerWick(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualLowContainsCandleUpperWick(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualHighCandleCloseIsBelow(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualHighCandleCloseIsAbove(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualLowCandleCloseIsAbove(const CandlesFeed& feed, std::int64_t index) const;
  bool lastEqualLowCandleCloseIsBelow(const CandlesFeed& feed, std::int64_t index) const;

  // ---- Open times and pivot lookup. ----
  // Empty views when the map is missing.
  PivotOpenTimes getOpenTimeOfPivotHighs(std::int64_t index) const;
  PivotOpenTimes getOpenTimeOfPivotLows(std::int64_t index) const;
  std::optional<PivotPoint> getPivotPointAtOpenTime(std::int64_t index, std::int64_t openTimeMs) const;

  // The last pivot low (high) against candle i's low (high), and a double stored under "adx" in
  // the data map above x. Nothing here stores an "adx" value, so these answer false until a
  // source of it exists.
  bool priceReachedLastPivotLowAdxIsAboveX(const CandlesFeed& feed, std::int64_t index, double x) const;
  bool priceReachedLastPivotHighAdxIsAboveX(const CandlesFeed& feed, std::int64_t index, double x) const;

 protected:
  // One row: "pivotHigh" with the candle's data map, "pivotLow".
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  std::uint32_t rowDataPerCandle(std::uint32_t) const override { return 1; }
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  PivotPointHighLowIndicator(std::int64_t id, bool isVisible, const Params& params);
  PivotPointHighLowIndicator(const PivotPointHighLowIndicator&) = default;
  static std::vector<InputIndicator> defaultInputs();
  static const Bindings& inputBindings();
  // A copy has the same parameters and plot history, with a new, empty detector set to the counts
  // of the source's inputs.
  void adoptAsCopy(const PivotPointHighLowIndicator& source);

  const PivotPoint* lastPivot(std::int64_t index, PivotPointType type) const;
  const PivotPoint* lastOf(std::int64_t index, PivotPointSubType subType) const;
  const TrendLine* lastLine(std::int64_t index, TrendLineType type) const;
  const PivotPoint* lastMarker(std::int64_t index, EqualHighsLowsType type) const;
  template <typename T>
  const T* entryAt(std::int64_t index, std::string_view key) const;
  // The newest candle's row from the detector's current structure.
  void rowOfCurrent(RowValues& out);

  // Each candle's pivot list (its map's own object), for the queries; the last map looked into
  // while calculating, which a run of candles shares.
  RowColumn<const PivotPointList*> pivotLists_;
  std::shared_ptr<const PlotDataMap> listedMap_;
  const PivotPointList* listed_ = nullptr;
};

}  // namespace zedevid
