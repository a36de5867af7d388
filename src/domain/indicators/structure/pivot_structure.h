#pragma once

// The market structure known at one candle: its pivots, the open-time sets of its highs and lows,
// its trend lines and its equal highs and lows. A candle's structure is an immutable snapshot that
// shares everything it has in common with the candles before it: committed pivots, lines and markers
// live in append-only logs whose filled slots never change, and a snapshot is a view of a prefix of
// those logs plus at most one item per log that the newest candle adds. Memory therefore grows with
// the number of pivots, not with the number of candles; candles without a new pivot share one
// snapshot object.
//
// Snapshots may be read from another thread (a deep clone's copy of the plot history) while the
// owner appends: appends write only slots beyond every existing view, and a copied log never writes
// into a chunk it shares.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "domain/indicators/structure/pivot_point.h"

namespace zedevid {

namespace structure_detail {

inline constexpr std::size_t kLogChunk = 128;

template <typename T>
struct LogChunk {
  std::array<T, kLogChunk> items;
};

template <typename T>
using LogTable = std::vector<std::shared_ptr<LogChunk<T>>>;

}  // namespace structure_detail

// A read-only view of the first `committed` items of a log, optionally followed by one more item
// that the holder of the view keeps beside it (the structure the view belongs to): a structure
// without such an item, every candle of a history pass, takes no room for one.
template <typename T>
class LogView {
 public:
  LogView() = default;
  LogView(std::shared_ptr<const structure_detail::LogTable<T>> table, std::size_t committed, const T* tail = nullptr)
      : table_(std::move(table)), committed_(committed), tail_(tail) {}

  std::size_t size() const { return committed_ + (tail_ != nullptr ? 1 : 0); }
  bool empty() const { return size() == 0; }
  // Oldest first; `i` must be below `size()`.
  const T& operator[](std::size_t i) const {
    if (i < committed_) return (*table_)[i / structure_detail::kLogChunk]->items[i % structure_detail::kLogChunk];
    return *tail_;
  }
  const T& back() const { return (*this)[size() - 1]; }
  // Null when the view holds fewer than `k + 1` items.
  const T* fromBack(std::size_t k) const { return k < size() ? &(*this)[size() - 1 - k] : nullptr; }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    const_iterator(const LogView* view, std::size_t i) : view_(view), i_(i) {}
    reference operator*() const { return (*view_)[i_]; }
    pointer operator->() const { return &(*view_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_ && view_ == o.view_; }

   private:
    const LogView* view_ = nullptr;
    std::size_t i_ = 0;
  };
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

 private:
  std::shared_ptr<const structure_detail::LogTable<T>> table_;
  std::size_t committed_ = 0;
  const T* tail_ = nullptr;
};

// An append-only sequence in fixed chunks. Filled slots never change and chunks never move, so views
// taken earlier stay valid and unchanged while the log grows. The table of chunks grows in place
// while it has room (a view reads only the chunks before its end) and is copied into one twice as
// large when full, so a long history copies it a few times rather than once a chunk. A copy shares
// the full chunks and copies the partly filled one and the table, so the two can grow independently.
template <typename T>
class AppendLog {
 public:
  AppendLog() = default;
  AppendLog(const AppendLog& other) { copyFrom(other); }
  AppendLog& operator=(const AppendLog& other) {
    if (this != &other) copyFrom(other);
    return *this;
  }
  AppendLog(AppendLog&&) noexcept = default;
  AppendLog& operator=(AppendLog&&) noexcept = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const {
    return (*table_)[i / structure_detail::kLogChunk]->items[i % structure_detail::kLogChunk];
  }
  const T* back() const { return size_ == 0 ? nullptr : &(*this)[size_ - 1]; }

  void push(const T& value) {
    const std::size_t slot = size_ % structure_detail::kLogChunk;
    if (slot == 0) {
      if (!table_ || table_->size() == table_->capacity()) {
        // A larger table; views holding the old one keep it as it was.
        auto next = std::make_shared<structure_detail::LogTable<T>>();
        next->reserve(table_ ? 2 * table_->size() : 8);
        if (table_) next->assign(table_->begin(), table_->end());
        table_ = std::move(next);
      }
      table_->push_back(std::make_shared<structure_detail::LogChunk<T>>());
    }
    table_->back()->items[slot] = value;
    ++size_;
  }

  // Views taken before keep their items.
  void clear() {
    table_.reset();
    size_ = 0;
  }

  // `tail`: an item after the log's, kept by the view's holder.
  LogView<T> view(const T* tail = nullptr) const { return LogView<T>(table_, size_, tail); }

