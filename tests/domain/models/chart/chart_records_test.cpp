#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/models/chart/chart_drawing.h"
#include "domain/models/chart/chart_profile.h"
#include "domain/models/chart/resolution_row_code.h"
#include "support/scoped_time_zone.h"

namespace zedevid {
namespace {

const DateTime kChartRecordsNow = DateTime::utc(2024, 6, 1, 12);

std::string fullProfile() {
  std::string out(R"({"id":"p-1","user_id":"u-1","name":"London session","market_epic":"CS.D.EURUSD.CFD.IP",)"
                  R"("active_strategy_id":"s-1","resolution":"15MINUTE","indicators":[)");
  out += encodeJson(IndicatorSettings::createDefault(3, IndicatorName::relativeStrengthIndex, {}).toMap());
  out += ",";
  auto hourly = IndicatorSettings::createDefault(1700000000000, IndicatorName::atr, {});
  hourly.timeframe = Resolution::HOUR_4;
  hourly.isVisible = false;
  out += encodeJson(hourly.toMap());
  out +=
      R"(],"is_strategy_builder_visible":true,"is_strategy_view_visible":false,"is_strategy_report_visible":true,)"
      R"("strategy_report_height_ratio":0.35,"strategy_builder_width_ratio":0.25,"chart_panel_heights":[0.6,0.2,0.2],)"
      R"("is_demo":false,"broker":"bybit","created_at":"2024-05-01T08:00:00.000Z",)"
      R"("updated_at":"2024-05-02T09:30:00.125Z"})";
  return out;
}

ChartProfile profile(const Json& map) { return ChartProfile::fromMap(map, kChartRecordsNow); }

TEST(ChartProfile, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(fullProfile(), [](const Json& m) { return profile(m).toMap(); });
  const auto p = profile(decodeJson(fullProfile()));
  EXPECT_EQ(p.resolution(), Resolution::MINUTE_15);
  EXPECT_EQ(p.broker(), SupportedBroker::bybit);
  ASSERT_EQ(p.indicators().size(), 2u);
  EXPECT_EQ(p.indicators()[1].timeframe, Resolution::HOUR_4);
  // Indicator settings keep their value names; the profile's own resolution uses the row codes.
  EXPECT_EQ(p.toMap()["indicators"][1]["timeframe"], "HOUR_4");
  EXPECT_EQ(p.toMap()["resolution"], "15MINUTE");
}

TEST(ChartProfile, DefaultsForAnEmptyRow) {
  const auto p = profile(Json::object());
  EXPECT_EQ(
      encodeJson(p.toMap()),
      R"({"id":"","user_id":"","name":"","market_epic":"","resolution":"1MINUTE","indicators":[],)"
      R"("is_strategy_builder_visible":false,"is_strategy_view_visible":false,"is_strategy_report_visible":false,)"
      R"("is_demo":true,"broker":"igGroup","created_at":"2024-06-01T12:00:00.000Z",)"
      R"("updated_at":"2024-06-01T12:00:00.000Z"})");
  // Without the optional keys a row reads back to the same values, dates included.
  const Json written = p.toMap();
  EXPECT_EQ(encodeJson(ChartProfile::fromMap(written, DateTime::utc(2030)).toMap()), encodeJson(written));
  EXPECT_TRUE(profile(decodeJson(R"({"indicators":null})")).indicators().empty());
}

TEST(ChartProfile, ResolutionCodesBrokersAndDates) {
  struct Case {
    const char* code;
    Resolution expected;
  };
  for (const Case& c : std::initializer_list<Case>{{"5MINUTE", Resolution::MINUTE_5},
                                                   {"MINUTE_5", Resolution::MINUTE},
                                                   {"4HOUR", Resolution::HOUR_4},
                                                   {"WEEK", Resolution::WEEK},
                                                   {"4hour", Resolution::MINUTE}}) {
    Json m = Json::object();
    m["resolution"] = c.code;
    EXPECT_EQ(profile(m).resolution(), c.expected) << c.code;
  }
  for (Resolution r : enumValues<Resolution>()) EXPECT_EQ(resolutionFromRowCode(resolutionRowCode(r)), r);

  EXPECT_EQ(profile(decodeJson(R"({"broker":"BINANCE"})")).broker(), SupportedBroker::binance);
  EXPECT_EQ(profile(decodeJson(R"({"broker":"IG Group"})")).broker(), SupportedBroker::igGroup);
  // A broker that no broker matches is not read as the default broker.
  for (const char* broker : {"robinhood", "", "ig"}) {
    Json m = Json::object();
    m["broker"] = broker;
    EXPECT_THROW((void)profile(m), FormatException) << broker;
  }

  const auto p = profile(decodeJson(R"({"created_at":"last week","updated_at":42})"));
  EXPECT_EQ(p.createdAt(), kChartRecordsNow);
  EXPECT_EQ(p.updatedAt(), kChartRecordsNow);

  // A local date is written with its offset and reads back as the same instant.
  testing::ScopedTimeZone zone("America/New_York");
  const auto local = profile(decodeJson(R"({"created_at":"2024-05-01 08:00:00"})"));
  EXPECT_FALSE(local.createdAt().isUtc());
  const std::string written = local.toMap()["created_at"];
  EXPECT_EQ(written, "2024-05-01T08:00:00.000-04:00");
  EXPECT_TRUE(profile(local.toMap()).createdAt().isAtSameMomentAs(local.createdAt()));
}

TEST(ChartProfile, WrongKindsFail) {
  testing::expectWrongKindsFail(decodeJson(fullProfile()),
                                {{"/id", 1},
                                 {"/user_id", true},
                                 {"/name", Json::array()},
                                 {"/market_epic", 5},
                                 {"/active_strategy_id", 7},
                                 {"/indicators", Json::object()},
                                 {"/indicators/0", "rsi"},
                                 {"/indicators/0/isVisible", "yes"},
                                 {"/is_strategy_builder_visible", "true"},
                                 {"/is_strategy_view_visible", 0},
                                 {"/is_strategy_report_visible", "no"},
                                 {"/strategy_report_height_ratio", "0.35"},
                                 {"/strategy_builder_width_ratio", false},
                                 {"/chart_panel_heights", 0.6},
                                 {"/chart_panel_heights/1", "0.2"},
                                 {"/is_demo", "false"},
                                 {"/broker", 3}},
                                [](const Json& m) { (void)profile(m); });
}

const char* const kDrawings =
    R"({"id":"d-1","user_id":"u-1","market_epic":"BTCUSDT","resolution":"4HOUR","drawings":[)"
    R"({"type":"trendLine","points":[{"time":1714550400000,"price":63000.5},{"time":1714636800000,"price":64100.0}]},)"
    R"({"type":"horizontalLine","price":61000.0,"color":4294198070}],)"
    R"("created_at":"2024-05-01T08:00:00.000Z","updated_at":"2024-05-02T09:30:00.000Z"})";

TEST(ChartDrawing, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kDrawings, [](const Json& m) { return ChartDrawing::fromMap(m, kChartRecordsNow).toMap(); });
  EXPECT_EQ(ChartDrawing::fromMap(decodeJson(kDrawings), kChartRecordsNow).drawings().size(), 2u);
}

TEST(ChartDrawing, DefaultsAndTextForms) {
  EXPECT_EQ(encodeJson(ChartDrawing::fromMap(decodeJson(R"({"drawings":null})"), kChartRecordsNow).toMap()),
            R"({"id":"","user_id":"","market_epic":"","drawings":[],"created_at":"2024-06-01T12:00:00.000Z",)"
            R"("updated_at":"2024-06-01T12:00:00.000Z"})");
  const auto d =
      ChartDrawing::fromMap(decodeJson(R"({"id":17,"user_id":true,"market_epic":2.5,"resolution":60})"), kChartRecordsNow);
  EXPECT_EQ(d.id(), "17");
  EXPECT_EQ(d.userId(), "true");
  EXPECT_EQ(d.marketEpic(), "2.5");
  EXPECT_EQ(d.resolution(), "60");
}

TEST(ChartDrawing, OnlyTheDrawingsCanFail) {
  testing::expectWrongKindsFail(decodeJson(kDrawings),
                                {{"/drawings", Json::object()}, {"/drawings", "[]"}, {"/drawings/1", 5}},
                                [](const Json& m) { (void)ChartDrawing::fromMap(m, kChartRecordsNow); });
}

}  // namespace
}  // namespace zedevid
