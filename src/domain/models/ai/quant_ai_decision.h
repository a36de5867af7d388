#pragma once

// What the AI manager proposed (`QuantAiDecision`) and what the risk guardrails made of it
// (`GuardrailEvaluation`, one `GuardrailCheckResult` per check), as recorded in the strategy's AI
// log rows. Read leniently: an AI model writes them. Unknown enumeration words fall back to safe
// defaults; confidence and risk multiplier are clamped to 0..1.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/core/enum_traits.h"
#include "domain/core/json_fwd.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

enum class MacroRiskLevel { low, medium, high, critical };
enum class QuantSuggestedAction { hold, scaleDown, hedge, halt, adjustParameters, executeBuy, executeSell };
enum class GuardrailStatus { passed, warnClamped, vetoed };

template <>
struct EnumTraits<MacroRiskLevel> {
  static constexpr std::string_view typeName = "MacroRiskLevel";
  static constexpr std::array<std::string_view, 4> names{"low", "medium", "high", "critical"};
};
template <>
struct EnumTraits<QuantSuggestedAction> {
  static constexpr std::string_view typeName = "QuantSuggestedAction";
  static constexpr std::array<std::string_view, 7> names{"hold",       "scaleDown",  "hedge",      "halt",
                                                         "adjustParameters", "executeBuy", "executeSell"};
};
template <>
struct EnumTraits<GuardrailStatus> {
  static constexpr std::string_view typeName = "GuardrailStatus";
  static constexpr std::array<std::string_view, 3> names{"passed", "warnClamped", "vetoed"};
};

// The stored form of an action: "hold", "scale_down", "hedge", "halt", "adjust_parameters",
// "execute_buy", "execute_sell".
std::string_view storedText(QuantSuggestedAction action);

class QuantAiDecision {
 public:
  struct Fields {
    BiasDirection biasDirection = BiasDirection::neutral;
    double confidence = 0.8;
    double riskMultiplier = 1.0;
    bool tightenStopLoss = false;
    MacroRiskLevel macroRiskLevel = MacroRiskLevel::low;
    QuantSuggestedAction suggestedAction = QuantSuggestedAction::hold;
    std::string rationale;
    Json parameterAdjustments = Json::object();
    std::string marketConditionsAnalysis;

    bool operator==(const Fields&) const = default;
  };
  explicit QuantAiDecision(Fields fields) : f_(std::move(fields)) {}
  // The stand-in where a log carries a guardrail result but no decision: confidence 0.5, otherwise
  // neutral, hold and empty.
  static const QuantAiDecision& empty();

  const Fields& fields() const { return f_; }
  BiasDirection biasDirection() const { return f_.biasDirection; }
  double confidence() const { return f_.confidence; }
  double riskMultiplier() const { return f_.riskMultiplier; }
  bool tightenStopLoss() const { return f_.tightenStopLoss; }
  MacroRiskLevel macroRiskLevel() const { return f_.macroRiskLevel; }
  QuantSuggestedAction suggestedAction() const { return f_.suggestedAction; }
  const std::string& rationale() const { return f_.rationale; }
  // A map from text to any value.
  const Json& parameterAdjustments() const { return f_.parameterAdjustments; }
  const std::string& marketConditionsAnalysis() const { return f_.marketConditionsAnalysis; }

  // A boolean or number key holding another kind fails with a `TypeError`; everything else reads.
  static QuantAiDecision fromMap(const Json& map);
  // "parameter_adjustments" and "market_conditions_analysis" only when not empty.
  Json toMap() const;
  std::string toJson() const;

  bool operator==(const QuantAiDecision& other) const { return f_ == other.f_; }

 private:
  Fields f_;
};

// One guardrail check. Compared by its fields only inside an evaluation.
class GuardrailCheckResult {
 public:
  GuardrailCheckResult(std::string name, GuardrailStatus status, std::string message,
                       std::optional<Json> threshold = std::nullopt, std::optional<Json> actualValue = std::nullopt)
      : name_(std::move(name)),
        status_(status),
        message_(std::move(message)),
        threshold_(std::move(threshold)),
        actualValue_(std::move(actualValue)) {}
  const std::string& name() const { return name_; }
  GuardrailStatus status() const { return status_; }
  const std::string& message() const { return message_; }
  const std::optional<Json>& threshold() const { return threshold_; }
  const std::optional<Json>& actualValue() const { return actualValue_; }

  static GuardrailCheckResult fromMap(const Json& map);
  // "threshold" and "actual_value" only when set.
  Json toMap() const;

 private:
  std::string name_;
  GuardrailStatus status_;
  std::string message_;
  std::optional<Json> threshold_;
  std::optional<Json> actualValue_;
};

class GuardrailEvaluation {
 public:
  GuardrailEvaluation(bool isApproved, QuantAiDecision sanitizedDecision, std::vector<GuardrailCheckResult> checks,
                      std::string summary)
      : isApproved_(isApproved),
        sanitizedDecision_(std::move(sanitizedDecision)),
        checks_(std::move(checks)),
        summary_(std::move(summary)) {}
  bool isApproved() const { return isApproved_; }
  const QuantAiDecision& sanitizedDecision() const { return sanitizedDecision_; }
  const std::vector<GuardrailCheckResult>& checks() const { return checks_; }
  const std::string& summary() const { return summary_; }

  // Any vetoed check, whatever `isApproved` says.
  bool hasVeto() const;

  // "checks" must be a list of maps; a missing or non-map decision reads as the decision of an
  // empty map.
  static GuardrailEvaluation fromMap(const Json& map);
  Json toMap() const;
  std::string toJson() const;

  bool operator==(const GuardrailEvaluation& other) const;

 private:
  bool isApproved_;
  QuantAiDecision sanitizedDecision_;
  std::vector<GuardrailCheckResult> checks_;
  std::string summary_;
};

}  // namespace zedevid
