#pragma once

// The base of every indicator kind. A kind supplies the calculation that turns one candle into a list
// of plots, or, when its candles are one of a few fixed lists, into the values of one of its rows; the
// base runs it over a whole feed (the history pass), keeps the plot history current as live candles
// change, applies the style inputs (to a row once, not per candle), and answers lookups by plot title
// and candle index.
// One thread at a time: the window's event loop, or a worker that owns a deep clone.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/candles/circular_buffer.h"
#include "domain/candles/resolution.h"
#include "domain/indicators/plot.h"
#include "domain/indicators/plot_history.h"
#include "domain/indicators/style_overrides.h"
#include "domain/models/indicators/indicator_name.h"
#include "domain/models/indicators/input_indicator.h"

namespace zedevid {

// Plot values computed elsewhere, by plot title; an absent value clears the plot's value.
using PlotValueOverrides = std::map<std::string, std::optional<double>, std::less<>>;

class Indicator {
 public:
  // Candles beyond the feed's length that the history holds without reallocating.
  static constexpr std::size_t kHistoryHeadroom = 100;

  // Out of line: every kind's source would otherwise emit the destructor of every member again.
  virtual ~Indicator();
  Indicator& operator=(const Indicator&) = delete;

  // Builds a kind and initialises its inputs from `savedInputs`; inputs read the kind's fields, so
  // this runs only once the whole object exists.
  template <typename K, typename... Args>
  static std::unique_ptr<K> create(const std::vector<InputIndicator>& savedInputs, Args&&... args) {
    std::unique_ptr<K> k(new K(std::forward<Args>(args)...));
    k->initInputsIndicators(savedInputs);
    return k;
  }

  std::int64_t id() const { return id_; }
  bool isVisible() const { return isVisible_; }
  void setVisible(bool visible) { isVisible_ = visible; }
  IndicatorPosition position() const { return position_; }
  IndicatorName name() const { return name_; }
  std::optional<double> crossSize() const { return crossSize_; }
  std::optional<double> circleSize() const { return circleSize_; }
  const std::optional<Resolution>& timeframe() const { return timeframe_; }
  void setTimeframe(std::optional<Resolution> timeframe) { timeframe_ = timeframe; }
  void setPrecision(std::optional<int> precision) { precision_ = precision; }

  // Same kind, position and name, the same calculation, the same plot history object and equal
  // marker sizes; id, visibility and inputs take no part. The calculation is the instance's own, so
  // in practice an indicator equals only itself: every construction and every copy is a new one.
  bool operator==(const Indicator& other) const;
  // Combines the position, the name, the calculation and the marker sizes.
  std::size_t hash() const;

  // Non-owning; the handler owns the feeds and keeps them alive while the indicator uses them.
  const CandlesFeed* baseFeed() const { return baseFeed_; }
  void setBaseFeed(const CandlesFeed* feed);
  const CandlesFeed* feed() const { return feed_; }
  void setFeed(const CandlesFeed* feed);

  // Shared with the copies `copyWith` makes; absent before the first history pass.
  const std::shared_ptr<PlotHistory>& curvesDataByIndex() const { return history_; }

  const std::vector<InputIndicator>& inputs() const { return inputs_; }
  // For the settings dialogs: values change through `InputIndicator::updateValue`.
  std::vector<InputIndicator>& inputs() { return inputs_; }
  InputIndicator* findInput(std::string_view title);

  // ---- Operations a kind supplies ----

  // The kind's inputs with the instance's current values, each `onChanged` bound to this instance.
  virtual std::vector<InputIndicator> createDefaultInputs() = 0;
  // Same id, visibility, parameters and plot history object; the current inputs are applied to the
  // copy as saved inputs. The copy takes the source's place on the same thread.
  virtual std::unique_ptr<Indicator> copyWith() const = 0;
  // A copy that shares nothing mutable with this one (its own calculators, inputs bound to it and a
  // copy of the history), for another thread. It has no feeds until its new owner sets them.
  virtual std::unique_ptr<Indicator> deepClone() const = 0;
  virtual std::vector<std::string> availableCurveNames() const = 0;

