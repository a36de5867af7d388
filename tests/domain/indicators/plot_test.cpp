/*
 * Exercises the plot model's value types directly: generated titles, copying with changes,
 * equality and hashing, lookups through the type-erased Plot, and the payloads PlotData can carry.
 * Each test builds its own objects and shares no mutable state, so the tests can run in any order.
 * The local enum and its traits specialization sit between the tests because the PlotData test
 * needs them declared first.
 */
#include "domain/indicators/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zedevid {
namespace {

TEST(PlotModel, LevelsAndFillsNameThemselvesWhenUntitled) {
  struct Case {
    double level;
    const char* expected;
  };
  // A whole level keeps one decimal in the generated title, so 70 gives "hline_70.0" rather than
  // "hline_70".
  for (const Case& c : {Case{70, "hline_70.0"}, Case{0.5, "hline_0.5"}, Case{-20, "hline_-20.0"}}) {
    EXPECT_EQ(HLine(SharedColor(0xFF787B86), SharedText(), c.level).title.view(), c.expected);
  }
  const HLine titled(SharedColor(0xFF787B86), "RSI Upper Band", 70);
  EXPECT_EQ(titled.title.view(), "RSI Upper Band");
  EXPECT_EQ(titled.linestyle, HLineStyle::solid);
  EXPECT_EQ(titled.linewidth, 1);
  EXPECT_TRUE(titled.isVisible);

  EXPECT_EQ(Fill("upper", "lower").title.view(), "fill_upper_lower");
  EXPECT_EQ(Fill("upper", "lower", std::nullopt, std::nullopt, std::nullopt, false, true, "Background").title.view(),
            "Background");
}

TEST(PlotModel, LineCopiesDistinguishAnAbsentValueFromNoValueGiven) {
  PlotLine line("SMA", 1.5, SharedColor(0xFF2196F3), 2.0);
  line.dashArray = makeDashPattern({4, 4});

  EXPECT_EQ(line.copyWith({}), line);

  PlotLineChanges clear;
  // The change is an optional inside an optional: the outer one says whether a value was given,
  // the inner one is the new value. Assigning an empty inner optional therefore clears 1.5, while
  // leaving the field alone keeps it.
  clear.value = std::optional<double>();
  EXPECT_FALSE(line.copyWith(clear).value.has_value());

  PlotLineChanges reset;
  // The reset flag wins even when a pattern is supplied with it. A null pattern cannot ask for
  // removal, because it already means "keep the current one", as the restyle case below shows.
  reset.dashArray = makeDashPattern({4, 4});
  reset.resetDashArray = true;
  EXPECT_EQ(line.copyWith(reset).dashArray, nullptr);

  PlotLineChanges restyle;
  restyle.color = SharedColor(0xFF000000);
  restyle.isVisible = false;
  const PlotLine copy = line.copyWith(restyle);
  EXPECT_EQ(copy.title, line.title);
  EXPECT_EQ(copy.value, 1.5);
  EXPECT_EQ(copy.dashArray, line.dashArray);
  EXPECT_FALSE(copy.isVisible);

  const PlotShape shape("Buy", 3.0, LabelShape::labelUp, LabelPosition::absolute, colors::green);
  EXPECT_FALSE(shape.copyWith(std::optional<double>()).value.has_value());
  EXPECT_EQ(shape.copyWith(std::nullopt), shape);
}

TEST(PlotModel, EqualityFollowsTheComparedFields) {
  PlotBox a;
  a.title = "Bu-OB";
  a.top = 2;
  a.bottom = 1;
  a.kind = 1;
  PlotBox b = a;
  // A field left out of equality must also stay out of the hash, or equal boxes could land in
  // different hash buckets.
  b.kind = -2;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());

  // Patterns compare by identity: the same numbers in two lists differ.
  PlotLine x("L", 1.0, colors::white);
  PlotLine y = x;
  x.dashArray = makeDashPattern({4, 4});
  y.dashArray = makeDashPattern({4, 4});
  EXPECT_NE(x, y);
  y.dashArray = x.dashArray;
  EXPECT_EQ(x, y);

  // Data is not compared; a NaN value makes two lines unequal.
  y.data = PlotData(3.0);
  EXPECT_EQ(x, y);
  PlotLine nan("L", std::numeric_limits<double>::quiet_NaN(), colors::white);
  EXPECT_NE(nan, nan);

  // Inside a Plot, a horizontal line equals only itself: the copy has the same field values and
  // still compares unequal.
  const Plot level = HLine(colors::white, "L", 1.0);
  const Plot copy = level;
  EXPECT_EQ(level, level);
  EXPECT_NE(level, copy);
}

