#include "domain/models/indicators/input_indicator.h"

#include <gtest/gtest.h>

namespace zedevid {
namespace {

InputIndicator inputIndicatorRead(const char* json) { return InputIndicator::fromMap(decodeJson(json)); }

TEST(InputIndicatorStoredForm, WritesAllEightKeysInOrder) {
  InputIndicator smoothing("smoothType", "ATR Settings", InputType::smoothType, SmoothType::rma);
  smoothing.withOptions({SmoothType::sma, SmoothType::rma});
  EXPECT_EQ(encodeJson(smoothing.toMap()),
            R"({"title":"smoothType","group":"ATR Settings","type":"smoothType","value":"rma","minVal":null,)"
            R"("maxVal":null,"step":null,"options":["sma","rma"]})");

  InputIndicator width("Hist Stroke Width", std::nullopt, InputType::double_, 1.0);
  width.withMin(0.5).withMax(10).withStep(0.5);
  EXPECT_EQ(encodeJson(width.toMap()),
            R"({"title":"Hist Stroke Width","group":null,"type":"double","value":1.0,"minVal":0.5,)"
            R"("maxVal":10.0,"step":0.5,"options":null})");

  const InputIndicator color("rsiColor", "RSI Settings", InputType::color, SharedColor(0xFF7E57C2));
  EXPECT_EQ(color.toMap()["value"], 0xFF7E57C2LL);
  const InputIndicator back = InputIndicator::fromMap(color.toMap());
  EXPECT_EQ(back.colorValue(), SharedColor(0xFF7E57C2));
  EXPECT_EQ(encodeJson(back.toMap()), encodeJson(color.toMap()));
}

TEST(InputIndicatorStoredForm, ReadsLenientlyByType) {
  struct Case {
    const char* json;
    InputType type;
    InputValue value;
  };
  const Case cases[] = {
      {R"({"type":"int","value":"12.7","minVal":1})", InputType::integer, std::int64_t{12}},
      {R"({"type":"integer","value":"x","minVal":1})", InputType::integer, std::int64_t{1}},
      {R"({"type":"int"})", InputType::integer, std::int64_t{1}},
      {R"({"type":"int","value":14.9})", InputType::integer, std::int64_t{14}},
      {R"({"type":"int","value":true,"minVal":3.7})", InputType::integer, std::int64_t{3}},
      {R"({"type":"double","value":"1,5"})", InputType::double_, 0.0},
      {R"({"type":"num","value":"2.5"})", InputType::double_, 2.5},
      {R"({"type":"float","value":7})", InputType::double_, 7.0},
      {R"({"type":"double","value":null,"minVal":0.5})", InputType::double_, 0.5},
      {R"({"type":"bool","value":"TRUE"})", InputType::boolean, true},
      {R"({"type":"boolean","value":"1"})", InputType::boolean, true},
      {R"({"type":"boolean","value":2})", InputType::boolean, true},
      {R"({"type":"boolean","value":"yes"})", InputType::boolean, false},
      {R"({"value":12})", InputType::string, std::string("12")},
      {R"({"type":"string"})", InputType::string, std::string()},
      {R"({"type":"smoothType","value":"EMA"})", InputType::smoothType, SmoothType::ema},
      {R"({"type":"smoothtype","value":"kama"})", InputType::smoothType, SmoothType::hma},
      {R"({"type":"CandleSource","value":"HL2"})", InputType::candleSource, CandleSource::hl2},
      {R"({"type":"candleSource","value":"median"})", InputType::candleSource, CandleSource::close},
      {R"({"type":"color","value":4278190080})", InputType::color, SharedColor(0xFF000000)},
      {R"({"type":"color","value":"red"})", InputType::color, std::string("red")},
      {R"({"type":"lineStyle","value":"dotted"})", InputType::lineStyle, HLineStyle::dotted},
      {R"({"type":"curveType","value":"histogram"})", InputType::curveType, PlotStyle::histogram},
      {R"({"type":"dealDirection","value":"SELL"})", InputType::dealDirection, DealDirection::SELL},
      {R"({"type":"reasonCategory","value":"trigger_function"})", InputType::reasonCategory,
       ReasonCategory::trigger_function},
      {R"({"type":"listInteger","value":[5,8]})", InputType::listInteger, std::vector<std::int64_t>{5, 8}},
      {R"({"type":"compareOperator","value":"crossover"})", InputType::compareOperator, std::string("crossover")},
      {R"({"type":"mystery","value":"x"})", InputType::string, std::string("x")},
  };
  for (const Case& c : cases) {
    const InputIndicator in = inputIndicatorRead(c.json);
    EXPECT_EQ(in.type(), c.type) << c.json;
    EXPECT_EQ(in.value(), c.value) << c.json;
    EXPECT_FALSE(in.hasFixedKind());
  }
  const InputIndicator named = inputIndicatorRead(R"({"name":"Length","group":"Settings","type":"int","value":3})");
  EXPECT_EQ(named.title(), "Length");
  EXPECT_EQ(named.group(), "Settings");
  EXPECT_FALSE(inputIndicatorRead(R"({"title":"t"})").group().has_value());
  EXPECT_EQ(*inputIndicatorRead(R"({"options":[1,"a",true]})").options(), (std::vector<InputValue>{std::int64_t{1}, std::string("a"), true}));
}

TEST(InputIndicatorStoredForm, RejectsWhatCannotBeRead) {
  for (const char* json : {R"({"type":"lineStyle","value":"Dotted"})", R"({"type":"curveType","value":"area"})",
                           R"({"type":"dealDirection","value":"buy"})", R"({"minVal":"1"})", R"({"step":true})",
                           R"({"options":"a,b"})", R"([1])"}) {
    EXPECT_THROW(inputIndicatorRead(json), TypeError) << json;
  }
}

TEST(InputIndicatorUpdate, ClampsRoundsAndStores) {
  struct Case {
    InputType type;
    std::optional<double> min, max, step;
    InputValue given;
    InputValue stored;
  };
  const Case cases[] = {
      {InputType::double_, 0.1, 20, 0.1, 25.0, 20.0},
      {InputType::double_, 0.1, 20, 0.1, 2.35, 2.4000000000000004},
      {InputType::double_, 0.1, 20, 0.1, 0.15, 0.1},
      {InputType::double_, 0.1, 20, 0.1, 2.345, 2.3000000000000003},
      {InputType::integer, 1, 500, std::nullopt, std::int64_t{700}, std::int64_t{500}},
      {InputType::integer, std::nullopt, std::nullopt, std::nullopt, 2.7, std::int64_t{2}},
      {InputType::integer, std::nullopt, std::nullopt, std::nullopt, -2.7, std::int64_t{-2}},
      {InputType::integer, 1, 100, 1, 0.0, std::int64_t{1}},
  };
  for (const Case& c : cases) {
    InputIndicator in("x", std::nullopt, c.type,
                      c.type == InputType::integer ? InputValue(std::int64_t{0}) : InputValue(0.0));
    if (c.min) in.withMin(*c.min);
    if (c.max) in.withMax(*c.max);
    if (c.step) in.withStep(*c.step);
    std::vector<InputValue> seen;
    in = in.copyWith(std::nullopt, [&seen](const InputValue& v) { seen.push_back(v); });
    in.updateValue(c.given);
    EXPECT_EQ(in.value(), c.stored);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], c.stored);
  }
}