  // ---- Operations a kind may replace (overrides call the base where it does work) ----

  virtual std::vector<std::string> styleCurveNames() const { return availableCurveNames(); }
  // Empties the styled level and fill caches; kinds also clear their calculators.
  virtual void resetState();
  virtual std::vector<HLine> hlines() const { return {}; }
  virtual std::vector<Fill> fills() const { return {}; }
  virtual std::vector<PlotBox> customBoxes() const { return {}; }
  virtual std::span<const PlotSegment> customSegments() const { return {}; }
  // The segments with how many of the leading ones are, unchanged, those of the read that gave
  // `version` (0: none known), and the version of this read: a kind that rebuilds its list only past
  // a point lets a reader redo only the rest.
  struct SegmentsRead {
    std::span<const PlotSegment> segments;
    std::size_t kept = 0;
    std::uint64_t version = 0;
  };
  virtual SegmentsRead customSegmentsSince(std::uint64_t /*version*/) const { return {customSegments(), 0, 0}; }
  // Green for "upper", "up", "long", "buy"; else red for "lower", "down", "short", "sell"; else white.
  virtual SharedColor getDefaultCurveColor(std::string_view curveName) const;
  virtual PlotStyle getDefaultCurveStyle(std::string_view) const { return PlotStyle::line; }
  // The width a kind draws a curve with; the width input added for the curve starts there, so that
  // the style pass does not narrow a line the kind draws wider.
  virtual double getDefaultCurveStrokeWidth(std::string_view) const { return 1.0; }
  virtual bool isColorOverridden(std::string_view) const { return true; }
  virtual std::int64_t getOffsetForCurve(std::string_view) const { return 0; }
  // Maps alias names to plot titles; the result must refer to `name` or to static text.
  virtual std::string_view resolvePlotName(std::string_view name) const { return name; }
  virtual std::string translateInputTitle(const std::string& title) const { return title; }
  virtual std::optional<std::string> translateInputGroup(const std::optional<std::string>& group) const {
    return group;
  }
  virtual InputValue migrateInputValue(const std::string&, const InputValue& value) const { return value; }
  virtual std::string_view valueSuffix() const { return {}; }
  // How many newer candles a kind needs before what it marks on a candle is final (pivots and
  // divergences are confirmed late); the chart keeps the largest of its indicators'.
  virtual std::int64_t lookbackConfirmationOffset() const { return 0; }
  virtual int precision() const { return precision_.value_or(2); }

  // Builds the inputs (defaults, then the injected style inputs) and applies the saved values by
  // title; unknown or unusable saved inputs are logged and skipped. Runs once per instance.
  virtual void initInputsIndicators(const std::vector<InputIndicator>& savedInputs);
  // The history pass: resets the state and computes every candle of `feed`, oldest first.
  virtual void initCurvesData(const CandlesFeed& feed);
  // The live update for one change of `feed`; needs a prior history pass.
  virtual void replaceOrUpdateLastCandle(const CandlesFeed& feed, FeedChangeType change);
  // Replaces the values of the titled lines, shapes and dots at one candle.
  virtual void overrideValueAt(std::int64_t index, const PlotValueOverrides& values);
  // Moves the drawings after `count` older candles were inserted at the old end of the feed.
  virtual void shiftDrawings(std::int64_t count);
  virtual void dispose();
  // Builds the rows again on their next use (their plots follow settings an input just changed).
  void invalidateRows() { rowIds_.clear(); }
  // How many candles this thread has calculated as whole plot lists rather than as rows; the tests
  // read it to hold every kind to the row path.
  static std::uint64_t listEvaluations();

  // ---- Lookups (never fail on missing data: they answer nothing) ----

