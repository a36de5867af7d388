#include "domain/indicators/plot_history.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <string>
#include <type_traits>

#include "domain/core/errors.h"
#include "domain/core/hash_combine.h"
#include "domain/core/memory_hint.h"

namespace zedevid {

namespace {

// Asks the memory for the lines of the `count` slots from `at` of a column, ahead of a pass's next
// block: its stores then find their lines in the cache rather than wait for each in turn after the
// block is worked out. Only a hint.
template <typename T>
void askForSlots(const T* at, std::size_t count) {
  const auto* bytes = reinterpret_cast<const char*>(at);
  for (std::size_t b = 0; b < count * sizeof(T); b += 64) __builtin_prefetch(bytes + b, 1);
}

// After a block written through `s` at `slot`, asks for the slots of a next block as long as this
// one, in the layouts and in each of the row's columns.
void askForNextBlock(const PlotHistory::RowShortcut& s, const std::uint32_t* layouts, std::size_t slot,
                     std::size_t count, std::size_t capacity) {
  const std::size_t from = slot + count;
  const std::size_t next = std::min(count, capacity - from);
  if (layouts != nullptr) askForSlots(layouts + from, next);
  const std::uint32_t end = std::uint32_t{s.columns} + s.styled;
  for (std::uint32_t k = 0; k < end; ++k) {
    askForSlots(s.values[k] + from, next);
    if (k >= s.columns) askForSlots(s.styles[k] + from, next);
  }
}

// A per-slot array filled at once: on large pages, which a history of a million candles faults in
// far faster than ordinary ones.
template <typename T>
void plotHistoryFillOnLargePages(std::vector<T>& column, std::size_t count, const T& value) {
  column.clear();
  column.reserve(count);
  adviseHugePages(column.data(), count * sizeof(T));
  column.assign(count, value);
}

// A per-slot column of `count` elements whose contents are left as they are: the memory it
// already holds when it is large enough, else fresh memory on large pages, faulted in by the first
// writes.
template <typename Column>
void plotHistorySizeColumn(Column& column, std::size_t count) {
  if (column.capacity() < count) {
    Column fresh;
    fresh.reserve(count);
    adviseHugePages(fresh.data(), count * sizeof(typename Column::value_type));
    column = std::move(fresh);
  }
  column.resize(count);
}

constexpr std::uint8_t kLine = 0;
constexpr std::uint8_t kShape = 1;
constexpr std::uint8_t kDot = 2;

std::uint8_t plotHistoryKindOf(const Plot& p) {
  if (p.is<PlotLine>()) return kLine;
  if (p.is<PlotShape>()) return kShape;
  if (p.is<PlotDot>()) return kDot;
  if (p.is<HLine>()) return 3;
  if (p.is<Fill>()) return 4;
  if (p.is<PlotBox>()) return 5;
  return 6;
}

// `titled`: the titles too (a family's members share their styles whatever their numbers).
bool sameBase(const PlotBase& a, const PlotBase& b, bool titled) {
  return (!titled || a.title == b.title) && a.isVisible == b.isVisible && a.target == b.target;
}

// Every field but the value and the data.
bool sameFields(const Plot& style, const Plot& p, bool titled) {
  if (const auto* a = style.as<PlotLine>()) {
    const auto* b = p.as<PlotLine>();
    return b != nullptr && sameBase(*a, *b, titled) && a->color == b->color && a->style == b->style &&
           a->strokeWidth == b->strokeWidth && a->barWidthRatio == b->barWidthRatio && a->dashArray == b->dashArray;
  }
  if (const auto* a = style.as<PlotShape>()) {
    const auto* b = p.as<PlotShape>();
    return b != nullptr && sameBase(*a, *b, titled) && a->shape == b->shape && a->location == b->location &&
           a->color == b->color && a->textColor == b->textColor && a->text == b->text && a->size == b->size;
  }
  if (const auto* a = style.as<PlotDot>()) {
    const auto* b = p.as<PlotDot>();
    return b != nullptr && sameBase(*a, *b, titled) && a->color == b->color && a->size == b->size;
  }
  return false;
}

bool hasData(const PlotData* d) { return d != nullptr && !d->isNone(); }

// A flag, a number, a colour or an enumeration value: data that compares by value.
bool isScalar(const PlotData& d) {
  return d.asBool() || d.asNumber() || d.asColor() || d.asEnumValue() != nullptr;
}

// The same scalar (numbers bit for bit, a whole number never equal to a real one).
bool sameScalar(const PlotData& a, const PlotData& b) {
  if (const auto x = a.asBool()) return b.asBool() == x;
  if (const auto x = a.asInt()) return b.asInt() == x;
  if (const auto x = a.asNumber()) {
    const auto y = b.asNumber();
    return !b.asInt() && y && std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(*y);
  }
  if (const auto x = a.asColor()) return b.asColor() == x;
  if (const auto* x = a.asEnumValue()) return b.asEnumValue() != nullptr && *b.asEnumValue() == *x;
  return false;
}

// A list's style carries no data; a row's carries the data its plot always has.
bool sameStyle(const Plot& style, const Plot& p, bool withData, bool titled) {
  if (!sameFields(style, p, titled)) return false;
  const PlotData* kept = style.data();
  if (!withData) return !hasData(kept);
  const PlotData* d = p.data();
  if (!hasData(d)) return !hasData(kept);
  return hasData(kept) && sameScalar(*kept, *d);
}

// The number a row gives for a family's member, as a value; nothing for another value.
std::optional<std::int64_t> memberNumberOf(std::optional<double> n) {
  if (!n || !(std::abs(*n) < 0x1p53)) return std::nullopt;
  const auto number = static_cast<std::int64_t>(*n);
  if (static_cast<double>(number) != *n) return std::nullopt;
  return number;
}

// The plot with its value cleared, and its data unless `withData`: what a curve keeps once per style.
Plot styleCopyOf(const Plot& p, bool withData) {
  if (const auto* l = p.as<PlotLine>()) {
    PlotLine s = *l;
    s.value.reset();
    if (!withData) s.data = PlotData();
    return Plot(std::move(s));
  }
  if (const auto* sh = p.as<PlotShape>()) {
    PlotShape s = *sh;
    s.value.reset();
    if (!withData) s.data = PlotData();
    return Plot(std::move(s));
  }
  PlotDot d = p.get<PlotDot>();
  d.value.reset();
  return Plot(std::move(d));
}

}  // namespace

// ---- Data columns ----

PlotHistory::DataColumn& PlotHistory::DataColumn::operator=(const DataColumn& other) {
  if (this == &other) return *this;
  shared_ = other.shared_;
  plain_ = other.plain_;
  refs_ = other.refs_;
  blocks_.clear();
  blocks_.reserve(other.blocks_.size());
  for (const auto& block : other.blocks_) {
    auto copy = std::make_unique<Entry[]>(kBlockSize);
    std::copy_n(block.get(), kBlockSize, copy.get());
    blocks_.push_back(std::move(copy));
  }
  entries_ = other.entries_;
  free_ = other.free_;
  last_ = other.last_;
  format_ = other.format_;
  words_ = other.words_;
  held_ = other.held_;
  made_.clear();
  made_.resize(other.made_.size());
  for (std::size_t b = 0; b < other.made_.size(); ++b) {
    if (!other.made_[b]) continue;
    made_[b] = std::make_unique<PlotData[]>(kBlockSize);
    std::copy_n(other.made_[b].get(), kBlockSize, made_[b].get());
  }
  return *this;
}

void PlotHistory::DataColumn::allocate(std::size_t capacity, const PlotData& first) {
  std::unique_ptr<Room> room = std::move(room_);
  clear();
  room_ = std::move(room);
  const PlotDataMap* map = first.asMap();
  if (map != nullptr && map->format() != nullptr && map->format()->words != 0) {
    format_ = map->format();
    if (room_) {
      words_ = std::move(room_->words);
      held_ = std::move(room_->held);
    }
    plotHistorySizeColumn(words_, capacity * format_->words);
    plotHistoryFillOnLargePages<std::uint8_t>(held_, capacity, kNone);
    made_.resize((capacity >> kBlockBits) + 1);
    return;
  }
  const bool shared = !isScalar(first);
  shared_ = shared;
  if (!shared) {
    if (room_) plain_ = std::move(room_->plain);
    plotHistoryFillOnLargePages(plain_, capacity, PlotData());
    return;
  }
  if (room_) {
    refs_ = std::move(room_->refs);
    free_ = std::move(room_->free);
  }
  refs_.assign(capacity, 0);
  blocks_.push_back(newBlock());
  entries_ = 1;
}

void PlotHistory::DataColumn::keepRoomOf(DataColumn& old) {
  clear();
  // A curve without data has no room to keep.
  if (old.empty() && old.blocks_.empty()) return;
  auto room = std::make_unique<Room>();
  for (std::uint32_t i = 1; i < old.entries_; ++i) old.entry(i) = Entry{};
  room->blocks = std::move(old.blocks_);
  old.plain_.clear();
  room->plain = std::move(old.plain_);
  room->refs = std::move(old.refs_);
  old.free_.clear();
  room->free = std::move(old.free_);
  room->words = std::move(old.words_);
  room->held = std::move(old.held_);
  old.clear();
  room_ = std::move(room);
}

std::unique_ptr<PlotHistory::DataColumn::Entry[]> PlotHistory::DataColumn::newBlock() {
  if (room_ && !room_->blocks.empty()) {
    std::unique_ptr<Entry[]> block = std::move(room_->blocks.back());
    room_->blocks.pop_back();
    return block;
  }
  return std::make_unique<Entry[]>(kBlockSize);
}

PlotData& PlotHistory::DataColumn::made(std::size_t slot) const {
  std::unique_ptr<PlotData[]>& block = made_[slot >> kBlockBits];
  if (!block) block = std::make_unique<PlotData[]>(kBlockSize);
  return block[slot & (kBlockSize - 1)];
}

const PlotData& PlotHistory::DataColumn::recordAt(std::size_t slot) const {
  static const PlotData none;
  const std::uint8_t held = held_[slot];
  if (held == kNone) return none;
  PlotData& data = made(slot);
  if (held == kRecord) {
    data = PlotData(format_->make(words_.data() + slot * format_->words));
    // The first reader makes the map; the candle keeps it for the next.
    held_[slot] = kRead;
  }
  return data;
}

void PlotHistory::DataColumn::setRecords(std::size_t slot, std::size_t count, const std::uint64_t* words) {
  std::copy_n(words, count * format_->words, words_.begin() + static_cast<std::ptrdiff_t>(slot * format_->words));
  for (std::size_t i = slot; i < slot + count; ++i) {
    if (held_[i] >= kMade) made(i) = PlotData();
  }
  std::fill_n(held_.begin() + static_cast<std::ptrdiff_t>(slot), count, kRecord);
}

std::uint32_t PlotHistory::DataColumn::unusedEntry() {
  if (!free_.empty()) {
    const std::uint32_t i = free_.back();
    free_.pop_back();
    return i;
  }
  const std::uint32_t i = entries_++;
  if ((i >> kBlockBits) == blocks_.size()) {
    blocks_.push_back(newBlock());
    // The free list holds at most every entry made: with room for all, releasing never grows it.
    // The room doubles, as a block at a time would copy and remap the list on every block.
    const std::size_t all = blocks_.size() * kBlockSize;
    if (free_.capacity() < all) free_.reserve(std::max(all, 2 * free_.capacity()));
  }
  return i;
}

void PlotHistory::DataColumn::reserveEntries(std::size_t inUse) {
  if (!shared_) return;
  const std::size_t blocks = (inUse + kBlockSize) / kBlockSize;
  blocks_.reserve(blocks);
  while (blocks_.size() < blocks) blocks_.push_back(std::make_unique<Entry[]>(kBlockSize));
  free_.reserve(blocks_.size() * kBlockSize);
}

template <class Data>
void PlotHistory::DataColumn::keepShared(std::size_t slot, Data&& data) {
  const std::uint32_t old = refs_[slot];
  if (old != 0 && entry(old).data.isSameAs(data)) return;
  std::uint32_t i = last_;
  if (i == 0 || entry(i).uses == 0 || !entry(i).data.isSameAs(data)) {
    i = unusedEntry();
    entry(i).data = std::forward<Data>(data);
  }
  ++entry(i).uses;
  refs_[slot] = i;
  last_ = i;
  if (old != 0) drop(old);
}

void PlotHistory::DataColumn::set(std::size_t slot, PlotData data) {
  if (format_ != nullptr) {
    if (data.isNone()) {
      reset(slot);
      return;
    }
    const PlotDataMap* map = data.asMap();
    if (map != nullptr && map->format() == format_) {
      // The record's words only: the map given stays with whoever gave it.
      format_->store(*map, words_.data() + slot * format_->words);
      if (held_[slot] >= kMade) made(slot) = PlotData();
      held_[slot] = kRecord;
      return;
    }
    made(slot) = std::move(data);
    held_[slot] = kMade;
    return;
  }
  if (!shared_) {
    plain_[slot] = std::move(data);
    return;
  }
  if (data.isNone()) {
    reset(slot);
    return;
  }
  keepShared(slot, std::move(data));
}

void PlotHistory::DataColumn::setShared(std::size_t slot, const PlotData& data) {
  if (!shared_ || data.isNone()) {
    set(slot, data);
    return;
  }
  keepShared(slot, data);
}

void PlotHistory::DataColumn::setRun(std::size_t slot, std::size_t count, const PlotData& data) {
  if (count == 0) return;
  if (format_ != nullptr) {
    // A record is kept per slot, as words or as the data given.
    for (std::size_t i = slot; i < slot + count; ++i) set(i, data);
    return;
  }
  if (!shared_) {
    std::fill_n(plain_.begin() + static_cast<std::ptrdiff_t>(slot), count, data);
    return;
  }
  if (data.isNone()) return;
  std::uint32_t i = last_;
  if (i == 0 || entry(i).uses == 0 || !entry(i).data.isSameAs(data)) {
    i = unusedEntry();
    entry(i).data = data;
  }
  entry(i).uses += static_cast<std::uint32_t>(count);
  std::fill_n(refs_.begin() + static_cast<std::ptrdiff_t>(slot), count, i);
  last_ = i;
}

void PlotHistory::DataColumn::drop(std::uint32_t i) {
  Entry& e = entry(i);
  // The last candle holding the data lets go of it, as a per-candle column would.
  if (--e.uses == 0) {
    e.data = PlotData();
    free_.push_back(i);
  }
}

std::size_t PlotHistory::DataColumn::memoryBytes() const {
  std::size_t made = made_.capacity() * sizeof(void*);
  for (const auto& block : made_) made += block ? kBlockSize * sizeof(PlotData) : 0;
  return plain_.capacity() * sizeof(PlotData) + refs_.capacity() * sizeof(std::uint32_t) +
         blocks_.capacity() * sizeof(void*) +
         blocks_.size() * kBlockSize * sizeof(Entry) + free_.capacity() * sizeof(std::uint32_t) +
         words_.capacity() * sizeof(std::uint64_t) + held_.capacity() + made;
}

PlotHistory::PlotHistory(std::size_t capacity)
    : capacity_(capacity), denseFrom_(std::clamp<std::size_t>(capacity / 64, 8, 1024)) {
  if (capacity == 0) throw ArgumentError("CircularBuffer capacity must be at least 1");
  layouts_.emplace_back();
  layoutsByKey_.emplace(layoutKey(PlotList(), false), 0);
  plotHistorySizeColumn(layoutOf_, capacity);
}

PlotHistory::PlotHistory(std::size_t capacity, PlotHistory&& replaced)
    : capacity_(capacity), denseFrom_(std::clamp<std::size_t>(capacity / 64, 8, 1024)) {
  if (capacity == 0) throw ArgumentError("CircularBuffer capacity must be at least 1");
  layouts_.emplace_back();
  layoutsByKey_.emplace(layoutKey(PlotList(), false), 0);
  if (replaced.layoutOf_.capacity() >= capacity) layoutOf_.swap(replaced.layoutOf_);
  plotHistorySizeColumn(layoutOf_, capacity);
  for (Curve& c : replaced.curves_) {
    if (c.values.capacity() >= capacity) spareColumns_.push_back(std::move(c.values));
    if (c.styleOf.capacity() >= capacity) spareStyles_.push_back(std::move(c.styleOf));
    SpareRoom& room = spareRooms_.emplace_back();
    room.title = c.title;
    room.kind = c.kind;
    room.cells.takeRoomOf(c.cells);
    room.versions.takeRoomOf(c.versions);
    room.data.keepRoomOf(c.data);
  }
  // What is left of `replaced` is a valid empty history.
  replaced = PlotHistory(replaced.capacity_);
}

std::size_t PlotHistory::checkedSlot(std::int64_t index) const {
  if (index < 0 || index >= static_cast<std::int64_t>(length_)) {
    throw IndexError("Reverse relative index out of bounds", "index", index, static_cast<std::int64_t>(length_));
  }
  return slotOf(index);
}

PlotList PlotHistory::first() const {
  if (length_ == 0) throw StateError("No element");
  return listAt(slotOf(0));
}

PlotList PlotHistory::last() const {
  if (length_ == 0) throw StateError("No element");
  return listAt(slotOf(static_cast<std::int64_t>(length_) - 1));
}

// ---- Writing ----

bool PlotHistory::matches(const Layout& layout, const PlotList& plots, bool asRow) const {
  if (layout.curves.size() != plots.size()) return false;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const Curve& c = curves_[layout.curves[i]];
    if (c.family != kNoFamily) {
      if (familyAt(plots, i, asRow) != c.family) return false;
      continue;
    }
    if (!(c.title == plots[i].title()) || c.kind != plotHistoryKindOf(plots[i])) return false;
    // A member's title that a curve of its own held before its family was declared.
    if (!families_.empty() && familyAt(plots, i, asRow) != kNoFamily) return false;
  }
  // Same titles and kinds in the same order give the same ranks.
  return true;
}

