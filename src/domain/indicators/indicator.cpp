/*
 * Runs an indicator's calculation over a candle feed, stores the plots in a PlotHistory and
 * answers lookups by plot name and candle index. Index 0 is the newest candle, so passes count
 * down to 0 to work in time order. initCurvesData builds the history and must run before
 * replaceOrUpdateLastCandle applies live changes. A calculation either fills a RowValues, whose
 * cells go to the history under a registered row id, or returns a whole PlotList. Caches for
 * styles, lookups and mapped indexes depend on the current history, inputs and feeds, and have to
 * be dropped when those change.
 */
#include "domain/indicators/indicator.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <typeinfo>

#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/logging/stack_trace.h"

namespace zedevid {

namespace {

constexpr std::string_view kIndicatorTag = "Indicator";

// Counts the candles that took the slower list path. It is thread_local, so listEvaluations()
// reports only the work of the calling thread.
thread_local std::uint64_t listEvaluationCount = 0;

std::string withName(std::string_view prefix, IndicatorName name) {
  std::string out(prefix);
  out += enumName(name);
  return out;
}

// Rethrowing is how the object behind an exception_ptr is reached. The pointer must not be null,
// which holds inside a catch block. Exceptions not derived from std::exception give a fixed text.
std::optional<std::string> errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("unknown error");
  }
}

}  // namespace

// The history may be null here; initCurvesData creates one. The feeds are not set either, and
// until both are, getMappedIndex returns the index it was given.
Indicator::Indicator(IndicatorName name, IndicatorPosition position, std::int64_t id, bool isVisible,
                     std::shared_ptr<PlotHistory> history, std::optional<double> crossSize,
                     std::optional<double> circleSize)
    : id_(id),
      isVisible_(isVisible),
      position_(position),
      name_(name),
      history_(std::move(history)),
      crossSize_(crossSize),
      circleSize_(circleSize),
      matchPrefix_(InputMatchPrefix::of(name)) {}

// Shares the history object instead of copying it, which raises its use count and so makes
// initCurvesData and dispose leave the contents alone. Inputs and caches are not taken over: a
// copy gets its inputs from initInputsIndicators or detachAsDeepCloneOf.
Indicator::Indicator(const Indicator& other)
    : id_(other.id_),
      isVisible_(other.isVisible_),
      position_(other.position_),
      name_(other.name_),
      history_(other.history_),
      crossSize_(other.crossSize_),
      circleSize_(other.circleSize_),
      timeframe_(other.timeframe_),
      baseFeed_(other.baseFeed_),
      feed_(other.feed_),
      precision_(other.precision_),
      matchPrefix_(other.matchPrefix_) {}

// Turns a copy that still shares state into an independent one: its own history, no feeds, empty
// caches and its own inputs holding the source's values. Both feeds have to be set again before
// index mapping works.
void Indicator::detachAsDeepCloneOf(const Indicator& source) {
  // Copies the object, not the pointer, so candles added to the clone do not show up in the
  // source.
  history_ = source.history_ ? std::make_shared<PlotHistory>(*source.history_) : nullptr;
  baseFeed_ = nullptr;
  feed_ = nullptr;
  clearLookupCaches();
  clearStyleCaches();
  invalidateMappedIndexCache();

  // The kind's inputs carry its current field values already; the injected style inputs take the
  // source's values. No callback runs: the calculators were copied in their current state.
  inputs_ = createDefaultInputs();
  injectDynamicStyleInputs();
  // When both lists agree in size, and in title and type at each position, values are copied by
  // position. That also keeps two inputs apart that share a title but sit in different groups.
  bool samePositions = inputs_.size() == source.inputs_.size();
  for (std::size_t i = 0; samePositions && i < inputs_.size(); ++i) {
    samePositions = inputs_[i].title() == source.inputs_[i].title() && inputs_[i].type() == source.inputs_[i].type();
  }
  if (samePositions) {
    for (std::size_t i = 0; i < inputs_.size(); ++i) inputs_[i] = inputs_[i].copyWith(source.inputs_[i].value());
  } else {
    // The lists differ, so each saved input goes to the first one with the same title, group and
    // type. Inputs without a counterpart keep the value createDefaultInputs gave them.
    for (const InputIndicator& saved : source.inputs_) {
      for (InputIndicator& in : inputs_) {
        if (in.title() == saved.title() && in.group() == saved.group() && in.type() == saved.type()) {
          in = in.copyWith(saved.value());
          break;
        }
      }
    }
  }
  // From here on initInputsIndicators throws, so the copied values cannot be overwritten by a
  // second initialisation.
  inputsInitialised_ = true;
}

// Mapped indexes are only right for the pair of feeds they were computed from. Setting the same
// feed again keeps them, which matters because replaceOrUpdateLastCandle calls setFeed on every
// change.
void Indicator::setBaseFeed(const CandlesFeed* feed) {
  if (feed != baseFeed_) invalidateMappedIndexCache();
  baseFeed_ = feed;
}

void Indicator::setFeed(const CandlesFeed* feed) {
  if (feed != feed_) invalidateMappedIndexCache();
  feed_ = feed;
}

// Exact and case-sensitive, unlike the matching of saved inputs; the first hit wins and a miss
// gives null. The pointer leads into inputs_, so it ends when that list is rebuilt or cleared.
InputIndicator* Indicator::findInput(std::string_view title) {
  for (InputIndicator& in : inputs_) {
    if (in.title() == title) return &in;
  }
  return nullptr;
}

// The three go together: findPlot reads styledFillPlots_ at the position it found in
// styledFills(), so a leftover of one list would pair a fill with the wrong plot.
void Indicator::resetState() {
  styledHlines_.reset();
  styledFills_.reset();
  styledFillPlots_.clear();
}