  // The plot titled `name` (after `resolvePlotName`) at candle `index`, newest first; also the
  // styled fills and, as an invisible line, the styled levels. Valid until the indicator changes.
  const Plot* findPlot(std::string_view name, std::int64_t index) const;
  // As `findPlot`, of kind T; a plot of another kind under that title is a programming error
  // (`TypeError`).
  template <typename T = Plot>
  std::optional<T> getPlotByName(std::string_view name, std::int64_t index) const {
    const Plot* p = findPlot(name, index);
    if (p == nullptr) return std::nullopt;
    if constexpr (std::is_same_v<T, Plot>) {
      return *p;
    } else {
      return p->get<T>();
    }
  }
  std::optional<double> getValue(std::int64_t index, std::string_view name) const;
  // As `getValue`, as the value stood when candle `asOfIndex` was the newest: a value that a newer
  // candle wrote back onto candle `index` is seen only from that newer candle on, so a replay reads
  // what live read at each bar.
  std::optional<double> getValueAsOf(std::int64_t index, std::string_view name, std::int64_t asOfIndex) const;
  // The data of the titled plot at candle `index` (lines and shapes), without rebuilding the plot;
  // null when there is none. Valid until the indicator changes.
  const PlotData* findData(std::string_view name, std::int64_t index) const;
  // Where that data is a record the history keeps as words (record_data_map.h), its words, read
  // without making its map; null otherwise.
  const std::uint64_t* findRecordWords(std::string_view name, std::int64_t index) const;
  // Whether candle `index` has a plot of that title in its list (levels and fills not included).
  bool hasPlot(std::string_view name, std::int64_t index) const;
  // The history's curve for a name (after `resolvePlotName`), for readers that look the same name
  // up on every candle; kNoCurve when the history has none. Valid while `curvesDataByIndex` is the
  // same object.
  PlotHistory::CurveId curveIdOf(std::string_view name) const;
  // A hint that the plots of candle `index` are read soon; the columns are read in order, so the
  // processor's own prefetching is enough and this does nothing.
  void prefetchPlots(std::int64_t) const {}
  static bool isValidCurveData(const Plot* plot) { return plot != nullptr && plot->value().has_value(); }
  // Position of the titled plot in the newest candle's plot list.
  std::optional<std::size_t> findPlotIndex(std::string_view name) const;

  // Maps an index of `baseFeed` to the index of `feed` whose candle opened last at or before it
  // (-1 when none did); with `confirmedOnly`, the last candle of `feed` that had closed by then.
  // The cache notices by itself when either feed's indexes have shifted.
  std::int64_t getMappedIndex(std::int64_t index, bool confirmedOnly = false) const;
  void invalidateMappedIndexCache() const;

  // Levels and fills with the style inputs applied; cached until the inputs are rebuilt or a
  // history pass starts.
  const std::vector<HLine>& styledHlines() const;
  const std::vector<Fill>& styledFills() const;

 protected:
  Indicator(IndicatorName name, IndicatorPosition position, std::int64_t id, bool isVisible,
            std::shared_ptr<PlotHistory> history = nullptr, std::optional<double> crossSize = std::nullopt,
            std::optional<double> circleSize = std::nullopt);
  // For copies: same id, visibility, timeframe, feeds and plot history object; no inputs yet and
  // empty caches. `copyWith` and `deepClone` complete the copy.
  Indicator(const Indicator& other);
  // The sizes of the crosses and circles a kind draws, for the chart.
  void setMarkerSizes(std::optional<double> crossSize, std::optional<double> circleSize) {
    crossSize_ = crossSize;
    circleSize_ = circleSize;
  }

  // The kind's calculation for candle `index` of `feed`. `isNewCandle` is true when the candle is
  // new to the calculation (every candle of a history pass, each appended candle) and false when
  // the newest candle changed in place. `history` holds the results before this candle, aligned
  // with the feed at the newest ends (history index h is feed index h + feed length - history
  // length); a kind may correct older entries through it.
  // A kind whose candles are rows writes them through `calculateRow` instead; the default builds
  // the list from the row.
  virtual PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history);

