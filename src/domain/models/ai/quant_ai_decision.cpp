#include "domain/models/ai/quant_ai_decision.h"

#include <algorithm>

#include "domain/core/json.h"
#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"

namespace zedevid {
namespace {

std::string lowerTextForm(const MapReader& r, std::initializer_list<std::string_view> keys, std::string_view fallback) {
  return toLowerAscii(optTextForm(r, keys).value_or(std::string(fallback)));
}

double clampUnit(double v) { return std::clamp(v, 0.0, 1.0); }

bool quantAiDecisionIsOneOf(std::string_view s, std::initializer_list<std::string_view> list) {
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

namespace {
using QuantAiDecisionFields = QuantAiDecision::Fields;

BiasDirection quantAiDecisionReadBias(const MapReader& r, std::string_view key) {
  const std::string bias = lowerTextForm(r, {key, "biasDirection"}, "neutral");
  return quantAiDecisionIsOneOf(bias, {"bullish", "buy"})    ? BiasDirection::bullish
         : quantAiDecisionIsOneOf(bias, {"bearish", "sell"}) ? BiasDirection::bearish
                                              : BiasDirection::neutral;
}
double readConfidence(const MapReader& r, std::string_view key) { return clampUnit(r.getDouble({key}, 0.8)); }
double readRiskMultiplier(const MapReader& r, std::string_view key) {
  return clampUnit(r.getDouble({key, "riskMultiplier"}, 1.0));
}
MacroRiskLevel readMacroRisk(const MapReader& r, std::string_view key) {
  const std::string risk = lowerTextForm(r, {key, "macroRiskLevel"}, "low");
  return risk == "critical" ? MacroRiskLevel::critical
         : risk == "high"   ? MacroRiskLevel::high
         : risk == "medium" ? MacroRiskLevel::medium
                            : MacroRiskLevel::low;
}
QuantSuggestedAction readAction(const MapReader& r, std::string_view key) {
  const std::string action = lowerTextForm(r, {key, "suggestedAction"}, "hold");
  using A = QuantSuggestedAction;
  return quantAiDecisionIsOneOf(action, {"scale_down", "scaledown"})                ? A::scaleDown
         : action == "hedge"                                         ? A::hedge
         : action == "halt"                                          ? A::halt
         : quantAiDecisionIsOneOf(action, {"adjust_parameters", "adjustparameters"}) ? A::adjustParameters
         : quantAiDecisionIsOneOf(action, {"execute_buy", "executebuy"})            ? A::executeBuy
         : quantAiDecisionIsOneOf(action, {"execute_sell", "executesell"})          ? A::executeSell
                                                                     : A::hold;
}
Json actionJson(QuantSuggestedAction action) { return std::string(storedText(action)); }
// Anything but a map reads as no adjustments.
Json readAdjustments(const MapReader& r, std::string_view key) {
  const Json* adjustments = findFirst(r, {key, "parameterAdjustments"});
  return adjustments != nullptr && adjustments->is_object() ? *adjustments : Json::object();
}
// Left out when empty.
Json adjustmentsJson(const Json& adjustments) { return adjustments.empty() ? Json(nullptr) : adjustments; }
Json analysisJson(const std::string& analysis) { return analysis.empty() ? Json(nullptr) : Json(analysis); }

const auto kDecision = record::recordFields<QuantAiDecisionFields>(
    "QuantAiDecision", record::field("bias_direction", &QuantAiDecisionFields::biasDirection).reads(quantAiDecisionReadBias),
    record::field("confidence", &QuantAiDecisionFields::confidence).reads(readConfidence),
    record::field("risk_multiplier", &QuantAiDecisionFields::riskMultiplier).reads(readRiskMultiplier),
    record::field("tighten_stop_loss", &QuantAiDecisionFields::tightenStopLoss).alsoReading("tightenStopLoss").orOwnDefault(),
    record::field("macro_risk_level", &QuantAiDecisionFields::macroRiskLevel).reads(readMacroRisk),
    record::field("suggested_action", &QuantAiDecisionFields::suggestedAction).reads(readAction).writes(actionJson),
    record::field("rationale", &QuantAiDecisionFields::rationale).textForm().orOwnDefault(),
    record::field("parameter_adjustments", &QuantAiDecisionFields::parameterAdjustments)
        .reads(readAdjustments)
        .writes(adjustmentsJson)
        .omittedWhenNull(),
    record::field("market_conditions_analysis", &QuantAiDecisionFields::marketConditionsAnalysis)
        .alsoReading("marketConditionsAnalysis")
        .textForm()
        .orOwnDefault()
        .writes(analysisJson)
        .omittedWhenNull());
}  // namespace

QuantAiDecision QuantAiDecision::fromMap(const Json& map) { return QuantAiDecision(kDecision.read(map)); }

Json QuantAiDecision::toMap() const { return kDecision.write(f_); }

std::string QuantAiDecision::toJson() const { return encodeJson(toMap()); }

GuardrailCheckResult GuardrailCheckResult::fromMap(const Json& map) {
  const MapReader r(map, "GuardrailCheckResult");
  const std::string status = lowerTextForm(r, {"status"}, "passed");
  const GuardrailStatus s = quantAiDecisionIsOneOf(status, {"vetoed", "veto"})                           ? GuardrailStatus::vetoed
                            : quantAiDecisionIsOneOf(status, {"warn_clamped", "warnclamped", "warn"}) ? GuardrailStatus::warnClamped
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
