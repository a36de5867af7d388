#pragma once

// What an indicator produces for one candle: points of curves, markers, dots, boxes, segments,
// horizontal levels and fills. Plots are immutable values; every change makes a new plot. A candle's
// plots are a `PlotList` held in the indicator's plot history, so the common kinds (lines, shapes,
// dots) are stored inline and the rare large ones (boxes, segments) behind a shared pointer.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"
#include "domain/core/errors.h"
#include "domain/indicators/shared_text.h"
#include "domain/models/indicators/plot_style.h"
#include "domain/models/indicators/shared_color.h"

namespace zedevid {

enum class LabelShape : std::uint8_t { arrowUp, arrowDown, circle, diamond, labelUp, labelDown, triangleUp, triangleDown, xcross };
enum class LabelPosition : std::uint8_t { aboveBar, belowBar, absolute, top };
enum class PlotTarget : std::uint8_t { mainChart, oscillatorPane, sameAsIndicator };
enum class IndicatorPosition : std::uint8_t { notOnTheChart, overlayOnTheChart, overlayAndBelowTheChart };

template <>
struct EnumTraits<LabelShape> {
  static constexpr std::string_view typeName = "LabelShape";
  static constexpr std::array<std::string_view, 9> names{"arrowUp",   "arrowDown",  "circle",       "diamond",
                                                         "labelUp",   "labelDown",  "triangleUp",   "triangleDown",
                                                         "xcross"};
};
template <>
struct EnumTraits<LabelPosition> {
  static constexpr std::string_view typeName = "LabelPosition";
  static constexpr std::array<std::string_view, 4> names{"aboveBar", "belowBar", "absolute", "top"};
};
template <>
struct EnumTraits<PlotTarget> {
  static constexpr std::string_view typeName = "PlotTarget";
  static constexpr std::array<std::string_view, 3> names{"mainChart", "oscillatorPane", "sameAsIndicator"};
};
template <>
struct EnumTraits<IndicatorPosition> {
  static constexpr std::string_view typeName = "IndicatorPosition";
  static constexpr std::array<std::string_view, 3> names{"notOnTheChart", "overlayOnTheChart",
                                                         "overlayAndBelowTheChart"};
};

// A dash pattern (alternating dash and gap lengths). Patterns compare by identity, as the chart
// caches its pens per pattern object; absent (null) means a solid line.
using DashPattern = std::shared_ptr<const std::vector<double>>;
inline DashPattern makeDashPattern(std::vector<double> lengths) {
  return std::make_shared<const std::vector<double>>(std::move(lengths));
}

class PlotDataMap;

// What an indicator attaches to a plot for later readers: nothing, a scalar, an enumeration value, a
// text, a map from keys to data, or any immutable object shared by pointer. Scalars and enumeration
// values are held inline, so attaching them costs no allocation.
class PlotData {
 public:
  struct EnumDescriptor {
    std::string_view typeName;
    const std::string_view* names;
  };
  template <typename E>
  static constexpr EnumDescriptor kEnumDescriptor{EnumTraits<E>::typeName, EnumTraits<E>::names.data()};

  struct EnumValue {
    const EnumDescriptor* descriptor = nullptr;
    std::size_t index = 0;
    std::string_view typeName() const { return descriptor->typeName; }
    std::string_view name() const { return descriptor->names[index]; }
    bool operator==(const EnumValue& o) const { return index == o.index && typeName() == o.typeName(); }
  };

  PlotData() = default;
  PlotData(bool v) : v_(v) {}
  PlotData(double v) : v_(v) {}
  PlotData(std::int64_t v) : v_(v) {}
  PlotData(int v) : v_(static_cast<std::int64_t>(v)) {}
  PlotData(SharedColor v) : v_(v) {}
  template <typename E>
    requires std::is_enum_v<E> && requires { EnumTraits<E>::names; }
  PlotData(E v) : v_(EnumValue{&kEnumDescriptor<E>, static_cast<std::size_t>(v)}) {}
  explicit PlotData(std::string text) : v_(Text{std::make_shared<const std::string>(std::move(text))}) {}
  PlotData(std::shared_ptr<const PlotDataMap> map) : v_(std::move(map)) {}

  // Any immutable object; read back with `object<T>()`.
  template <typename T>
  static PlotData object(std::shared_ptr<const T> value) {
    PlotData d;
    d.v_ = Object{std::static_pointer_cast<const void>(std::move(value)), &typeid(T)};
    return d;
  }

  bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
  // The same data by identity: the same alternative with scalars equal bit for bit and texts, maps
  // and objects the same pointer (equal contents under two pointers are not the same).
  bool isSameAs(const PlotData& other) const;
  std::optional<bool> asBool() const;
  std::optional<std::int64_t> asInt() const;
  // Whole and real numbers both read as a double.
  std::optional<double> asNumber() const;
  std::optional<SharedColor> asColor() const;
  std::optional<std::string_view> asText() const;
  const EnumValue* asEnumValue() const { return std::get_if<EnumValue>(&v_); }
  template <typename E>
  std::optional<E> asEnum() const {
    const EnumValue* e = asEnumValue();
    if (e == nullptr || e->typeName() != EnumTraits<E>::typeName) return std::nullopt;
    return static_cast<E>(e->index);
  }
  const PlotDataMap* asMap() const;
  template <typename T>
  const T* object() const {
    const Object* o = std::get_if<Object>(&v_);
    if (o == nullptr || *o->type != typeid(T)) return nullptr;
    return static_cast<const T*>(o->ptr.get());
  }

 private:
  struct Text {
    std::shared_ptr<const std::string> text;
  };
  struct Object {
    std::shared_ptr<const void> ptr;
    const std::type_info* type;
  };
  std::variant<std::monostate, bool, std::int64_t, double, SharedColor, EnumValue, Text,
               std::shared_ptr<const PlotDataMap>, Object>
      v_;
};

// Keys in insertion order, as the readers list them.
// A map may instead stand for a kind's plain record of one candle (see record_data_map.h): its
// entries are listed from the record when first read, so a history pass keeps a few bytes a candle
// rather than a key and a value per entry. Reading is safe from any thread, as for any other map.
class PlotDataMap {
 public:
  using Entries = std::pmr::vector<std::pair<SharedText, PlotData>>;
  // How a record's map lists its entries, and how many.
  struct Format {
    std::size_t entries;
    void (*list)(const PlotDataMap& map, Entries& out);
    // For a record a plot history may keep as plain words, making its map only when someone reads
    // it: how many words, the record's words, and a map made from them. No words: kept as a map.
    std::size_t words = 0;
    void (*store)(const PlotDataMap& map, std::uint64_t* out) = nullptr;
    std::shared_ptr<const PlotDataMap> (*make)(const std::uint64_t* words) = nullptr;
  };

  PlotDataMap() = default;
  PlotDataMap(std::initializer_list<std::pair<SharedText, PlotData>> entries) : entries_(entries) {}
  // Entries kept in `room` (a copy of the map keeps its entries on the heap).
  explicit PlotDataMap(std::pmr::memory_resource* room) : entries_(room) {}
  PlotDataMap(const PlotDataMap& other) : entries_(other.entries()) {}
  PlotDataMap(PlotDataMap&& other);
  PlotDataMap& operator=(const PlotDataMap& other);
  ~PlotDataMap() { delete listed_.load(std::memory_order_acquire); }

  PlotDataMap& set(SharedText key, PlotData value);
  // Just these entries, in their order, in the room the map already has.
  void assign(std::initializer_list<std::pair<SharedText, PlotData>> entries);
  void reserve(std::size_t entries) { entries_.reserve(entries); }
  const PlotData* find(std::string_view key) const;
  std::size_t size() const { return format_ ? format_->entries : entries_.size(); }
  const Entries& entries() const { return format_ ? listed() : entries_; }
  // The record's format, null for a map of entries.
  const Format* format() const { return format_; }

 protected:
  explicit PlotDataMap(const Format* format) : format_(format) {}
  // For a record's map that its only holder refills: what was listed from the old record goes.
  void forgetListed() { delete listed_.exchange(nullptr, std::memory_order_acq_rel); }

 private:
  const Entries& listed() const;
  // A record's map becomes a map of entries before it changes them.
  void ownEntries();

  Entries entries_;
  const Format* format_ = nullptr;
  // The entries listed from the record, made once by the first reader.
  mutable std::atomic<Entries*> listed_{nullptr};
};

// Fields that every plot kind carries first.
struct PlotBase {
  SharedText title;
  bool isVisible = true;
  PlotTarget target = PlotTarget::sameAsIndicator;
};

// Changes for `PlotLine::copyWith`; an unset field keeps the line's value. `value` tells "not
// given" (outer optional unset) from an explicit absent value.
struct PlotLineChanges {
  std::optional<std::optional<double>> value;
  std::optional<SharedColor> color;
  std::optional<double> strokeWidth;
  std::optional<PlotStyle> style;
  std::optional<DashPattern> dashArray;
  bool resetDashArray = false;
  std::optional<bool> isVisible;
};

// One point of a curve.
struct PlotLine : PlotBase {
  // Small fields first, where they fill the base's tail padding.
  SharedColor color;
  PlotStyle style = PlotStyle::line;
  std::optional<double> value;
  double strokeWidth = 1.0;
  std::optional<double> barWidthRatio;
  DashPattern dashArray;
  PlotData data;

