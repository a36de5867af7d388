#include "domain/models/ai/quant_ai_decision.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

const char* const kDecision =
    R"({"bias_direction":"bullish","confidence":0.72,"risk_multiplier":0.5,"tighten_stop_loss":true,)"
    R"("macro_risk_level":"high","suggested_action":"scale_down","rationale":"CPI at 14:30.",)"
    R"("parameter_adjustments":{"rsi_period":21,"note":"wider"},"market_conditions_analysis":"Range-bound."})";

const char* const kEvaluation =
    R"({"is_approved":false,"sanitized_decision":{"bias_direction":"neutral","confidence":0.5,"risk_multiplier":0.25,)"
    R"("tighten_stop_loss":false,"macro_risk_level":"critical","suggested_action":"halt","rationale":""},)"
    R"("checks":[{"name":"spread","status":"warnClamped","message":"clamped","threshold":3,"actual_value":4.5},)"
    R"({"name":"drawdown","status":"vetoed","message":"too deep"}],"summary":"Vetoed by drawdown."})";

TEST(QuantAiDecision, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kDecision, [](const Json& m) { return QuantAiDecision::fromMap(m).toMap(); });
  const auto d = QuantAiDecision::fromMap(decodeJson(kDecision));
  EXPECT_EQ(d.toJson(), encodeJson(decodeJson(kDecision)));
  EXPECT_EQ(QuantAiDecision::fromMap(d.toMap()), d);
}

TEST(QuantAiDecision, DefaultsClampsAndLenientWords) {
  const auto d = QuantAiDecision::fromMap(Json::object());
  EXPECT_EQ(d.confidence(), 0.8);
  EXPECT_EQ(d.riskMultiplier(), 1.0);
  EXPECT_EQ(encodeJson(d.toMap()),
            R"({"bias_direction":"neutral","confidence":0.8,"risk_multiplier":1.0,"tighten_stop_loss":false,)"
            R"("macro_risk_level":"low","suggested_action":"hold","rationale":""})");
  EXPECT_EQ(QuantAiDecision::empty().confidence(), 0.5);
  EXPECT_FALSE(QuantAiDecision::empty() == d);

  struct Case {
    const char* json;
    BiasDirection bias;
    QuantSuggestedAction action;
    MacroRiskLevel risk;
    double confidence;
    double multiplier;
  };
  using A = QuantSuggestedAction;
  const Case cases[] = {
      {R"({"suggested_action":"SCALE_DOWN","confidence":1.7,"riskMultiplier":-0.2})", BiasDirection::neutral,
       A::scaleDown, MacroRiskLevel::low, 1.0, 0.0},
      {R"({"suggestedAction":"buy","biasDirection":"BUY","macroRiskLevel":"Critical"})", BiasDirection::bullish, A::hold,
       MacroRiskLevel::critical, 0.8, 1.0},
      {R"({"suggested_action":"ExecuteSell","bias_direction":"sell","macro_risk_level":"extreme","confidence":1})",
       BiasDirection::bearish, A::executeSell, MacroRiskLevel::low, 1.0, 1.0},
      {R"({"suggested_action":"adjustparameters","bias_direction":42,"macro_risk_level":"MEDIUM"})",
       BiasDirection::neutral, A::adjustParameters, MacroRiskLevel::medium, 0.8, 1.0},
      {R"({"suggested_action":"execute_buy","bias_direction":"Bearish"})", BiasDirection::bearish, A::executeBuy,
       MacroRiskLevel::low, 0.8, 1.0},
  };
  for (const auto& c : cases) {
    const auto r = QuantAiDecision::fromMap(decodeJson(c.json));
    EXPECT_EQ(r.biasDirection(), c.bias) << c.json;
    EXPECT_EQ(r.suggestedAction(), c.action) << c.json;
    EXPECT_EQ(r.macroRiskLevel(), c.risk) << c.json;
    EXPECT_EQ(r.confidence(), c.confidence) << c.json;
    EXPECT_EQ(r.riskMultiplier(), c.multiplier) << c.json;
  }
  EXPECT_EQ(QuantAiDecision::fromMap(decodeJson(R"({"suggested_action":"SCALE_DOWN"})")).toMap()["suggested_action"],
            "scale_down");
  // Anything but a map gives no adjustments, and empty parts are not written.
  const auto noExtras = QuantAiDecision::fromMap(
      decodeJson(R"({"parameter_adjustments":[1,2],"market_conditions_analysis":"","rationale":7})"));
  EXPECT_EQ(noExtras.rationale(), "7");
  EXPECT_FALSE(noExtras.toMap().contains("parameter_adjustments"));
  EXPECT_FALSE(noExtras.toMap().contains("market_conditions_analysis"));
}

