/*
 * Implements how plots are copied, compared, hashed and read, and how the data attached to them is
 * kept. A `copyWith` changes a copy, so plots held elsewhere stay as they were. Equality and hash
 * of a kind cover the same fields and must change together; attached data takes part in neither. A
 * `PlotDataMap` holds its own entries or stands for a record listed on first read, and its editing
 * methods turn the second form into the first.
 */
#include "domain/indicators/plot.h"

#include <bit>
#include <type_traits>

#include "domain/core/hash_combine.h"
#include "domain/core/number_text.h"

namespace zedevid {

namespace {

template <typename T>
std::size_t hashOf(const T& v) {
  return std::hash<T>{}(v);
}

// An empty optional gets a fixed non-zero number, so it does not hash like a value whose own hash
// is 0.
template <typename T>
std::size_t hashOf(const std::optional<T>& v) {
  return v ? std::hash<T>{}(*v) : 0x51ed270b;
}

// Covers just the fields that `baseEqual` compares; a field added here alone could make equal
// plots hash differently.
std::size_t hashBase(const PlotBase& b) {
  std::size_t seed = hashOf(b.title);
  hashCombine(seed, b.isVisible ? 1 : 2);
  hashCombine(seed, static_cast<std::size_t>(b.target));
  return seed;
}

bool baseEqual(const PlotBase& a, const PlotBase& b) {
  return a.title == b.title && a.isVisible == b.isVisible && a.target == b.target;
}

}  // namespace

// ---- PlotData ----

std::optional<bool> PlotData::asBool() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

std::optional<std::int64_t> PlotData::asInt() const {
  // A stored double gives nothing, even a whole one such as 3.0.
  if (const auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  return std::nullopt;
}

std::optional<double> PlotData::asNumber() const {
  if (const auto* d = std::get_if<double>(&v_)) return *d;
  // Whole numbers beyond 2^53 in size may be rounded here.
  if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  return std::nullopt;
}

std::optional<SharedColor> PlotData::asColor() const {
  if (const auto* c = std::get_if<SharedColor>(&v_)) return *c;
  return std::nullopt;
}

std::optional<std::string_view> PlotData::asText() const {
  // The view points into the shared string and lasts as long as something still holds that text.
  if (const auto* t = std::get_if<Text>(&v_)) return std::string_view(*t->text);
  return std::nullopt;
}

bool PlotData::isSameAs(const PlotData& other) const {
  // Checked first because `std::get<T>` below throws when `other` holds another alternative. An
  // integer 3 and a double 3.0 are therefore not the same.
  if (v_.index() != other.v_.index()) return false;
  return std::visit(
      [&other](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        const T& b = std::get<T>(other.v_);
        if constexpr (std::is_same_v<T, std::monostate>) {
          return true;
        } else if constexpr (std::is_same_v<T, double>) {
          // Bits rather than ==: a NaN is the same as itself, while 0.0 and -0.0 differ.
          return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
        } else if constexpr (std::is_same_v<T, EnumValue>) {
          return a.descriptor == b.descriptor && a.index == b.index;
        } else if constexpr (std::is_same_v<T, Text>) {
          return a.text == b.text;
        } else if constexpr (std::is_same_v<T, Object>) {
          return a.ptr == b.ptr && a.type == b.type;
        } else {
          return a == b;
        }
      },
      v_);
}

const PlotDataMap* PlotData::asMap() const {
  if (const auto* m = std::get_if<std::shared_ptr<const PlotDataMap>>(&v_)) return m->get();
  return nullptr;
}

// A record's map has no entries of its own to take, so the listed ones are copied and `other`
// remains a record's map. The new map holds plain entries in both cases.
PlotDataMap::PlotDataMap(PlotDataMap&& other) {
  if (other.format_) {
    entries_ = other.entries();
  } else {
    entries_ = std::move(other.entries_);
  }
}

PlotDataMap& PlotDataMap::operator=(const PlotDataMap& other) {
  if (this == &other) return *this;
  // Copied before anything here is dropped, so a failed allocation leaves this map unchanged. The
  // copy uses this map's own memory resource, which lets the move below take over its buffer.
  Entries copy(other.entries(), entries_.get_allocator());
  format_ = nullptr;
  forgetListed();
  entries_ = std::move(copy);
  return *this;
}

const PlotDataMap::Entries& PlotDataMap::listed() const {
  // Needs `format_` to be set. The acquire pairs with the release in the exchange below: a reader
  // who sees the pointer also sees the finished entries.
  if (Entries* done = listed_.load(std::memory_order_acquire)) return *done;
  // On the heap: readers on any thread may be first.
  auto made = std::make_unique<Entries>();
  made->reserve(format_->entries);
  format_->list(*this, *made);
  Entries* expected = nullptr;
  // Several readers may each build a list, but one is published. A loser finds the winner's
  // pointer in `expected`, and `made` frees its own list; the published one lives until
  // `forgetListed` or the destructor.
  if (listed_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
    return *made.release();
  }
  return *expected;
}

void PlotDataMap::ownEntries() {
  if (!format_) return;
  // The order matters: `listed()` needs `format_`, and the list may go once its entries are
  // copied.
  entries_.assign(listed().begin(), listed().end());
  format_ = nullptr;
  forgetListed();
}

void PlotDataMap::assign(std::initializer_list<std::pair<SharedText, PlotData>> entries) {
  // The old record is dropped without being listed, as its entries are replaced anyway. Duplicate
  // keys stay as given; `find` and `set` then reach the first.
  format_ = nullptr;
  forgetListed();
  entries_.assign(entries);
}

PlotDataMap& PlotDataMap::set(SharedText key, PlotData value) {
  // While `format_` is set, readers get the record's list, so a change to `entries_` would go
  // unseen without this step.
  ownEntries();
  for (auto& [k, v] : entries_) {
    // A known key keeps its place: a=1, b=2 and then a=3 lists a=3, b=2.
    if (k == key) {
      v = std::move(value);
      return *this;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
  return *this;
}

const PlotData* PlotDataMap::find(std::string_view key) const {
  for (const auto& [k, v] : entries()) {
    if (k == key) return &v;
  }
  return nullptr;
}

// ---- PlotLine ----

PlotLine PlotLine::copyWith(const PlotLineChanges& c) const {
  PlotLine out = *this;
  if (c.value) out.value = *c.value;
  if (c.color) out.color = *c.color;
  if (c.strokeWidth) out.strokeWidth = *c.strokeWidth;
  if (c.style) out.style = *c.style;
  // The reset wins when a new pattern is given as well.
  if (c.resetDashArray) {
    out.dashArray = nullptr;
  } else if (c.dashArray) {
    out.dashArray = *c.dashArray;
  }
  if (c.isVisible) out.isVisible = *c.isVisible;
  return out;
}

bool PlotLine::operator==(const PlotLine& o) const {
  // Lines that differ just in `data` are equal. A NaN value makes a line unequal even to itself.
  return value == o.value && baseEqual(*this, o) && color == o.color && strokeWidth == o.strokeWidth &&
         style == o.style && dashArray == o.dashArray && barWidthRatio == o.barWidthRatio;
}

std::size_t PlotLine::hash() const {
  std::size_t seed = hashBase(*this);
  hashCombine(seed, hashOf(value));
  hashCombine(seed, hashOf(color));
  hashCombine(seed, hashOf(strokeWidth));
  hashCombine(seed, static_cast<std::size_t>(style));
  // Hashes the address, in step with the pointer comparison in `operator==`.
  hashCombine(seed, std::hash<const void*>{}(dashArray.get()));
  hashCombine(seed, hashOf(barWidthRatio));
  return seed;
}

// ---- PlotShape ----

PlotShape PlotShape::copyWith(std::optional<std::optional<double>> newValue, std::optional<SharedColor> newColor,
                              std::optional<bool> newVisible) const {
  PlotShape out = *this;
  if (newValue) out.value = *newValue;
  if (newColor) out.color = *newColor;
  if (newVisible) out.isVisible = *newVisible;
  return out;
}

bool PlotShape::operator==(const PlotShape& o) const {
  return value == o.value && baseEqual(*this, o) && shape == o.shape && location == o.location &&
         color == o.color && textColor == o.textColor && text == o.text && size == o.size;
}

std::size_t PlotShape::hash() const {
  std::size_t seed = hashBase(*this);
  hashCombine(seed, hashOf(value));
  hashCombine(seed, static_cast<std::size_t>(shape));
  hashCombine(seed, static_cast<std::size_t>(location));
  hashCombine(seed, hashOf(color));
  hashCombine(seed, hashOf(textColor));
  hashCombine(seed, hashOf(text));
  hashCombine(seed, hashOf(size));
  return seed;
}

// ---- PlotDot ----

bool PlotDot::operator==(const PlotDot& o) const {
  return value == o.value && baseEqual(*this, o) && color == o.color && size == o.size;
}

std::size_t PlotDot::hash() const {
  std::size_t seed = hashBase(*this);
  hashCombine(seed, hashOf(value));
  hashCombine(seed, hashOf(color));
  hashCombine(seed, hashOf(size));
  return seed;
}

// ---- PlotBox ----

PlotBox PlotBox::copyWith(std::optional<std::int64_t> newStart, std::optional<std::int64_t> newEnd,
                          std::optional<SharedColor> newBg, std::optional<SharedColor> newBorder,
                          std::optional<SharedColor> newTextColor) const {
  PlotBox out = *this;
  if (newStart) out.startIndex = *newStart;
  if (newEnd) out.endIndex = *newEnd;
  // An unset colour means keep, so a colour can be replaced here but not removed.
  if (newBg) out.bgColor = newBg;
  if (newBorder) out.borderColor = newBorder;
  if (newTextColor) out.textColor = newTextColor;
  return out;
}

bool PlotBox::operator==(const PlotBox& o) const {
  return top == o.top && bottom == o.bottom && startIndex == o.startIndex && endIndex == o.endIndex &&
         baseEqual(*this, o) && bgColor == o.bgColor && borderColor == o.borderColor && text == o.text &&
         textColor == o.textColor;
}

std::size_t PlotBox::hash() const {
  std::size_t seed = hashBase(*this);
  hashCombine(seed, hashOf(top));
  hashCombine(seed, hashOf(bottom));
  hashCombine(seed, hashOf(startIndex));
  hashCombine(seed, hashOf(endIndex));
  hashCombine(seed, hashOf(bgColor));
  hashCombine(seed, hashOf(borderColor));
  hashCombine(seed, hashOf(text));
  hashCombine(seed, hashOf(textColor));
  return seed;
}

// ---- PlotSegment ----

PlotSegment PlotSegment::copyWith(std::optional<std::int64_t> newStart, std::optional<std::int64_t> newEnd,
                                  std::optional<SharedColor> newColor, std::optional<SharedColor> newTextColor) const {
  PlotSegment out = *this;
  // Moves the ends by candle index alone; the prices, `startTime` and `endTime` stay as they were.
  if (newStart) out.startIndex = *newStart;
  if (newEnd) out.endIndex = *newEnd;
  if (newColor) out.color = newColor;
  if (newTextColor) out.textColor = newTextColor;
  return out;
}

bool PlotSegment::operator==(const PlotSegment& o) const {
  return startPrice == o.startPrice && endPrice == o.endPrice && startIndex == o.startIndex &&
         endIndex == o.endIndex && startTime == o.startTime && endTime == o.endTime && baseEqual(*this, o) &&
         color == o.color && width == o.width && text == o.text && textColor == o.textColor &&
         labelAbove == o.labelAbove;
}

std::size_t PlotSegment::hash() const {
  std::size_t seed = hashBase(*this);
  hashCombine(seed, hashOf(startPrice));
  hashCombine(seed, hashOf(endPrice));
  hashCombine(seed, hashOf(startIndex));
  hashCombine(seed, hashOf(endIndex));
  hashCombine(seed, startTime ? startTime->hash() : 0);
  hashCombine(seed, endTime ? endTime->hash() : 0);
  hashCombine(seed, hashOf(color));
  hashCombine(seed, hashOf(width));
  hashCombine(seed, hashOf(text));
  hashCombine(seed, hashOf(textColor));
  hashCombine(seed, labelAbove ? 1 : 2);
  return seed;
}

// ---- HLine and Fill ----

namespace {

SharedText levelTitle(SharedText title, double level) {
  // A given title is taken as it is. Untitled levels at the same value end up with the same title.
  if (!title.empty()) return title;
  std::string t("hline_");
  t += formatDouble(level);
  return SharedText(std::move(t));
}

SharedText fillTitle(SharedText title, const SharedText& plot1, const SharedText& plot2) {
  if (!title.empty()) return title;
  std::string t("fill_");
  t += plot1.view();
  t += '_';
  t += plot2.view();
  return SharedText(std::move(t));
}

}  // namespace

HLine::HLine(SharedColor color, SharedText title, double level, bool isVisible, HLineStyle linestyle,
             std::int64_t linewidth)
    : PlotBase{levelTitle(std::move(title), level), isVisible, PlotTarget::sameAsIndicator},
      value(level),
      color(color),
      linestyle(linestyle),
      linewidth(linewidth) {}

// The base is initialised before the members, so `fillTitle` reads `p1` and `p2` before they are
// moved from. Without a title, "WT1" and "WT2" give "fill_WT1_WT2".
Fill::Fill(SharedText p1, SharedText p2, std::optional<SharedColor> flat, std::optional<SharedColor> top,
           std::optional<SharedColor> bottom, bool gradient, bool isVisible, SharedText title)
    : PlotBase{fillTitle(std::move(title), p1, p2), isVisible, PlotTarget::sameAsIndicator},
      plot1(std::move(p1)),
      plot2(std::move(p2)),
      color(flat),
      topColor(top),
      bottomColor(bottom),
      isGradient(gradient) {}

// ---- Plot ----

const PlotBase& Plot::otherBase() const {
  // The stated return type makes every branch yield a reference into the plot; a deduced one would
  // return copies of differing types. Boxes and segments are reached through their pointer.
  return std::visit(
      [](const auto& p) -> const PlotBase& {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::shared_ptr<const PlotBox>> ||
                      std::is_same_v<T, std::shared_ptr<const PlotSegment>>) {
          return *p;
        } else {
          return p;
        }
      },
      v_);
}

// An empty answer has two meanings: the kind carries no value, or the line, shape or dot has none
// at this candle.
std::optional<double> Plot::value() const {
  if (const auto* l = std::get_if<PlotLine>(&v_)) return l->value;
  if (const auto* s = std::get_if<PlotShape>(&v_)) return s->value;
  if (const auto* d = std::get_if<PlotDot>(&v_)) return d->value;
  if (const auto* h = std::get_if<HLine>(&v_)) return h->value;
  return std::nullopt;
}

const PlotData* Plot::data() const {
  if (const auto* l = std::get_if<PlotLine>(&v_)) return &l->data;
  if (const auto* s = std::get_if<PlotShape>(&v_)) return &s->data;
  return nullptr;
}

std::optional<SharedColor> Plot::color() const {
  if (const auto* l = std::get_if<PlotLine>(&v_)) return l->color;
  if (const auto* s = std::get_if<PlotShape>(&v_)) return s->color;
  if (const auto* d = std::get_if<PlotDot>(&v_)) return d->color;
  if (const auto* h = std::get_if<HLine>(&v_)) return h->color;
  return std::nullopt;
}

// Asking a dot titled "WT2" for a line gives: Plot "WT2" is a PlotDot, not a PlotLine.
void Plot::throwWrongKind(std::string_view wanted) const {
  std::string message("Plot \"");
  message += title().view();
  message += "\" is a ";
  message += kindName();
  message += ", not a ";
  message += wanted;
  throw TypeError(message);
}

std::string_view Plot::kindName() const {
  // Indexed by the variant's alternative, so the order must follow the declaration of `v_`: index
  // 2 is "PlotDot".
  static constexpr std::array<std::string_view, 7> names{"PlotLine", "PlotShape", "PlotDot",    "HLine",
                                                         "Fill",     "PlotBox",   "PlotSegment"};
  return names[v_.index()];
}

bool Plot::operator==(const Plot& o) const {
  // Past this check both hold the same kind, so `std::get` cannot throw and `o.as` gives no null
  // below.
  if (v_.index() != o.v_.index()) return false;
  if (const auto* l = std::get_if<PlotLine>(&v_)) return *l == std::get<PlotLine>(o.v_);
  if (const auto* s = std::get_if<PlotShape>(&v_)) return *s == std::get<PlotShape>(o.v_);
  if (const auto* d = std::get_if<PlotDot>(&v_)) return *d == std::get<PlotDot>(o.v_);
  // Compares the contents behind the shared pointers, so two boxes made separately can be equal.
  if (const auto* b = as<PlotBox>()) return *b == *o.as<PlotBox>();
  if (const auto* g = as<PlotSegment>()) return *g == *o.as<PlotSegment>();
  // Reached by levels and fills: a copy of a level is not equal to its source, nor are two plot
  // lists that hold such copies.
  return this == &o;
}

}  // namespace zedevid