std::size_t PlotHistory::layoutKey(const PlotList& plots, bool asRow) const {
  std::size_t seed = plots.size();
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const Plot& p = plots[i];
    // A family's members share a layout: the family's title stands for theirs.
    const FamilyId f = families_.empty() ? kNoFamily : familyAt(plots, i, asRow);
    const std::string_view title = f == kNoFamily ? p.title().view() : curves_[families_[f].curve].title.view();
    hashCombine(seed, std::hash<std::string_view>{}(title));
    hashCombine(seed, plotHistoryKindOf(p));
  }
  return seed;
}

void PlotHistory::takeSpareRoom(Curve& curve, std::size_t id) {
  if (id >= spareRooms_.size()) return;
  SpareRoom& room = spareRooms_[id];
  if (room.kind != curve.kind || !(room.title == curve.title)) return;
  curve.cells.takeRoomOf(room.cells);
  curve.versions.takeRoomOf(room.versions);
  curve.data = std::move(room.data);
}

void PlotHistory::takeSpareStyles(Curve& curve) {
  if (curve.styleOf.capacity() >= capacity_ || spareStyles_.empty()) return;
  curve.styleOf = std::move(spareStyles_.back());
  spareStyles_.pop_back();
}

PlotHistory::CurveId PlotHistory::curveFor(const Plot& plot, std::uint32_t rank) {
  const std::uint8_t kind = plotHistoryKindOf(plot);
  const auto found = curvesByTitle_.find(plot.title().view());
  if (found != curvesByTitle_.end()) {
    for (CurveId c : found->second) {
      if (curves_[c].kind == kind && curves_[c].rank == rank) return c;
    }
  }
  Curve curve;
  curve.title = plot.title();
  curve.kind = kind;
  curve.rank = rank;
  takeSpareRoom(curve, curves_.size());
  curves_.push_back(std::move(curve));
  const auto id = static_cast<CurveId>(curves_.size() - 1);
  // The key views the new curve's own title, which outlives the entry.
  curvesByTitle_[curves_.back().title.view()].push_back(id);
  return id;
}

std::uint32_t PlotHistory::layoutFor(const PlotList& plots, bool asRow) {
  if (matches(layouts_[lastLayout_], plots, asRow)) return lastLayout_;
  const std::size_t key = layoutKey(plots, asRow);
  for (auto [it, end] = layoutsByKey_.equal_range(key); it != end; ++it) {
    if (matches(layouts_[it->second], plots, asRow)) {
      lastLayout_ = it->second;
      return lastLayout_;
    }
  }
  Layout layout;
  layout.curves.reserve(plots.size());
  for (std::size_t i = 0; i < plots.size(); ++i) {
    if (const FamilyId f = families_.empty() ? kNoFamily : familyAt(plots, i, asRow); f != kNoFamily) {
      layout.curves.push_back(families_[f].curve);
      continue;
    }
    std::uint32_t rank = 0;
    const std::uint8_t kind = plotHistoryKindOf(plots[i]);
    for (std::size_t j = 0; j < i; ++j) {
      if (plotHistoryKindOf(plots[j]) == kind && plots[j].title() == plots[i].title()) ++rank;
    }
    layout.curves.push_back(curveFor(plots[i], rank));
  }
  layouts_.push_back(std::move(layout));
  lastLayout_ = static_cast<std::uint32_t>(layouts_.size() - 1);
  layoutsByKey_.emplace(key, lastLayout_);
  return lastLayout_;
}

std::uint16_t PlotHistory::styleFor(Curve& curve, const Plot& plot, bool withData) {
  const bool titled = curve.family == kNoFamily;
  // A coloured style shares its base's plot: it stands for that plot only in its colour.
  const auto plain = [&curve](std::size_t s) { return curve.variantOf.empty() || curve.variantOf[s] == kPlainStyle; };
  if (curve.lastStyle < curve.styles.size() && plain(curve.lastStyle) &&
      sameStyle(*curve.styles[curve.lastStyle], plot, withData, titled)) {
    return curve.lastStyle;
  }
  for (std::size_t s = 0; s < curve.styles.size(); ++s) {
    if (plain(s) && sameStyle(*curve.styles[s], plot, withData, titled)) {
      curve.lastStyle = static_cast<std::uint16_t>(s);
      return curve.lastStyle;
    }
  }
  // A kind whose styles keep changing (a text per candle) is kept whole beyond a small table. A
  // family's members may each take inputs of their own number: their table is not so small.
  if (curve.styles.size() >= (titled ? 256U : kWholeStyle - 1U)) return kWholeStyle;
  curve.styles.push_back(std::make_shared<const Plot>(styleCopyOf(plot, withData)));
  if (!curve.variantOf.empty()) curve.variantOf.push_back(kPlainStyle);
  curve.lastStyle = static_cast<std::uint16_t>(curve.styles.size() - 1);
  return curve.lastStyle;
}

namespace {

SharedColor colourOfPlot(const Plot& p) {
  if (const auto* l = p.as<PlotLine>()) return l->color;
  if (const auto* sh = p.as<PlotShape>()) return sh->color;
  return p.get<PlotDot>().color;
}

}  // namespace

void PlotHistory::sizeVariantHints(Curve& curve, std::size_t entries) {
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, 2 * entries));
  if (curve.variantHints.size() >= size) return;
  std::vector<VariantHint> old = std::move(curve.variantHints);
  curve.variantHints.assign(size, VariantHint{});
  for (const VariantHint& h : old) {
    if (h.style == kWholeStyle) continue;
    std::size_t at = variantHintAt(h.colour, h.base, size);
    while (curve.variantHints[at].style != kWholeStyle) at = (at + 1) & (size - 1);
    curve.variantHints[at] = h;
  }
}

std::uint16_t PlotHistory::colouredStyleMissed(Curve& curve, std::uint16_t base, SharedColor colour) {
  if (curve.variantHints.empty()) sizeVariantHints(curve, 8);
  const std::size_t mask = curve.variantHints.size() - 1;
  std::size_t at = variantHintAt(colour.value, base, curve.variantHints.size());
  for (;; at = (at + 1) & mask) {
    const VariantHint& h = curve.variantHints[at];
    if (h.style == kWholeStyle) break;
    if (h.colour == colour.value && h.base == base) return h.style;
  }
  // A colour not found before: the base itself in its own colour, else a style of that colour.
  std::uint16_t style = base;
  if (!(colourOfPlot(*curve.styles[base]) == colour)) {
    if (curve.styles.size() >= kWholeStyle - 1U) throw StateError("Too many colours in a curve's styles");
    if (curve.variantOf.empty()) curve.variantOf.assign(curve.styles.size(), kPlainStyle);
    curve.styles.push_back(curve.styles[base]);
    curve.variantOf.push_back(std::uint64_t{base} << 32 | colour.value);
    style = static_cast<std::uint16_t>(curve.styles.size() - 1);
  }
  curve.variantHints[at] = VariantHint{colour.value, base, style};
  if (2 * ++curve.variantHintCount > curve.variantHints.size()) sizeVariantHints(curve, curve.variantHintCount);
  return style;
}

const std::uint16_t* PlotHistory::candleStylesOf(Row& row, const SharedColor* colours) {
  if (colours == nullptr || row.colourPerCandle == 0) return nullptr;
  for (std::size_t i = 0; i < row.cells.size(); ++i) {
    const RowCell& cell = row.cells[i];
    const bool coloured = i < 32 && ((row.colourPerCandle >> i) & 1U) != 0;
    row.candleStyles[i] = coloured ? colouredStyle(curves_[cell.curve], cell.style, colours[i]) : cell.style;
  }
  return row.candleStyles.data();
}