// Looks for the words anywhere in the lowercased name and tests the upward ones first. "Lower
// Band" gives red and "Signal" white, but "Short Upper" gives green because "upper" is found
// before "short" is tried.
SharedColor Indicator::getDefaultCurveColor(std::string_view curveName) const {
  const std::string lower = toLowerAscii(curveName);
  for (std::string_view w : {"upper", "up", "long", "buy"}) {
    if (contains(lower, w)) return colors::green;
  }
  for (std::string_view w : {"lower", "down", "short", "sell"}) {
    if (contains(lower, w)) return colors::red;
  }
  return colors::white;
}

// Row ids belong here because rowIdFor registers a row with its styles already applied; kept ids
// would go on showing the old style. Plot pointers that findPlot returned for levels or styled
// fills are invalid afterwards.
void Indicator::clearStyleCaches() {
  rowIds_.clear();
  rowsHistory_ = nullptr;
  lineOverrides_.clear();
  lineOverrideIndex_.clear();
  lineOverrideSlots_.clear();
  styleIndex_.reset();
  shapeOverrides_.clear();
  shapeOverrideIndex_.clear();
  shapeOverrideSlots_.clear();
  levelPlotCache_.clear();
  styledHlines_.reset();
  styledFills_.reset();
  styledFillPlots_.clear();
}

// The history pointers are nulled as well as the contents. A new history can be allocated at the
// address of a freed one, and the pointer comparison alone would then accept stale entries.
void Indicator::clearLookupCaches() {
  plotPositionCache_.clear();
  plotPositionHistory_ = nullptr;
  rebuiltPlots_.clear();
  rebuiltHistory_ = nullptr;
}

// Builds the defaults, adds the style inputs and then lays the saved values over them. May run
// once per instance; a second call throws StateError. A saved value that finds no input or does
// not fit is logged and skipped, and the input keeps its default.
void Indicator::initInputsIndicators(const std::vector<InputIndicator>& savedInputs) {
  if (inputsInitialised_) throw StateError(withName("Inputs are already set for indicator ", name_));
  clearStyleCaches();
  inputs_ = createDefaultInputs();
  injectDynamicStyleInputs();
  inputsInitialised_ = true;

  for (const InputIndicator& saved : savedInputs) {
    const std::string title = translateInputTitle(saved.title());
    const std::optional<std::string> group = translateInputGroup(saved.group());
    const auto sameTitle = [&](const InputIndicator& in) { return in.title() == title || equalsIgnoreCaseAscii(in.title(), title); };
    InputIndicator* target = nullptr;
    for (InputIndicator& in : inputs_) {
      // Without a saved group the title decides alone, and the first input in list order takes the
      // value.
      if (sameTitle(in) && (!group || in.group() == group)) {
        target = &in;
        break;
      }
    }
    // A group saved under an older name: the one input of that title takes the value, as the
    // indicator's own settings do.
    if (target == nullptr && group) {
      InputIndicator* only = nullptr;
      int titled = 0;
      for (InputIndicator& in : inputs_) {
        if (sameTitle(in)) {
          only = &in;
          ++titled;
        }
      }
      // With two or more inputs of that title nothing tells which one was meant, so target stays
      // null and the value is reported as not found.
      if (titled == 1) target = only;
    }
    bool applied = false;
    if (target != nullptr) {
      try {
        // Migration and update share the try block, so a std::exception from either one costs just
        // this value and the remaining saved inputs are still applied.
        target->updateValue(migrateInputValue(title, saved.value()));
        applied = true;
      } catch (const std::exception&) {
        applied = false;
      }
    }
    if (!applied) {
      std::string message("Input '");
      message += saved.title();
      message += target != nullptr ? "' ignored: its saved value does not fit the input of indicator "
                                   : "' ignored because it was not found in indicator ";
      message += enumName(name_);
      message += ".";
      AppLog::w(message, kIndicatorTag);
    }
  }
}

// List form of calculateRow: takes the row's template plots and fills in this candle's values,
// data and colours. A kind whose calculateRow returns false has to override this method, because
// evaluateList would otherwise end in the StateError below.
PlotList Indicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) {
  RowValues row;
  if (!calculateRow(index, isNewCandle, feed, history, row)) {
    throw StateError(withName("No calculation for indicator ", name_));
  }
  PlotList plots = rowPlots(row.row());
  const auto bits = row.bits(plots.size());
  const std::uint32_t ownData = rowDataPerCandle(row.row());
  const std::uint32_t ownColour = rowColourPerCandle(row.row());
  const std::span<PlotData> data = row.data(RowValues::kMaxData);
  std::size_t nextData = 0;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const std::optional<double> v = PlotHistory::valueOfBits(bits[i]);
    PlotData* d = nullptr;
    // Data items are packed, one per set bit of ownData. With the mask 0b101, plot 0 takes
    // data[0], plot 1 takes nothing and plot 2 takes data[1]. The mask has 32 bits, and shifting
    // by 32 or more is undefined, hence the test on i first.
    if (i < 32 && ((ownData >> i) & 1U) != 0 && nextData < data.size()) d = &data[nextData++];
    // The style pass comes after: an input's colour still wins.
    const bool coloured = i < 32 && ((ownColour >> i) & 1U) != 0;
    // The clamp keeps the read inside the colour array for plots beyond kMaxPlots; the colour is
    // used only when coloured is true.
    const SharedColor colour = row.colours()[std::min(i, RowValues::kMaxPlots - 1)];
    if (PlotLine* line = plots[i].editAs<PlotLine>()) {
      line->value = v;
      if (d != nullptr) line->data = std::move(*d);
      if (coloured) line->color = colour;
    } else if (PlotShape* shape = plots[i].editAs<PlotShape>()) {
      shape->value = v;
      if (d != nullptr) shape->data = std::move(*d);
      if (coloured) shape->color = colour;
    } else if (PlotDot* dot = plots[i].editAs<PlotDot>()) {
      dot->value = v;
      if (coloured) dot->color = colour;
    }
  }
  return plots;
}