  // One candle of a kind that draws rows: which of its rows, and a value per plot of that row in its
  // order (absent where not set).
 public:
  class RowValues {
   public:
    static constexpr std::size_t kMaxPlots = 16;
    RowValues() { bits_.fill(PlotHistory::bitsOf(std::nullopt)); }
    void use(std::uint32_t row) { row_ = row; }
    void setAt(std::size_t position, const std::optional<double>& value) {
      bits_.at(position) = PlotHistory::bitsOf(value);
    }
    // A present value; a per-candle path that sets values one by one passes no optionals through
    // the stack.
    void setValue(std::size_t position, double value) { bits_.at(position) = PlotHistory::bitsOf(value); }
    // Row `row` with its values from position 0 on, as `PlotHistory::bitsOf` gives them.
    template <std::size_t N>
    void setBits(std::uint32_t row, const std::array<std::uint64_t, N>& values) {
      static_assert(N <= kMaxPlots);
      row_ = row;
      std::copy(values.begin(), values.end(), bits_.begin());
    }
    // Row `row` with its values from position 0 on.
    void set(std::uint32_t row, std::initializer_list<std::optional<double>> values) {
      row_ = row;
      std::size_t i = 0;
      for (const std::optional<double>& v : values) setAt(i++, v);
    }
    // The data of the row's `i`-th plot among those that take theirs from each candle (see
    // `rowDataPerCandle`).
    static constexpr std::size_t kMaxData = 2;
    void setData(std::size_t i, PlotData data) { data_.at(i) = std::move(data); }
    // The colour of the row's plot at `position` where the row colours it per candle (see
    // `rowColourPerCandle`).
    void setColour(std::size_t position, SharedColor colour) { colours_[position] = colour; }
    const SharedColor* colours() const { return colours_.data(); }
    std::uint32_t row() const { return row_; }
    std::span<const std::uint64_t> bits(std::size_t count) const { return std::span(bits_).first(count); }
    std::span<PlotData> data(std::size_t count) { return std::span(data_).first(std::min(count, kMaxData)); }

   private:
    std::uint32_t row_ = 0;
    std::array<std::uint64_t, kMaxPlots> bits_;
    std::array<PlotData, kMaxData> data_;
    std::array<SharedColor, kMaxPlots> colours_{};
  };

 protected:
  // The calculation of a kind whose every candle is one of a few fixed lists (its rows, see
  // `rowPlots`): works as `calculate` and fills `out` instead of building a list, so the candle is
  // written into the history as values only. The default answers false: the kind calculates lists.
  virtual bool calculateRow(std::int64_t, bool, const CandlesFeed&, PlotHistory&, RowValues&) { return false; }
  // Row `row` of the kind: the list `calculateRow` stands for, values aside, before the style pass.
  // It may follow the settings: the rows are built again after an input changes.
  virtual PlotList rowPlots(std::uint32_t) const { return {}; }
  // The positions (bit i for position i) of the row's plots whose data differs from candle to
  // candle (a number on every candle): `calculateRow` gives it through `RowValues::setData`.
  virtual std::uint32_t rowDataPerCandle(std::uint32_t) const { return 0; }
  // The positions (bit i for position i) of the row's lines, shapes and dots whose colour follows
  // each candle (a line coloured by its trend): `calculateRow` gives it through
  // `RowValues::setColour`, so the row does not change with the colour. A colour the style inputs
  // override stays the input's.
  virtual std::uint32_t rowColourPerCandle(std::uint32_t) const { return 0; }

  // Appends the candles of a history pass, oldest first, as rows with their values (one per plot of
  // the row, in its order, as `PlotHistory::bitsOf` gives them).
  class RowWriter {
   public:
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    // `data`: as `RowValues::setData` gives it, moved from.
    void add(std::uint32_t row, std::span<const std::uint64_t> values, std::span<PlotData> data = {}) {
      // The first rows of a kind, once their curves have columns, go straight into them.
      if (row < kShortcuts) {
        if (data.empty() ? history_.appendThrough(shortcuts_[row], values.data())
                         : history_.appendThrough(shortcuts_[row], values.data(), data)) {
          return;
        }
      }
      addSlow(row, values, data);
    }
    // As `add` with data the row's candles share with the ones before (a map of a few shapes): it is
    // copied only where the history keeps a new entry of it.
    void addSharing(std::uint32_t row, std::span<const std::uint64_t> values, std::span<const PlotData> data) {
      if (row < kShortcuts && history_.appendThroughSharing(shortcuts_[row], values.data(), data)) return;
      std::array<PlotData, RowValues::kMaxData> own;
      const std::size_t n = std::min(data.size(), own.size());
      std::copy_n(data.begin(), n, own.begin());
      addSlow(row, values, std::span<PlotData>(own).first(n));
    }
    // As `add` for a row that colours its plots per candle (`rowColourPerCandle`): `colours` by
    // position, as `RowValues::setColour` gives them.
    void addColoured(std::uint32_t row, std::span<const std::uint64_t> values, const SharedColor* colours);
    // As `addColoured` of `count` candles one after the other, candle i of row rowOf[i] (below 16)
    // with its values at values + i * valueStride and its colours at colours + i * colourStride.
    void addColouredBlock(const std::uint8_t* rowOf, std::size_t count, const std::uint64_t* values,
                          std::size_t valueStride, const SharedColor* colours, std::size_t colourStride);
    // The history written, for a kind that declares families of numbered curves in it.
    PlotHistory& history() { return history_; }