void PlotHistory::makeDense(Curve& c) {
  if (!spareColumns_.empty()) {
    c.values = std::move(spareColumns_.back());
    spareColumns_.pop_back();
  }
  plotHistorySizeColumn(c.values, capacity_);
  // A slot not written yet is written before it is read; the written ones hold the curve without
  // a cell where its value is absent.
  const std::size_t written = length_ >= capacity_ ? capacity_ : static_cast<std::size_t>(head_ + 1);
  std::fill_n(c.values.begin(), written, kAbsentBits);
  bool styled = false;
  const PlotData* firstData = nullptr;
  c.cells.forEach([&](std::uint32_t, const Cell& cell) {
    styled = styled || cell.style != 0;
    if (firstData == nullptr && hasData(cell.data.get())) firstData = cell.data.get();
  });
  const bool withData = firstData != nullptr;
  if (styled) {
    takeSpareStyles(c);
    plotHistoryFillOnLargePages<std::uint16_t>(c.styleOf, capacity_, 0);
  }
  if (withData) {
    c.data.allocate(capacity_, *firstData);
    hasWholeOrData_ = true;
  }
  // A family's members by slot, read only where the family is in the candle's list.
  const bool family = c.family != kNoFamily;
  if (family) plotHistorySizeColumn(c.memberOf, capacity_);
  c.cells.forEach([&](std::uint32_t slot, const Cell& cell) {
    c.values[slot] = cell.bits;
    if (styled) c.styleOf[slot] = cell.style;
    if (withData) c.data.set(slot, cell.data ? *cell.data : PlotData());
    if (family) c.memberOf[slot] = cell.member;
  });
  c.cells = {};
  c.dense = true;
  storageChanged();
}

void PlotHistory::putDense(Curve& c, std::size_t slot, std::uint64_t bits, std::uint16_t style) {
  c.values[slot] = bits;
  // A cleared history drops the per-candle styles; they come back with the first other style.
  if (style != 0 && c.styleOf.empty()) [[unlikely]] {
    takeSpareStyles(c);
    c.styleOf.assign(capacity_, 0);
    storageChanged();
  }
  if (!c.styleOf.empty()) c.styleOf[slot] = style;
}

void PlotHistory::put(Curve& c, std::size_t slot, std::uint64_t bits, std::uint16_t style, const PlotData* d) {
  if (!c.dense) {
    // A missing cell reads as an absent value in style 0 with no data of its own, so a curve that
    // is never given a value (a line the settings do not draw) takes no room at all.
    if (bits == kAbsentBits && style == 0 && !hasData(d)) {
      if (!c.cells.empty()) c.cells.erase(static_cast<std::uint32_t>(slot));
      return;
    }
    if (!c.keepSparse) c.cells.roomBeforeFirst(denseFrom_);
    Cell& cell = c.cells[static_cast<std::uint32_t>(slot)];
    cell.bits = bits;
    cell.style = style;
    c.cells.releaseData(cell);
    if (hasData(d)) cell.data = c.cells.holderOf(*d);
    if (c.cells.size() >= denseFrom_ && !c.keepSparse) makeDense(c);
    return;
  }
  putDenseData(c, slot, bits, style, d, false);
}

void PlotHistory::putDenseData(Curve& c, std::size_t slot, std::uint64_t bits, std::uint16_t style, const PlotData* d,
                               bool clearsMissing) {
  putDense(c, slot, bits, style);
  if (hasData(d)) {
    if (c.data.empty()) {
      c.data.allocate(capacity_, *d);
      hasWholeOrData_ = true;
    }
    c.data.set(slot, *d);
  } else if (clearsMissing && !c.data.empty()) {
    c.data.reset(slot);
  }
}

void PlotHistory::putMember(Curve& c, std::size_t slot, std::uint32_t member, std::uint64_t bits, std::uint16_t style,
                            const PlotData* d) {
  if (!c.dense) {
    // Kept even when absent in style 0: the candle still holds its member.
    c.cells.roomBeforeFirst(denseFrom_);
    Cell& cell = c.cells[static_cast<std::uint32_t>(slot)];
    cell.bits = bits;
    cell.style = style;
    cell.member = member;
    c.cells.releaseData(cell);
    if (hasData(d)) cell.data = c.cells.holderOf(*d);
    if (c.cells.size() >= denseFrom_) makeDense(c);
    return;
  }
  c.memberOf[slot] = member;
  putDenseData(c, slot, bits, style, d, true);
}

void PlotHistory::putOwned(Curve& c, std::size_t slot, std::uint64_t bits, std::uint16_t style, PlotData&& d) {
  if (d.isNone() || !c.dense) {
    put(c, slot, bits, style, &d);
    return;
  }
  // The dense write itself, not `put`: a pass with data on every candle comes here per candle.
  putDense(c, slot, bits, style);
  if (c.data.empty()) {
    c.data.allocate(capacity_, d);
    hasWholeOrData_ = true;
  }
  c.data.set(slot, std::move(d));
}

void PlotHistory::release(std::size_t slot, bool keepVersions, std::uint32_t layout) {
  const auto key = static_cast<std::uint32_t>(slot);
  for (CurveId id : layouts_[layout].curves) {
    Curve& c = curves_[id];
    if (!c.whole.empty()) c.whole.erase(key);
    if (!c.dense) {
      if (!c.cells.empty()) c.cells.erase(key);
    } else if (!c.data.empty()) {
      c.data.reset(slot);
    }
  }
  if (!keepVersions && hasVersions_) {
    // The candle the slot held loses its versions, and so does every candle that has left the ring.
    const std::int64_t held = serialOfSlot(slot);
    const std::int64_t oldest = newestSerial_ - static_cast<std::int64_t>(capacity_) + 1;
    for (Curve& c : curves_) c.versions.forget(oldest, held);
    std::erase_if(memberVersions_, [key](const auto& entry) { return static_cast<std::uint32_t>(entry.first) == key; });
  }
}

void PlotHistory::releaseCells(std::size_t slot, std::uint32_t layout) {
  const auto key = static_cast<std::uint32_t>(slot);
  for (CurveId id : layouts_[layout].curves) {
    Curve& c = curves_[id];
    if (!c.dense && !c.cells.empty()) c.cells.erase(key);
  }
}

void PlotHistory::writeSharedLayout() {
  std::fill_n(layoutOf_.begin(), static_cast<std::ptrdiff_t>(length_), sharedLayout_);
}

void PlotHistory::fillLayout(std::size_t slot, std::size_t count, std::uint32_t layout) {
  if (!layoutsPerSlot_) {
    if (layout == sharedLayout_) return;
    if (length_ == 0) {
      sharedLayout_ = layout;
      return;
    }
    layoutsPerSlot_ = true;
    writeSharedLayout();
  }
  std::fill_n(layoutOf_.begin() + static_cast<std::ptrdiff_t>(slot), count, layout);
}

void PlotHistory::store(std::size_t slot, const PlotList& plots, bool keepVersions, std::size_t othersHeld,
                        bool fresh) {
  release(slot, keepVersions, fresh ? 0 : layoutAt(slot));
  const std::uint32_t layout = plots.empty() ? 0 : layoutFor(plots);
  setLayout(slot, layout, othersHeld);
  if (plots.empty()) return;
  const auto key = static_cast<std::uint32_t>(slot);
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const Plot& p = plots[i];
    Curve& c = curves_[layouts_[layout].curves[i]];
    if (c.kind > kDot) {
      c.whole.insert_or_assign(key, p);
      hasWholeOrData_ = true;
      continue;
    }
    const std::uint16_t style = styleFor(c, p, false);
    if (style == kWholeStyle) {
      c.whole.insert_or_assign(key, p);
      hasWholeOrData_ = true;
    }
    if (c.family != kNoFamily) {
      std::int64_t number = 0;
      familyOfPlot(p, false, &number);
      putMember(c, slot, memberNumbered(c.family, number, &p, style), toBits(p.value()), style, p.data());
      continue;
    }
    put(c, slot, toBits(p.value()), style, p.data());
  }
}

void PlotHistory::addFast(const PlotList& plots) {
  head_ = head_ + 1 == static_cast<std::int64_t>(capacity_) ? 0 : head_ + 1;
  ++newestSerial_;
  // A slot never written since the last clear holds nothing yet.
  const bool fresh = length_ < capacity_;
  store(static_cast<std::size_t>(head_), plots, false, fresh ? length_ : length_ - 1, fresh);
  if (fresh) ++length_;
  ++changes_;
}

void PlotHistory::replaceLive(const PlotList& plots) {
  if (length_ == 0) throw StateError("Cannot replace live item on an empty buffer. Add an item first.");
  store(slotOf(0), plots, false, length_ - 1);
  ++changes_;
}

void PlotHistory::set(std::int64_t index, const PlotList& plots) {
  const std::size_t slot = checkedSlot(index);
  if (!writer_) {
    store(slot, plots, false, length_ - 1);
    ++changes_;
    return;
  }
  // The values before the write, by the curve readers see, to keep as the candle's own version.
  std::vector<std::pair<CurveId, std::uint64_t>> before;
  for (CurveId id : layouts_[layoutAt(slot)].curves) {
    if (curves_[id].kind <= kDot) before.emplace_back(readerCurve(slot, id), curves_[id].bitsAt(slot));
  }
  store(slot, plots, true, length_ - 1);
  const auto key = static_cast<std::uint32_t>(slot);
  const std::int64_t own = serialOf(index);
  auto record = [&](CurveId id, std::uint64_t old, std::uint64_t now) {
    if (old != now) recordVersion(id, key, own, old, now);
  };
  std::vector<CurveId> after;
  for (CurveId id : layouts_[layoutAt(slot)].curves) {
    if (curves_[id].kind > kDot) continue;
    const CurveId seen = readerCurve(slot, id);
    after.push_back(seen);
    std::uint64_t old = kAbsentBits;
    for (const auto& [c, bits] : before) {
      if (c == seen) old = bits;
    }
    record(seen, old, curves_[id].bitsAt(slot));
  }
  for (const auto& [id, bits] : before) {
    if (std::find(after.begin(), after.end(), id) == after.end()) record(id, bits, kAbsentBits);
  }
  ++changes_;
}

// ---- Versions ----

std::size_t PlotHistory::CandleVersions::find(std::int64_t serial) const {
  const std::size_t end = entries_.size();
  // Mostly the newest candle so far, or a newer one.
  if (begin_ == end || entries_.back().serial < serial) return end;
  if (entries_.back().serial == serial) return end - 1;
  const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(begin_);
  const auto it = std::lower_bound(first, entries_.end(), serial,
                                   [](const Entry& e, std::int64_t s) { return e.serial < s; });
  return it != entries_.end() && it->serial == serial ? static_cast<std::size_t>(it - entries_.begin()) : end;
}

std::span<const PlotHistory::Version> PlotHistory::CandleVersions::of(std::int64_t serial) const {
  const std::size_t at = find(serial);
  if (at == entries_.size()) return {};
  const Entry& e = entries_[at];
  if (e.count > kInPlace) return spills_[e.spill];
  return std::span<const Version>(e.versions.data(), e.count);
}

void PlotHistory::CandleVersions::recordAmong(std::int64_t serial, std::int64_t writer, std::uint64_t old,
                                              std::uint64_t now) {
  std::size_t at = find(serial);
  if (at == entries_.size()) {
    const auto it = std::lower_bound(entries_.begin() + static_cast<std::ptrdiff_t>(begin_), entries_.end(), serial,
                                     [](const Entry& e, std::int64_t s) { return e.serial < s; });
    at = static_cast<std::size_t>(it - entries_.begin());
    entries_.insert(it, Entry{serial, 1, 0, {Version{serial, old}, Version{}}});
  }
  Entry& e = entries_[at];
  if (e.count > kInPlace) {
    std::vector<Version>& list = spills_[e.spill];
    if (list.back().serial == writer) {
      list.back().bits = now;
    } else {
      list.push_back(Version{writer, now});
      ++e.count;
    }
    return;
  }
  if (e.versions[e.count - 1].serial == writer) {
    e.versions[e.count - 1].bits = now;
  } else if (e.count < kInPlace) {
    e.versions[e.count++] = Version{writer, now};
  } else {
    std::uint32_t spill = 0;
    if (freeSpills_.empty()) {
      spill = static_cast<std::uint32_t>(spills_.size());
      spills_.emplace_back();
    } else {
      spill = freeSpills_.back();
      freeSpills_.pop_back();
    }
    std::vector<Version>& list = spills_[spill];
    list.assign(e.versions.begin(), e.versions.end());
    list.push_back(Version{writer, now});
    e.spill = spill;
    ++e.count;
  }
}

void PlotHistory::CandleVersions::release(Entry& e) {
  if (e.count <= kInPlace) return;
  spills_[e.spill].clear();
  freeSpills_.push_back(e.spill);
}

void PlotHistory::CandleVersions::erase(std::int64_t serial) {
  const std::size_t at = find(serial);
  if (at == entries_.size()) return;
  release(entries_[at]);
  if (at == begin_) {
    ++begin_;
  } else {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (begin_ == entries_.size()) clear();
}

void PlotHistory::CandleVersions::dropBefore(std::int64_t serial) {
  while (begin_ < entries_.size() && entries_[begin_].serial < serial) release(entries_[begin_++]);
  if (begin_ == entries_.size()) {
    clear();
  } else if (begin_ >= 64 && begin_ * 2 >= entries_.size()) {
    // The dropped front is most of the block: moved out once it costs no more than the block itself.
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(begin_));
    begin_ = 0;
  }
}