// Translates a calculator's row number into the id under which the history knows that row,
// registering it at first use. Ids are valid for one history object, so a different one empties
// the table.
PlotHistory::RowId Indicator::rowIdFor(std::uint32_t row, PlotHistory& history) {
  if (rowsHistory_ != &history) {
    rowIds_.clear();
    rowsHistory_ = &history;
  }
  // Rows may be met out of order. If row 5 comes first, slots 0 to 4 are filled with kNoRow and
  // get registered when they turn up.
  if (row >= rowIds_.size()) rowIds_.resize(row + 1, kNoRow);
  if (rowIds_[row] == kNoRow) {
    // The style pass once per row rather than once per candle.
    PlotList plots = rowPlots(row);
    if (!plots.empty()) applyDynamicStyles(plots);
    // A colour an input overrides is the row's, not the candle's.
    std::uint32_t colours = rowColourPerCandle(row);
    for (std::size_t i = 0; i < plots.size() && i < 32 && colours != 0; ++i) {
      if (((colours >> i) & 1U) == 0) continue;
      bool overridden = false;
      if (const auto* line = plots[i].as<PlotLine>()) {
        overridden = lineOverrideFor(i, line->title).color.has_value();
      } else if (const auto* shape = plots[i].as<PlotShape>()) {
        overridden = shapeOverrideFor(i, shape->title).color.has_value();
      }
      // With the mask 0b11 and an input colour on plot 0, 0b10 remains: plot 0 keeps the styled
      // colour and plot 1 still takes one per candle.
      if (overridden) colours &= ~(1U << i);
    }
    rowIds_[row] = history.rowFor(plots, rowDataPerCandle(row), colours);
  }
  return rowIds_[row];
}

// Inline in both callers: a live tick and each candle of a pass go through it.
[[gnu::always_inline]] inline PlotHistory::RowId Indicator::calculateCandleRow(const CandlesFeed& feed,
                                                                              PlotHistory& history,
                                                                              std::int64_t index, bool isNewCandle,
                                                                              bool replace, RowValues& row) {
  bool asRow = false;
  {
    // The scope covers the calculation alone and ends before the row or list is written.
    const PlotHistory::WriteScope scope(history, isNewCandle);
    asRow = calculateRow(index, isNewCandle, feed, history, row);
  }
  // evaluateList does the whole job for this candle, writing included. kNoRow tells the caller
  // that nothing is left to store.
  if (!asRow) {
    evaluateList(feed, history, index, isNewCandle, replace);
    return kNoRow;
  }
  // The row's id is known after its first candle: no call, no style pass.
  const std::uint32_t r = row.row();
  // The three tests mirror those in rowIdFor: same history, slot exists, id registered. Leaving
  // one out could hand back an id of another history or read past the table.
  return rowsHistory_ == &history && r < rowIds_.size() && rowIds_[r] != kNoRow ? rowIds_[r] : rowIdFor(r, history);
}

// Handles one live candle. With replace it rewrites the newest stored row, otherwise it adds a new
// one; the full pass uses evaluatePassCandle instead.
void Indicator::evaluateCalculator(const CandlesFeed& feed, PlotHistory& history, std::int64_t index,
                                   bool isNewCandle, bool replace) {
  RowValues row;
  const PlotHistory::RowId id = calculateCandleRow(feed, history, index, isNewCandle, replace, row);
  if (id == kNoRow) return;
  const SharedColor* colours = history.rowColoured(id) ? row.colours() : nullptr;
  // Quick way for a tick. When it declines, the general replaceLiveRow below takes the same values
  // together with the row's data.
  if (replace && history.rewriteLiveRow(id, row.bits(RowValues::kMaxPlots).data(), colours)) return;
  const auto bits = row.bits(history.rowSize(id));
  const auto data = row.data(history.rowDataCount(id));
  if (replace) {
    history.replaceLiveRow(id, bits, data, colours);
  } else {
    history.addRow(id, bits, data, colours);
  }
}

// Appends through the row's shortcut if that works and falls back to addPlanned otherwise. id must
// already be the registered id of row, since it is not checked here. Rows from kShortcuts upwards
// have no shortcut slot and always take the fallback.
[[gnu::always_inline]] inline void Indicator::RowWriter::addFound(std::uint32_t row, PlotHistory::RowId id,
                                                                  std::span<const std::uint64_t> values,
                                                                  std::span<PlotData> data) {
  if (row < kShortcuts) {
    PlotHistory::RowShortcut& shortcut = shortcuts_[row];
    if (data.empty() ? history_.appendThrough(shortcut, values.data())
                     : history_.appendThrough(shortcut, values.data(), data)) {
      return;
    }
  }
  addPlanned(row, id, values, data);
}

// values may hold more cells than the row has plots, but not fewer: first() cuts it to
// rowSize(id). The row is added before the shortcut is looked for, so the shortcut reflects the
// columns as they are after the add.
[[gnu::always_inline]] inline void Indicator::RowWriter::addPlanned(std::uint32_t row, PlotHistory::RowId id,
                                                                    std::span<const std::uint64_t> values,
                                                                    std::span<PlotData> data) {
  history_.addRow(id, values.first(history_.rowSize(id)), data);
  // Once per change of the columns: a curve that took its columns makes its rows direct.
  if (row < kShortcuts && !history_.shortcutTried(shortcuts_[row])) history_.shortcutFor(id, shortcuts_[row]);
}

// Counterpart of evaluateCalculator for a full pass: it only adds, and does so through the
// RowWriter so that shortcuts can be used.
void Indicator::evaluatePassCandle(const CandlesFeed& feed, RowWriter& rows, std::int64_t index) {
  PlotHistory& history = rows.history_;
  RowValues row;
  const PlotHistory::RowId id = calculateCandleRow(feed, history, index, true, false, row);
  if (id == kNoRow) return;
  const auto data = row.data(history.rowDataCount(id));
  // addFound has no parameter for colours, so a row with colours per candle is added directly and
  // never through a shortcut.
  if (history.rowColoured(id)) {
    history.addRow(id, row.bits(history.rowSize(id)), data, row.colours());
    return;
  }
  rows.addFound(row.row(), id, row.bits(RowValues::kMaxPlots), data);
}

