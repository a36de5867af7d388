#include "domain/models/ai/quant_ai_decision.h"

#include <algorithm>

#include "domain/core/json.h"
#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"

namespace zedevid {
namespace {

std::string lowerTextForm(const MapReader& r, std::initializer_list<std::string_view> keys, std::string_view fallback) {
  return toLowerAscii(optTextForm(r, keys).value_or(std::string(fallback)));
}

double clampUnit(double v) { return std::clamp(v, 0.0, 1.0); }

bool isOneOf(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

std::string_view storedText(QuantSuggestedAction action) {
  constexpr std::array<std::string_view, 7> texts{"hold",       "scale_down",  "hedge",       "halt",
                                                  "adjust_parameters", "execute_buy", "execute_sell"};
  return texts[static_cast<std::size_t>(action)];
}

const QuantAiDecision& QuantAiDecision::empty() {
  static const QuantAiDecision decision([] {
    Fields f;
    f.confidence = 0.5;
    return f;
  }());
  return decision;
}

QuantAiDecision QuantAiDecision::fromMap(const Json& map) {
  const MapReader r(map, "QuantAiDecision");
  Fields f;
  const std::string bias = lowerTextForm(r, {"bias_direction", "biasDirection"}, "neutral");
  f.biasDirection = isOneOf(bias, {"bullish", "buy"})    ? BiasDirection::bullish
                    : isOneOf(bias, {"bearish", "sell"}) ? BiasDirection::bearish
                                                         : BiasDirection::neutral;
  f.confidence = clampUnit(r.getDouble({"confidence"}, 0.8));
  f.riskMultiplier = clampUnit(r.getDouble({"risk_multiplier", "riskMultiplier"}, 1.0));
  f.tightenStopLoss = r.getBool({"tighten_stop_loss", "tightenStopLoss"}, false);
  const std::string risk = lowerTextForm(r, {"macro_risk_level", "macroRiskLevel"}, "low");
  f.macroRiskLevel = risk == "critical" ? MacroRiskLevel::critical
                     : risk == "high"   ? MacroRiskLevel::high
                     : risk == "medium" ? MacroRiskLevel::medium
                                        : MacroRiskLevel::low;
  const std::string action = lowerTextForm(r, {"suggested_action", "suggestedAction"}, "hold");
  using A = QuantSuggestedAction;
  f.suggestedAction = isOneOf(action, {"scale_down", "scaledown"})                ? A::scaleDown
                      : action == "hedge"                                         ? A::hedge
                      : action == "halt"                                          ? A::halt
                      : isOneOf(action, {"adjust_parameters", "adjustparameters"}) ? A::adjustParameters
                      : isOneOf(action, {"execute_buy", "executebuy"})            ? A::executeBuy
                      : isOneOf(action, {"execute_sell", "executesell"})          ? A::executeSell
                                                                                  : A::hold;
  f.rationale = optTextForm(r, {"rationale"}).value_or("");
  if (const Json* adjustments = findFirst(r, {"parameter_adjustments", "parameterAdjustments"});
      adjustments != nullptr && adjustments->is_object()) {
    f.parameterAdjustments = *adjustments;
  }
  f.marketConditionsAnalysis = optTextForm(r, {"market_conditions_analysis", "marketConditionsAnalysis"}).value_or("");
  return QuantAiDecision(std::move(f));
}

Json QuantAiDecision::toMap() const {
  Json m = Json::object();
  m["bias_direction"] = enumName(f_.biasDirection);
  m["confidence"] = f_.confidence;
  m["risk_multiplier"] = f_.riskMultiplier;
  m["tighten_stop_loss"] = f_.tightenStopLoss;
  m["macro_risk_level"] = enumName(f_.macroRiskLevel);
  m["suggested_action"] = storedText(f_.suggestedAction);
  m["rationale"] = f_.rationale;
  if (!f_.parameterAdjustments.empty()) m["parameter_adjustments"] = f_.parameterAdjustments;
  if (!f_.marketConditionsAnalysis.empty()) m["market_conditions_analysis"] = f_.marketConditionsAnalysis;
  return m;
}

std::string QuantAiDecision::toJson() const { return encodeJson(toMap()); }

GuardrailCheckResult GuardrailCheckResult::fromMap(const Json& map) {
  const MapReader r(map, "GuardrailCheckResult");
  const std::string status = lowerTextForm(r, {"status"}, "passed");
  const GuardrailStatus s = isOneOf(status, {"vetoed", "veto"})                           ? GuardrailStatus::vetoed
                            : isOneOf(status, {"warn_clamped", "warnclamped", "warn"}) ? GuardrailStatus::warnClamped
                                                                                        : GuardrailStatus::passed;
  std::optional<Json> threshold;
  if (const Json* v = findFirst(r, {"threshold"})) threshold = *v;
  std::optional<Json> actual;
  if (const Json* v = findFirst(r, {"actual_value", "actualValue"})) actual = *v;
  return GuardrailCheckResult(optTextForm(r, {"name"}).value_or(""), s, optTextForm(r, {"message"}).value_or(""),
                              std::move(threshold), std::move(actual));
}

Json GuardrailCheckResult::toMap() const {
  Json m = Json::object();
  m["name"] = name_;
  m["status"] = enumName(status_);
  m["message"] = message_;
  if (threshold_) m["threshold"] = *threshold_;
  if (actualValue_) m["actual_value"] = *actualValue_;
  return m;
}

bool GuardrailEvaluation::hasVeto() const {
  return std::any_of(checks_.begin(), checks_.end(),
                     [](const GuardrailCheckResult& c) { return c.status() == GuardrailStatus::vetoed; });
}

GuardrailEvaluation GuardrailEvaluation::fromMap(const Json& map) {
  const MapReader r(map, "GuardrailEvaluation");
  std::vector<GuardrailCheckResult> checks;
  if (const Json* list = r.optList({"checks"})) {
    for (const Json& e : *list) {
      if (!e.is_object()) r.fail("checks", e, "a list of maps");
      checks.push_back(GuardrailCheckResult::fromMap(e));
    }
  }
  const Json* decision = findFirst(r, {"sanitized_decision", "sanitizedDecision"});
  QuantAiDecision sanitized = QuantAiDecision::fromMap(decision != nullptr && decision->is_object() ? *decision
                                                                                                    : Json::object());
  return GuardrailEvaluation(r.getBool({"is_approved", "isApproved"}, true), std::move(sanitized), std::move(checks),
                             optTextForm(r, {"summary"}).value_or(""));
}

Json GuardrailEvaluation::toMap() const {
  Json m = Json::object();
  m["is_approved"] = isApproved_;
  m["sanitized_decision"] = sanitizedDecision_.toMap();
  Json checks = Json::array();
  for (const auto& c : checks_) checks.push_back(c.toMap());
  m["checks"] = std::move(checks);
  m["summary"] = summary_;
  return m;
}

std::string GuardrailEvaluation::toJson() const { return encodeJson(toMap()); }

bool GuardrailEvaluation::operator==(const GuardrailEvaluation& o) const {
  if (isApproved_ != o.isApproved_ || !(sanitizedDecision_ == o.sanitizedDecision_) || summary_ != o.summary_ ||
      checks_.size() != o.checks_.size()) {
    return false;
  }
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    if (checks_[i].toMap() != o.checks_[i].toMap()) return false;
  }
  return true;
}

}  // namespace zedevid
