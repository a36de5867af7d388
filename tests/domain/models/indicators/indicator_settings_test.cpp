#include "domain/models/indicators/indicator_settings.h"

#include <gtest/gtest.h>

namespace zedevid {
namespace {

IndicatorSettings read(const char* json) { return IndicatorSettings::fromMap(decodeJson(json)); }

InputIndicator integerInput(const char* title, std::int64_t v) {
  return InputIndicator(title, "Settings", InputType::integer, v);
}

TEST(IndicatorSettingsStoredForm, WritesKeysInOrderAndOneEntryPerTitle) {
  IndicatorSettings s = IndicatorSettings::createDefault(
      3, IndicatorName::DMI, {integerInput("length", 14), integerInput("smoothing", 3), integerInput("length", 21)});
  s.timeframe = Resolution::HOUR_4;
  EXPECT_EQ(encodeJson(s.toMap()),
            R"({"id":3,"indicatorName":"DMI","isVisible":true,"timeframe":"HOUR_4","inputIndicators":{)"
            R"("length":{"title":"length","group":"Settings","type":"integer","value":21,"minVal":null,)"
            R"("maxVal":null,"step":null,"options":null},)"
            R"("smoothing":{"title":"smoothing","group":"Settings","type":"integer","value":3,"minVal":null,)"
            R"("maxVal":null,"step":null,"options":null}}})");

  const IndicatorSettings back = IndicatorSettings::fromMap(s.toMap());
  EXPECT_EQ(encodeJson(back.toMap()), encodeJson(s.toMap()));
  EXPECT_EQ(back.inputIndicators.size(), 2u);
}

TEST(IndicatorSettingsStoredForm, ReadsLeniently) {
  struct Case {
    const char* json;
    std::int64_t id;
    IndicatorName name;
    bool visible;
    std::optional<Resolution> timeframe;
    std::size_t inputs;
  };
  const Case cases[] = {
      {R"({"id":"42","indicatorName":"rsi"})", 42, IndicatorName::macd, true, std::nullopt, 0},
      {R"({"id":7.9,"indicatorName":"RELATIVESTRENGTHINDEX"})", 7, IndicatorName::relativeStrengthIndex, true,
       std::nullopt, 0},
      {R"({"id":"abc","indicator_name":"dmi","is_visible":false})", 100, IndicatorName::DMI, false, std::nullopt, 0},
      {R"({"name":"adx","timeframe":"4HOUR"})", 100, IndicatorName::ADX, true, std::nullopt, 0},
      {R"({"indicatorName":null,"name":"atr","timeframe":"HOUR_4","isVisible":null})", 100, IndicatorName::atr,
       true, Resolution::HOUR_4, 0},
      {R"({"inputIndicators":[{"title":"a"},5,{"title":"b"}]})", 100, IndicatorName::macd, true, std::nullopt, 2},
      {R"({"inputIndicators":{"x":{"title":"a"},"y":"skip"}})", 100, IndicatorName::macd, true, std::nullopt, 1},
      {R"({"inputIndicators":null,"input_indicators":[{"title":"a"}]})", 100, IndicatorName::macd, true,
       std::nullopt, 1},
      {R"({"inputIndicators":"none"})", 100, IndicatorName::macd, true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const IndicatorSettings s = read(c.json);
    EXPECT_EQ(s.id, c.id) << c.json;
    EXPECT_EQ(s.indicatorName, c.name) << c.json;
    EXPECT_EQ(s.isVisible, c.visible) << c.json;
    EXPECT_EQ(s.timeframe, c.timeframe) << c.json;
    EXPECT_EQ(s.inputIndicators.size(), c.inputs) << c.json;
  }
  EXPECT_EQ(read(R"({"inputIndicators":{"k":{"title":"a"}}})").inputIndicators[0].title(), "a");
  EXPECT_THROW(read(R"({"isVisible":"yes"})"), TypeError);
  EXPECT_THROW(read(R"({"inputIndicators":[{"minVal":"x"}]})"), TypeError);
}

TEST(IndicatorSettingsConfiguration, ComparesKindTimeframeAndValuesByTitle) {
  const auto base = IndicatorSettings::createDefault(1, IndicatorName::atr, {integerInput("length", 14)});

  IndicatorSettings other = base;
  other.id = 9;
  other.isVisible = false;
  other.inputIndicators = {InputIndicator("length", "Other", InputType::double_, 14.0)};
  EXPECT_TRUE(base.hasSameConfiguration(other));

  IndicatorSettings renamed = base;
  renamed.inputIndicators = {integerInput("period", 14)};
  EXPECT_FALSE(base.hasSameConfiguration(renamed));

  IndicatorSettings changed = base;
  changed.inputIndicators = {integerInput("length", 15)};
  EXPECT_FALSE(base.hasSameConfiguration(changed));

  IndicatorSettings hourly = base;
  hourly.timeframe = Resolution::HOUR;
  EXPECT_FALSE(base.hasSameConfiguration(hourly));

  IndicatorSettings kind = base;
  kind.indicatorName = IndicatorName::atrBands;
  EXPECT_FALSE(base.hasSameConfiguration(kind));

  // Colours by number, enumeration values by name, lists element by element.
  const auto colours = IndicatorSettings::createDefault(
      1, IndicatorName::macd,
      {InputIndicator("c", std::nullopt, InputType::color, SharedColor(0xFF000000)),
       InputIndicator("s", std::nullopt, InputType::smoothType, SmoothType::ema),
       InputIndicator("l", std::nullopt, InputType::listInteger, std::vector<std::int64_t>{1, 2})});
  const IndicatorSettings stored = IndicatorSettings::fromMap(colours.toMap());
  EXPECT_TRUE(colours.hasSameConfiguration(stored));
  IndicatorSettings longer = colours;
  longer.inputIndicators[2] = InputIndicator("l", std::nullopt, InputType::listInteger, std::vector<std::int64_t>{1, 2, 3});
  EXPECT_FALSE(colours.hasSameConfiguration(longer));
}

TEST(IndicatorSettingsLabels, FollowTheListLabelRule) {
  const std::vector<IndicatorSettings> list{IndicatorSettings::createDefault(1, IndicatorName::relativeStrengthIndex, {}),
                                            IndicatorSettings::createDefault(2, IndicatorName::macd, {}),
                                            IndicatorSettings::createDefault(3, IndicatorName::relativeStrengthIndex, {})};
  EXPECT_EQ(getDisplayName(list, list[2]), "relativeStrengthIndex 2");
  EXPECT_EQ(getDisplayName(list, list[1]), "macd");
  EXPECT_EQ(getDisplayName(list, IndicatorSettings::createDefault(9, IndicatorName::macd, {})), "macd 2");
}

}  // namespace
}  // namespace zedevid
