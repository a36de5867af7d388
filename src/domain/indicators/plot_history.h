#pragma once

// The plot history of one indicator: for every candle, the list of plots the kind produced, in a
// fixed-capacity ring read newest first (index 0 is the newest candle), like `CircularBuffer`.
//
// Stored in columns per curve rather than as one list per candle. A curve is one plot of a list,
// named by its title, its kind and its rank among same-titled plots of that kind. Each curve keeps its
// values in a contiguous array, its title, colours and styles once (an interned table of the distinct
// styles it has shown, with a per-candle style index only once a second style appears), and its
// attached data only once a kind attaches some. A candle keeps just the id of its list's layout (which
// curves, in which order). Reading a candle's whole list builds it back, equal field for field to
// what the kind produced; readers of single values go straight to the columns.
//
// A curve holds its candles by slot in a small table until it is on enough of them to pay for a
// full-length column. Curves and layouts are indexed by title, so a new title costs no search
// through the earlier ones.
//
// A kind that titles a line by a running number (a target numbered per signal, "Buy Target 17",
// each on a short run of candles) declares the family of those titles (`familyFor`): its members
// share one curve whose candles hold the member's number beside its value, so a layout or a row
// stands for the family and a new number costs no curve, layout or row of its own. Readers see each
// member as a curve of its own, as if it had been stored apart.
//
// Values written onto an older candle while a later candle is being calculated (a pivot confirmed
// late, a divergence found `lookbackRight` candles on) are kept as versions: `valueAsOf` answers what
// the curve held at a candle when an older candle was the newest, so a replay sees what live saw.
//
// One thread at a time, like its indicator. Indexes outside the history fail with `IndexError`,
// like the ring.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/indicators/plot.h"

namespace zedevid {

class PlotHistory {
 public:
  using CurveId = std::uint32_t;
  static constexpr CurveId kNoCurve = UINT32_MAX;

  // A capacity of 0 has no slot to write and is rejected.
  explicit PlotHistory(std::size_t capacity);
  // As above, taking over the columns of `replaced`, a history no one reads any more, so that a
  // new pass writes into memory already mapped rather than faulting in fresh pages. `replaced` is
  // left empty; columns the new history has not taken by `releaseSpareColumns` are freed then.
  PlotHistory(std::size_t capacity, PlotHistory&& replaced);
  // Frees the columns taken over from a replaced history that no curve has used.
  void releaseSpareColumns() {
    spareColumns_.clear();
    spareStyles_.clear();
    spareRooms_.clear();
    for (Curve& c : curves_) c.data.dropRoom();
  }

  // Once a pass has written its candles: room for what live candles add until the ring is full and
  // after, in the share the pass's candles had of it (a sparse curve's cells, a data column's shared
  // entries and its free list), so that a new candle finds its room made rather than growing a table.
  void reserveForLive();

  std::size_t capacity() const { return capacity_; }
  std::size_t length() const { return length_; }
  std::size_t size() const { return length_; }
  bool isEmpty() const { return length_ == 0; }
  bool isNotEmpty() const { return length_ != 0; }

  // The list of candle `index`, rebuilt from the columns.
  PlotList operator[](std::int64_t index) const { return listAt(checkedSlot(index)); }
  PlotList first() const;
  PlotList last() const;

  void addFast(const PlotList& plots);
  void add(const PlotList& plots) { addFast(plots); }
  // Replaces the newest candle's list; an empty history refuses (`StateError`).
  void replaceLive(const PlotList& plots);
  // Replaces the list of an older candle. Inside a calculation (see `WriteScope`) the values it
  // changes are kept as versions of the candle being calculated.
  void set(std::int64_t index, const PlotList& plots);
  void clear();
  // As `set` with candle `index`'s list in which the titled curves' plots take these values
  // (`bitsOf`), for curves of that list whose plot carries no data: their styles stay. False,
  // having changed nothing, where a curve is not so (the list then goes through `set`).
  bool setValues(std::int64_t index, std::span<const std::pair<CurveId, std::uint64_t>> values);

  // A candle the history holds, newest first, whose calculation wrote after newer ones were added.
  struct HeldCandle {
    std::int64_t index;
  };
  // A value that the calculation of candle `writer` gave an older candle `index` (both newest
  // first), written once later rows are in.
  struct BackValue {
    std::int64_t index;
    std::int64_t writer;
    std::uint64_t bits;
  };
  // `setValues` of one curve on several candles, each in the scope of its writer (`WriteScope` with
  // a `HeldCandle`), for candles from older to newer: as those calls, for a curve kept in cells
  // (`keepSparse`) that holds nothing on those candles nor after them, in their lists, in a style
  // without data. False, with nothing written, where that is not so.
  bool setBackValues(CurveId curve, std::span<const BackValue> values);
  // Marks the calculation of one candle: writes through `set` meanwhile belong to that candle (the
  // one to be appended when `isNewCandle`, else the newest, or a held one).
  class WriteScope {
   public:
    // Inline: every candle of a pass and every live tick opens one.
    WriteScope(PlotHistory& history, bool isNewCandle) : history_(history) {
      history_.writer_ = isNewCandle ? history_.newestSerial_ + 1 : history_.newestSerial_;
    }
    // A pass that writes the values a candle's calculation puts onto older candles once the rows of
    // later candles are in: they are kept as they would have been while that candle was calculated.
    WriteScope(PlotHistory& history, HeldCandle writer) : history_(history) {
      history_.writer_ = history_.serialOf(writer.index);
    }
    ~WriteScope() { history_.writer_.reset(); }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

   private:
    PlotHistory& history_;
  };

  // ---- Rows ----