void PlotHistory::CandleVersions::clear() {
  entries_.clear();
  begin_ = 0;
  spills_.clear();
  freeSpills_.clear();
}

std::size_t PlotHistory::CandleVersions::memoryBytes() const {
  std::size_t bytes = entries_.capacity() * sizeof(Entry) + spills_.capacity() * sizeof(std::vector<Version>) +
                      freeSpills_.capacity() * sizeof(std::uint32_t);
  for (const std::vector<Version>& list : spills_) bytes += list.capacity() * sizeof(Version);
  return bytes;
}

void PlotHistory::recordVersion(CurveId curve, std::uint32_t slot, std::int64_t own, std::uint64_t old,
                                std::uint64_t now) {
  hasVersions_ = true;
  if (curve < curves_.size()) {
    curves_[curve].versions.record(own, *writer_, old, now);
    return;
  }
  std::vector<Version>& v = memberVersions_[std::uint64_t{curve - kMemberBase} << 32 | slot];
  if (v.empty() || v.front().serial != own) v.assign(1, Version{own, old});
  if (v.back().serial == *writer_) {
    v.back().bits = now;
  } else {
    v.push_back(Version{*writer_, now});
  }
}

bool PlotHistory::setValues(std::int64_t index, std::span<const std::pair<CurveId, std::uint64_t>> values) {
  // Outside a calculation `set` also drops the candle's versions: left to it.
  if (!writer_) return false;
  const std::size_t slot = checkedSlot(index);
  const auto key = static_cast<std::uint32_t>(slot);
  for (const auto& [id, bits] : values) {
    if (id >= curves_.size() || !inLayout(slot, id)) return false;
    const Curve& c = curves_[id];
    if (c.kind > kDot || hasData(c.slotData(slot)) || (!c.whole.empty() && c.whole.contains(key))) return false;
    const std::uint16_t style = c.styleAt(slot);
    if (style == kWholeStyle || style >= c.styles.size() || hasData(c.styles[style]->data())) return false;
  }
  const std::int64_t own = serialOf(index);
  for (const auto& [id, bits] : values) {
    Curve& c = curves_[id];
    const std::uint64_t old = c.bitsAt(slot);
    if (old == bits) continue;
    if (c.dense) {
      c.values[slot] = bits;
    } else {
      put(c, slot, bits, c.styleAt(slot), nullptr);
    }
    // Kept as `set` keeps them: the candle's own value, then the writer's.
    recordVersion(id, key, own, old, bits);
  }
  ++changes_;
  return true;
}

bool PlotHistory::setBackValues(CurveId curve, std::span<const BackValue> values) {
  if (values.empty()) return true;
  if (curve >= curves_.size()) return false;
  Curve& c = curves_[curve];
  if (c.dense || !c.keepSparse || c.kind > kDot || c.styles.empty() || hasData(c.styles[0]->data())) return false;
  // Each candle after the previous one, in storage order too (the cells stay in slot order), and in
  // the scope of a candle the history holds.
  std::int64_t after = c.cells.empty() ? -1 : static_cast<std::int64_t>(c.cells.back().slot);
  std::size_t written = 0;
  for (const BackValue& v : values) {
    const auto length = static_cast<std::int64_t>(length_);
    if (v.index < 0 || v.index >= length || v.writer < 0 || v.writer >= length) return false;
    const std::size_t slot = slotOf(v.index);
    if (static_cast<std::int64_t>(slot) <= after || !inLayout(slot, curve)) return false;
    if (!c.whole.empty() && c.whole.contains(static_cast<std::uint32_t>(slot))) return false;
    after = static_cast<std::int64_t>(slot);
    written += v.bits != kAbsentBits ? 1 : 0;
  }
  for (const BackValue& v : values) {
    // An absent value on a candle without a cell changes nothing.
    if (v.bits == kAbsentBits) continue;
    const std::size_t slot = slotOf(v.index);
    c.cells.append(static_cast<std::uint32_t>(slot)).bits = v.bits;
    c.versions.record(serialOf(v.index), serialOf(v.writer), kAbsentBits, v.bits);
  }
  if (written > 0) hasVersions_ = true;
  changes_ += values.size();
  return true;
}

void PlotHistory::clear() {
  head_ = -1;
  length_ = 0;
  for (Curve& c : curves_) {
    std::fill(c.values.begin(), c.values.end(), kAbsentBits);
    c.styleOf.clear();
    c.data.clear();
    c.cells.clear();
    c.whole.clear();
    c.versions.clear();
  }
  memberVersions_.clear();
  // No candle is held: the column's old contents are not read before written.
  sharedLayout_ = 0;
  layoutsPerSlot_ = false;
  hasVersions_ = false;
  hasWholeOrData_ = false;
  storageChanged();
  ++changes_;
}

// ---- Rows ----

PlotHistory::RowId PlotHistory::rowFor(const PlotList& plots, std::uint32_t dataPerCandle,
                                       std::uint32_t colourPerCandle) {
  if (plots.size() < 32) dataPerCandle &= (1U << plots.size()) - 1;
  if (plots.size() < 32) colourPerCandle &= (1U << plots.size()) - 1;
  Row row;
  row.dataPerCandle = dataPerCandle;
  row.dataCount = static_cast<std::uint32_t>(std::popcount(dataPerCandle));
  if (!plots.empty()) row.layout = layoutFor(plots, true);
  row.cells.reserve(plots.size());
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const Plot& p = plots[i];
    const CurveId id = layouts_[row.layout].curves[i];
    Curve& c = curves_[id];
    std::uint16_t style = 0;
    const PlotData* d = p.data();
    // Data that compares by value (a number, an enumeration value) goes in the row's style; a
    // text or an object stays with its list. Data that comes with each candle goes in the column.
    const bool ownData = i < 32 && ((dataPerCandle >> i) & 1U) != 0;
    if (c.family != kNoFamily) {
      // Its members' candles take their own styles; the row's is for a member it meets first.
      if (ownData || (hasData(d) && !isScalar(*d))) {
        throw ArgumentError("A family's row plot carries no data of its own");
      }
      style = styleFor(c, p, true);
      if (style == kWholeStyle) row.direct = false;
      ++row.numbered;
    } else if (c.kind > kDot || (!ownData && hasData(d) && !isScalar(*d))) {
      row.direct = false;
    } else {
      style = styleFor(c, p, !ownData);
      if (style == kWholeStyle) row.direct = false;
    }
    // A family's members and a plot with data of its own keep their colours.
    if ((c.family != kNoFamily || ownData || c.kind > kDot || style == kWholeStyle) && i < 32) {
      colourPerCandle &= ~(1U << i);
    }
    row.cells.push_back(RowCell{id, style});
  }
  row.colourPerCandle = colourPerCandle;
  if (colourPerCandle != 0) row.candleStyles.resize(row.cells.size());
  if (!row.direct) {
    row.plots = plots;
  } else {
    const auto [from, to] = directRowsByLayout_.equal_range(row.layout);
    for (auto it = from; it != to; ++it) {
      const Row& other = rows_[it->second];
      if (other.dataPerCandle != row.dataPerCandle || other.colourPerCandle != row.colourPerCandle) continue;
      bool same = true;
      for (std::size_t i = 0; i < row.cells.size() && same; ++i) same = other.cells[i].style == row.cells[i].style;
      if (same) return it->second;
    }
  }
  const auto id = static_cast<RowId>(rows_.size());
  if (row.direct) directRowsByLayout_.emplace(row.layout, id);
  // The plans get their room with the row, which is made once: planning it, however often, then
  // allocates nothing (a live tick may be the first to plan a row the history pass made).
  row.columnPlan.reserve(row.cells.size());
  row.styledPlan.reserve(row.cells.size());
  if (row.colourPerCandle != 0) row.colouredPlan.reserve(row.cells.size());
  row.plan.reserve(row.cells.size());
  row.memberPlan.reserve(row.cells.size());
  rows_.push_back(std::move(row));
  return id;
}

PlotList PlotHistory::listOfRow(const Row& row, std::span<const std::uint64_t> values, std::span<PlotData> data,
                                const SharedColor* colours) const {
  PlotList out;
  out.reserve(row.plots.size());
  std::size_t nextData = 0;
  std::size_t nextNumber = row.cells.size();
  for (std::size_t i = 0; i < row.plots.size(); ++i) {
    const Curve& c = curves_[row.cells[i].curve];
    // A family's plot is its member, by its title.
    std::optional<SharedText> title;
    if (c.family != kNoFamily) {
      const std::optional<std::int64_t> n = memberNumberOf(fromBits(values[nextNumber++]));
      if (!n) throw ArgumentError("A family's plot takes its member's number");
      const CurveId known = memberOf(c.family, *n);
      title = known != kNoCurve ? members_[known - kMemberBase].title
                                : SharedText(std::string(c.title.view()) + std::to_string(*n));
    }
    const Plot& p = row.plots[i];
    const std::optional<double> v = fromBits(values[i]);
    const bool ownData = i < 32 && ((row.dataPerCandle >> i) & 1U) != 0;
    PlotData* d = ownData && nextData < data.size() ? &data[nextData] : nullptr;
    if (ownData) ++nextData;
    const bool coloured = colours != nullptr && i < 32 && ((row.colourPerCandle >> i) & 1U) != 0;
    if (const auto* l = p.as<PlotLine>()) {
      PlotLineChanges change;
      change.value = v;
      if (coloured) change.color = colours[i];
      PlotLine line = l->copyWith(change);
      if (ownData) line.data = d != nullptr ? std::move(*d) : PlotData();
      if (title) line.title = *title;
      out.emplace_back(std::move(line));
    } else if (const auto* sh = p.as<PlotShape>()) {
      PlotShape shape = sh->copyWith(v);
      if (coloured) shape.color = colours[i];
      if (ownData) shape.data = d != nullptr ? std::move(*d) : PlotData();
      if (title) shape.title = *title;
      out.emplace_back(std::move(shape));
    } else if (const auto* dot = p.as<PlotDot>()) {
      PlotDot copy = *dot;
      copy.value = v;
      if (coloured) copy.color = colours[i];
      if (title) copy.title = *title;
      out.emplace_back(std::move(copy));
    } else {
      out.push_back(p);
    }
  }
  return out;
}

void PlotHistory::writeRow(std::size_t slot, const Row& row, std::span<const std::uint64_t> values,
                           std::span<PlotData> data, std::size_t othersHeld, bool fresh, const std::uint16_t* styles) {
  // A slot never written holds nothing to release (a history pass writes only such slots).
  const std::uint32_t old = fresh ? 0 : layoutAt(slot);
  const bool released = old != 0 || hasVersions_;
  if (released) release(slot, false, old);
  // The release took the cells of the row's own curves: an absent value has none left to clear.
  const bool cellsGone = released && old == row.layout;
  setLayout(slot, row.layout, othersHeld);
  std::size_t nextData = 0;
  auto nextNumber = static_cast<std::uint32_t>(row.cells.size());
  for (std::size_t i = 0; i < row.cells.size(); ++i) {
    const RowCell& cell = row.cells[i];
    Curve& c = curves_[cell.curve];
    const std::uint16_t style = styles != nullptr ? styles[i] : cell.style;
    if (c.family != kNoFamily) {
      const MemberWrite write{cell.curve, static_cast<std::uint32_t>(i), nextNumber++, cell.style};
      appendMember(write, slot, values.data());
    } else if (row.dataPerCandle != 0 && i < 32 && ((row.dataPerCandle >> i) & 1U) != 0) {
      PlotData own = nextData < data.size() ? std::move(data[nextData]) : PlotData();
      ++nextData;
      putOwned(c, slot, values[i], cell.style, std::move(own));
    } else if (c.dense && style == 0 && c.styleOf.empty()) {
      c.values[slot] = values[i];
    } else if (!c.dense && (cellsGone || c.cells.empty()) && values[i] == kAbsentBits && style == 0) {
      // A curve without a value so far (a line the settings do not draw) stays without cells.
    } else {
      put(c, slot, values[i], style, nullptr);
    }
  }
}

