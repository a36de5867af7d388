#include "domain/models/ai/ai_manager_profile.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

const char* const kProfile =
    R"({"is_enabled":true,"system_prompt":"Trade the London open only.","news_sources":["Reuters","ECB"],)"
    R"("provider":"claude-3-5-sonnet-20241022","schedule_cron":"*/30 * * * *","optimization_goal":"Max Sharpe",)"
    R"("last_optimization_run":"2024-05-01T10:00:00.000Z","next_optimization_time":null,"is_ai_pace_enabled":false,)"
    R"("allow_direct_execution":true,"allow_halt":true,"bias_direction":"bearish","risk_multiplier":0.75,)"
    R"("tighten_stop_loss":true,"enable_macro_calendar_protection":false,"max_drawdown_threshold":7.5,)"
    R"("max_allowed_spread_pips":1.5,"min_confidence_threshold":0.8})";

TEST(AiManagerProfile, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kProfile, [](const Json& m) { return AiManagerProfile::fromMap(m).toMap(); });
  const auto p = AiManagerProfile::fromMap(decodeJson(kProfile));
  EXPECT_EQ(AiManagerProfile::fromMap(p.toMap()), p);
  EXPECT_EQ(AiManagerProfile::fromMap(p.toMap()).hash(), p.hash());
}

TEST(AiManagerProfile, EmptyMapReadsTheDefaultProfile) {
  const auto p = AiManagerProfile::fromMap(Json::object());
  EXPECT_EQ(p, AiManagerProfile::defaultProfile());
  EXPECT_EQ(encodeJson(p.toMap()),
            R"({"is_enabled":false,"system_prompt":"","provider":"gpt-4o","schedule_cron":"0 0 * * *",)"
            R"("optimization_goal":"Maximize Pips","last_optimization_run":null,"next_optimization_time":null,)"
            R"("is_ai_pace_enabled":true,"allow_direct_execution":false,"allow_halt":false,"bias_direction":"neutral",)"
            R"("risk_multiplier":1.0,"tighten_stop_loss":false,"enable_macro_calendar_protection":true,)"
            R"("max_drawdown_threshold":5.0,"max_allowed_spread_pips":3.0,"min_confidence_threshold":0.65})");
}

TEST(AiManagerProfile, LenientReading) {
  const auto camel = AiManagerProfile::fromMap(decodeJson(
      R"({"isEnabled":true,"systemPrompt":"x","newsSources":["a",3],"scheduleCron":"1 * * * *","riskMultiplier":2,)"
      R"("biasDirection":"BULLISH","lastOptimizationRun":"not a time","allowHalt":true,"is_enabled":null})"));
  EXPECT_TRUE(camel.isEnabled());
  EXPECT_EQ(camel.systemPrompt(), "x");
  EXPECT_EQ(camel.newsSources(), (std::vector<std::string>{"a", "3"}));
  EXPECT_EQ(camel.scheduleCron(), "1 * * * *");
  EXPECT_EQ(camel.riskMultiplier(), 2.0);
  EXPECT_EQ(camel.biasDirection(), BiasDirection::bullish);
  EXPECT_FALSE(camel.lastOptimizationRun().has_value());
  EXPECT_TRUE(camel.allowHalt());
  // Snake case wins over camel case.
  EXPECT_EQ(AiManagerProfile::fromMap(decodeJson(R"({"allow_halt":false,"allowHalt":true})")).allowHalt(), false);
  for (const char* word : {"up", "buy", "", "Neutral"}) {
    Json m = Json::object();
    m["bias_direction"] = word;
    EXPECT_EQ(AiManagerProfile::fromMap(m).biasDirection(), BiasDirection::neutral) << word;
  }
}

TEST(AiManagerProfile, WrongKindsFail) {
  testing::expectWrongKindsFail(decodeJson(kProfile),
                                {{"/is_enabled", "true"},
                                 {"/system_prompt", 1},
                                 {"/news_sources", "Reuters"},
                                 {"/provider", false},
                                 {"/schedule_cron", 0},
                                 {"/optimization_goal", Json::array()},
                                 {"/is_ai_pace_enabled", 1},
                                 {"/risk_multiplier", "1"},
                                 {"/max_drawdown_threshold", true},
                                 {"/min_confidence_threshold", "0.7"}},
                                [](const Json& m) { (void)AiManagerProfile::fromMap(m); });
}

TEST(AiManagerProfile, CopyWithReplacesOnlyTheGivenFields) {
  const auto p = AiManagerProfile::fromMap(decodeJson(kProfile));
  AiManagerProfileChanges c;
  c.scheduleCron = "0 6 * * 1-5";
  c.isEnabled = false;
  const auto q = p.copyWith(c);
  EXPECT_EQ(q.scheduleCron(), "0 6 * * 1-5");
  EXPECT_FALSE(q.isEnabled());
  EXPECT_EQ(q.newsSources(), p.newsSources());
  EXPECT_EQ(q.biasDirection(), BiasDirection::bearish);
  EXPECT_EQ(q.lastOptimizationRun(), p.lastOptimizationRun());
  EXPECT_FALSE(q == p);
  EXPECT_EQ(p.copyWith({}), p);
}

}  // namespace
}  // namespace zedevid