TEST(QuantAiDecision, WrongKindsFail) {
  testing::expectWrongKindsFail(decodeJson(kDecision),
                                {{"/confidence", "high"}, {"/risk_multiplier", true}, {"/tighten_stop_loss", "yes"}},
                                [](const Json& m) { (void)QuantAiDecision::fromMap(m); });
}

TEST(GuardrailEvaluation, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kEvaluation, [](const Json& m) { return GuardrailEvaluation::fromMap(m).toMap(); });
  const auto e = GuardrailEvaluation::fromMap(decodeJson(kEvaluation));
  EXPECT_TRUE(e.hasVeto());
  EXPECT_EQ(e.checks()[0].status(), GuardrailStatus::warnClamped);
  EXPECT_EQ(GuardrailEvaluation::fromMap(e.toMap()), e);
  EXPECT_EQ(e.toJson(), encodeJson(decodeJson(kEvaluation)));
}

TEST(GuardrailEvaluation, DefaultsAndLenientStatuses) {
  const auto e = GuardrailEvaluation::fromMap(decodeJson(R"({"sanitized_decision":"none"})"));
  EXPECT_TRUE(e.isApproved());
  EXPECT_TRUE(e.checks().empty());
  EXPECT_FALSE(e.hasVeto());
  EXPECT_EQ(e.sanitizedDecision(), QuantAiDecision::fromMap(Json::object()));
  EXPECT_EQ(encodeJson(e.toMap()["checks"]), "[]");

  struct Case {
    const char* status;
    GuardrailStatus expected;
  };
  const Case cases[] = {{"WARN", GuardrailStatus::warnClamped},   {"Warn_Clamped", GuardrailStatus::warnClamped},
                        {"warnclamped", GuardrailStatus::warnClamped}, {"VETO", GuardrailStatus::vetoed},
                        {"vetoed", GuardrailStatus::vetoed},       {"failed", GuardrailStatus::passed}};
  for (const auto& c : cases) {
    Json m = Json::object();
    m["status"] = c.status;
    const auto check = GuardrailCheckResult::fromMap(m);
    EXPECT_EQ(check.status(), c.expected) << c.status;
    EXPECT_EQ(check.toMap()["status"], enumName(c.expected));
    EXPECT_FALSE(check.toMap().contains("threshold"));
  }
  const auto approvedButVetoed =
      GuardrailEvaluation::fromMap(decodeJson(R"({"isApproved":true,"checks":[{"status":"veto"}]})"));
  EXPECT_TRUE(approvedButVetoed.isApproved());
  EXPECT_TRUE(approvedButVetoed.hasVeto());
  const auto check = GuardrailCheckResult::fromMap(decodeJson(R"({"actualValue":{"pips":4}})"));
  EXPECT_EQ(encodeJson(check.toMap()), R"({"name":"","status":"passed","message":"","actual_value":{"pips":4}})");
}

TEST(GuardrailEvaluation, WrongKindsFail) {
  testing::expectWrongKindsFail(decodeJson(kEvaluation),
                                {{"/checks", Json::object()},
                                 {"/checks/0", "spread"},
                                 {"/is_approved", "no"},
                                 {"/sanitized_decision/confidence", "0.5"}},
                                [](const Json& m) { (void)GuardrailEvaluation::fromMap(m); });
}

}  // namespace
}  // namespace zedevid