TEST(InputIndicatorUpdate, RefusesValuesOfAnotherKind) {
  int calls = 0;
  auto counting = [&calls](const InputValue&) { ++calls; };
  InputIndicator length = InputIndicator("length", "MA Settings", InputType::integer, std::int64_t{9}).copyWith(
      std::nullopt, counting);
  EXPECT_THROW(length.updateValue(std::string("12")), TypeError);
  EXPECT_THROW(length.updateValue(std::numeric_limits<double>::infinity()), TypeError);
  InputIndicator source =
      InputIndicator("source", std::nullopt, InputType::candleSource, CandleSource::close).copyWith(std::nullopt, counting);
  EXPECT_THROW(source.updateValue(SmoothType::ema), TypeError);
  EXPECT_EQ(length.intValue(), 9);
  EXPECT_EQ(source.valueAs<CandleSource>(), CandleSource::close);
  EXPECT_EQ(calls, 0);
  EXPECT_THROW(InputIndicator("bad", std::nullopt, InputType::color, std::int64_t{1}), TypeError);
  EXPECT_THROW(length.stringValue(), TypeError);

  // A record read from a stored form takes anything that is not numeric.
  InputIndicator loose = inputIndicatorRead(R"({"type":"color","value":"red"})");
  loose.updateValue(true);
  EXPECT_EQ(loose.value(), InputValue(true));
}

TEST(InputIndicatorCopy, SharesOptionsAndKeepsWhatIsNotGiven) {
  InputIndicator in("maType", "Smoothing", InputType::string, std::string("None"));
  in.withOptions({std::string("None"), std::string("SMA")});
  const InputIndicator copy = in.copyWith(InputValue(std::string("SMA")));
  EXPECT_EQ(copy.options(), in.options());
  EXPECT_EQ(copy.stringValue(), "SMA");
  EXPECT_EQ(in.copyWith(InputValue{}).stringValue(), "None");
  EXPECT_THROW(in.copyWith(InputValue(1.0)), TypeError);
}

TEST(InputIndicatorParse, TurnsTypedTextIntoValues) {
  struct Case {
    InputType type;
    const char* text;
    InputValue fallback;
    InputValue expected;
  };
  const Case cases[] = {
      {InputType::double_, "2,5", {}, 2.5},
      {InputType::double_, " 1e3 ", {}, 1000.0},
      {InputType::double_, "abc", 7.0, 7.0},
      {InputType::integer, " 42 ", {}, std::int64_t{42}},
      {InputType::integer, "4.2", {}, InputValue{}},
      {InputType::listInteger, "5, x, 8", {}, std::vector<std::int64_t>{5, 8}},
      {InputType::listInteger, "x", std::vector<std::int64_t>{1}, std::vector<std::int64_t>{1}},
      {InputType::smoothType, "EMA", {}, SmoothType::sma},
      {InputType::smoothType, "EMA", SmoothType::tema, SmoothType::tema},
      {InputType::smoothType, "ema", {}, SmoothType::ema},
      {InputType::candleSource, "?", {}, CandleSource::open},
      {InputType::curveType, "?", {}, PlotStyle::line},
      {InputType::reasonCategory, "?", {}, ReasonCategory::buy},
      {InputType::dealDirection, "?", SmoothType::ema, DealDirection::BUY},
      {InputType::lineStyle, "dashed", {}, HLineStyle::dashed},
      {InputType::boolean, "yes", {}, false},
      {InputType::boolean, " True ", {}, true},
      {InputType::color, "4278190080", {}, SharedColor(0xFF000000)},
      {InputType::string, "  text ", {}, std::string("text")},
      {InputType::compareOperator, "crossover", {}, std::string("crossover")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputIndicator::parseString(c.type, c.text, c.fallback), c.expected)
        << enumName(c.type) << " \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace zedevid