    // `count` candles of row `row` in one call, as `add` would take them one after the other:
    // `cells[c]` holds the value of the row's plot c on each of them (null: absent on all). For the
    // passes that work out a block of candles before writing it.
    void addRun(std::uint32_t row, std::size_t count, std::span<const std::uint64_t* const> cells);
    // As `addRun` for candles that all carry `data` in the row's plots that take theirs from each
    // candle (one per such plot).
    void addRun(std::uint32_t row, std::size_t count, std::span<const std::uint64_t* const> cells,
                std::span<const PlotData> data);
    // As `addRun` for a row whose one plot takes its data from each candle as a record of `format`
    // (record_data_map.h, kept as words): `records` holds the candles' records one after the other,
    // the format's words each.
    void addRecordRun(std::uint32_t row, std::size_t count, std::span<const std::uint64_t* const> cells,
                      const PlotDataMap::Format& format, const std::uint64_t* records);
    // As `addRun` for `count` candles whose rows change from one to the next: candle i is of row
    // rowOf[i]. For the kinds whose rows differ only in a colour that follows each candle.
    void addRows(const std::uint8_t* rowOf, std::size_t count, std::span<const std::uint64_t* const> cells);

   private:
    friend class Indicator;
    static constexpr std::uint32_t kShortcuts = 8;
    RowWriter(Indicator& kind, PlotHistory& history) : kind_(kind), history_(history) {
      if (kind_.rowsHistory_ != &history_) {
        kind_.rowIds_.clear();
        kind_.rowsHistory_ = &history_;
      }
    }
    void addSlow(std::uint32_t row, std::span<const std::uint64_t> values, std::span<PlotData> data);
    // As `add` of a row whose id the caller has found: through its shortcut where that holds.
    void addFound(std::uint32_t row, PlotHistory::RowId id, std::span<const std::uint64_t> values,
                  std::span<PlotData> data);
    // The candle through the row's plan, and the row's shortcut made once per change of the columns.
    void addPlanned(std::uint32_t row, PlotHistory::RowId id, std::span<const std::uint64_t> values,
                    std::span<PlotData> data);
    Indicator& kind_;
    PlotHistory& history_;
    std::array<PlotHistory::RowShortcut, kShortcuts> shortcuts_{};
  };
  // The rows of a pass gathered into runs of one row, each written in one `addRun`: for a pass whose
  // row changes seldom. `flush` writes what is held; the pass calls it before it returns.
  template <std::size_t Plots, std::size_t Block = 256>
  class RowRuns {
   public:
    explicit RowRuns(RowWriter& rows) : rows_(rows) {}
    void add(std::uint32_t row, const std::array<std::uint64_t, Plots>& values) {
      if (row != row_ || held_ == Block) {
        flush();
        row_ = row;
      }
      for (std::size_t k = 0; k < Plots; ++k) cells_[k][held_] = values[k];
      ++held_;
    }
    void flush() {
      if (held_ == 0) return;
      std::array<const std::uint64_t*, Plots> cells;
      for (std::size_t k = 0; k < Plots; ++k) cells[k] = cells_[k].data();
      rows_.addRun(row_, held_, cells);
      held_ = 0;
    }