  PlotLine() = default;
  PlotLine(SharedText title, std::optional<double> value, SharedColor color, double strokeWidth = 1.0,
           PlotStyle style = PlotStyle::line, bool isVisible = true)
      : PlotBase{std::move(title), isVisible, PlotTarget::sameAsIndicator},
        color(color),
        style(style),
        value(value),
        strokeWidth(strokeWidth) {}

  // Title, data, bar width ratio and target stay.
  PlotLine copyWith(const PlotLineChanges& changes) const;
  bool operator==(const PlotLine& o) const;
  std::size_t hash() const;
};

// A marker or label at one candle.
struct PlotShape : PlotBase {
  LabelShape shape = LabelShape::circle;
  LabelPosition location = LabelPosition::absolute;
  SharedColor color;
  std::optional<double> value;
  std::optional<SharedColor> textColor;
  std::optional<SharedText> text;
  double size = 1.0;
  PlotData data;

  PlotShape() = default;
  PlotShape(SharedText title, std::optional<double> value, LabelShape shape, LabelPosition location, SharedColor color,
            double size = 1.0, bool isVisible = true)
      : PlotBase{std::move(title), isVisible, PlotTarget::sameAsIndicator},
        shape(shape),
        location(location),
        color(color),
        value(value),
        size(size) {}

  // `value` distinguishes "not given" (outer optional unset) from an explicit absent value.
  PlotShape copyWith(std::optional<std::optional<double>> value, std::optional<SharedColor> color = std::nullopt,
                     std::optional<bool> isVisible = std::nullopt) const;
  bool operator==(const PlotShape& o) const;
  std::size_t hash() const;
};

struct PlotDot : PlotBase {
  SharedColor color;
  std::optional<double> value;
  double size = 1.0;

  PlotDot() = default;
  PlotDot(SharedText title, std::optional<double> value, SharedColor color, double size = 1.0, bool isVisible = true)
      : PlotBase{std::move(title), isVisible, PlotTarget::sameAsIndicator}, color(color), value(value), size(size) {}

  bool operator==(const PlotDot& o) const;
  std::size_t hash() const;
};

// A rectangle between two candles; indexes count from the oldest candle of the feed.
struct PlotBox : PlotBase {
  std::int64_t kind = 0;  // sign: bullish or bearish; not compared
  double top = 0.0;
  double bottom = 0.0;
  std::int64_t startIndex = 0;
  std::int64_t endIndex = 0;
  std::optional<SharedColor> bgColor;
  std::optional<SharedColor> borderColor;
  std::optional<SharedText> text;
  std::optional<SharedColor> textColor;

  PlotBox copyWith(std::optional<std::int64_t> startIndex, std::optional<std::int64_t> endIndex,
                   std::optional<SharedColor> bgColor = std::nullopt,
                   std::optional<SharedColor> borderColor = std::nullopt,
                   std::optional<SharedColor> textColor = std::nullopt) const;
  bool operator==(const PlotBox& o) const;
  std::size_t hash() const;
};

// A straight line between two candles; indexes count from the oldest candle of the feed.
struct PlotSegment : PlotBase {
  double startPrice = 0.0;
  double endPrice = 0.0;
  std::int64_t startIndex = 0;
  std::int64_t endIndex = 0;
  std::optional<DateTime> startTime;
  std::optional<DateTime> endTime;
  std::optional<SharedColor> color;
  double width = 1.0;
  std::optional<SharedText> text;
  std::optional<SharedColor> textColor;
  bool labelAbove = true;

  PlotSegment copyWith(std::optional<std::int64_t> startIndex, std::optional<std::int64_t> endIndex,
                       std::optional<SharedColor> color = std::nullopt,
                       std::optional<SharedColor> textColor = std::nullopt) const;
  bool operator==(const PlotSegment& o) const;
  std::size_t hash() const;
};

// A horizontal level of an indicator pane. Levels have no value equality.
struct HLine : PlotBase {
  double value = 0.0;
  SharedColor color;
  HLineStyle linestyle = HLineStyle::solid;
  std::int64_t linewidth = 1;