// Registers the row when needed, then adds it. The test looks at rowIds_ without comparing
// histories, so a writer must start with ids that belong to its own history; initCurvesData
// ensures this by clearing the style caches before it creates one.
void Indicator::RowWriter::addSlow(std::uint32_t row, std::span<const std::uint64_t> values,
                                   std::span<PlotData> data) {
  if (row >= kind_.rowIds_.size() || kind_.rowIds_[row] == kNoRow) kind_.rowIdFor(row, history_);
  addPlanned(row, kind_.rowIds_[row], values, data);
}

void Indicator::RowWriter::addColoured(std::uint32_t row, std::span<const std::uint64_t> values,
                                       const SharedColor* colours) {
  if (row >= kind_.rowIds_.size() || kind_.rowIds_[row] == kNoRow) kind_.rowIdFor(row, history_);
  const PlotHistory::RowId id = kind_.rowIds_[row];
  // Even a row that calculates colours may not be stored with them, because rowIdFor takes out the
  // plots whose colour an input sets. Null then leaves the styled colours in place.
  history_.addColouredRow(id, values.first(history_.rowSize(id)), history_.rowColoured(id) ? colours : nullptr);
}

// Adds many candles at once. rowOf[i] names the row of candle i, and its cells start at values + i
// * valueStride: with a stride of 3, candle 2 reads cells 6 to 8. The stride must be at least the
// size of the largest row used.
void Indicator::RowWriter::addColouredBlock(const std::uint8_t* rowOf, std::size_t count, const std::uint64_t* values,
                                            std::size_t valueStride, const SharedColor* colours,
                                            std::size_t colourStride) {
  constexpr std::size_t kRows = 16;
  std::array<PlotHistory::RowId, kRows> ids;
  ids.fill(kNoRow);
  bool known = true;
  // Rows met for the first time are registered in the order the candles meet them, as one by one.
  for (std::size_t i = 0; i < count && known; ++i) {
    const std::uint8_t r = rowOf[i];
    // ids has room for 16 rows. A higher row number rules out the block write, and the loop at the
    // end then adds the candles one by one.
    if (r >= kRows) {
      known = false;
    } else if (ids[r] == kNoRow) {
      if (r >= kind_.rowIds_.size() || kind_.rowIds_[r] == kNoRow) kind_.rowIdFor(r, history_);
      ids[r] = kind_.rowIds_[r];
    }
  }
  // A refusal has to mean that nothing was added, because the fallback starts over at candle 0.
  if (known && history_.addColouredBlock(PlotHistory::ColouredBlock{ids.data(), kRows, rowOf, count, values,
                                                                    valueStride, colours, colourStride})) {
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    addColoured(rowOf[i], std::span<const std::uint64_t>(values + i * valueStride, valueStride),
                colours + i * colourStride);
  }
}

// Adds count candles of the same row. cells[c] is the column of plot c with one entry per candle,
// oldest first, and a null column means that plot has no value throughout the run. Columns beyond
// kMaxPlots are ignored.
void Indicator::RowWriter::addRun(std::uint32_t row, std::size_t count, std::span<const std::uint64_t* const> cells) {
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  std::array<std::uint64_t, RowValues::kMaxPlots> values{};
  std::array<const std::uint64_t*, RowValues::kMaxPlots> from{};
  const std::size_t plots = std::min(cells.size(), values.size());
  // The shortcut's try at which the run last failed: tried again once the columns change.
  std::uint64_t failedAt = 0;
  for (std::size_t done = 0; done < count; ++done) {
    // For a new row and 500 candles, candle 0 goes the plain way and may leave a shortcut behind.
    // The next round then offers the remaining 499 in one call, with each column pointer moved on
    // by one.
    if (row < kShortcuts && history_.shortcutTried(shortcuts_[row]) && shortcuts_[row].triedAt != failedAt) {
      for (std::size_t c = 0; c < plots; ++c) from[c] = cells[c] == nullptr ? nullptr : cells[c] + done;
      if (history_.appendRunThrough(shortcuts_[row], count - done, from.data())) return;
      // Remembering the failed try keeps the loop from repeating it for each candle; a new triedAt
      // value opens the way again.
      failedAt = shortcuts_[row].triedAt;
    }
    // One candle the plain way: the first registers the row and finds its shortcut; a row without
    // one goes candle by candle.
    for (std::size_t c = 0; c < plots; ++c) values[c] = cells[c] == nullptr ? absent : cells[c][done];
    add(row, std::span<const std::uint64_t>(values).first(plots));
  }
}

// Same run, with one set of data that applies to every candle in it. If all items are none, the
// overload without data does the work.
void Indicator::RowWriter::addRun(std::uint32_t row, std::size_t count, std::span<const std::uint64_t* const> cells,
                                  std::span<const PlotData> data) {
  if (data.empty() || std::all_of(data.begin(), data.end(), [](const PlotData& d) { return d.isNone(); })) {
    addRun(row, count, cells);
    return;
  }
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  std::array<std::uint64_t, RowValues::kMaxPlots> values{};
  std::array<const std::uint64_t*, RowValues::kMaxPlots> from{};
  std::array<PlotData, RowValues::kMaxData> own;
  const std::size_t plots = std::min(cells.size(), values.size());
  const std::size_t given = std::min(data.size(), own.size());
  std::uint64_t failedAt = 0;
  for (std::size_t done = 0; done < count; ++done) {
    if (row < kShortcuts && history_.shortcutTried(shortcuts_[row]) && shortcuts_[row].triedAt != failedAt) {
      for (std::size_t c = 0; c < plots; ++c) from[c] = cells[c] == nullptr ? nullptr : cells[c] + done;
      if (history_.appendRunThrough(shortcuts_[row], count - done, from.data(), data.first(given))) return;
      // As in the run without data, the same shortcut is not tried again until it has been
      // rebuilt.
      failedAt = shortcuts_[row].triedAt;
    }
    // One candle the plain way, with a copy of the data to give.
    for (std::size_t c = 0; c < plots; ++c) values[c] = cells[c] == nullptr ? absent : cells[c][done];
    for (std::size_t d = 0; d < given; ++d) own[d] = data[d];
    add(row, std::span<const std::uint64_t>(values).first(plots), std::span<PlotData>(own).first(given));
  }
}

