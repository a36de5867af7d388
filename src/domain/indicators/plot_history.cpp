#include "domain/indicators/plot_history.h"

#include <algorithm>

#include "domain/core/errors.h"

namespace zedevid {

namespace {

constexpr std::uint8_t kLine = 0;
constexpr std::uint8_t kShape = 1;
constexpr std::uint8_t kDot = 2;

std::uint8_t kindOf(const Plot& p) {
  if (p.is<PlotLine>()) return kLine;
  if (p.is<PlotShape>()) return kShape;
  if (p.is<PlotDot>()) return kDot;
  if (p.is<HLine>()) return 3;
  if (p.is<Fill>()) return 4;
  if (p.is<PlotBox>()) return 5;
  return 6;
}

bool sameBase(const PlotBase& a, const PlotBase& b) {
  return a.title == b.title && a.isVisible == b.isVisible && a.target == b.target;
}

// Every field but the value and the data.
bool sameStyle(const Plot& style, const Plot& p) {
  if (const auto* a = style.as<PlotLine>()) {
    const auto* b = p.as<PlotLine>();
    return b != nullptr && sameBase(*a, *b) && a->color == b->color && a->style == b->style &&
           a->strokeWidth == b->strokeWidth && a->barWidthRatio == b->barWidthRatio && a->dashArray == b->dashArray;
  }
  if (const auto* a = style.as<PlotShape>()) {
    const auto* b = p.as<PlotShape>();
    return b != nullptr && sameBase(*a, *b) && a->shape == b->shape && a->location == b->location &&
           a->color == b->color && a->textColor == b->textColor && a->text == b->text && a->size == b->size;
  }
  if (const auto* a = style.as<PlotDot>()) {
    const auto* b = p.as<PlotDot>();
    return b != nullptr && sameBase(*a, *b) && a->color == b->color && a->size == b->size;
  }
  return false;
}

// The plot with its value and data cleared: what a curve keeps once per style.
Plot styleCopyOf(const Plot& p) {
  if (const auto* l = p.as<PlotLine>()) {
    PlotLine s = *l;
    s.value.reset();
    s.data = PlotData();
    return Plot(std::move(s));
  }
  if (const auto* sh = p.as<PlotShape>()) {
    PlotShape s = *sh;
    s.value.reset();
    s.data = PlotData();
    return Plot(std::move(s));
  }
  PlotDot d = p.get<PlotDot>();
  d.value.reset();
  return Plot(std::move(d));
}

}  // namespace

PlotHistory::PlotHistory(std::size_t capacity) : capacity_(capacity) {
  if (capacity == 0) throw ArgumentError("CircularBuffer capacity must be at least 1");
  layouts_.emplace_back();
  layoutOf_.assign(capacity, 0);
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

bool PlotHistory::matches(const Layout& layout, const PlotList& plots) const {
  if (layout.curves.size() != plots.size()) return false;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const Curve& c = curves_[layout.curves[i]];
    if (!(c.title == plots[i].title()) || c.kind != kindOf(plots[i])) return false;
  }
  // Same titles and kinds in the same order give the same ranks.
  return true;
}

PlotHistory::CurveId PlotHistory::curveFor(const Plot& plot, std::uint32_t rank) {
  const std::uint8_t kind = kindOf(plot);
  for (CurveId c = 0; c < curves_.size(); ++c) {
    const Curve& curve = curves_[c];
    if (curve.kind == kind && curve.rank == rank && curve.title == plot.title()) return c;
  }
  Curve curve;
  curve.title = plot.title();
  curve.kind = kind;
  curve.rank = rank;
  curve.values.assign(capacity_, kAbsentBits);
  curves_.push_back(std::move(curve));
  return static_cast<CurveId>(curves_.size() - 1);
}

std::uint32_t PlotHistory::layoutFor(const PlotList& plots) {
  if (matches(layouts_[lastLayout_], plots)) return lastLayout_;
  for (std::uint32_t l = 0; l < layouts_.size(); ++l) {
    if (matches(layouts_[l], plots)) {
      lastLayout_ = l;
      return l;
    }
  }
  Layout layout;
  layout.curves.reserve(plots.size());
  for (std::size_t i = 0; i < plots.size(); ++i) {
    std::uint32_t rank = 0;
    const std::uint8_t kind = kindOf(plots[i]);
    for (std::size_t j = 0; j < i; ++j) {
      if (kindOf(plots[j]) == kind && plots[j].title() == plots[i].title()) ++rank;
    }
    layout.curves.push_back(curveFor(plots[i], rank));
  }
  layouts_.push_back(std::move(layout));
  lastLayout_ = static_cast<std::uint32_t>(layouts_.size() - 1);
  return lastLayout_;
}

std::uint16_t PlotHistory::styleFor(Curve& curve, const Plot& plot) {
  if (curve.lastStyle < curve.styles.size() && sameStyle(curve.styles[curve.lastStyle], plot)) return curve.lastStyle;
  for (std::size_t s = 0; s < curve.styles.size(); ++s) {
    if (sameStyle(curve.styles[s], plot)) {
      curve.lastStyle = static_cast<std::uint16_t>(s);
      return curve.lastStyle;
    }
  }
  // A kind whose styles keep changing (a text per candle) is kept whole beyond a small table.
  if (curve.styles.size() >= 256) return kWholeStyle;
  curve.styles.push_back(styleCopyOf(plot));
  curve.lastStyle = static_cast<std::uint16_t>(curve.styles.size() - 1);
  return curve.lastStyle;
}

void PlotHistory::release(std::size_t slot, bool keepVersions) {
  const auto key = static_cast<std::uint32_t>(slot);
  for (CurveId id : layouts_[layoutOf_[slot]].curves) {
    Curve& c = curves_[id];
    if (!c.whole.empty()) c.whole.erase(key);
    if (!c.data.empty()) c.data[slot] = PlotData();
  }
  if (!keepVersions && hasVersions_) {
    for (Curve& c : curves_) {
      if (!c.versions.empty()) c.versions.erase(key);
    }
  }
  layoutOf_[slot] = 0;
}

void PlotHistory::store(std::size_t slot, const PlotList& plots, bool keepVersions) {
  release(slot, keepVersions);
  if (plots.empty()) return;
  const std::uint32_t layout = layoutFor(plots);
  layoutOf_[slot] = layout;
  const auto key = static_cast<std::uint32_t>(slot);
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const Plot& p = plots[i];
    Curve& c = curves_[layouts_[layout].curves[i]];
    if (c.kind > kDot) {
      c.whole.insert_or_assign(key, p);
      continue;
    }
    c.values[slot] = toBits(p.value());
    const std::uint16_t style = styleFor(c, p);
    if (style == kWholeStyle) c.whole.insert_or_assign(key, p);
    if (style != 0 && c.styleOf.empty()) c.styleOf.assign(capacity_, 0);
    if (!c.styleOf.empty()) c.styleOf[slot] = style;
    const PlotData* d = p.data();
    if (d != nullptr && !d->isNone()) {
      if (c.data.empty()) c.data.resize(capacity_);
      c.data[slot] = *d;
    }
  }
}

