#pragma once

// Settings of a strategy's AI manager, stored inside the strategy row under "ai_manager". Read
// leniently (snake-case keys first, camel-case second; an unknown bias reads neutral), since other
// programs write it too.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

struct AiManagerProfileChanges {
  std::optional<bool> allowDirectExecution;
  std::optional<bool> allowHalt;
  std::optional<bool> isAiPaceEnabled;
  std::optional<bool> isEnabled;
  std::optional<std::string> optimizationGoal;
  std::optional<std::string> provider;
  std::optional<std::string> scheduleCron;
  std::optional<std::string> systemPrompt;
};

class AiManagerProfile {
 public:
  struct Fields {
    bool isEnabled = false;
    std::string systemPrompt;
    std::vector<std::string> newsSources;
    std::string provider = "gpt-4o";
    std::string scheduleCron = "0 0 * * *";
    std::string optimizationGoal = "Maximize Pips";
    std::optional<DateTime> lastOptimizationRun;
    std::optional<DateTime> nextOptimizationTime;
    bool isAiPaceEnabled = true;
    bool allowDirectExecution = false;
    bool allowHalt = false;
    BiasDirection biasDirection = BiasDirection::neutral;
    double riskMultiplier = 1.0;
    bool tightenStopLoss = false;
    bool enableMacroCalendarProtection = true;
    double maxDrawdownThreshold = 5.0;
    double maxAllowedSpreadPips = 3.0;
    double minConfidenceThreshold = 0.65;

    bool operator==(const Fields&) const = default;
  };

  // The default profile.
  AiManagerProfile() = default;
  explicit AiManagerProfile(Fields fields) : f_(std::move(fields)) {}
  // The shared default profile that editors start from.
  static const AiManagerProfile& defaultProfile();

  const Fields& fields() const { return f_; }
  bool isEnabled() const { return f_.isEnabled; }
  const std::string& systemPrompt() const { return f_.systemPrompt; }
  const std::vector<std::string>& newsSources() const { return f_.newsSources; }
  const std::string& provider() const { return f_.provider; }
  const std::string& scheduleCron() const { return f_.scheduleCron; }
  const std::string& optimizationGoal() const { return f_.optimizationGoal; }
  const std::optional<DateTime>& lastOptimizationRun() const { return f_.lastOptimizationRun; }
  const std::optional<DateTime>& nextOptimizationTime() const { return f_.nextOptimizationTime; }
  bool isAiPaceEnabled() const { return f_.isAiPaceEnabled; }
  bool allowDirectExecution() const { return f_.allowDirectExecution; }
  bool allowHalt() const { return f_.allowHalt; }
  BiasDirection biasDirection() const { return f_.biasDirection; }
  double riskMultiplier() const { return f_.riskMultiplier; }
  bool tightenStopLoss() const { return f_.tightenStopLoss; }
  bool enableMacroCalendarProtection() const { return f_.enableMacroCalendarProtection; }
  double maxDrawdownThreshold() const { return f_.maxDrawdownThreshold; }
  double maxAllowedSpreadPips() const { return f_.maxAllowedSpreadPips; }
  double minConfidenceThreshold() const { return f_.minConfidenceThreshold; }

  // A boolean, number, list or one of the four text fields holding another kind fails with a
  // `TypeError`; times that do not parse read as none.
  static AiManagerProfile fromMap(const Json& map);
  // Snake-case keys; "news_sources" only when there are sources.
  Json toMap() const;
  // The compact text of `toMap()`, written without building it.
  void writeJson(JsonTextWriter& out) const;
  AiManagerProfile copyWith(const AiManagerProfileChanges& changes) const;

  bool operator==(const AiManagerProfile& other) const { return f_ == other.f_; }
  std::size_t hash() const;

 private:
  Fields f_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::AiManagerProfile> {
  std::size_t operator()(const zedevid::AiManagerProfile& p) const noexcept { return p.hash(); }
};
