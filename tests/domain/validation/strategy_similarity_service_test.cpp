#include "domain/validation/strategy_similarity_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "domain/core/json.h"

namespace zedevid {
namespace {

StrategyByMarket strategyOf(const std::string& json) { return StrategyByMarket::fromMap(decodeJson(json)); }

// A strategy with two indicators (given out of order) and two reasons (given out of order).
Json workedExample() {
  return decodeJson(R"j({
    "id": "s1", "name": "Worked example", "user_id": "u1", "status": "running",
    "contract_size": 2.5, "max_consecutive_loss": 4,
    "properties": {"default_order_size": 10.0, "order_size_type": "percentOfEquity",
                   "position_sizing_model": "fixedRiskFraction", "margin_long": 100.0, "margin_short": 50.0},
    "indicator_settings": [
      {"id": 2, "indicatorName": "relativeStrengthIndex",
       "inputIndicators": [{"title": "rsiLength", "value": 14, "type": "integer"}]},
      {"id": 1, "indicatorName": "exponentialMovingAverage", "timeframe": "MINUTE_15",
       "inputIndicators": [{"title": "source", "value": "close", "type": "candleSource"},
                           {"title": "length", "value": 14, "type": "integer"},
                           {"title": "color", "value": 4294198070, "type": "color"}]}
    ],
    "strategy_reasons": [
      {"key": {"id": "r2", "reason": "Exit", "category": "close", "inverted_type": "isInverted"},
       "value": [{"id": "c3", "name": "Exit", "children": {}}]},
      {"key": {"id": "r1", "reason": "Buy", "category": "buy"},
       "value": [{"id": "c1", "name": "Logic", "expression_string": "(0 AND 1)", "children": {
         "0": {"name": "CompareValuesCondition", "is_opposite": true, "params": {"source1": "a", "operator": "crossover"}},
         "1": {"name": "CandleIsBullish", "is_opposite": false}}}]}
    ]})j");
}

TEST(StrategySimilarityService, WorkedExamples) {
  StrategyByMarket::Fields bare;
  bare.contractSize = NumberValue::real(1.0);
  bare.maxConsecutiveLoss = 3;
  StrategyProperties::Fields p;
  p.defaultOrderSize = 1.0;
  p.positionSizingModel = PositionSizingModel::fixedUnits;
  p.orderSizeType = OrderSizeType::percentOfEquity;
  p.marginLong = 0.0;
  p.marginShort = 0.0;
  bare.properties = StrategyProperties(p);
  const StrategyByMarket empty(bare);
  EXPECT_EQ(StrategySimilarityService::canonicalText(empty),
            "RISK:CONTRACT:1.0:MAXLOSS:3:ORDERSIZE:1.0:SIZING:fixedUnits:ORDERTYPE:percentOfEquity:MARGIN_L:0.0:"
            "MARGIN_S:0.0");
  EXPECT_EQ(StrategySimilarityService::computeStructuralHash(empty),
            "bf697059dbfa21ee85df257c842436423b05d6a916832ebafeede2e959b7dec2");

  const StrategyByMarket example = StrategyByMarket::fromMap(workedExample());
  EXPECT_EQ(StrategySimilarityService::canonicalText(example),
            "IND:exponentialMovingAverage:TF:MINUTE_15:color=Instance of 'SharedColor';length=14;"
            "source=CandleSource.close;|"
            "IND:relativeStrengthIndex:TF:DEFAULT:rsiLength=14;|"
            "CAT:buy:INV:isNotInverted:COMP:Logic:EXPR:(0 AND 1):ATOM:CandleIsBullish:OPP:false:"
            "ATOM:CompareValuesCondition:OPP:true:operator=crossover;source1=a;|"
            "CAT:close:INV:isInverted:COMP:Exit:EXPR::|"
            "RISK:CONTRACT:2.5:MAXLOSS:4:ORDERSIZE:10.0:SIZING:fixedRiskFraction:ORDERTYPE:percentOfEquity:"
            "MARGIN_L:100.0:MARGIN_S:50.0");
  EXPECT_EQ(StrategySimilarityService::computeStructuralHash(example),
            "eca5b6b617524ae7b3b3a072a8889b9e0229795af89a9ca3b239682ba5324b17");
}

TEST(StrategySimilarityService, IgnoresIdentityNamesColoursAndOrder) {
  const Json base = workedExample();
  const std::string baseHash = StrategySimilarityService::computeStructuralHash(StrategyByMarket::fromMap(base));
  const std::vector<std::pair<const char*, std::function<void(Json&)>>> ignored{
      {"id", [](Json& m) { m["id"] = "other"; }},
      {"name", [](Json& m) { m["name"] = "Renamed"; }},
      {"owner", [](Json& m) { m["user_id"] = "u2"; }},
      {"status", [](Json& m) { m["status"] = "stopped"; }},
      {"markets", [](Json& m) { m["recommended_markets"] = Json::array({"GBPUSD"}); }},
      {"indicator ids", [](Json& m) { m["indicator_settings"][0]["id"] = 9; }},
      {"input colour", [](Json& m) { m["indicator_settings"][1]["inputIndicators"][2]["value"] = 4278190080; }},
      {"indicator order", [](Json& m) { std::swap(m["indicator_settings"][0], m["indicator_settings"][1]); }},
      {"reason ids and names", [](Json& m) { m["strategy_reasons"][0]["key"]["reason"] = "Leave"; }},
      {"composite id", [](Json& m) { m["strategy_reasons"][1]["value"][0]["id"] = "zz"; }},
      {"atom order",
       [](Json& m) {
         Json& children = m["strategy_reasons"][1]["value"][0]["children"];
         Json swapped = Json::object();
         swapped["1"] = children["1"];
         swapped["0"] = children["0"];
         children = swapped;
       }},
      {"commission", [](Json& m) { m["properties"]["commission"] = 0.5; }},
  };
  for (const auto& [label, change] : ignored) {
    SCOPED_TRACE(label);
    Json changed = base;
    change(changed);
    const StrategyByMarket a = StrategyByMarket::fromMap(base);
    const StrategyByMarket b = StrategyByMarket::fromMap(changed);
    EXPECT_EQ(StrategySimilarityService::computeStructuralHash(b), baseHash);
    const SimilarityResult r = StrategySimilarityService::compare(a, b);
    EXPECT_EQ(r.overallSimilarity, 1.0);
    EXPECT_EQ(r.indicatorSimilarity, 1.0);
    EXPECT_EQ(r.conditionSimilarity, 1.0);
    EXPECT_EQ(r.riskSimilarity, 1.0);
    EXPECT_FALSE(r.hasParameterJitter);
    EXPECT_EQ(r.structuralHash, baseHash);
  }
}

TEST(StrategySimilarityService, ChangesWithWhatItCovers) {
  const Json base = workedExample();
  const std::string baseHash = StrategySimilarityService::computeStructuralHash(StrategyByMarket::fromMap(base));
  const std::vector<std::pair<const char*, std::function<void(Json&)>>> covered{
      {"input value", [](Json& m) { m["indicator_settings"][0]["inputIndicators"][0]["value"] = 15; }},
      {"timeframe", [](Json& m) { m["indicator_settings"][1]["timeframe"] = "HOUR"; }},
      {"indicator kind", [](Json& m) { m["indicator_settings"][0]["indicatorName"] = "atr"; }},
      {"condition parameter",
       [](Json& m) { m["strategy_reasons"][1]["value"][0]["children"]["0"]["params"]["operator"] = "crossunder"; }},
      {"opposite flag", [](Json& m) { m["strategy_reasons"][1]["value"][0]["children"]["1"]["is_opposite"] = true; }},
      {"expression", [](Json& m) { m["strategy_reasons"][1]["value"][0]["expression_string"] = "(0 OR 1)"; }},
      {"category", [](Json& m) { m["strategy_reasons"][1]["key"]["category"] = "sell"; }},
      {"inversion", [](Json& m) { m["strategy_reasons"][0]["key"]["inverted_type"] = "isNotInverted"; }},
      {"contract size", [](Json& m) { m["contract_size"] = 3.0; }},
      {"maximum losses", [](Json& m) { m["max_consecutive_loss"] = 5; }},
      {"order size", [](Json& m) { m["properties"]["default_order_size"] = 11.0; }},
      {"sizing model", [](Json& m) { m["properties"]["position_sizing_model"] = "fixedUnits"; }},
      {"order size type", [](Json& m) { m["properties"]["order_size_type"] = "contracts"; }},
      {"long margin", [](Json& m) { m["properties"]["margin_long"] = 90.0; }},
      {"short margin", [](Json& m) { m["properties"]["margin_short"] = 40.0; }},
  };
  for (const auto& [label, change] : covered) {
    SCOPED_TRACE(label);
    Json changed = base;
    change(changed);
    EXPECT_NE(StrategySimilarityService::computeStructuralHash(StrategyByMarket::fromMap(changed)), baseHash);
  }

  // Two buy reasons keep their map order, so swapping them changes the hash.
  Json twoBuys = base;
  twoBuys["strategy_reasons"][0]["key"]["category"] = "buy";
  Json swapped = twoBuys;
  std::swap(swapped["strategy_reasons"][0], swapped["strategy_reasons"][1]);
  EXPECT_NE(StrategySimilarityService::computeStructuralHash(StrategyByMarket::fromMap(twoBuys)),
            StrategySimilarityService::computeStructuralHash(StrategyByMarket::fromMap(swapped)));
}

std::string rsiStrategy(int length, const char* maxLoss = "3") {
  return std::string(R"({"max_consecutive_loss": )") + maxLoss +
         R"(, "indicator_settings": [{"id": 1, "indicatorName": "relativeStrengthIndex",
             "inputIndicators": [{"title": "rsiLength", "value": )" +
         std::to_string(length) + R"(, "type": "integer"}]}]})";
}

TEST(StrategySimilarityService, ScoresNearAndFarStrategies) {
  struct Case {
    int a;
    int b;
    double indicator;
    bool jitter;
  };
  const Case cases[] = {{14, 15, 0.9 + 0.08 * 0.95, true}, {14, 30, 0.5 + 0.35 * (1.0 - 16.0 / 30.0), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " against " + std::to_string(c.b));
    const SimilarityResult r = StrategySimilarityService::compare(strategyOf(rsiStrategy(c.a)), strategyOf(rsiStrategy(c.b)));
    EXPECT_NEAR(r.indicatorSimilarity, c.indicator, 1e-12);
    EXPECT_EQ(r.hasParameterJitter, c.jitter);
    // No reasons on either side and equal risk settings.
    EXPECT_EQ(r.conditionSimilarity, 1.0);
    EXPECT_EQ(r.riskSimilarity, 1.0);
    EXPECT_NEAR(r.overallSimilarity, 0.35 * c.indicator + 0.45 + 0.20, 1e-12);
  }

  const StrategyByMarket none = strategyOf(R"({"max_consecutive_loss": 3})");
  EXPECT_EQ(StrategySimilarityService::compare(none, strategyOf(rsiStrategy(14))).indicatorSimilarity, 0.0);

  // Maximum losses: 0 and 0 agree, 3 and 6 give half of that term.
  const double zeroes = StrategySimilarityService::compareRiskAndProperties(strategyOf(rsiStrategy(14, "0")),
                                                                            strategyOf(rsiStrategy(14, "0")));
  EXPECT_EQ(zeroes, 1.0);
  const double halves = StrategySimilarityService::compareRiskAndProperties(strategyOf(rsiStrategy(14, "3")),
                                                                            strategyOf(rsiStrategy(14, "6")));
  EXPECT_NEAR(halves, (4.0 + 0.5) / 5.0, 1e-12);

  SimilarityResult r;
  r.overallSimilarity = 0.8;
  EXPECT_NEAR(r.similarityPercentage(), 80.0, 1e-9);
  EXPECT_NEAR(r.divergencePercentage(), 20.0, 1e-9);
  r.overallSimilarity = 1.5;
  EXPECT_EQ(r.similarityPercentage(), 100.0);
  EXPECT_EQ(r.divergencePercentage(), 0.0);
}

TEST(StrategySimilarityService, ComparesInputsAndComposites) {
  auto inputs = [](const char* json) {
    return IndicatorSettings::fromMap(decodeJson(std::string(R"({"indicatorName":"ema","inputIndicators":)") + json + "}"))
        .inputIndicators;
  };
  struct InputCase {
    const char* a;
    const char* b;
    double expected;
  };
  const InputCase inputCases[] = {
      {"[]", "[]", 1.0},
      {R"([{"title":"l","value":1}])", "[]", 0.0},
      {R"([{"title":"l","value":14,"type":"integer"}])", R"([{"title":"l","value":14.0,"type":"double"}])", 1.0},
      {R"([{"title":"s","value":"close"}])", R"([{"title":"s","value":"open"}])", 0.0},
      {R"([{"title":"l","value":"0"}])", R"([{"title":"l","value":"0.0"}])", 1.0},
      {R"([{"title":"l","value":10,"type":"integer"},{"title":"x","value":1,"type":"integer"}])",
       R"([{"title":"l","value":20,"type":"integer"}])", 0.5 / 2},
  };
  for (const InputCase& c : inputCases) {
    EXPECT_NEAR(StrategySimilarityService::compareInputParameters(inputs(c.a), inputs(c.b)), c.expected, 1e-12)
        << c.a << " / " << c.b;
  }

  auto composites = [](const char* json) {
    std::vector<CompositeConditionString> out;
    for (const Json& c : decodeJson(json)) out.push_back(CompositeConditionString::fromMap(c));
    return out;
  };
  // Equal expressions match whatever the atoms; without expressions the atoms must agree by more
  // than 40 %.
  EXPECT_EQ(StrategySimilarityService::compareCompositeLists(
                composites(R"j([{"name":"a","expression_string":"(0)","children":{"0":{"name":"X"}}}])j"),
                composites(R"j([{"name":"b","expression_string":"(0)","children":{"0":{"name":"Y"}}}])j")),
            1.0);
  // Without expressions (as stored rows may hold them) only the atoms count.
  auto bare = [](const char* name, std::vector<const char*> atoms) {
    CompositeConditionString::Fields f;
    f.name = name;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      AtomicConditionsString::Fields a;
      a.name = atoms[i];
      f.children.emplace_back(std::to_string(i), AtomicConditionsString(a));
    }
    return std::vector<CompositeConditionString>{CompositeConditionString(f)};
  };
  EXPECT_NEAR(StrategySimilarityService::compareCompositeLists(bare("a", {"X", "Y"}), bare("b", {"X", "Z"})), 0.5,
              1e-12);
  EXPECT_EQ(StrategySimilarityService::compareCompositeLists(bare("a", {"X", "Y", "W"}), bare("b", {"X", "Z", "V"})),
            0.0);
}

}  // namespace
}  // namespace zedevid