void PlotHistory::addFast(const PlotList& plots) {
  head_ = head_ + 1 == static_cast<std::int64_t>(capacity_) ? 0 : head_ + 1;
  ++newestSerial_;
  store(static_cast<std::size_t>(head_), plots, false);
  if (length_ < capacity_) ++length_;
  ++changes_;
}

void PlotHistory::replaceLive(const PlotList& plots) {
  if (length_ == 0) throw StateError("Cannot replace live item on an empty buffer. Add an item first.");
  store(slotOf(0), plots, false);
  ++changes_;
}

void PlotHistory::set(std::int64_t index, const PlotList& plots) {
  const std::size_t slot = checkedSlot(index);
  if (!writer_) {
    store(slot, plots, false);
    ++changes_;
    return;
  }
  // The values before the write, by curve, to keep as the candle's own version.
  std::vector<std::pair<CurveId, std::uint64_t>> before;
  for (CurveId id : layouts_[layoutOf_[slot]].curves) {
    if (curves_[id].kind <= kDot) before.emplace_back(id, curves_[id].values[slot]);
  }
  store(slot, plots, true);
  const auto key = static_cast<std::uint32_t>(slot);
  const std::int64_t own = serialOf(index);
  auto record = [&](CurveId id, std::uint64_t old, std::uint64_t now) {
    if (old == now) return;
    std::vector<Version>& v = curves_[id].versions[key];
    if (v.empty() || v.front().serial != own) v.assign(1, Version{own, old});
    if (v.back().serial == *writer_) {
      v.back().bits = now;
    } else {
      v.push_back(Version{*writer_, now});
    }
    hasVersions_ = true;
  };
  for (CurveId id : layouts_[layoutOf_[slot]].curves) {
    if (curves_[id].kind > kDot) continue;
    std::uint64_t old = kAbsentBits;
    for (const auto& [c, bits] : before) {
      if (c == id) old = bits;
    }
    record(id, old, curves_[id].values[slot]);
  }
  for (const auto& [id, bits] : before) {
    if (!inLayout(slot, id)) record(id, bits, kAbsentBits);
  }
  ++changes_;
}

