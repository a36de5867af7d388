#pragma once

// The relative strength index in its own pane: the RSI line ("RSI"), its moving average ("SMA
// RSI"), three levels and three fills, and with divergence detection on, regular divergence marks
// between pivots of the RSI curve. A pivot of the RSI at candle c is tested `lookbackRight` candles
// later, once its newer side exists; its marks ("Regular Bullish", "Regular Bearish" and their
// labels) are then written into the stored plots of candle c, and a segment from the previous pivot
// is added to the pane. So those four plots change after their candle on purpose
// (`lookbackConfirmationOffset`); the RSI, its average and every query never read a candle newer
// than the one they answer for.
//
// Pivot sides: "left" is the older side (`lookbackLeft` older candles a pivot must beat), "right"
// the newer side (`lookbackRight`).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/smoothing_switcher.h"
#include "domain/indicators/structure/rolling_pivot_point_value.h"

namespace zedevid {

// A wave of the RSI around its average: `key` is its far (older) end, `value` the crossing candle
// at which the search settled.
struct RsiWave {
  std::int64_t key = 0;
  std::int64_t value = 0;
  bool operator==(const RsiWave&) const = default;
};

// The extreme candle of a wave and the RSI there.
struct RsiWaveExtreme {
  std::int64_t key = 0;
  double value = 0.0;
  bool operator==(const RsiWaveExtreme&) const = default;
};

struct RelativeStrengthIndexParams {
  std::int64_t rsiLength = 14;
  std::int64_t smaLength = 14;
  SmoothType smoothType = SmoothType::sma;
  CandleSource candleSource = CandleSource::close;
  double rsiStrokeWidth = 2.0;
  double smaRsiStrokeWidth = 2.0;
  SharedColor rsiColor{0xFF7E57C2};
  SharedColor smaRsiColor{0xFFFFEB3B};
  bool rsiIsVisible = true;
  bool smaRsiIsVisible = true;
  double rsiUpperBandLevel = 70.0;
  double rsiMiddleBandLevel = 50.0;
  double rsiLowerBandLevel = 30.0;
  SharedColor rsiUpperBandColor{0xFF787B86};
  SharedColor rsiMiddleBandColor{0xFF787B86};
  SharedColor rsiLowerBandColor{0xFF787B86};
  double rsiUpperBandStrokeWidth = 1.0;
  double rsiMiddleBandStrokeWidth = 1.0;
  double rsiLowerBandStrokeWidth = 1.0;
  PlotStyle rsiUpperBandStyle = PlotStyle::line;
  PlotStyle rsiMiddleBandStyle = PlotStyle::line;
  PlotStyle rsiLowerBandStyle = PlotStyle::line;
  bool rsiUpperBandIsVisible = true;
  bool rsiMiddleBandIsVisible = true;
  bool rsiLowerBandIsVisible = true;
  SharedColor rsiBgColor{0x197E57C2};
  SharedColor rsiObColor{0x664CAF50};
  SharedColor rsiOsColor{0x66F44336};
  bool rsiBgFillIsVisible = true;
  bool rsiObFillIsVisible = true;
  bool rsiOsFillIsVisible = true;
  // Off unless an input turns it on (the kind's default inputs do).
  bool calculateDivergence = false;
  std::int64_t lookbackLeft = 5;
  std::int64_t lookbackRight = 5;
  std::int64_t rangeLower = 5;
  std::int64_t rangeUpper = 60;
};

// The calculators of the RSI kind, shared by the copies `copyWith` makes.
struct RsiCalculators {
  explicit RsiCalculators(const RelativeStrengthIndexParams& p);
  RollingRsi rsi;
  SmoothingSwitcher smoothing;
  // Whether the average was fed on the newest bar already, so that a replacement feeds it as one.
  bool smoothingOpened = false;
  RollingPivotPointValue pivots;
};

class RelativeStrengthIndex final
    : public IndicatorKind<RelativeStrengthIndex, RsiCalculators, RelativeStrengthIndexParams> {
 public:
  using Params = RelativeStrengthIndexParams;

  // Built with the parameters above; every input reaches them through its callback.
  static std::unique_ptr<RelativeStrengthIndex> make(std::int64_t id, const std::vector<InputIndicator>& inputs);

  std::vector<std::string> availableCurveNames() const override;
  void resetState() override;
  std::vector<HLine> hlines() const override;
  std::vector<Fill> fills() const override;
  std::span<const PlotSegment> customSegments() const override;
  SegmentsRead customSegmentsSince(std::uint64_t version) const override;
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  // The base replacement, then the pivot answers are forgotten so that later tests read the new
  // values.
  void overrideValueAt(std::int64_t index, const PlotValueOverrides& values) override;
  // Segment positions count from the oldest candle; `count` older candles were prepended.
  void shiftDrawings(std::int64_t count) override;
  std::int64_t lookbackConfirmationOffset() const override;

  // How many divergence segments this thread's calculations have looked at (for the tests).
  static std::uint64_t segmentsVisited();
  bool supportsCustomSegments() const { return settings_.calculateDivergence || liveSegments() != 0; }
  const Params& params() const { return settings_; }

  // ---- Values read from the plot history (0 = newest); absent outside it. ----
  std::optional<double> getRSIValue(std::int64_t index) const;
  std::optional<double> getRSISMAValue(std::int64_t index) const;

  // ---- Crosses of the RSI over its average (strict at both candles). ----
  bool rsiIsCrossedUpSMA(std::int64_t index) const;
  bool rsiIsCrossedDownSMA(std::int64_t index) const;

  // The `waveNumber`-th wave (1 = the one at `fromIndex`) above (`aboveSma`) or below the average,
  // searched from `fromIndex` towards older candles; none when there are fewer such waves.
  std::optional<RsiWave> waveIndexesStartAndEnd(bool aboveSma, std::int64_t fromIndex, std::int64_t waveNumber) const;
  // The highest (`isMax`) or lowest RSI between two indexes (either order, both included; of equal
  // extremes the newer wins); none when no candle between them has an RSI.
  std::optional<RsiWaveExtreme> waveIndexAndMaxMinValue(std::int64_t startIndex, std::int64_t endIndex,
                                                        bool isMax) const;

  // ---- Regular divergences between the current and the previous wave. ----
  bool rsiIsBullishDivergence(const CandlesFeed& feed, std::int64_t index) const;
  bool rsiIsBearishDivergence(const CandlesFeed& feed, std::int64_t index) const;

  // ---- Probable pivots: the RSI at `index` beyond its `lookbackLeft` older neighbours (those the
  // feed holds); the newer side does not exist yet when asked at `index`. ----
  bool isProbablePivotLow(std::int64_t index, const CandlesFeed& feed) const;
  bool isProbablePivotHigh(std::int64_t index, const CandlesFeed& feed) const;
  // A probable pivot against any confirmed pivot of the RSI in the range before it.
  bool rsiIsProbableBullishDivergence(const CandlesFeed& feed, std::int64_t index) const;
  bool rsiIsProbableBearishDivergence(const CandlesFeed& feed, std::int64_t index) const;

  // ---- The most recent regular divergence at or before `index`. ----
  bool lastDivergenceIsBullish(const CandlesFeed& feed, std::int64_t index) const;
  bool lastDivergenceIsBearish(const CandlesFeed& feed, std::int64_t index) const;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  // Row 0 without the divergence marks, row 1 with them.
  PlotList rowPlots(std::uint32_t row) const override;
  // `calculateRow` for new candles in one loop. With divergence detection the marks are written back
  // onto older candles as `calculateRow` writes them; a feed whose candles do not all open at
  // distinct milliseconds goes candle by candle.
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;

  // A divergence segment with its ends as candle numbers counted since the history pass began;
  // its plot is built when the chart reads it (a pass finds one every few dozen candles).
  struct Segment {
    double startPrice = 0.0;
    double endPrice = 0.0;
    DateTime startTime;
    DateTime endTime;
    std::int64_t startSerial = 0;
    std::int64_t endSerial = 0;
    bool bullish = false;
  };

  RelativeStrengthIndex(std::int64_t id, const Params& params);
  // Shares the calculators and the plot history; the segments are copied, the chart's view of
  // them is rebuilt.
  RelativeStrengthIndex(const RelativeStrengthIndex& other);

  static std::vector<InputIndicator> defaultInputs();
  static const Bindings& inputBindings();
  // The shared calculators follow the current settings before a copy takes over.
  void prepareCopy() const;

  void testDivergence(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                      double rsi);
  void addSegment(bool bullish, const CandlesFeed& feed, std::int64_t fromIndex, std::int64_t toIndex,
                  double fromRsi, double toRsi, std::int64_t index);
  // The history pass with divergence detection: as `calculateRow` on each new candle, reading the
  // RSI from the pass's own values; false where it cannot give the same answers.
  bool divergenceRowsPass(const CandlesFeed& feed, RowWriter& rows);
  // The pivot answers of the pass's newest candles, by serial.
  struct PassPivots;
  // The test of one candle of that pass (serial `stored`, with an RSI) whose candidate is a pivot
  // low (`isLow`) or else a pivot high, for a range that starts behind the candidate.
  void divergenceInPass(const CandlesFeed& feed, std::int64_t index, std::int64_t stored, PassPivots& known,
                        bool isLow);
  // A divergence of that pass against the pivot of serial `previous`: its segment, and its marks
  // kept for when the block's rows are in.
  void divergenceFound(const CandlesFeed& feed, std::int64_t index, std::int64_t stored, std::int64_t previous,
                       double before, double h, bool isLow, PassPivots& known);
  // The marks the pass found, once its rows are in (`newest`: the serial of the newest candle).
  static void writePassMarks(PlotHistory& history, PassPivots& known, std::int64_t newest);
  bool isProbablePivot(std::int64_t index, const CandlesFeed& feed, bool low) const;
  bool probableDivergence(const CandlesFeed& feed, std::int64_t index, bool bullish) const;
  bool regularDivergence(const CandlesFeed& feed, std::int64_t index, bool bullish) const;

  // Segments by the order of their ends; the first `segmentsGone_` ended before the oldest candle.
  std::vector<Segment> segments_;
  std::size_t segmentsGone_ = 0;
  std::size_t liveSegments() const { return segments_.size() - segmentsGone_; }
  // Serial number of the newest candle calculated (the oldest of the history pass is 0) and of the
  // oldest candle of the feed at that time; positions from the oldest follow from the two.
  std::int64_t newestSerial_ = -1;
  std::int64_t oldestSerial_ = 0;
  // Segments as the chart reads them; the first `exposedValid_` are current, the others are built
  // again on the next read (all of them when the oldest candle changes).
  mutable std::vector<PlotSegment> exposed_;
  mutable std::size_t exposedValid_ = 0;
  // Each rebuild of `exposed_` takes a number no other list has; the one before it kept the first
  // `keptFromPrevious_` segments of the list numbered `previousVersion_`. 0: not read yet.
  mutable std::uint64_t exposedVersion_ = 0;
  mutable std::uint64_t previousVersion_ = 0;
  mutable std::size_t keptFromPrevious_ = 0;
  // The previous pivot found for the newest candidate, as a distance from it: the ticks of a candle
  // test the same candidate, and the candles that search reads are all older than the forming one.
  struct PreviousPivot {
    bool valid = false;
    bool low = false;
    std::int64_t newestSerial = 0;
    std::int64_t oldestSerial = 0;
    std::optional<std::int64_t> distance;
  };
  PreviousPivot previousPivot_;
  // The newest candidate as its candle's first tick found it: its RSI, whether it beats its
  // neighbours other than the newest candle (as a low, as a high), and its stored marks.
  struct TickPivot {
    bool valid = false;
    std::int64_t newestSerial = 0;
    std::int64_t oldestSerial = 0;
    std::optional<double> candidate;
    bool lowBeats = false;
    bool highBeats = false;
    bool marksKnown = false;
    // As the history's bits (`PlotHistory::bitsOf`).
    std::array<std::uint64_t, 4> marks{};
  };
  TickPivot tickPivot_;
  // The RSI's curve and the mark curves by title, found once per history and curves added: a new
  // candle reads them on every candidate.
  struct CurveIds {
    std::uint64_t history = 0;
    std::size_t added = 0;
    PlotHistory::CurveId rsi = PlotHistory::kNoCurve;
    // kNoCurve where the title is not one curve's alone: that mark is searched in the list.
    std::array<PlotHistory::CurveId, 4> marks{};
  };
  CurveIds curveIds_;
  const CurveIds& curveIdsOf(const PlotHistory& history);
};

}  // namespace zedevid