TEST(PlotModel, ValueDataAndColourByKind) {
  PlotSegment segment;
  segment.title = "Regular Bullish";
  const std::vector<Plot> noValue{Fill("a", "b"), PlotBox{}, segment};
  for (const Plot& p : noValue) {
    EXPECT_FALSE(p.value().has_value()) << p.kindName();
    EXPECT_EQ(p.data(), nullptr) << p.kindName();
  }
  EXPECT_EQ(Plot(HLine(colors::red, "L", 30)).value(), 30.0);
  EXPECT_EQ(Plot(PlotDot("D", 2.0, colors::red)).value(), 2.0);
  EXPECT_EQ(Plot(PlotLine("L", std::nullopt, colors::red)).color(), colors::red);

  const Plot plot = PlotShape("Sell", 1.0, LabelShape::labelDown, LabelPosition::absolute, colors::red);
  EXPECT_NE(plot.as<PlotShape>(), nullptr);
  EXPECT_EQ(plot.as<PlotLine>(), nullptr);
  // The two accessors differ on a type mismatch: as returns null, get throws.
  EXPECT_THROW(plot.get<PlotLine>(), TypeError);
  EXPECT_EQ(Plot(segment).get<PlotSegment>().title, "Regular Bullish");
}

TEST(PlotModel, WithOpacityReplacesTheAlphaByte) {
  struct Case {
    double opacity;
    std::uint32_t expected;
  };
  // The scaled alpha is truncated, not rounded: 0.5 * 255 = 127.5 gives 0x7F, and 0.05 * 255 =
  // 12.75 gives 0x0C. The lower three bytes stay as they were.
  for (const Case& c : {Case{0.5, 0x7F112233}, Case{0.0, 0x00112233}, Case{1.0, 0xFF112233}, Case{0.3, 0x4C112233},
                        Case{0.05, 0x0C112233}}) {
    EXPECT_EQ(SharedColor(0xFF112233).withOpacity(c.opacity).value, c.expected) << c.opacity;
  }
}

enum class Signal { up, down };

}  // namespace

// The specialization has to be in a namespace that encloses the primary template, so the unnamed
// namespace is closed before it and reopened after.
template <>
struct EnumTraits<Signal> {
  static constexpr std::string_view typeName = "Signal";
  // Names follow enumerator order, so down, with value 1, yields "down".
  static constexpr std::array<std::string_view, 2> names{"up", "down"};
};

namespace {

TEST(PlotModel, DataCarriesScalarsEnumerationsMapsAndObjects) {
  EXPECT_TRUE(PlotData().isNone());
  EXPECT_EQ(PlotData(std::int64_t{7}).asNumber(), 7.0);
  EXPECT_EQ(PlotData(true).asBool(), true);
  EXPECT_EQ(PlotData(SharedColor(0x11223344)).asColor(), SharedColor(0x11223344));
  EXPECT_EQ(PlotData(std::string("pin")).asText(), "pin");

  const PlotData signal(Signal::down);
  EXPECT_EQ(signal.asEnum<Signal>(), Signal::down);
  EXPECT_EQ(signal.asEnumValue()->name(), "down");
  // Reading an enumeration as another enum type, or as a number, gives an empty result instead of
  // converting its underlying value.
  EXPECT_FALSE(signal.asEnum<HLineStyle>().has_value());
  EXPECT_FALSE(signal.asNumber().has_value());

  // The map is filled through a mutable pointer, then handed over as a pointer to const.
  auto map = std::make_shared<PlotDataMap>();
  map->set("atr", 1.25).set("dir", std::int64_t{-1});
  const PlotData data{std::shared_ptr<const PlotDataMap>(map)};
  ASSERT_NE(data.asMap(), nullptr);
  EXPECT_EQ(data.asMap()->find("atr")->asNumber(), 1.25);
  EXPECT_EQ(data.asMap()->find("dir")->asInt(), -1);
  EXPECT_EQ(data.asMap()->find("none"), nullptr);

  const PlotData object = PlotData::object(std::make_shared<const std::vector<int>>(std::vector<int>{1, 2}));
  ASSERT_NE(object.object<std::vector<int>>(), nullptr);
  EXPECT_EQ(object.object<std::vector<int>>()->size(), 2u);
  // The stored object remembers its exact type; asking for another one yields null.
  EXPECT_EQ(object.object<std::vector<double>>(), nullptr);
}

TEST(PlotModel, SharedTextComparesByContentAndSharesItsStorage) {
  const SharedText literal = "Upper Bollinger Band";
  const SharedText owned(std::string("Upper Bollinger Band"));
  EXPECT_EQ(literal, owned);
  // Different buffers prove that the equality above compared characters, not pointers.
  EXPECT_NE(literal.view().data(), owned.view().data());
  const SharedText copy = owned;
  EXPECT_EQ(copy.view().data(), owned.view().data());
  EXPECT_EQ(SharedText(), "");
}

}  // namespace
}  // namespace zedevid