void PlotHistory::planRow(Row& row) {
  // The plans point into the curves' columns, which a reallocation of the curves moves, not copies.
  static_assert(std::is_nothrow_move_constructible_v<Curve>);
  row.columnPlan.clear();
  row.styledPlan.clear();
  row.plan.clear();
  row.memberPlan.clear();
  row.colouredPlan.clear();
  auto nextNumber = static_cast<std::uint32_t>(row.cells.size());
  for (std::size_t i = 0; i < row.cells.size(); ++i) {
    const RowCell& cell = row.cells[i];
    Curve& c = curves_[cell.curve];
    const bool ownData = i < 32 && ((row.dataPerCandle >> i) & 1U) != 0;
    const auto position = static_cast<std::uint32_t>(i);
    const bool coloured = i < 32 && ((row.colourPerCandle >> i) & 1U) != 0;
    if (c.family != kNoFamily) {
      row.memberPlan.push_back(MemberWrite{cell.curve, position, nextNumber++, cell.style});
    } else if (coloured) {
      // The style follows the candle's colour: written beside the value where the curve has the
      // column for it, else through `put`, which makes it.
      if (c.dense && !c.styleOf.empty()) {
        row.colouredPlan.push_back(ColouredWrite{c.values.data(), c.styleOf.data(), position, cell.curve, cell.style,
                                                 cell.style, colourOfPlot(*c.styles[cell.style]).value});
      } else {
        row.plan.push_back(CellPlan{cell.curve, position, cell.style, CellPlan::coloured});
      }
    } else if (!ownData && c.dense && c.styleOf.empty() && cell.style == 0) {
      row.columnPlan.push_back(ColumnWrite{c.values.data(), position});
    } else if (!ownData && c.dense && !c.styleOf.empty()) {
      // `put` would write just the two columns.
      row.styledPlan.push_back(StyledWrite{c.values.data(), c.styleOf.data(), position, cell.style});
    } else {
      const bool skip = !ownData && cell.style == 0 && !c.dense;
      row.plan.push_back(CellPlan{cell.curve, position, cell.style, skip ? CellPlan::skipAbsent : CellPlan::general});
    }
  }
  row.planEpoch = columnsEpoch_.value;
}

void PlotHistory::shortcutFor(RowId id, RowShortcut& out) {
  out.triedAt = columnsEpoch_.value;
  out.epoch = 0;
  if (id >= rows_.size()) return;
  Row& row = rows_[id];
  // A row that colours its candles writes each candle's styles itself.
  if (!row.direct || row.dataCount > RowShortcut::kMaxData || row.cells.size() > 64 || row.colourPerCandle != 0) {
    return;
  }
  if (!(columnsEpoch_ == row.planEpoch)) planRow(row);
  if (row.memberPlan.size() > RowShortcut::kMaxMembers) return;
  for (const MemberWrite& w : row.memberPlan) {
    // A family curve's members go per slot once it is dense.
    if (!curves_[w.curve].dense || w.cell > UINT16_MAX || w.numberAt > UINT16_MAX) return;
  }
  if (row.columnPlan.size() + row.styledPlan.size() + row.dataCount > RowShortcut::kMaxColumns) return;
  std::array<ColumnWrite, RowShortcut::kMaxColumns> columns{};
  std::array<StyledWrite, RowShortcut::kMaxColumns> styled{};
  std::size_t columnCount = 0;
  std::size_t styledCount = 0;
  for (const ColumnWrite& w : row.columnPlan) columns[columnCount++] = w;
  for (const StyledWrite& w : row.styledPlan) styled[styledCount++] = w;
  std::uint64_t absent = 0;
  std::uint16_t data = 0;
  for (const CellPlan& p : row.plan) {
    const bool ownData = p.cell < 32 && ((row.dataPerCandle >> p.cell) & 1U) != 0;
    if (ownData) {
      // A dense curve takes its value as any other and its data in its data column, made by the
      // first candle that has some.
      Curve& c = curves_[p.curve];
      if (!c.dense || data == RowShortcut::kMaxData) return;
      if (c.styleOf.empty() && p.style == 0) {
        columns[columnCount++] = ColumnWrite{c.values.data(), p.cell};
      } else if (!c.styleOf.empty()) {
        styled[styledCount++] = StyledWrite{c.values.data(), c.styleOf.data(), p.cell, p.style};
      } else {
        return;
      }
      out.dataCurves[data++] = p.curve;
      continue;
    }
    if (p.mode != CellPlan::skipAbsent) return;
    absent |= std::uint64_t{1} << p.cell;
  }
  out.layout = row.layout;
  out.columns = static_cast<std::uint16_t>(columnCount);
  out.styled = static_cast<std::uint16_t>(styledCount);
  std::size_t k = 0;
  for (const ColumnWrite& w : std::span(columns).first(columnCount)) {
    out.values[k] = w.values;
    out.cells[k++] = static_cast<std::uint16_t>(w.cell);
  }
  for (const StyledWrite& w : std::span(styled).first(styledCount)) {
    out.values[k] = w.values;
    out.styles[k] = w.styles;
    out.style[k] = w.style;
    out.cells[k++] = static_cast<std::uint16_t>(w.cell);
  }
  // The row's one plot with data of its own, once its curve keeps records, also takes a run's
  // records as words.
  const bool record = data == 1 && row.dataCount == 1 && curves_[out.dataCurves[0]].data.recordFormat() != nullptr;
  out.recordCurve = record ? out.dataCurves[0] : kNoCurve;
  out.absentCells = absent;
  out.data = data;
  out.members = static_cast<std::uint16_t>(row.memberPlan.size());
  for (std::size_t m = 0; m < row.memberPlan.size(); ++m) {
    const MemberWrite& w = row.memberPlan[m];
    out.memberCurves[m] = w.curve;
    out.memberCells[m] = static_cast<std::uint16_t>(w.cell);
    out.memberNumbers[m] = static_cast<std::uint16_t>(w.numberAt);
  }
  out.epoch = columnsEpoch_.value;
}

bool PlotHistory::appendMembersThrough(const RowShortcut& s, const std::uint64_t* values) {
  std::array<std::uint32_t, RowShortcut::kMaxMembers> members{};
  for (std::size_t m = 0; m < s.members; ++m) {
    const Curve& c = curves_[s.memberCurves[m]];
    const std::uint32_t member = families_[c.family].last;
    if (!isMember(member, values[s.memberNumbers[m]])) return false;
    // `putMember` would clear the candle's data, or give the curve its column of styles.
    if (!c.data.empty() || (members_[member].style != 0 && c.styleOf.empty())) return false;
    members[m] = member;
  }
  const std::size_t slot = appendColumnsThrough(s, values);
  for (std::size_t m = 0; m < s.members; ++m) {
    Curve& c = curves_[s.memberCurves[m]];
    c.memberOf[slot] = members[m];
    c.values[slot] = values[s.memberCells[m]];
    if (!c.styleOf.empty()) c.styleOf[slot] = members_[members[m]].style;
  }
  return true;
}

PlotHistory::DataColumn& PlotHistory::dataColumnFor(CurveId curve, const PlotData& first) {
  DataColumn& column = curves_[curve].data;
  if (column.empty()) {
    column.allocate(capacity_, first);
    hasWholeOrData_ = true;
    // A column of records changes the row's shortcut: runs of records may then go through it.
    if (column.recordFormat() != nullptr) storageChanged();
  }
  return column;
}

bool PlotHistory::appendThrough(const RowShortcut& s, const std::uint64_t* values, std::span<PlotData> data) {
  if (data.size() != s.data) return false;
  const auto slot = static_cast<std::size_t>(head_ + 1);
  if (!appendValuesThrough(s, values)) return false;
  // A slot never written since the last clear holds no data: a candle without any leaves it so.
  for (std::size_t d = 0; d < data.size(); ++d) {
    if (data[d].isNone()) continue;
    dataColumnFor(s.dataCurves[d], data[d]).set(slot, std::move(data[d]));
  }
  return true;
}

bool PlotHistory::appendRunThrough(const RowShortcut& s, std::size_t count, const std::uint64_t* const* cells,
                                   const std::uint64_t* records) {
  // Records go only into a curve that keeps them; a record curve's candles come with theirs.
  if ((s.recordCurve != kNoCurve) != (records != nullptr)) return false;
  const auto slot = static_cast<std::size_t>(head_ + 1);
  if (!appendRunValues(s, count, cells)) return false;
  if (s.recordCurve != kNoCurve && count != 0) curves_[s.recordCurve].data.setRecords(slot, count, records);
  return true;
}

bool PlotHistory::appendRunValues(const RowShortcut& s, std::size_t count, const std::uint64_t* const* cells) {
  if (!(columnsEpoch_ == s.epoch) || count > capacity_ - length_ || s.members != 0) return false;
  for (std::uint64_t m = s.absentCells; m != 0; m &= m - 1) {
    const std::uint64_t* v = cells[std::countr_zero(m)];
    if (v != nullptr && std::any_of(v, v + count, [](std::uint64_t b) { return b != kAbsentBits; })) return false;
  }
  if (count == 0) return true;
  // A history that has never wrapped has its free slots after the newest.
  const auto slot = static_cast<std::size_t>(head_ + 1);
  fillLayout(slot, count, s.layout);
  const std::uint32_t end = std::uint32_t{s.columns} + s.styled;
  for (std::uint32_t k = 0; k < end; ++k) {
    const std::uint64_t* v = cells[s.cells[k]];
    std::uint64_t* to = s.values[k] + slot;
    if (v == nullptr) {
      std::fill_n(to, count, kAbsentBits);
    } else {
      std::copy_n(v, count, to);
    }
    if (k >= s.columns) std::fill_n(s.styles[k] + slot, count, s.style[k]);
  }
  askForNextBlock(s, layoutsPerSlot_ ? layoutOf_.data() : nullptr, slot, count, capacity_);
  head_ += static_cast<std::int64_t>(count);
  newestSerial_ += static_cast<std::int64_t>(count);
  length_ += count;
  changes_ += count;
  return true;
}

bool PlotHistory::appendThroughSharing(const RowShortcut& s, const std::uint64_t* values,
                                       std::span<const PlotData> data) {
  if (data.size() != s.data) return false;
  const auto slot = static_cast<std::size_t>(head_ + 1);
  if (!appendValuesThrough(s, values)) return false;
  for (std::size_t d = 0; d < data.size(); ++d) {
    if (data[d].isNone()) continue;
    dataColumnFor(s.dataCurves[d], data[d]).setShared(slot, data[d]);
  }
  return true;
}

bool PlotHistory::appendRunThrough(const RowShortcut& s, std::size_t count, const std::uint64_t* const* cells,
                                   std::span<const PlotData> data) {
  if (data.size() != s.data) return false;
  const auto slot = static_cast<std::size_t>(head_ + 1);
  if (!appendRunValues(s, count, cells)) return false;
  if (count == 0) return true;
  for (std::size_t d = 0; d < data.size(); ++d) {
    if (data[d].isNone()) continue;
    dataColumnFor(s.dataCurves[d], data[d]).setRun(slot, count, data[d]);
  }
  return true;
}

namespace {

// Bit r for each row r the candles name, where every one is below `rowCount` (at most 64); false when
// one is not. A block's rows are mostly a few neighbouring numbers: each is looked for in a loop the
// compiler widens, rather than one bit set per candle.
bool rowsUsed(const std::uint8_t* rowOf, std::size_t count, std::size_t rowCount, std::uint64_t& used) {
  std::uint8_t least = UINT8_MAX;
  std::uint8_t greatest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    least = std::min(least, rowOf[i]);
    greatest = std::max(greatest, rowOf[i]);
  }
  if (greatest >= rowCount) return false;
  if (greatest - least >= 8) {
    used = 0;
    for (std::size_t i = 0; i < count; ++i) used |= std::uint64_t{1} << rowOf[i];
    return true;
  }
  used = std::uint64_t{1} << least;
  for (unsigned r = least + 1U; r <= greatest; ++r) {
    const auto want = static_cast<std::uint8_t>(r);
    std::uint8_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) seen |= static_cast<std::uint8_t>(rowOf[i] == want);
    if (seen != 0) used |= std::uint64_t{1} << r;
  }
  return true;
}

}  // namespace

bool PlotHistory::appendRowsThrough(const RowShortcut* rows, std::size_t rowCount, const std::uint8_t* rowOf,
                                    std::size_t count, const std::uint64_t* const* cells) {
  if (count == 0) return true;
  if (count > capacity_ - length_ || rowCount > 64) return false;
  std::uint64_t used = 0;
  if (!rowsUsed(rowOf, count, rowCount, used)) return false;
  // Each row the candles use, checked once against the first.
  const RowShortcut& a = rows[rowOf[0]];
  const std::uint32_t end = std::uint32_t{a.columns} + a.styled;
  std::array<std::uint32_t, 64> layouts{};
  bool oneLayout = true;
  for (std::uint64_t m = used; m != 0; m &= m - 1) {
    const auto r = static_cast<std::size_t>(std::countr_zero(m));
    const RowShortcut& s = rows[r];
    if (!(columnsEpoch_ == s.epoch) || s.columns != a.columns || s.styled != a.styled ||
        s.absentCells != a.absentCells || s.recordCurve != kNoCurve || s.members != 0) {
      return false;
    }
    for (std::uint32_t k = 0; k < end; ++k) {
      if (s.values[k] != a.values[k] || s.cells[k] != a.cells[k] || (k >= a.columns && s.styles[k] != a.styles[k])) {
        return false;
      }
    }
    layouts[r] = s.layout;
    oneLayout = oneLayout && s.layout == a.layout;
  }
  for (std::uint64_t m = a.absentCells; m != 0; m &= m - 1) {
    const std::uint64_t* v = cells[std::countr_zero(m)];
    if (v != nullptr && std::any_of(v, v + count, [](std::uint64_t b) { return b != kAbsentBits; })) return false;
  }
  // A history that has never wrapped has its free slots after the newest. Rows of one layout (a
  // kind's rows mostly differ in a colour alone) and a column whose style is the same in all of
  // them are filled; only what differs is looked up per candle.
  const auto slot = static_cast<std::size_t>(head_ + 1);
  if (oneLayout) {
    fillLayout(slot, count, a.layout);
  } else {
    if (!layoutsPerSlot_) {
      layoutsPerSlot_ = true;
      writeSharedLayout();
    }
    for (std::size_t i = 0; i < count; ++i) layoutOf_[slot + i] = layouts[rowOf[i]];
  }
  for (std::uint32_t k = 0; k < end; ++k) {
    const std::uint64_t* v = cells[a.cells[k]];
    std::uint64_t* to = a.values[k] + slot;
    if (v == nullptr) {
      std::fill_n(to, count, kAbsentBits);
    } else {
      std::copy_n(v, count, to);
    }
    if (k < a.columns) continue;
    std::array<std::uint16_t, 64> style{};
    bool oneStyle = true;
    for (std::uint64_t m = used; m != 0; m &= m - 1) {
      const auto r = static_cast<std::size_t>(std::countr_zero(m));
      style[r] = rows[r].style[k];
      oneStyle = oneStyle && style[r] == a.style[k];
    }
    std::uint16_t* styles = a.styles[k] + slot;
    if (oneStyle) {
      std::fill_n(styles, count, a.style[k]);
    } else {
      for (std::size_t i = 0; i < count; ++i) styles[i] = style[rowOf[i]];
    }
  }
  askForNextBlock(a, layoutsPerSlot_ ? layoutOf_.data() : nullptr, slot, count, capacity_);
  head_ += static_cast<std::int64_t>(count);
  newestSerial_ += static_cast<std::int64_t>(count);
  length_ += count;
  changes_ += count;
  return true;
}