 private:
  void copyFrom(const AppendLog& other) {
    size_ = other.size_;
    if (!other.table_) {
      table_.reset();
      return;
    }
    // A table of its own, which each log then grows in place.
    auto table = std::make_shared<structure_detail::LogTable<T>>();
    table->reserve(other.table_->capacity());
    table->assign(other.table_->begin(), other.table_->end());
    if (size_ % structure_detail::kLogChunk != 0) {
      table->back() = std::make_shared<structure_detail::LogChunk<T>>(*other.table_->back());
    }
    table_ = std::move(table);
  }

  std::shared_ptr<structure_detail::LogTable<T>> table_;
  std::size_t size_ = 0;
};

// What one side (the highs or the lows) of a snapshot holds.
struct PivotSide {
  LogView<PivotPoint> pivots;
  LogView<TrendLine> lines;
  // The pivots of this side's equal-high or equal-low markers.
  LogView<PivotPoint> markers;
  // Index into `pivots` of the last pivot of each sub-type of the side (in the order higher,
  // lower, new), or -1.
  std::array<std::int64_t, 3> lastOfSubType{-1, -1, -1};
  // Largest and smallest marker price; NaN once a NaN price is among them; absent without markers.
  std::optional<double> markerHighest;
  std::optional<double> markerLowest;
};

// Position of a sub-type within its side.
constexpr std::size_t subTypeSlot(PivotPointSubType s) {
  switch (s) {
    case PivotPointSubType::higherHigh:
    case PivotPointSubType::higherLow: return 0;
    case PivotPointSubType::lowerHigh:
    case PivotPointSubType::lowerLow: return 1;
    case PivotPointSubType::newHigh:
    case PivotPointSubType::newLow: return 2;
  }
  return 2;
}
constexpr PivotPointType typeOfSubType(PivotPointSubType s) {
  return s == PivotPointSubType::higherHigh || s == PivotPointSubType::lowerHigh || s == PivotPointSubType::newHigh
             ? PivotPointType::high
             : PivotPointType::low;
}

// "pivotsList": every pivot known, ascending by the open time of its candle. A candle that is both a
// high and a low pivot is listed twice, the high first.
class PivotPointList {
 public:
  PivotPointList() = default;
  PivotPointList(const PivotSide* highs, const PivotSide* lows) : highs_(highs), lows_(lows) {}

  std::size_t size() const { return highs_->pivots.size() + lows_->pivots.size(); }
  bool empty() const { return size() == 0; }
  const LogView<PivotPoint>& highs() const { return highs_->pivots; }
  const LogView<PivotPoint>& lows() const { return lows_->pivots; }
  // The newest pivot of a type, or null.
  const PivotPoint* last(PivotPointType type) const {
    const auto& v = side(type).pivots;
    return v.empty() ? nullptr : &v.back();
  }
  // The newest pivot of a sub-type, wherever it stands among its side, or null.
  const PivotPoint* lastOf(PivotPointSubType subType) const {
    const PivotSide& s = side(typeOfSubType(subType));
    const std::int64_t i = s.lastOfSubType[subTypeSlot(subType)];
    return i < 0 ? nullptr : &s.pivots[static_cast<std::size_t>(i)];
  }
  // The first pivot (in list order) whose candle opened at `openTimeMs`, or null.
  const PivotPoint* atOpenTime(std::int64_t openTimeMs) const;
  // Calls `f(const PivotPoint&)` for every pivot in list order.
  template <typename F>
  void forEach(F&& f) const {
    const auto& h = highs_->pivots;
    const auto& l = lows_->pivots;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < h.size() || j < l.size()) {
      if (j >= l.size() || (i < h.size() && h[i].openTimeMs() <= l[j].openTimeMs())) {
        f(h[i++]);
      } else {
        f(l[j++]);
      }
    }
  }
  std::vector<PivotPoint> toVector() const;

 private:
  const PivotSide& side(PivotPointType t) const { return t == PivotPointType::high ? *highs_ : *lows_; }
  const PivotSide* highs_ = nullptr;
  const PivotSide* lows_ = nullptr;
};

// "openTimeHighs" / "openTimeLows": the open times (ms) of the pivots of one type, ascending.
class PivotOpenTimes {
 public:
  PivotOpenTimes() = default;
  explicit PivotOpenTimes(const LogView<PivotPoint>* pivots) : pivots_(pivots) {}

  std::size_t size() const { return pivots_ ? pivots_->size() : 0; }
  bool empty() const { return size() == 0; }
  std::int64_t operator[](std::size_t i) const { return (*pivots_)[i].openTimeMs(); }
  // Binary search over the ascending times.
  bool contains(std::int64_t openTimeMs) const;
  std::set<std::int64_t> toSet() const;

 private:
  const LogView<PivotPoint>* pivots_ = nullptr;
};