  // A kind whose candles are one of a few fixed lists (every field but the values the same from
  // candle to candle) registers each list once as a row: its layout and each plot's style are found
  // then, so writing a candle stores its values only. Rows stay valid while the history lives.
  using RowId = std::uint32_t;
  // The row of `plots` (their values are ignored); the same lists give the same row. The plots at
  // the positions set in `dataPerCandle` (bit i for position i) take their data from each candle
  // (the `data` of `addRow`, in position order), not from the row: a number that differs on every
  // candle is kept in the curve's data column. The lines, shapes and dots at the positions set in
  // `colourPerCandle` take their colour from each candle (the `colours` of `addRow`, by position):
  // a line coloured by its trend stays one row whatever colours its candles take, each colour kept
  // once in the curve's table of styles.
  RowId rowFor(const PlotList& plots, std::uint32_t dataPerCandle = 0, std::uint32_t colourPerCandle = 0);
  // Whether the row's candles give colours of their own.
  bool rowColoured(RowId row) const { return rows_[row].colourPerCandle != 0; }
  // The values a candle of the row takes: one per plot, then the number of each of its plots that
  // stands for a family (see `familyFor`), in their order, as a value.
  std::size_t rowSize(RowId row) const { return rows_[row].cells.size() + rows_[row].numbered; }
  // How many plots of the row take their data from each candle.
  std::size_t rowDataCount(RowId row) const { return rows_[row].dataCount; }
  // A value as `addRow` takes it.
  static constexpr std::uint64_t bitsOf(const std::optional<double>& v) { return toBits(v); }
  static constexpr std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }
  static std::optional<double> valueOfBits(std::uint64_t bits) { return fromBits(bits); }
  // Appends a candle whose list is `row` with `values` (one per plot, in the row's order) and the
  // data of the plots that take theirs from each candle (`rowDataCount`, moved from; none when
  // empty), as `addFast` would with that list. `colours`: by position, the colours of the plots the
  // row colours per candle (see `rowFor`); without them those plots keep the row's.
  void addRow(RowId row, std::span<const std::uint64_t> values, std::span<PlotData> data = {},
              const SharedColor* colours = nullptr) {
    // A new candle in a slot never written since the last clear has nothing to release, and a row
    // whose columns are known writes its values straight into them.
    if (row < rows_.size() && length_ < capacity_ && data.empty()) {
      Row& r = rows_[row];
      if (r.direct && r.colourPerCandle == 0 && columnsEpoch_ == r.planEpoch &&
          values.size() == r.cells.size() + r.numbered &&
          (r.numbered == 0 || numbersGiven(r, values.data()))) {
        appendPlanned(r, values.data());
        return;
      }
    }
    if (colours != nullptr) [[unlikely]] {
      addColouredRowSlow(row, ColouredCandle{values, data, colours});
      return;
    }
    addRowSlow(row, values, data);
  }
  // As `addRow` without data, for a pass writing a coloured row's candles one after another: a new
  // candle in a slot never written goes straight through the row's plan.
  void addColouredRow(RowId row, std::span<const std::uint64_t> values, const SharedColor* colours);
  // `count` candles, candle i of row rows[rowOf[i]] (of `rowCount`) with its values (one per plot,
  // as `addRow` takes them) at values + i * valueStride and its colours (by position, as
  // `addColouredRow` takes them) at colours + i * colourStride.
  struct ColouredBlock {
    const RowId* rows = nullptr;
    std::size_t rowCount = 0;
    const std::uint8_t* rowOf = nullptr;
    std::size_t count = 0;
    const std::uint64_t* values = nullptr;
    std::size_t valueStride = 0;
    const SharedColor* colours = nullptr;
    std::size_t colourStride = 0;
  };
  // As `addColouredRow` of each candle of the block in turn, into fresh slots: the curves that
  // every candle's row holds in columns (a kind's lines) are written a column at a time, the rest
  // (markers on a few candles) candle by candle. False, having changed nothing, where the block
  // does not go so (rows without data or numbers, no versions, room for all); the candles then go
  // one by one.
  bool addColouredBlock(const ColouredBlock& block);
  // A row's plan copied out for a pass that appends that row candle after candle (see
  // `Indicator::RowWriter`): the row's plots that go straight into a column (the first `columns`),
  // those with a per-candle style beside it (the next `styled`), and those of curves without
  // columns, which must be absent for the copy to apply. The plots that take their data from each
  // candle go among the columns too, their curves listed in `dataCurves`; a row's one such plot whose
  // curve keeps records is also its `recordCurve`, whose candles' records may then come with a run.
  // Rows with anything else take none.
  struct RowShortcut {
    static constexpr std::size_t kMaxColumns = 16;
    static constexpr std::size_t kMaxData = 2;
    std::uint64_t epoch = 0;    // the plan's; 0 for no shortcut
    std::uint64_t triedAt = 0;  // the epoch at which the row was last tried
    CurveId recordCurve = kNoCurve;
    std::uint32_t layout = 0;
    std::uint16_t columns = 0;
    std::uint16_t styled = 0;
    std::uint64_t absentCells = 0;  // bit i for cell i
    std::array<std::uint64_t*, kMaxColumns> values{};
    std::array<std::uint16_t*, kMaxColumns> styles{};
    std::array<std::uint16_t, kMaxColumns> cells{};
    std::array<std::uint16_t, kMaxColumns> style{};
    // The curves of the row's plots that take their data from each candle, in their order (their
    // values go through the columns above).
    std::uint16_t data = 0;
    std::array<CurveId, kMaxData> dataCurves{};
    // The row's family plots, each written to the member its number names; the shortcut holds for
    // a candle whose member is the one its family met last (a target held over many candles).
    static constexpr std::size_t kMaxMembers = 2;
    std::uint16_t members = 0;
    std::array<CurveId, kMaxMembers> memberCurves{};
    std::array<std::uint16_t, kMaxMembers> memberCells{};
    std::array<std::uint16_t, kMaxMembers> memberNumbers{};  // the positions of their numbers
  };
  // Fills `out` for `row` when its candles can be appended through it (its plan made first); sets
  // `out.triedAt` in any case.
  void shortcutFor(RowId row, RowShortcut& out);
  bool shortcutTried(const RowShortcut& s) const { return columnsEpoch_ == s.triedAt; }
  // Appends a candle through `s`, as `addRow` would with the row's values (one per plot); false,
  // having changed nothing, when the shortcut does not hold for it.
  bool appendThrough(const RowShortcut& s, const std::uint64_t* values) {
    // A candle of a row whose curve keeps records comes with its record.
    return s.recordCurve == kNoCurve && appendValuesThrough(s, values);
  }
  // As `appendThrough` with the data of the row's plots that take theirs from each candle (moved
  // from), as `addRow` takes it.
  bool appendThrough(const RowShortcut& s, const std::uint64_t* values, std::span<PlotData> data);
  // As `appendThrough` with data that is copied only where it is kept (see `DataColumn::setShared`).
  bool appendThroughSharing(const RowShortcut& s, const std::uint64_t* values, std::span<const PlotData> data);
  // Appends `count` candles through `s`, as `appendThrough` would one after the other: `cells[c]`
  // holds the value of the row's plot c on each of them, and a null `cells[c]` is absent on all.
  // `records`: for a shortcut with a record curve, the candles' records one after the other (the
  // words of its format each); without them such a shortcut does not hold.
  // False, having changed nothing, when the shortcut does not hold for all of them.
  bool appendRunThrough(const RowShortcut& s, std::size_t count, const std::uint64_t* const* cells,
                        const std::uint64_t* records = nullptr);
  // As `appendRunThrough` with the data of the row's plots that take theirs from each candle, the
  // same on all `count` candles (one per such plot).
  bool appendRunThrough(const RowShortcut& s, std::size_t count, const std::uint64_t* const* cells,
                        std::span<const PlotData> data);
  // As `appendRunThrough` for candles of several rows, candle i through rows[rowOf[i]] (of
  // `rowCount`), where those rows write the same cells into the same columns and differ only in
  // their layouts and styles: the rows of a kind that colours each candle by its case. Rows with a
  // record curve do not hold here.
  bool appendRowsThrough(const RowShortcut* rows, std::size_t rowCount, const std::uint8_t* rowOf, std::size_t count,
                         const std::uint64_t* const* cells);
  // Rewrites the newest candle as `row`: the newest cell of each of its columns; as `replaceLive`.
  void replaceLiveRow(RowId row, std::span<const std::uint64_t> values, std::span<PlotData> data = {},
                      const SharedColor* colours = nullptr) {
    if (colours != nullptr) [[unlikely]] {
      replaceColouredLiveRow(row, ColouredCandle{values, data, colours});
      return;
    }
    replacePlainLiveRow(row, values, data);
  }
  // As `replaceLiveRow` with one value per plot and no data, where the newest candle already is a
  // candle of `row` and nothing of it needs releasing (no versions, no kept plots or data): its cells
  // are overwritten in place, as a live tick mostly does. False, having changed nothing, otherwise.
  // `colours`: as `addRow` takes them.
  bool rewriteLiveRow(RowId row, const std::uint64_t* values, const SharedColor* colours = nullptr) {
    if (row >= rows_.size() || length_ == 0 || hasVersions_ || hasWholeOrData_) return false;
    Row& r = rows_[row];
    const auto slot = static_cast<std::size_t>(head_);
    if (!r.direct || r.dataCount != 0 || layoutAt(slot) != r.layout) return false;
    if (r.colourPerCandle != 0) [[unlikely]] return rewriteColouredLiveRow(r, slot, values, colours);
    if (r.numbered != 0 && !numbersGiven(r, values)) return false;
    if (!(columnsEpoch_ == r.planEpoch)) [[unlikely]] planRow(r);
    for (const ColumnWrite& w : r.columnPlan) w.values[slot] = values[w.cell];
    for (const StyledWrite& w : r.styledPlan) {
      w.values[slot] = values[w.cell];
      w.styles[slot] = w.style;
    }
    for (const CellPlan& p : r.plan) {
      // `put` overwrites or erases the candle's cell, as releasing it and writing it again would.
      if (p.mode == CellPlan::general || values[p.cell] != kAbsentBits || !curves_[p.curve].cells.empty()) {
        appendGeneral(p, slot, values[p.cell]);
      }
    }
    for (const MemberWrite& w : r.memberPlan) appendMember(w, slot, values);
    ++changes_;
    return true;
  }

  // ---- Numbered curves ----