  // An empty title becomes "hline_" and the level in its shortest round-trip form ("hline_70.0").
  HLine(SharedColor color, SharedText title, double level, bool isVisible = true,
        HLineStyle linestyle = HLineStyle::solid, std::int64_t linewidth = 1);
};

// A filled area between two plots named by their titles. Fills have no value equality.
struct Fill : PlotBase {
  SharedText plot1;
  SharedText plot2;
  std::optional<SharedColor> color;
  std::optional<SharedColor> topColor;
  std::optional<SharedColor> bottomColor;
  bool isGradient = false;

  // An empty title becomes "fill_" + plot1 + "_" + plot2.
  Fill(SharedText plot1, SharedText plot2, std::optional<SharedColor> color = std::nullopt,
       std::optional<SharedColor> topColor = std::nullopt, std::optional<SharedColor> bottomColor = std::nullopt,
       bool isGradient = false, bool isVisible = true, SharedText title = SharedText());
};

// One plot of any kind.
class Plot {
 public:
  Plot(PlotLine p) : v_(std::move(p)) {}
  Plot(PlotShape p) : v_(std::move(p)) {}
  Plot(PlotDot p) : v_(std::move(p)) {}
  Plot(HLine p) : v_(std::move(p)) {}
  Plot(Fill p) : v_(std::move(p)) {}
  Plot(PlotBox p) : v_(std::make_shared<const PlotBox>(std::move(p))) {}
  Plot(PlotSegment p) : v_(std::make_shared<const PlotSegment>(std::move(p))) {}

  const PlotBase& base() const {
    // Checked in order of frequency; lookups by title run this for every candle they read.
    if (const auto* l = std::get_if<PlotLine>(&v_)) return *l;
    if (const auto* s = std::get_if<PlotShape>(&v_)) return *s;
    return otherBase();
  }
  const SharedText& title() const { return base().title; }
  bool isVisible() const { return base().isVisible; }
  PlotTarget target() const { return base().target; }
  // Lines, shapes and dots answer their value, levels their level, the other kinds nothing.
  std::optional<double> value() const;
  // Lines and shapes answer their data, the other kinds nothing.
  const PlotData* data() const;
  // The single colour of lines, shapes, dots and levels.
  std::optional<SharedColor> color() const;

  template <typename T>
  bool is() const {
    return as<T>() != nullptr;
  }
  template <typename T>
  const T* as() const {
    if constexpr (std::is_same_v<T, PlotBox> || std::is_same_v<T, PlotSegment>) {
      const auto* p = std::get_if<std::shared_ptr<const T>>(&v_);
      return p ? p->get() : nullptr;
    } else {
      return std::get_if<T>(&v_);
    }
  }
  // The plot as kind T; another kind is a programming error (`TypeError`).
  template <typename T>
  const T& get() const {
    if (const T* p = as<T>()) return *p;
    throwWrongKind(kindNameOf<T>());
  }

  std::string_view kindName() const;
  template <typename T>
  static constexpr std::string_view kindNameOf() {
    if constexpr (std::is_same_v<T, PlotLine>) return "PlotLine";
    if constexpr (std::is_same_v<T, PlotShape>) return "PlotShape";
    if constexpr (std::is_same_v<T, PlotDot>) return "PlotDot";
    if constexpr (std::is_same_v<T, HLine>) return "HLine";
    if constexpr (std::is_same_v<T, Fill>) return "Fill";
    if constexpr (std::is_same_v<T, PlotBox>) return "PlotBox";
    if constexpr (std::is_same_v<T, PlotSegment>) return "PlotSegment";
    return "Plot";
  }

  // Value equality of the kind; levels and fills are equal only to themselves.
  bool operator==(const Plot& o) const;

 private:
  // The style pass edits a freshly calculated plot in place, before any reader can see it.
  friend class Indicator;
  const PlotBase& otherBase() const;
  [[noreturn]] void throwWrongKind(std::string_view wanted) const;
  template <typename T>
  T* editAs() {
    return std::get_if<T>(&v_);
  }

  std::variant<PlotLine, PlotShape, PlotDot, HLine, Fill, std::shared_ptr<const PlotBox>,
               std::shared_ptr<const PlotSegment>>
      v_;
};

using PlotList = std::vector<Plot>;

}  // namespace zedevid