void PlotHistory::clear() {
  head_ = -1;
  length_ = 0;
  for (Curve& c : curves_) {
    std::fill(c.values.begin(), c.values.end(), kAbsentBits);
    c.styleOf.clear();
    c.data.clear();
    c.whole.clear();
    c.versions.clear();
  }
  std::fill(layoutOf_.begin(), layoutOf_.end(), 0);
  hasVersions_ = false;
  ++changes_;
}

// ---- Rows ----

PlotHistory::RowId PlotHistory::rowFor(const PlotList& plots) {
  Row row;
  if (!plots.empty()) row.layout = layoutFor(plots);
  row.cells.reserve(plots.size());
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const Plot& p = plots[i];
    const CurveId id = layouts_[row.layout].curves[i];
    Curve& c = curves_[id];
    std::uint16_t style = 0;
    const PlotData* d = p.data();
    if (c.kind > kDot || (d != nullptr && !d->isNone())) {
      row.direct = false;
    } else {
      style = styleFor(c, p);
      if (style == kWholeStyle) row.direct = false;
    }
    row.cells.push_back(RowCell{id, style});
  }
  if (!row.direct) {
    row.plots = plots;
  } else {
    for (RowId r = 0; r < rows_.size(); ++r) {
      const Row& other = rows_[r];
      if (!other.direct || other.layout != row.layout) continue;
      bool same = true;
      for (std::size_t i = 0; i < row.cells.size() && same; ++i) same = other.cells[i].style == row.cells[i].style;
      if (same) return r;
    }
  }
  rows_.push_back(std::move(row));
  return static_cast<RowId>(rows_.size() - 1);
}

PlotList PlotHistory::listOfRow(const Row& row, std::span<const std::uint64_t> values) const {
  PlotList out;
  out.reserve(row.plots.size());
  for (std::size_t i = 0; i < row.plots.size(); ++i) {
    const Plot& p = row.plots[i];
    const std::optional<double> v = fromBits(values[i]);
    if (const auto* l = p.as<PlotLine>()) {
      PlotLineChanges change;
      change.value = v;
      out.emplace_back(l->copyWith(change));
    } else if (const auto* sh = p.as<PlotShape>()) {
      out.emplace_back(sh->copyWith(v));
    } else if (const auto* dot = p.as<PlotDot>()) {
      PlotDot copy = *dot;
      copy.value = v;
      out.emplace_back(std::move(copy));
    } else {
      out.push_back(p);
    }
  }
  return out;
}