bool PlotHistory::rewriteColouredLiveRow(Row& r, std::size_t slot, const std::uint64_t* values,
                                         const SharedColor* colours) {
  if (r.numbered != 0) return false;
  if (!(columnsEpoch_ == r.planEpoch)) planRow(r);
  writePlannedColoured(r, slot, values, colours, true);
  ++changes_;
  return true;
}

void PlotHistory::writePlannedColoured(Row& row, std::size_t slot, const std::uint64_t* values,
                                       const SharedColor* colours, bool inPlace) {
  for (const ColumnWrite& w : row.columnPlan) w.values[slot] = values[w.cell];
  for (const StyledWrite& w : row.styledPlan) {
    w.values[slot] = values[w.cell];
    w.styles[slot] = w.style;
  }
  for (ColouredWrite& w : row.colouredPlan) {
    w.values[slot] = values[w.cell];
    const std::uint32_t colour = colours == nullptr ? w.lastColour : colours[w.cell].value;
    if (colours != nullptr && colour != w.lastColour) {
      w.lastStyle = colouredStyle(curves_[w.curve], w.base, colours[w.cell]);
      w.lastColour = colour;
    }
    w.styles[slot] = colours == nullptr ? w.base : w.lastStyle;
  }
  for (const CellPlan& p : row.plan) {
    if (p.mode == CellPlan::coloured) {
      Curve& c = curves_[p.curve];
      const std::uint16_t style = colours == nullptr ? p.style : colouredStyle(c, p.style, colours[p.cell]);
      // A curve without cells takes none for an absent value in style 0, as `writeRow` leaves it.
      if (c.dense || values[p.cell] != kAbsentBits || style != 0 || !c.cells.empty()) {
        put(c, slot, values[p.cell], style, nullptr);
      }
    } else if (p.mode == CellPlan::general || values[p.cell] != kAbsentBits ||
               (inPlace && !curves_[p.curve].cells.empty())) {
      // In place, `put` overwrites or erases the candle's cell, as releasing it would.
      appendGeneral(p, slot, values[p.cell]);
    }
  }
  for (const MemberWrite& w : row.memberPlan) appendMember(w, slot, values);
}

void PlotHistory::appendGeneral(const CellPlan& plan, std::size_t slot, std::uint64_t bits) {
  // As `writeRow` with no data: a plot that takes its data from each candle is given none.
  put(curves_[plan.curve], slot, bits, plan.style, nullptr);
}

bool PlotHistory::numbersGiven(const Row& row, const std::uint64_t* values) const {
  for (std::size_t i = row.cells.size(); i < row.cells.size() + row.numbered; ++i) {
    if (!memberNumberOf(fromBits(values[i]))) return false;
  }
  return true;
}

void PlotHistory::appendMember(const MemberWrite& w, std::size_t slot, const std::uint64_t* values) {
  Curve& c = curves_[w.curve];
  Family& f = families_[c.family];
  const std::uint64_t numberBits = values[w.numberAt];
  std::uint32_t member = f.last;
  // Most candles hold the member of the candle before.
  if (!isMember(member, numberBits)) {
    const std::optional<std::int64_t> number = memberNumberOf(fromBits(numberBits));
    if (!number) throw ArgumentError("A family's plot takes its member's number");
    member = memberNumbered(c.family, *number, nullptr, w.style);
  }
  const Member& m = members_[member];
  putMember(c, slot, member, values[w.cell], m.style, nullptr);
}

void PlotHistory::addRowSlow(RowId id, std::span<const std::uint64_t> values, std::span<PlotData> data) {
  addRowWith(id, values, data, nullptr);
}

void PlotHistory::addColouredRowSlow(RowId id, const ColouredCandle& candle) {
  addRowWith(id, candle.values, candle.data, candle.colours);
}

void PlotHistory::addColouredRow(RowId id, std::span<const std::uint64_t> values, const SharedColor* colours) {
  if (colours != nullptr && id < rows_.size() && length_ < capacity_) {
    Row& row = rows_[id];
    // The fresh slot's case of `addRowWith`, without its checks of a candle with data or numbers.
    if (row.direct && row.colourPerCandle != 0 && row.numbered == 0 && row.dataCount == 0 && !hasVersions_ &&
        columnsEpoch_ == row.planEpoch && values.size() == row.cells.size()) {
      const auto slot = static_cast<std::size_t>(head_ + 1);
      head_ = static_cast<std::int64_t>(slot);
      ++newestSerial_;
      setLayout(slot, row.layout, length_);
      writePlannedColoured(row, slot, values.data(), colours);
      ++length_;
      ++changes_;
      return;
    }
  }
  addRow(id, values, {}, colours);
}

namespace {

constexpr unsigned kStyleMemoBits = 8;
constexpr std::size_t kStyleMemo = std::size_t{1} << kStyleMemoBits;

std::size_t styleMemoAt(std::uint32_t colour) { return (colour * 0x9E3779B1U) >> (32 - kStyleMemoBits); }

}  // namespace

void PlotHistory::clearStyleMemo(Curve& curve, std::uint16_t base) {
  curve.styleMemoBase = base;
  curve.styleMemo.resize(kStyleMemo);
  // An empty entry holds a colour that does not map to it: colour 0 maps to entry 0.
  for (std::size_t at = 0; at < kStyleMemo; ++at) curve.styleMemo[at] = StyleMemoEntry{at == 0 ? 1U : 0U, 0};
  static_assert((0x9E3779B1U >> (32 - kStyleMemoBits)) != 0);
}