// Like addRun, but each candle brings its own data as a record of format.words words, stored back
// to back.
void Indicator::RowWriter::addRecordRun(std::uint32_t row, std::size_t count,
                                        std::span<const std::uint64_t* const> cells, const PlotDataMap::Format& format,
                                        const std::uint64_t* records) {
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  std::array<std::uint64_t, RowValues::kMaxPlots> values{};
  std::array<const std::uint64_t*, RowValues::kMaxPlots> from{};
  const std::size_t plots = std::min(cells.size(), values.size());
  std::uint64_t failedAt = 0;
  for (std::size_t done = 0; done < count; ++done) {
    // With 4 words per record, candle 3 starts at word 12. The bulk call gets this pointer too, so
    // records and columns advance together.
    const std::uint64_t* record = records + done * format.words;
    if (row < kShortcuts && history_.shortcutTried(shortcuts_[row]) && shortcuts_[row].triedAt != failedAt) {
      for (std::size_t c = 0; c < plots; ++c) from[c] = cells[c] == nullptr ? nullptr : cells[c] + done;
      if (history_.appendRunThrough(shortcuts_[row], count - done, from.data(), record)) return;
      failedAt = shortcuts_[row].triedAt;
    }
    // One candle the plain way, with its record's map: until the curve keeps records, and for a row
    // without a shortcut.
    for (std::size_t c = 0; c < plots; ++c) values[c] = cells[c] == nullptr ? absent : cells[c][done];
    std::array<PlotData, 1> data{PlotData(format.make(record))};
    add(row, std::span<const std::uint64_t>(values).first(plots), data);
  }
}

// Adds candles whose row may change from one to the next; rowOf[i] names the row of candle i. All
// rows read from the same columns, and a null column again stands for no value.
void Indicator::RowWriter::addRows(const std::uint8_t* rowOf, std::size_t count,
                                   std::span<const std::uint64_t* const> cells) {
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  std::array<std::uint64_t, RowValues::kMaxPlots> values{};
  std::array<const std::uint64_t*, RowValues::kMaxPlots> from{};
  const std::size_t plots = std::min(cells.size(), values.size());
  // The shortcuts as they were when the rows last failed: tried again once one of them changes
  // (a row met for the first time, or columns that changed).
  const auto shortcutsState = [this] {
    // Folds the state of every shortcut into one number, so a single comparison shows whether any
    // of them changed. Should two states give the same number, the next bulk try merely comes
    // later, as the candles still go in one by one.
    std::uint64_t state = 0;
    for (const PlotHistory::RowShortcut& s : shortcuts_) state = state * 0x100000001B3ULL + s.triedAt * 31 + s.epoch;
    return state;
  };
  // A separate flag is needed because any number, 0 included, can be a real state.
  bool tried = false;
  std::uint64_t failedAt = 0;
  for (std::size_t done = 0; done < count; ++done) {
    if (!tried || shortcutsState() != failedAt) {
      for (std::size_t c = 0; c < plots; ++c) from[c] = cells[c] == nullptr ? nullptr : cells[c] + done;
      // Offers all remaining candles at once. A false result has to leave the history as it was,
      // since the candle at done is then added by itself.
      if (history_.appendRowsThrough(shortcuts_.data(), kShortcuts, rowOf + done, count - done, from.data())) return;
      tried = true;
      failedAt = shortcutsState();
    }
    // One candle the plain way: the first of a row registers it and finds its shortcut.
    for (std::size_t c = 0; c < plots; ++c) values[c] = cells[c] == nullptr ? absent : cells[c][done];
    add(rowOf[done], std::span<const std::uint64_t>(values).first(plots));
  }
}

std::uint64_t Indicator::listEvaluations() { return listEvaluationCount; }

// Path for kinds that calculate a whole PlotList. Styles are applied for every candle here, while
// rowIdFor does it once per row. An empty list skips the styling but is still handed to the
// history.
void Indicator::evaluateList(const CandlesFeed& feed, PlotHistory& history, std::int64_t index, bool isNewCandle,
                             bool replace) {
  ++listEvaluationCount;
  PlotList plots;
  {
    const PlotHistory::WriteScope scope(history, isNewCandle);
    plots = calculate(index, isNewCandle, feed, history);
  }
  if (!plots.empty()) applyDynamicStyles(plots);
  if (replace) {
    history.replaceLive(plots);
  } else {
    history.addFast(plots);
  }
}