  // The family of the titles that are `plot`'s title followed by a number ("Buy Target " for
  // "Buy Target 17"), plots of its kind (lines, shapes or dots): found, or declared now, before any
  // candle writes one of its members. Afterwards a row's plot titled as `plot` stands for the
  // family's member of each candle, whose number the candle gives after the row's values (see
  // `rowSize`), and a list's plot with such a title is that member. A candle holds at most one
  // member of a family: the list's first.
  using FamilyId = std::uint32_t;
  FamilyId familyFor(const Plot& plot);
  // The member numbered `number` as a curve, or kNoCurve when the family has none yet.
  CurveId memberOf(FamilyId family, std::int64_t number) const;
  // As `memberOf`, adding the member when there is none: `plot` is how it is drawn (its title the
  // family's with the number, its styles applied). A member a row meets first is drawn as the row's
  // plot, titled with its number.
  CurveId addMember(FamilyId family, std::int64_t number, const Plot& plot);
  // Room for `more` further members of `family`, and for as many among all families: adding them
  // then allocates nothing here (for a kind whose live candles add members).
  void reserveMembers(FamilyId family, std::size_t more);

  // ---- Columns ----

  // The first curve titled `title` (any kind), or kNoCurve. Curves never go away while the history
  // lives, so an id stays valid.
  CurveId curveOf(std::string_view title) const;
  // Every curve a reader can see: a family's members count, the family's own shared curve not.
  std::size_t curveCount() const { return curves_.size() - families_.size() + members_.size(); }
  // How many curves are titled `title` (of any kind and rank).
  std::size_t curveCountOf(std::string_view title) const;
  const SharedText& curveTitle(CurveId curve) const {
    return curve < curves_.size() ? curves_[curve].title : members_[curve - kMemberBase].title;
  }
  // The curve titled `title` that comes first in the list of candle `index`, or kNoCurve (also for
  // an index outside the history).
  CurveId curveAt(std::int64_t index, std::string_view title) const;
  // The one curve titled `title` when no other curve (nor a family's member) takes that title, else
  // kNoCurve: then `curveAt(index, title)` is that curve on every candle whose list holds it, so a
  // reader that keeps it reads `valueBits` without the search through the list.
  CurveId soleCurveTitled(std::string_view title) const;
  // A number no other history has, nor a copy of this one, and one that grows with every curve,
  // family or member added: together they tell a reader that keeps curve ids by title whether those
  // still stand (ids never change while a history lives, but a new curve may share a title).
  std::uint64_t identity() const { return identity_.value; }
  std::size_t curvesAdded() const { return curves_.size() + families_.size() + members_.size(); }
  // Keeps the curve's candles in cells however many there are (a column is not made for it): for
  // marks on a small share of a long history, which a column would hold as absent on every other
  // candle, paying to fault in and fill it. A curve that already has a column keeps it.
  void keepSparse(CurveId curve) {
    if (curve < curves_.size()) curves_[curve].keepSparse = true;
  }
  // Whether the list of candle `index` holds the curve (false outside the history).
  bool has(std::int64_t index, CurveId curve) const;
  // The value of the curve at candle `index`; nothing when absent there or outside the history.
  std::optional<double> value(std::int64_t index, CurveId curve) const {
    if (index < 0 || index >= static_cast<std::int64_t>(length_)) return std::nullopt;
    if (curve >= curves_.size()) return memberValue(slotOf(index), curve);
    const std::size_t slot = slotOf(index);
    if (!inLayout(slot, curve)) return std::nullopt;
    return fromBits(curves_[curve].bitsAt(slot));
  }
  // As `value`, as `bitsOf` gives it (an absent value's bits where there is none): for readers that
  // test many candles, which an optional returned through memory would stall.
  std::uint64_t valueBits(std::int64_t index, CurveId curve) const {
    if (index < 0 || index >= static_cast<std::int64_t>(length_)) return kAbsentBits;
    const std::size_t slot = slotOf(index);
    if (curve >= curves_.size()) return memberBits(slot, curve);
    if (!inLayout(slot, curve)) return kAbsentBits;
    return curves_[curve].bitsAt(slot);
  }
  static constexpr bool isAbsentBits(std::uint64_t bits) { return bits == kAbsentBits; }
  // As `value`, as the curve stood when candle `asOfIndex` was the newest: values written back by a
  // newer candle are not seen yet.
  std::optional<double> valueAsOf(std::int64_t index, CurveId curve, std::int64_t asOfIndex) const;
  // The data attached to the curve's plot at candle `index`; null when absent. Valid until the
  // candle's list changes.
  const PlotData* data(std::int64_t index, CurveId curve) const;
  // Where `data` is a record the curve keeps as words (record_data_map.h), those words, read
  // without making its map; null otherwise.
  const std::uint64_t* recordWords(std::int64_t index, CurveId curve) const;
  // The data of the first plot in the list of candle `index` (null for an empty list or a plot
  // without data); outside the history an `IndexError`.
  const PlotData* frontData(std::int64_t index) const;
  // The curve's plot at candle `index`, rebuilt; nothing when absent.
  std::optional<Plot> plotAt(std::int64_t index, CurveId curve) const;
  // The position of the curve in the list of candle `index`, or nothing.
  std::optional<std::size_t> positionAt(std::int64_t index, CurveId curve) const;
  // Incremented by every change, so readers can tell a cached answer is stale.
  std::uint64_t changeCount() const { return changes_; }

  // A curve's column for readers that go down it candle after candle: where its values and the
  // candles' layouts lie, and which layouts hold the curve. Valid until the next change
  // (`changeCount`). `values` is null where reads must go through `valueAsOf`: a curve without a
  // full column, or with values written back onto older candles.
  struct ColumnView {
    const std::uint64_t* values = nullptr;
    // By slot; null while every candle has the one layout `sharedLayout`.
    const std::uint32_t* layoutOf = nullptr;
    std::uint32_t sharedLayout = 0;
    std::vector<std::uint8_t> inLayout;  // by layout id: 1 where the curve is in the list
    std::int64_t head = -1;
    std::int64_t capacity = 0;
    std::int64_t length = 0;
    // The slot of candle `index`, which must be inside the history.
    std::int64_t slotOf(std::int64_t index) const {
      const std::int64_t s = head - index;
      return s < 0 ? s + capacity : s;
    }
    // Whether the list of the candle in `slot` holds the curve.
    bool listedAt(std::int64_t slot) const {
      return inLayout[layoutOf != nullptr ? layoutOf[slot] : sharedLayout] != 0;
    }
  };
  ColumnView columnView(CurveId curve) const;

  // Bytes held (columns, layouts and style tables), for the benchmarks.
  std::size_t memoryBytes() const;
  // Plots stored over all candles held (the number of list entries a per-candle layout would keep).
  std::size_t plotCount() const;

 private:
  static constexpr std::uint64_t kAbsentBits = 0x7ff4a55e70000001ULL;
  static constexpr std::uint16_t kWholeStyle = UINT16_MAX;
  // Members of families are curves from this id on (member i is kMemberBase + i).
  static constexpr CurveId kMemberBase = 0x80000000U;
  static constexpr std::uint32_t kNoMember = UINT32_MAX;
  static constexpr FamilyId kNoFamily = UINT32_MAX;

  struct Version {
    std::int64_t serial;
    std::uint64_t bits;
  };
  // The versions of one curve's candles, by the candle's serial: its own value first, then each
  // writer's, in the order they wrote. Values written back reach their candles oldest first and
  // candles leave the ring oldest first, so the candles are one flat block appended at its end and
  // dropped from its front, with up to two versions each in place (more go to a list apart).
  class CandleVersions {
   public:
    bool empty() const { return begin_ == entries_.size(); }
    // The candle's versions; empty when it has none.
    std::span<const Version> of(std::int64_t serial) const;
    // `writer` changed the candle's value from `old` to `now`: the candle's own value is kept
    // first, then the writer's (a writer that writes again replaces its own). Inline for a candle
    // newer than every one with versions (a pass writing marks back), which takes a fresh entry.
    void record(std::int64_t serial, std::int64_t writer, std::uint64_t old, std::uint64_t now) {
      if (begin_ != entries_.size() && entries_.back().serial >= serial) {
        recordAmong(serial, writer, old, now);
        return;
      }
      // Field by field: an entry built on the stack and copied in 16-byte moves would wait on its
      // own 8-byte stores.
      Entry& e = entries_.emplace_back();
      e.serial = serial;
      e.versions[0].serial = serial;
      if (writer == serial) {
        e.count = 1;
        e.versions[0].bits = now;
      } else {
        e.count = 2;
        e.versions[0].bits = old;
        e.versions[1].serial = writer;
        e.versions[1].bits = now;
      }
      // Appends come candles apart, each to a line not in the cache: the next one is asked for now.
      const auto* next = reinterpret_cast<const char*>(entries_.data() + entries_.size());
      __builtin_prefetch(next, 1);
      __builtin_prefetch(next + sizeof(Entry) - 1, 1);
    }
    void erase(std::int64_t serial);
    // Drops the candles older than `serial`.
    void dropBefore(std::int64_t serial);
    // Both: a candle's slot is written again. Inline: every live tick releases the newest candle,
    // which mostly has nothing to forget.
    void forget(std::int64_t oldest, std::int64_t released) {
      if (empty() || (entries_[begin_].serial >= oldest && entries_.back().serial < released)) return;
      dropBefore(oldest);
      erase(released);
    }
    void clear();
    // Empty, with the room `old`'s candles had (`old` is left empty).
    void takeRoomOf(CandleVersions& old) {
      entries_ = std::move(old.entries_);
      entries_.clear();
      begin_ = 0;
    }
    std::size_t memoryBytes() const;