// "trendLines": all high-to-high lines (oldest pair first), then all low-to-low lines. Both are
// present only once two pivot highs are known. Every line of a candle's list was built by that
// candle's calculation, so its creation time is the open time of the candle it is read at.
class TrendLineList {
 public:
  TrendLineList() = default;
  TrendLineList(const PivotSide* highs, const PivotSide* lows) : highs_(highs), lows_(lows) {}

  bool active() const { return highs_ != nullptr && highs_->pivots.size() >= 2; }
  std::size_t size() const { return active() ? highs_->lines.size() + lows_->lines.size() : 0; }
  bool empty() const { return size() == 0; }
  const TrendLine& operator[](std::size_t i) const {
    return i < highs_->lines.size() ? highs_->lines[i] : lows_->lines[i - highs_->lines.size()];
  }
  // The newest line of a type, or null.
  const TrendLine* last(TrendLineType type) const {
    if (!active()) return nullptr;
    const auto& v = type == TrendLineType::fromHighToHigh ? highs_->lines : lows_->lines;
    return v.empty() ? nullptr : &v.back();
  }
  std::vector<TrendLine> toVector() const;

 private:
  const PivotSide* highs_ = nullptr;
  const PivotSide* lows_ = nullptr;
};

// "equalHighsLows": the high markers (oldest first), then the low markers; like the lines, present
// only once two pivot highs are known.
class EqualHighsLowsList {
 public:
  EqualHighsLowsList() = default;
  EqualHighsLowsList(const PivotSide* highs, const PivotSide* lows) : highs_(highs), lows_(lows) {}

  bool active() const { return highs_ != nullptr && highs_->pivots.size() >= 2; }
  std::size_t size() const { return active() ? highs_->markers.size() + lows_->markers.size() : 0; }
  bool empty() const { return size() == 0; }
  EqualHighsLows operator[](std::size_t i) const {
    if (i < highs_->markers.size()) return EqualHighsLows{EqualHighsLowsType::high, highs_->markers[i]};
    return EqualHighsLows{EqualHighsLowsType::low, lows_->markers[i - highs_->markers.size()]};
  }
  // The marked pivots of one type, oldest first (empty while the list is not active).
  const LogView<PivotPoint>& ofType(EqualHighsLowsType type) const {
    static const LogView<PivotPoint> kEmpty;
    if (!active()) return kEmpty;
    return type == EqualHighsLowsType::high ? highs_->markers : lows_->markers;
  }
  const PivotPoint* last(EqualHighsLowsType type) const {
    const auto& v = ofType(type);
    return v.empty() ? nullptr : &v.back();
  }
  // Largest and smallest price of the markers of a type; absent without such markers.
  std::optional<double> highestPrice(EqualHighsLowsType type) const {
    return active() ? sideOf(type).markerHighest : std::nullopt;
  }
  std::optional<double> lowestPrice(EqualHighsLowsType type) const {
    return active() ? sideOf(type).markerLowest : std::nullopt;
  }
  std::vector<EqualHighsLows> toVector() const;

 private:
  const PivotSide& sideOf(EqualHighsLowsType t) const { return t == EqualHighsLowsType::high ? *highs_ : *lows_; }
  const PivotSide* highs_ = nullptr;
  const PivotSide* lows_ = nullptr;
};

// One candle's structure. The five views read the two sides held here; the object is immutable and
// never moves once published (it is only handed out through a shared pointer).
class PivotStructure {
 public:
  PivotStructure(PivotSide highs, PivotSide lows)
      : highs_(std::move(highs)),
        lows_(std::move(lows)),
        pivots_(&highs_, &lows_),
        highTimes_(&highs_.pivots),
        lowTimes_(&lows_.pivots),
        trendLines_(&highs_, &lows_),
        equalHighsLows_(&highs_, &lows_) {}
  PivotStructure(const PivotStructure&) = delete;
  PivotStructure& operator=(const PivotStructure&) = delete;

  const PivotPointList& pivotsList() const { return pivots_; }
  const PivotOpenTimes& openTimeHighs() const { return highTimes_; }
  const PivotOpenTimes& openTimeLows() const { return lowTimes_; }
  const TrendLineList& trendLines() const { return trendLines_; }
  const EqualHighsLowsList& equalHighsLows() const { return equalHighsLows_; }
  const PivotSide& highs() const { return highs_; }
  const PivotSide& lows() const { return lows_; }

 private:
  PivotSide highs_;
  PivotSide lows_;
  PivotPointList pivots_;
  PivotOpenTimes highTimes_;
  PivotOpenTimes lowTimes_;
  TrendLineList trendLines_;
  EqualHighsLowsList equalHighsLows_;
};

}  // namespace zedevid