// Recalculates everything for the feed. The indicator keeps a pointer to the feed, so the feed
// must outlive its use here. Caches are cleared before the old history goes away, as they refer to
// it. A failure is logged and rethrown.
void Indicator::initCurvesData(const CandlesFeed& feed) {
  invalidateMappedIndexCache();
  feed_ = &feed;
  clearLookupCaches();
  clearStyleCaches();
  resetState();

  // A new history object: copies that share the previous one keep it as it was. One that nothing
  // else holds gives its columns to the new one.
  const std::size_t length = feed.length();
  if (history_ && history_.use_count() == 1) {
    history_ = std::make_shared<PlotHistory>(length + kHistoryHeadroom, std::move(*history_));
  } else {
    history_ = std::make_shared<PlotHistory>(length + kHistoryHeadroom);
  }
  PlotHistory* history = history_.get();
  try {
    RowWriter rows(*this, *history);
    // The kind may work through the whole feed in one go. False with nothing written means it has
    // no such pass, and the same history is then used candle by candle.
    if (!calculateRowsPass(feed, rows)) {
      if (!history->isEmpty()) {
        // The pass gave up part way: candle by candle from nothing.
        history->releaseSpareColumns();
        clearLookupCaches();
        clearStyleCaches();
        resetState();
        history_ = std::make_shared<PlotHistory>(length + kHistoryHeadroom);
        // The raw pointer has to follow the replacement, because the calls below and the catch
        // block use it. If make_shared throws, it still points at the object that history_ holds.
        history = history_.get();
      }
      RowWriter byCandle(*this, *history);
      // Oldest candle first: a length of 3 visits 2, 1, 0. The index is signed so that an empty
      // feed starts at -1 and skips the loop; an unsigned one would wrap.
      for (auto index = static_cast<std::int64_t>(length) - 1; index >= 0; --index) {
        evaluatePassCandle(feed, byCandle, index);
      }
    }
    history->releaseSpareColumns();
    history->reserveForLive();
  } catch (...) {
    history->releaseSpareColumns();
    AppLog::e(withName("CRITICAL EXCEPTION IN initCurvesData FOR ", name_), kIndicatorTag, errorText(std::current_exception()),
              currentStackTrace());
    throw;
  }
}

// Brings the history in line with one change of the feed. Mapped indexes are dealt with first,
// because a prepended batch returns early without any calculation but still shifts them.
void Indicator::replaceOrUpdateLastCandle(const CandlesFeed& feed, FeedChangeType change) {
  setFeed(&feed);
  if (change == FeedChangeType::onlyLastReplaced) {
    // getMappedIndex notices changes by length and by the open times at both ends, none of which
    // has to differ when the newest candle is replaced. Its slot is therefore emptied by hand.
    if (!mappedPlain_.empty()) mappedPlain_[0] = kUnmapped;
    if (!mappedConfirmed_.empty()) mappedConfirmed_[0] = kUnmapped;
  } else if (change != FeedChangeType::none) {
    invalidateMappedIndexCache();
  }
  if (change == FeedChangeType::none || change == FeedChangeType::prependedMany) return;

  // Checked after the early return, so the two kinds of change that calculate nothing do not need
  // a history.
  if (!history_) throw StateError(withName("initCurvesData must run before live updates of ", name_));
  PlotHistory& history = *history_;
  switch (change) {
    case FeedChangeType::onlyLastReplaced:
      if (history.isEmpty()) AppLog::e(withName("curvesDataByIndex is EMPTY for ", name_) + " before replaceLive", kIndicatorTag);
      evaluateCalculator(feed, history, 0, false, true);
      break;
    case FeedChangeType::appendedOne: evaluateCalculator(feed, history, 0, true); break;
    case FeedChangeType::appendedMany: {
      // A bulk append larger than the feed (the ring dropped the oldest of them) evaluates only the
      // candles the feed holds.
      const std::size_t count = std::min(feed.lastChangeCount(), feed.length());
      // If 500 candles were appended but the feed holds 300, indexes 299 down to 0 are evaluated,
      // oldest first as in the full pass.
      for (auto index = static_cast<std::int64_t>(count) - 1; index >= 0; --index) {
        evaluateCalculator(feed, history, index, true);
      }
      break;
    }
    case FeedChangeType::none:
    case FeedChangeType::prependedMany: break;
  }
}

// Replaces single values of one stored candle by building its list anew and setting it back. Keys
// must equal the plot titles as stored, since no name is resolved here. Unknown titles, an empty
// history and an index out of range change nothing.
void Indicator::overrideValueAt(std::int64_t index, const PlotValueOverrides& values) {
  if (!history_ || history_->isEmpty() || index < 0 || index >= static_cast<std::int64_t>(history_->length())) {
    return;
  }
  PlotList plots = (*history_)[index];
  for (Plot& plot : plots) {
    auto it = values.find(plot.title().view());
    if (it == values.end()) continue;
    if (const auto* line = plot.as<PlotLine>()) {
      PlotLineChanges c;
      c.value = it->second;
      plot = Plot(line->copyWith(c));
    } else if (const auto* shape = plot.as<PlotShape>()) {
      plot = Plot(shape->copyWith(it->second));
    } else if (const auto* dot = plot.as<PlotDot>()) {
      PlotDot copy = *dot;
      copy.value = it->second;
      plot = Plot(std::move(copy));
    }
  }
  history_->set(index, std::move(plots));
}

// Indexes count back from the newest candle, so new candles push older drawings to higher ones.
// With a count of 3, a segment from 10 to 4 becomes 13 to 7. A null store means there are no
// segments to move.
void Indicator::shiftDrawings(std::int64_t count) {
  if (count == 0) return;
  std::vector<PlotSegment>* segments = customSegmentsStore();
  if (segments == nullptr) return;
  try {
    for (PlotSegment& s : *segments) s = s.copyWith(s.startIndex + count, s.endIndex + count);
  } catch (...) {
    // Drawings are decoration: a failure here must not stop the chart's update.
  }
}

Indicator::~Indicator() = default;

// Lets go of everything held. The use count has to be read before reset(), which drops this
// object's share. Afterwards value and plot lookups answer nullopt or null, because history_ is
// null.
void Indicator::dispose() {
  // A history that a copy still shares stays intact for that copy.
  if (history_ && history_.use_count() == 1) history_->clear();
  history_.reset();
  invalidateMappedIndexCache();
  clearLookupCaches();
  clearStyleCaches();
  baseFeed_ = nullptr;
  feed_ = nullptr;
  resetState();
  inputs_.clear();
}

