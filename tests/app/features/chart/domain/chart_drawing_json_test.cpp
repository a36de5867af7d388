// The stored form of drawings: each kind written with its keys in order and read back equal,
// the readers' defaults for absent and null keys, and entries that are no drawing skipped.

#include <gtest/gtest.h>

#include "app/features/chart/domain/chart_drawing_json.h"

namespace zedevid::chart {
namespace {

// Sends drawings through serializeAnnotation and deserializeAnnotation and compares both the
// written keys and the drawing that comes back. The keys are collected in the iteration order of
// the JSON object, so comparing the lists fails on a changed order as well as on a missing or
// extra key. The second test starts from sparse JSON instead, to pin the values the reader fills
// in and the entries that deserializeAnnotations drops.
std::vector<std::string> keys(const Json& m) {
  std::vector<std::string> out;
  for (auto it = m.begin(); it != m.end(); ++it) out.push_back(it.key());
  return out;
}

TEST(ChartDrawingJson, EachKindRoundTripsWithItsKeysInOrder) {
  const DateTime t = DateTime::utc(2024, 5, 1, 14, 29);
  struct Case {
    Annotation drawing;
    std::vector<std::string> keys;
  };
  // The second anchor has no time and only one of the two extend flags is set, so a lost null or
  // swapped flags would break the equality.
  Annotation trend{"TrendLine_1", AnnotationKind::trendLine, "panel_main", {{10.25, 64000, t}, {20, 64100.5, std::nullopt}},
                   {0xFF00FF00, 3, {}}};
  trend.extendRight = true;
  Annotation channel{"RegressionChannel_2", AnnotationKind::regressionChannel, "panel_main", {{1, 2, t}, {3, 4, t}}, {0xFF2962FF, 1.5, {}}};
  // Differs from the reader's default of 2, so the value must really come from the stored key.
  channel.deviations = 2.5;
  channel.fill = 0x1AA855F7;
  const std::vector<std::string> anchored = {"type", "id", "start_point", "start_price", "start_timestamp", "end_point", "end_price", "end_timestamp"};
  // Copies the shared keys before appending, which leaves the list intact for the next case.
  auto with = [&](std::vector<std::string> extra) {
    auto k = anchored;
    k.insert(k.end(), extra.begin(), extra.end());
    return k;
  };
  // Keys a kind does not write must be restored by the reader. The rectangle stores no stroke
  // width and the measure no colour either, so both compare equal only if the defaults match the
  // values given here. The same holds for the panel id, which no kind writes, and for the point 0
  // of the horizontal line, which stores just its price.
  const Case cases[] = {
      {trend, with({"color", "stroke_width", "extend_left", "extend_right"})},
      {channel, with({"deviations", "color", "stroke_width", "fill_color", "extend_left", "extend_right"})},
      {Annotation{"Rectangle_3", AnnotationKind::rectangle, "panel_main", {{5, 6, t}, {7, 8, t}}, {0xFF2962FF, 1, {}}}, with({"color"})},
      {Annotation{"FibRetracement_4", AnnotationKind::fibonacciRetracement, "panel_main", {{5, 6, t}, {7, 8, t}}, {0xFF6B7280, 1, {}}},
       with({"color", "stroke_width"})},
      {Annotation{"Measure_5", AnnotationKind::measure, "panel_main", {{5, 6, t}, {7, 8, t}}, {0xFF2962FF, 1, {}}}, with({})},
      {Annotation{"HorizontalLine_6", AnnotationKind::horizontalLine, "panel_main", {{0, 64050, std::nullopt}}, {0xFF2962FF, 2, {}}},
       {"type", "id", "price"}},
  };
  for (const Case& c : cases) {
    const Json m = serializeAnnotation(c.drawing);
    EXPECT_EQ(keys(m), c.keys) << m.dump();
    // Going through encoded text checks the stored form itself and not only the object in memory.
    // The 0 is not used for an id here, since the stored ones are read back.
    const auto back = deserializeAnnotation(decodeJson(encodeJson(m)), 0);
    ASSERT_TRUE(back) << m.dump();
    EXPECT_EQ(*back, c.drawing) << m.dump();
  }
  // The fractional point survives, the missing time is written as null, times in the standard form.
  const Json m = serializeAnnotation(trend);
  EXPECT_DOUBLE_EQ(m["start_point"].get<double>(), 10.25);
  EXPECT_TRUE(m["end_timestamp"].is_null());
  EXPECT_EQ(m["start_timestamp"], "2024-05-01T14:29:00.000Z");
  EXPECT_EQ(m["type"], "trendLine");
}

TEST(ChartDrawingJson, AbsentKeysTakeTheKindsDefaultsAndBadEntriesAreSkipped) {
  // The colour is present but null and must be read like an absent key, giving white. The number
  // passed second becomes the id "ann_1714573740000", because none is stored.
  const auto trend = deserializeAnnotation(Json{{"type", "trendLine"}, {"color", nullptr}}, 1714573740000);
  ASSERT_TRUE(trend);
  EXPECT_EQ(trend->id, "ann_1714573740000");
  EXPECT_EQ(trend->stroke.argb, 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(trend->stroke.width, 2);
  EXPECT_EQ(trend->anchors[0], (AnchorPoint{0, 0, std::nullopt}));
  EXPECT_FALSE(trend->extendLeft);
  // Defaults depend on the kind: a retracement gets grey and width 1, where the trend line above
  // gets white and width 2.
  const auto fib = deserializeAnnotation(Json{{"type", "fibRetracement"}, {"id", "f"}}, 0);
  EXPECT_EQ(fib->stroke.argb, 0xFF6B7280u);
  EXPECT_DOUBLE_EQ(fib->stroke.width, 1);
  const auto channel = deserializeAnnotation(Json{{"type", "regressionChannel"}, {"id", "r"}}, 0);
  EXPECT_DOUBLE_EQ(channel->deviations, 2);
  EXPECT_DOUBLE_EQ(channel->stroke.width, 1.5);
  EXPECT_EQ(channel->fill, 0x1AA855F7u);
  EXPECT_EQ(deserializeAnnotation(Json{{"type", "rectangle"}}, 0)->stroke.argb, 0xFF2962FFu);
  EXPECT_DOUBLE_EQ(deserializeAnnotation(Json{{"type", "horizontalLine"}}, 0)->anchors[0].value, 0);
  // The three bad entries are a plain string, an unknown type and an object without a type. They
  // sit between two good ones, so reading must go on past them and keep the order.
  const std::vector<Json> stored = {Json{{"type", "rectangle"}, {"id", "a"}}, Json("not a map"), Json{{"type", "spiral"}},
                                    Json{{"id", "no type"}}, Json{{"type", "measure"}, {"id", "b"}}};
  const auto list = deserializeAnnotations(stored, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, "a");
  EXPECT_EQ(list[1].id, "b");
}

}  // namespace
}  // namespace zedevid::chart