bool PlotHistory::addColouredBlock(const ColouredBlock& b) {
  constexpr std::size_t kMaxRows = 16;
  constexpr std::size_t kMaxCommon = 16;
  constexpr std::size_t kMaxOwn = 16;
  if (b.count == 0) return true;
  if (b.count > capacity_ - length_ || hasVersions_ || b.rowCount > kMaxRows) return false;
  std::uint32_t used = 0;
  for (std::size_t i = 0; i < b.count; ++i) {
    if (b.rowOf[i] >= b.rowCount) return false;
    used |= 1U << b.rowOf[i];
  }
  for (std::uint32_t m = used; m != 0; m &= m - 1) {
    const RowId id = b.rows[std::countr_zero(m)];
    if (id >= rows_.size()) return false;
    const Row& row = rows_[id];
    if (!row.direct || row.numbered != 0 || row.dataCount != 0 || row.cells.size() > 32 ||
        row.cells.size() > b.valueStride || (b.colours != nullptr && row.cells.size() > b.colourStride)) {
      return false;
    }
  }
  const auto colouredAt = [&b](const Row& row, std::size_t cell) {
    return b.colours != nullptr && ((row.colourPerCandle >> cell) & 1U) != 0;
  };
  // The curves every row of the block holds, in the same style and with columns for it: each is
  // written a column at a time, its cell per row in `cell`.
  struct Common {
    Curve* curve;
    std::uint16_t base;
    bool coloured;
    bool oneCell;
    std::array<std::uint8_t, kMaxRows> cell;
  };
  std::array<Common, kMaxCommon> common{};
  std::size_t commons = 0;
  std::array<std::uint32_t, kMaxRows> inCommon{};
  const auto first = static_cast<std::size_t>(std::countr_zero(used));
  const Row& a = rows_[b.rows[first]];
  for (std::size_t j = 0; j < a.cells.size() && commons < kMaxCommon; ++j) {
    const RowCell& cell = a.cells[j];
    Curve& c = curves_[cell.curve];
    const bool coloured = colouredAt(a, j);
    const bool columned = c.dense && (coloured ? !c.styleOf.empty() : !c.styleOf.empty() || cell.style == 0);
    // A line without columns that the block never draws: `put` would keep nothing of it.
    const bool undrawn = !c.dense && !coloured && cell.style == 0;
    if (c.family != kNoFamily || (!columned && !undrawn)) continue;
    Common k{&c, cell.style, coloured, true, {}};
    bool everywhere = true;
    for (std::uint32_t m = used; m != 0 && everywhere; m &= m - 1) {
      const auto r = static_cast<std::size_t>(std::countr_zero(m));
      const Row& row = rows_[b.rows[r]];
      everywhere = false;
      for (std::size_t jj = 0; jj < row.cells.size(); ++jj) {
        if (row.cells[jj].curve != cell.curve) continue;
        everywhere = row.cells[jj].style == cell.style && colouredAt(row, jj) == coloured;
        k.cell[r] = static_cast<std::uint8_t>(jj);
        k.oneCell = k.oneCell && jj == j;
        break;
      }
    }
    if (!everywhere) continue;
    if (undrawn) {
      bool drawn = false;
      for (std::size_t i = 0; i < b.count; ++i) {
        drawn |= b.values[i * b.valueStride + (k.oneCell ? j : k.cell[b.rowOf[i]])] != kAbsentBits;
      }
      if (drawn) continue;
    }
    for (std::uint32_t m = used; m != 0; m &= m - 1) {
      const auto r = static_cast<std::size_t>(std::countr_zero(m));
      inCommon[r] |= 1U << k.cell[r];
    }
    if (!undrawn) common[commons++] = k;
  }
  // The rest of each row's cells, written candle by candle through `put`.
  struct Own {
    Curve* curve;
    std::uint16_t base;
    bool coloured;
    std::uint8_t cell;
  };
  std::array<std::array<Own, kMaxOwn>, kMaxRows> own{};
  std::array<std::uint8_t, kMaxRows> owns{};
  for (std::uint32_t m = used; m != 0; m &= m - 1) {
    const auto r = static_cast<std::size_t>(std::countr_zero(m));
    const Row& row = rows_[b.rows[r]];
    for (std::size_t j = 0; j < row.cells.size(); ++j) {
      if (((inCommon[r] >> j) & 1U) != 0) continue;
      if (owns[r] == kMaxOwn) return false;
      own[r][owns[r]++] =
          Own{&curves_[row.cells[j].curve], row.cells[j].style, colouredAt(row, j), static_cast<std::uint8_t>(j)};
    }
  }

  // A history that has never wrapped has its free slots after the newest.
  const auto slot = static_cast<std::size_t>(head_ + 1);
  const std::uint32_t layout = a.layout;
  bool oneLayout = true;
  for (std::uint32_t m = used; m != 0; m &= m - 1) oneLayout = oneLayout && rows_[b.rows[std::countr_zero(m)]].layout == layout;
  if (oneLayout) {
    fillLayout(slot, b.count, layout);
  } else {
    if (!layoutsPerSlot_) {
      layoutsPerSlot_ = true;
      writeSharedLayout();
    }
    std::array<std::uint32_t, kMaxRows> layouts{};
    for (std::uint32_t m = used; m != 0; m &= m - 1) {
      const auto r = static_cast<std::size_t>(std::countr_zero(m));
      layouts[r] = rows_[b.rows[r]].layout;
    }
    for (std::size_t i = 0; i < b.count; ++i) layoutOf_[slot + i] = layouts[b.rowOf[i]];
  }
  // A curve that takes its columns on one of these candles finds them all held.
  head_ += static_cast<std::int64_t>(b.count);
  newestSerial_ += static_cast<std::int64_t>(b.count);
  length_ += b.count;
  changes_ += b.count;

  // The block's fields in locals: a store into a column could otherwise be one into them.
  const std::size_t count = b.count;
  const std::uint8_t* const rowOf = b.rowOf;
  const std::uint64_t* const values = b.values;
  const std::size_t valueStride = b.valueStride;
  const SharedColor* const colours = b.colours;
  const std::size_t colourStride = b.colourStride;
  for (const Common& k : std::span(common).first(commons)) {
    std::uint64_t* const to = k.curve->values.data() + slot;
    const std::size_t one = k.cell[first];
    if (k.oneCell) {
      for (std::size_t i = 0; i < count; ++i) to[i] = values[i * valueStride + one];
    } else {
      for (std::size_t i = 0; i < count; ++i) to[i] = values[i * valueStride + k.cell[rowOf[i]]];
    }
    if (k.curve->styleOf.empty()) continue;
    std::uint16_t* const styles = k.curve->styleOf.data() + slot;
    if (!k.coloured) {
      std::fill_n(styles, count, k.base);
      continue;
    }
    Curve& curve = *k.curve;
    const std::uint16_t base = k.base;
    if (curve.styleMemo.empty() || curve.styleMemoBase != base) clearStyleMemo(curve, base);
    StyleMemoEntry* const memo = curve.styleMemo.data();
    const auto writeStyles = [&](auto cellOf) {
      for (std::size_t i = 0; i < count; ++i) {
        const SharedColor colour = colours[i * colourStride + cellOf(i)];
        StyleMemoEntry& entry = memo[styleMemoAt(colour.value)];
        if (entry.colour != colour.value) [[unlikely]] {
          entry = StyleMemoEntry{colour.value, colouredStyle(curve, base, colour)};
        }
        styles[i] = entry.style;
      }
    };
    if (k.oneCell) {
      writeStyles([one](std::size_t) { return one; });
    } else {
      writeStyles([&k, rowOf](std::size_t i) { return std::size_t{k.cell[rowOf[i]]}; });
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t r = rowOf[i];
    for (const Own& o : std::span(own[r]).first(owns[r])) {
      Curve& c = *o.curve;
      const std::uint64_t bits = values[i * valueStride + o.cell];
      // As `put` of a line not drawn, into a fresh slot: nothing to keep, nothing to erase.
      if (!o.coloured && o.base == 0 && bits == kAbsentBits && !c.dense) continue;
      const std::uint16_t style = o.coloured ? colouredStyle(c, o.base, colours[i * colourStride + o.cell]) : o.base;
      put(c, slot + i, bits, style, nullptr);
    }
  }
  return true;
}

void PlotHistory::addRowWith(RowId id, std::span<const std::uint64_t> values, std::span<PlotData> data,
                             const SharedColor* colours) {
  Row& row = rows_.at(id);
  if (values.size() != row.cells.size() + row.numbered) throw ArgumentError("A row takes one value per plot");
  if (row.numbered != 0 && !numbersGiven(row, values.data())) {
    throw ArgumentError("A family's plot takes its member's number");
  }
  if (!row.direct) {
    addFast(listOfRow(row, values, data, colours));
    return;
  }
  if (row.colourPerCandle != 0) {
    head_ = head_ + 1 == static_cast<std::int64_t>(capacity_) ? 0 : head_ + 1;
    ++newestSerial_;
    const bool fresh = length_ < capacity_;
    const auto slot = static_cast<std::size_t>(head_);
    // As the rows without colours: a slot that holds nothing once released takes the plan.
    if (data.empty() && row.dataCount == 0 && !hasVersions_ && (fresh || !hasWholeOrData_)) {
      if (!fresh) {
        const std::uint32_t old = layoutAt(slot);
        if (old != 0) releaseCells(slot, old);
      }
      if (!(columnsEpoch_ == row.planEpoch)) planRow(row);
      setLayout(slot, row.layout, fresh ? length_ : length_ - 1);
      writePlannedColoured(row, slot, values.data(), colours);
    } else {
      writeRow(slot, row, values, data, fresh ? length_ : length_ - 1, fresh, candleStylesOf(row, colours));
    }
    if (fresh) ++length_;
    ++changes_;
    return;
  }
  if (length_ < capacity_ && data.empty()) {
    planRow(row);
    appendPlanned(row, values.data());
    return;
  }
  head_ = head_ + 1 == static_cast<std::int64_t>(capacity_) ? 0 : head_ + 1;
  ++newestSerial_;
  const bool fresh = length_ < capacity_;
  // A full ring's new candle takes its oldest slot: where releasing it leaves nothing of the candle
  // it held (no versions, kept plots or data), the row's plan writes it as it writes a fresh slot,
  // without going through each cell's case.
  if (!fresh && data.empty() && row.dataCount == 0 && !hasVersions_ && !hasWholeOrData_) {
    const auto slot = static_cast<std::size_t>(head_);
    const std::uint32_t old = layoutAt(slot);
    if (old != 0) releaseCells(slot, old);
    if (!(columnsEpoch_ == row.planEpoch)) planRow(row);
    setLayout(slot, row.layout, length_ - 1);
    writePlanned(row, slot, values.data());
    ++changes_;
    return;
  }
  writeRow(static_cast<std::size_t>(head_), row, values, data, fresh ? length_ : length_ - 1, fresh);
  if (fresh) ++length_;
  ++changes_;
}

void PlotHistory::replacePlainLiveRow(RowId id, std::span<const std::uint64_t> values, std::span<PlotData> data) {
  replaceLiveRowWith(id, values, data, nullptr);
}

void PlotHistory::replaceColouredLiveRow(RowId id, const ColouredCandle& candle) {
  replaceLiveRowWith(id, candle.values, candle.data, candle.colours);
}

void PlotHistory::replaceLiveRowWith(RowId id, std::span<const std::uint64_t> values, std::span<PlotData> data,
                                     const SharedColor* colours) {
  Row& row = rows_.at(id);
  if (values.size() != row.cells.size() + row.numbered) throw ArgumentError("A row takes one value per plot");
  if (row.numbered != 0 && !numbersGiven(row, values.data())) {
    throw ArgumentError("A family's plot takes its member's number");
  }
  if (!row.direct) {
    replaceLive(listOfRow(row, values, data, colours));
    return;
  }
  if (length_ == 0) throw StateError("Cannot replace live item on an empty buffer. Add an item first.");
  writeRow(slotOf(0), row, values, data, length_ - 1, false, candleStylesOf(row, colours));
  ++changes_;
}

// ---- Reading ----

Plot PlotHistory::rebuild(const Curve& c, std::size_t slot) const {
  const auto key = static_cast<std::uint32_t>(slot);
  if (c.kind > kDot) return c.whole.at(key);
  const std::uint16_t style = c.styleAt(slot);
  if (style == kWholeStyle) return c.whole.at(key);
  const Plot& s = *c.styles[style];
  const std::optional<double> v = fromBits(c.bitsAt(slot));
  // A coloured style is its base plot in the candle's colour.
  const bool coloured = !c.variantOf.empty() && c.variantOf[style] != kPlainStyle;
  const SharedColor colour{static_cast<std::uint32_t>(coloured ? c.variantOf[style] : 0)};
  // A family's styles are shared by its members, whose titles are their own.
  const SharedText* title = c.family != kNoFamily ? &members_[c.memberAt(slot)].title : nullptr;
  // A candle's own data, else what its style keeps (a row's constant data, or nothing).
  const PlotData* d = c.slotData(slot);
  if (const auto* l = s.as<PlotLine>()) {
    PlotLine out = *l;
    out.value = v;
    if (coloured) out.color = colour;
    if (hasData(d)) out.data = *d;
    if (title != nullptr) out.title = *title;
    return Plot(std::move(out));
  }
  if (const auto* sh = s.as<PlotShape>()) {
    PlotShape out = *sh;
    out.value = v;
    if (coloured) out.color = colour;
    if (hasData(d)) out.data = *d;
    if (title != nullptr) out.title = *title;
    return Plot(std::move(out));
  }
  PlotDot out = s.get<PlotDot>();
  out.value = v;
  if (coloured) out.color = colour;
  if (title != nullptr) out.title = *title;
  return Plot(std::move(out));
}

PlotList PlotHistory::listAt(std::size_t slot) const {
  PlotList out;
  const Layout& layout = layouts_[layoutAt(slot)];
  out.reserve(layout.curves.size());
  for (CurveId id : layout.curves) out.push_back(rebuild(curves_[id], slot));
  return out;
}

PlotHistory::CurveId PlotHistory::curveOf(std::string_view title) const {
  const auto found = curvesByTitle_.find(title);
  if (found != curvesByTitle_.end()) return found->second.front();
  return families_.empty() ? kNoCurve : memberTitled(title);
}

std::size_t PlotHistory::curveCountOf(std::string_view title) const {
  const auto found = curvesByTitle_.find(title);
  const std::size_t own = found == curvesByTitle_.end() ? 0 : found->second.size();
  return own + (!families_.empty() && memberTitled(title) != kNoCurve ? 1 : 0);
}

PlotHistory::CurveId PlotHistory::curveAt(std::int64_t index, std::string_view title) const {
  if (index < 0 || index >= static_cast<std::int64_t>(length_)) return kNoCurve;
  const std::size_t slot = slotOf(index);
  for (CurveId c : layouts_[layoutAt(slot)].curves) {
    const CurveId seen = readerCurve(slot, c);
    if (curveTitle(seen) == title) return seen;
  }
  return kNoCurve;
}

PlotHistory::CurveId PlotHistory::soleCurveTitled(std::string_view title) const {
  if (!families_.empty()) return kNoCurve;
  const auto found = curvesByTitle_.find(title);
  return found != curvesByTitle_.end() && found->second.size() == 1 ? found->second.front() : kNoCurve;
}

std::uint64_t PlotHistory::Identity::next() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool PlotHistory::has(std::int64_t index, CurveId curve) const {
  if (index < 0 || index >= static_cast<std::int64_t>(length_)) return false;
  if (curve >= curves_.size()) {
    std::size_t slot = 0;
    return locateMember(index, curve, slot);
  }
  return inLayout(slotOf(index), curve);
}

std::optional<double> PlotHistory::valueAsOf(std::int64_t index, CurveId curve, std::int64_t asOfIndex) const {
  if (!hasVersions_ || index < 0 || index >= static_cast<std::int64_t>(length_)) return value(index, curve);
  const std::size_t slot = slotOf(index);
  std::span<const Version> versions;
  if (curve < curves_.size()) {
    versions = curves_[curve].versions.of(serialOf(index));
  } else if (curve != kNoCurve && !memberVersions_.empty()) {
    const auto it = memberVersions_.find(std::uint64_t{curve - kMemberBase} << 32 | slot);
    if (it != memberVersions_.end()) versions = it->second;
  }
  if (versions.empty() || versions.front().serial != serialOf(index)) return value(index, curve);
  const std::int64_t asOf = serialOf(asOfIndex);
  std::uint64_t bits = versions.front().bits;
  for (const Version& v : versions) {
    if (v.serial <= asOf) bits = v.bits;
  }
  return fromBits(bits);
}

PlotHistory::ColumnView PlotHistory::columnView(CurveId curve) const {
  ColumnView v;
  v.head = head_;
  v.capacity = static_cast<std::int64_t>(capacity_);
  v.length = static_cast<std::int64_t>(length_);
  // A family's members have no column of their own.
  if (curve >= curves_.size()) return v;
  const Curve& c = curves_[curve];
  if (!c.dense || (hasVersions_ && !c.versions.empty())) return v;
  v.values = c.values.data();
  v.layoutOf = layoutsPerSlot_ ? layoutOf_.data() : nullptr;
  v.sharedLayout = sharedLayout_;
  v.inLayout.assign(layouts_.size(), 0);
  for (std::size_t l = 0; l < layouts_.size(); ++l) {
    for (const CurveId id : layouts_[l].curves) {
      if (id == curve) v.inLayout[l] = 1;
    }
  }
  return v;
}

const PlotData* PlotHistory::data(std::int64_t index, CurveId curve) const {
  if (!has(index, curve)) return nullptr;
  const std::size_t slot = slotOf(index);
  // A member: its family's curve at this candle.
  if (curve >= curves_.size()) curve = families_[members_[curve - kMemberBase].family].curve;
  const Curve& c = curves_[curve];
  if (c.kind > kDot) return c.whole.at(static_cast<std::uint32_t>(slot)).data();
  const std::uint16_t style = c.styleAt(slot);
  if (style == kWholeStyle) return c.whole.at(static_cast<std::uint32_t>(slot)).data();
  if (c.kind == kDot) return nullptr;
  const PlotData* own = c.slotData(slot);
  if (hasData(own)) return own;
  // The style's data: none for a list's style, the constant data for a row's.
  return c.styles[style]->data();
}

const std::uint64_t* PlotHistory::recordWords(std::int64_t index, CurveId curve) const {
  // The way `data` goes, stopping where it would make the map.
  if (!has(index, curve)) return nullptr;
  const std::size_t slot = slotOf(index);
  if (curve >= curves_.size()) curve = families_[members_[curve - kMemberBase].family].curve;
  const Curve& c = curves_[curve];
  if (c.kind >= kDot || !c.dense || c.styleAt(slot) == kWholeStyle) return nullptr;
  return c.data.recordWords(slot);
}

const PlotData* PlotHistory::frontData(std::int64_t index) const {
  const std::size_t slot = checkedSlot(index);
  const Layout& layout = layouts_[layoutAt(slot)];
  if (layout.curves.empty()) return nullptr;
  return data(index, readerCurve(slot, layout.curves.front()));
}

std::optional<Plot> PlotHistory::plotAt(std::int64_t index, CurveId curve) const {
  if (!has(index, curve)) return std::nullopt;
  if (curve >= curves_.size()) curve = families_[members_[curve - kMemberBase].family].curve;
  return rebuild(curves_[curve], slotOf(index));
}

std::optional<std::size_t> PlotHistory::positionAt(std::int64_t index, CurveId curve) const {
  if (index < 0 || index >= static_cast<std::int64_t>(length_)) return std::nullopt;
  const std::size_t slot = slotOf(index);
  const auto& curves = layouts_[layoutAt(slot)].curves;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (readerCurve(slot, curves[i]) == curve) return i;
  }
  return std::nullopt;
}