// Finds the curve of an already resolved title and remembers it. The result points into the cache,
// so use it before the next lookup, which may clear or extend the cache.
const Indicator::CurveByTitle* Indicator::curveByTitle(std::string_view title) const {
  const PlotHistory* history = history_.get();
  if (history == nullptr) return nullptr;
  // Curves are only ever added to a history, so a cache built on the same object with as many
  // curves is still exact.
  if (plotPositionHistory_ != history || plotPositionCurves_ != history->curveCount()) {
    plotPositionCache_.clear();
    plotPositionHistory_ = history;
    plotPositionCurves_ = history->curveCount();
  }
  for (const CurveByTitle& entry : plotPositionCache_) {
    if (entry.title == title) return &entry;
  }
  const PlotHistory::CurveId curve = history->curveOf(title);
  // A miss is not remembered, so an unknown title asks the history again each time.
  if (curve == PlotHistory::kNoCurve) return nullptr;
  // The flag records whether the title belongs to a single curve, which lets curveIn skip the
  // search by title.
  plotPositionCache_.push_back(CurveByTitle{std::string(title), curve, history->curveCountOf(title) == 1});
  return &plotPositionCache_.back();
}

PlotHistory::CurveId Indicator::curveIdOf(std::string_view name) const {
  const CurveByTitle* entry = curveByTitle(resolvePlotName(name));
  return entry ? entry->curve : PlotHistory::kNoCurve;
}

namespace {

// The curve of `title` in the list of candle `index`, through the cached curve when it is the
// title's only one.
template <typename Entry>
PlotHistory::CurveId curveIn(const PlotHistory& history, const Entry* entry, std::int64_t index,
                             std::string_view title) {
  if (entry == nullptr) return PlotHistory::kNoCurve;
  // A title with one curve needs just a presence test at this candle. If several curves share it,
  // the right one can differ between candles, and the history has to search that candle.
  if (entry->unique) return history.has(index, entry->curve) ? entry->curve : PlotHistory::kNoCurve;
  return history.curveAt(index, title);
}

}  // namespace

// Searches the candle's curves first, then the styled fills, then the levels, so a curve hides a
// level of the same title where it is present. Curve plots are rebuilt on demand and cached; their
// pointers end once the history has changed and a later lookup clears that cache.
const Plot* Indicator::findPlot(std::string_view name, std::int64_t index) const {
  if (!history_ || history_->isEmpty() || index < 0 || index >= static_cast<std::int64_t>(history_->length())) {
    return nullptr;
  }
  const std::string_view title = resolvePlotName(name);
  const PlotHistory& history = *history_;
  const PlotHistory::CurveId curve = curveIn(history, curveByTitle(title), index, title);
  if (curve != PlotHistory::kNoCurve) {
    // Rebuilt plots are snapshots. Any change to the history, such as a live tick rewriting the
    // newest candle, makes all of them suspect, so the whole cache goes.
    if (rebuiltHistory_ != &history || rebuiltChanges_ != history.changeCount()) {
      rebuiltPlots_.clear();
      rebuiltHistory_ = &history;
      rebuiltChanges_ = history.changeCount();
    }
    const auto key = std::make_pair(index, curve);
    auto it = rebuiltPlots_.find(key);
    if (it == rebuiltPlots_.end()) it = rebuiltPlots_.emplace(key, *history.plotAt(index, curve)).first;
    return &it->second;
  }

  const std::vector<Fill>& fillsStyled = styledFills();
  for (std::size_t i = 0; i < fillsStyled.size(); ++i) {
    if (fillsStyled[i].title == title) return &styledFillPlots_[i];
  }
  for (const Plot& p : levelPlotCache_) {
    if (p.title() == title) return &p;
  }
  // A level is the same at every candle, so one line plot is made for it at first request and
  // returned for any valid index.
  for (const HLine& level : styledHlines()) {
    if (level.title == title) {
      PlotLine line(level.title, level.value, level.color, static_cast<double>(level.linewidth), PlotStyle::line,
                    false);
      levelPlotCache_.emplace_back(std::move(line));
      return &levelPlotCache_.back();
    }
  }
  return nullptr;
}

std::optional<double> Indicator::getValue(std::int64_t index, std::string_view name) const {
  return getValueAsOf(index, name, 0);
}

// Reads a curve's value straight from the history without building a Plot. Only names that are no
// curve at this candle go through findPlot, and asOfIndex has no effect on those.
std::optional<double> Indicator::getValueAsOf(std::int64_t index, std::string_view name, std::int64_t asOfIndex) const {
  if (!history_ || index < 0 || index >= static_cast<std::int64_t>(history_->length())) return std::nullopt;
  const std::string_view title = resolvePlotName(name);
  const PlotHistory& history = *history_;
  const PlotHistory::CurveId curve = curveIn(history, curveByTitle(title), index, title);
  if (curve != PlotHistory::kNoCurve) return history.valueAsOf(index, curve, asOfIndex);
  // Levels answer their level at every candle; fills answer nothing.
  const Plot* p = findPlot(name, index);
  return p ? p->value() : std::nullopt;
}

// Answers for curves alone; a fill or level name gives null, as does a curve that is absent at
// this candle.
const PlotData* Indicator::findData(std::string_view name, std::int64_t index) const {
  if (!history_) return nullptr;
  const std::string_view title = resolvePlotName(name);
  const PlotHistory::CurveId curve = curveIn(*history_, curveByTitle(title), index, title);
  return curve == PlotHistory::kNoCurve ? nullptr : history_->data(index, curve);
}

const std::uint64_t* Indicator::findRecordWords(std::string_view name, std::int64_t index) const {
  if (!history_) return nullptr;
  const std::string_view title = resolvePlotName(name);
  const PlotHistory::CurveId curve = curveIn(*history_, curveByTitle(title), index, title);
  return curve == PlotHistory::kNoCurve ? nullptr : history_->recordWords(index, curve);
}

// Fills and levels give false here even though findPlot can return a plot for them.
bool Indicator::hasPlot(std::string_view name, std::int64_t index) const {
  if (!history_) return false;
  const std::string_view title = resolvePlotName(name);
  return curveIn(*history_, curveByTitle(title), index, title) != PlotHistory::kNoCurve;
}