   private:
    RowWriter& rows_;
    std::uint32_t row_ = 0;
    std::size_t held_ = 0;
    std::array<std::array<std::uint64_t, Block>, Plots> cells_;
  };
  // The rows of a pass gathered into blocks, each written in one `addRows` whatever its candles'
  // rows: for a pass whose rows differ only in their colours. `flush` writes what is held; the pass
  // calls it before it returns.
  template <std::size_t Plots, std::size_t Block = 256>
  class RowBlocks {
   public:
    explicit RowBlocks(RowWriter& rows) : rows_(rows) {}
    void add(std::uint32_t row, const std::array<std::uint64_t, Plots>& values) {
      rowOf_[held_] = static_cast<std::uint8_t>(row);
      for (std::size_t k = 0; k < Plots; ++k) cells_[k][held_] = values[k];
      if (++held_ == Block) flush();
    }
    void flush() {
      if (held_ == 0) return;
      std::array<const std::uint64_t*, Plots> cells;
      for (std::size_t k = 0; k < Plots; ++k) cells[k] = cells_[k].data();
      rows_.addRows(rowOf_.data(), held_, cells);
      held_ = 0;
    }

   private:
    RowWriter& rows_;
    std::size_t held_ = 0;
    std::array<std::uint8_t, Block> rowOf_;
    std::array<std::array<std::uint64_t, Block>, Plots> cells_;
  };
  // As `RowRuns` for a row with one plot that takes its data from each candle, where runs of
  // candles share the data (a structure that changes now and then): a run is written with its data
  // once, and a candle of the run holds the data without a copy of its own.
  template <std::size_t Plots, std::size_t Block = 256>
  class DataRowRuns {
   public:
    explicit DataRowRuns(RowWriter& rows) : rows_(rows) {}
    // `data` is compared with the run's (`PlotData::isSameAs`) and copied only when it starts one.
    void add(std::uint32_t row, const std::array<std::uint64_t, Plots>& values, const PlotData& data) {
      if (row != row_ || held_ == Block || !data.isSameAs(data_[0])) {
        flush();
        row_ = row;
        data_[0] = data;
      }
      for (std::size_t k = 0; k < Plots; ++k) cells_[k][held_] = values[k];
      ++held_;
    }
    // As `add` after one, of the row and the very data (the same object) of the candle before: no
    // comparison to make.
    void addAgain(const std::array<std::uint64_t, Plots>& values) {
      if (held_ == Block) flush();
      for (std::size_t k = 0; k < Plots; ++k) cells_[k][held_] = values[k];
      ++held_;
    }
    void flush() {
      if (held_ == 0) return;
      std::array<const std::uint64_t*, Plots> cells;
      for (std::size_t k = 0; k < Plots; ++k) cells[k] = cells_[k].data();
      rows_.addRun(row_, held_, cells, data_);
      held_ = 0;
    }

   private:
    RowWriter& rows_;
    std::uint32_t row_ = 0;
    std::size_t held_ = 0;
    std::array<PlotData, 1> data_;
    std::array<std::array<std::uint64_t, Block>, Plots> cells_;
  };
  // `CandlesFeed::readAheadOf` for a history pass, without a second reader beside the pass's (in an
  // average's tight loop its registers cost spills). The line asked for is the one with the
  // candle's open and close (its bytes 64 to 79), which an average of the close reads; the line of
  // the candle's start holds neither.
  static void readAheadOf(const Candle& candle, std::size_t after = 0) {
    constexpr std::size_t kOpenAndClose = 64;
    CandlesFeed::readAheadOf(candle, after, kOpenAndClose);
  }
  // The history pass of a kind whose candle reads nothing but the feed and its calculator: every
  // candle of `feed`, oldest first, as a new one through step(index, candle, runs), which adds the
  // candle's row to `runs` (a `RowRuns<Plots>`, or a `RowBlocks<Plots>` for rows that turn every
  // few candles) as `calculateRow` would write it.
  template <std::size_t Plots, template <std::size_t, std::size_t> class Gather = RowRuns, typename Step>
  static void candleRunsPass(const CandlesFeed& feed, RowWriter& rows, Step&& step) {
    Gather<Plots, 256> runs(rows);
    const auto length = static_cast<std::int64_t>(feed.length());
    if (length != 0) {
      auto candles = feed.readFromOldest(length - 1);
      for (std::int64_t index = length - 1; index >= 0; --index) {
        const Candle& candle = candles.next();
        readAheadOf(candle);
        step(index, candle, runs);
      }
    }
    runs.flush();
  }
  // `candleRunsPass` of a one-line kind whose calculator takes input(candle) and reads as
  // `currentValue()`: row 0 with that value.
  template <typename Calc, typename Input>
  static void oneValuePass(Calc& calc, const CandlesFeed& feed, RowWriter& rows, Input&& input) {
    candleRunsPass<1>(feed, rows, [&](std::int64_t, const Candle& c, RowRuns<1>& runs) {
      calc.add(input(c));
      runs.add(0, {PlotHistory::bitsOf(calc.currentValue())});
    });
  }
  // A whole history pass of a kind that draws rows, for kinds whose options are better chosen once
  // than on every candle: works as `calculateRow` on every candle of `feed`, oldest first, each a new
  // candle, and writes them through `rows`. Only for kinds that write no older candle meanwhile. The
  // default answers false: the pass runs candle by candle. A pass that answers false after writing
  // rows is started again candle by candle, from a reset state and an empty history.
  virtual bool calculateRowsPass(const CandlesFeed&, RowWriter&) { return false; }