   private:
    static constexpr std::uint32_t kInPlace = 2;
    struct Entry {
      std::int64_t serial;
      std::uint32_t count;
      std::uint32_t spill;  // the list apart, once `count` exceeds kInPlace
      std::array<Version, kInPlace> versions;
    };
    // The entry of `serial` at or after `begin_`, or the end.
    std::size_t find(std::int64_t serial) const;
    // `record` for a candle no newer than the newest with versions.
    void recordAmong(std::int64_t serial, std::int64_t writer, std::uint64_t old, std::uint64_t now);
    void release(Entry& e);

    std::vector<Entry> entries_;  // by serial from `begin_` on
    std::size_t begin_ = 0;
    std::vector<std::vector<Version>> spills_;
    std::vector<std::uint32_t> freeSpills_;
  };
  // A per-slot column whose growth leaves the new elements as they are: every slot is written
  // before it is read (a slot beyond the newest is never read), so filling it first is wasted.
  template <typename T>
  struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };
  using ValueColumn = std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>>;

  // The data of a dense curve's candles. Objects, maps and texts (what a kind attaches to every
  // candle until what it describes changes, a pivot structure) are shared: per slot the number of
  // an entry (0 for none) in a table of the data written, each entry kept once with a count of the
  // candles that hold it, so a run of candles holds its object once. Entries live in fixed blocks, so
  // a pointer to one stays valid while its candles hold it. Scalars (a number that differs on every
  // candle) are kept per slot. Records a kind keeps as words (record_data_map.h) are kept per slot
  // as those words, their map made when a candle's data is first read and kept with the candle
  // until it is written again (other data given to such a column is kept as given). The data the
  // column starts with decides which.
  class DataColumn {
   public:
    DataColumn() = default;
    DataColumn(const DataColumn& other) { *this = other; }
    DataColumn& operator=(const DataColumn& other);
    DataColumn(DataColumn&&) noexcept = default;
    DataColumn& operator=(DataColumn&&) noexcept = default;

    // No column yet: every slot holds none.
    bool empty() const { return refs_.empty() && plain_.empty() && held_.empty(); }
    // A column of `capacity` slots holding none, of the form `first` calls for (see above), in the
    // room kept by `keepRoomOf` where there is some.
    void allocate(std::size_t capacity, const PlotData& first);
    // Empty, keeping the arrays and entry blocks of `old` (left empty) for the next `allocate`: a
    // new pass then writes the same curve's data into memory already mapped. What `old`'s candles
    // held is let go of now, so that a kind can refill it.
    void keepRoomOf(DataColumn& old);
    // Lets go of kept room `allocate` did not take.
    void dropRoom() { room_.reset(); }
    void clear() { *this = DataColumn(); }
    const PlotData& at(std::size_t slot) const {
      if (format_ != nullptr) return recordAt(slot);
      return shared_ ? entry(refs_[slot]).data : plain_[slot];
    }
    void set(std::size_t slot, PlotData data);
    // As `set`, copying `data` only where the column keeps a new entry of it: a candle that holds
    // the data of the candle before takes no copy.
    void setShared(std::size_t slot, const PlotData& data);
    // As `set` of `data` on the `count` slots from `slot` on, slots never written since the column
    // was made: a run of candles that share an object holds one entry.
    void setRun(std::size_t slot, std::size_t count, const PlotData& data);
    void reset(std::size_t slot) {
      if (format_ != nullptr) {
        if (held_[slot] >= kMade) made(slot) = PlotData();
        held_[slot] = kNone;
        return;
      }
      if (!shared_) {
        plain_[slot] = PlotData();
        return;
      }
      const std::uint32_t old = refs_[slot];
      if (old == 0) return;
      refs_[slot] = 0;
      drop(old);
    }
    // The records format the column keeps words of, or null.
    const PlotDataMap::Format* recordFormat() const { return format_; }
    // The words of the record the slot holds (its map made or not), or null.
    const std::uint64_t* recordWords(std::size_t slot) const {
      if (format_ == nullptr || held_[slot] == kNone || held_[slot] == kMade) return nullptr;
      return words_.data() + slot * format_->words;
    }
    // Records of the column's format for the `count` slots from `slot` (the format's words each,
    // one after the other), as `set` of their maps.
    void setRecords(std::size_t slot, std::size_t count, const std::uint64_t* words);
    // Entries made ahead for `inUse` of them, and a free list that never grows (see `reserveForLive`).
    void reserveEntries(std::size_t inUse);
    // Shared entries candles hold now.
    std::size_t entriesInUse() const { return shared_ && entries_ > 0 ? entries_ - 1 - free_.size() : 0; }
    std::size_t memoryBytes() const;

   private:
    // What a slot of a records column holds.
    static constexpr std::uint8_t kNone = 0;
    static constexpr std::uint8_t kRecord = 1;  // its words, no map made yet
    static constexpr std::uint8_t kMade = 2;    // its data in `made_`, other than its words
    static constexpr std::uint8_t kRead = 3;    // its words, and their map in `made_`
    const PlotData& recordAt(std::size_t slot) const;
    // The slot's place among the made data, its block made on first use.
    PlotData& made(std::size_t slot) const;
    // A shared column's slot takes `data`: the entry of the slot or of the last write when it
    // holds the same, else a new entry moved or copied from `data`.
    template <class Data>
    void keepShared(std::size_t slot, Data&& data);
    // An entry no slot uses: a freed one, else the next, its block made on first use.
    std::uint32_t unusedEntry();

    struct Entry {
      PlotData data;
      std::uint32_t uses = 0;
    };
    static constexpr std::size_t kBlockBits = 8;
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
    Entry& entry(std::uint32_t i) { return blocks_[i >> kBlockBits][i & (kBlockSize - 1)]; }
    const Entry& entry(std::uint32_t i) const { return blocks_[i >> kBlockBits][i & (kBlockSize - 1)]; }
    void drop(std::uint32_t i);

    bool shared_ = false;
    std::vector<PlotData> plain_;      // by slot, when not shared
    std::vector<std::uint32_t> refs_;  // by slot, when shared
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    std::uint32_t entries_ = 0;  // entries made; entry 0 is none and never used
    std::uint32_t last_ = 0;     // the entry set last, which the next candle most likely shares
    std::vector<std::uint32_t> free_;
    // A records column: the format, its words by slot, what each slot holds, and the data made for
    // the slots read (or given other data), in fixed blocks so that a pointer to one stays valid.
    const PlotDataMap::Format* format_ = nullptr;
    std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> words_;
    mutable std::vector<std::uint8_t> held_;
    mutable std::vector<std::unique_ptr<PlotData[]>> made_;
    // What `keepRoomOf` kept, until `allocate` takes it; its blocks of entries hold none.
    struct Room {
      std::vector<PlotData> plain;
      std::vector<std::uint32_t> refs;
      std::vector<std::unique_ptr<Entry[]>> blocks;
      std::vector<std::uint32_t> free;
      std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> words;
      std::vector<std::uint8_t> held;
    };
    std::unique_ptr<Room> room_;
    // A block of entries that hold none: a kept one, else a new one.
    std::unique_ptr<Entry[]> newBlock();
  };

  struct StyleMemoEntry {
    std::uint32_t colour;
    std::uint16_t style;
  };
  struct VariantHint {
    std::uint32_t colour = 0;
    std::uint16_t base = 0;
    std::uint16_t style = kWholeStyle;  // none
  };
  // A candle of a curve that has no columns yet.
  struct Cell {
    std::uint64_t bits = kAbsentBits;
    std::uint16_t style = 0;
    std::uint32_t member = kNoMember;  // a family's: which of its members the candle holds
    // Null for none. Held apart, so a pointer to it stays valid while its candle holds it even as
    // the curve's cells move.
    std::shared_ptr<const PlotData> data;
  };
  // The candles of a curve without columns, in slot order. Such a curve mostly lives on one run of
  // candles (a numbered target from its signal to its break), so its cells are appended at the end:
  // one block per curve rather than a node per candle, which a pass writes and frees by the million.
  // The block keeps its free room as a gap where it was last written: once a full history wraps,
  // each new candle frees and writes the slots at its head, in the middle of the slot order, and
  // the gap follows the head there instead of every later cell moving each time.
  class SlotCells {
   public:
    struct Entry {
      std::uint32_t slot;
      Cell cell;
    };
    bool empty() const { return size() == 0; }
    std::size_t size() const { return entries_.size() - gap_; }
    std::size_t capacity() const { return entries_.capacity(); }
    // Room for `cells` cells without growing: what the gap takes once the cells fill the block.
    // With `holders` of data made ahead, for cells with data to come.
    void reserve(std::size_t cells, std::size_t holders = 0) {
      if (cells > entries_.capacity()) entries_.reserve(cells);
      std::vector<std::shared_ptr<PlotData>>& held = spareData_.held;
      held.reserve(std::max(kSpareData, held.size() + holders));
      for (std::size_t k = 0; k < holders; ++k) held.push_back(std::make_shared<PlotData>());
    }
    // The cell of the highest slot (not empty).
    const Entry& back() const { return at(size() - 1); }
    const Cell* find(std::uint32_t slot) const {
      // Mostly the newest candle written, or one after it.
      if (empty() || back().slot < slot) return nullptr;
      if (back().slot == slot) return &back().cell;
      const std::size_t i = lowerBound(slot);
      return i < size() && at(i).slot == slot ? &at(i).cell : nullptr;
    }
    Cell& operator[](std::uint32_t slot) {
      if (empty() || back().slot < slot) return append(slot);
      const std::size_t i = lowerBound(slot);
      if (i < size() && at(i).slot == slot) return at(i).cell;
      return insertAt(i, slot);
    }
    void erase(std::uint32_t slot) {
      // Mostly a live candle newer than every cell.
      if (empty() || back().slot < slot) return;
      const std::size_t i = lowerBound(slot);
      if (i == size() || at(i).slot != slot) return;
      moveGapTo(i);
      Cell& cell = entries_[gapAt_ + gap_].cell;
      releaseData(cell);
      cell = Cell{};
      ++gap_;
    }
    // The holder of a cell's data: one a released cell left, refilled, or a new one.
    std::shared_ptr<const PlotData> holderOf(const PlotData& data) {
      if (spareData_.held.empty()) return std::make_shared<PlotData>(data);
      std::shared_ptr<PlotData> holder = std::move(spareData_.held.back());
      spareData_.held.pop_back();
      *holder = data;
      return holder;
    }
    // Lets go of the cell's data; a holder no one else shares is kept for the next cell.
    void releaseData(Cell& cell) {
      if (cell.data && cell.data.use_count() == 1 && spareData_.held.size() < spareData_.held.capacity()) {
        // Every holder is made as a `PlotData` (see `holderOf`).
        spareData_.held.push_back(std::const_pointer_cast<PlotData>(std::move(cell.data)));
      }
      cell.data.reset();
    }
    void clear() {
      entries_.clear();
      gapAt_ = 0;
      gap_ = 0;
    }
    // A cell after every other (`slot` past the last cell's).
    Cell& append(std::uint32_t slot) {
      if (gap_ == 0 || gapAt_ != size()) return insertAt(size(), slot);
      // The gap is at the end: its first entry is the new cell.
      Entry& e = entries_[gapAt_++];
      --gap_;
      e.slot = slot;
      e.cell = Cell{};
      // Appends come candles apart, each to a line not in the cache: the next one is asked for now.
      const auto* next = reinterpret_cast<const char*>(entries_.data() + gapAt_);
      __builtin_prefetch(next, 1);
      __builtin_prefetch(next + sizeof(Entry) - 1, 1);
      return e.cell;
    }
    // Room for n cells before the first one: a curve made dense at n cells then never grows its
    // cells one doubling at a time, which a live candle would pay for.
    void roomBeforeFirst(std::size_t n) {
      if (size() != 0 || entries_.capacity() >= n) return;
      entries_.clear();
      gapAt_ = gap_ = 0;
      entries_.reserve(n);
    }
    // Empty, with the room `old` had (which is left empty).
    void takeRoomOf(SlotCells& old) {
      entries_ = std::move(old.entries_);
      entries_.clear();
      gapAt_ = gap_ = 0;
      old.gapAt_ = old.gap_ = 0;
    }
    // f(slot, cell) for every cell in slot order.
    template <typename F>
    void forEach(F&& f) {
      for (std::size_t i = 0; i < gapAt_; ++i) f(entries_[i].slot, entries_[i].cell);
      for (std::size_t i = gapAt_ + gap_; i < entries_.size(); ++i) f(entries_[i].slot, entries_[i].cell);
    }

   private:
    Entry& at(std::size_t i) { return entries_[i < gapAt_ ? i : i + gap_]; }
    const Entry& at(std::size_t i) const { return entries_[i < gapAt_ ? i : i + gap_]; }
    // The position of the first cell whose slot is not below `slot`, among the cells in order.
    std::size_t lowerBound(std::uint32_t slot) const {
      const auto less = [](const Entry& e, std::uint32_t s) { return e.slot < s; };
      const auto first = entries_.begin();
      // A wrapped history frees and writes the slots at its head, where the gap sits: a slot between
      // the cells either side of the gap needs no search.
      const std::size_t next = gapAt_ + gap_;
      if ((gapAt_ == 0 || entries_[gapAt_ - 1].slot < slot) && (next == entries_.size() || entries_[next].slot >= slot)) {
        return gapAt_;
      }
      if (gapAt_ > 0 && entries_[gapAt_ - 1].slot >= slot) {
        return static_cast<std::size_t>(std::lower_bound(first, first + static_cast<std::ptrdiff_t>(gapAt_), slot, less) -
                                        first);
      }
      const auto after = first + static_cast<std::ptrdiff_t>(gapAt_ + gap_);
      return gapAt_ + static_cast<std::size_t>(std::lower_bound(after, entries_.end(), slot, less) - after);
    }
    // The gap starts before the cell at position `i` (or at the end for `size()`).
    void moveGapTo(std::size_t i) {
      if (gap_ == 0) {
        gapAt_ = i;
        return;
      }
      const auto first = entries_.begin();
      if (i < gapAt_) {
        std::move_backward(first + static_cast<std::ptrdiff_t>(i), first + static_cast<std::ptrdiff_t>(gapAt_),
                           first + static_cast<std::ptrdiff_t>(gapAt_ + gap_));
      } else if (i > gapAt_) {
        std::move(first + static_cast<std::ptrdiff_t>(gapAt_ + gap_), first + static_cast<std::ptrdiff_t>(i + gap_),
                  first + static_cast<std::ptrdiff_t>(gapAt_));
      }
      gapAt_ = i;
    }
    Cell& insertAt(std::size_t i, std::uint32_t slot) {
      if (gap_ == 0) {
        // Room as the block would grow by one, all of it the gap, at the end.
        const std::size_t cells = entries_.size();
        if (entries_.capacity() == 0) entries_.reserve(8);
        entries_.emplace_back();
        entries_.resize(entries_.capacity());
        gapAt_ = cells;
        gap_ = entries_.size() - cells;
      }
      moveGapTo(i);
      Entry& e = entries_[gapAt_++];
      --gap_;
      e.slot = slot;
      e.cell = Cell{};
      return e.cell;
    }

    // Holders of data released cells left: a live tick writes its candle's cell again. A copy of
    // the cells shares their holders, so it starts without spares.
    static constexpr std::size_t kSpareData = 8;
    struct SpareData {
      std::vector<std::shared_ptr<PlotData>> held;
      SpareData() = default;
      SpareData(const SpareData&) {}
      SpareData& operator=(const SpareData&) {
        held.clear();
        return *this;
      }
      SpareData(SpareData&&) noexcept = default;
      SpareData& operator=(SpareData&&) noexcept = default;
    };
    SpareData spareData_;
    // Cells in slot order, with `gap_` unused entries from `gapAt_` on.
    std::vector<Entry> entries_;
    std::size_t gapAt_ = 0;
    std::size_t gap_ = 0;
  };
  struct Curve {
    SharedText title;
    std::uint8_t kind = 0;  // the `Plot` alternative
    std::uint32_t rank = 0;
    // Distinct styles (value cleared); lines, shapes and dots only. A row's style keeps the data
    // its plot always carries; a list's style keeps none. Shared and immutable, so a pointer to a
    // style's data stays valid while the table grows.
    std::vector<std::shared_ptr<const Plot>> styles;
    std::uint16_t lastStyle = 0;
    // Once a row colours the curve's candles: per style, kPlainStyle or the style it recolours and
    // the colour (`base << 32 | colour`); such a style shares its base's plot.
    std::vector<std::uint64_t> variantOf;
    // The styles colours were found as, by a hash of the colour and the base (open addressing,
    // at most half full): a line coloured by its trend and a risk shade takes dozens in turn.
    std::vector<VariantHint> variantHints;
    std::uint32_t variantHintCount = 0;
    // The styles blocks of candles found (`addColouredBlock`) for base style `styleMemoBase`,
    // direct-mapped by colour: a hit costs no probe and no guess on whether the colour changed.
    // Styles are never dropped, so an entry stays right while the curve lives.
    std::uint16_t styleMemoBase = 0;
    std::vector<StyleMemoEntry> styleMemo;
    // Columns once the curve is on enough candles (`dense`), else its candles in `cells`.
    bool dense = false;
    bool keepSparse = false;  // never made dense (see `keepSparse`)
    ValueColumn values;  // read only where the curve is in the candle's list
    std::vector<std::uint16_t> styleOf;  // empty while one style is enough
    DataColumn data;                     // empty until a plot carries data
    SlotCells cells;
    std::unordered_map<std::uint32_t, Plot> whole;  // levels, fills, boxes, segments, unusual styles
    CandleVersions versions;
    // A family's shared curve (titled as the family), not seen by readers: which member each candle
    // holds, per slot once dense (where the family is in the candle's list), else in its cells.
    FamilyId family = kNoFamily;
    std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> memberOf;

    std::uint32_t memberAt(std::size_t slot) const {
      if (dense) return memberOf[slot];
      const Cell* cell = cells.find(static_cast<std::uint32_t>(slot));
      return cell == nullptr ? kNoMember : cell->member;
    }

    std::uint64_t bitsAt(std::size_t slot) const {
      if (dense) return values[slot];
      const Cell* cell = cells.find(static_cast<std::uint32_t>(slot));
      return cell == nullptr ? kAbsentBits : cell->bits;
    }
    std::uint16_t styleAt(std::size_t slot) const {
      if (dense) return styleOf.empty() ? 0 : styleOf[slot];
      const Cell* cell = cells.find(static_cast<std::uint32_t>(slot));
      return cell == nullptr ? 0 : cell->style;
    }
    // The data written with the candle's plot (none when it had none), or null.
    const PlotData* slotData(std::size_t slot) const {
      if (dense) return data.empty() ? nullptr : &data.at(slot);
      const Cell* cell = cells.find(static_cast<std::uint32_t>(slot));
      return cell == nullptr ? nullptr : cell->data.get();
    }
  };
  struct Layout {
    std::vector<CurveId> curves;
  };
  static constexpr std::uint64_t kPlainStyle = UINT64_MAX;
  struct RowCell {
    CurveId curve;
    std::uint16_t style;
  };
  // How `appendPlanned` writes the plots of a row into a fresh slot: the cells that go straight
  // into a curve's value column, those with a per-candle style beside it (a histogram coloured by
  // its sign), and the rest, each with its position in the row. Three plain loops, no dispatch per
  // cell.
  struct ColumnWrite {
    std::uint64_t* values;
    std::uint32_t cell;
  };
  struct StyledWrite {
    std::uint64_t* values;
    std::uint16_t* styles;
    std::uint32_t cell;
    std::uint16_t style;
  };
  // A plot of a row that stands for a family: its value at `cell`, its member's number at `numberAt`,
  // and the row's style, for a member the row meets before anyone added it.
  struct MemberWrite {
    CurveId curve;
    std::uint32_t cell;
    std::uint32_t numberAt;
    std::uint16_t style;
  };
  // A coloured plot's write beside its value, with the style of the colour it was last given (a live
  // tick mostly keeps its candle's colours).
  struct ColouredWrite {
    std::uint64_t* values;
    std::uint16_t* styles;
    std::uint32_t cell;
    CurveId curve;
    std::uint16_t base;
    std::uint16_t lastStyle;
    std::uint32_t lastColour;
  };
  struct CellPlan {
    enum Mode : std::uint8_t {
      skipAbsent,  // a curve without columns: an absent value in style 0 takes no cell
      general,     // through `put`
      coloured,    // through `put`, in the candle's colour
    };
    CurveId curve;
    std::uint32_t cell;
    std::uint16_t style;
    Mode mode;
  };
  struct Row {
    std::uint32_t layout = 0;
    std::vector<RowCell> cells;
    // Rows the columns cannot hold as values alone (data, levels, fills, boxes, segments, a style
    // past the table) are stored through their list.
    bool direct = true;
    PlotList plots;
    std::uint32_t dataPerCandle = 0;
    // The number of bits set in `dataPerCandle`, counted once.
    std::uint32_t dataCount = 0;
    // How many of its plots stand for a family (each takes a number after the row's values).
    std::uint32_t numbered = 0;
    // The positions whose colour each candle gives (see `rowFor`), and room for a candle's styles.
    std::uint32_t colourPerCandle = 0;
    std::vector<std::uint16_t> candleStyles;
    // One entry per cell over the three, valid while `planEpoch` is the history's `columnsEpoch_`.
    std::vector<ColumnWrite> columnPlan;
    std::vector<StyledWrite> styledPlan;
    std::vector<CellPlan> plan;
    std::vector<MemberWrite> memberPlan;
    // A row that colours its candles: its coloured plots of curves with per-candle styles.
    std::vector<ColouredWrite> colouredPlan;
    std::uint64_t planEpoch = 0;
  };
  // One numbered curve of a family, as readers see it. Its candles are in the family's curve.
  struct Member {
    SharedText title;
    FamilyId family;
    std::int64_t number;
    std::uint16_t style;  // in the family curve's table
  };
  struct Family {
    CurveId curve;
    // Members by number, in order of their numbers.
    std::vector<std::pair<std::int64_t, std::uint32_t>> byNumber;
    std::uint32_t last = kNoMember;  // the member met last, which the next candle most likely holds
  };

  static constexpr std::uint64_t toBits(const std::optional<double>& v) {
    return v ? std::bit_cast<std::uint64_t>(*v) : kAbsentBits;
  }
  static std::optional<double> fromBits(std::uint64_t b) {
    if (b == kAbsentBits) return std::nullopt;
    return std::bit_cast<double>(b);
  }

  std::size_t slotOf(std::int64_t i) const {
    std::int64_t s = head_ - i;
    if (s < 0) s += static_cast<std::int64_t>(capacity_);
    return static_cast<std::size_t>(s);
  }
  std::size_t checkedSlot(std::int64_t index) const;
  bool inLayout(std::size_t slot, CurveId curve) const {
    for (CurveId c : layouts_[layoutAt(slot)].curves) {
      if (c == curve) return true;
    }
    return false;
  }
  std::int64_t serialOf(std::int64_t index) const { return newestSerial_ - index; }
  std::uint32_t layoutAt(std::size_t slot) const { return layoutsPerSlot_ ? layoutOf_[slot] : sharedLayout_; }
  // Gives the candle of `slot` its layout, where `othersHeld` other candles are held: with none, the
  // shared layout becomes the candle's; a layout unlike the shared one writes the column out first.
  void setLayout(std::size_t slot, std::uint32_t layout, std::size_t othersHeld) {
    if (!layoutsPerSlot_) {
      if (layout == sharedLayout_) return;
      if (othersHeld == 0) {
        sharedLayout_ = layout;
        return;
      }
      layoutsPerSlot_ = true;
      writeSharedLayout();
    }
    layoutOf_[slot] = layout;
  }
  // Writes the shared layout into the slots of every candle held.
  void writeSharedLayout();
  // As `setLayout` for `count` fresh slots from `slot` on, all of `layout`.
  void fillLayout(std::size_t slot, std::size_t count, std::uint32_t layout);

  // `asRow`: the plots of a row, whose family plots are titled as their family.
  std::uint32_t layoutFor(const PlotList& plots, bool asRow = false);
  bool matches(const Layout& layout, const PlotList& plots, bool asRow) const;
  std::size_t layoutKey(const PlotList& plots, bool asRow) const;
  CurveId curveFor(const Plot& plot, std::uint32_t rank);
  // A new curve of id `id` takes the room of the replaced history's curve of that id, where that
  // was the same curve.
  void takeSpareRoom(Curve& curve, std::size_t id);
  // Gives `curve`, about to make its style column, a spare one where it has none large enough.
  void takeSpareStyles(Curve& curve);
  // `othersHeld`: the candles held besides the one in `slot`; `fresh` for a slot never written since
  // the last clear, which holds nothing to release but versions.
  void store(std::size_t slot, const PlotList& plots, bool keepVersions, std::size_t othersHeld, bool fresh = false);
  // Drops what the candle of `slot`, listed as `layout`, holds beyond its values.
  void release(std::size_t slot, bool keepVersions, std::uint32_t layout);
  // As `release` where no candle keeps versions, kept plots or data: only the cells of sparse
  // curves hold anything of the slot.
  void releaseCells(std::size_t slot, std::uint32_t layout);
  // The style index of `plot` in the curve's table; `withData` for a row, whose style keeps the data.
  std::uint16_t styleFor(Curve& curve, const Plot& plot, bool withData);
  // Writes one candle of a line, shape or dot curve.
  void put(Curve& curve, std::size_t slot, std::uint64_t bits, std::uint16_t style, const PlotData* data);
  // `put`'s write into a dense curve's value and style columns; inline in both writers.
  inline void putDense(Curve& curve, std::size_t slot, std::uint64_t bits, std::uint16_t style);
  // `putDense` with the candle's data, for `put` and `putMember`: a candle without data leaves the
  // data column's cell as it is or, with `clearsMissing`, empties it.
  void putDenseData(Curve& curve, std::size_t slot, std::uint64_t bits, std::uint16_t style, const PlotData* data,
                    bool clearsMissing);
  // As `put`, taking the candle's own data (none when it is none).
  void putOwned(Curve& curve, std::size_t slot, std::uint64_t bits, std::uint16_t style, PlotData&& data);
  void makeDense(Curve& curve);
  Plot rebuild(const Curve& curve, std::size_t slot) const;
  PlotList listAt(std::size_t slot) const;
  // `styles`: the candle's style per cell, for a row that colours its candles; else the row's.
  void writeRow(std::size_t slot, const Row& row, std::span<const std::uint64_t> values, std::span<PlotData> data,
                std::size_t othersHeld, bool fresh, const std::uint16_t* styles = nullptr);
  // The candle of a row with the colours its candles give, in one argument: a call with more than
  // fits in registers would make every caller of `addRow` and `replaceLiveRow` keep a frame.
  struct ColouredCandle {
    std::span<const std::uint64_t> values;
    std::span<PlotData> data;
    const SharedColor* colours;
  };
  void addRowSlow(RowId row, std::span<const std::uint64_t> values, std::span<PlotData> data);
  void addColouredRowSlow(RowId row, const ColouredCandle& candle);
  void addRowWith(RowId row, std::span<const std::uint64_t> values, std::span<PlotData> data,
                  const SharedColor* colours);
  void replacePlainLiveRow(RowId row, std::span<const std::uint64_t> values, std::span<PlotData> data);
  void replaceColouredLiveRow(RowId row, const ColouredCandle& candle);
  void replaceLiveRowWith(RowId row, std::span<const std::uint64_t> values, std::span<PlotData> data,
                          const SharedColor* colours);
  // The candle's styles of a row that colours its candles, in `row.candleStyles`; null for a row
  // without colours or a candle that gives none.
  const std::uint16_t* candleStylesOf(Row& row, const SharedColor* colours);
  // The style of `curve` that is its style `base` in `colour`, added when missing. Nearly every
  // candle's colour was found before, so the lookup stays inline and the miss goes out of line.
  std::uint16_t colouredStyle(Curve& curve, std::uint16_t base, SharedColor colour) {
    const std::size_t size = curve.variantHints.size();
    if (size != 0) [[likely]] {
      for (std::size_t at = variantHintAt(colour.value, base, size);; at = (at + 1) & (size - 1)) {
        const VariantHint& h = curve.variantHints[at];
        if (h.style == kWholeStyle) break;
        if (h.colour == colour.value && h.base == base) return h.style;
      }
    }
    return colouredStyleMissed(curve, base, colour);
  }
  std::uint16_t colouredStyleMissed(Curve& curve, std::uint16_t base, SharedColor colour);
  static std::size_t variantHintAt(std::uint32_t colour, std::uint16_t base, std::size_t size) {
    const std::uint32_t hash = (colour ^ (std::uint32_t{base} * 0x85EBCA6BU)) * 0x9E3779B1U;
    return static_cast<std::size_t>((std::uint64_t{hash} * size) >> 32);
  }
  // Rebuilds the curve's table of colours found with room for `entries` of them.
  static void sizeVariantHints(Curve& curve, std::size_t entries);
  // Empties the curve's memo of the styles blocks found, for base style `base`.
  static void clearStyleMemo(Curve& curve, std::uint16_t base);
  void planRow(Row& row);
  // The values of a candle through `s` (its data, if any, is the caller's), as `appendThrough`.
  bool appendValuesThrough(const RowShortcut& s, const std::uint64_t* values) {
    if (!(columnsEpoch_ == s.epoch) || length_ >= capacity_) return false;
    for (std::uint64_t m = s.absentCells; m != 0; m &= m - 1) {
      if (values[std::countr_zero(m)] != kAbsentBits) return false;
    }
    if (s.members != 0) return appendMembersThrough(s, values);
    appendColumnsThrough(s, values);
    return true;
  }
  // Takes the next slot for a candle of `s` and writes the shortcut's columns there; the slot.
  std::size_t appendColumnsThrough(const RowShortcut& s, const std::uint64_t* values) {
    const auto slot = static_cast<std::size_t>(head_ + 1);
    head_ = static_cast<std::int64_t>(slot);
    ++newestSerial_;
    ++length_;
    ++changes_;
    setLayout(slot, s.layout, length_ - 1);
    std::uint32_t k = 0;
    for (; k < s.columns; ++k) s.values[k][slot] = values[s.cells[k]];
    for (const std::uint32_t end = k + s.styled; k < end; ++k) {
      s.values[k][slot] = values[s.cells[k]];
      s.styles[k][slot] = s.style[k];
    }
    return slot;
  }
  // `appendValuesThrough` for a shortcut with family plots (out of line, which keeps the plain
  // rows' path as it was): it holds when every such plot names the member its family met last and
  // can be written as `putMember` would, without data.
  bool appendMembersThrough(const RowShortcut& s, const std::uint64_t* values);
  // Whether `member` (or kNoMember) is the one a candle's number names; an absent number names none.
  bool isMember(std::uint32_t member, std::uint64_t numberBits) const {
    return member != kNoMember && std::bit_cast<double>(numberBits) == static_cast<double>(members_[member].number);
  }
  // The values of `count` candles through `s`, as `appendRunThrough` without their data.
  bool appendRunValues(const RowShortcut& s, std::size_t count, const std::uint64_t* const* cells);
  // The data column of `curve`, made for `first` when the curve has none yet.
  DataColumn& dataColumnFor(CurveId curve, const PlotData& first);
  // Appends a candle of a direct row without data into a slot never written since the last clear.
  void appendPlanned(const Row& row, const std::uint64_t* values) {
    const auto slot = static_cast<std::size_t>(head_ + 1);
    head_ = static_cast<std::int64_t>(slot);
    ++newestSerial_;
    ++length_;
    ++changes_;
    setLayout(slot, row.layout, length_ - 1);
    writePlanned(row, slot, values);
  }
  // Writes a candle of a direct row without data into a slot that holds nothing (never written, or
  // released where no candle keeps versions, kept plots or data), through the row's current plan;
  // the slot's layout is the caller's.
  void writePlanned(const Row& row, std::size_t slot, const std::uint64_t* values) {
    for (const ColumnWrite& w : row.columnPlan) w.values[slot] = values[w.cell];
    for (const StyledWrite& w : row.styledPlan) {
      w.values[slot] = values[w.cell];
      w.styles[slot] = w.style;
    }
    for (const CellPlan& p : row.plan) {
      if (p.mode == CellPlan::general || values[p.cell] != kAbsentBits) appendGeneral(p, slot, values[p.cell]);
    }
    for (const MemberWrite& w : row.memberPlan) appendMember(w, slot, values);
  }
  void appendGeneral(const CellPlan& plan, std::size_t slot, std::uint64_t bits);
  // As `writePlanned` for a row that colours its candles, in `colours` (by position; the row's own
  // where null); `inPlace` over the same row's candle (as `rewriteLiveRow`).
  void writePlannedColoured(Row& row, std::size_t slot, const std::uint64_t* values, const SharedColor* colours,
                            bool inPlace = false);
  // `rewriteLiveRow` of a row that colours its candles; out of line, off the plain rows' path.
  bool rewriteColouredLiveRow(Row& row, std::size_t slot, const std::uint64_t* values, const SharedColor* colours);
  // Writes the family's member of a row's candle.
  void appendMember(const MemberWrite& write, std::size_t slot, const std::uint64_t* values);
  // Whether a candle of the row gives a number for each of its family plots.
  bool numbersGiven(const Row& row, const std::uint64_t* values) const;

  // ---- Families ----
  // The member numbered `number`, added when missing (drawn as `plot`, or else in `style`).
  std::uint32_t memberNumbered(FamilyId family, std::int64_t number, const Plot* plot, std::uint16_t style);
  // The family of a plot titled as the family (`asRow`: a row's plot) or as the family and a number
  // (a list's, the number then in `number`), or kNoFamily.
  FamilyId familyOfPlot(const Plot& plot, bool asRow, std::int64_t* number = nullptr) const;
  // As `familyOfPlot` for plot `i` of `plots`, only when no earlier plot of the list is of that family.
  FamilyId familyAt(const PlotList& plots, std::size_t i, bool asRow) const;
  // The member titled `title`, or kNoCurve.
  CurveId memberTitled(std::string_view title) const;
  // Whether the member is on the candle of `slot`.
  bool memberIn(std::size_t slot, CurveId member) const;
  // The slot of candle `index` when the member is on it; false where it is absent.
  bool locateMember(std::int64_t index, CurveId member, std::size_t& slot) const;
  std::optional<double> memberValue(std::size_t slot, CurveId member) const;
  std::uint64_t memberBits(std::size_t slot, CurveId member) const;
  // The curve a reader sees for the layout's curve `curve` at `slot` (a family's member there).
  CurveId readerCurve(std::size_t slot, CurveId curve) const {
    const Curve& c = curves_[curve];
    return c.family == kNoFamily ? curve : kMemberBase + c.memberAt(slot);
  }
  // Writes one candle of a family's curve: the member, its value and style.
  void putMember(Curve& curve, std::size_t slot, std::uint32_t member, std::uint64_t bits, std::uint16_t style,
                 const PlotData* data);
  // Keeps that the writer changed a reader's curve at the candle of `slot` (serial `own`) from `old`
  // to `now` (see `CandleVersions::record`).
  void recordVersion(CurveId curve, std::uint32_t slot, std::int64_t own, std::uint64_t old, std::uint64_t now);
  // The serial of the candle the ring's mapping puts at `slot`.
  std::int64_t serialOfSlot(std::size_t slot) const {
    std::int64_t i = head_ - static_cast<std::int64_t>(slot);
    if (i < 0) i += static_cast<std::int64_t>(capacity_);
    return newestSerial_ - i;
  }

  // Bumped whenever a curve's storage changes (columns taken, per-candle styles added or dropped),
  // which the rows' plans depend on.
  void storageChanged() { ++columnsEpoch_.value; }
  PlotList listOfRow(const Row& row, std::span<const std::uint64_t> values, std::span<PlotData> data,
                     const SharedColor* colours = nullptr) const;

  std::size_t capacity_;
  std::int64_t head_ = -1;
  std::size_t length_ = 0;
  // Serial number of the newest candle; a candle's serial never changes while it is held.
  std::int64_t newestSerial_ = 0;
  std::optional<std::int64_t> writer_;
  std::uint64_t changes_ = 0;

  // A curve on this many candles takes columns.
  std::size_t denseFrom_;
  std::vector<Curve> curves_;
  // Curve ids by title, in creation order; the views point into the curves' own titles.
  std::unordered_map<std::string_view, std::vector<CurveId>> curvesByTitle_;
  std::vector<Layout> layouts_;
  // Layout ids by a hash of their titles and kinds.
  std::unordered_multimap<std::size_t, std::uint32_t> layoutsByKey_;
  std::uint32_t lastLayout_ = 0;
  // Per slot once candles differ in their layouts (`layoutsPerSlot_`); until then every candle held
  // has `sharedLayout_`, and the column is neither written nor faulted in. Layout 0 is the empty
  // list. Slots beyond the newest are not read before written.
  std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> layoutOf_;
  std::uint32_t sharedLayout_ = 0;
  bool layoutsPerSlot_ = false;
  std::vector<Row> rows_;
  // The direct rows by layout: a kind that titles its lines by a running number registers a row for
  // every number, so a new row is not compared with all the earlier ones.
  std::unordered_multimap<std::uint32_t, RowId> directRowsByLayout_;
  bool hasVersions_ = false;
  // Whether some curve may hold kept plots (`whole`) or a data column, which releasing a candle
  // must drop; false from a clear until the first is written.
  bool hasWholeOrData_ = false;
  // A copy's plans would point into the columns of the history it was copied from: a copied epoch
  // differs from every epoch the source's plans were made at.
  struct Epoch {
    std::uint64_t value = 1;
    Epoch() = default;
    Epoch(const Epoch& other) : value(other.value + 1) {}
    Epoch& operator=(const Epoch& other) {
      value = std::max(value, other.value) + 1;
      return *this;
    }
    bool operator==(std::uint64_t v) const { return value == v; }
  };
  Epoch columnsEpoch_;
  // Fresh on every construction, copy and move (the source of a move takes a fresh one too).
  struct Identity {
    static std::uint64_t next();
    std::uint64_t value = next();
    Identity() = default;
    Identity(const Identity&) : value(next()) {}
    Identity(Identity&& other) noexcept : value(next()) { other.value = next(); }
    Identity& operator=(const Identity&) {
      value = next();
      return *this;
    }
    Identity& operator=(Identity&& other) noexcept {
      value = next();
      other.value = next();
      return *this;
    }
  };
  Identity identity_;
  // Value columns of a replaced history, for curves that take columns during the first pass.
  std::vector<ValueColumn> spareColumns_;
  // Its per-candle style columns, for curves that come to need one: a kind that colours its lines
  // candle by candle would fault in fresh pages for each of them on every pass.
  std::vector<std::vector<std::uint16_t>> spareStyles_;
  // Its curves' cells and versions by curve, whose room the same curves (same id, title and kind)
  // take again: a pass that writes marks every few dozen candles would grow them from nothing
  // each time.
  struct SpareRoom {
    SharedText title;
    std::uint8_t kind = 0;
    SlotCells cells;
    CandleVersions versions;
    DataColumn data;
  };
  std::vector<SpareRoom> spareRooms_;
  std::vector<Family> families_;
  std::vector<Member> members_;
  // Versions of members' values, by member << 32 | slot.
  std::unordered_map<std::uint64_t, std::vector<Version>> memberVersions_;
};

}  // namespace zedevid