void PlotHistory::writeRow(std::size_t slot, const Row& row, std::span<const std::uint64_t> values) {
  release(slot, false);
  layoutOf_[slot] = row.layout;
  for (std::size_t i = 0; i < row.cells.size(); ++i) {
    const RowCell& cell = row.cells[i];
    Curve& c = curves_[cell.curve];
    c.values[slot] = values[i];
    // A cleared history drops the per-candle styles; they come back with the first other style.
    if (cell.style != 0 && c.styleOf.empty()) c.styleOf.assign(capacity_, 0);
    if (!c.styleOf.empty()) c.styleOf[slot] = cell.style;
  }
}

void PlotHistory::addRow(RowId id, std::span<const std::uint64_t> values) {
  const Row& row = rows_.at(id);
  if (values.size() != row.cells.size()) throw ArgumentError("A row takes one value per plot");
  if (!row.direct) {
    addFast(listOfRow(row, values));
    return;
  }
  head_ = head_ + 1 == static_cast<std::int64_t>(capacity_) ? 0 : head_ + 1;
  ++newestSerial_;
  writeRow(static_cast<std::size_t>(head_), row, values);
  if (length_ < capacity_) ++length_;
  ++changes_;
}

void PlotHistory::replaceLiveRow(RowId id, std::span<const std::uint64_t> values) {
  const Row& row = rows_.at(id);
  if (values.size() != row.cells.size()) throw ArgumentError("A row takes one value per plot");
  if (!row.direct) {
    replaceLive(listOfRow(row, values));
    return;
  }
  if (length_ == 0) throw StateError("Cannot replace live item on an empty buffer. Add an item first.");
  writeRow(slotOf(0), row, values);
  ++changes_;
}

PlotHistory::WriteScope::WriteScope(PlotHistory& history, bool isNewCandle) : history_(history) {
  history_.writer_ = isNewCandle ? history_.newestSerial_ + 1 : history_.newestSerial_;
}

PlotHistory::WriteScope::~WriteScope() { history_.writer_.reset(); }

// ---- Reading ----

Plot PlotHistory::rebuild(const Curve& c, std::size_t slot) const {
  const auto key = static_cast<std::uint32_t>(slot);
  const std::uint16_t style = c.styleOf.empty() ? 0 : c.styleOf[slot];
  if (c.kind > kDot || style == kWholeStyle) return c.whole.at(key);
  const Plot& s = c.styles[style];
  const std::optional<double> v = fromBits(c.values[slot]);
  if (const auto* l = s.as<PlotLine>()) {
    PlotLine out = *l;
    out.value = v;
    if (!c.data.empty()) out.data = c.data[slot];
    return Plot(std::move(out));
  }
  if (const auto* sh = s.as<PlotShape>()) {
    PlotShape out = *sh;
    out.value = v;
    if (!c.data.empty()) out.data = c.data[slot];
    return Plot(std::move(out));
  }
  PlotDot out = s.get<PlotDot>();
  out.value = v;
  return Plot(std::move(out));
}

PlotList PlotHistory::listAt(std::size_t slot) const {
  PlotList out;
  const Layout& layout = layouts_[layoutOf_[slot]];
  out.reserve(layout.curves.size());
  for (CurveId id : layout.curves) out.push_back(rebuild(curves_[id], slot));
  return out;
}

PlotHistory::CurveId PlotHistory::curveOf(std::string_view title) const {
  for (CurveId c = 0; c < curves_.size(); ++c) {
    if (curves_[c].title == title) return c;
  }
  return kNoCurve;
}

PlotHistory::CurveId PlotHistory::curveAt(std::int64_t index, std::string_view title) const {
  if (index < 0 || index >= static_cast<std::int64_t>(length_)) return kNoCurve;
  for (CurveId c : layouts_[layoutOf_[slotOf(index)]].curves) {
    if (curves_[c].title == title) return c;
  }
  return kNoCurve;
}