  // Where `shiftDrawings` finds the segments it moves; kinds that keep segments return them.
  virtual std::vector<PlotSegment>* customSegmentsStore() { return nullptr; }

  // Completes a `copyWith` copy made with the copy constructor: applies this instance's inputs.
  template <typename K>
  std::unique_ptr<Indicator> finishCopy(std::unique_ptr<K> copy) const {
    copy->initInputsIndicators(inputs_);
    return copy;
  }
  // Completes a deep clone made with the copy constructor (the kind has already copied its
  // calculators): own history, no feeds, inputs rebuilt and bound to the clone without running
  // their callbacks, so that the cloned calculator state stays as it was.
  template <typename K>
  std::unique_ptr<Indicator> finishDeepClone(std::unique_ptr<K> clone) const {
    clone->detachAsDeepCloneOf(*this);
    return clone;
  }

  // Runs the calculation for one candle, applies the style overrides and stores the result: a new
  // candle, or in place of the newest with `replace`.
  void evaluateCalculator(const CandlesFeed& feed, PlotHistory& history, std::int64_t index, bool isNewCandle,
                          bool replace = false);
  // As `evaluateCalculator` of a new candle in a history pass, writing a row through `rows`: the
  // columns the row's curves took are written straight, without finding the row's layout again.
  void evaluatePassCandle(const CandlesFeed& feed, RowWriter& rows, std::int64_t index);
  // The calculation of one candle into `row`, and the id of its row; kNoRow for a kind that wrote a
  // list instead (`evaluateList`, with `replace`).
  PlotHistory::RowId calculateCandleRow(const CandlesFeed& feed, PlotHistory& history, std::int64_t index,
                                        bool isNewCandle, bool replace, RowValues& row);
  // As `evaluateCalculator`, for a kind that calculates lists.
  void evaluateList(const CandlesFeed& feed, PlotHistory& history, std::int64_t index, bool isNewCandle,
                    bool replace);
  // The style pass over one candle's plots: changes a plot only where an input overrides it.
  void applyDynamicStyles(PlotList& plots);
  // As `applyDynamicStyles` for one line whose title comes once (a target numbered per signal):
  // resolved without keeping the answer, which no later candle would ask for.
  void applyDynamicStylesOnce(PlotLine& line);

 private:
  struct FeedStamp {
    std::size_t length = 0;
    std::int64_t newestOpenUs = 0;
    std::int64_t oldestOpenUs = 0;
    bool operator==(const FeedStamp&) const = default;
  };
  static FeedStamp stampOf(const CandlesFeed& feed);