// The position is taken from the list of the newest candle, so it need not hold for a candle that
// shows other plots.
std::optional<std::size_t> Indicator::findPlotIndex(std::string_view name) const {
  if (!history_ || history_->isEmpty()) return std::nullopt;
  const std::string_view title = resolvePlotName(name);
  return history_->positionAt(0, history_->curveAt(0, title));
}

// A cheap mark for noticing that a feed changed. Length alone is not enough: a full ring that
// takes one candle and drops another keeps its length, but its end times move. An empty feed
// leaves the times at their defaults.
Indicator::FeedStamp Indicator::stampOf(const CandlesFeed& feed) {
  FeedStamp s;
  s.length = feed.length();
  if (s.length > 0) {
    s.newestOpenUs = feed[0].openTime().microsecondsSinceEpoch();
    s.oldestOpenUs = feed[static_cast<std::int64_t>(s.length) - 1].openTime().microsecondsSinceEpoch();
  }
  return s;
}

void Indicator::invalidateMappedIndexCache() const {
  mappedPlain_.clear();
  mappedConfirmed_.clear();
}

// Translates an index of baseFeed_ into one of feed_. Without both feeds, or for an index outside
// baseFeed_, the index comes back unchanged. The result is -1 when feed_ has no candle that fits,
// so callers must expect it.
std::int64_t Indicator::getMappedIndex(std::int64_t index, bool confirmedOnly) const {
  if (baseFeed_ == nullptr || feed_ == nullptr || index < 0 ||
      index >= static_cast<std::int64_t>(baseFeed_->length())) {
    return index;
  }
  // Appends, bulk loads, merges and the ring dropping its oldest candle all move the newest or the
  // oldest candle or the length of a feed; any of them shifts the indexes the cache was built on.
  const FeedStamp baseStamp = stampOf(*baseFeed_);
  const FeedStamp feedStamp = stampOf(*feed_);
  if (!(baseStamp == mappedBaseStamp_) || !(feedStamp == mappedFeedStamp_)) {
    invalidateMappedIndexCache();
    mappedBaseStamp_ = baseStamp;
    mappedFeedStamp_ = feedStamp;
  }
  // Both questions can have different answers for the same candle, so each has its own cache.
  std::vector<std::int64_t>& cache = confirmedOnly ? mappedConfirmed_ : mappedPlain_;
  const auto slot = static_cast<std::size_t>(index);
  if (slot < cache.size() && cache[slot] != kUnmapped) return cache[slot];
  const std::int64_t result = computeMappedIndex(index, confirmedOnly);
  // Grows to the full base length at once, so asking for index after index does not resize each
  // time.
  if (slot >= cache.size()) cache.resize(std::max(slot + 1, baseStamp.length), kUnmapped);
  cache[slot] = result;
  return result;
}

// Finds the newest candle of feed_ that opened at or before t, by binary search over open times
// that fall as the index rises. With opens at 12:00, 11:00 and 10:00 and t at 11:15, index 1 fits,
// index 0 is too late, and the result is 1.
std::int64_t Indicator::computeMappedIndex(std::int64_t index, bool confirmedOnly) const {
  const DateTime t = (*baseFeed_)[index].openTime();
  const auto count = static_cast<std::int64_t>(feed_->length());
  std::int64_t lo = 0;
  std::int64_t hi = count - 1;
  std::int64_t result = -1;
  while (lo <= hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const DateTime& open = (*feed_)[mid].openTime();
    if (open.isAtSameMomentAs(t)) {
      result = mid;
      break;
    }
    // This candle qualifies, but a newer one might too, so it is kept while the search goes on
    // towards lower indexes.
    if (open.isBefore(t)) {
      result = mid;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  // In the hourly example the 11:00 candle closes at 12:00, after 11:15, so the answer moves from
  // 1 to 2. For t at 10:15 the match is index 2, nothing older exists, and the result is -1.
  if (confirmedOnly && result >= 0 && t.isBefore((*feed_)[result].closeTime())) {
    // The candle was still open at t; without an older one no closed candle exists yet.
    result = result + 1 < count ? result + 1 : -1;
  }
  return result;
}

// Passes on only ids and names. The pointers in list must not be null, since each one is read.
std::string getDisplayName(std::span<const Indicator* const> list, const Indicator& indicator) {
  std::vector<IndicatorListEntry> entries;
  entries.reserve(list.size());
  for (const Indicator* i : list) entries.push_back(IndicatorListEntry{i->id(), i->name()});
  return listDisplayName(entries, indicator.id(), indicator.name());
}

// Calculates on a copy, so the given indicator keeps its own history. The copy remembers the
// address of feed, which must therefore live as long as the copy uses it. Exceptions from the
// calculation reach the caller.
std::unique_ptr<Indicator> calculateHistory(const Indicator& indicator, const CandlesFeed& feed) {
  std::unique_ptr<Indicator> copy = indicator.copyWith();
  copy->initCurvesData(feed);
  return copy;
}

// Two copies with equal settings are not equal, because identity is part of the test.
bool Indicator::operator==(const Indicator& other) const {
  // The calculation is the instance's own virtual `calculate`, so the same calculation means the
  // same instance.
  return typeid(*this) == typeid(other) && position_ == other.position_ && name_ == other.name_ && this == &other &&
         history_ == other.history_ && crossSize_ == other.crossSize_ && circleSize_ == other.circleSize_;
}

// Leaves out the history although operator== compares it. Equal objects still get equal hashes,
// and the hash does not change when initCurvesData installs a new history.
std::size_t Indicator::hash() const {
  std::size_t seed = 0;
  const auto combine = [&seed](std::size_t v) { seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  const auto optional = [](const std::optional<double>& v) { return v ? std::hash<double>{}(*v) : 0x51ed27ULL; };
  combine(static_cast<std::size_t>(position_));
  combine(static_cast<std::size_t>(name_));
  combine(std::hash<const Indicator*>{}(this));
  combine(optional(crossSize_));
  combine(optional(circleSize_));
  return seed;
}

}  // namespace zedevid