bool PlotHistory::has(std::int64_t index, CurveId curve) const {
  if (index < 0 || index >= static_cast<std::int64_t>(length_) || curve >= curves_.size()) return false;
  return inLayout(slotOf(index), curve);
}

std::optional<double> PlotHistory::valueAsOf(std::int64_t index, CurveId curve, std::int64_t asOfIndex) const {
  if (!hasVersions_ || curve >= curves_.size() || curves_[curve].versions.empty() || index < 0 ||
      index >= static_cast<std::int64_t>(length_)) {
    return value(index, curve);
  }
  const std::size_t slot = slotOf(index);
  const auto& versions = curves_[curve].versions;
  const auto it = versions.find(static_cast<std::uint32_t>(slot));
  if (it == versions.end() || it->second.empty() || it->second.front().serial != serialOf(index)) {
    return value(index, curve);
  }
  const std::int64_t asOf = serialOf(asOfIndex);
  std::uint64_t bits = it->second.front().bits;
  for (const Version& v : it->second) {
    if (v.serial <= asOf) bits = v.bits;
  }
  return fromBits(bits);
}

const PlotData* PlotHistory::data(std::int64_t index, CurveId curve) const {
  if (!has(index, curve)) return nullptr;
  const Curve& c = curves_[curve];
  const std::size_t slot = slotOf(index);
  if (c.kind > kDot) return c.whole.at(static_cast<std::uint32_t>(slot)).data();
  if (!c.styleOf.empty() && c.styleOf[slot] == kWholeStyle) return c.whole.at(static_cast<std::uint32_t>(slot)).data();
  if (c.kind == kDot) return nullptr;
  static const PlotData kNone;
  return c.data.empty() ? &kNone : &c.data[slot];
}

const PlotData* PlotHistory::frontData(std::int64_t index) const {
  const std::size_t slot = checkedSlot(index);
  const Layout& layout = layouts_[layoutOf_[slot]];
  if (layout.curves.empty()) return nullptr;
  return data(index, layout.curves.front());
}

std::optional<Plot> PlotHistory::plotAt(std::int64_t index, CurveId curve) const {
  if (!has(index, curve)) return std::nullopt;
  return rebuild(curves_[curve], slotOf(index));
}

std::optional<std::size_t> PlotHistory::positionAt(std::int64_t index, CurveId curve) const {
  if (index < 0 || index >= static_cast<std::int64_t>(length_)) return std::nullopt;
  const auto& curves = layouts_[layoutOf_[slotOf(index)]].curves;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (curves[i] == curve) return i;
  }
  return std::nullopt;
}

std::size_t PlotHistory::memoryBytes() const {
  std::size_t bytes = sizeof(*this) + layoutOf_.capacity() * sizeof(std::uint32_t);
  for (const Layout& l : layouts_) bytes += sizeof(Layout) + l.curves.capacity() * sizeof(CurveId);
  for (const Row& r : rows_) bytes += sizeof(Row) + r.cells.capacity() * sizeof(RowCell) + r.plots.capacity() * sizeof(Plot);
  for (const Curve& c : curves_) {
    bytes += sizeof(Curve) + c.values.capacity() * sizeof(std::uint64_t) + c.styles.capacity() * sizeof(Plot) +
             c.styleOf.capacity() * sizeof(std::uint16_t) + c.data.capacity() * sizeof(PlotData);
    // A node per entry: the key, the value and two pointers of bucket bookkeeping.
    bytes += c.whole.size() * (sizeof(std::uint32_t) + sizeof(Plot) + 2 * sizeof(void*));
    for (const auto& [slot, v] : c.versions) bytes += 3 * sizeof(void*) + v.capacity() * sizeof(Version);
  }
  return bytes;
}

std::size_t PlotHistory::plotCount() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < length_; ++i) n += layouts_[layoutOf_[slotOf(static_cast<std::int64_t>(i))]].curves.size();
  return n;
}

}  // namespace zedevid