  void detachAsDeepCloneOf(const Indicator& source);
  PlotHistory::RowId rowIdFor(std::uint32_t row, PlotHistory& history);
  void clearStyleCaches();
  void clearLookupCaches();
  void injectDynamicStyleInputs();
  const InputIndicator* styleInput(InputType type, std::string_view title, InputTitleCondition condition,
                                   const std::string& injectedTitle) const;
  const ResolvedPlotLineOverride& lineOverrideFor(std::size_t position, const SharedText& title);
  const ResolvedPlotShapeOverride& shapeOverrideFor(std::size_t position, const SharedText& title);
  ResolvedPlotLineOverride resolveLineOverride(std::string_view title);
  ResolvedPlotShapeOverride resolveShapeOverride(std::string_view title);
  // Built on first use after the style caches are cleared.
  StyleInputIndex& styleIndex();
  std::int64_t computeMappedIndex(std::int64_t index, bool confirmedOnly) const;

  std::int64_t id_;
  bool isVisible_;
  IndicatorPosition position_;
  IndicatorName name_;
  std::shared_ptr<PlotHistory> history_;
  std::vector<InputIndicator> inputs_;
  bool inputsInitialised_ = false;
  std::optional<double> crossSize_;
  std::optional<double> circleSize_;
  std::optional<Resolution> timeframe_;
  const CandlesFeed* baseFeed_ = nullptr;
  const CandlesFeed* feed_ = nullptr;
  std::optional<int> precision_;
  InputMatchPrefix matchPrefix_;

  // Mapped-index cache, by base index; kUnmapped marks an entry not computed yet.
  static constexpr std::int64_t kUnmapped = INT64_MIN;
  mutable std::vector<std::int64_t> mappedPlain_;
  mutable std::vector<std::int64_t> mappedConfirmed_;
  mutable FeedStamp mappedBaseStamp_;
  mutable FeedStamp mappedFeedStamp_;

  // Curves by title, for the history object they were found in.
  struct CurveByTitle {
    std::string title;
    PlotHistory::CurveId curve;
    bool unique;  // the only curve of that title: no need to check the list's order
  };
  const CurveByTitle* curveByTitle(std::string_view title) const;
  mutable std::vector<CurveByTitle> plotPositionCache_;
  mutable const PlotHistory* plotPositionHistory_ = nullptr;
  mutable std::size_t plotPositionCurves_ = 0;
  // Plots rebuilt for `findPlot`, kept until the history changes.
  mutable std::map<std::pair<std::int64_t, PlotHistory::CurveId>, Plot> rebuiltPlots_;
  mutable const PlotHistory* rebuiltHistory_ = nullptr;
  mutable std::uint64_t rebuiltChanges_ = 0;
  mutable std::deque<Plot> levelPlotCache_;
  mutable std::optional<std::vector<HLine>> styledHlines_;
  mutable std::optional<std::vector<Fill>> styledFills_;
  mutable std::vector<Plot> styledFillPlots_;

  // Overrides by title, found through the plot's position in the list (the titles at a position
  // rarely change between candles), so the style pass does no title search per candle.
  // A kind that numbers its curves ("Buy Target 17") meets thousands of titles, each found by hash.
  std::vector<std::pair<SharedText, ResolvedPlotLineOverride>> lineOverrides_;
  std::unordered_map<SharedText, std::size_t> lineOverrideIndex_;
  std::vector<std::size_t> lineOverrideSlots_;
  std::unique_ptr<StyleInputIndex> styleIndex_;
  std::vector<std::pair<SharedText, ResolvedPlotShapeOverride>> shapeOverrides_;
  std::unordered_map<SharedText, std::size_t> shapeOverrideIndex_;
  std::vector<std::size_t> shapeOverrideSlots_;

  // The kind's rows, styled and registered in `rowsHistory_`, by row number.
  static constexpr PlotHistory::RowId kNoRow = UINT32_MAX;
  std::vector<PlotHistory::RowId> rowIds_;
  const PlotHistory* rowsHistory_ = nullptr;
};

// The label of `indicator` within `list` (the list label rule of the name catalogue).
std::string getDisplayName(std::span<const Indicator* const> list, const Indicator& indicator);

// A copy of `indicator` with its history computed on `feed`, to put in the indicator's place.
std::unique_ptr<Indicator> calculateHistory(const Indicator& indicator, const CandlesFeed& feed);

}  // namespace zedevid