// ---- Families ----

namespace {

// The number a member's title ends with, written as `std::to_string` writes it; nothing otherwise.
std::optional<std::int64_t> titleNumber(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  const bool negative = digits.front() == '-';
  const std::string_view rest = negative ? digits.substr(1) : digits;
  // Up to 18 digits, which cannot overflow.
  if (rest.empty() || rest.size() > 18 || (rest.front() == '0' && (rest.size() > 1 || negative))) return std::nullopt;
  std::int64_t n = 0;
  for (const char ch : rest) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  return negative ? -n : n;
}

}  // namespace

PlotHistory::FamilyId PlotHistory::familyFor(const Plot& plot) {
  const std::uint8_t kind = plotHistoryKindOf(plot);
  if (kind > kDot) throw ArgumentError("A family of numbered curves draws lines, shapes or dots");
  for (FamilyId f = 0; f < families_.size(); ++f) {
    const Curve& c = curves_[families_[f].curve];
    if (c.kind == kind && c.title == plot.title()) return f;
  }
  Curve curve;
  curve.title = plot.title();
  curve.kind = kind;
  curve.family = static_cast<FamilyId>(families_.size());
  curves_.push_back(std::move(curve));
  // Not in `curvesByTitle_`: readers see the members, never the shared curve.
  families_.push_back(Family{static_cast<CurveId>(curves_.size() - 1), {}, kNoMember});
  return curves_.back().family;
}

PlotHistory::CurveId PlotHistory::memberOf(FamilyId family, std::int64_t number) const {
  if (family >= families_.size()) return kNoCurve;
  const auto& byNumber = families_[family].byNumber;
  const auto it = std::lower_bound(byNumber.begin(), byNumber.end(), number,
                                   [](const auto& entry, std::int64_t n) { return entry.first < n; });
  return it != byNumber.end() && it->first == number ? kMemberBase + it->second : kNoCurve;
}

PlotHistory::CurveId PlotHistory::addMember(FamilyId family, std::int64_t number, const Plot& plot) {
  if (family >= families_.size()) throw ArgumentError("No such family of numbered curves");
  if (const CurveId known = memberOf(family, number); known != kNoCurve) return known;
  Curve& c = curves_[families_[family].curve];
  const std::string_view title = plot.title().view();
  const std::string_view prefix = c.title.view();
  if (plotHistoryKindOf(plot) != c.kind || !title.starts_with(prefix) ||
      titleNumber(title.substr(prefix.size())) != number) {
    throw ArgumentError("A member is drawn as its family, titled with its number");
  }
  const std::uint16_t style = styleFor(c, plot, true);
  if (style == kWholeStyle) throw StateError("Too many styles in a family of numbered curves");
  return kMemberBase + memberNumbered(family, number, &plot, style);
}

void PlotHistory::reserveMembers(FamilyId family, std::size_t more) {
  if (family >= families_.size()) throw ArgumentError("No such family of numbered curves");
  // Geometric, as the members grow by themselves: a kind that asks again and again copies each
  // member a bounded number of times.
  const auto room = [more](auto& v) {
    if (v.capacity() < v.size() + more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
  };
  room(members_);
  room(families_[family].byNumber);
}

std::uint32_t PlotHistory::memberNumbered(FamilyId family, std::int64_t number, const Plot* plot, std::uint16_t style) {
  Family& f = families_[family];
  if (f.last != kNoMember && members_[f.last].number == number) return f.last;
  // Numbers mostly come in order: a new one goes at the end.
  auto it = f.byNumber.end();
  if (!f.byNumber.empty() && f.byNumber.back().first >= number) {
    it = std::lower_bound(f.byNumber.begin(), f.byNumber.end(), number,
                          [](const auto& entry, std::int64_t n) { return entry.first < n; });
    if (it->first == number) {
      f.last = it->second;
      return f.last;
    }
  }
  if (members_.size() >= kNoCurve - kMemberBase) throw StateError("Too many numbered curves");
  const auto m = static_cast<std::uint32_t>(members_.size());
  SharedText title =
      plot != nullptr ? plot->title() : SharedText(std::string(curves_[f.curve].title.view()) + std::to_string(number));
  members_.push_back(Member{std::move(title), family, number, style});
  f.byNumber.insert(it, {number, m});
  f.last = m;
  return m;
}

PlotHistory::FamilyId PlotHistory::familyOfPlot(const Plot& plot, bool asRow, std::int64_t* number) const {
  if (families_.empty()) return kNoFamily;
  const std::uint8_t kind = plotHistoryKindOf(plot);
  if (kind > kDot) return kNoFamily;
  const std::string_view title = plot.title().view();
  for (FamilyId f = 0; f < families_.size(); ++f) {
    const Curve& c = curves_[families_[f].curve];
    const std::string_view prefix = c.title.view();
    if (c.kind != kind || !title.starts_with(prefix)) continue;
    if (asRow) {
      if (title.size() == prefix.size()) return f;
      continue;
    }
    if (const std::optional<std::int64_t> n = titleNumber(title.substr(prefix.size()))) {
      if (number != nullptr) *number = *n;
      return f;
    }
  }
  return kNoFamily;
}

PlotHistory::FamilyId PlotHistory::familyAt(const PlotList& plots, std::size_t i, bool asRow) const {
  const FamilyId f = familyOfPlot(plots[i], asRow);
  if (f == kNoFamily) return f;
  for (std::size_t j = 0; j < i; ++j) {
    if (familyOfPlot(plots[j], asRow) == f) return kNoFamily;
  }
  return f;
}

PlotHistory::CurveId PlotHistory::memberTitled(std::string_view title) const {
  for (FamilyId f = 0; f < families_.size(); ++f) {
    const std::string_view prefix = curves_[families_[f].curve].title.view();
    if (!title.starts_with(prefix)) continue;
    if (const std::optional<std::int64_t> n = titleNumber(title.substr(prefix.size()))) {
      if (const CurveId m = memberOf(f, *n); m != kNoCurve) return m;
    }
  }
  return kNoCurve;
}

bool PlotHistory::memberIn(std::size_t slot, CurveId member) const {
  if (member < kMemberBase || member - kMemberBase >= members_.size()) return false;
  const std::uint32_t m = member - kMemberBase;
  const CurveId f = families_[members_[m].family].curve;
  return inLayout(slot, f) && curves_[f].memberAt(slot) == m;
}

bool PlotHistory::locateMember(std::int64_t index, CurveId member, std::size_t& slot) const {
  if (index < 0 || index >= static_cast<std::int64_t>(length_)) return false;
  slot = slotOf(index);
  return memberIn(slot, member);
}

std::optional<double> PlotHistory::memberValue(std::size_t slot, CurveId member) const {
  if (!memberIn(slot, member)) return std::nullopt;
  return fromBits(curves_[families_[members_[member - kMemberBase].family].curve].bitsAt(slot));
}

std::uint64_t PlotHistory::memberBits(std::size_t slot, CurveId member) const {
  if (!memberIn(slot, member)) return kAbsentBits;
  return curves_[families_[members_[member - kMemberBase].family].curve].bitsAt(slot);
}

void PlotHistory::reserveForLive() {
  if (length_ == 0) return;
  // What the pass's candles held, scaled to a full ring, with a margin for the candles ahead
  // holding a little more than those did.
  const auto ahead = [this](std::size_t held) {
    const std::size_t full = held + held * (capacity_ - length_) / length_;
    return full + full / 16 + 16;
  };
  // Room for colours the pass did not meet (a risk shade first reached live): a coloured style
  // shares its base's plot, so a new one then takes no allocation.
  for (const Row& r : rows_) {
    for (std::size_t i = 0; i < r.cells.size() && i < 32; ++i) {
      if (((r.colourPerCandle >> i) & 1U) == 0) continue;
      Curve& c = curves_[r.cells[i].curve];
      if (c.variantOf.empty()) c.variantOf.assign(c.styles.size(), kPlainStyle);
      const std::size_t styles = std::min<std::size_t>(c.styles.size() + 64, kWholeStyle - 1U);
      c.styles.reserve(styles);
      c.variantOf.reserve(styles);
      sizeVariantHints(c, styles);
    }
  }
  for (Curve& c : curves_) {
    if (!c.dense) {
      // A curve takes columns once on `denseFrom_` candles: its cells need no more room.
      std::size_t cells = ahead(c.cells.size());
      if (!c.keepSparse) cells = std::min(cells, denseFrom_);
      std::size_t withData = 0;
      c.cells.forEach([&withData](std::uint32_t, const Cell& cell) { withData += cell.data ? 1 : 0; });
      // Holders for the data of as many cells again as the ring gains, the pass's share of them.
      const std::size_t cellsAhead = cells > c.cells.size() ? cells - c.cells.size() : 0;
      c.cells.reserve(cells, withData == 0 ? 0 : std::min(cellsAhead, ahead(withData) - withData));
    } else if (!c.data.empty()) {
      // A column whose candles mostly hold entries of their own (live ticks give a candle new data
      // more often than a pass does) gets room for one a slot, two more than the ring holds.
      const std::size_t entries = ahead(c.data.entriesInUse());
      c.data.reserveEntries(2 * entries > capacity_ ? capacity_ + 2 : entries);
    }
  }
}

std::size_t PlotHistory::memoryBytes() const {
  // The layout column counts once written; until then it is address space only.
  std::size_t bytes = sizeof(*this) + (layoutsPerSlot_ ? layoutOf_.capacity() * sizeof(std::uint32_t) : 0);
  for (const Layout& l : layouts_) bytes += sizeof(Layout) + l.curves.capacity() * sizeof(CurveId);
  // Index entries: a node each (key, value, link) and a bucket pointer.
  bytes += layoutsByKey_.size() * (sizeof(std::size_t) + sizeof(std::uint32_t) + sizeof(void*)) +
           layoutsByKey_.bucket_count() * sizeof(void*);
  for (const auto& [title, ids] : curvesByTitle_) {
    bytes += sizeof(title) + sizeof(ids) + sizeof(void*) + ids.capacity() * sizeof(CurveId);
  }
  bytes += curvesByTitle_.bucket_count() * sizeof(void*);
  for (const Row& r : rows_) {
    bytes += sizeof(Row) + r.cells.capacity() * sizeof(RowCell) + r.plots.capacity() * sizeof(Plot) +
             r.columnPlan.capacity() * sizeof(ColumnWrite) + r.styledPlan.capacity() * sizeof(StyledWrite) +
             r.plan.capacity() * sizeof(CellPlan);
  }
  bytes += directRowsByLayout_.size() * (2 * sizeof(std::uint32_t) + sizeof(void*)) +
           directRowsByLayout_.bucket_count() * sizeof(void*);
  for (const Curve& c : curves_) {
    bytes += sizeof(Curve) + c.values.capacity() * sizeof(std::uint64_t) +
             c.styles.size() * (sizeof(std::shared_ptr<const Plot>) + sizeof(Plot) + 2 * sizeof(void*)) +
             c.variantOf.capacity() * sizeof(std::uint64_t) + c.variantHints.capacity() * sizeof(VariantHint) +
             c.styleOf.capacity() * sizeof(std::uint16_t) + c.data.memoryBytes();
    bytes += c.cells.capacity() * sizeof(SlotCells::Entry) + c.memberOf.capacity() * sizeof(std::uint32_t);
    // A node per entry: the key, the value and two pointers of bucket bookkeeping.
    bytes += c.whole.size() * (sizeof(std::uint32_t) + sizeof(Plot) + 2 * sizeof(void*));
    bytes += c.versions.memoryBytes();
  }
  bytes += families_.capacity() * sizeof(Family) + members_.capacity() * sizeof(Member);
  for (const Family& f : families_) bytes += f.byNumber.capacity() * sizeof(f.byNumber.front());
  for (const auto& [key, v] : memberVersions_) bytes += 3 * sizeof(void*) + v.capacity() * sizeof(Version);
  return bytes;
}

std::size_t PlotHistory::plotCount() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < length_; ++i) n += layouts_[layoutAt(slotOf(static_cast<std::int64_t>(i)))].curves.size();
  return n;
}

}  // namespace zedevid
